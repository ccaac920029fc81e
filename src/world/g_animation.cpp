#include "world/g_animation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <wx/log.h>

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
#include "world/managed_object.h"

namespace {

constexpr int32_t kQuiet = kSetModeQuiet;

// Never destroyed: an exit() while animations run must not delete them, and
// their rows with them, after the game's libraries have gone.
std::vector<std::unique_ptr<TGAnimation>>& RunningAnimations() {
  static auto& animations = *new std::vector<std::unique_ptr<TGAnimation>>;
  return animations;
}

wxString& StartedHandler() {
  static wxString name;
  return name;
}

wxString& StoppedHandler() {
  static wxString name;
  return name;
}

bool Tracing() { return IsTracing(kTraceAnimations); }

int32_t ClampToInt(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Held by every walk over the list and every operation that may run a
// script; entries removed meanwhile are freed when the last one ends, so no
// caller up the stack holds a freed animation.
int32_t g_listUsers = 0;
// Whether an entry was marked since the last sweep: most walks remove none.
bool g_removalPending = false;

void SweepRemoved() {
  if (!g_removalPending) {
    return;
  }
  g_removalPending = false;
  auto& animations = RunningAnimations();
  // Destructors may release owners, which must not see a half-erased list:
  // take the removed entries out first, then free them.
  std::vector<std::unique_ptr<TGAnimation>> removed;
  for (auto& animation : animations) {
    if (animation->IsRemoved()) {
      removed.push_back(std::move(animation));
    }
  }
  animations.erase(std::remove(animations.begin(), animations.end(), nullptr), animations.end());
  removed.clear();
}

class TListUse {
 public:
  TListUse() { ++g_listUsers; }
  ~TListUse() {
    if (--g_listUsers == 0) {
      ++g_listUsers;
      SweepRemoved();
      --g_listUsers;
    }
  }
  TListUse(const TListUse&) = delete;
  TListUse& operator=(const TListUse&) = delete;
};

void Remove(TGAnimation* animation) {
  animation->SetBool(kActiveAnimationFieldActive, false, kQuiet);
  animation->MarkRemoved();
}

TGAnimation* FindEntry(const TNarravelleObject& dataAnimation) {
  for (const auto& animation : RunningAnimations()) {
    if (!animation->IsRemoved() && animation->GetDataAnimation() == dataAnimation) {
      return animation.get();
    }
  }
  return nullptr;
}

void CallHandler(const wxString& name, TGAnimation* animation) {
  if (!name.empty()) {
    CallLuaEventHandler(name, animation);
  }
}

wxString Describe(const TGAnimation& animation) {
  return wxString::Format("\"%s\" (active id: %d, data id: %d)", animation.GetDataAnimation().GetName(),
                          animation.GetId().objectId, animation.GetDataAnimation().GetId().objectId);
}

}  // namespace

// ---- TCAnimation ----

TCAnimation::TCAnimation(const TNarravelleObject& activeRow, const TNarravelleObject& dataAnimation)
    : TSAnimation(&activeRow), m_dataAnimation(&dataAnimation) {
  SetName(m_dataAnimation.GetName());
  m_stopwatch.Restart();
  const TNarravelleObject owner = m_dataAnimation.GetParent();
  const bool outfit = owner.GetId().tableId == kTableOutfits;
  if (outfit && m_dataAnimation.HasModel()) {
    // A model animation needs the model cache; without one it has neither
    // frames nor model and shows nothing.
    TModelCache* cache = GetModelCache();
    if (cache == nullptr) {
      return;
    }
    m_modelName = owner.GetPath(kOutfitFieldModelFile).GetFullPath();
    if (!cache->HasModel(m_modelName)) {
      TPathList textures;
      owner.GetPathList(kOutfitFieldModelTextures, textures);
      if (TModel* model = cache->LoadModel(owner, m_modelName)) {
        model->SetTextures(textures);
      }
    }
    if (cache->HasModel(m_modelName)) {
      m_modelInstance = cache->CreateInstance(m_modelName, m_dataAnimation.GetInt(kAnimationFieldModelAnimation));
      m_modelInstance->SetTicksPerSecond(double(m_dataAnimation.GetInt(kAnimationFieldTicksPerSecond)));
      m_modelPicture = m_modelInstance->GetPicture();
      return;
    }
    // A model file that cannot be loaded (damaged, or crashing the
    // importer) leaves the outfit its frame pictures.
    m_modelName.clear();
  }
  TSpriteList sprites;
  m_dataAnimation.GetSpriteList(kAnimationFieldFrames, sprites);
  m_framePictures.reserve(sprites.size());
  for (const TSprite& sprite : sprites) {
    // Character animations are hit-tested per pixel.
    m_framePictures.push_back(std::make_unique<TPictureIO>(sprite, outfit));
  }
}

TCAnimation::~TCAnimation() {
  m_currentFrame = -1;
  m_framePictures.clear();
  // A savegame load may have removed the row already; the empty handle then
  // deletes nothing.
  Delete();
  // After the cache went at shut-down the instance is gone with its model.
  if (m_modelInstance != nullptr && HasModelCache()) {
    GetModelCache()->ReleaseInstance(m_modelInstance);
  }
  m_modelInstance = nullptr;
  m_modelPicture = nullptr;
}

void TCAnimation::GetRange(int64_t& first, int64_t& last) const {
  last = GetInt(kActiveAnimationFieldLastFrame);
  first = std::min<int64_t>(GetInt(kActiveAnimationFieldFirstFrame), last);
}

void TCAnimation::Start(bool reverse, int16_t sizePercent) {
  int32_t loops = m_dataAnimation.GetInt(kAnimationFieldLoops);
  if (loops < 0) {
    wxLogWarning("Animation \"%s\" (data id: %d) has an invalid number of loops (%d).", m_dataAnimation.GetName(),
                 m_dataAnimation.GetId().objectId, loops);
    loops = 0;
  }
  SetInt(kActiveAnimationFieldLoopsLeft, loops, kQuiet);
  // A reverse start of a reverse animation runs forward.
  const bool reverseMode = m_dataAnimation.GetInt(kAnimationFieldReplayMode) == 1;
  SetBool(kActiveAnimationFieldBackwards, reverseMode != reverse, kQuiet);
  SetPoint(kActiveAnimationFieldPosition, m_dataAnimation.GetPoint(kAnimationFieldPosition), kQuiet);
  SetInt(kActiveAnimationFieldSize, sizePercent, kQuiet);
  SetInt(kActiveAnimationFieldFrame, -1, kQuiet);
  m_currentFrame = -1;
  m_lastShown = -1;
  m_suspended = false;
  SetBool(kActiveAnimationFieldActive, true, kQuiet);
  if (m_dataAnimation.GetBool(kAnimationFieldRandomPauses)) {
    SetInt(kActiveAnimationFieldPause, std::rand() % 15000 + 5000, kQuiet);
    SetBool(kActiveAnimationFieldPausing, true, kQuiet);
  } else {
    SetBool(kActiveAnimationFieldPausing, false, kQuiet);
  }
  SetInt(kActiveAnimationFieldRandomFrameCount, 0, kQuiet);
  SetInt(kActiveAnimationFieldFirstFrame, 1, kQuiet);
  SetInt(kActiveAnimationFieldLastFrame, GetFrameCount(), kQuiet);
  if (m_modelInstance == nullptr) {
    m_stopwatch.Restart();
  } else if (!m_modelInstance->IsActive()) {
    m_stopwatch.Restart();
    m_modelInstance->Activate();
  }
  // A model already playing this animation goes on where it is.
}

bool TCAnimation::IsLastLoop() const {
  return GetInt(kActiveAnimationFieldLoopsLeft) == 1 && GetInt(kActiveAnimationFieldFrame) != -1 &&
         m_dataAnimation.GetInt(kAnimationFieldReplayMode) != 2;
}

int32_t TCAnimation::GetLoopsLeft() const { return GetInt(kActiveAnimationFieldLoopsLeft); }

bool TCAnimation::Update() {
  if (!GetBool(kActiveAnimationFieldActive)) {
    return false;
  }
  if (m_dataAnimation.GetBool(kAnimationFieldRandomPauses) && IsRandomPauseEnabled() &&
      GetBool(kActiveAnimationFieldPausing)) {
    if (m_stopwatch.GetElapsed() < GetInt(kActiveAnimationFieldPause)) {
      m_currentFrame = -1;
      return true;
    }
    SetBool(kActiveAnimationFieldPausing, false, kQuiet);
    m_stopwatch.Restart();
  }
  const int32_t frame = GetInt(kActiveAnimationFieldFrame);
  int32_t delay = 0;
  if (m_dataAnimation.GetBool(kAnimationFieldUseFramePauses)) {
    if (frame >= 0 && frame < GetFrameCount()) {
      delay = m_framePictures[size_t(frame)]->GetPause();
    }
  } else {
    delay = m_dataAnimation.GetInt(kAnimationFieldFrameDelay);
  }
  if (m_modelInstance != nullptr) {
    // A model is rendered from the stopwatch at draw time and never ends by
    // itself.
    return true;
  }
  // A delay of 0 steps on every call.
  if (frame != -1 && (delay < 0 || (delay > 0 && m_stopwatch.GetElapsed() < delay))) {
    return true;
  }
  const int32_t loops = GetLoopsLeft();
  // Every kind of last loop has one loop left; the test on the count first
  // spares the other reads in the common case.
  if (m_currentFrame >= 0 && loops == 1 && IsLastLoop()) {
    // The last loop releases each frame as soon as it has been shown.
    GetCurrentPicture()->Unload();
  }
  // Time beyond the delay is dropped: one step per call at most.
  m_stopwatch.Restart();
  m_lastShown = frame;
  TStepRange range = GetStepRange();
  const bool changed = frame == -1 ? SetFirstFrame(range) : SetNextFrame(range, frame);
  if (changed) {
    range = GetStepRange();
  }
  const int32_t position = GetInt(range.random ? kActiveAnimationFieldRandomFrameCount : kActiveAnimationFieldFrame);
  const bool pastEnd = IsPastEnd(range, position);
  if (pastEnd) {
    // A negative count left in a row is endless, as a negative count of the
    // data animation is.
    if (loops != 1) {
      if (m_dataAnimation.GetBool(kAnimationFieldRandomPauses)) {
        SetInt(kActiveAnimationFieldFrame, -1, kQuiet);
        SetInt(kActiveAnimationFieldPause, std::rand() % 15000 + 5000, kQuiet);
        SetBool(kActiveAnimationFieldPausing, true, kQuiet);
        m_stopwatch.Restart();
      } else {
        SetFirstFrame(range);
      }
      if (loops > 1) {
        SetInt(kActiveAnimationFieldLoopsLeft, loops - 1, kQuiet);
      }
    } else {
      SetBool(kActiveAnimationFieldActive, false, kQuiet);
    }
  }
  // Unless the end was reached or an action ran, the row still holds what
  // was read and written above.
  const bool active = !(pastEnd || changed) || GetBool(kActiveAnimationFieldActive);
  const int32_t shown = pastEnd || range.random ? GetInt(kActiveAnimationFieldFrame) : position;
  if (active && shown >= 0 && shown < GetFrameCount()) {
    m_currentFrame = shown;
  } else {
    m_currentFrame = -1;
  }
  return active;
}

TCAnimation::TStepRange TCAnimation::GetStepRange() const {
  TStepRange range;
  GetRange(range.first, range.last);
  range.random = m_dataAnimation.GetInt(kAnimationFieldReplayMode) == 2;
  return range;
}

void TCAnimation::SetFirstFrame() { SetFirstFrame(GetStepRange()); }

bool TCAnimation::SetFirstFrame(const TStepRange& range) {
  if (m_modelInstance != nullptr) {
    // A model has no frames to pick; only the frame's events run.
    return OnFrameChanged(GetInt(kActiveAnimationFieldFrame));
  }
  const int64_t first = range.first;
  const int64_t last = range.last;
  int64_t index = 0;
  if (range.random) {
    if (m_framePictures.empty()) {
      index = -1;
    } else if (first >= last) {
      index = last - 1;
    } else {
      // Never the last frame of the range: a run starts at first-1 .. last-2.
      // Nor the frame shown last, where there is another to choose, so that
      // no frame shows twice in a row across runs either.
      do {
        index = std::rand() % (last - first) + first - 1;
      } while (index == m_lastShown && last - first >= 2);
    }
    SetInt(kActiveAnimationFieldRandomFrameCount, 0, kQuiet);
  } else {
    index = GetBool(kActiveAnimationFieldBackwards) ? last - 1 : first - 1;
  }
  const int32_t frame = index < 0 ? -1 : ClampToInt(index);
  SetInt(kActiveAnimationFieldFrame, frame, kQuiet);
  return OnFrameChanged(frame);
}

void TCAnimation::SetNextFrame() { SetNextFrame(GetStepRange(), GetInt(kActiveAnimationFieldFrame)); }

bool TCAnimation::SetNextFrame(const TStepRange& range, int32_t current) {
  if (m_modelInstance != nullptr) {
    return OnFrameChanged(GetInt(kActiveAnimationFieldFrame));
  }
  const int64_t first = range.first;
  const int64_t last = range.last;
  int64_t index = 0;
  if (range.random) {
    const int64_t count = last - first + 1;
    if (count > 1) {
      do {
        index = std::rand() % count + first - 1;
      } while (index == current);
    } else {
      index = first - 1;
    }
    SetInt(kActiveAnimationFieldRandomFrameCount,
           ClampToInt(int64_t(GetInt(kActiveAnimationFieldRandomFrameCount)) + 1), kQuiet);
  } else {
    index = GetBool(kActiveAnimationFieldBackwards) ? int64_t(current) - 1 : int64_t(current) + 1;
  }
  const int32_t frame = ClampToInt(index);
  SetInt(kActiveAnimationFieldFrame, frame, kQuiet);
  return OnFrameChanged(frame);
}

bool TCAnimation::IsPastEnd() const {
  const TStepRange range = GetStepRange();
  return IsPastEnd(range, GetInt(range.random ? kActiveAnimationFieldRandomFrameCount : kActiveAnimationFieldFrame));
}

bool TCAnimation::IsPastEnd(const TStepRange& range, int64_t position) {
  if (range.random) {
    // At or beyond the count, so that a count stored beyond it still ends.
    return position >= range.last - range.first + 1;
  }
  return position >= range.last || position < range.first - 1;
}

bool TCAnimation::HasFramePicture() const {
  if (m_modelInstance != nullptr) {
    return false;
  }
  const int32_t frame = GetInt(kActiveAnimationFieldFrame);
  return frame >= 0 && frame < GetFrameCount();
}

void TCAnimation::SetPositionAndSize(const TPoint& position, int16_t sizePercent) {
  SetPoint(kActiveAnimationFieldPosition, position, kQuiet);
  if (sizePercent != -1) {
    SetInt(kActiveAnimationFieldSize, sizePercent, kQuiet);
  }
}

TPoint TCAnimation::GetDrawPosition() {
  TPictureIO* current = GetCurrentPicture();
  if (current == nullptr) {
    return TPoint(0, 0);
  }
  current->EnsureTexture(false);
  const TPoint offset = m_dataAnimation.GetPoint(kAnimationFieldOffset);
  const TPoint picture = current->GetPosition();
  int64_t x = 0, y = 0;
  if (current->IsMirrored()) {
    x = int64_t(offset.x) - picture.x - current->GetWidth();
    y = int64_t(picture.y) - offset.y;
  } else {
    // A model picture hangs at the model's origin.
    const TPoint base = m_modelInstance != nullptr ? m_modelInstance->GetAnchorPoint() : offset;
    x = int64_t(picture.x) - base.x;
    y = int64_t(picture.y) - base.y;
  }
  const int32_t size = GetInt(kActiveAnimationFieldSize);
  if (size != 100) {
    // llround rounds half away from zero.
    x = std::llround(double(x) * size / 100.0);
    y = std::llround(double(y) * size / 100.0);
  }
  const TPoint position = GetPoint(kActiveAnimationFieldPosition);
  return TPoint(ClampToInt(x + position.x), ClampToInt(y + position.y));
}

bool TCAnimation::HasRandomPause() const { return m_dataAnimation.GetBool(kAnimationFieldRandomPauses); }

bool TCAnimation::IsMarked() const { return m_dataAnimation.GetBool(kAnimationFieldMarked); }

bool TCAnimation::IsPreloaded() const { return GetBool(kActiveAnimationFieldPreloaded); }

void TCAnimation::SetStartedOnRequest(bool flag) { SetBool(kActiveAnimationFieldStartedOnRequest, flag, kQuiet); }

void TCAnimation::LoadPictures() {
  for (auto& picture : m_framePictures) {
    picture->EnsureTexture(false);
  }
}

void TCAnimation::UnloadPictures() {
  for (auto& picture : m_framePictures) {
    picture->Unload();
  }
}

void TCAnimation::SetParallax(int32_t xPercent, int32_t yPercent) {
  for (auto& picture : m_framePictures) {
    picture->SetParallax(xPercent, yPercent);
  }
}

// ---- TGAnimation ----

TGAnimation::TGAnimation(const TNarravelleObject& activeRow, const TNarravelleObject& dataAnimation)
    : TCAnimation(activeRow, dataAnimation) {
  m_dataAnimation.GetLinkedObjects(kAnimationFieldFrameRecords, 0, m_frameRows);
  m_ownerObject = m_dataAnimation.GetParent();
  if (m_ownerObject.GetId().tableId == kTableOutfits) {
    m_ownerObject = m_ownerObject.GetParent();
  }
}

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
  g_removalPending = true;
}

