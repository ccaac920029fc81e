#include "world/command_state.h"

#include "schema/field_ids.h"
#include "world/g_character.h"
#include "world/game_control_interface.h"

namespace {

// Use-on values of a command (Buttons field 336).
constexpr int32_t kUseOnAll = 0;
constexpr int32_t kUseOnCharacters = 1;
constexpr int32_t kUseOnObjects = 2;

}  // namespace

int32_t GetClickRequestKind(int32_t clickCode) {
  switch (clickCode) {
    case 0:
      return eRequestLeftClick;
    case 1:
      return eRequestRightClick;
    case 3:
      return eRequestLeftDoubleClick;
    case 4:
      return eRequestLeftRelease;
    default:
      return eRequestNone;
  }
}

void TCommandState::StorePendingCommand(int32_t kind) {
  TNarravelleObject game = GetControlGameRecord();
  if (game.IsEmpty()) {
    return;
  }
  const TNarravelleObject command = game.GetLinkedObject(kGameFieldActiveCommand);
  if (command.IsEmpty()) {
    game.ClearLink(kGameFieldPendingCommand, true);
  } else {
    game.SetLink(kGameFieldPendingCommand, command, true);
  }
  const TNarravelleObject item = game.GetLinkedObject(kGameFieldItemInUse);
  if (item.IsEmpty()) {
    game.ClearLink(kGameFieldPendingItem, true);
  } else {
    game.SetLink(kGameFieldPendingItem, item, true);
  }
  game.SetBool(kGameFieldPendingItemDragged, game.GetBool(kGameFieldItemDragged), kSetModeQuiet);
  game.SetInt(kGameFieldPendingRequestKind, kind, kSetModeQuiet);
}

void TCommandState::ClearUsedItem() {
  TNarravelleObject game = GetControlGameRecord();
  game.ClearLink(kGameFieldItemInUse, true);
  // The cursor control lets the item go here once it joins the player.
  game.SetBool(kGameFieldItemDragged, false, kSetModeChanged);
}

void TCommandState::DropUsedItem(bool onlyWhenDragged) {
  TNarravelleObject game = GetControlGameRecord();
  const bool dragged = game.GetBool(kGameFieldItemDragged);
  if (onlyWhenDragged && !dragged) {
    return;
  }
  game.ClearLink(kGameFieldItemInUse, true);
  if (dragged) {
    // The cursor control lets the item go here once it joins the player.
    game.SetBool(kGameFieldItemDragged, false, kSetModeChanged);
  }
}

void TCommandState::DropItemIfUsed(const TNarravelleObject& item) {
  TNarravelleObject game = GetControlGameRecord();
  if (game.IsEmpty() || game.GetLinkedObject(kGameFieldItemInUse) != item) {
    return;
  }
  game.ClearLink(kGameFieldItemInUse, true);
  if (game.GetBool(kGameFieldItemDragged)) {
    game.SetBool(kGameFieldItemDragged, false, kSetModeChanged);
  }
}

void TCommandState::SetUsedItem(const TNarravelleObject& item, bool drag) {
  TNarravelleObject game = GetControlGameRecord();
  if (item.IsEmpty()) {
    game.ClearLink(kGameFieldItemInUse, true);
  } else {
    game.SetLink(kGameFieldItemInUse, item, true);
  }
  // The cursor control takes the item, or lets it go, here once it joins the
  // player.
  game.SetBool(kGameFieldItemDragged, drag && !item.IsEmpty(), kSetModeChanged);
}

TTButton TCommandState::GetActiveCommand() const {
  const TNarravelleObject command = GetControlGameRecord().GetLinkedObject(kGameFieldActiveCommand);
  return TTButton(&command);
}

void TCommandState::GetTargetFilter(TCommandTargetFilter& filter) const {
  const TTButton command = GetActiveCommand();
  if (command.IsEmpty()) {
    filter.objects = true;
    filter.characters = false;
    return;
  }
  const int32_t useOn = command.GetInt(kButtonFieldUseOn);
  switch (useOn) {
    case kUseOnAll:
      filter.objects = true;
      filter.characters = true;
      break;
    case kUseOnCharacters:
      filter.objects = false;
      filter.characters = true;
      break;
    case kUseOnObjects:
      filter.objects = true;
      filter.characters = false;
      return;
    default:
      return;
  }
  if (!command.GetBool(kButtonFieldIncludeCurrentCharacter)) {
    const TGCharacter* current = g_GameControl != nullptr ? g_GameControl->GetCurrentCharacter() : nullptr;
    filter.excludedCharacter = current != nullptr ? TNarravelleObject(current) : TNarravelleObject();
  }
}

TGCharacter* TCommandState::GetActingCharacter() const {
  if (g_GameControl == nullptr) {
    return nullptr;
  }
  TGCharacter* current = g_GameControl->GetCurrentCharacter();
  if (current == nullptr) {
    return nullptr;
  }
  const TNarravelleObject scene = GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene);
  if (scene.IsEmpty() || current->GetLinkedObject(kCharacterFieldScene) != scene) {
    return nullptr;
  }
  return current;
}
