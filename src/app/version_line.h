#pragma once

#include <wx/string.h>

// The first line the log file gets: version text, build date, build number
// and build counter of this build.
wxString GetVersionLine();
