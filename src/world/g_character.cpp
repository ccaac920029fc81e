// Characters: the managed element hit on the opaque pixels of its frame, and the run-time character's position, scale,
// placement in scenes, turning, drawing and saved state.
#include "world/g_character.h"

#include "graphics/model.h"
#include "graphics/paint_control.h"
#include "graphics/picture_io.h"
#include "mmedialib/sound_interface.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/record_classes.h"
#include "world/g_animation.h"
#include "world/g_scene.h"
#include "world/game_control_interface.h"
#include "world/geometry_helpers.h"
#include "world/running_animations.h"
#include "world/scene_action_area.h"

#include <algorithm>
#include <cstdlib>

#include <wx/log.h>

namespace {

// The largest colour a character can be given; any other value of field 664
// takes the scene's light.
constexpr uint32_t kMaxFixedColour = 0xFFFFFF;

// The scaled height of the scene's background sprite, in 64 bits so that no
// stored size can overflow; the scale table cuts it to its own limit.
int32_t GetBackgroundRows(const TNarravelleObject& scene) {
  // An empty scene has no background to measure and yields 0 rows, which LoadState passes on to
  // the scale table as it is.
  if (scene.IsEmpty()) {
    return 0;
  }
  const TSprite& background = scene.GetSprite(kSceneFieldBackground);
  // Adding 50 before the division rounds to the nearest row: a height of 601 at scale 50 gives
  // (30050 + 50) / 100 = 301.
  const int64_t rows = (int64_t(background.GetScale()) * background.GetHeight() + 50) / 100;
  return int32_t(std::clamp<int64_t>(rows, 0, TScaleTable::kMaxRows));
}

}  // namespace

// ---- TMCharacter ----

TMCharacter::TMCharacter(const TNarravelleObject& row) : TManagedObject(row) {
  m_walkFree = false;
  m_noFinish = false;
}

bool TMCharacter::IsHit(const TPoint& point, const TCommandTargetFilter& filter) {
  // The filter is asked before any geometry, so an excluded character lets the click through even
  // where its pixels are opaque.
  if (!filter.characters || *this == filter.excludedCharacter) {
    return false;
  }
  return ContainsPoint(point);
}

// ContainsPoint tests the pixels of this picture. The animation's frame comes before m_picture,
// which counts only while no animation shows a frame.
TPictureIO* TMCharacter::GetShownPicture() const {
  if (m_animation != nullptr && m_animation->HasFramePicture()) {
    return m_animation->GetCurrentPicture();
  }
  return m_picture;
}

// Tests run from cheap to costly: visibility, the frame rectangle, then the single pixel under the
// point. The pixel test needs the point translated from the screen into the unscaled picture.
bool TMCharacter::ContainsPoint(const TPoint& point) const {
  if (!m_visible) {
    return false;
  }
  const TRect rect = GetFrameRect();
  if (!rect.Contains(point)) {
    return false;
  }
  const TPictureIO* picture = GetShownPicture();
  if (picture == nullptr || picture->IsEmpty()) {
    return true;
  }
  // A picture drawn at no size covers nothing, and its pixels cannot be
  // found from the screen.
  const int64_t scale = picture->GetScale();
  if (scale <= 0) {
    return false;
  }
  // Undoes the drawing scale: with the rectangle at x 200 and a scale of 50, a click at 230 lies
  // 30 screen pixels in and maps to picture column 30 * 100 / 50 = 60.
  const int64_t x = (int64_t(point.x) - rect.x) * 100 / scale;
  const int64_t y = (int64_t(point.y) - rect.y) * 100 / scale;
  // The rectangle may reach beyond the picture's pixels (a picture not yet
  // loaded has no size): what lies outside them is never a hit.
  if (x < 0 || y < 0 || x >= picture->GetWidth() || y >= picture->GetHeight()) {
    return false;
  }
  return !picture->IsTransparentAt(TPoint(int32_t(x), int32_t(y)));
}

