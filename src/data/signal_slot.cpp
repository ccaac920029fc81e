// The file key of a message's file name, without its container coordinates.
#include "data/signal_slot.h"

wxString GetSignalFileKey(const wxFileName& fileName) {
  wxString path = fileName.GetFullPath();
  int hash = path.Find('#');
  return hash == wxNOT_FOUND ? path : path.Left(hash);
}