void TGAnimation::Start(bool reverse, int16_t sizePercent) {
  TCAnimation::Start(reverse, sizePercent);
  CallHandler(StartedHandler(), this);
}

bool TGAnimation::IsLastLoop() const {
  return !IsPreloaded() && GetInt(kActiveAnimationFieldLoopsLeft) == 1 && GetInt(kActiveAnimationFieldFrame) != -1 &&
         !HasRandomPause();
}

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
    m_modelInstance->Render(double(m_stopwatch.GetElapsed()));
    m_currentFrame = kModelPictureShown;
  }
  TPictureIO* current = GetCurrentPicture();
  if (current == nullptr) {
    return;
  }
  const TPoint saved = current->GetPosition();
  const TPoint position = GetDrawPosition();
  const int16_t size = int16_t(std::clamp<int32_t>(GetInt(kActiveAnimationFieldSize), INT16_MIN, INT16_MAX));
  current->SetPosition(position, size);
  current->Draw(alpha, colour);
  // The position goes back; the scale stays at the size percent.
  current->SetPosition(saved, -1);
}

void TGAnimation::PrepareForSave() {
  if (!IsPreloaded() && (!GetBool(kActiveAnimationFieldActive) || !GetBool(kActiveAnimationFieldStartedOnRequest))) {
    SetExcludedFromSave(true);
    return;
  }
  TStopwatch elapsed = m_stopwatch;
  if (m_suspended) {
    elapsed.ShiftStart(MenuStopwatch().GetElapsed());
  }
  SetInt(kActiveAnimationFieldElapsed, int32_t(std::clamp<int64_t>(elapsed.GetElapsed(), INT32_MIN, INT32_MAX)),
         kSetModeChanged);
  SetExcludedFromSave(false);
}

