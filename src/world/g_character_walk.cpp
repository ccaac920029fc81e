// Walking: a walk to a point, straight or over way points, its frame steps
// and arrival, approaching and following other characters, the scene action
// areas crossed and the walk sound.
#include "graphics/picture_io.h"
#include "mmedialib/sound_interface.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/g_character.h"
#include "world/game_control_interface.h"
#include "world/scene_action_area.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A frame step never covers more time than this, so that a long frame
// cannot make a character jump across the scene.
constexpr float kMaxStepMs = 500.0f;
// A follower re-aims at the one it follows at most this often.
constexpr int32_t kFollowAimMs = 1000;
// How close a walker comes to a character without a frame to measure.
constexpr int64_t kDefaultApproachLimit = 50;
// The sound kind of walk sounds.
const TPoint kNoInteractionPoint(-1, -1);

bool HasInteractionPoint(const TNarravelleObject& character) {
  return character.GetPoint(kCharacterFieldInteractionPoint) != kNoInteractionPoint;
}

}  // namespace

void TGCharacter::WalkTo(const TPoint& destination, bool keepTarget) {
  if (!keepTarget) {
    ClearLink(kCharacterFieldWalkTarget, false);
  }
  TPoint end = destination;
  if (!m_borderValid) {
    const TTPoint nearest = m_pathFinder.FindNearestWayPoint(destination);
    if (nearest.IsEmpty()) {
      // Without a border and way points there is nowhere to walk; the empty
      // way point's (0, 0) is no place of the scene.
      SetPoint(kCharacterFieldDestination, m_position, kSetModeQuiet);
      SetStanding(true);
      return;
    }
    end = nearest.GetPoint(kPointFieldPosition);
    SetPoint(kCharacterFieldDestination, end, kSetModeQuiet);
  }
  if (m_position == end) {
    SetStanding(true);
    return;
  }
  const int32_t oldIndex = m_directionIndex;
  if (m_pathFinder.CrossesBorder(m_position, end)) {
    const TTPoint goal = m_pathFinder.FindNearestWayPoint(end);
    if (goal.IsEmpty() || !m_pathFinder.FindPath(goal, m_position, end)) {
      SetPoint(kCharacterFieldDestination, m_position, kSetModeQuiet);
      SetStanding(true);
      return;
    }
    SetPoint(kCharacterFieldDestination, m_pathFinder.GetEndPoint(), kSetModeQuiet);
  } else {
    m_pathFinder.SetDirectTarget(end);
  }
  // Toward the end point, not the first way point: the first step turns the
  // character the right way.
  const int32_t angle = m_pathFinder.GetDirectionToEnd(m_position);
  m_directionIndex = GetDirectionIndex(angle, 0);
  SetInt(kCharacterFieldDirection, angle, kSetModeQuiet);
  m_stepStopwatch.Restart();
  m_walkAimPending = true;
  if (m_state == kStateWalking) {
    if (m_directionIndex != oldIndex) {
      StopCharacterAnimation(false);
      PlayWalkAnimation();
    }
    return;
  }
  m_state = kStateWalking;
  SetInt(kCharacterFieldWalkState, kStateWalking, kSetModeQuiet);
  PlayWalkAnimation();
  PlayWalkSound();
}

void TGCharacter::UpdateWalking() {
  if (m_state != kStateWalking) {
    return;
  }
  const int16_t scale = GetScale();
  if (scale <= 0 || !(m_walkSpeed > 0.0f)) {
    // No step would ever bring the character nearer: the walk ends where it
    // would have ended.
    FinishWalking();
    UpdateActionAreas();
    return;
  }
  // A stopwatch that runs backwards never walks the character away.
  const float elapsed = std::clamp(float(m_stepStopwatch.GetElapsed()), 0.0f, kMaxStepMs);
  const float distance = float(scale) / 100.0f * m_walkSpeed / 1000.0f * elapsed;
  m_stepStopwatch.Restart();
  int32_t newDirection = -1;
  const bool aimStep = m_walkAimPending;
  m_walkAimPending = false;
  const bool arrived = m_pathFinder.Step(m_exactX, m_exactY, newDirection, distance);
  m_position = TPoint(int32_t(m_exactX), int32_t(m_exactY));
  SetPoint(kCharacterFieldPosition, m_position, kSetModeQuiet);

  if (arrived) {
    const TNarravelleObject target = GetLinkedObject(kCharacterFieldWalkTarget);
    if (target.IsEmpty()) {
      const TNarravelleObject approached = GetLinkedObject(kCharacterFieldApproachedCharacter);
      if (!approached.IsEmpty() && HasInteractionPoint(approached) && g_GameControl != nullptr) {
        TGCharacter* other = g_GameControl->FindCharacter(approached);
        if (other != nullptr && other->HasReachedCharacter(*this, false)) {
          g_GameControl->GetCommandState().ExecutePendingCommand(other);
        }
      }
      SetStanding(true);
    } else {
      // Cleared with notification, so that those watching the field see the
      // arrival: first, since turning and SetStanding clear it quietly, and
      // the command may give the character a new target.
      ClearLink(kCharacterFieldWalkTarget, true);
      const int32_t direction = target.GetInt(kObjectFieldDirection);
      if (direction != -1) {
        // With notification: the character turns through its own handling.
        SetInt(kCharacterFieldDirection, direction, kSetModeChanged);
      }
      SetStanding(true);
      if (g_GameControl != nullptr) {
        g_GameControl->GetCommandState().OnCharacterReachedObject(*this, target);
      }
    }
  } else if (newDirection != -1) {
    SetInt(kCharacterFieldDirection, newDirection, kSetModeQuiet);
    // At every way point the walk animation starts anew, even in the same
    // direction. The first step of a walk just set (a re-click, a follower's
    // re-aim) heads for its first point: the animation goes on unless that
    // turns the character.
    const int32_t index = GetDirectionIndex(newDirection, 0);
    if (!aimStep || index != m_directionIndex) {
      m_directionIndex = index;
      StopCharacterAnimation(false);
      PlayWalkAnimation();
    }
  }
  UpdateActionAreas();
}

