#pragma once

#include <wx/log.h>
#include <wx/string.h>

// Formats every message, as the player's log does, and drops it: the
// formatting runs under the sanitizers without filling the fuzzer's output.
class TDiscardLog : public wxLog {
 protected:
  void DoLogRecord(wxLogLevel /*level*/, const wxString& msg, const wxLogRecordInfo& /*info*/) override {
    (void)msg.length();
  }
};
