// The progress event of loading and saving and how it is queued to an event handler.
#include "data/load_save_progress_event.h"

wxDEFINE_EVENT(EVT_LOAD_SAVE_PROGRESS, LoadSaveProgressEvent);

LoadSaveProgressEvent::LoadSaveProgressEvent(wxEventType eventType, int winId) : wxEvent(winId, eventType) {}

void PostLoadSaveProgress(wxEvtHandler* eventHandler, const wxString& name, int32_t step) {
  if (eventHandler == nullptr) {
    return;
  }
  LoadSaveProgressEvent event(EVT_LOAD_SAVE_PROGRESS);
  event.SetName(name);
  event.SetMarker(1);
  event.SetStep(step);
  wxQueueEvent(eventHandler, event.Clone());
}