void TGAnimation::RestoreAfterLoad() {
  m_stopwatch.Restart();
  // A stored time below zero counts as none.
  m_stopwatch.ShiftStart(-std::max(0, GetInt(kActiveAnimationFieldElapsed)));
  // A stored range is kept inside the frames, as a script's change is.
  const int32_t count = GetFrameCount();
  if (count > 0) {
    for (int32_t field : {kActiveAnimationFieldFirstFrame, kActiveAnimationFieldLastFrame}) {
      SetInt(field, std::clamp(GetInt(field), 1, count), kQuiet);
    }
  }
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

void TGAnimation::Resume() {
  if (!m_suspended) {
    return;
  }
  m_suspended = false;
  if (Tracing()) {
    wxLogMessage("%s", Describe(*this));
  }
  m_stopwatch.ShiftStart(MenuStopwatch().GetElapsed());
  if (m_stopwatch.GetElapsed() < 0) {
    m_stopwatch.Restart();
  }
}

void TGAnimation::ReleaseOwners() {
  // A copy: an owner may let go of other animations while it is told.
  const std::vector<TAnimationOwner*> owners = std::move(m_owners);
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

THAnimation::~THAnimation() { UnregisterEventHandler(this); }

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
    TListUse use;
    Start(false, 100);
    if (!IsRemoved()) {
      Update();
    }
  } else if (fieldId == kActiveAnimationFieldFirstFrame || fieldId == kActiveAnimationFieldLastFrame) {
    // Without frame pictures there is no range to keep the value in.
    const int32_t count = GetFrameCount();
    if (count > 0) {
      SetInt(fieldId, std::clamp(GetInt(fieldId), 1, count), kQuiet);
    }
  }
}

