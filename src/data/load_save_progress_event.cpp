#include "data/load_save_progress_event.h"

wxDEFINE_EVENT(EVT_LOAD_SAVE_PROGRESS, LoadSaveProgressEvent);

LoadSaveProgressEvent::LoadSaveProgressEvent(wxEventType eventType, int winId) : wxEvent(winId, eventType) {}
