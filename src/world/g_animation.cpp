// A running animation: its owners, the sounds and actions of its frames, drawing, savegame state and its events.
#include "world/g_animation.h"

#include "data/trace_flags.h"
#include "graphics/graphics_interface.h"
#include "graphics/model.h"
#include "graphics/picture_io.h"
#include "graphics/preload_queue.h"
#include "mmedialib/sound_interface.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "world/g_action.h"
#include "world/game_control_interface.h"
#include "world/running_animations.h"

#include <algorithm>
#include <climits>

#include <wx/log.h>

namespace {

constexpr int32_t kQuiet = kSetModeQuiet;

// A static inside a function is built on first use, so the name exists whenever a setter or an
// animation asks for it. The reference lets the setter change the one name that all animations
// share.
wxString& StartedHandler() {
  static wxString name;
  return name;
}

wxString& StoppedHandler() {
  static wxString name;
  return name;
}

bool Tracing() { return IsTracing(kTraceAnimations); }

void CallHandler(const wxString& name, TGAnimation* animation) {
  if (!name.empty()) {
    CallLuaEventHandler(name, animation);
  }
}

}  // namespace

// Reads the frame rows once, so that OnFrameChanged can scan them on each frame without asking the
// data model again.
TGAnimation::TGAnimation(const TNarravelleObject& activeRow, const TNarravelleObject& dataAnimation)
    : TCAnimation(activeRow, dataAnimation) {
  m_dataAnimation.GetLinkedObjects(kAnimationFieldFrameRecords, 0, m_frameRows);
  m_ownerObject = m_dataAnimation.GetParent();
  if (m_ownerObject.GetId().tableId == kTableOutfits) {
    m_ownerObject = m_ownerObject.GetParent();
  }
}

// The preload queue is given plain pointers to the frame pictures, so their requests are cancelled
// here, while the pictures still exist; the base class frees them after this body. The owners are
// told last, so that none keeps a pointer to a freed animation.
TGAnimation::~TGAnimation() {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (graphics != nullptr && graphics->GetPreloadQueue() != nullptr && !m_framePictures.empty()) {
    std::vector<TPictureIO*> pictures;
    for (auto& picture : m_framePictures) {
      pictures.push_back(picture.get());
    }
    graphics->GetPreloadQueue()->CancelRequests(pictures);
  }
  ReleaseOwners();
}

void TGAnimation::MarkRemoved() {
  m_removed = true;
  NoteRunningAnimationRemoved();
}

void TGAnimation::SendStopped() {
  m_stopping = true;
  CallHandler(StoppedHandler(), this);
  m_stopping = false;
}

wxString TGAnimation::Describe() const {
  return wxString::Format("\"%s\" (active id: %d, data id: %d)", m_dataAnimation.GetName(), GetId().objectId,
                          m_dataAnimation.GetId().objectId);
}

// The base start comes first, so the script handler sees an animation that is already running.
void TGAnimation::Start(bool reverse, int16_t sizePercent) {
  TCAnimation::Start(reverse, sizePercent);
  CallHandler(StartedHandler(), this);
}

// True only with exactly one loop left, a frame already shown (-1 means none), no random pause and
// not merely preloaded.
bool TGAnimation::IsLastLoop() const {
  return !IsPreloaded() && GetInt(kActiveAnimationFieldLoopsLeft) == 1 && GetInt(kActiveAnimationFieldFrame) != -1 &&
         !HasRandomPause();
}

