// The animations of a character's outfit: loading the lists, choosing the
// animation of a direction, playing, stopping and turning, and the random
// animations of an idle character.
#include "schema/field_ids.h"
#include "world/g_animation.h"
#include "world/g_character.h"
#include "world/game_control_interface.h"
#include "world/running_animations.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The length of the run of entries equal to list[first] from first on,
// stepping by step (1 forward, -1 backward).
int32_t CountRun(const std::vector<int32_t>& list, int32_t first, int32_t step) {
  int32_t count = 0;
  // The bounds are tested before the entry is read, so the count can run off either end. In 0, 0,
  // 90, 90, 90 it is 3 from index 4 backward and 2 from index 0 forward.
  for (int32_t i = first; i >= 0 && i < int32_t(list.size()) && list[size_t(i)] == list[size_t(first)]; i += step) {
    ++count;
  }
  return count;
}

// Appends to both lists in step, so that one index names an animation and its direction. The lists
// must be empty beforehand, and GetDirectionIndex needs the directions in ascending order.
void FillList(const TNarravelleObject& outfit, int32_t fieldId, std::vector<TTAnimation>& animations,
              std::vector<int32_t>& directions) {
  TObjectList rows;
  outfit.GetSortedLinkedObjects(fieldId, rows);
  for (const auto& entry : rows) {
    TNarravelleObject& row = *entry;
    directions.push_back(row.GetInt(kAnimationFieldDirection));
    animations.emplace_back(&row);
    // Outfit animations loop until the character stops them.
    row.SetBool(kAnimationFieldMarked, true, kSetModeChanged);
    row.SetInt(kAnimationFieldLoops, 0, kSetModeChanged);
  }
}

}  // namespace

// Setting the outfit already worn does nothing, so its animations are neither stopped nor loaded
// again.
void TGCharacter::SetOutfit(const TNarravelleObject& outfit) {
  if (outfit == m_outfit) {
    return;
  }
  // Without a return to standing, which would start an animation of the outfit being taken off.
  StopCharacterAnimation(false);
  if (m_unloadOutfitAnimations) {
    // Must come before ClearOutfitAnimations: it walks the old outfit's lists.
    UnloadOutfitAnimations();
  }
  m_outfit = TNarravelleObject(&outfit);
  ClearOutfitAnimations();
  FillList(m_outfit, kOutfitFieldTalkAnimations, m_talkAnimations, m_talkDirections);
  FillList(m_outfit, kOutfitFieldStandingAnimations, m_standingAnimations, m_standingDirections);
  FillList(m_outfit, kOutfitFieldWalkAnimations, m_walkAnimations, m_walkDirections);
  const bool shown = IsInCurrentScene();
  if (shown) {
    PreloadOutfitAnimations();
  }
  // Without an outfit there is no speed to take: the character keeps its own.
  if (!m_outfit.IsEmpty()) {
    m_walkSpeed = float(m_outfit.GetInt(kOutfitFieldWalkSpeed));
  }
  // The animation kind was just reset to none, so this index refers to the walk directions, the
  // list GetCurrentDirection reads. It is -1 if the outfit has no walk animations.
  m_directionIndex = GetDirectionIndex(GetInt(kCharacterFieldDirection), 0);
  if (shown) {
    PlayStateAnimation();
  }
}

// Empties the animations together with their directions, since an index into one list is used on
// the other. The outfit itself stays set, and the wait for a random animation starts over.
void TGCharacter::ClearOutfitAnimations() {
  HideCurrentAnimation();
  SetInt(kCharacterFieldAnimationKind, kAnimationNone, kSetModeQuiet);
  m_randomStopwatch.Restart();
  m_walkAnimations.clear();
  m_walkDirections.clear();
  m_talkAnimations.clear();
  m_talkDirections.clear();
  m_standingAnimations.clear();
  m_standingDirections.clear();
  m_picture = nullptr;
}

