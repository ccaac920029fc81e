// The game control: the game's characters, each frame's update in named steps, texts and the dialog, mouse clicks,
// holds and keys, and loading the game up to its first scene.
#include "app/game_control.h"

#include "app/console.h"
#include "app/cursor_control.h"
#include "app/loading_control.h"
#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/load_stop.h"
#include "data/player_settings.h"
#include "graphics/font.h"
#include "graphics/graphics_interface.h"
#include "graphics/preload_queue.h"
#include "mmedialib/sound_interface.h"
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
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/g_text.h"
#include "world/m_savegame.h"
#include "world/running_animations.h"
#include "world/savegame_file.h"
#include "world/scene_action_area.h"

#include <algorithm>

#include <wx/filefn.h>
#include <wx/log.h>

namespace {

// When clicks are refused (game int 643), by the current character's
// animation kind (Characters int 508).

constexpr int32_t kKeyEscape = 27;

// Definition scripts run when a game starts; execution scripts run from
// action parts.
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

TGameControl::TGameControl(std::unique_ptr<TSoundInterface> sound)
    : TMasterControl(std::move(sound)), m_ownedGame(std::make_unique<TNarravelleGame>()) {
  m_game = m_ownedGame.get();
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
  m_followedCharacter = nullptr;
  m_currentCharacter = nullptr;
  m_layoutCharacter = nullptr;
  DeleteCharacters();
  m_keyActions.clear();
  // Their buttons and items leave the command state and unregister from
  // their rows, so the game must still be there.
  DeleteInterfaces();
  ClearSceneActionAreas();
  m_scenePaintControl = nullptr;
  m_scene.reset();
  TComposedFileManager::FreeContainers();
  if (g_GameControl == this) {
    g_GameControl = nullptr;
  }
}

TGameControl* GetGameControl() { return dynamic_cast<TGameControl*>(g_GameControl); }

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
  m_characters.clear();
  m_ownedCharacters.clear();
}

void TGameControl::AddCharacter(std::unique_ptr<TGCharacter> character) {
  if (character == nullptr) {
    return;
  }
  m_characters.push_back(character.get());
  m_ownedCharacters.push_back(std::move(character));
}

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

bool TGameControl::SavegameExists(int32_t slot) const {
  switch (slot) {
    case -1: {
      const TMSavegame* selected = m_scene->GetSelectedSavegame(false);
      return selected != nullptr && selected->FileExists();
    }
    case -2: {
      if (m_lastMousePosition == TPoint(-1, -1)) {
        return false;
      }
      const TMSavegame* underMouse = m_scene->GetSavegameAt(m_lastMousePosition);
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
  if (selected == nullptr || !selected->DeleteFile()) {
    return false;
  }
  m_scene->DeleteSelectedSavegame();
  return true;
}

std::unique_ptr<TNarravelleGame> TGameControl::ReleaseGame() { return std::move(m_ownedGame); }

void TGameControl::Update() {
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
    m_spriteCacheCount = count;
    graphics->PurgeSpriteCache();
  }
}

bool TGameControl::PaintDialog() {
  if (m_dialog.IsEmpty()) {
    return false;
  }
  GetCursorControl()->SetVisible(true);
  m_dialog.Draw();
  return true;
}

void TGameControl::StartDialog(const TNarravelleObject& dialog) {
  if (!m_dialog.IsEmpty()) {
    return;
  }
  if (m_currentCharacter != nullptr) {
    SelectCursorKeepState(m_currentCharacter->GetLinkedObject(kCharacterFieldDialogCursor).GetId().objectId, true);
  }
  m_dialog.SetDialog(dialog);
}

void TGameControl::EndDialog() {
  m_dialog.Clear();
  const TNarravelleObject command = m_game->GetGameObject().GetLinkedObject(kGameFieldActiveCommand);
  if (!command.IsEmpty()) {
    SelectCursor(false, command.GetId().objectId, false);
  }
}

bool TGameControl::PaintTexts() {
  // Ended background texts go here, not in the update, so that a character
  // still counts as speaking until the frame is painted.
  for (auto it = m_backgroundTexts.begin(); it != m_backgroundTexts.end();) {
    if (!(*it)->IsActive()) {
      it = m_backgroundTexts.erase(it);
    } else {
      ++it;
    }
  }
  if (GetScenePaintControl() != nullptr) {
    GetScenePaintControl()->MakeCurrent();
  }
  for (const auto& text : m_backgroundTexts) {
    text->Draw(1.0f);
  }
  if (m_blockingText != nullptr && m_blockingText->IsActive()) {
    m_blockingText->Draw(1.0f);
    return true;
  }
  return false;
}

bool TGameControl::HasTextOf(const TGCharacter& character) const {
  if (m_blockingText != nullptr && m_blockingText->IsActive() && m_blockingText->GetCharacter() == &character) {
    return true;
  }
  return std::any_of(m_backgroundTexts.begin(), m_backgroundTexts.end(),
                     [&character](const auto& text) { return text->GetSpeakingCharacter() == &character; });
}

bool TGameControl::IsFreeOfTextAndDialog() const {
  return (m_blockingText == nullptr || !m_blockingText->IsActive()) && m_dialog.IsEmpty();
}

void TGameControl::ShowText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                            const TNarravelleObject& font, const TPoint& position) {
  if (speaker != nullptr) {
    const auto it = std::find_if(m_backgroundTexts.begin(), m_backgroundTexts.end(),
                                 [speaker](const auto& shown) { return shown->GetSpeakingCharacter() == speaker; });
    if (it != m_backgroundTexts.end()) {
      m_backgroundTexts.erase(it);
    }
  }
  // The old text stops as it goes: its speech ends, its speaker stops
  // talking and scripts see it stop.
  EndText();
  const TNarravelleObject row = m_game->CreateSaveGameObject(kTableActiveTexts, text);
  m_blockingText =
      std::make_unique<THText>(row, text, speaker, TNarravelleObject(), alignment, font, position, false, true);
  if (m_blockingText->IsActive()) {
    m_game->GetGameObject().SetLink(kGameFieldBlockingText, *m_blockingText, true);
  } else {
    m_blockingText.reset();
  }
}

