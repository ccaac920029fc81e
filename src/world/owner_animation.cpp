// Starting, stopping and watching an animation on its outfit's character or on the element that shows it.
#include "world/owner_animation.h"

#include "schema/table_ids.h"
#include "world/g_animation.h"
#include "world/g_character.h"
#include "world/game_control_interface.h"
#include "world/managed_object.h"
#include "world/running_animations.h"

namespace {

// The character that shows an animation of one of its outfits; null for any
// other animation or when there is no such character.
TGCharacter* GetOutfitCharacter(const TNarravelleObject& animation) {
  const TNarravelleObject outfit = animation.GetParent();
  if (outfit.GetId().tableId != kTableOutfits || g_GameControl == nullptr) {
    return nullptr;
  }
  return g_GameControl->GetCharacter(outfit.GetParent());
}

bool IsOutfitAnimation(const TNarravelleObject& animation) {
  return animation.GetParent().GetId().tableId == kTableOutfits;
}

}  // namespace

TGAnimation* StartAnimationForOwner(const TNarravelleObject& animation, bool reverse) {
  if (animation.GetId().tableId != kTableAnimations) {
    return nullptr;
  }
  if (IsOutfitAnimation(animation)) {
    TGCharacter* character = GetOutfitCharacter(animation);
    if (character == nullptr || character->IsPlayingActionAnimation()) {
      return nullptr;
    }
    TGAnimation* started = character->PlayCharacterAnimation(animation, TGCharacter::kAnimationAction, reverse);
    if (started != nullptr) {
      started->SetStartedOnRequest(true);
    }
    return started;
  }
  if (IsAnimationRunning(animation)) {
    return nullptr;
  }
  TManagedObject* owner = g_GameControl != nullptr ? g_GameControl->FindGameObject(animation.GetParent()) : nullptr;
  TGAnimation* started = StartAnimation(animation, owner, reverse, 100);
  if (started != nullptr) {
    started->SetStartedOnRequest(true);
    if (owner != nullptr) {
      owner->AttachAnimation(started);
    }
  }
  return started;
}

void StopAnimationForOwner(const TNarravelleObject& animation) {
  if (animation.IsEmpty()) {
    return;
  }
  if (IsOutfitAnimation(animation)) {
    TGCharacter* character = GetOutfitCharacter(animation);
    if (character != nullptr && character->IsPlayingActionAnimation() &&
        character->GetCurrentAnimationObject() == animation) {
      character->StopCharacterAnimation(true);
    }
    return;
  }
  StopAnimation(animation);
}

bool IsAnimationBusy(const TNarravelleObject& row) {
  if (row.IsEmpty()) {
    return false;
  }
  switch (row.GetId().tableId) {
    case kTableAnimations: {
      if (IsAnimationRunning(row)) {
        return true;
      }
      // An outfit animation that could not start because its character
      // plays another action animation waits for that one.
      const TGCharacter* character = GetOutfitCharacter(row);
      return character != nullptr && character->IsPlayingActionAnimation();
    }
    case kTableCharacters: {
      const TGCharacter* character = g_GameControl != nullptr ? g_GameControl->GetCharacter(row) : nullptr;
      return character != nullptr && character->IsPlayingActionAnimation();
    }
    default:
      return false;
  }
}
