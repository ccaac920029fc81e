// Start-up of a game: the game file is found and its record read first
// (PreLoad), so that the savegame directory, the side containers and the
// loading screen are known before the whole project is read (LoadGame) and
// a new game is set up (InitGameState).
#include "app/game_startup.h"

#include "app/console.h"
#include "app/game_control.h"
#include "app/loading_control.h"
#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/load_stop.h"
#include "data/player_settings.h"
#include "graphics/font.h"
#include "graphics/graphics_interface.h"
#include "platform/game_path.h"
#include "platform/user_environment.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"
#include "script/lua_glue.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/savegame_file.h"
#include "world/scene_action_area.h"

#include <memory>
#include <utility>

#include <wx/filefn.h>
#include <wx/log.h>

namespace {

// The direction a character faces at a start object without one.
constexpr int32_t kStartDirectionFront = 270;

// A game asks for texture pages ahead of use; each is 256 KB of texture
// memory, so more than this is no real game's wish but damaged data.
constexpr int32_t kMaxPreallocatedPages = 4096;

bool IsPackedGameFile(const wxFileName& name) {
  const wxString extension = name.GetExt().Lower();
  return extension == "nar" || extension == "exe";
}

// The first Languages record named exactly language, else the first one. A
// game without any keeps no current language.
void SelectLanguage(const TNarravelleGame& game, const wxString& language) {
  TObjectList languages;
  if (!game.GetObjects(kTableLanguages, languages, false) || languages.empty()) {
    wxLogWarning("The game has no language.");
    return;
  }
  for (const auto& row : languages) {
    if (row->GetName() == language) {
      TTText::SetCurrentLanguage(*row);
      return;
    }
  }
  TTText::SetCurrentLanguage(languages[0]);
}

}  // namespace

bool TGameStartup::PreLoad(wxString& gameFile, wxString& password) {
  if (gameFile.empty()) {
    return false;
  }
  m_gameFile = wxFileName(gameFile);
  if (!m_gameFile.IsAbsolute()) {
    // A relative name is the user's, typed in the working directory; a game
    // started from elsewhere without a path lies beside the player.
    wxFileName inWorkingDirectory(gameFile);
    inWorkingDirectory.MakeAbsolute();
    if (inWorkingDirectory.FileExists()) {
      m_gameFile = inWorkingDirectory;
    } else {
      m_gameFile.MakeAbsolute(wxString::FromUTF8(GetExecutableDirectory().c_str()));
    }
  }
  password.clear();
  // The containers are the process's; none of an earlier game may stay open
  // under this one, which would read as packed.
  TComposedFileManager::CloseGameContainers();
  if (IsPackedGameFile(m_gameFile)) {
    password = kDefaultPackedGamePassword;
    if (!TComposedFileManager::InitMainContainer(m_gameFile, password)) {
      return false;
    }
    const int32_t count = int32_t(TComposedFileManager::GetMainContainer().GetEntryCount());
    wxFileName projectFile(gameFile);
    projectFile.SetExt(wxString::Format("%s#q#-01#%05d#", projectFile.GetExt(), count > 0 ? count - 1 : 0));
    gameFile = projectFile.GetFullPath();
  } else {
    // Whatever its extension, a plain project is read under the name whose
    // existence is tested below.
    gameFile = m_gameFile.GetFullPath();
  }
  if (!GameFileExists(m_gameFile)) {
    return false;
  }
  wxSetWorkingDirectory(m_gameFile.GetPath());
  SetGameDirectory(m_gameFile.GetPath());
  TNarravelleGame& game = *m_control.m_game;
  if (!game.Load(wxFileName(gameFile), password, false, kLoadQuick, nullptr, nullptr, nullptr)) {
    // The schema is process-wide: a failed read of an older project leaves
    // it at the current version, as a full load does.
    if (GetGameTableDescription().GetFileVersion() != TNarravelleGame::kCurrentVersion) {
      game.SetupTableDescriptions(TNarravelleGame::kCurrentVersion);
      game.DeleteObsoleteValues();
    }
    return false;
  }
  const TNarravelleObject settings = game.GetGameObject();
  const wxString& savegameTitle = settings.GetString(kGameFieldSavegameDirectorySecond);
  if (savegameTitle.empty()) {
    SetSavegameDirNextToGame(m_gameFile);
  } else if (!SetSavegameDirPerUser(settings.GetString(kGameFieldSavegameDirectoryFirst), savegameTitle)) {
    wxLogWarning("There is no per-user directory for the savegames; they are kept next to the game.");
    SetSavegameDirNextToGame(m_gameFile);
  }
  TLoadingScreen loadingScreen;
  TObjectList loadings;
  if (game.GetObjects(kTableLoadings, loadings, false) && !loadings.empty()) {
    ReadLoadingScreen(loadingScreen, loadings[0]);
  }
  m_control.SetLoadingScreen(loadingScreen);
  TComposedFileManager::InitContainers(
      kDefaultPackedGamePassword, settings.GetInt(kGameFieldOContainerCount),
      settings.GetPath(kGameFieldOContainerPath), settings.GetInt(kGameFieldSContainerCount),
      settings.GetPath(kGameFieldSContainerPath), settings.GetInt(kGameFieldCContainerCount),
      settings.GetPath(kGameFieldCContainerPath), settings.GetInt(kGameFieldIContainerCount),
      settings.GetPath(kGameFieldIContainerPath), settings.GetInt(kGameFieldVideoCount),
      settings.GetPath(kGameFieldVideoPath));
  return true;
}

