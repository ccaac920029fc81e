// A running animation: its owners, the sounds and actions of its frames, drawing, savegame state and its events.
#pragma once

#include "data/data_group.h"
#include "data/narravelle_object.h"
#include "world/c_animation.h"

#include <cstdint>
#include <vector>

#include <wx/string.h>

class TGAnimation;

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
  // Sends "animationStopped"; while its handler runs, the animation is
  // stopping and stopping it again does nothing.
  void SendStopped();
  bool IsStopping() const { return m_stopping; }
  // The names and ids of the animation, for trace lines.
  wxString Describe() const;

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

// The global functions of the game's scripts that the animations' events
// call: "animationStarted" and "animationStopped"; an empty name calls none.
void SetAnimationStartedHandler(const wxString& name);
void SetAnimationStoppedHandler(const wxString& name);