wxString TMCharacter::GetDisplayName() const {
  const TNarravelleObject text = GetLinkedObject(kCharacterFieldNameText);
  return TTText(&text).GetText();
}

void TMCharacter::AttachAnimation(TGAnimation* animation) {
  // A null animation leaves the current one playing; it is not a way to detach.
  if (animation == nullptr) {
    return;
  }
  // The old animation is hidden while m_animation still points to it. Attaching the same one again
  // skips this, as it would otherwise hide the animation being started.
  if (m_animation != nullptr && m_animation != animation) {
    HideCurrentAnimation();
  }
  m_animation = animation;
}

int32_t TMCharacter::GetDirection() const { return GetInt(kCharacterFieldDirection); }

// The character's own actions are appended in their sort order; entries already in the caller's
// list stay in front.
void TMCharacter::GetActions(TObjectList& actions) const {
  TObjectList own;
  GetSortedLinkedObjects(kCharacterFieldActions, own);
  for (const auto& action : own) {
    actions.Append(*action);
  }
}

// ---- TGCharacter ----

TGCharacter::TGCharacter(const TNarravelleObject& row, const TNarravelleObject& scene) : TMCharacter(row) {
  m_state = kStateStanding;
  // These writes are quiet and happen before THCharacter registers its handler, so building a
  // character triggers none of the reactions in OnFieldChanged.
  SetInt(kCharacterFieldWalkState, kStateStanding, kSetModeQuiet);
  if (scene.IsEmpty()) {
    ClearLink(kCharacterFieldScene, false);
  } else {
    SetLink(kCharacterFieldScene, scene, false);
  }
  SetInt(kCharacterFieldAnimationKind, kAnimationNone, kSetModeQuiet);
}

TGCharacter::~TGCharacter() {
  if (m_animation != nullptr) {
    // Not hidden: its stop would reach scripts while the game goes. It only
    // loses this owner, so that it never calls back into a freed character.
    m_animation->RemoveOwner(this);
    m_animation = nullptr;
  }
  ClearOutfitAnimations();
  m_interfaces.clear();
}

void TGCharacter::ApplyData() {
  SetOutfit(GetLinkedObject(kCharacterFieldOutfit));
  SetCommentSet(GetLinkedObject(kCharacterFieldCommentSet));
  ReadWalkSound();
  DrawRandomDelay();
  // The step timer starts here, so that time spent loading is not counted as walking time.
  m_stepStopwatch.Restart();
}

// The position is held three times: whole pixels, the exact doubles and the row's field. Code that
// changes one must keep the others in step. The quiet write matters: a notified one would reach
// THCharacter::OnFieldChanged, which stops the standing animation and ends the walk.
void TGCharacter::SetPosition(const TPoint& position) {
  m_position = position;
  m_exactX = position.x;
  m_exactY = position.y;
  SetPoint(kCharacterFieldPosition, position, kSetModeQuiet);
}

// The order counts: the scene link and the position are set first, because SetStanding copies the
// row's position into the destination and the area search works on the character's scene and
// position.
void TGCharacter::PlaceInScene(const TNarravelleObject& scene, const TPoint& point, int32_t direction) {
  if (scene.IsEmpty()) {
    ClearLink(kCharacterFieldScene, false);
  } else {
    SetLink(kCharacterFieldScene, scene, false);
  }
  SetPosition(point);
  if (direction != -1) {
    // The index picks the entry in the outfit's direction lists, while the row keeps the angle
    // itself; both are set so that they agree.
    m_directionIndex = GetDirectionIndex(direction, 0);
    SetInt(kCharacterFieldDirection, direction, kSetModeQuiet);
  }
  SetStanding(false);
  SetInt(kCharacterFieldWalkState, m_state, kSetModeQuiet);
  // Starts the standing animation only in the shown scene; the scene starts
  // it for the characters it shows.
  StopCharacterAnimation(true);
  // By now the state is standing, so SetWaySystem does not call SetStanding(true) and start an
  // animation here. Passing false skips its scale table rebuild.
  SetWaySystem(scene.GetLinkedObject(kSceneFieldWaySystem), false);
  // Every area that holds the point counts as entered; none is left.
  const std::vector<const TSceneActionArea*> entered = FindAreasAtPosition();
  m_areasInside = AreaIds(entered);
  // The area ids are stored before the actions run, so an action that looks at the character or
  // moves it already finds the new set.
  for (const TSceneActionArea* area : entered) {
    area->StartActions(*this, eExecutionTypeCharacterEntersArea);
  }
}