bool TGameStartup::LoadGame(const wxString& gameFile, const wxString& password, wxString language) {
  TGameControl& control = m_control;
  TNarravelleGame& game = *control.m_game;
  TGraphicsInterface* graphics = GetGraphicsInterface();
  TNarravelleObject settings = game.GetGameObject();
  if (graphics != nullptr) {
    graphics->SetTextureFilter(settings.GetInt(kGameFieldTextureFilterMin),
                               settings.GetInt(kGameFieldTextureFilterMag));
    int32_t pages = settings.GetInt(kGameFieldTexturePages);
    if (pages > kMaxPreallocatedPages) {
      wxLogWarning("The game asks for %d texture pages ahead; %d are made.", pages, kMaxPreallocatedPages);
      pages = kMaxPreallocatedPages;
    }
    graphics->PreallocateTexturePages(pages);
  }
  const TPoint gameSize = settings.GetPoint(kGameFieldResolution);
  control.m_gameWidth = gameSize.x;
  control.m_gameHeight = gameSize.y;
  control.Reset(control.m_gameWidth, control.m_gameHeight);
  if (control.GetLoadingControl() != nullptr) {
    control.GetLoadingControl()->Reset(control.m_gameWidth, control.m_gameHeight);
  }
  control.TMasterControl::StartLoadingScreen();
  if (!game.LoadProject(wxFileName(gameFile), password, kLoadRest, false, &control, nullptr)) {
    if (!IsLoadStopRequested()) {
      wxLogError("Error loading game data from file '%s'", m_gameFile.GetFullPath());
    }
    return false;
  }
  // The player quits: the game is not built.
  if (IsLoadStopRequested()) {
    return false;
  }
  settings = game.GetGameObject();
  if (graphics != nullptr) {
    graphics->SetSpriteCacheSize(settings.GetInt(kGameFieldPictureCacheSize));
  }
  if (language.empty()) {
    language = settings.GetLinkedObject(kGameFieldLanguage).GetName();
  }
  SelectLanguage(game, language);
  control.RegisterCursors();
  control.m_scrollSpeed = float(settings.GetInt(kGameFieldScrollSpeed)) / 1000.0f;
  if (!control.InitGameState()) {
    wxLogError("Failed to initialize game.");
    return false;
  }
  control.m_scenePaintControl = control.m_scene.get();
  // Progress messages paint nothing from here on, until a scene set-up makes
  // a loading screen of its own.
  control.StopLoadingScreen();
  return true;
}

bool TGameStartup::InitGameState() {
  TGameControl& control = m_control;
  TNarravelleObject game = control.m_game->GetGameObject();
  const TNarravelleObject startScene = game.GetLinkedObject(kGameFieldStartScene);
  control.m_scene->AttachSceneRow(startScene);
  if (startScene.IsEmpty()) {
    game.ClearLink(kGameFieldCurrentScene, true);
  } else {
    game.SetLink(kGameFieldCurrentScene, startScene, true);
  }
  game.SetBool(kGameFieldScrollFollowsCharacter, true, kSetModeQuiet);
  game.SetBool(kGameFieldScrollRequest, false, kSetModeQuiet);
  game.SetPoint(kGameFieldScrollPosition, TPoint(0, 0), kSetModeQuiet);
  game.SetInt(kGameFieldScrollDirectionX, 0, kSetModeQuiet);
  game.SetInt(kGameFieldScrollDirectionY, 0, kSetModeQuiet);
  control.m_currentCharacter = nullptr;
  control.m_scenePaintControl = control.m_scene.get();
  control.m_input.ForgetMousePosition();
  CreateSceneActionAreas(*control.m_game);
  if (!control.CreateCharacters()) {
    return false;
  }
  control.CreateInterfaces();
  control.UpdateCharacterInterfaces();
  control.UpdateShownInterfaces();
  control.AdoptInterfaceCommand();
  control.LoadFonts();
  control.BuildKeyActions();
  control.RunDefinitionScripts();
  control.m_console->InitLayout();
  return true;
}

