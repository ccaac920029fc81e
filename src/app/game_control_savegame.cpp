// Saving the running game into a savegame or bookmark file and loading one
// back: the run-time objects write what only they know into their rows
// before the project writes its savegame document, and rebuild themselves
// from the rows after the document was read.
#include <memory>
#include <utility>
#include <vector>

#include <wx/filefn.h>
#include <wx/log.h>

#include "app/game_control.h"
#include "data/composed_file_manager.h"
#include "data/player_settings.h"
#include "data/stopwatch.h"
#include "data/value.h"
#include "data/xml_writer.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "script/lua_savegame.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/m_savegame.h"
#include "world/savegame_file.h"

namespace {

// The savegame document inside an opened savegame container.
const char kSavegameDocument[] = "ntp_savedata.xml#g#-01#00000#";

// Holds back the messages of a savegame read until it is known whether the
// read is taken: a damaged file then gives one error that names the file and
// the first reason, and the other messages pass on as they came.
class TSavegameReadLog : public wxLog {
 public:
  TSavegameReadLog() : m_previous(wxLog::SetActiveTarget(this)) {}
  ~TSavegameReadLog() override { Finish(); }

  // Gives the messages back to the previous target; with a failure, the
  // errors become the one error.
  void Finish(const wxString* failedFile = nullptr, const wxString& reason = wxString()) {
    if (m_finished) {
      return;
    }
    m_finished = true;
    wxLog::SetActiveTarget(m_previous);
    wxString firstError;
    for (const auto& [level, text] : m_records) {
      if (level <= wxLOG_Error && failedFile != nullptr) {
        if (firstError.empty()) {
          firstError = text;
        }
        continue;
      }
      wxLogGeneric(level, "%s", text);
    }
    if (failedFile != nullptr) {
      const wxString& why = !reason.empty() ? reason : !firstError.empty() ? firstError : wxString("unreadable");
      wxLogError("The savegame '%s' could not be loaded: %s", *failedFile, why);
    }
  }

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
    m_records.emplace_back(level, msg);
  }

 private:
  wxLog* m_previous;
  std::vector<std::pair<wxLogLevel, wxString>> m_records;
  bool m_finished = false;
};

// The target of a link field of the game record as stored, whether or not
// the project holds that row.
TObjectId StoredLinkTarget(const TNarravelleObject& game, int32_t fieldId) {
  void* slot = game.GetValue(fieldId, eValueLink);
  if (slot == nullptr) {
    return TObjectId();
  }
  const TLink& link = GetLinkValue(slot);
  return link.IsAny() ? TObjectId(-2, -2) : link.GetTarget();
}

}  // namespace

void TGameControl::SaveGameToSlot(int32_t slot) {
  if (m_game == nullptr || slot < -1) {
    return;
  }
  std::unique_ptr<TMSavegame> bookmark;
  TMSavegame* target = nullptr;
  if (slot == -1) {
    target = m_scene->GetSelectedSavegame(true);
    if (target == nullptr) {
      return;
    }
  } else {
    bookmark = std::make_unique<TMSavegame>(true, slot, 0, 0);
    target = bookmark.get();
  }
  PrepareSaveState();
  TXMLStringWriter writer;
  if (m_game->WriteSaveGame(writer)) {
    // A failed write has logged its warning; the game goes on either way. A
    // slot just made for an empty area starts hidden: once its file exists it
    // shows its title and snapshot if its area is on the shown page.
    if (target->SaveGame(writer) && slot == -1) {
      m_scene->ShowSavegamePage();
    }
  } else {
    wxLogWarning("SaveGame: the savegame document could not be written");
  }
  // The variables stored for this file exist only in it.
  m_game->ClearRuntimeTable(kTableScriptVariables);
  TNarravelleObject game = m_game->GetGameObject();
  if (m_scene->IsEmpty()) {
    game.ClearLink(kGameFieldCurrentScene, false);
  } else {
    game.SetLink(kGameFieldCurrentScene, *m_scene, false);
  }
}

void TGameControl::PrepareSaveState() {
  TNarravelleObject game = m_game->GetGameObject();
  const TNarravelleObject characterScene =
      m_currentCharacter != nullptr ? m_currentCharacter->GetLinkedObject(kCharacterFieldScene) : TNarravelleObject();
  game.SetString(kGameFieldSavegameTitle, BuildSavegameTitle(characterScene), kSetModeChanged);
  TNarravelleObject scene;
  TPoint scroll(0, 0);
  m_scene->GetSaveState(scene, scroll);
  if (scene.IsEmpty()) {
    game.ClearLink(kGameFieldCurrentScene, false);
  } else {
    game.SetLink(kGameFieldCurrentScene, scene, false);
  }
  game.SetPoint(kGameFieldScrollPosition, scroll, kSetModeQuiet);
  // Game link 476 names the shown dialog; the blocking, background and
  // object texts store their elapsed time.
  PrepareTextsAndDialogForSave();
  PrepareRunningActionsForSave();
  PrepareRunningAnimationsForSave();
  SaveCharacterStates();
  SaveLuaVariables(*m_game);
}

void TGameControl::LoadSavegameFromSlot(int32_t slot) {
  if (m_game == nullptr || slot < -1) {
    return;
  }
  if (slot == -1) {
    const TMSavegame* selected = m_scene->GetSelectedSavegame(false);
    if (selected != nullptr) {
      LoadSavegame(*selected);
    }
    return;
  }
  const TMSavegame bookmark(true, slot, 0, 0);
  LoadSavegame(bookmark);
}

