#pragma once

#include <string>
#include <vector>

#include <wx/log.h>

// Records every log message (level and text) while it is alive, so tests can
// assert the exact messages a user or game author would see. Restores the
// previous log target when it goes.
class TLogCapture : public wxLog {
 public:
  struct TEntry {
    wxLogLevel level;
    std::string text;
  };

  TLogCapture();
  ~TLogCapture() override;

  const std::vector<TEntry>& GetEntries() const { return m_entries; }
  // The texts of the messages at one level, in order.
  std::vector<std::string> Texts(wxLogLevel level) const;
  std::vector<std::string> Errors() const { return Texts(wxLOG_Error); }
  std::vector<std::string> Warnings() const { return Texts(wxLOG_Warning); }
  std::vector<std::string> Messages() const { return Texts(wxLOG_Message); }
  bool Contains(const std::string& text) const;
  void Clear() { m_entries.clear(); }

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

 private:
  wxLog* m_previous;
  std::vector<TEntry> m_entries;
};