// Ends a walk in the run-time state and in the row together. The followed character is not cleared
// here; whoever ends the following must do that.
void TGCharacter::SetStanding(bool playStanding) {
  m_state = kStateStanding;
  SetInt(kCharacterFieldWalkState, kStateStanding, kSetModeQuiet);
  // Written quietly, since a notified change of the destination would make THCharacter call WalkTo
  // from within the stop.
  SetPoint(kCharacterFieldDestination, GetPoint(kCharacterFieldPosition), kSetModeQuiet);
  ClearLink(kCharacterFieldWalkTarget, false);
  // Only a walk animation is stopped; a talk, action or random animation goes on playing while the
  // character stands.
  if (GetInt(kCharacterFieldAnimationKind) == kAnimationWalk) {
    StopCharacterAnimation(true);
  }
  if (m_walkSoundPlaying) {
    StopWalkSound();
  }
  ClearLink(kCharacterFieldApproachedCharacter, false);
  if (playStanding) {
    PlayStateAnimation();
  }
}

int16_t TGCharacter::GetScale() const { return m_pathFinder.GetScaleTable().GetScale(*this, m_position.y); }

void TGCharacter::SetScaleRows(int32_t rows) { m_pathFinder.RebuildScaleTable(rows); }

// The path finder reports whether the way system gives a valid border, and that result is kept in
// m_borderValid.
void TGCharacter::SetWaySystem(const TNarravelleObject& waySystem, bool rebuildScale) {
  m_borderValid = m_pathFinder.SetWaySystem(waySystem);
  if (rebuildScale) {
    // Rebuilds with the row count already in use, as the scene picture's height has not changed,
    // only the way system.
    m_pathFinder.RebuildScaleTable(m_pathFinder.GetScaleRows());
  }
  if (m_state != kStateUnloading && m_state != kStateStanding) {
    SetStanding(true);
  }
}

// Moves the start of both timers forward by the time spent in the menu. A step timer at 7000 ms
// after a 5000 ms menu goes on from 2000 ms.
void TGCharacter::ResumeAfterPause() {
  const int64_t menuTime = MenuStopwatch().GetElapsed();
  for (TStopwatch* stopwatch : {&m_stepStopwatch, &m_fade.GetStopwatch()}) {
    stopwatch->ShiftStart(menuTime);
    // A timer restarted during the menu ran for less than the menu time: 2000 ms minus 5000 ms
    // would be negative, so it begins again from zero.
    if (stopwatch->GetElapsed() < 0) {
      stopwatch->Restart();
    }
  }
}

bool TGCharacter::IsInCurrentScene() const {
  const TNarravelleObject scene = GetLinkedObject(kCharacterFieldScene);
  // The explicit test for an empty scene keeps a character without a scene from matching a game
  // that has no current scene.
  return !scene.IsEmpty() && scene == GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene);
}

void TGCharacter::UpdatePlacement() {
  if (!IsInCurrentScene()) {
    return;
  }
  if (TPaintControl* view = g_GameControl != nullptr ? g_GameControl->GetScenePaintControl() : nullptr) {
    view->MakeCurrent();
  }
  UpdateAnimationPlacement();
  if (m_animation == nullptr && m_picture != nullptr) {
    TRect source, destination;
    m_picture->ComputeScreenRect(source, destination);
  }
}

