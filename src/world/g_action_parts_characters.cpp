// The action parts that walk, place, turn, show, fade, dress and equip
// characters, change the current and the followed character, and hand items
// over.
#include <cstdint>

#include <wx/log.h>

#include "data/trace_flags.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_scene.h"
#include "world/game_control_interface.h"

namespace {

// The direction value that asks for the object's own direction.
constexpr int32_t kObjectDirection = -1;

TNarravelleObject CurrentCharacterRow() { return GetControlGameRecord().GetLinkedObject(kGameFieldCurrentCharacter); }

// The part's character row: the link, or the current character's row when
// the link is empty.
TNarravelleObject CharacterRow(const TNarravelleObject& part, int32_t linkField) {
  const TNarravelleObject character = part.GetLinkedObject(linkField);
  return character.IsEmpty() ? CurrentCharacterRow() : character;
}

// The run-time character of the part's link: the one that shows the row, or
// the current character; null without characters.
TGCharacter* RunTimeCharacter(const TNarravelleObject& part, int32_t linkField) {
  return g_GameControl != nullptr ? g_GameControl->GetCharacter(part.GetLinkedObject(linkField)) : nullptr;
}

TGScene* SceneControl() { return g_GameControl != nullptr ? g_GameControl->GetSceneControl() : nullptr; }

bool IsSceneInitializing() {
  const TGScene* scene = SceneControl();
  return scene != nullptr && scene->IsInitializing();
}

// Writes a link only when it changes, and then with notification.
void SetLinkChanged(TNarravelleObject& row, int32_t fieldId, const TNarravelleObject& target) {
  if (row.GetLinkedObject(fieldId) != target) {
    if (target.IsEmpty()) {
      row.ClearLink(fieldId, true);
    } else {
      row.SetLink(fieldId, target, true);
    }
  }
}

}  // namespace

void THAction::WalkCharacter(TGCharacter* character, const TPoint& point, bool wait, TCallState& state) {
  if (character == nullptr) {
    return;
  }
  if (!wait || !GetBool(kActiveActionFieldPartStarted)) {
    // Skipping puts the character where the walk would have ended.
    character->SetPoint(state.skip ? kCharacterFieldPosition : kCharacterFieldDestination, point, kSetModeChanged);
  }
  if (!wait) {
    return;
  }
  if (state.skip) {
    SetBool(kActiveActionFieldPartStarted, false, kSetModeChanged);
    return;
  }
  SetBool(kActiveActionFieldPartStarted, true, kSetModeChanged);
  WaitWhile(character->IsWalking(), state);
}