// ---- The list ----

std::vector<TGAnimation*> GetRunningAnimations() {
  std::vector<TGAnimation*> result;
  for (const auto& animation : RunningAnimations()) {
    if (!animation->IsRemoved()) {
      result.push_back(animation.get());
    }
  }
  return result;
}

TGAnimation* StartAnimation(const TNarravelleObject& dataAnimation, TAnimationOwner* owner, bool reverse,
                            int32_t sizePercent) {
  if (dataAnimation.IsEmpty()) {
    return nullptr;
  }
  const TTAnimation data(&dataAnimation);
  if (data.GetListCount(kAnimationFieldFrames) <= 0 && !data.HasModel()) {
    if (Tracing()) {
      wxLogWarning("Animation has no frames: \"%s\" (Id: %d)", data.GetName(), data.GetId().objectId);
    }
    return nullptr;
  }
  const int16_t size = int16_t(std::clamp<int32_t>(sizePercent, INT16_MIN, INT16_MAX));
  TListUse use;
  TGAnimation* animation = FindEntry(dataAnimation);
  if (animation == nullptr) {
    TNarravelle* container = dataAnimation.GetOwner();
    if (container == nullptr) {
      return nullptr;
    }
    const TNarravelleObject row = container->CreateSaveGameObject(kTableActiveAnimations, dataAnimation);
    if (row.IsEmpty()) {
      wxLogWarning("Animation not added because its running state could not be made: \"%s\" (data id: %d)",
                   data.GetName(), data.GetId().objectId);
      return nullptr;
    }
    // Listed with its owner before "animationStarted" is sent, so that a
    // handler starting or stopping the same row finds this entry.
    RunningAnimations().push_back(std::make_unique<THAnimation>(row, dataAnimation));
    animation = RunningAnimations().back().get();
    animation->AddOwner(owner);
    if (Tracing()) {
      wxLogMessage("Animation added: \"%s\" (active id: %d, data id: %d)", data.GetName(), row.GetId().objectId,
                   data.GetId().objectId);
    }
    animation->Start(reverse, size);
    if (!animation->IsRemoved()) {
      animation->LoadPictures();
      animation->Update();
    }
  } else {
    if (animation->IsPreloaded()) {
      if (animation->GetBool(kActiveAnimationFieldActive)) {
        if (Tracing()) {
          wxLogMessage("Preloaded animation is already running: %s", Describe(*animation));
        }
      } else {
        if (Tracing()) {
          wxLogMessage("Showing preloaded animation: %s", Describe(*animation));
        }
        animation->AddOwner(owner);
        animation->Start(reverse, size);
        if (!animation->IsRemoved()) {
          animation->Update();
        }
      }
    } else if (!animation->GetBool(kActiveAnimationFieldActive)) {
      // It ended in this frame and waits for its removal.
      return nullptr;
    } else if (Tracing()) {
      wxLogMessage("Animation is already running: %s", Describe(*animation));
    }
    animation->AddOwner(owner);
  }
  // A handler may have stopped it; it goes when this call ends.
  return animation->IsRemoved() ? nullptr : animation;
}

