// Saving the running game into a savegame or bookmark file and loading one
// back: the run-time objects write what only they know into their rows
// before the project writes its savegame document, and rebuild themselves
// from the rows after the document was read. Each part that keeps state in a
// savegame has its save and its restore side by side (the texts and the
// dialog in screen_texts.cpp, the running actions, the running animations and
// the scripts' globals in their own libraries), and the three operations
// below list those pairs; their order is the order of their effects.
#include "app/game_control.h"
#include "data/composed_file_manager.h"
#include "data/player_settings.h"
#include "data/stopwatch.h"
#include "data/table.h"
#include "data/table_description.h"
#include "data/value.h"
#include "data/xml_writer.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "script/lua_savegame.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/m_savegame.h"
#include "world/running_animations.h"
#include "world/savegame_file.h"

#include <bit>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <wx/filefn.h>
#include <wx/log.h>

namespace {

// The project a savegame is read into and checked against the running game
// before the game takes it, kept for the process: making a project took
// longer than reading and checking a small savegame. It is left a new
// project after each check, so that each check starts as in a project of
// its own and nothing of the file stays in memory.
TNarravelleGame& CheckProject() {
  static TNarravelleGame project(TNarravelleGame::TInstance::kScratch);
  project.SetKeepsForeignSavegameRows(true);
  return project;
}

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

constexpr uint64_t TableBits(std::initializer_list<int32_t> tableIds) {
  uint64_t bits = 0;
  for (const int32_t tableId : tableIds) {
    bits |= uint64_t(1) << tableId;
  }
  return bits;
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
  WriteSavegame(*target, slot == -1);
  DropSaveState();
}

void TGameControl::PrepareSaveState() {
  SaveSceneState();
  PrepareTextsAndDialogForSave();
  PrepareRunningActionsForSave();
  PrepareRunningAnimationsForSave();
  SaveCharacterStates();
  SaveLuaVariables(*m_game);
}

void TGameControl::WriteSavegame(TMSavegame& target, bool menuSlot) {
  TXMLStringWriter writer;
  if (m_game->WriteSaveGame(writer)) {
    // A failed write has logged its warning; the game goes on either way. A
    // slot just made for an empty area starts hidden: once its file exists it
    // shows its title and snapshot if its area is on the shown page.
    if (target.SaveGame(writer) && menuSlot) {
      m_scene->ShowSavegamePage();
    }
  } else {
    wxLogWarning("SaveGame: the savegame document could not be written");
  }
}

void TGameControl::DropSaveState() {
  // The variables stored for this file exist only in it.
  m_game->ClearRuntimeTable(kTableScriptVariables);
  TNarravelleObject game = m_game->GetGameObject();
  if (m_scene->IsEmpty()) {
    game.ClearLink(kGameFieldCurrentScene, false);
  } else {
    game.SetLink(kGameFieldCurrentScene, *m_scene, false);
  }
}

void TGameControl::RestoreAfterLoad() {
  TNarravelleObject game = m_game->GetGameObject();
  MenuStopwatch().Restart();
  m_scrollSpeed = float(game.GetInt(kGameFieldScrollSpeed)) / 1000.0f;
  RestoreCurrentCharacter();
  const TNarravelleObject scene = game.GetLinkedObject(kGameFieldCurrentScene);
  RestoreTextsAndDialog();
  EmptyInterfacesAndScene();
  LoadRunningActions();
  LoadRunningAnimations();
  LoadCharacterStates();
  RestoreInterfaces();
  RestoreLuaVariables(*m_game);
  RestoreSceneState(scene);
  m_followedCharacter = GetCharacter(game.GetLinkedObject(kGameFieldFollowedCharacter));
  RestoreLanguage();
  RestoreScreenShake();
  RefreshMouseMove();
}

// The scene on screen: saved as the scene and scroll position to come back
// to (under a menu, the playable scene's), with a title after the current
// character's scene; restored by showing it at that position.
void TGameControl::SaveSceneState() {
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
}

void TGameControl::RestoreSceneState(const TNarravelleObject& scene) {
  const TNarravelleObject game = m_game->GetGameObject();
  m_scene->SetSavedScrollPosition(game.GetPoint(kGameFieldScrollPosition));
  m_scene->ShowScene(scene, false);
  m_scene->SetBorderScrolling(game.GetBool(kGameFieldScrollRequest) ? false
                                                                    : m_scene->GetBool(kSceneFieldBorderScrolling));
}

// The characters: each stores its live state in its row and rebuilds it
// from there.
void TGameControl::SaveCharacterStates() {
  for (TGCharacter* character : m_characters) {
    character->SaveState();
  }
}

void TGameControl::LoadCharacterStates() {
  for (TGCharacter* character : m_characters) {
    character->LoadState();
  }
  // Each character put its items into its interfaces; one shared by several
  // shows the current character's.
  if (m_currentCharacter != nullptr) {
    m_currentCharacter->ShowItemsInInterfaces();
  }
}

// The current character is the row's link, scaled again; the followed one
// is taken up after the scene is shown.
void TGameControl::RestoreCurrentCharacter() {
  m_currentCharacter = GetCharacter(m_game->GetGameObject().GetLinkedObject(kGameFieldCurrentCharacter));
  if (m_currentCharacter != nullptr) {
    m_currentCharacter->SetBool(kCharacterFieldScaling, true, kSetModeQuiet);
  }
}

// The interfaces and the scene's elements keep nothing of their own: their
// rows are the savegame's. Their old items and elements go before the
// running actions and the characters are rebuilt, and the interfaces take
// their rows up again once the characters have put their items back.
void TGameControl::EmptyInterfacesAndScene() {
  for (TGInterface* interface : GetInterfaces()) {
    interface->DeleteItems();
  }
  m_scene->DeleteObjects();
}

void TGameControl::RestoreInterfaces() {
  for (TGInterface* interface : GetInterfaces()) {
    interface->RestoreAfterLoad();
  }
  GetCommandState().UpdateTargetObject();
  UpdateShownInterfaces();
}

void TGameControl::RestoreLanguage() {
  // Written again with notification, so that the handler makes the language
  // current even when the link did not change; made current here as well,
  // so that the saved language holds whoever handles the field.
  TNarravelleObject game = m_game->GetGameObject();
  const TNarravelleObject language = game.GetLinkedObject(kGameFieldLanguage);
  game.ClearLink(kGameFieldLanguage, false);
  if (!language.IsEmpty()) {
    game.SetLink(kGameFieldLanguage, language, true);
    TTText::SetCurrentLanguage(language);
  }
}

void TGameControl::RestoreScreenShake() {
  // Savegames keep the amplitude and the period but not whether the screen
  // shakes, which is the project's: the running game's switch decides.
  const TNarravelleObject game = m_game->GetGameObject();
  if (game.GetBool(kGameFieldScreenShake)) {
    StartScreenShake(game.GetInt(kGameFieldShakeAmplitude), game.GetInt(kGameFieldShakePeriod));
  } else {
    StopScreenShake();
  }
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
    TNarravelleGame& scratch = CheckProject();
    readable = scratch.LoadSavegame(wxFileName(kSavegameDocument), kDefaultSavegamePassword) &&
               CheckSavegameLinks(scratch, reason);
    scratch.InitNewProject();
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

bool TGameControl::CheckSavegameLinks(const TNarravelleGame& saved, wxString& reason) const {
  // A link field of a table that the restore follows, with the tables its
  // target may lie in.
  struct TLinkRule {
    int32_t tableId;
    int32_t fieldId;
    uint64_t targetTables;  // a bit per table id
    bool required = false;
    // The restore drops the row when its target is gone (a running action
    // of an action the game copied at run time, which no savegame holds).
    bool mayBeGone = false;
  };
  // An element that a text or a command belongs to: a scene object or item,
  // a character or an interface's button.
  static constexpr uint64_t kElements = TableBits({kTableObjects, kTableCharacters, kTableButtons});
  static const TLinkRule kRules[] = {
      {kTableGame, kGameFieldCurrentScene, TableBits({kTableScenes}), true},
      {kTableGame, kGameFieldCurrentCharacter, TableBits({kTableCharacters})},
      {kTableGame, kGameFieldFollowedCharacter, TableBits({kTableCharacters})},
      {kTableGame, kGameFieldLanguage, TableBits({kTableLanguages})},
      {kTableGame, kGameFieldShownDialog, TableBits({kTableDialogs})},
      {kTableGame, kGameFieldBlockingText, TableBits({kTableActiveTexts})},
      {kTableGame, kGameFieldTargetObject, kElements},
      {kTableCharacters, kCharacterFieldOutfit, TableBits({kTableOutfits})},
      {kTableCharacters, kCharacterFieldCommentSet, TableBits({kTableCommentSets})},
      {kTableCharacters, kCharacterFieldScene, TableBits({kTableScenes})},
      {kTableCharacters, kCharacterFieldFollowedCharacter, TableBits({kTableCharacters})},
      {kTableCharacters, kCharacterFieldItems, TableBits({kTableObjects})},
      {kTableInterfaces, kInterfaceFieldActiveCommand, TableBits({kTableButtons})},
      {kTableScenes, kSceneFieldWaySystem, TableBits({kTableWaySystems})},
      {kTableActiveTexts, kActiveTextFieldText, TableBits({kTableTexts})},
      {kTableActiveTexts, kActiveTextFieldFont, TableBits({kTableFonts})},
      {kTableActiveTexts, kActiveTextFieldOwner, kElements},
      {kTableActiveActions, kActiveActionFieldAction, TableBits({kTableActions}), false, true},
      {kTableActiveAnimations, kActiveAnimationFieldAnimation, TableBits({kTableAnimations}), false, true},
      {kTableScriptVariables, kScriptVariableFieldChildren, TableBits({kTableScriptVariables})},
  };
  // The savegame's own rows replace the running game's in the run-time
  // tables; the other rows must be the running game's.
  const auto isRuntimeTable = [this](int32_t tableId) {
    TTable* table = nullptr;
    return m_game->GetTable(tableId, table) && table->IsRuntimeTable();
  };
  const auto targetExists = [&](const TObjectId& target) {
    return isRuntimeTable(target.tableId) ? saved.FindObject(target) != nullptr : m_game->FindObject(target) != nullptr;
  };
  for (const TLinkRule& rule : kRules) {
    TObjectList rows;
    if (rule.tableId == kTableGame) {
      rows.Append(saved.GetGameObject());
    } else {
      saved.GetObjects(rule.tableId, rows, false);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      const TNarravelleObject& row = rows[i];
      // A row the running game lacks is passed over by the load.
      if (rule.tableId != kTableGame && !isRuntimeTable(rule.tableId) && m_game->FindObject(row.GetId()) == nullptr) {
        continue;
      }
      std::vector<TLink> links;
      const int32_t type = row.GetDataGroup()->GetTableDescription()->GetFieldType(rule.fieldId);
      if (void* slot = row.GetValue(rule.fieldId, type)) {
        if (type == eValueLink) {
          links.push_back(GetLinkValue(slot));
        } else if (type == eValueLinkList) {
          links = GetLinkListValue(slot);
        }
      }
      if (links.empty() && rule.required) {
        links.emplace_back();
      }
      for (const TLink& link : links) {
        const TObjectId target = link.IsAny() ? TObjectId(-2, -2) : link.GetTarget();
        if (target.IsNone() && !rule.required) {
          continue;
        }
        const bool inTable =
            target.tableId >= 0 && target.tableId < 64 && (rule.targetTables >> target.tableId & 1) != 0;
        if (!inTable || (!rule.mayBeGone && !targetExists(target))) {
          const wxString holder =
              rule.tableId == kTableGame
                  ? wxString("game")
                  : wxString::Format("%s %d", m_game->GetTableSingularName(rule.tableId, false), row.GetId().objectId);
          reason = wxString::Format("field %d of %s names no %s of this game", rule.fieldId, holder,
                                    m_game->GetTableSingularName(std::countr_zero(rule.targetTables), false));
          return false;
        }
      }
    }
  }
  return true;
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
