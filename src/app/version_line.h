// The first line of the log file: the version values of this build.
#pragma once

#include <wx/string.h>

// The first line the log file gets: version text, build date, build number
// and build counter of this build.
wxString GetVersionLine();