void PreloadAnimation(const TNarravelleObject& dataAnimation) {
  if (dataAnimation.IsEmpty()) {
    return;
  }
  if (TGAnimation* animation = FindEntry(dataAnimation)) {
    if (Tracing()) {
      wxLogMessage("Already existing animation preloaded: \"%s\" (Id: %d)", dataAnimation.GetName(),
                   dataAnimation.GetId().objectId);
    }
    animation->SetBool(kActiveAnimationFieldPreloaded, true, kQuiet);
    return;
  }
  if (Tracing()) {
    wxLogMessage("Animation preloaded: \"%s\" (id: %d)", dataAnimation.GetName(), dataAnimation.GetId().objectId);
  }
  TNarravelle* container = dataAnimation.GetOwner();
  if (container == nullptr) {
    return;
  }
  const TNarravelleObject row = container->CreateSaveGameObject(kTableActiveAnimations, dataAnimation);
  if (row.IsEmpty()) {
    return;
  }
  auto animation = std::make_unique<TGAnimation>(row, dataAnimation);
  animation->SetBool(kActiveAnimationFieldPreloaded, true, kQuiet);
  animation->SetBool(kActiveAnimationFieldActive, false, kQuiet);
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (graphics != nullptr && graphics->GetPreloadQueue() != nullptr) {
    std::vector<TPictureIO*> pictures;
    for (const auto& picture : animation->GetFramePictures()) {
      pictures.push_back(picture.get());
    }
    graphics->GetPreloadQueue()->AddRequests(pictures);
  }
  RunningAnimations().push_back(std::move(animation));
}

