#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "data/data_group.h"
#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/stopwatch.h"
#include "schema/record_classes.h"

class TGAnimation;
class TManagedObject;
class TModelInstance;
class TPictureIO;

// What shows an animation: a managed element or the cursor control. The
// running-animations list tells it when the animation lets it go; the
// listings name it.
class TAnimationOwner {
 public:
  virtual ~TAnimationOwner() = default;
  // The animation no longer plays for this owner (it ended, was hidden or
  // goes); the owner drops its pointer.
  virtual void ReleaseAnimation(TGAnimation* animation) = 0;
  virtual wxString GetOwnerName() const = 0;
  // The owner's data row; (-1, -1) when it has none.
  virtual TObjectId GetOwnerLink() const = 0;
};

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

// A running animation with its owners, the sounds and actions bound to its
// frames, drawing and savegame state. Owned by the running-animations list;
// owners are borrowed.
class TGAnimation : public TCAnimation {
 public:
  TGAnimation(const TNarravelleObject& activeRow, const TNarravelleObject& dataAnimation);
  ~TGAnimation() override;

  // Starts and sends "animationStarted".
  void Start(bool reverse, int16_t sizePercent) override;
  bool IsLastLoop() const override;
  bool OnFrameChanged(int32_t frame) override;

  void Draw(float alpha, uint32_t colour, int32_t modelDirection);
  void PrepareForSave();
  void RestoreAfterLoad();
  void Resume();
  void ReleaseOwners();
  void RemoveOwner(TAnimationOwner* owner);
  void AddOwner(TAnimationOwner* owner);
  bool HasOwner(const TAnimationOwner* owner) const;
  const std::vector<TAnimationOwner*>& GetOwners() const { return m_owners; }
  // The data row the animation belongs to: the data animation's parent, or
  // the character of an outfit.
  const TNarravelleObject& GetOwnerObject() const { return m_ownerObject; }

  // Taken out of the list: it is freed when no walk over the list holds it.
  bool IsRemoved() const { return m_removed; }
  void MarkRemoved();
  // Its "animationStopped" handler runs: stopping it again does nothing.
  bool IsStopping() const { return m_stopping; }
  void SetStopping(bool stopping) { m_stopping = stopping; }

 private:
  // What every step reads first, side by side: the frame rows and the flags.
  TObjectList m_frameRows;
  bool m_removed = false;
  bool m_stopping = false;
  std::vector<TAnimationOwner*> m_owners;
  TNarravelleObject m_ownerObject;
};

// A running animation that reacts to changes of its row made by scripts,
// action parts and the console.
class THAnimation : public TGAnimation, public TEventHandlerInterface {
 public:
  THAnimation(const TNarravelleObject& activeRow, const TNarravelleObject& dataAnimation);
  ~THAnimation() override;

  void OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* relatedObject) override;
};

// The running-animations list: every playing or preloaded animation, in
// insertion order. It owns its entries. Scripts run from its events may start,
// stop, hide and unload animations, the handled one included: a removed entry
// is only marked and is freed once no walk over the list and no operation
// that calls a handler is in progress.
// The entries that are not removed, in list order.
std::vector<TGAnimation*> GetRunningAnimations();

TGAnimation* StartAnimation(const TNarravelleObject& dataAnimation, TAnimationOwner* owner, bool reverse,
                            int32_t sizePercent);
void PreloadAnimation(const TNarravelleObject& dataAnimation);
void UnloadAnimation(const TNarravelleObject& dataAnimation);
void StopAnimation(const TNarravelleObject& dataAnimation);
void HideAnimation(TGAnimation* animation, TAnimationOwner* owner);
void RemoveRunningAnimation(TGAnimation* animation, const TNarravelleObject& dataAnimation);
void UpdateRunningAnimations();
void SuspendRunningAnimations();
void ResumeRunningAnimations();
void PrepareRunningAnimationsForSave();
void LoadRunningAnimations();
void ClearRunningAnimations();
TGAnimation* FindRunningAnimation(const TNarravelleObject& dataAnimation);
bool IsAnimationRunning(const TNarravelleObject& dataAnimation);
// An element built while animations of its row already play: it becomes
// their owner (unless it is one already) and attaches each of them.
void AttachRunningAnimationsToOwner(TManagedObject* element);
void SetAnimationStartedHandler(const wxString& name);
void SetAnimationStoppedHandler(const wxString& name);