void TGameControl::ShowBackgroundText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                                      const TNarravelleObject& font, const TPoint& position) {
  if (speaker != nullptr) {
    if (m_blockingText != nullptr && m_blockingText->IsActive() && m_blockingText->GetCharacter() == speaker) {
      return;
    }
    if (std::any_of(m_backgroundTexts.begin(), m_backgroundTexts.end(),
                    [speaker](const auto& shown) { return shown->GetSpeakingCharacter() == speaker; })) {
      return;
    }
  }
  const TNarravelleObject row = m_game->CreateSaveGameObject(kTableActiveTexts, text);
  m_backgroundTexts.push_back(
      std::make_unique<THText>(row, text, speaker, TNarravelleObject(), alignment, font, position, true, true));
}

void TGameControl::ShowObjectText(const TNarravelleObject& text, const TNarravelleObject& object, int32_t alignment,
                                  const TNarravelleObject& font, const TPoint& position) {
  RemoveObjectText(object);
  const TNarravelleObject row = m_game->CreateSaveGameObject(kTableActiveTexts, text);
  m_objectTexts.push_back(std::make_unique<THText>(row, text, nullptr, object, alignment, font, position, true, false));
  if (TManagedObject* element = FindGameObject(object)) {
    element->SetText(m_objectTexts.back().get());
  }
}

void TGameControl::DeleteBlockingText() {
  m_blockingText.reset();
  m_game->GetGameObject().ClearLink(kGameFieldBlockingText, true);
}

void TGameControl::EndText() {
  if (m_blockingText != nullptr) {
    DeleteBlockingText();
  }
}

void TGameControl::StopTextOf(const TNarravelleObject& text) {
  const auto it = std::find_if(m_backgroundTexts.begin(), m_backgroundTexts.end(),
                               [&text](const auto& shown) { return shown->GetTextRecord() == text; });
  if (it != m_backgroundTexts.end()) {
    m_backgroundTexts.erase(it);
  }
  if (m_blockingText != nullptr && m_blockingText->GetTextRecord() == text) {
    EndText();
  }
}

void TGameControl::RemoveObjectText(const TNarravelleObject& object) {
  const auto it = std::find_if(m_objectTexts.begin(), m_objectTexts.end(), [&object](const auto& shown) {
    return shown->GetLinkedObject(kActiveTextFieldOwner) == object;
  });
  if (it != m_objectTexts.end()) {
    m_objectTexts.erase(it);
  }
}

bool TGameControl::IsCurrentTextOf(const TNarravelleObject& text) const {
  return m_blockingText != nullptr && m_blockingText->GetTextRecord() == text && m_blockingText->IsActive();
}

