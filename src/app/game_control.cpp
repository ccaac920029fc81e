// The game control: the game's characters, each frame's update in named steps, the dialog and the cursor. Texts,
// input and start-up are its collaborators' (screen_texts.cpp, game_input.cpp, game_startup.cpp).
#include "app/game_control.h"

#include "app/console.h"
#include "app/cursor_control.h"
#include "app/loading_control.h"
#include "data/composed_file_manager.h"
#include "graphics/graphics_interface.h"
#include "graphics/preload_queue.h"
#include "mmedialib/sound_interface.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/m_savegame.h"
#include "world/running_animations.h"
#include "world/savegame_file.h"
#include "world/scene_action_area.h"

// Ties the game's data, scene, characters, dialog, cursor and console together and makes itself
// reachable through g_GameControl. Each frame Update runs the steps of TUpdateStep in their
// numeric order, and most of the work is passed on to the object responsible. Characters are held
// twice, in an owning list and in a list of plain pointers that the lookups and loops use, and
// both must change together. RegisterCursors has to run before a cursor can be selected. The
// destructor takes things down in a fixed order, because many of them still reach for the others
// while they go.
TGameControl::TGameControl(std::unique_ptr<TSoundInterface> sound)
    : TMasterControl(std::move(sound)), m_ownedGame(std::make_unique<TNarravelleGame>()) {
  m_game = m_ownedGame.get();
  // Set before the scene and the console are built, so that code run by their constructors can
  // already find the control.
  g_GameControl = this;
  m_scene = std::make_unique<THScene>();
  m_scenePaintControl = m_scene.get();
  m_console = std::make_unique<TConsole>(*this);
}

TGameControl::~TGameControl() {
  // Objects consult this to skip their side effects while they go.
  m_loadingSavegame = true;
  // The running animations and the model cache go here first as they join
  // the game; then the running actions; the texts, the characters, the key
  // actions, the interfaces and the scene action areas follow, in that
  // order, as each joins the game.
  // The texts go first: a speaker that stops talking returns to standing,
  // which starts an animation the list below must still take.
  ClearAllTexts();
  m_dialog.Clear();
  // The cursor lets its animations go while the list still has them.
  GetCursorControl()->Clear();
  ClearRunningAnimations();
  ClearRunningActions();
  // These three only point at characters owned by the list, so they are emptied before
  // DeleteCharacters frees them.
  m_followedCharacter = nullptr;
  m_currentCharacter = nullptr;
  m_layoutCharacter = nullptr;
  DeleteCharacters();
  m_input.SetKeyActions({});
  // Their buttons and items leave the command state and unregister from
  // their rows, so the game must still be there.
  DeleteInterfaces();
  ClearSceneActionAreas();
  // A second, non-owning pointer to the scene freed on the next line.
  m_scenePaintControl = nullptr;
  m_scene.reset();
  TComposedFileManager::FreeContainers();
  // A control created later has put itself here, and its entry must survive the end of this one.
  if (g_GameControl == this) {
    g_GameControl = nullptr;
  }
}

// Null both when there is no control and when the current one is of another kind.
TGameControl* GetGameControl() { return dynamic_cast<TGameControl*>(g_GameControl); }

// An empty or unknown row gives the current character, which may itself be null. Use FindCharacter
// where a miss has to be noticed.
TGCharacter* TGameControl::GetCharacter(const TNarravelleObject& character) const {
  TGCharacter* found = FindCharacter(character);
  return found != nullptr ? found : m_currentCharacter;
}

TGCharacter* TGameControl::FindCharacter(const TNarravelleObject& character) const {
  if (character.IsEmpty()) {
    return nullptr;
  }
  for (TGCharacter* candidate : m_characters) {
    if (*candidate == character) {
      return candidate;
    }
  }
  return nullptr;
}

// The first match wins, in the order scene, characters, shown interfaces.
TManagedObject* TGameControl::FindGameObject(const TNarravelleObject& row) const {
  if (TManagedObject* element = FindSceneObject(row)) {
    return element;
  }
  if (TGCharacter* character = FindCharacter(row)) {
    return character;
  }
  for (TGInterface* interface : GetShownInterfaces()) {
    if (TManagedObject* element = interface->FindObject(row)) {
      return element;
    }
  }
  return nullptr;
}

