#include "world/g_character.h"

#include "schema/field_ids.h"
#include "schema/record_classes.h"

TMCharacter::TMCharacter(const TNarravelleObject& row) : TManagedObject(row) {
  m_walkFree = false;
  m_noFinish = false;
}

wxString TMCharacter::GetDisplayName() const {
  const TNarravelleObject text = GetLinkedObject(kCharacterFieldNameText);
  return TTText(&text).GetText();
}

void TMCharacter::AttachAnimation(TGAnimation* animation) {
  if (animation == nullptr) {
    return;
  }
  if (m_animation != nullptr && m_animation != animation) {
    HideCurrentAnimation();
  }
  m_animation = animation;
}

int32_t TMCharacter::GetDirection() const { return GetInt(kCharacterFieldDirection); }

void TMCharacter::GetActions(TObjectList& actions) const {
  TObjectList own;
  GetSortedLinkedObjects(kCharacterFieldActions, own);
  for (const auto& action : own) {
    actions.Append(*action);
  }
}

TGCharacter::TGCharacter(const TNarravelleObject& row, const TNarravelleObject& scene) : TMCharacter(row) {
  SetInt(kCharacterFieldWalkState, kStateStanding, kSetModeQuiet);
  if (scene.IsEmpty()) {
    ClearLink(kCharacterFieldScene, false);
  } else {
    SetLink(kCharacterFieldScene, scene, false);
  }
  SetInt(kCharacterFieldAnimationKind, 0, kSetModeQuiet);
}

void TGCharacter::SetPosition(const TPoint& position) {
  m_position = position;
  m_exactX = position.x;
  m_exactY = position.y;
  SetPoint(kCharacterFieldPosition, position, kSetModeQuiet);
}

void TGCharacter::SetStanding(bool /*playStanding*/) {
  m_state = kStateStanding;
  SetInt(kCharacterFieldWalkState, kStateStanding, kSetModeQuiet);
  SetPoint(kCharacterFieldDestination, GetPoint(kCharacterFieldPosition), kSetModeQuiet);
  ClearLink(kCharacterFieldWalkTarget, false);
  // Stopping the walk animation and the walk sound and playing the standing
  // animation follow with the character's animations.
}

void TGCharacter::SayComment(const TTButton& /*command*/) {
  // The comment texts of the character's comment set join with its texts.
}
