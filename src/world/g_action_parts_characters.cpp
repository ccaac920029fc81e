// The action parts that walk, place, turn, show, fade, dress and equip
// characters, change the current and the followed character, and hand items
// over.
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

#include <cstdint>

#include <wx/log.h>

namespace {

// The direction value that asks for the object's own direction.
constexpr int32_t kObjectDirection = -1;

// Reads the link anew on each call, so a part that runs after a character change already works
// with the new current character.
TNarravelleObject CurrentCharacterRow() { return GetControlGameRecord().GetLinkedObject(kGameFieldCurrentCharacter); }

// The part's character row: the link, or the current character's row when
// the link is empty.
TNarravelleObject CharacterRow(const TNarravelleObject& link) { return link.IsEmpty() ? CurrentCharacterRow() : link; }

// The run-time character of the part's link: the one that shows the row, or
// the current character; null without characters.
TGCharacter* RunTimeCharacter(const TNarravelleObject& link) {
  return g_GameControl != nullptr ? g_GameControl->GetCharacter(link) : nullptr;
}

// Null without the game control as well as without a scene control, so callers have one pointer to
// test.
TGScene* SceneControl() { return g_GameControl != nullptr ? g_GameControl->GetSceneControl() : nullptr; }

// Answers false when there is no scene control; ChangeCurrentCharacter then goes on past its first
// check.
bool IsSceneInitializing() {
  const TGScene* scene = SceneControl();
  return scene != nullptr && scene->IsInitializing();
}

// Writes a link only when it changes, and then with notification.
void SetLinkChanged(TNarravelleObject& row, int32_t fieldId, const TNarravelleObject& target) {
  // Comparing first keeps a repeated part quiet: following the same leader a second time sends no
  // second notification. An empty target goes through ClearLink instead of SetLink.
  if (row.GetLinkedObject(fieldId) != target) {
    if (target.IsEmpty()) {
      row.ClearLink(fieldId, true);
    } else {
      row.SetLink(fieldId, target, true);
    }
  }
}

}  // namespace

// A waiting walk runs in several passes. The first finds the part-started flag unset, sets the
// destination and raises the flag; later passes find it raised and only ask whether the character
// still walks. WaitWhile pauses the action until then and lowers the flag at the end. Without wait
// the destination is set and the action goes straight on.
void THAction::WalkCharacter(TGCharacter* character, const TPoint& point, bool wait, TCallState& state) {
  if (character == nullptr) {
    return;
  }
  // When waiting, the point is written on the first pass only, so later passes don't send the
  // character off again. Without wait the flag is not consulted, since no later pass follows.
  if (!wait || !GetBool(kActiveActionFieldPartStarted)) {
    // Skipping puts the character where the walk would have ended.
    character->SetPoint(state.skip ? kCharacterFieldPosition : kCharacterFieldDestination, point, kSetModeChanged);
  }
  if (!wait) {
    return;
  }
  // A skip never pauses. The flag is lowered here because WaitWhile, which otherwise does it, is
  // not reached.
  if (state.skip) {
    SetBool(kActiveActionFieldPartStarted, false, kSetModeChanged);
    return;
  }
  // Raised before WaitWhile, which lowers it again if the character is not walking. In the
  // opposite order a finished walk would leave the flag up, and the action's next waiting walk or
  // animation would take itself for already started.
  SetBool(kActiveActionFieldPartStarted, true, kSetModeChanged);
  WaitWhile(character->IsWalking(), state);
}

void THAction::ExecuteWalkPart(int32_t command, const TPartArgs& args, TCallState& state) {
  switch (command) {
    case kPartWalkToObject:
    case kPartWalkToObjectAlias:
    case kPartWalkToObjectAndWait:
      // The command that waits by itself does so whatever int1 holds; the other two wait only when
      // int1 is not 0. In the point form below, int1 and int2 are the coordinates, so int3 carries
      // the wait.
      WalkCharacter(RunTimeCharacter(args.target), args.second.GetPoint(kObjectFieldPosition),
                    command == kPartWalkToObjectAndWait || args.int1 != 0, state);
      break;
    case kPartWalkToPoint:
    case kPartWalkToPointAlias:
      WalkCharacter(RunTimeCharacter(args.target), TPoint(args.int1, args.int2), args.int3 != 0, state);
      break;
    case kPartWaitForWalk:
      // Needs no part-started flag, because it starts nothing: each pass just asks again, and a
      // standing or absent character lets the action through at once.
      if (TGCharacter* character = RunTimeCharacter(args.target);
          character != nullptr && !state.skip && character->IsWalking()) {
        state.pause = true;
      }
      break;
    case kPartStopWalking:
      if (TGCharacter* character = RunTimeCharacter(args.target)) {
        character->SetStanding(true);
      }
      break;
    default:
      break;
  }
}