// Covers the three lists only; random animations are read from the outfit when one is due and are
// not preloaded here.
void TGCharacter::PreloadOutfitAnimations() {
  for (const auto* list : {&m_walkAnimations, &m_talkAnimations, &m_standingAnimations}) {
    for (const TTAnimation& animation : *list) {
      PreloadAnimation(animation);
    }
  }
}

void TGCharacter::UnloadOutfitAnimations() {
  // Animations that end meanwhile must not start the standing animation.
  const int32_t state = m_state;
  // PlayStandingAnimation returns in every state but kStateStanding, so this value holds it back
  // until the old state is restored.
  m_state = kStateUnloading;
  for (const auto* list : {&m_walkAnimations, &m_talkAnimations, &m_standingAnimations}) {
    for (const TTAnimation& animation : *list) {
      UnloadAnimation(animation);
    }
  }
  m_state = state;
}

// Finds the direction nearest to the angle around the circle, then uses the character's variant to
// choose among entries with that same direction. The result indexes the list of the given kind,
// where 0 means the current kind and kinds other than talk and standing use the walk list. An
// empty list gives -1.
int32_t TGCharacter::GetDirectionIndex(int32_t angle, int32_t kind) const {
  if (kind == 0) {
    kind = GetInt(kCharacterFieldAnimationKind);
  }
  const std::vector<int32_t>& list = kind == kAnimationTalk       ? m_talkDirections
                                     : kind == kAnimationStanding ? m_standingDirections
                                                                  : m_walkDirections;
  // A negative variant counts as 0, and one beyond the run falls back to the run's default entry.
  const int32_t variant = std::max(GetInt(kCharacterFieldAnimationVariant), 0);
  const int32_t n = int32_t(list.size());
  if (n == 0) {
    return -1;
  }
  // Differences in 64 bits: stored directions and angles may be any int.
  const int64_t a = angle;
  const int64_t first = list.front();
  const int64_t last = list.back();
  int32_t i = 0;
  // Stops at the first direction above the angle. For 0, 90, 90, 180 and angle 100, i is 3; 90 is
  // nearer than 180, its run has 2 entries and starts at 1, so variant 1 gives index 2 and variant
  // 5 gives 1.
  while (i < n && list[size_t(i)] <= angle) {
    ++i;
  }
  // The run of the first entries counts forward, the run of the last
  // entries backward from the end.
  const auto fromStart = [&]() {
    const int32_t r = CountRun(list, 0, 1);
    return variant < r ? variant : 0;
  };
  // For 0, 90, 270, 270 variant 0 gives index 3, variant 1 gives 2, and variant 2 is past the run
  // and gives 3 again.
  const auto fromEnd = [&]() {
    const int32_t r = CountRun(list, n - 1, -1);
    return variant < r ? n - 1 - variant : n - 1;
  };
  // With directions 0, 90, 180, 270 and angle 350 the last is 80 away and the first 10, so the
  // first is taken.
  if (i == n) {
    // Past the last direction: the last one, or the first one past 360 on a
    // tie.
    return a - last < first - a + 360 ? fromEnd() : fromStart();
  }
  // With directions 45 to 315 and angle 10 the first is 35 away and the last 55, so the first is
  // taken.
  if (i == 0) {
    // Before the first direction: the first one, or the last one below 0 on
    // a tie; the variant counts forward from the start of the last run.
    if (first - a < a - last + 360) {
      return fromStart();
    }
    const int32_t r = CountRun(list, n - 1, -1);
    const int32_t s = n - r;
    return variant < r ? s + variant : s;
  }
  const int64_t above = list[size_t(i)];
  const int64_t below = list[size_t(i - 1)];
  if (above - a < a - below) {
    // Entry i is the first one above the angle and so begins its run; counting forward covers the
    // whole of it.
    const int32_t r = CountRun(list, i, 1);
    return variant < r ? i + variant : i;
  }
  // The lower direction wins a tie.
  const int32_t r = CountRun(list, i - 1, -1);
  const int32_t s = i - r;
  return variant < r ? s + variant : s;
}