void UnloadAnimation(const TNarravelleObject& dataAnimation) {
  if (dataAnimation.IsEmpty()) {
    return;
  }
  TGAnimation* animation = FindEntry(dataAnimation);
  if (animation == nullptr) {
    if (Tracing()) {
      wxLogMessage("Animation could not be unloaded because it is not preloaded: \"%s\" (id: %d)",
                   dataAnimation.GetName(), dataAnimation.GetId().objectId);
    }
    return;
  }
  if (!animation->IsPreloaded()) {
    return;
  }
  if (Tracing()) {
    wxLogMessage("Animation unloaded: \"%s\" (id: %d)", dataAnimation.GetName(), dataAnimation.GetId().objectId);
  }
  TListUse use;
  Remove(animation);
}

void StopAnimation(const TNarravelleObject& dataAnimation) {
  if (TGAnimation* animation = FindEntry(dataAnimation)) {
    RemoveRunningAnimation(animation, dataAnimation);
  } else if (Tracing()) {
    wxLogMessage("Cannot hide animation \"%s\" (Id: %d) because it is not running.", dataAnimation.GetName(),
                 dataAnimation.GetId().objectId);
  }
}

void HideAnimation(TGAnimation* animation, TAnimationOwner* owner) {
  const auto& animations = RunningAnimations();
  const bool listed = animation != nullptr && std::any_of(animations.begin(), animations.end(), [&](const auto& entry) {
                        return entry.get() == animation && !entry->IsRemoved();
                      });
  if (!listed) {
    if (Tracing() && animation != nullptr) {
      wxLogMessage("Cannot hide animation \"%s\" (id: %d) because it is not running.",
                   animation->GetDataAnimation().GetName(), animation->GetDataAnimation().GetId().objectId);
    }
    return;
  }
  animation->RemoveOwner(owner);
  if (animation->GetOwners().empty()) {
    RemoveRunningAnimation(animation, animation->GetDataAnimation());
  } else if (Tracing()) {
    wxLogMessage("Animation \"%s\" (id: %d) not hidden because there are still other owners of this animation.",
                 animation->GetDataAnimation().GetName(), animation->GetDataAnimation().GetId().objectId);
  }
}