// Works on the character's row, so no run-time character has to exist. Only the two placing
// commands need the scene control, and they do nothing without it.
void THAction::ExecutePlacePart(int32_t command, const TPartArgs& args, TCallState& /*state*/) {
  switch (command) {
    case kPartPlaceAtObject:
      if (TGScene* scene = SceneControl()) {
        scene->PlaceCharacterAtObject(
            CharacterRow(args.target), args.second,
            args.int1 == kObjectDirection ? args.second.GetInt(kObjectFieldDirection) : args.int1);
      }
      break;
    case kPartSetPosition:
      if (TGScene* scene = SceneControl()) {
        // An empty scene link means the current scene, just as an empty character link means the
        // current character.
        const TNarravelleObject destination =
            args.second.IsEmpty() ? GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene) : args.second;
        scene->PlaceCharacterInScene(CharacterRow(args.target), destination, TPoint(args.int1, args.int2));
      }
      break;
    case kPartSetDirection: {
      TNarravelleObject character = CharacterRow(args.target);
      // The direction is written only in the standing state; in any other walk state the part has
      // no effect and is not made up for later.
      if (character.GetInt(kCharacterFieldWalkState) == TGCharacter::kStateStanding) {
        character.SetInt(kCharacterFieldDirection, args.int1, kSetModeChanged);
      }
      break;
    }
    case kPartShowOrHideCharacter:
      // Only 1 hides; 0 and every other value show the character.
      CharacterRow(args.target).SetBool(kCharacterFieldActive, args.int1 != 1, kSetModeChanged);
      break;
    case kPartFadeCharacter: {
      TNarravelleObject character = CharacterRow(args.target);
      // The time first and quietly, so that the fade the target starts takes it.
      character.SetInt(kCharacterFieldFadeTime, args.int2, kSetModeQuiet);
      character.SetInt(kCharacterFieldFadeTarget,
                       ValueOrNumber(args.part, kActionPartFieldObject2, kActionPartFieldInt1), kSetModeChanged);
      break;
    }
    case kPartSetAnimationVariant:
      CharacterRow(args.target).SetInt(kCharacterFieldAnimationVariant, args.int1, kSetModeChanged);
      break;
    default:
      break;
  }
}

void THAction::ExecuteCurrentCharacterPart(int32_t command, const TPartArgs& args, TCallState& state) {
  switch (command) {
    case kPartChangeCharacter:
      ChangeCurrentCharacter(args.target, args.int1 != 0, state);
      break;
    case kPartViewFollowsCharacter: {
      TNarravelleObject game = GetControlGameRecord();
      // 0 switches the following on, any other value off. The followed character is written in
      // both cases, so it is already set if the following is switched on later.
      game.SetBool(kGameFieldScrollFollowsCharacter, args.int1 == 0, kSetModeChanged);
      SetLinkChanged(game, kGameFieldFollowedCharacter, CharacterRow(args.target));
      break;
    }
    case kPartFollowCharacter: {
      TNarravelleObject character = CharacterRow(args.target);
      TNarravelleObject current = CurrentCharacterRow();
      // 1: the current character follows the part's; otherwise the other way round.
      TNarravelleObject follower = args.int1 == 1 ? current : character;
      // With target A and current character B, int1 of 1 makes B follow A, and 0 makes A follow B.
      const TNarravelleObject leader = args.int1 == 1 ? character : current;
      // Distance and reached action are written before the followed character, so they are in
      // place when that last link sends its notification.
      follower.SetInt(kCharacterFieldFollowDistance, args.int2, kSetModeChanged);
      SetLinkChanged(follower, kCharacterFieldReachedAction, args.second);
      SetLinkChanged(follower, kCharacterFieldFollowedCharacter, leader);
      break;
    }
    case kPartStopFollowing:
      // Clears only the link to the leader; the distance and the reached action stay stored in the
      // row.
      if (TGCharacter* character = RunTimeCharacter(args.target)) {
        SetLinkChanged(*character, kCharacterFieldFollowedCharacter, TNarravelleObject());
      }
      break;
    default:
      break;
  }
}