std::vector<const TSceneActionArea*> TGCharacter::FindAreasAtPosition() const {
  std::vector<const TSceneActionArea*> found;
  if (const TSceneActionAreaList* areas = GetSceneActionAreas(GetLinkedObject(kCharacterFieldScene))) {
    for (const auto& area : *areas) {
      if (area->AppliesTo(*this) && area->ContainsPoint(m_position)) {
        found.push_back(area.get());
      }
    }
  }
  return found;
}

std::vector<const TSceneActionArea*> TGCharacter::GetAreasInside() const {
  std::vector<const TSceneActionArea*> inside;
  const TSceneActionAreaList* areas = GetSceneActionAreas(GetLinkedObject(kCharacterFieldScene));
  for (const TObjectId& id : m_areasInside) {
    if (const TSceneActionArea* area = FindArea(areas, id)) {
      inside.push_back(area);
    }
  }
  return inside;
}

void TGCharacter::UpdateActionAreas() {
  const TSceneActionAreaList* areas = GetSceneActionAreas(GetLinkedObject(kCharacterFieldScene));
  if (areas == nullptr) {
    return;
  }
  std::vector<const TSceneActionArea*> now = FindAreasAtPosition();
  std::vector<const TSceneActionArea*> left;
  for (auto inside = m_areasInside.begin(); inside != m_areasInside.end();) {
    const auto still =
        std::find_if(now.begin(), now.end(), [&](const TSceneActionArea* area) { return area->GetId() == *inside; });
    if (still != now.end()) {
      now.erase(still);
      ++inside;
      continue;
    }
    // An area whose row is no longer one of the scene's areas is forgotten
    // without its leave actions.
    if (const TSceneActionArea* area = FindArea(areas, *inside)) {
      left.push_back(area);
    }
    inside = m_areasInside.erase(inside);
  }
  // Every leave before any enter: an area the character steps from into an
  // overlapping one ends first.
  for (const TSceneActionArea* area : left) {
    area->StartActions(*this, eExecutionTypeCharacterLeavesArea);
  }
  for (const TSceneActionArea* area : now) {
    area->StartActions(*this, eExecutionTypeCharacterEntersArea);
    m_areasInside.push_back(area->GetId());
  }
}

void TGCharacter::UpdateFollowing() {
  const TNarravelleObject approached = GetLinkedObject(kCharacterFieldApproachedCharacter);
  if (!approached.IsEmpty() && !HasInteractionPoint(approached) && g_GameControl != nullptr) {
    // Checked while walking, so that the walker stops once close enough.
    TGCharacter* other = g_GameControl->FindCharacter(approached);
    if (other != nullptr && other->HasReachedCharacter(*this, false)) {
      g_GameControl->GetCommandState().ExecutePendingCommand(other);
      SetStanding(true);
    }
  }
  TGCharacter* followed = m_followedCharacter;
  if (followed == nullptr || followed->GetLinkedObject(kCharacterFieldScene) != GetLinkedObject(kCharacterFieldScene)) {
    return;
  }
  if (HasReachedCharacter(*followed, true)) {
    SetStanding(true);
    // Again in every frame while the two stay close; a running action does
    // not start twice.
    const TNarravelleObject action = GetLinkedObject(kCharacterFieldReachedAction);
    if (!action.IsEmpty()) {
      StartAction(action);
    }
    m_followStopwatch.Restart();
  } else if (m_followStopwatch.GetElapsed() >= kFollowAimMs) {
    SetPoint(kCharacterFieldDestination, followed->GetPosition(), kSetModeChanged);
    m_followStopwatch.Restart();
  }
}