void RemoveRunningAnimation(TGAnimation* animation, const TNarravelleObject& dataAnimation) {
  if (animation == nullptr || animation->IsRemoved() || animation->IsStopping()) {
    return;
  }
  TListUse use;
  animation->SetBool(kActiveAnimationFieldActive, false, kQuiet);
  animation->SetStopping(true);
  CallHandler(StoppedHandler(), animation);
  animation->SetStopping(false);
  if (animation->IsRemoved()) {
    // The handler removed it already.
    return;
  }
  if (animation->IsPreloaded()) {
    if (Tracing()) {
      wxLogMessage("Preloaded animation hidden: \"%s\" (Id: %d)", dataAnimation.GetName(),
                   dataAnimation.GetId().objectId);
    }
    animation->ReleaseOwners();
    return;
  }
  if (Tracing()) {
    wxLogMessage("Animation removed: %s", Describe(*animation));
  }
  // The end action belongs only to an animation that ends by itself.
  Remove(animation);
}

void UpdateRunningAnimations() {
  TListUse use;
  auto& animations = RunningAnimations();
  // By index: handlers may append while the list is walked.
  for (size_t i = 0; i < animations.size(); ++i) {
    TGAnimation* animation = animations[i].get();
    if (animation->IsRemoved() || animation->IsSuspended() || !animation->GetBool(kActiveAnimationFieldActive)) {
      continue;
    }
    if (animation->Update()) {
      continue;
    }
    if (animation->IsPreloaded()) {
      animation->ReleaseOwners();
    }
    const TNarravelleObject endAction = animation->GetDataAnimation().GetLinkedObject(kAnimationFieldEndAction);
    if (!endAction.IsEmpty()) {
      StartAction(endAction);
    }
    animation->SetStopping(true);
    CallHandler(StoppedHandler(), animation);
    animation->SetStopping(false);
  }
  for (const auto& animation : animations) {
    if (!animation->GetBool(kActiveAnimationFieldActive) && !animation->IsRemoved() && !animation->IsPreloaded()) {
      animation->MarkRemoved();
    }
  }
}