void TGameControl::DeleteCharacters() {
  // The characters go before the scene control, which may still list them:
  // they leave its list first so that it never holds a freed character.
  for (TGCharacter* character : m_characters) {
    m_scene->RemoveCharacter(character);
  }
  // The plain pointers go before their owners, so that nothing run by a character's destructor can
  // find a freed one in this list.
  m_characters.clear();
  m_ownedCharacters.clear();
}

void TGameControl::AddCharacter(std::unique_ptr<TGCharacter> character) {
  if (character == nullptr) {
    return;
  }
  // The pointer is taken before the move, which leaves the parameter null.
  m_characters.push_back(character.get());
  m_ownedCharacters.push_back(std::move(character));
}

// Slots from 0 up name a savegame file. Of the negative ones, -1 asks for the selected savegame,
// -2 for the one under the mouse and -3 for any at all; the rest, such as -4, give false without a
// look at the disk.
bool TGameControl::SavegameExists(int32_t slot) const {
  switch (slot) {
    case -1: {
      const TMSavegame* selected = m_scene->GetSelectedSavegame(false);
      return selected != nullptr && selected->FileExists();
    }
    case -2: {
      const TPoint last = m_input.GetLastMousePosition();
      // This point stands for no known mouse position, as in RefreshMouseMove.
      if (last == TPoint(-1, -1)) {
        return false;
      }
      const TMSavegame* underMouse = m_scene->GetSavegameAt(last);
      return underMouse != nullptr && underMouse->FileExists();
    }
    case -3:
      return AnySavegameExists();
    default:
      return slot >= 0 && TSavegameFile(true, slot).FileExists();
  }
}

bool TGameControl::DeleteSavegame(int32_t slot) {
  if (slot != -1) {
    return TSavegameFile(true, slot).DeleteFile();
  }
  const TMSavegame* selected = m_scene->GetSelectedSavegame(false);
  // The scene's entry is removed only after the file is gone, so a failed deletion leaves the
  // savegame listed and selected.
  if (selected == nullptr || !selected->DeleteFile()) {
    return false;
  }
  m_scene->DeleteSelectedSavegame();
  return true;
}

// The caller becomes the owner, but m_game keeps pointing at the same game and the methods here go
// on using it, so the caller must keep it alive while this control works. A second call returns
// null.
std::unique_ptr<TNarravelleGame> TGameControl::ReleaseGame() { return std::move(m_ownedGame); }

void TGameControl::Update() {
  // The values of TUpdateStep are the order of the frame: renumbering them reorders the update. A
  // new step also needs its case in RunUpdateStep, which passes over unknown values silently.
  for (int32_t step = 0; step < kUpdateStepCount; ++step) {
    RunUpdateStep(static_cast<TUpdateStep>(step));
  }
}

void TGameControl::RunUpdateStep(TUpdateStep step) {
  switch (step) {
    case TUpdateStep::kScrolling:
      UpdateScrolling();
      break;
    case TUpdateStep::kWalkSounds:
      UpdateWalkSounds();
      break;
    case TUpdateStep::kRandomAnimations:
      UpdateRandomAnimations();
      break;
    case TUpdateStep::kRunningAnimations:
      UpdateRunningAnimations();
      break;
    case TUpdateStep::kCharacters:
      // Characters stand still while a menu scene is shown.
      if (!IsMenuActive()) {
        UpdateCharacters();
      }
      break;
    case TUpdateStep::kCursorState:
      UpdateCursorState();
      break;
    case TUpdateStep::kTexts:
      UpdateTexts();
      break;
    case TUpdateStep::kRunningActions:
      ProcessRunningActions();
      break;
    case TUpdateStep::kRemoveStoppedActions:
      // Not while a scene is set up: the set-up still runs the parts of the
      // scene actions it started.
      if (!m_scene->IsInitializing()) {
        RemoveStoppedActions();
      }
      break;
    case TUpdateStep::kBorderScrolling:
      ScrollAtBorder();
      break;
    case TUpdateStep::kSceneOrderAndFade:
      m_scene->UpdateDrawOrder();
      m_scene->UpdateEffectFade();
      break;
    case TUpdateStep::kSoundFade:
      if (GetSoundInterface() != nullptr) {
        GetSoundInterface()->UpdateFade(false);
      }
      break;
    case TUpdateStep::kPreloadedPictures:
      UploadPreloadedPictures();
      break;
    case TUpdateStep::kSpriteCachePurge:
      PurgeSpriteCacheWhenChanged();
      break;
    case TUpdateStep::kMainLoopHandler:
      if (!m_mainLoopHandler.empty()) {
        CallLuaEventHandler(m_mainLoopHandler, nullptr);
      }
      break;
  }
}

