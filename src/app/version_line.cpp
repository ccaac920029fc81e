// The version line at the head of the log.
#include "app/version_line.h"

#include "platform/build_info.h"

wxString GetVersionLine() {
  return wxString::Format("HWL (1.0): %s (Build date: %s, Build %d, BuildNr %d)", kBuildVersionText, kBuildDate,
                          kBuildNumber, kBuildCounter);
}
