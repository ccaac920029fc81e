#pragma once

#include <string>
#include <vector>

#include <wx/arrstr.h>

// The lines of a listing or a wrapped text as standard strings, so a test can
// compare them with a literal list and see every line in a failure.
inline std::vector<std::string> ToStdStrings(const wxArrayString& lines) {
  std::vector<std::string> out;
  for (const wxString& line : lines) {
    out.push_back(line.ToStdString());
  }
  return out;
}