bool TGameControl::LoadSavegame(const TMSavegame& savegame) {
  // Copied now: showing the loaded scene releases a menu's slots.
  const wxFileName file = savegame.GetFileName();
  const wxString path = file.GetFullPath();
  if (m_game == nullptr) {
    return false;
  }
  if (!file.FileExists()) {
    wxLogError("The savegame '%s' could not be loaded: there is no such file", path);
    return false;
  }
  // Both reads below take the same bytes: a private copy that nothing else
  // writes, so that what the check read is what the running game gets.
  TSavegameReadLog readLog;
  const wxFileName copy = MakeTempFileName("loading_savegame", "dat");
  bool readable = copy.IsOk() && wxCopyFile(path, copy.GetFullPath(), true) &&
                  TComposedFileManager::OpenSavegameContainer(copy, kDefaultSavegamePassword);
  // A scratch project first, so that a damaged file or one of another game
  // changes nothing: neither the random sequence nor the language move.
  wxString reason;
  if (readable) {
    TNarravelleGame scratch(TNarravelleGame::TInstance::kScratch);
    readable = scratch.LoadSavegame(wxFileName(kSavegameDocument), kDefaultSavegamePassword) &&
               CheckSavegameLinks(scratch.GetGameObject(), reason);
  }
  if (!readable) {
    readLog.Finish(&path, reason);
    DeleteTempFiles();
    return false;
  }
  readLog.Finish();
  m_loadingSavegame = true;
  const bool loaded = m_game->LoadSavegame(wxFileName(kSavegameDocument), kDefaultSavegamePassword);
  DeleteTempFiles();
  if (loaded) {
    RestoreAfterLoad();
  } else {
    wxLogError("The savegame '%s' could not be loaded", path);
  }
  m_loadingSavegame = false;
  return loaded;
}

bool TGameControl::CheckSavegameLinks(const TNarravelleObject& savedGame, wxString& reason) const {
  struct TLinkRule {
    int32_t fieldId;
    int32_t tableId;
    bool required;
  };
  // The links the restore starts from.
  static const TLinkRule kRules[] = {
      {kGameFieldCurrentScene, kTableScenes, true},           {kGameFieldCurrentCharacter, kTableCharacters, false},
      {kGameFieldFollowedCharacter, kTableCharacters, false}, {kGameFieldLanguage, kTableLanguages, false},
      {kGameFieldShownDialog, kTableDialogs, false},
  };
  for (const TLinkRule& rule : kRules) {
    const TObjectId target = StoredLinkTarget(savedGame, rule.fieldId);
    if (target.IsNone() && !rule.required) {
      continue;
    }
    if (target.tableId != rule.tableId || m_game->FindObject(target) == nullptr) {
      reason = wxString::Format("game field %d names no %s of this game", rule.fieldId,
                                m_game->GetTableSingularName(rule.tableId, false));
      return false;
    }
  }
  return true;
}

void TGameControl::RestoreAfterLoad() {
  TNarravelleObject game = m_game->GetGameObject();
  MenuStopwatch().Restart();
  m_scrollSpeed = float(game.GetInt(kGameFieldScrollSpeed)) / 1000.0f;
  m_currentCharacter = GetCharacter(game.GetLinkedObject(kGameFieldCurrentCharacter));
  const TNarravelleObject scene = game.GetLinkedObject(kGameFieldCurrentScene);
  if (m_currentCharacter != nullptr) {
    m_currentCharacter->SetBool(kCharacterFieldScaling, true, kSetModeQuiet);
  }
  // The texts go, the dialog of game link 476 is shown and the ActiveTexts
  // rows become the blocking, background and object texts; the blocking
  // row is read before the old blocking text goes, which clears the link.
  RestoreTextsAndDialog();
  for (TGInterface* interface : GetInterfaces()) {
    interface->DeleteItems();
  }
  m_scene->DeleteObjects();
  LoadRunningActions();
  LoadRunningAnimations();
  LoadCharacterStates();
  for (TGInterface* interface : GetInterfaces()) {
    interface->RestoreAfterLoad();
  }
  GetCommandState().UpdateTargetObject();
  UpdateShownInterfaces();
  RestoreLuaVariables(*m_game);
  m_scene->SetSavedScrollPosition(game.GetPoint(kGameFieldScrollPosition));
  m_scene->ShowScene(scene, false);
  m_scene->SetBorderScrolling(game.GetBool(kGameFieldScrollRequest) ? false
                                                                    : m_scene->GetBool(kSceneFieldBorderScrolling));
  m_followedCharacter = GetCharacter(game.GetLinkedObject(kGameFieldFollowedCharacter));
  // Written again with notification, so that the handler makes the language
  // current even when the link did not change; made current here as well,
  // so that the saved language holds whoever handles the field.
  const TNarravelleObject language = game.GetLinkedObject(kGameFieldLanguage);
  game.ClearLink(kGameFieldLanguage, false);
  if (!language.IsEmpty()) {
    game.SetLink(kGameFieldLanguage, language, true);
    TTText::SetCurrentLanguage(language);
  }
  // Savegames keep the amplitude and the period but not whether the screen
  // shakes, which is the project's: the running game's switch decides.
  if (game.GetBool(kGameFieldScreenShake)) {
    StartScreenShake(game.GetInt(kGameFieldShakeAmplitude), game.GetInt(kGameFieldShakePeriod));
  } else {
    StopScreenShake();
  }
  RefreshMouseMove();
}

bool TGameControl::StartGame(int32_t savegameSlot) {
  if (savegameSlot >= 0) {
    const TMSavegame savegame(false, savegameSlot, 0, 0);
    if (LoadSavegame(savegame)) {
      return true;
    }
  }
  StopSoundsAndShowScene();
  StartGameAction();
  return savegameSlot < 0;
}