bool THAction::ExecuteCharacterPart(int32_t command, const TNarravelleObject& part, TCallState& state) {
  const TNarravelleObject target = part.GetLinkedObject(kActionPartFieldObject1);
  const TNarravelleObject second = part.GetLinkedObject(kActionPartFieldObject2);
  const int32_t int1 = part.GetInt(kActionPartFieldInt1);
  const int32_t int2 = part.GetInt(kActionPartFieldInt2);
  const int32_t int3 = part.GetInt(kActionPartFieldInt3);
  switch (command) {
    case kPartWalkToObject:
    case kPartWalkToObjectAlias:
    case kPartWalkToObjectAndWait:
      WalkCharacter(RunTimeCharacter(part, kActionPartFieldObject1), second.GetPoint(kObjectFieldPosition),
                    command == kPartWalkToObjectAndWait || int1 != 0, state);
      break;
    case kPartWalkToPoint:
    case kPartWalkToPointAlias:
      WalkCharacter(RunTimeCharacter(part, kActionPartFieldObject1), TPoint(int1, int2), int3 != 0, state);
      break;
    case kPartWaitForWalk:
      if (TGCharacter* character = RunTimeCharacter(part, kActionPartFieldObject1);
          character != nullptr && !state.skip && character->IsWalking()) {
        state.pause = true;
      }
      break;
    case kPartStopWalking:
      if (TGCharacter* character = RunTimeCharacter(part, kActionPartFieldObject1)) {
        character->SetStanding(true);
      }
      break;
    case kPartPlaceAtObject:
      if (TGScene* scene = SceneControl()) {
        scene->PlaceCharacterAtObject(CharacterRow(part, kActionPartFieldObject1), second,
                                      int1 == kObjectDirection ? second.GetInt(kObjectFieldDirection) : int1);
      }
      break;
    case kPartSetPosition:
      if (TGScene* scene = SceneControl()) {
        const TNarravelleObject destination =
            second.IsEmpty() ? GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene) : second;
        scene->PlaceCharacterInScene(CharacterRow(part, kActionPartFieldObject1), destination, TPoint(int1, int2));
      }
      break;
    case kPartSetDirection: {
      TNarravelleObject character = CharacterRow(part, kActionPartFieldObject1);
      if (character.GetInt(kCharacterFieldWalkState) == TGCharacter::kStateStanding) {
        character.SetInt(kCharacterFieldDirection, int1, kSetModeChanged);
      }
      break;
    }
    case kPartShowOrHideCharacter:
      CharacterRow(part, kActionPartFieldObject1).SetBool(kCharacterFieldActive, int1 != 1, kSetModeChanged);
      break;
    case kPartFadeCharacter: {
      TNarravelleObject character = CharacterRow(part, kActionPartFieldObject1);
      // The time first and quietly, so that the fade the target starts takes it.
      character.SetInt(kCharacterFieldFadeTime, int2, kSetModeQuiet);
      character.SetInt(kCharacterFieldFadeTarget, ValueOrNumber(part, kActionPartFieldObject2, kActionPartFieldInt1),
                       kSetModeChanged);
      break;
    }
    case kPartSetAnimationVariant:
      CharacterRow(part, kActionPartFieldObject1).SetInt(kCharacterFieldAnimationVariant, int1, kSetModeChanged);
      break;
    case kPartChangeCharacter:
      ChangeCurrentCharacter(target, int1 != 0, state);
      break;
    case kPartViewFollowsCharacter: {
      TNarravelleObject game = GetControlGameRecord();
      game.SetBool(kGameFieldScrollFollowsCharacter, int1 == 0, kSetModeChanged);
      SetLinkChanged(game, kGameFieldFollowedCharacter, CharacterRow(part, kActionPartFieldObject1));
      break;
    }
    case kPartFollowCharacter: {
      TNarravelleObject character = CharacterRow(part, kActionPartFieldObject1);
      TNarravelleObject current = CurrentCharacterRow();
      // 1: the current character follows the part's; otherwise the other way round.
      TNarravelleObject follower = int1 == 1 ? current : character;
      const TNarravelleObject leader = int1 == 1 ? character : current;
      follower.SetInt(kCharacterFieldFollowDistance, int2, kSetModeChanged);
      SetLinkChanged(follower, kCharacterFieldReachedAction, second);
      SetLinkChanged(follower, kCharacterFieldFollowedCharacter, leader);
      break;
    }
    case kPartStopFollowing:
      if (TGCharacter* character = RunTimeCharacter(part, kActionPartFieldObject1)) {
        SetLinkChanged(*character, kCharacterFieldFollowedCharacter, TNarravelleObject());
      }
      break;
    case kPartChangeOutfit: {
      if (target.GetId().tableId != kTableOutfits) {
        break;
      }
      TNarravelleObject character = target.GetParent();
      if (character.GetId().tableId != kTableCharacters) {
        break;
      }
      TGCharacter* wearer = g_GameControl != nullptr ? g_GameControl->FindCharacter(character) : nullptr;
      // The old outfit's animations stay loaded for this change when asked.
      if (wearer != nullptr && int1 != 0) {
        wearer->SetUnloadOutfitAnimations(false);
      }
      SetLinkChanged(character, kCharacterFieldOutfit, target);
      if (wearer != nullptr) {
        wearer->SetUnloadOutfitAnimations(true);
      }
      break;
    }
    case kPartSetWalkSpeed: {
      TNarravelleObject outfit = CharacterRow(part, kActionPartFieldObject1).GetLinkedObject(kCharacterFieldOutfit);
      outfit.SetInt(kOutfitFieldWalkSpeed, int1, kSetModeChanged);
      break;
    }
    case kPartSetWalkSound:
      CharacterRow(part, kActionPartFieldObject1)
          .SetPath(kCharacterFieldWalkSound, part.GetPath(kActionPartFieldPath), kSetModeChanged);
      break;
    case kPartSetFont: {
      TNarravelleObject character = CharacterRow(part, kActionPartFieldObject2);
      SetLinkChanged(character, kCharacterFieldFont, target);
      break;
    }
    case kPartSetCommentSet:
      if (!target.IsEmpty()) {
        TNarravelleObject character = CharacterRow(part, kActionPartFieldObject2);
        SetLinkChanged(character, kCharacterFieldCommentSet, target);
      }
      break;
    case kPartPreloadCharacter:
      PreloadCharacter(RunTimeCharacter(part, kActionPartFieldObject1), int1 != 0, state);
      break;
    case kPartGiveItem: {
      const TNarravelleObject row = CharacterRow(part, kActionPartFieldObject2);
      TTCharacter character(&row);
      if (int1 != 0) {
        if (g_GameControl != nullptr) {
          g_GameControl->GetCommandState().DropItemIfUsed(target);
        }
        if (!character.IsEmpty()) {
          character.RemoveItem(target);
        }
      } else if (!character.IsEmpty()) {
        character.AddItem(target, int2 != 0);
      }
      break;
    }
    case kPartTakeAllItems: {
      if (g_GameControl != nullptr) {
        g_GameControl->GetCommandState().DropUsedItem(false);
      }
      TNarravelleObject character = CharacterRow(part, kActionPartFieldObject1);
      TObjectList items;
      if (character.GetLinkedObjects(kCharacterFieldItems, kSortStored, items)) {
        character.SetLinkedObjects(kCharacterFieldItems, TObjectList(), true);
      }
      break;
    }
    case kPartGiveAllItems: {
      const TGCharacter* giver = RunTimeCharacter(part, kActionPartFieldObject1);
      const TGCharacter* taker = RunTimeCharacter(part, kActionPartFieldObject2);
      // A character that gives everything to itself would end with nothing:
      // with both links empty both are the current character.
      if (giver != nullptr && taker != nullptr && giver != taker) {
        TGCharacter::GiveAllItems(*giver, *taker);
      }
      break;
    }
    case kPartSetUsedItem:
      if (g_GameControl != nullptr) {
        g_GameControl->GetCommandState().SetUsedItem(target, int1 == 1);
      }
      break;
    default:
      return false;
  }
  return true;
}