// Gives -1 for an index outside the walk list; PlayRandomAnimation then accepts only the
// animations meant for any direction.
int32_t TGCharacter::GetCurrentDirection() const {
  if (m_directionIndex < 0 || m_directionIndex >= int32_t(m_walkDirections.size())) {
    return -1;
  }
  return m_walkDirections[size_t(m_directionIndex)];
}

// Replaces whatever is playing. Outside the current scene only an action animation may start; for
// other kinds the result is null and the running animation is left alone.
TGAnimation* TGCharacter::PlayCharacterAnimation(const TNarravelleObject& animation, int32_t kind, bool reverse) {
  if (!IsInCurrentScene() && kind != kAnimationAction) {
    return nullptr;
  }
  if (GetInt(kCharacterFieldAnimationKind) != kAnimationNone) {
    StopCharacterAnimation(false);
  }
  HideCurrentAnimation();
  TNarravelleObject row(&animation);
  // Written before the start, so that the row already holds the character's place when the
  // animation begins.
  row.SetPoint(kAnimationFieldPosition, m_position, kSetModeChanged);
  m_animation = StartAnimation(animation, this, reverse, GetScale());
  // Kept apart, so that the result is the animation started here even if a call below changes
  // m_animation.
  TGAnimation* started = m_animation;
  UpdatePlacement();
  if (m_state != kStateStanding && m_state != kStateWalking) {
    SetStanding(false);
  }
  // If nothing started, the kind stays none, so that a later call such as PlayWalkAnimation tries
  // again instead of taking the animation as running.
  if (started != nullptr) {
    SetInt(kCharacterFieldAnimationKind, kind, kSetModeQuiet);
  }
  return started;
}

void TGCharacter::StopCharacterAnimation(bool returnToStanding) {
  HideCurrentAnimation();
  // Read before the reset below. The reset must come before PlayStandingAnimation, or
  // PlayCharacterAnimation would see an animation still marked as running and call back here.
  const int32_t previous = GetInt(kCharacterFieldAnimationKind);
  SetInt(kCharacterFieldAnimationKind, kAnimationNone, kSetModeQuiet);
  m_randomStopwatch.Restart();
  // A standing animation that is stopped does not start itself again.
  if (returnToStanding && previous != kAnimationStanding && m_state == kStateStanding) {
    PlayStandingAnimation();
  }
}

void TGCharacter::PlayListAnimation(const std::vector<TTAnimation>& animations, int32_t index, int32_t kind) {
  // An empty list gives index -1, and then nothing is played.
  if (index >= 0 && index < int32_t(animations.size())) {
    // A copy: starting may run scripts that change the outfit and its lists.
    const TTAnimation animation = animations[size_t(index)];
    PlayCharacterAnimation(animation, kind, false);
  }
}

void TGCharacter::PlayWalkAnimation() {
  if (GetInt(kCharacterFieldAnimationKind) == kAnimationWalk) {
    return;
  }
  // Looked up anew from the stored direction: m_directionIndex may belong to the list of another
  // kind, with other directions.
  PlayListAnimation(m_walkAnimations, GetDirectionIndex(GetInt(kCharacterFieldDirection), kAnimationWalk),
                    kAnimationWalk);
}

void TGCharacter::PlayTalkAnimation() {
  if (GetInt(kCharacterFieldAnimationKind) == kAnimationTalk) {
    return;
  }
  PlayListAnimation(m_talkAnimations, GetDirectionIndex(GetInt(kCharacterFieldDirection), kAnimationTalk),
                    kAnimationTalk);
}

void TGCharacter::PlayStandingAnimation() {
  if (GetInt(kCharacterFieldAnimationKind) == kAnimationStanding || m_state != kStateStanding || !IsInCurrentScene()) {
    return;
  }
  PlayListAnimation(m_standingAnimations, GetDirectionIndex(GetInt(kCharacterFieldDirection), kAnimationStanding),
                    kAnimationStanding);
}

