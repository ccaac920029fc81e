// The frame stepper: one animation's frame pictures or model and its per-frame stepping on its running row.
#include "world/c_animation.h"

#include "graphics/model.h"
#include "graphics/picture_io.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <wx/log.h>

namespace {

constexpr int32_t kQuiet = kSetModeQuiet;

}  // namespace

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
  const int32_t frame = index < 0 ? -1 : ClampToInt32(index);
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
           ClampToInt32(int64_t(GetInt(kActiveAnimationFieldRandomFrameCount)) + 1), kQuiet);
  } else {
    index = GetBool(kActiveAnimationFieldBackwards) ? int64_t(current) - 1 : int64_t(current) + 1;
  }
  const int32_t frame = ClampToInt32(index);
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
  return TPoint(ClampToInt32(x + position.x), ClampToInt32(y + position.y));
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