void TGCharacter::UpdateAnimationPlacement() {
  // Clearing the character's own picture leaves the animation as the sole source for
  // GetShownPicture and GetFrameRect; without one, the frame rectangle is empty.
  m_picture = nullptr;
  if (m_animation != nullptr && (m_animation->IsModelAnimation() || m_animation->HasFramePicture())) {
    m_animation->SetPositionAndSize(m_position, GetScale());
  }
}

// For example 90 becomes 270, 180 becomes 0 and 270 becomes 90. The sum is made in 64 bits so that
// a large stored angle cannot overflow.
int32_t TGCharacter::GetOppositeDirection(int32_t angle) {
  const int64_t turned = int64_t(angle) + 180;
  return int32_t(turned < 360 ? turned : int64_t(angle) - 180);
}

// Turns the other character towards this one, so the vector runs from it to here: from (100, 200)
// to (300, 200) gives dx 200 and dy 0. A character has no direction to itself and is left alone.
void TGCharacter::TurnCharacterTo(TGCharacter& character) {
  if (&character == this) {
    return;
  }
  const TPoint from = character.GetPosition();
  const float dx = float(int64_t(m_position.x) - from.x);
  const float dy = float(int64_t(m_position.y) - from.y);
  // Written with notification, so that THCharacter reacts with SetDirection and the animation
  // follows the new angle.
  character.SetInt(kCharacterFieldDirection, GetDirectionAngle(dx, dy), kSetModeChanged);
}

void TGCharacter::Draw() {
  UpdateAnimationPlacement();
  // Compared unsigned, so that -1 (none) lies outside too.
  const uint32_t fixed = uint32_t(GetInt(kCharacterFieldTintColour));
  if (fixed <= kMaxFixedColour) {
    m_colour = fixed;
  } else {
    // Asked again at each draw, so the light changes as the character moves through the scene.
    m_colour = g_GameControl != nullptr ? g_GameControl->GetSceneLightColour(m_position) : 0xFFFFFFFF;
  }
  TManagedObject::Draw();
}

// Copies into the row the run-time values that can differ from it, so that LoadState can read them
// back.
void TGCharacter::SaveState() {
  if (m_followedCharacter != nullptr && !m_followedCharacter->IsEmpty()) {
    SetLink(kCharacterFieldFollowedCharacter, *m_followedCharacter, false);
  } else {
    ClearLink(kCharacterFieldFollowedCharacter, false);
  }
  SetInt(kCharacterFieldFollowDistance, m_followDistance, kSetModeQuiet);
  SetPoint(kCharacterFieldPosition, m_position, kSetModeQuiet);
}

