// The running-animations list: every playing or preloaded animation, with starting, stopping and saving them.
#pragma once

#include "data/narravelle_object.h"
#include "world/g_animation.h"

#include <cstdint>
#include <vector>

class TManagedObject;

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

// Held by every walk over the list and by every operation on an entry that
// may run a script; entries removed meanwhile are freed when the last use
// ends, so that no caller up the stack holds a freed animation.
class TRunningAnimationsUse {
 public:
  TRunningAnimationsUse();
  ~TRunningAnimationsUse();
  TRunningAnimationsUse(const TRunningAnimationsUse&) = delete;
  TRunningAnimationsUse& operator=(const TRunningAnimationsUse&) = delete;
};

// An entry was marked removed (TGAnimation::MarkRemoved): the end of the
// last use frees it.
void NoteRunningAnimationRemoved();