// Plays the sounds and starts the actions bound to the new frame. The result tells the caller
// whether an action was started; a sound alone gives false.
bool TGAnimation::OnFrameChanged(int32_t frame) {
  if (frame == -1) {
    return false;
  }
  // Most frames have no rows, and most rows neither a sound nor an action:
  // the scene lookup and the copy are paid only when a row of the frame has
  // one of them. A copy, since a started action may change the data model.
  const auto hasEffect = [frame](const TNarravelleObject& row) {
    return row.GetInt(kAnimationFrameFieldIndex) == frame &&
           (row.GetPath(kAnimationFrameFieldSound).IsOk() ||
            !row.GetLinkedObject(kAnimationFrameFieldAction).IsEmpty());
  };
  if (std::none_of(m_frameRows.begin(), m_frameRows.end(), [&](const auto& row) { return hasEffect(*row); })) {
    return false;
  }
  std::vector<TNarravelleObject> rows;
  for (const auto& rowEntry : m_frameRows) {
    const TNarravelleObject& row = *rowEntry;
    if (row.GetInt(kAnimationFrameFieldIndex) == frame) {
      rows.push_back(row);
    }
  }
  TNarravelleGame* game = g_GameControl != nullptr ? g_GameControl->GetGame() : nullptr;
  const TNarravelleObject currentScene =
      game != nullptr ? game->GetGameObject().GetLinkedObject(kGameFieldCurrentScene) : TNarravelleObject();
  // Only sounds depend on this; actions start in any scene. A character's animation is heard when
  // the character is in the current scene, and an object's when its parent is that scene. An
  // object whose parent is not a scene is heard everywhere, as are animations of other owners.
  bool play = true;
  if (m_ownerObject.GetId().tableId == kTableCharacters) {
    play = m_ownerObject.GetLinkedObject(kCharacterFieldScene) == currentScene;
  } else if (m_ownerObject.GetId().tableId == kTableObjects) {
    const TNarravelleObject parent = m_ownerObject.GetParent();
    play = parent.GetId().tableId != kTableScenes || parent == currentScene;
  }
  bool started = false;
  for (const TNarravelleObject& row : rows) {
    const wxFileName& sound = row.GetPath(kAnimationFrameFieldSound);
    TSoundInterface* soundInterface = g_GameControl != nullptr ? g_GameControl->GetSoundInterface() : nullptr;
    if (play && sound.IsOk() && !sound.GetFullPath().empty() && soundInterface != nullptr) {
      soundInterface->PlaySound(sound, row.GetInt(kAnimationFrameFieldVolume), row.GetInt(kAnimationFrameFieldBalance),
                                false, 1, false);
    }
    TNarravelleObject action = row.GetLinkedObject(kAnimationFrameFieldAction);
    if (!action.IsEmpty()) {
      // Frames count from 0 here but from 1 in the name, so frame 4 of "Walk" starts an action
      // called "Walk: Frame #5".
      action.SetName(wxString::Format("%s: Frame #%d", GetName(), frame + 1));
      StartAction(action);
      started = true;
    }
  }
  return started;
}

void TGAnimation::Draw(float alpha, uint32_t colour, int32_t modelDirection) {
  if (m_modelInstance != nullptr) {
    m_modelInstance->SetDirection(float(modelDirection));
    // The model's pose follows the stopwatch, so shifting its start, as Resume does, also moves
    // the pose.
    m_modelInstance->Render(double(m_stopwatch.GetElapsed()));
    m_currentFrame = kModelPictureShown;
  }
  TPictureIO* current = GetCurrentPicture();
  if (current == nullptr) {
    return;
  }
  const TPoint saved = current->GetPosition();
  const TPoint position = GetDrawPosition();
  // Clamped before the narrowing cast: 40000 becomes 32767 instead of wrapping to a negative size.
  const int16_t size = int16_t(std::clamp<int32_t>(GetInt(kActiveAnimationFieldSize), INT16_MIN, INT16_MAX));
  current->SetPosition(position, size);
  current->Draw(alpha, colour);
  // The position goes back; the scale stays at the size percent.
  current->SetPosition(saved, -1);
}

// Only preloaded animations and active ones started on request go into the savegame. The exclusion
// is set or cleared on every call, so the result of an earlier save does not linger.
void TGAnimation::PrepareForSave() {
  if (!IsPreloaded() && (!GetBool(kActiveAnimationFieldActive) || !GetBool(kActiveAnimationFieldStartedOnRequest))) {
    SetExcludedFromSave(true);
    return;
  }
  // A copy, so that saving leaves the running stopwatch alone. For a suspended animation the time
  // in the menu is taken off: with 5000 on the clock and 2000 in the menu, 3000 is stored.
  TStopwatch elapsed = m_stopwatch;
  if (m_suspended) {
    elapsed.ShiftStart(MenuStopwatch().GetElapsed());
  }
  SetInt(kActiveAnimationFieldElapsed, int32_t(std::clamp<int64_t>(elapsed.GetElapsed(), INT32_MIN, INT32_MAX)),
         kSetModeChanged);
  SetExcludedFromSave(false);
}