void TGameControl::SkipCurrentText() {
  const TNarravelleObject game = m_game->GetGameObject();
  if (game.GetBool(kGameFieldCursorHidden) && !game.GetBool(kGameFieldSkipTextWhileCursorHidden)) {
    return;
  }
  if (m_blockingText != nullptr && m_blockingText->IsActive()) {
    m_blockingText->Skip();
    if (!m_blockingText->IsActive()) {
      DeleteBlockingText();
    }
  }
}

void TGameControl::UpdateTexts() {
  for (const auto& text : m_backgroundTexts) {
    if (text->IsActive()) {
      text->Update();
    }
  }
  if (m_blockingText != nullptr && m_blockingText->IsActive()) {
    m_blockingText->Update();
    if (!m_blockingText->IsActive()) {
      DeleteBlockingText();
    }
  }
}

void TGameControl::AttachObjectTexts() {
  for (const auto& text : m_objectTexts) {
    const TNarravelleObject object = text->GetLinkedObject(kActiveTextFieldOwner);
    if (object.IsEmpty() || object.GetId().tableId != kTableObjects) {
      continue;
    }
    if (TManagedObject* element = m_scene->FindObject(object)) {
      element->SetText(text.get());
    }
  }
}

void TGameControl::ClearAllTexts() {
  m_backgroundTexts.clear();
  m_objectTexts.clear();
  EndText();
}

void TGameControl::PrepareTextsAndDialogForSave() {
  TNarravelleObject game = m_game->GetGameObject();
  if (m_dialog.IsEmpty()) {
    game.ClearLink(kGameFieldShownDialog, false);
  } else {
    game.SetLink(kGameFieldShownDialog, m_dialog, false);
  }
  if (m_blockingText != nullptr) {
    m_blockingText->PrepareForSave();
  }
  for (const auto& text : m_backgroundTexts) {
    text->PrepareForSave();
  }
  for (const auto& text : m_objectTexts) {
    text->PrepareForSave();
  }
}

void TGameControl::RestoreTextsAndDialog() {
  // Read before the old texts go: ending the old blocking text clears the
  // link the savegame gave.
  const TNarravelleObject blockingRow = m_game->GetGameObject().GetLinkedObject(kGameFieldBlockingText);
  ClearAllTexts();
  m_dialog.SetDialog(m_game->GetGameObject().GetLinkedObject(kGameFieldShownDialog));
  TObjectList rows;
  m_game->GetObjects(kTableActiveTexts, rows, false);
  for (const auto& row : rows) {
    const TNarravelleObject dataText = row->GetLinkedObject(kActiveTextFieldText);
    if (dataText.IsEmpty()) {
      continue;
    }
    auto text = std::make_unique<THText>(*row, dataText);
    text->RestoreAfterLoad();
    // A character's line names its speaker as owner; it is said again, not
    // attached to the character.
    const TNarravelleObject owner = text->GetLinkedObject(kActiveTextFieldOwner);
    if (owner.IsEmpty() || owner.GetId().tableId == kTableCharacters) {
      if (*row == blockingRow && m_blockingText == nullptr) {
        m_blockingText = std::move(text);
        m_game->GetGameObject().SetLink(kGameFieldBlockingText, blockingRow, false);
      } else {
        m_backgroundTexts.push_back(std::move(text));
      }
    } else {
      m_objectTexts.push_back(std::move(text));
      if (TManagedObject* element = FindGameObject(owner)) {
        element->SetText(m_objectTexts.back().get());
      }
    }
  }
}

void TGameControl::PaintConsole() { m_console->Draw(); }

void TGameControl::OnMouseDown(const TPoint&, int32_t) {}

void TGameControl::OnMouseMove(const TPoint& point) {
  TCursorControl* cursor = GetCursorControl();
  cursor->SetPosition(point.x, point.y);
  if (!cursor->IsVisible()) {
    return;
  }
  if (!m_dialog.IsEmpty()) {
    m_dialog.UpdateHover(point);
    return;
  }
  m_lastMousePosition = point;
  const std::vector<TNarravelleObject> before = std::move(m_interfacesUnderMouse);
  m_interfacesUnderMouse.clear();
  std::vector<TNarravelleObject> under = HoverInterfacesAt(point);
  if (under.empty()) {
    GetCommandState().SetHoveredObject(m_scene->GetObjectAt(point));
  }
  m_interfacesUnderMouse = under;
  StartLeaveActions(before, under);
}