void TGameControl::UpdateCharacters() {
  // Counted by index with the size read anew each round: a character added during the loop is
  // updated in the same frame, and a reallocated list does no harm, as it would to iterators.
  for (size_t i = 0; i < m_characters.size(); ++i) {
    m_characters[i]->UpdateWalking();
    m_characters[i]->UpdateFollowing();
  }
}

void TGameControl::UpdateAllCharacters() {
  for (size_t i = 0; i < m_characters.size(); ++i) {
    m_characters[i]->FinishWalking();
  }
}

// Covers only the characters in the scene's list, whereas UpdateCharacters goes through all of the
// game's.
void TGameControl::UpdateRandomAnimations() {
  // A copy: a started animation may run scripts that move characters and so
  // rebuild the scene's list.
  const std::vector<TGCharacter*> characters = m_scene->GetCharacters();
  for (TGCharacter* character : characters) {
    character->UpdateRandomAnimation();
  }
}

void TGameControl::UploadPreloadedPictures() {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (graphics == nullptr || graphics->GetPreloadQueue() == nullptr) {
    return;
  }
  graphics->GetPreloadQueue()->UploadDone();
}

void TGameControl::PurgeSpriteCacheWhenChanged() {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (graphics == nullptr) {
    return;
  }
  const int32_t count = int32_t(graphics->GetSpriteCacheCount());
  if (count != m_spriteCacheCount) {
    // The count from before the purge is remembered, so a purge that removes something causes
    // another one in the next frame. If 50 is stored and the purge leaves 40, the next frame sees
    // 40, stores it and purges again; when nothing more goes, the frame after that rests.
    m_spriteCacheCount = count;
    graphics->PurgeSpriteCache();
  }
}

// Returns whether a dialog was drawn. While one is open, each paint makes the cursor visible
// again, whatever SetCursorVisible was told before.
bool TGameControl::PaintDialog() {
  if (m_dialog.IsEmpty()) {
    return false;
  }
  GetCursorControl()->SetVisible(true);
  m_dialog.Draw();
  return true;
}

void TGameControl::StartDialog(const TNarravelleObject& dialog) {
  // A running dialog is never replaced; EndDialog has to come first.
  if (!m_dialog.IsEmpty()) {
    return;
  }
  if (m_currentCharacter != nullptr) {
    // Selected by cursor id here, while EndDialog selects by command id.
    SelectCursorKeepState(m_currentCharacter->GetLinkedObject(kCharacterFieldDialogCursor).GetId().objectId, true);
  }
  m_dialog.SetDialog(dialog);
}

// Gives the cursor back to the active command in its inactive state; the next cursor step of the
// update turns it active if something is hovered. Without an active command the dialog's cursor
// stays current.
void TGameControl::EndDialog() {
  m_dialog.Clear();
  const TNarravelleObject command = m_game->GetGameObject().GetLinkedObject(kGameFieldActiveCommand);
  if (!command.IsEmpty()) {
    SelectCursor(false, command.GetId().objectId, false);
  }
}

bool TGameControl::IsFreeOfTextAndDialog() const { return !m_texts.IsBlockingTextActive() && m_dialog.IsEmpty(); }

void TGameControl::PaintConsole() { m_console->Draw(); }

void TGameControl::ResetInteraction() {
  TCommandState& state = GetCommandState();
  state.ClearHoveredObject();
  state.ClearUsedItem();
  GetGame()->GetGameObject().ClearLink(kGameFieldTargetObject, false);
  // Runs after the hovered object, the used item and the target link are emptied, so it works on
  // the cleared state.
  state.UpdateTargetObject();
  state.DropUsedItem(true);
  m_input.ForgetInterfacesUnderMouse();
}

void TGameControl::SetCursorVisible(bool visible) { GetCursorControl()->SetVisible(visible); }

void TGameControl::SelectCursor(bool active, int32_t key, bool byCursorId) {
  GetCursorControl()->SelectCursor(active, key, byCursorId);
}

