// The frame stepper: one animation's frame pictures or model and its per-frame stepping on its running row.
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/stopwatch.h"
#include "schema/record_classes.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

class TModelInstance;
class TPictureIO;

// One animation while it plays: the frame pictures of an Animations row and
// the per-frame stepping. Every value that a savegame keeps or a script may
// change lives in the ActiveAnimations row this is a handle on (which it
// deletes when it goes); the members hold only what can be rebuilt. Its own
// writes to the row use set mode 2, so its row's handler sees only changes
// made by others.
class TCAnimation : public TSAnimation {
 public:
  TCAnimation(const TNarravelleObject& activeRow, const TNarravelleObject& dataAnimation);
  ~TCAnimation() override;
  TCAnimation(const TCAnimation&) = delete;
  TCAnimation& operator=(const TCAnimation&) = delete;

  virtual void Start(bool reverse, int16_t sizePercent);
  virtual bool IsLastLoop() const;
  // After every change of the frame index by the stepping, with the new
  // index; answers whether it started something that may have changed the
  // row (an action), so that the step reads the row again.
  virtual bool OnFrameChanged(int32_t) { return false; }
  virtual int32_t GetLoopsLeft() const;
  virtual bool IsRandomPauseEnabled() const { return true; }

  // Advances by the time elapsed: at most one frame step per call. Answers
  // whether the animation is active afterwards.
  bool Update();
  void SetFirstFrame();
  void SetNextFrame();
  bool IsPastEnd() const;

  const TTAnimation& GetDataAnimation() const { return m_dataAnimation; }
  TPictureIO* GetCurrentPicture() const {
    if (m_currentFrame < 0) {
      return nullptr;
    }
    return m_modelInstance != nullptr ? m_modelPicture : m_framePictures[size_t(m_currentFrame)].get();
  }
  bool HasFramePicture() const;
  // An outfit animation played by a 3D model: no frames, no stepping; the
  // model is rendered into its picture at draw time.
  bool IsModelAnimation() const { return m_modelInstance != nullptr; }
  TModelInstance* GetModelInstance() const { return m_modelInstance; }
  void SetPositionAndSize(const TPoint& position, int16_t sizePercent);
  // The top-left corner of the current picture; (0, 0) without one.
  TPoint GetDrawPosition();
  bool HasRandomPause() const;
  bool IsMarked() const;
  bool IsPreloaded() const;
  void SetStartedOnRequest(bool flag);
  void LoadPictures();
  void UnloadPictures();
  void SetParallax(int32_t xPercent, int32_t yPercent);

  bool IsSuspended() const { return m_suspended; }
  void SetSuspended(bool suspended) { m_suspended = suspended; }
  const std::vector<std::unique_ptr<TPictureIO>>& GetFramePictures() const { return m_framePictures; }
  int32_t GetFrameCount() const { return int32_t(m_framePictures.size()); }
  TStopwatch& GetStopwatch() { return m_stopwatch; }

 protected:
  // The played range, 1-based, in 64 bits so that stored values of any size
  // cannot overflow: first := min(644, 645), last := 645.
  void GetRange(int64_t& first, int64_t& last) const;

  // What a step reads of the range and the replay mode: a step reads them
  // once and again only after a frame's action may have changed them.
  struct TStepRange {
    int64_t first = 0;
    int64_t last = 0;
    bool random = false;
  };
  TStepRange GetStepRange() const;
  // The steps on a known range; each answers what OnFrameChanged answered.
  bool SetFirstFrame(const TStepRange& range);
  bool SetNextFrame(const TStepRange& range, int32_t current);
  // `position` is the frame index, or the frames shown in a random run.
  static bool IsPastEnd(const TStepRange& range, int64_t position);

  // The current index of a model animation that shows its picture: it has
  // no frame pictures, so any index at or above 0 means the model picture.
  static constexpr int32_t kModelPictureShown = 0;

  TTAnimation m_dataAnimation;
  std::vector<std::unique_ptr<TPictureIO>> m_framePictures;
  // The index of the picture shown, -1 for none; an index rather than the
  // picture, so that stepping does not touch the picture list.
  int32_t m_currentFrame = -1;
  // The picture the model instance renders into; both belong to the model
  // cache, which the destructor gives the instance back to.
  TPictureIO* m_modelPicture = nullptr;
  TModelInstance* m_modelInstance = nullptr;
  wxString m_modelName;
  bool m_suspended = true;
  TStopwatch m_stopwatch;
  // The frame index shown before the current step; -1 after a pause or start.
  int32_t m_lastShown = -1;
};