void TGAnimation::RestoreAfterLoad() {
  // Restarting and then moving the start back makes the clock go on from the stored time: with
  // 3000 stored it reads 3000 at once.
  m_stopwatch.Restart();
  // A stored time below zero counts as none.
  m_stopwatch.ShiftStart(-std::max(0, GetInt(kActiveAnimationFieldElapsed)));
  // A stored range is kept inside the frames, as a script's change is.
  const int32_t count = GetFrameCount();
  // std::clamp needs its lower bound not above the upper one, so a count of 0 must not reach it.
  // The range counts frames from 1: with 8 frames a stored 12 becomes 8.
  if (count > 0) {
    for (int32_t field : {kActiveAnimationFieldFirstFrame, kActiveAnimationFieldLastFrame}) {
      SetInt(field, std::clamp(GetInt(field), 1, count), kQuiet);
    }
  }
  // A stored frame is kept only if there is a picture for it; otherwise field and member both go
  // back to -1, no frame, so that the two agree.
  if (HasFramePicture()) {
    m_currentFrame = GetInt(kActiveAnimationFieldFrame);
  } else {
    m_currentFrame = -1;
    SetInt(kActiveAnimationFieldFrame, -1, kQuiet);
  }
  if (m_ownerObject.GetId().tableId == kTableCursors) {
    // The cursor control starts its animations itself.
    SetBool(kActiveAnimationFieldActive, false, kQuiet);
  }
  m_suspended = false;
  LoadPictures();
}

// Takes the time spent in the menu off the clock, so the animation goes on where it stood. The
// flag test keeps a second call from taking it off twice.
void TGAnimation::Resume() {
  if (!m_suspended) {
    return;
  }
  m_suspended = false;
  if (Tracing()) {
    wxLogMessage("%s", Describe());
  }
  m_stopwatch.ShiftStart(MenuStopwatch().GetElapsed());
  // An animation can have run for less time than the menu was open: 500 on the clock minus 2000
  // gives -1500, and it then starts from zero.
  if (m_stopwatch.GetElapsed() < 0) {
    m_stopwatch.Restart();
  }
}

void TGAnimation::ReleaseOwners() {
  // A copy: an owner may let go of other animations while it is told.
  const std::vector<TAnimationOwner*> owners = std::move(m_owners);
  // The list must be empty before the owners are told, so that one calling RemoveOwner meanwhile
  // finds nothing and the loop stays undisturbed.
  m_owners.clear();
  for (TAnimationOwner* owner : owners) {
    owner->ReleaseAnimation(this);
  }
}

void TGAnimation::RemoveOwner(TAnimationOwner* owner) {
  const auto found = std::find(m_owners.begin(), m_owners.end(), owner);
  if (found != m_owners.end()) {
    m_owners.erase(found);
  }
}

// Null and repeated owners are ignored, so ReleaseOwners tells each owner once and a single
// RemoveOwner is enough to detach it.
void TGAnimation::AddOwner(TAnimationOwner* owner) {
  if (owner != nullptr && !HasOwner(owner)) {
    m_owners.push_back(owner);
  }
}

bool TGAnimation::HasOwner(const TAnimationOwner* owner) const {
  return std::find(m_owners.begin(), m_owners.end(), owner) != m_owners.end();
}

// ---- THAnimation ----

THAnimation::THAnimation(const TNarravelleObject& activeRow, const TNarravelleObject& dataAnimation)
    : TGAnimation(activeRow, dataAnimation) {
  RegisterEventHandler(this, 1);
}

// Unregisters before the base destructor runs, so no field change is delivered to a half-destroyed
// object.
THAnimation::~THAnimation() { UnregisterEventHandler(this); }

// Setting the active field starts a preloaded animation, clearing it does nothing here, and a
// changed frame range is pulled back into the existing frames. Removed animations no longer react.
void THAnimation::OnFieldChanged(int32_t, int32_t fieldId, TNarravelleObject*) {
  if (IsRemoved()) {
    return;
  }
  if (fieldId == kActiveAnimationFieldActive) {
    if (!GetBool(kActiveAnimationFieldActive)) {
      return;
    }
    if (Tracing()) {
      wxLogMessage("Activating preloaded animation: \"%s\" (Id: %d)", GetName(), m_dataAnimation.GetId().objectId);
    }
    // Holds the running-animations list in use until the block ends: the script handler called by
    // Start may remove this animation, and IsRemoved is still read afterwards.
    TRunningAnimationsUse use;
    Start(false, 100);
    if (!IsRemoved()) {
      Update();
    }
  } else if (fieldId == kActiveAnimationFieldFirstFrame || fieldId == kActiveAnimationFieldLastFrame) {
    // Without frame pictures there is no range to keep the value in.
    const int32_t count = GetFrameCount();
    if (count > 0) {
      // Written quietly, because this method itself answers changes of the same field.
      SetInt(fieldId, std::clamp(GetInt(fieldId), 1, count), kQuiet);
    }
  }
}

// Applies to all animations from their next start on, including those already created.
void SetAnimationStartedHandler(const wxString& name) { StartedHandler() = name; }

void SetAnimationStoppedHandler(const wxString& name) { StoppedHandler() = name; }