void TGCharacter::LoadState() {
  SetUnloadCountdown(0);
  const TNarravelleObject outfit = GetLinkedObject(kCharacterFieldOutfit);
  // With the same outfit its loaded animations are kept: only the direction index is derived anew
  // and running animations are attached again. Another outfit goes through the full SetOutfit.
  if (outfit == m_outfit) {
    m_directionIndex = GetDirectionIndex(GetInt(kCharacterFieldDirection), 0);
    AttachRunningAnimationsToOwner(this);
  } else {
    SetOutfit(outfit);
  }
  SetCommentSet(GetLinkedObject(kCharacterFieldCommentSet));
  m_visible = GetBool(kCharacterFieldActive);
  const TPoint position = GetPoint(kCharacterFieldPosition);
  m_position = position;
  m_exactX = position.x;
  m_exactY = position.y;

  const TNarravelleObject scene = GetLinkedObject(kCharacterFieldScene);
  // Calls the path finder directly, not this class's SetWaySystem: a character walking before the
  // load would be sent to SetStanding there, which overwrites the loaded destination and walking
  // state before they are read below.
  m_borderValid = m_pathFinder.SetWaySystem(scene.GetLinkedObject(kSceneFieldWaySystem));
  SetScaleRows(GetBackgroundRows(scene));

  m_followedCharacter = g_GameControl != nullptr
                            ? g_GameControl->FindCharacter(GetLinkedObject(kCharacterFieldFollowedCharacter))
                            : nullptr;
  m_followDistance = GetInt(kCharacterFieldFollowDistance);
  const int32_t state = GetInt(kCharacterFieldWalkState);
  // The areas the loaded position lies in count as entered, without their
  // actions: the ones stood in before the load are no longer left.
  m_areasInside = AreaIds(FindAreasAtPosition());
  ReadWalkSound();
  m_walkSoundPlaying = false;
  if (state == kStateWalking) {
    m_state = kStateWalking;
    // The path is searched again from the loaded position; the walk target
    // is not kept, so nothing runs on arrival.
    WalkTo(GetPoint(kCharacterFieldDestination), false);
  } else {
    if (state != kStateStanding) {
      // Any other state would count as walking without a walk, and a part
      // waiting for the walk to end would wait for ever.
      wxLogWarning("Character '%s' (id: %d) has an invalid walking state (%d) and stands.", GetName(), GetId().objectId,
                   state);
    }
    SetStanding(false);
  }

  // The row stores percent and the fade works from 0 to 1: 45 becomes 0.45, and a stored 130 is
  // cut to 1. The start value must be set before StartFade resumes towards the saved target.
  m_fade.SetAlpha(float(std::clamp(GetInt(kCharacterFieldVisibility), 0, 100)) / 100.0f);
  m_fade.GetStopwatch().Restart();
  StartFade(GetInt(kCharacterFieldFadeTarget), GetInt(kCharacterFieldFadeTime));
  ShowItemsInInterfaces();
  DrawRandomDelay();
}

// A notified write would come back through OnFieldChanged as StartFade with a time of 0 and cut a
// running fade short. The percent is truncated: an alpha of 0.999 is stored as 99.
void TGCharacter::OnAlphaChanged() { SetInt(kCharacterFieldVisibility, int32_t(GetAlpha() * 100.0f), kSetModeQuiet); }

TRect TGCharacter::GetFrameRect() const {
  if (m_animation != nullptr && (m_animation->HasFramePicture() || m_animation->IsModelAnimation())) {
    if (const TPictureIO* frame = m_animation->GetCurrentPicture()) {
      // A model is drawn into a large picture: only the part that holds the
      // model frames the character.
      if (const TModelInstance* model = m_animation->GetModelInstance()) {
        return model->GetClipRect(frame->GetScreenRect());
      }
      return frame->GetScreenRect();
    }
  }
  // Also reached when the animation has no current picture.
  if (m_picture != nullptr) {
    return m_picture->GetScreenRect();
  }
  return TRect();
}

void TGCharacter::ReleaseAnimation(TGAnimation* animation) {
  const bool loading = g_GameControl != nullptr && g_GameControl->IsLoadingSavegame();
  if (!loading && animation != nullptr && animation == m_animation) {
    // Cleared first, so that StopCharacterAnimation does not deal again with an animation that is
    // already ending. During a load the base class handles the release instead, and no return to
    // standing is started.
    m_animation = nullptr;
    StopCharacterAnimation(true);
    return;
  }
  TManagedObject::ReleaseAnimation(animation);
}

void TGCharacter::DrawRandomDelay() {
  // Gives 10000 to 29999 ms: a random number of 45000 leaves 5000 and makes a delay of 15000 ms.
  m_randomDelay = std::rand() % 20000 + 10000;
  m_randomStopwatch.Restart();
}

// ---- THCharacter ----

