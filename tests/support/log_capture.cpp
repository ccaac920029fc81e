/*
 * Stands in as the active wxLog target from construction to destruction and keeps each record it
 * receives as a level and UTF-8 text.
 */
#include "support/log_capture.h"

#include <algorithm>

TLogCapture::TLogCapture() {
  m_previous = wxLog::SetActiveTarget(this);
  wxLog::SetLogLevel(wxLOG_Max);
}

TLogCapture::~TLogCapture() {
  // Flushing comes first, while this target is still active; after the switch it would reach the
  // previous one.
  wxLog::FlushActive();
  wxLog::SetActiveTarget(m_previous);
}

void TLogCapture::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& /*info*/) {
  m_entries.push_back({level, std::string(msg.utf8_str().data())});
}

std::vector<std::string> TLogCapture::Texts(wxLogLevel level) const {
  std::vector<std::string> out;
  for (const TEntry& e : m_entries) {
    if (e.level == level) out.push_back(e.text);
  }
  return out;
}

bool TLogCapture::Contains(const std::string& text) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const TEntry& e) { return e.text == text; });
}