void TGCharacter::ApproachCharacter(const TGCharacter& target, int32_t requestKind) {
  if (target.IsEmpty()) {
    ClearLink(kCharacterFieldApproachedCharacter, false);
  } else {
    SetLink(kCharacterFieldApproachedCharacter, target, false);
  }
  m_followedCharacter = nullptr;
  if (target.GetLinkedObject(kCharacterFieldScene) == GetLinkedObject(kCharacterFieldScene)) {
    const TPoint interaction = target.GetPoint(kCharacterFieldInteractionPoint);
    const TPoint point = interaction == kNoInteractionPoint ? target.GetPosition() : interaction;
    SetPoint(kCharacterFieldDestination, point, kSetModeChanged);
    if (g_GameControl != nullptr) {
      g_GameControl->GetCommandState().StorePendingCommand(requestKind);
    }
  }
  m_followStopwatch.Restart();
}

bool TGCharacter::HasReachedCharacter(const TGCharacter& other, bool follow) const {
  if (GetLinkedObject(kCharacterFieldScene) != other.GetLinkedObject(kCharacterFieldScene)) {
    return false;
  }
  const TPoint there = other.GetPosition();
  const int64_t distance = std::llabs(int64_t(m_position.y) - there.y) + std::llabs(int64_t(m_position.x) - there.x);
  int64_t limit = 0;
  if (follow) {
    // A negative distance (-1 is "none") is never reached, whatever the
    // scales: the formula alone reads 0 for small ones.
    if (m_followDistance < 0) {
      return false;
    }
    limit = (int64_t(other.GetScale()) + GetScale()) * m_followDistance / 200;
  } else {
    const TPoint interaction = GetPoint(kCharacterFieldInteractionPoint);
    if (interaction != kNoInteractionPoint) {
      return other.GetPoint(kCharacterFieldPosition) == interaction;
    }
    const TPictureIO* picture = m_picture;
    if (picture == nullptr && m_animation != nullptr && m_animation->HasFramePicture()) {
      picture = m_animation->GetCurrentPicture();
    }
    if (picture != nullptr) {
      const int64_t width = (int64_t(picture->GetScale()) * picture->GetWidth() + 50) / 100;
      limit = width * 3 / 2;
    } else {
      limit = kDefaultApproachLimit;
    }
  }
  return distance <= limit;
}

bool TGCharacter::HasReached(const TGCharacter& character) const { return HasReachedCharacter(character, false); }

void TGCharacter::WalkCharacterTo(TGCharacter& character, int32_t requestKind) {
  character.ApproachCharacter(*this, requestKind);
}

void TGCharacter::FinishWalking() {
  if (m_state == kStateWalking && (!m_pathFinder.EndsOnPath() || !m_pathFinder.GetPath().empty())) {
    SetPosition(m_pathFinder.GetEndPoint());
  }
  const TNarravelleObject target = GetLinkedObject(kCharacterFieldWalkTarget);
  if (!target.IsEmpty()) {
    // First, as on arrival: turning clears the target quietly.
    ClearLink(kCharacterFieldWalkTarget, true);
    const int32_t direction = target.GetInt(kObjectFieldDirection);
    if (direction != -1) {
      SetInt(kCharacterFieldDirection, direction, kSetModeChanged);
    }
  }
  SetStanding(true);
}

void TGCharacter::ReadWalkSound() {
  m_walkSound = GetPath(kCharacterFieldWalkSound);
  m_walkSoundSet = !m_walkSound.GetFullPath().empty();
}

void TGCharacter::SetWalkSound(const wxFileName& path) {
  StopWalkSound();
  m_walkSound = path;
  m_walkSoundSet = !m_walkSound.GetFullPath().empty();
  PlayWalkSound();
}

void TGCharacter::PlayWalkSound() {
  if (m_state != kStateWalking || !m_walkSoundSet || m_walkSoundPlaying || !IsInCurrentScene() ||
      g_GameControl == nullptr) {
    return;
  }
  TSoundInterface* sound = g_GameControl->GetSoundInterface();
  if (sound == nullptr) {
    return;
  }
  int32_t width = 0;
  int32_t height = 0;
  g_GameControl->GetGameSize(width, height);
  const int64_t x = int64_t(m_position.x) - g_GameControl->GetSceneScrollPosition().x;
  const int32_t volume = std::clamp<int32_t>(GetScale(), 0, 100);
  // Without a screen width there is no side to hear the steps from.
  int32_t balance = 0;
  if (width > 0) {
    const float onScreen = float(std::clamp<int64_t>(x, 0, width));
    balance = int32_t(onScreen / float(width) * 200.0f - 100.0f);
  }
  // A sound that does not start leaves the walk silent.
  sound->PlaySound(m_walkSound, volume, balance, true, kSoundKindBuffered, false);
  m_walkSoundPlaying = true;
}

void TGCharacter::StopWalkSound() {
  if (m_walkSoundPlaying && g_GameControl != nullptr && g_GameControl->GetSoundInterface() != nullptr) {
    g_GameControl->GetSoundInterface()->Stop(m_walkSound);
  }
  m_walkSoundPlaying = false;
}