bool TGameStartup::CreateCharacters() {
  TGameControl& control = m_control;
  control.DeleteCharacters();
  control.m_currentCharacter = nullptr;
  control.m_followedCharacter = nullptr;
  control.m_layoutCharacter = nullptr;
  TObjectList rows;
  control.m_game->GetObjects(kTableCharacters, rows, false);
  for (const auto& row : rows) {
    const TNarravelleObject start = row->GetLinkedObject(kCharacterFieldStartObject);
    const TNarravelleObject scene = start.IsEmpty() ? TNarravelleObject() : start.GetParent();
    auto character = std::make_unique<THCharacter>(*row, scene);
    character->ApplyData();
    const int32_t direction = start.GetInt(kObjectFieldDirection);
    character->PlaceInScene(scene, start.GetPoint(kObjectFieldPosition),
                            direction == -1 ? kStartDirectionFront : direction);
    control.AddCharacter(std::move(character));
  }
  if (control.m_characters.empty()) {
    wxLogError("There must be at least one character for a valid game.");
    return false;
  }
  TNarravelleObject game = control.m_game->GetGameObject();
  TGCharacter* first = control.FindCharacter(game.GetLinkedObject(kGameFieldFirstCharacter));
  if (first == nullptr) {
    wxLogError("An active character must be defined for a valid game.");
    return false;
  }
  control.m_currentCharacter = first;
  control.m_followedCharacter = first;
  game.SetLink(kGameFieldCurrentCharacter, *first, false);
  game.SetLink(kGameFieldFollowedCharacter, *first, false);
  const TNarravelleObject command = first->GetLinkedObject(kCharacterFieldActiveCommand);
  if (command.IsEmpty()) {
    game.ClearLink(kGameFieldActiveCommand, false);
  } else {
    game.SetLink(kGameFieldActiveCommand, command, false);
  }
  control.m_layoutCharacter = control.m_currentCharacter;
  control.RefreshMouseMove();
  return true;
}

void TGameStartup::CreateInterfaces() {
  // A new game state replaces the interfaces of an earlier one.
  m_control.m_input.ForgetInterfacesUnderMouse();
  m_control.DeleteInterfaces();
  TObjectList rows;
  m_control.m_game->GetGameObject().GetSortedLinkedObjects(kGameFieldInterfaces, rows);
  for (const auto& row : rows) {
    m_control.AddInterface(std::make_unique<THInterface>(*row));
  }
}

void TGameStartup::LoadFonts() {
  TObjectList fonts;
  m_control.m_game->GetObjects(kTableFonts, fonts, true);
  m_control.GetFontManager()->LoadFonts(fonts);
}

void TGameStartup::BuildKeyActions() {
  std::vector<TKeyAction> keyActions;
  TObjectList actions;
  m_control.m_game->GetGameObject().GetLinkedObjects(kGameFieldActions, kSortStored, actions);
  for (const auto& action : actions) {
    TKeyAction keyAction;
    keyAction.keyCode = action->GetInt(kActionFieldExecutionType);
    TObjectList parts;
    action->GetSortedLinkedObjects(kActionFieldParts, parts);
    for (const auto& part : parts) {
      // A scene-effect fade out counts as skipping the text as well.
      const int32_t command = part->GetInt(kActionPartFieldCommand);
      if (command == kPartSkipText || (command == kPartFadeSceneEffect && part->GetInt(kActionPartFieldInt1) == 1)) {
        keyAction.skipsText = true;
        break;
      }
    }
    keyAction.action = *action;
    keyActions.push_back(keyAction);
  }
  m_control.SetKeyActions(std::move(keyActions));
}

void TGameStartup::RunDefinitionScripts() {
  TObjectList scripts;
  m_control.m_game->GetGameObject().GetSortedLinkedObjects(kGameFieldScripts, scripts);
  for (const auto& script : scripts) {
    if (script->GetInt(kScriptFieldType) != eScriptTypeDefinition) {
      continue;
    }
    wxString text = script->GetString(kScriptFieldText);
    text.Replace("<br/>", "\n");
    RunLuaString(text);
  }
}

void TGameStartup::ReadLoadingScreen(TLoadingScreen& settings, const TNarravelleObject& row) {
  settings.bar = row.GetSprite(kLoadingFieldBar);
  settings.barX = settings.bar.GetPosition().x;
  settings.barY = settings.bar.GetPosition().y;
  settings.background = row.GetSprite(kLoadingFieldBackground);
  settings.barGrows = !row.GetBool(kLoadingFieldBarMode);
  settings.music = row.GetPath(kLoadingFieldMusic);
}