void TGameControl::ResetInteraction() {
  TCommandState& state = GetCommandState();
  state.ClearHoveredObject();
  state.ClearUsedItem();
  GetGame()->GetGameObject().ClearLink(kGameFieldTargetObject, false);
  state.UpdateTargetObject();
  state.DropUsedItem(true);
  m_interfacesUnderMouse.clear();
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

void TGameControl::RegisterCursors() {
  TCursorControl* cursor = GetCursorControl();
  TObjectList rows;
  m_game->GetObjects(kTableCursors, rows, false);
  for (const auto& row : rows) {
    cursor->AddCursor(*row);
  }
  rows.Clear();
  m_game->GetObjects(kTableButtons, rows, false);
  for (const auto& row : rows) {
    const TNarravelleObject named = row->GetLinkedObject(kButtonFieldCursor);
    if (!named.IsEmpty()) {
      cursor->AddCommandToCursor(named.GetId().objectId, row->GetId().objectId);
    }
  }
}

void TGameControl::UpdateCursorState() {
  const bool hovered = m_dialog.IsEmpty() ? GetCommandState().HasHoveredTarget() : m_dialog.IsLineHovered();
  if (hovered) {
    GetCursorControl()->ShowActiveCursor();
  } else {
    GetCursorControl()->ShowInactiveCursor();
  }
}

void TGameControl::RefreshMouseMove() {
  if (m_lastMousePosition != TPoint(-1, -1)) {
    OnMouseMove(m_lastMousePosition);
  }
}

void TGameControl::OnMouseClick(const TPoint& point, int32_t clickCode) {
  TCursorControl* cursor = GetCursorControl();
  if (!cursor->IsVisible()) {
    SkipCurrentText();
    return;
  }
  if (!m_dialog.IsEmpty()) {
    m_dialog.HandleClick();
    return;
  }
  const TNarravelleObject game = m_game->GetGameObject();
  const int32_t refusal = game.GetInt(kGameFieldBlockClicksDuringAnimations);
  const int32_t animationKind =
      m_currentCharacter != nullptr ? m_currentCharacter->GetInt(kCharacterFieldAnimationKind) : -1;
  if ((refusal == eDisableInteractionAlways &&
       (animationKind == TGCharacter::kAnimationAction || animationKind == TGCharacter::kAnimationRandom)) ||
      (refusal == eDisableInteractionCharacterAnim && animationKind == TGCharacter::kAnimationAction)) {
    return;
  }
  switch (clickCode) {
    case eClickLeft:
      if (game.GetInt(kGameFieldLeftClickBehaviour) == eSandardActionWithIndividual) {
        StartAction(game.GetLinkedObject(kGameFieldLeftClickAction));
      }
      break;
    case eClickRight:
      if (cursor->HasItem()) {
        GetCommandState().DropUsedItem(true);
        return;
      }
      if (ApplyRightButtonBehaviour()) {
        return;
      }
      break;
    case eClickLeftDouble: {
      const int32_t behaviour = game.GetInt(kGameFieldDoubleClickBehaviour);
      if (behaviour == eStandardAction || behaviour == eSandardActionWithIndividual) {
        StartAction(game.GetLinkedObject(kGameFieldDoubleClickAction));
      }
      if (behaviour == eStandardAction) {
        return;
      }
      break;
    }
    case eClickLeftAfterHold: {
      const int32_t behaviour = game.GetInt(kGameFieldHoldReleaseBehaviour);
      const TNarravelleObject action = game.GetLinkedObject(kGameFieldHoldReleaseAction);
      if ((behaviour == eStandardAction || behaviour == eSandardActionWithIndividual) && !action.IsEmpty()) {
        StartAction(action);
      }
      if (behaviour == eStandardAction) {
        return;
      }
      break;
    }
    default:
      break;
  }
  if (IsMenuActive() && clickCode != eClickRight) {
    m_scene->SelectSavegameAt(point);
  }
  TCommandState& state = GetCommandState();
  const bool overInterface = !m_interfacesUnderMouse.empty();
  if (state.IsNothingHovered() && !overInterface) {
    WalkCurrentCharacterTo(point);
  }
  if (overInterface || !state.IsStandardCommandIgnored()) {
    state.ApplyCommand(GetClickRequestKind(clickCode));
  } else {
    WalkCurrentCharacterTo(point);
  }
}

void TGameControl::WalkCurrentCharacterTo(const TPoint& point) {
  if (m_currentCharacter == nullptr || m_currentCharacter->GetLinkedObject(kCharacterFieldScene) !=
                                           m_game->GetGameObject().GetLinkedObject(kGameFieldCurrentScene)) {
    return;
  }
  m_currentCharacter->SetPoint(kCharacterFieldDestination, m_scene->ScreenToContent(point), kSetModeChanged);
}

bool TGameControl::ApplyRightButtonBehaviour() {
  TNarravelleObject game = m_game->GetGameObject();
  switch (game.GetInt(kGameFieldRightClickBehaviour)) {
    case eActivateStandardCommand:
      if (!IsMenuActive()) {
        TNarravelleObject interface = game.GetLinkedObject(kGameFieldActiveCommand).GetParent();
        const TNarravelleObject standard = interface.GetLinkedObject(kInterfaceFieldStandardCommand);
        if (standard.IsEmpty()) {
          interface.ClearLink(kInterfaceFieldActiveCommand, true);
        } else {
          interface.SetLink(kInterfaceFieldActiveCommand, standard, true);
        }
      }
      return true;
    case eActivateNextCommand:
      if (!IsMenuActive()) {
        const TNarravelleObject interface = game.GetLinkedObject(kGameFieldActiveCommand).GetParent();
        TTInterface(&interface).SelectNextCommand();
      }
      return true;
    case eStandardAction:
      StartAction(game.GetLinkedObject(kGameFieldStandardAction));
      return true;
    case eSandardActionWithIndividual:
      StartAction(game.GetLinkedObject(kGameFieldStandardAction));
      return false;
    default:
      return false;
  }
}

void TGameControl::OnMouseHolding(const TPoint&) {
  const TNarravelleObject game = m_game->GetGameObject();
  if (GetCursorControl()->IsVisible() && game.GetInt(kGameFieldHoldBehaviour) == eSandardActionWithIndividual) {
    StartAction(game.GetLinkedObject(kGameFieldHoldAction));
  }
}

bool TGameControl::IsBlockingTextActive() const { return m_blockingText != nullptr && m_blockingText->IsActive(); }

const TKeyAction* TGameControl::FindKeyAction(int32_t character, int32_t key) const {
  const int32_t code = (character & 0xFFFF) != 0 ? int32_t(int16_t(uint16_t(character & 0xFFFF))) : key;
  const auto found = std::find_if(m_keyActions.begin(), m_keyActions.end(),
                                  [code](const TKeyAction& keyAction) { return keyAction.keyCode == code; });
  return found != m_keyActions.end() ? &*found : nullptr;
}

void TGameControl::HandleKey(int32_t character, int32_t key, int32_t modifiers) {
  if (m_scene->IsInitializing()) {
    return;
  }
  if (m_console->HandleKey(character, key, modifiers)) {
    return;
  }
  const TNarravelleObject game = m_game->GetGameObject();
  if (!game.GetLinkedObject(kGameFieldCutsceneAction).IsEmpty()) {
    if (key == kKeyEscape) {
      SkipCutscene();
      return;
    }
  } else if (!game.GetBool(kGameFieldCursorHidden)) {
    HandleKeyAction(character, key, modifiers);
    return;
  }
  // A cutscene runs or the cursor is hidden: only the keys that skip the
  // blocking text work, and only when texts may be skipped then.
  if (!game.GetBool(kGameFieldSkipTextWhileCursorHidden)) {
    return;
  }
  const TKeyAction* keyAction = FindKeyAction(character, key);
  if (keyAction != nullptr && keyAction->skipsText && IsBlockingTextActive()) {
    StartAction(keyAction->action);
  }
}

void TGameControl::HandleKeyAction(int32_t character, int32_t key, int32_t) {
  const TKeyAction* keyAction = FindKeyAction(character, key);
  if (keyAction == nullptr) {
    return;
  }
  if (!keyAction->skipsText) {
    const bool dialogKeys = m_game->GetGameObject().GetBool(kGameFieldKeyActionsInDialogs);
    if ((!m_dialog.IsEmpty() && !dialogKeys) || IsBlockingTextActive()) {
      return;
    }
  }
  StartAction(keyAction->action);
}

void TGameControl::HandleKeyRelease(int32_t character, int32_t key, int32_t modifiers) {
  HandleKey((character & 0xFFFF) != 0 ? character + 10000 : character, key != 0 ? key + 10000 : key, modifiers);
}

bool TGameControl::PreLoad(wxString& gameFile, wxString& password, bool /*useLocalDirectory*/) {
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
  if (!m_game->Load(wxFileName(gameFile), password, false, kLoadQuick, nullptr, nullptr, nullptr)) {
    // The schema is process-wide: a failed read of an older project leaves
    // it at the current version, as a full load does.
    if (GetGameTableDescription().GetFileVersion() != TNarravelleGame::kCurrentVersion) {
      m_game->SetupTableDescriptions(TNarravelleGame::kCurrentVersion);
      m_game->DeleteObsoleteValues();
    }
    return false;
  }
  const TNarravelleObject settings = m_game->GetGameObject();
  const wxString& savegameTitle = settings.GetString(kGameFieldSavegameDirectorySecond);
  if (savegameTitle.empty()) {
    SetSavegameDirNextToGame(m_gameFile);
  } else if (!SetSavegameDirPerUser(settings.GetString(kGameFieldSavegameDirectoryFirst), savegameTitle)) {
    wxLogWarning("There is no per-user directory for the savegames; they are kept next to the game.");
    SetSavegameDirNextToGame(m_gameFile);
  }
  TLoadingScreen loadingScreen;
  TObjectList loadings;
  if (m_game->GetObjects(kTableLoadings, loadings, false) && !loadings.empty()) {
    ReadLoadingScreen(loadingScreen, loadings[0]);
  }
  SetLoadingScreen(loadingScreen);
  TComposedFileManager::InitContainers(
      kDefaultPackedGamePassword, settings.GetInt(kGameFieldOContainerCount),
      settings.GetPath(kGameFieldOContainerPath), settings.GetInt(kGameFieldSContainerCount),
      settings.GetPath(kGameFieldSContainerPath), settings.GetInt(kGameFieldCContainerCount),
      settings.GetPath(kGameFieldCContainerPath), settings.GetInt(kGameFieldIContainerCount),
      settings.GetPath(kGameFieldIContainerPath), settings.GetInt(kGameFieldVideoCount),
      settings.GetPath(kGameFieldVideoPath));
  return true;
}

bool TGameControl::LoadGame(const wxString& gameFile, const wxString& password, wxString language) {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  TNarravelleObject settings = m_game->GetGameObject();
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
  m_gameWidth = gameSize.x;
  m_gameHeight = gameSize.y;
  Reset(m_gameWidth, m_gameHeight);
  if (GetLoadingControl() != nullptr) {
    GetLoadingControl()->Reset(m_gameWidth, m_gameHeight);
  }
  TMasterControl::StartLoadingScreen();
  if (!m_game->LoadProject(wxFileName(gameFile), password, kLoadRest, false, this, nullptr)) {
    if (!IsLoadStopRequested()) {
      wxLogError("Error loading game data from file '%s'", m_gameFile.GetFullPath());
    }
    return false;
  }
  // The player quits: the game is not built.
  if (IsLoadStopRequested()) {
    return false;
  }
  settings = m_game->GetGameObject();
  if (graphics != nullptr) {
    graphics->SetSpriteCacheSize(settings.GetInt(kGameFieldPictureCacheSize));
  }
  if (language.empty()) {
    language = settings.GetLinkedObject(kGameFieldLanguage).GetName();
  }
  SelectLanguage(*m_game, language);
  RegisterCursors();
  m_scrollSpeed = float(settings.GetInt(kGameFieldScrollSpeed)) / 1000.0f;
  if (!InitGameState()) {
    wxLogError("Failed to initialize game.");
    return false;
  }
  m_scenePaintControl = m_scene.get();
  // Progress messages paint nothing from here on, until a scene set-up makes
  // a loading screen of its own.
  StopLoadingScreen();
  return true;
}

bool TGameControl::InitGameState() {
  TNarravelleObject game = m_game->GetGameObject();
  const TNarravelleObject startScene = game.GetLinkedObject(kGameFieldStartScene);
  m_scene->AttachSceneRow(startScene);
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
  m_currentCharacter = nullptr;
  m_scenePaintControl = m_scene.get();
  m_lastMousePosition = TPoint(-1, -1);
  CreateSceneActionAreas(*m_game);
  if (!CreateCharacters()) {
    return false;
  }
  CreateInterfaces();
  UpdateCharacterInterfaces();
  UpdateShownInterfaces();
  AdoptInterfaceCommand();
  LoadFonts();
  BuildKeyActions();
  RunDefinitionScripts();
  m_console->InitLayout();
  return true;
}

bool TGameControl::CreateCharacters() {
  DeleteCharacters();
  m_currentCharacter = nullptr;
  m_followedCharacter = nullptr;
  m_layoutCharacter = nullptr;
  TObjectList rows;
  m_game->GetObjects(kTableCharacters, rows, false);
  for (const auto& row : rows) {
    const TNarravelleObject start = row->GetLinkedObject(kCharacterFieldStartObject);
    const TNarravelleObject scene = start.IsEmpty() ? TNarravelleObject() : start.GetParent();
    auto character = std::make_unique<THCharacter>(*row, scene);
    character->ApplyData();
    const int32_t direction = start.GetInt(kObjectFieldDirection);
    character->PlaceInScene(scene, start.GetPoint(kObjectFieldPosition),
                            direction == -1 ? kStartDirectionFront : direction);
    AddCharacter(std::move(character));
  }
  if (m_characters.empty()) {
    wxLogError("There must be at least one character for a valid game.");
    return false;
  }
  TNarravelleObject game = m_game->GetGameObject();
  TGCharacter* first = FindCharacter(game.GetLinkedObject(kGameFieldFirstCharacter));
  if (first == nullptr) {
    wxLogError("An active character must be defined for a valid game.");
    return false;
  }
  m_currentCharacter = first;
  m_followedCharacter = first;
  game.SetLink(kGameFieldCurrentCharacter, *first, false);
  game.SetLink(kGameFieldFollowedCharacter, *first, false);
  const TNarravelleObject command = first->GetLinkedObject(kCharacterFieldActiveCommand);
  if (command.IsEmpty()) {
    game.ClearLink(kGameFieldActiveCommand, false);
  } else {
    game.SetLink(kGameFieldActiveCommand, command, false);
  }
  m_layoutCharacter = m_currentCharacter;
  RefreshMouseMove();
  return true;
}

void TGameControl::LoadFonts() {
  TObjectList fonts;
  m_game->GetObjects(kTableFonts, fonts, true);
  GetFontManager()->LoadFonts(fonts);
}

void TGameControl::BuildKeyActions() {
  m_keyActions.clear();
  TObjectList actions;
  m_game->GetGameObject().GetLinkedObjects(kGameFieldActions, kSortStored, actions);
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
    m_keyActions.push_back(keyAction);
  }
}