void SuspendRunningAnimations() {
  if (Tracing()) {
    wxLogMessage("The following animations are stopped because changing from scene to a menu:");
  }
  for (const auto& animation : RunningAnimations()) {
    if (animation->IsRemoved()) {
      continue;
    }
    const TNarravelleObject scene = animation->GetDataAnimation().GetParent().GetParent();
    if (scene.GetId().tableId == kTableScenes && scene.GetBool(kSceneFieldIsMenu)) {
      // Animations of a menu scene's elements keep running.
      continue;
    }
    animation->SetSuspended(true);
    if (Tracing()) {
      wxLogMessage("%s", Describe(*animation));
    }
  }
  if (Tracing()) {
    wxLogMessage("---end of stopped animations---");
  }
}

void ResumeRunningAnimations() {
  if (Tracing()) {
    wxLogMessage("The following animations are continued because changing from menu to a scene:");
  }
  for (const auto& animation : RunningAnimations()) {
    if (!animation->IsRemoved()) {
      animation->Resume();
    }
  }
  if (Tracing()) {
    wxLogMessage("---end of continued animations---");
  }
}

void PrepareRunningAnimationsForSave() {
  for (const auto& animation : RunningAnimations()) {
    if (!animation->IsRemoved()) {
      animation->PrepareForSave();
    } else if (!animation->IsEmpty()) {
      animation->SetExcludedFromSave(true);
    }
  }
}

void LoadRunningAnimations() {
  ClearRunningAnimations();
  TNarravelleGame* game = g_GameControl != nullptr ? g_GameControl->GetGame() : nullptr;
  if (game == nullptr) {
    return;
  }
  TObjectList rows;
  game->GetObjects(kTableActiveAnimations, rows, false);
  for (const auto& rowEntry : rows) {
    const TNarravelleObject& row = *rowEntry;
    // Rows of the animations being cleared while a walk holds them.
    if (std::any_of(RunningAnimations().begin(), RunningAnimations().end(),
                    [&](const auto& entry) { return *entry == row; })) {
      continue;
    }
    const TNarravelleObject data = row.GetLinkedObject(kActiveAnimationFieldAnimation);
    if (data.IsEmpty()) {
      if (Tracing()) {
        wxLogMessage("Failed to load animation: \"%s\" (active id: %d). Could not find original animation.",
                     row.GetName(), row.GetId().objectId);
      }
      continue;
    }
    auto animation = std::make_unique<THAnimation>(row, data);
    animation->RestoreAfterLoad();
    if (Tracing()) {
      wxLogMessage("Animation loaded: %s", Describe(*animation));
    }
    RunningAnimations().push_back(std::move(animation));
  }
}

void ClearRunningAnimations() {
  TListUse use;
  for (const auto& animation : RunningAnimations()) {
    animation->MarkRemoved();
  }
}

TGAnimation* FindRunningAnimation(const TNarravelleObject& dataAnimation) { return FindEntry(dataAnimation); }

bool IsAnimationRunning(const TNarravelleObject& dataAnimation) {
  const TGAnimation* animation = FindEntry(dataAnimation);
  return animation != nullptr && animation->GetBool(kActiveAnimationFieldActive);
}

void AttachRunningAnimationsToOwner(TManagedObject* element) {
  if (element == nullptr || element->IsEmpty()) {
    return;
  }
  TListUse use;
  auto& animations = RunningAnimations();
  // By index: attaching may hide the element's former animation.
  for (size_t i = 0; i < animations.size(); ++i) {
    TGAnimation* animation = animations[i].get();
    if (animation == nullptr || animation->IsRemoved() || !animation->GetBool(kActiveAnimationFieldActive) ||
        animation->GetOwnerObject() != *element || animation->HasOwner(element)) {
      continue;
    }
    animation->AddOwner(element);
    element->AttachAnimation(animation);
  }
}

void SetAnimationStartedHandler(const wxString& name) { StartedHandler() = name; }

void SetAnimationStoppedHandler(const wxString& name) { StoppedHandler() = name; }
