// Loading a game project or a savegame into the game project container, with the version update and the schemas of the
// current version restored afterwards.
#include "data/data_group.h"
#include "data/field_description.h"
#include "data/load_save_progress_event.h"
#include "data/table_description.h"
#include "data/value.h"
#include "platform/game_path.h"
#include "schema/narravelle_game.h"
#include "schema/table_schemas.h"

#include <cstdint>

#include <wx/event.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/string.h>

namespace {

// Loads a project or savegame through the container's Load, updates its records to the current
// version and then puts the shared table descriptions back to that version. A project load may
// first switch the working directory, and a rest load rebuilds the parents of the game record's
// children before the update. The descriptions are restored last, after failed loads too, because
// every instance uses them. Progress is posted as events, and without a handler nothing is sent.
void PostLoadProgress(wxEvtHandler* eventHandler, const wxString& name) {
  if (eventHandler == nullptr) {
    return;
  }
  LoadSaveProgressEvent event(EVT_LOAD_SAVE_PROGRESS);
  event.SetName(name);
  wxPostEvent(eventHandler, event);
}

}  // namespace

void TNarravelleGame::SetupGameRecordChildren() {
  TNarravelleObject gameObject = GetGameObject();
  const TDataGroup* values = gameObject.GetDataGroup();
  if (values == nullptr) {
    return;
  }
  const TTableDescription& description = *values->GetTableDescription();
  TLinkList links;
  for (size_t i = 0; i < description.GetFieldCount(); ++i) {
    const TFieldDescription& field = description.GetFieldAt(i);
    values->GetLinks(field, links);
    // A link counts only if it owns its target and has one. The field id is stored with the parent
    // so that a child also knows which list of the game record holds it.
    for (const TLink& link : links) {
      if (link.IsOwning() && !link.GetTarget().IsNone()) {
        AddParentRecord(kGameObjectId, link.GetTarget(), field.GetFieldId());
      }
    }
  }
  SetupParents();
}

void TNarravelleGame::RestoreCurrentDescriptions() {
  if (GetGameTableDescription().GetFileVersion() == kCurrentVersion) {
    return;
  }
  SetupTableDescriptions(kCurrentVersion);
  DeleteObsoleteValues();
}

bool TNarravelleGame::LoadProject(const wxFileName& fileName, const wxString& password, int32_t loadKind,
                                  bool changeDirectory, TSignalSlot* progressReceiver, wxEvtHandler* eventHandler) {
  if (changeDirectory) {
    if (!fileName.FileExists()) {
      return false;
    }
    wxFileName absolute(fileName);
    // The path is resolved before the directory changes. Resolved afterwards, a relative
    // "games/a.dat" would be looked up inside games and end in games/games.
    absolute.MakeAbsolute();
    wxSetWorkingDirectory(absolute.GetPath());
    SetGameDirectory(absolute.GetPath());
  }
  const wxFileName name(fileName.GetFullName());

  PostLoadProgress(eventHandler, "ProgressLoad");
  int32_t fileVersion = -1;
  if (!Load(name, password, false, loadKind, &fileVersion, progressReceiver, eventHandler)) {
    RestoreCurrentDescriptions();
    return false;
  }
  if (loadKind == kLoadRest) {
    SetupGameRecordChildren();
  }
  PostLoadProgress(eventHandler, "ProgressUpdateVersion");
  // A failed update does not return early: the descriptions must still be restored and the
  // modified flag cleared before its result goes back to the caller.
  const bool updated = UpdateVersion(fileVersion, loadKind == kLoadFull);
  PostLoadProgress(eventHandler, "ProgressLoadFinalizing");
  RestoreCurrentDescriptions();
  SetModified(false);
  return updated;
}

bool TNarravelleGame::LoadSavegame(const wxFileName& fileName, const wxString& password) {
  int32_t fileVersion = -1;
  const bool loaded = Load(fileName, password, true, kLoadFull, &fileVersion, nullptr, nullptr);
  if (loaded) {
    UpdateSavegameVersion(fileVersion);
  }
  RestoreCurrentDescriptions();
  return loaded;
}