void TGameControl::RunDefinitionScripts() {
  TObjectList scripts;
  m_game->GetGameObject().GetSortedLinkedObjects(kGameFieldScripts, scripts);
  for (const auto& script : scripts) {
    if (script->GetInt(kScriptFieldType) != eScriptTypeDefinition) {
      continue;
    }
    wxString text = script->GetString(kScriptFieldText);
    text.Replace("<br/>", "\n");
    RunLuaString(text);
  }
}

void TGameControl::ReadLoadingScreen(TLoadingScreen& settings, const TNarravelleObject& row) {
  settings.bar = row.GetSprite(kLoadingFieldBar);
  settings.barX = settings.bar.GetPosition().x;
  settings.barY = settings.bar.GetPosition().y;
  settings.background = row.GetSprite(kLoadingFieldBackground);
  settings.barGrows = !row.GetBool(kLoadingFieldBarMode);
  settings.music = row.GetPath(kLoadingFieldMusic);
}

void TGameControl::PlayVideo(const wxFileName& file, bool flag, int32_t number) {
  TMasterControl::PlayVideo(file, flag, number);
}

void TGameControl::StartLoadingScreen() {
  auto control = std::make_unique<TLoadingControl>();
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
    GetLoadingControl()->StopMusic(GetSoundInterface());
    SetLoadingControl(nullptr);
  }
}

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
  ProcessRunningActions();
}

THGameControl::THGameControl(std::unique_ptr<TSoundInterface> sound) : TGameControl(std::move(sound)) {}

THGameControl::~THGameControl() {
  TNarravelleObject game = m_game != nullptr ? m_game->GetGameObject() : TNarravelleObject();
  if (!game.IsEmpty()) {
    game.UnregisterEventHandler(this);
  }
}