// A standing character talks while a text of its own is shown. States other than standing and
// walking start nothing.
void TGCharacter::PlayStateAnimation() {
  if (m_state == kStateStanding) {
    if (g_GameControl != nullptr && g_GameControl->HasTextOf(*this)) {
      PlayTalkAnimation();
    } else {
      PlayStandingAnimation();
    }
  } else if (m_state == kStateWalking) {
    PlayWalkAnimation();
  }
}

void TGCharacter::StopTalkAnimation() {
  if (GetInt(kCharacterFieldAnimationKind) == kAnimationTalk) {
    StopCharacterAnimation(true);
  }
}

void TGCharacter::StopStandingAnimation() {
  if (GetInt(kCharacterFieldAnimationKind) == kAnimationStanding) {
    StopCharacterAnimation(true);
  }
}

// Compares indexes, not angles: with directions 0, 90, 180, 270 a turn from 10 to 20 stays at
// index 0 and does not disturb the animation. The angle is not stored here, and the play methods
// read the stored direction, so that must be written before this call.
void TGCharacter::SetDirection(int32_t angle) {
  const int32_t index = GetDirectionIndex(angle, 0);
  const int32_t old = m_directionIndex;
  m_directionIndex = index;
  if (index == old) {
    return;
  }
  switch (GetInt(kCharacterFieldAnimationKind)) {
    case kAnimationWalk:
      // Turning stops a walk.
      SetStanding(true);
      break;
    case kAnimationTalk:
      // Stopped first, because PlayTalkAnimation returns at once while the kind is still talk. No
      // return to standing, since the talk goes on in the new direction.
      StopCharacterAnimation(false);
      PlayTalkAnimation();
      break;
    case kAnimationStanding:
      StopCharacterAnimation(false);
      PlayStandingAnimation();
      break;
    case kAnimationRandom:
      // The random animation was chosen for the old direction, so it gives way to standing.
      StopCharacterAnimation(true);
      break;
    default:
      break;
  }
}

void TGCharacter::UpdateRandomAnimation() {
  const int32_t kind = GetInt(kCharacterFieldAnimationKind);
  if (kind == kAnimationRandom) {
    return;
  }
  const bool free = g_GameControl == nullptr || g_GameControl->IsFreeOfTextAndDialog();
  // Walking, a text or dialog, or another animation restarts the wait, so that the delay measures
  // unbroken idle time.
  if (m_state == kStateWalking || !free || (kind != kAnimationNone && kind != kAnimationStanding)) {
    m_randomStopwatch.Restart();
  }
  if (m_randomStopwatch.GetElapsed() > m_randomDelay) {
    PlayRandomAnimation();
    // Drawn even when no animation fitted and nothing was played.
    DrawRandomDelay();
  }
}

void TGCharacter::PlayRandomAnimation() {
  TObjectList rows;
  m_outfit.GetSortedLinkedObjects(kOutfitFieldRandomAnimations, rows);
  const int32_t direction = GetCurrentDirection();
  std::vector<TNarravelleObject> fitting;
  for (const auto& row : rows) {
    const int32_t own = row->GetInt(kAnimationFieldDirection);
    // A row with direction -1 fits every direction.
    if (own == -1 || own == direction) {
      fitting.push_back(*row);
    }
  }
  if (fitting.empty()) {
    return;
  }
  // The list is not empty here, so the remainder is defined and stays within it.
  PlayCharacterAnimation(fitting[size_t(std::rand()) % fitting.size()], kAnimationRandom, false);
}

void TGCharacter::ResetRandomAnimationTimer() { DrawRandomDelay(); }

bool TGCharacter::IsPlayingActionAnimation() const { return GetInt(kCharacterFieldAnimationKind) == kAnimationAction; }

TNarravelleObject TGCharacter::GetCurrentAnimationObject() const {
  if (m_animation == nullptr) {
    return TNarravelleObject();
  }
  return TNarravelleObject(&m_animation->GetDataAnimation());
}