THCharacter::THCharacter(const TNarravelleObject& row, const TNarravelleObject& scene) : TGCharacter(row, scene) {
  // The character's row and the outfit's row both report to the same OnFieldChanged, which tells
  // them apart by the field id alone.
  RegisterEventHandler(this, kEventFieldChanged);
  RegisterOnOutfit(GetLinkedObject(kCharacterFieldOutfit));
}

THCharacter::~THCharacter() {
  // Both registrations must end here, or a later change to either row would call a destroyed
  // character.
  UnregisterEventHandler(this);
  if (!m_registeredOutfit.IsEmpty()) {
    m_registeredOutfit.UnregisterEventHandler(this);
  }
}

void THCharacter::RegisterOnOutfit(const TNarravelleObject& outfit) {
  if (!m_registeredOutfit.IsEmpty()) {
    // The same outfit again keeps its registration, so the handler is not registered twice on one
    // row.
    if (m_registeredOutfit == outfit) {
      return;
    }
    m_registeredOutfit.UnregisterEventHandler(this);
  }
  m_registeredOutfit = TNarravelleObject(&outfit);
  if (!m_registeredOutfit.IsEmpty()) {
    m_registeredOutfit.RegisterEventHandler(this, kEventFieldChanged);
  }
}

void THCharacter::LoadState() {
  TGCharacter::LoadState();
  // A savegame changes field 276 without notification.
  RegisterOnOutfit(m_outfit);
}

void THCharacter::MoveToScene(const TNarravelleObject& previous) {
  // Field 503 already holds the new scene, so it must be read before the link is set back below.
  const TNarravelleObject scene = GetLinkedObject(kCharacterFieldScene);
  // The character is still in the previous scene until it is placed.
  SetLink(kCharacterFieldScene, previous, false);
  TPoint point = m_position;
  TObjectList objects;
  scene.GetLinkedObjects(kSceneFieldObjects, kSortBySortIndex, objects);
  if (!objects.empty()) {
    // The object with the lowest sort index gives the place.
    point = objects[0].GetPoint(kObjectFieldPosition);
  }
  TGScene* control = g_GameControl != nullptr ? g_GameControl->GetSceneControl() : nullptr;
  if (control == nullptr) {
    // Without a scene control nothing is placed, and the row stays linked to the previous scene.
    return;
  }
  const TNarravelleObject& self = *this;
  if (self == GetControlGameRecord().GetLinkedObject(kGameFieldCurrentCharacter)) {
    // The current character takes the shown scene along; any other one changes scene unseen and
    // keeps the display as it is.
    control->ShowSceneWithCharacter(self, scene, true, point, GetInt(kCharacterFieldDirection));
  } else {
    control->PlaceCharacterInScene(self, scene, point);
  }
}

