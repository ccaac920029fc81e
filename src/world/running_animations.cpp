// The running-animations list: every playing or preloaded animation, with starting, stopping and saving them.
#include "world/running_animations.h"

#include "data/trace_flags.h"
#include "graphics/graphics_interface.h"
#include "graphics/picture_io.h"
#include "graphics/preload_queue.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/g_action.h"
#include "world/game_control_interface.h"
#include "world/managed_object.h"

#include <algorithm>
#include <climits>
#include <memory>

#include <wx/log.h>

namespace {

// Keeps one shared list that owns an entry for each animation being played or held preloaded, and
// starts, advances, suspends, saves and drops those entries. StartAnimation and PreloadAnimation
// look an entry up by its data row and append a new one if there is none. UpdateRunningAnimations
// advances the active ones and retires those that ended. Handlers run from here can call back in,
// so dropping an entry only marks it. Marked entries are freed when the last open
// TRunningAnimationsUse closes, so code that holds an entry across such a call must keep one open.
constexpr int32_t kQuiet = kSetModeQuiet;

// Never destroyed: an exit() while animations run must not delete them, and
// their rows with them, after the game's libraries have gone.
std::vector<std::unique_ptr<TGAnimation>>& RunningAnimations() {
  static auto& animations = *new std::vector<std::unique_ptr<TGAnimation>>;
  return animations;
}

bool Tracing() { return IsTracing(kTraceAnimations); }

// The uses in progress (TRunningAnimationsUse).
int32_t g_listUsers = 0;
// Whether an entry was marked since the last sweep: most walks remove none.
bool g_removalPending = false;

// Frees the marked entries in two steps. With A, B and C listed and B marked, B moves to the local
// list, the null it leaves is erased, and B is destroyed when the shared list already reads A, C.
void SweepRemoved() {
  if (!g_removalPending) {
    return;
  }
  // Cleared before the destructors run, so that a mark made while they run sets it again and is
  // picked up by a later sweep.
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

// Leaves the entry allocated and listed, so the caller's pointer stays good until the sweep. The
// active flag goes first, so a marked entry no longer counts as playing.
void Remove(TGAnimation* animation) {
  animation->SetBool(kActiveAnimationFieldActive, false, kQuiet);
  animation->MarkRemoved();
}

// Marked entries are passed over, so a data row whose old entry still waits for the sweep can get
// a fresh one. The pointer survives growth of the list, because the list holds pointers to entries
// and not the entries themselves.
TGAnimation* FindEntry(const TNarravelleObject& dataAnimation) {
  for (const auto& animation : RunningAnimations()) {
    if (!animation->IsRemoved() && animation->GetDataAnimation() == dataAnimation) {
      return animation.get();
    }
  }
  return nullptr;
}

}  // namespace

TRunningAnimationsUse::TRunningAnimationsUse() { ++g_listUsers; }

TRunningAnimationsUse::~TRunningAnimationsUse() {
  // Only the outermost use sweeps: with two nested uses the count drops from 2 to 1 and nothing is
  // freed yet.
  if (--g_listUsers == 0) {
    // Raised back to 1 during the sweep, so a use opened by a destructor goes to 2 and back to 1
    // and does not start a second sweep inside the first.
    ++g_listUsers;
    SweepRemoved();
    --g_listUsers;
  }
}

// Only notes that there is work. If no use is open, the entry stays listed until the next use
// closes.
void NoteRunningAnimationRemoved() { g_removalPending = true; }

// The result is a snapshot of plain pointers, including preloaded entries that are not playing.
// The list keeps ownership, so hold a TRunningAnimationsUse for as long as the pointers are used.
std::vector<TGAnimation*> GetRunningAnimations() {
  std::vector<TGAnimation*> result;
  for (const auto& animation : RunningAnimations()) {
    if (!animation->IsRemoved()) {
      result.push_back(animation.get());
    }
  }
  return result;
}

// Returns the entry for the data row, or null when nothing can be played or a handler stopped it
// at once. An entry that is already active just gains the owner: reverse and sizePercent matter
// only where Start is called.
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
  // Clamped before narrowing, since a plain cast would wrap: 40000 becomes 32767 and not a
  // negative size.
  const int16_t size = int16_t(std::clamp<int32_t>(sizePercent, INT16_MIN, INT16_MAX));
  // Start can run handlers that stop this very animation. The open use keeps the entry allocated
  // until the last check below.
  TRunningAnimationsUse use;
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
    // A handler may have stopped the entry during Start, in which case there is no point in
    // loading its pictures.
    if (!animation->IsRemoved()) {
      animation->LoadPictures();
      animation->Update();
    }
  } else {
    if (animation->IsPreloaded()) {
      if (animation->GetBool(kActiveAnimationFieldActive)) {
        if (Tracing()) {
          wxLogMessage("Preloaded animation is already running: %s", animation->Describe());
        }
      } else {
        if (Tracing()) {
          wxLogMessage("Showing preloaded animation: %s", animation->Describe());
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
      wxLogMessage("Animation is already running: %s", animation->Describe());
    }
    animation->AddOwner(owner);
  }
  // A handler may have stopped it; it goes when this call ends.
  return animation->IsRemoved() ? nullptr : animation;
}

// Lists an entry that is preloaded but not active, and without an owner. StartAnimation later
// finds it and shows it without creating another row.
void PreloadAnimation(const TNarravelleObject& dataAnimation) {
  if (dataAnimation.IsEmpty()) {
    return;
  }
  if (TGAnimation* animation = FindEntry(dataAnimation)) {
    if (Tracing()) {
      wxLogMessage("Already existing animation preloaded: \"%s\" (Id: %d)", dataAnimation.GetName(),
                   dataAnimation.GetId().objectId);
    }
    // Only the flag changes, so an animation that is playing goes on. When it ends, its entry is
    // now kept instead of dropped.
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
  // Inactive entries are skipped by UpdateRunningAnimations, and StartAnimation relies on this
  // flag to tell a waiting preload from one already on show.
  animation->SetBool(kActiveAnimationFieldActive, false, kQuiet);
  TGraphicsInterface* graphics = GetGraphicsInterface();
  // Without a graphics interface or a queue no pictures are requested, but the entry is listed all
  // the same.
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
  TRunningAnimationsUse use;
  // Goes straight to the mark, so no stopped notice is sent from here, even if the preloaded
  // animation is playing.
  Remove(animation);
}

// Stops the animation no matter how many owners it has, whereas HideAnimation waits for the last
// owner to let go.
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
  // With two owners, the first call only takes its owner off the list. The second leaves the list
  // empty and stops the animation.
  animation->RemoveOwner(owner);
  if (animation->GetOwners().empty()) {
    RemoveRunningAnimation(animation, animation->GetDataAnimation());
  } else if (Tracing()) {
    wxLogMessage("Animation \"%s\" (id: %d) not hidden because there are still other owners of this animation.",
                 animation->GetDataAnimation().GetName(), animation->GetDataAnimation().GetId().objectId);
  }
}

void RemoveRunningAnimation(TGAnimation* animation, const TNarravelleObject& dataAnimation) {
  // A stop requested again while the entry is already stopping ends here, which keeps a handler
  // from sending the notice twice.
  if (animation == nullptr || animation->IsRemoved() || animation->IsStopping()) {
    return;
  }
  TRunningAnimationsUse use;
  // Cleared before the notice, so a handler that asks IsAnimationRunning already gets false.
  animation->SetBool(kActiveAnimationFieldActive, false, kQuiet);
  animation->SendStopped();
  if (animation->IsRemoved()) {
    // The handler removed it already.
    return;
  }
  // A preloaded entry outlives the stop: it loses its owners but stays listed, ready to be shown
  // again.
  if (animation->IsPreloaded()) {
    if (Tracing()) {
      wxLogMessage("Preloaded animation hidden: \"%s\" (Id: %d)", dataAnimation.GetName(),
                   dataAnimation.GetId().objectId);
    }
    animation->ReleaseOwners();
    return;
  }
  if (Tracing()) {
    wxLogMessage("Animation removed: %s", animation->Describe());
  }
  // The end action belongs only to an animation that ends by itself.
  Remove(animation);
}

void UpdateRunningAnimations() {
  TRunningAnimationsUse use;
  auto& animations = RunningAnimations();
  // By index: handlers may append while the list is walked.
  for (size_t i = 0; i < animations.size(); ++i) {
    // The plain pointer is taken because an append may move the list's storage and invalidate a
    // reference into it. The entry itself does not move, and the open use keeps it from being
    // freed.
    TGAnimation* animation = animations[i].get();
    if (animation->IsRemoved() || animation->IsSuspended() || !animation->GetBool(kActiveAnimationFieldActive)) {
      continue;
    }
    // True means the animation goes on. The steps below are for one that has just ended by itself.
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
    animation->SendStopped();
  }
  // Marking waits until the walk is over. Until then a handler that starts an ended animation
  // again finds its inactive entry and gets null, instead of adding a second entry for the same
  // data row.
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
    // The menu field is read only once the grandparent is known to be a scene row, because the
    // parent chain may lead to another table.
    if (scene.GetId().tableId == kTableScenes && scene.GetBool(kSceneFieldIsMenu)) {
      // Animations of a menu scene's elements keep running.
      continue;
    }
    animation->SetSuspended(true);
    if (Tracing()) {
      wxLogMessage("%s", animation->Describe());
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
      // A marked entry can still be listed while a use is open. Its row is kept out of the save,
      // or loading would bring a stopped animation back.
      animation->SetExcludedFromSave(true);
    }
  }
}

