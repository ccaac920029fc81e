// The progress event that loading or saving a data container queues to a window's event handler.
#pragma once

#include <cstdint>

#include <wx/event.h>
#include <wx/string.h>

// Progress of loading or saving a data container, queued to a window's event
// handler: the phase's name, the table in work (-1 the game record, -2 none)
// and a marker (1 in the per-table events).
class LoadSaveProgressEvent : public wxEvent {
 public:
  static constexpr int32_t kNoStep = -2;

  explicit LoadSaveProgressEvent(wxEventType eventType = wxEVT_NULL, int winId = 0);

  wxEvent* Clone() const override { return new LoadSaveProgressEvent(*this); }

  const wxString& GetName() const { return m_name; }
  void SetName(const wxString& name) { m_name = name; }
  int32_t GetStep() const { return m_step; }
  void SetStep(int32_t step) { m_step = step; }
  int32_t GetMarker() const { return m_marker; }
  void SetMarker(int32_t marker) { m_marker = marker; }

 private:
  wxString m_name;
  int32_t m_step = kNoStep;
  int32_t m_marker = 0;
};

// The event type of progress events, allocated at start-up.
wxDECLARE_EVENT(EVT_LOAD_SAVE_PROGRESS, LoadSaveProgressEvent);

// Queues a per-table progress event (marker 1) named name with the step to
// eventHandler; nothing without a handler. The handler processes it later
// on its own thread's event loop.
void PostLoadSaveProgress(wxEvtHandler* eventHandler, const wxString& name, int32_t step);