void THAction::ExecuteOutfitPart(int32_t command, const TPartArgs& args, TCallState& state) {
  switch (command) {
    case kPartChangeOutfit: {
      // The part names only the outfit; its wearer is the outfit's parent. A target from another
      // table, or an outfit whose parent is no character, changes nothing.
      if (args.target.GetId().tableId != kTableOutfits) {
        break;
      }
      TNarravelleObject character = args.target.GetParent();
      if (character.GetId().tableId != kTableCharacters) {
        break;
      }
      // The wearer may be null. The outfit link is then changed all the same, and only the
      // handling of the loaded animations falls away.
      TGCharacter* wearer = g_GameControl != nullptr ? g_GameControl->FindCharacter(character) : nullptr;
      // The old outfit's animations stay loaded for this change when asked.
      if (wearer != nullptr && args.int1 != 0) {
        wearer->SetUnloadOutfitAnimations(false);
      }
      SetLinkChanged(character, kCharacterFieldOutfit, args.target);
      if (wearer != nullptr) {
        // Switched back on after every change, asked for or not, so that keeping the animations
        // holds for this one link write and not for later ones.
        wearer->SetUnloadOutfitAnimations(true);
      }
      break;
    }
    case kPartSetWalkSpeed: {
      // The speed belongs to the outfit and not to the character: after a change of outfit the
      // other outfit's own speed counts.
      TNarravelleObject outfit = CharacterRow(args.target).GetLinkedObject(kCharacterFieldOutfit);
      outfit.SetInt(kOutfitFieldWalkSpeed, args.int1, kSetModeChanged);
      break;
    }
    case kPartSetWalkSound:
      CharacterRow(args.target)
          .SetPath(kCharacterFieldWalkSound, args.part.GetPath(kActionPartFieldPath), kSetModeChanged);
      break;
    case kPartSetFont: {
      // Here and for the comment set the target is the thing assigned, and the character comes
      // from the second link.
      TNarravelleObject character = CharacterRow(args.second);
      SetLinkChanged(character, kCharacterFieldFont, args.target);
      break;
    }
    case kPartSetCommentSet:
      // An empty comment set leaves the character's link alone, whereas an empty font in the case
      // above clears it.
      if (!args.target.IsEmpty()) {
        TNarravelleObject character = CharacterRow(args.second);
        SetLinkChanged(character, kCharacterFieldCommentSet, args.target);
      }
      break;
    case kPartPreloadCharacter:
      PreloadCharacter(RunTimeCharacter(args.target), args.int1 != 0, state);
      break;
    default:
      break;
  }
}

void THAction::ExecuteItemPart(int32_t command, const TPartArgs& args, TCallState& /*state*/) {
  switch (command) {
    case kPartGiveItem: {
      const TNarravelleObject row = CharacterRow(args.second);
      TTCharacter character(&row);
      if (args.int1 != 0) {
        // The command state lets go of the item before the character loses it, so it does not stay
        // in use without an owner. This happens even if the character row is empty.
        if (g_GameControl != nullptr) {
          g_GameControl->GetCommandState().DropItemIfUsed(args.target);
        }
        if (!character.IsEmpty()) {
          character.RemoveItem(args.target);
        }
      } else if (!character.IsEmpty()) {
        character.AddItem(args.target, args.int2 != 0);
      }
      break;
    }
    case kPartTakeAllItems: {
      if (g_GameControl != nullptr) {
        g_GameControl->GetCommandState().DropUsedItem(false);
      }
      TNarravelleObject character = CharacterRow(args.target);
      TObjectList items;
      // The list itself is not used afterwards; only the result of reading it decides whether the
      // links are overwritten with an empty list.
      if (character.GetLinkedObjects(kCharacterFieldItems, kSortStored, items)) {
        character.SetLinkedObjects(kCharacterFieldItems, TObjectList(), true);
      }
      break;
    }
    case kPartGiveAllItems: {
      const TGCharacter* giver = RunTimeCharacter(args.target);
      const TGCharacter* taker = RunTimeCharacter(args.second);
      // A character that gives everything to itself would end with nothing:
      // with both links empty both are the current character.
      if (giver != nullptr && taker != nullptr && giver != taker) {
        TGCharacter::GiveAllItems(*giver, *taker);
      }
      break;
    }
    case kPartSetUsedItem:
      if (g_GameControl != nullptr) {
        g_GameControl->GetCommandState().SetUsedItem(args.target, args.int1 == 1);
      }
      break;
    default:
      break;
  }
}

// Ends in one of three ways: nothing while the scene initializes, a note in the skip's context
// while skipping, or a real change through the game control.
void THAction::ChangeCurrentCharacter(const TNarravelleObject& character, bool sceneChange, TCallState& state) {
  if (g_GameControl == nullptr) {
    return;
  }
  // Comes before the skip branch, so during initialization not even the context is changed. The
  // trace flag decides only about the warning, not about the return.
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
      // Only the context learns of the change; the game's current character stays as it is here.
      // kPartStartAction hands the same context to an action it starts during a skip, so a change
      // in there is noted in the same place.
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
  // The test for an empty scene matters: a character in no scene would otherwise equal an empty
  // current scene and be refused.
  if (!scene.IsEmpty() && scene == GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene)) {
    if (IsTracing(kTraceActions)) {
      wxLogMessage(
          "'Preload/Unload character' action part of action '%s' (data id: %d) was not executed because character "
          "'%s' (id: %d) is on current scene.",
          m_dataAction.GetName(), m_dataAction.GetId().objectId, character->GetName(), character->GetId().objectId);
    }
    return;
  }
  // Unloading is done during a skip too; preloading is left out then.
  if (unload) {
    character->UnloadOutfitAnimations();
  } else if (!state.skip) {
    character->PreloadOutfitAnimations();
  }
}