void LoadRunningAnimations() {
  // The old entries are freed here unless an outer use is open. In that case they stay listed as
  // marked, and the loop below skips their rows.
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
      wxLogMessage("Animation loaded: %s", animation->Describe());
    }
    RunningAnimations().push_back(std::move(animation));
  }
}

// Marks preloaded entries as well, and sends no stopped notices from here. The entries are freed
// on return unless an outer use is open.
void ClearRunningAnimations() {
  TRunningAnimationsUse use;
  for (const auto& animation : RunningAnimations()) {
    animation->MarkRemoved();
  }
}

// Also finds entries that are preloaded but not playing. Use IsAnimationRunning to tell the two
// apart.
TGAnimation* FindRunningAnimation(const TNarravelleObject& dataAnimation) { return FindEntry(dataAnimation); }

bool IsAnimationRunning(const TNarravelleObject& dataAnimation) {
  const TGAnimation* animation = FindEntry(dataAnimation);
  return animation != nullptr && animation->GetBool(kActiveAnimationFieldActive);
}

// Ties active animations back to the element whose row they name as owner. Entries that already
// have the element as owner are skipped, so they are not attached twice.
void AttachRunningAnimationsToOwner(TManagedObject* element) {
  if (element == nullptr || element->IsEmpty()) {
    return;
  }
  TRunningAnimationsUse use;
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