void TGameControl::SelectCursorKeepState(int32_t key, bool byCursorId) {
  GetCursorControl()->SelectCursorKeepState(key, byCursorId);
}

void TGameControl::SetCursorItem(const TNarravelleObject& item) { GetCursorControl()->SetItem(item); }

void TGameControl::ClearCursorItem() { GetCursorControl()->ClearItem(); }

// Two passes in this order, because AddCommandToCursor ignores a cursor id that is not registered
// yet.
void TGameControl::RegisterCursors() {
  TCursorControl* cursor = GetCursorControl();
  TObjectList rows;
  m_game->GetObjects(kTableCursors, rows, false);
  for (const auto& row : rows) {
    cursor->AddCursor(*row);
  }
  // The list is used again, and no cursor row may be left in it to be taken for a button.
  rows.Clear();
  m_game->GetObjects(kTableButtons, rows, false);
  for (const auto& row : rows) {
    const TNarravelleObject named = row->GetLinkedObject(kButtonFieldCursor);
    // A button without a cursor is listed nowhere, so selecting a cursor by its command id leaves
    // none current.
    if (!named.IsEmpty()) {
      cursor->AddCommandToCursor(named.GetId().objectId, row->GetId().objectId);
    }
  }
}

void TGameControl::UpdateCursorState() {
  // While a dialog is open only its lines count; whatever lies under the mouse in the scene does
  // not make the cursor active.
  const bool hovered = m_dialog.IsEmpty() ? GetCommandState().HasHoveredTarget() : m_dialog.IsLineHovered();
  if (hovered) {
    GetCursorControl()->ShowActiveCursor();
  } else {
    GetCursorControl()->ShowInactiveCursor();
  }
}

// Repeats the last mouse position as if the mouse had moved there, for when things changed under a
// resting mouse.
void TGameControl::RefreshMouseMove() {
  const TPoint last = m_input.GetLastMousePosition();
  if (last != TPoint(-1, -1)) {
    OnMouseMove(last);
  }
}

void TGameControl::PlayVideo(const wxFileName& file, bool flag, int32_t number) {
  TMasterControl::PlayVideo(file, flag, number);
}

void TGameControl::StartLoadingScreen() {
  auto control = std::make_unique<TLoadingControl>();
  // The control gets its size and is installed before the base class starts the loading screen, so
  // it is in place by then.
  control->Reset(m_gameWidth, m_gameHeight);
  SetLoadingControl(std::move(control));
  TMasterControl::StartLoadingScreen();
}

void TGameControl::PaintLoadingScreen() {
  if (GetLoadingControl() != nullptr) {
    GetLoadingControl()->Paint();
  }
}

void TGameControl::StopLoadingScreen() {
  if (GetLoadingControl() != nullptr) {
    // The music is stopped through the control, so this must precede its removal. A second call
    // finds no control and does nothing.
    GetLoadingControl()->StopMusic(GetSoundInterface());
    SetLoadingControl(nullptr);
  }
}

// Without a current scene only the sounds are stopped.
void TGameControl::StopSoundsAndShowScene() {
  if (GetSoundInterface() != nullptr) {
    GetSoundInterface()->StopAll();
  }
  const TNarravelleObject scene = m_game->GetGameObject().GetLinkedObject(kGameFieldCurrentScene);
  if (!scene.IsEmpty()) {
    m_scene->ShowScene(scene, false);
  }
}

void TGameControl::StartGameAction() {
  const TNarravelleObject startAction = m_game->GetGameObject().GetLinkedObject(kGameFieldStartAction);
  if (startAction.IsEmpty()) {
    return;
  }
  StartAction(startAction);
  // Processes the started action at once instead of leaving it to the running-actions step of the
  // next update.
  ProcessRunningActions();
}

THGameControl::THGameControl(std::unique_ptr<TSoundInterface> sound) : TGameControl(std::move(sound)) {}

THGameControl::~THGameControl() {
  // This destructor runs before that of TGameControl, so the game can still be asked. The empty
  // object stands in when there is no game, and one test then covers both cases.
  TNarravelleObject game = m_game != nullptr ? m_game->GetGameObject() : TNarravelleObject();
  if (!game.IsEmpty()) {
    // The game may outlive this control, once ReleaseGame has handed it over, and must not keep a
    // handler that is gone.
    game.UnregisterEventHandler(this);
  }
}