void THAction::ChangeCurrentCharacter(const TNarravelleObject& character, bool sceneChange, TCallState& state) {
  if (g_GameControl == nullptr) {
    return;
  }
  if (IsSceneInitializing()) {
    if (IsTracing(kTraceActions)) {
      wxLogWarning(
          "'Change character' action part of action '%s' (data id: %d) was not executed because scene is currently "
          "faded.",
          m_dataAction.GetName(), m_dataAction.GetId().objectId);
    }
    return;
  }
  if (state.skip) {
    if (state.context != nullptr) {
      state.context->character = character;
      const TGCharacter* changed = g_GameControl->GetCharacter(character);
      state.context->scene = changed != nullptr ? changed->GetLinkedObject(kCharacterFieldScene) : TNarravelleObject();
    }
    return;
  }
  // A blocking text or a dialog passes the part over without waiting.
  if (g_GameControl->IsFreeOfTextAndDialog()) {
    g_GameControl->ChangeCharacter(character, sceneChange, TNarravelleObject());
  }
}

void THAction::PreloadCharacter(TGCharacter* character, bool unload, TCallState& state) {
  if (character == nullptr) {
    return;
  }
  const TNarravelleObject scene = character->GetLinkedObject(kCharacterFieldScene);
  if (!scene.IsEmpty() && scene == GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene)) {
    if (IsTracing(kTraceActions)) {
      wxLogMessage(
          "'Preload/Unload character' action part of action '%s' (data id: %d) was not executed because character "
          "'%s' (id: %d) is on current scene.",
          m_dataAction.GetName(), m_dataAction.GetId().objectId, character->GetName(), character->GetId().objectId);
    }
    return;
  }
  if (unload) {
    character->UnloadOutfitAnimations();
  } else if (!state.skip) {
    character->PreloadOutfitAnimations();
  }
}