void THCharacter::OnFieldChanged(int32_t, int32_t fieldId, TNarravelleObject* relatedObject) {
  switch (fieldId) {
    case kOutfitFieldWalkSpeed:
      // The speed belongs to the outfit's row, not the character's. Without an outfit the last
      // speed stays in use.
      if (!m_outfit.IsEmpty()) {
        m_walkSpeed = float(m_outfit.GetInt(kOutfitFieldWalkSpeed));
      }
      break;
    case kCharacterFieldOutfit: {
      const TNarravelleObject outfit = GetLinkedObject(kCharacterFieldOutfit);
      RegisterOnOutfit(outfit);
      SetOutfit(outfit);
      break;
    }
    case kCharacterFieldActive:
      SetVisible(GetBool(kCharacterFieldActive));
      break;
    case kCharacterFieldWalkSound:
      SetWalkSound(GetPath(kCharacterFieldWalkSound));
      break;
    case kCharacterFieldFollowedCharacter: {
      const TNarravelleObject followed = GetLinkedObject(kCharacterFieldFollowedCharacter);
      if (followed.IsEmpty()) {
        SetStanding(true);
        m_followedCharacter = nullptr;
        break;
      }
      // Following replaces an approach, so the character is not drawn to two others at once.
      ClearLink(kCharacterFieldApproachedCharacter, false);
      m_followedCharacter = g_GameControl != nullptr ? g_GameControl->GetCharacter(followed) : nullptr;
      if (m_followedCharacter != nullptr &&
          m_followedCharacter->GetLinkedObject(kCharacterFieldScene) == GetLinkedObject(kCharacterFieldScene)) {
        // This notified write re-enters the method with the destination field and so starts the
        // walk. A followed character in another scene is remembered, but no walk begins here.
        SetPoint(kCharacterFieldDestination, m_followedCharacter->GetPosition(), kSetModeChanged);
      }
      m_followStopwatch.Restart();
      break;
    }
    case kCharacterFieldDestination:
      WalkTo(GetPoint(kCharacterFieldDestination), false);
      break;
    case kCharacterFieldWalkTarget: {
      const TNarravelleObject target = GetLinkedObject(kCharacterFieldWalkTarget);
      if (!target.IsEmpty()) {
        const TPoint point = target.GetPoint(kObjectFieldPosition);
        // Quiet on purpose: the destination case calls WalkTo without keeping the target, which
        // would drop the element just set.
        SetPoint(kCharacterFieldDestination, point, kSetModeQuiet);
        WalkTo(point, true);
      }
      break;
    }
    case kCharacterFieldScene:
      // Without a previous scene there is nothing to move the character from.
      if (relatedObject != nullptr && !relatedObject->IsEmpty()) {
        MoveToScene(*relatedObject);
      }
      break;
    case kCharacterFieldFollowDistance:
      m_followDistance = GetInt(kCharacterFieldFollowDistance);
      break;
    case kCharacterFieldWalkState:
      // A script can stop a walk through this field but not start one; other values are ignored
      // here.
      if (GetInt(kCharacterFieldWalkState) == kStateStanding) {
        SetStanding(true);
      }
      break;
    case kCharacterFieldPosition: {
      const TPoint position = GetPoint(kCharacterFieldPosition);
      m_position = position;
      m_exactX = position.x;
      m_exactY = position.y;
      // The standing animation is ended first, so that SetStanding(true) starts one afresh at the
      // new position.
      StopStandingAnimation();
      SetStanding(true);
      if (g_GameControl != nullptr) {
        g_GameControl->ScrollWithCharacter(*this);
      }
      break;
    }
    case kCharacterFieldActiveCommand: {
      TNarravelleObject game = GetControlGameRecord();
      const TNarravelleObject command = GetLinkedObject(kCharacterFieldActiveCommand);
      if (command.IsEmpty()) {
        // The character's active command is mirrored into the game's row with notification, and
        // clearing it clears the game's too.
        game.ClearLink(kGameFieldActiveCommand, true);
      } else {
        game.SetLink(kGameFieldActiveCommand, command, true);
      }
      break;
    }
    case kCharacterFieldVisibility:
      // Setting the visibility directly is a fade with a time of 0.
      StartFade(GetInt(kCharacterFieldVisibility), 0);
      break;
    case kCharacterFieldFadeTarget:
      // The target starts the fade and reads the time at that moment, so the fade time must be
      // written first; changing the time alone starts nothing.
      StartFade(GetInt(kCharacterFieldFadeTarget), GetInt(kCharacterFieldFadeTime));
      break;
    case kCharacterFieldDirection:
      SetDirection(GetInt(kCharacterFieldDirection));
      break;
    case kCharacterFieldCommentSet:
      SetCommentSet(GetLinkedObject(kCharacterFieldCommentSet));
      break;
    case kCharacterFieldInterfaces:
      OnInterfacesChanged();
      break;
    case kCharacterFieldItems:
      // The other characters' items are handed over when one of them
      // becomes the current character.
      if (g_GameControl != nullptr && g_GameControl->GetCurrentCharacter() == this) {
        ShowItemsInInterfaces();
      }
      break;
    default:
      break;
  }
}
