// The cursor control: the game's cursors and their commands, choosing the shown cursor animation, the dragged item and
// painting it at the mouse.
#include "app/cursor_control.h"

#include "graphics/picture_io.h"
#include "schema/field_ids.h"
#include "world/command_state.h"
#include "world/game_control_interface.h"
#include "world/m_object.h"
#include "world/running_animations.h"

#include <algorithm>

namespace {

// Keeps the registered cursors in a list, with an index for the current one, and holds at most one
// running animation or one item to draw at the mouse. Cursors must be added first, then their
// commands, then one selected, because each AddCursor leaves none current. SelectCursor and the
// two show methods all end in ShowCursor, which lets go of the old animation and starts the new
// one. Paint and GetActionTextPosition look at the item first and at the animation only without
// one. The animation pointer is not owned, so ReleaseAnimation clears it when the animation goes.
int32_t Saturate(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The cursor animation of the link field, set to loop endlessly and named
// after the cursor.
TNarravelleObject PrepareAnimation(const TNarravelleObject& cursor, int32_t field, const char* suffix) {
  TNarravelleObject animation = cursor.GetLinkedObject(field);
  // A cursor without this link still gets its entry, with an empty animation object in that place.
  if (animation.IsEmpty()) {
    return animation;
  }
  animation.SetInt(kAnimationFieldLoops, 0, kSetModeQuiet);
  animation.SetName(cursor.GetName() + suffix);
  PreloadAnimation(animation);
  return animation;
}

}  // namespace

TCursorControl::TCursorControl() = default;

TCursorControl::~TCursorControl() { Clear(); }

void TCursorControl::Clear() {
  m_item.reset();
  // Let go first: an unload may be swept later, and it must not tell a
  // control that is gone.
  if (m_animation != nullptr) {
    m_animation->RemoveOwner(this);
    m_animation = nullptr;
  }
  for (const auto& entry : m_cursors) {
    UnloadAnimation(entry->activeAnimation);
    UnloadAnimation(entry->inactiveAnimation);
  }
  m_cursors.clear();
  // With the list empty, 0 equals its size, which means no current cursor.
  m_current = 0;
}

void TCursorControl::AddCursor(const TNarravelleObject& cursor) {
  if (cursor.IsEmpty()) {
    return;
  }
  const int32_t id = cursor.GetId().objectId;
  const bool known =
      std::any_of(m_cursors.begin(), m_cursors.end(), [id](const auto& entry) { return entry->cursorId == id; });
  if (!known) {
    auto entry = std::make_unique<TCursorEntry>();
    entry->cursorId = id;
    entry->activeAnimation = PrepareAnimation(cursor, kCursorFieldFirstAnimation, " (active)");
    entry->inactiveAnimation = PrepareAnimation(cursor, kCursorFieldSecondAnimation, " (inactive)");
    m_cursors.push_back(std::move(entry));
  }
  // Needed after each addition, since "none" is the list's size: with two cursors none is 2, and
  // once a third is added an unchanged 2 would name the new cursor.
  m_current = m_cursors.size();
}

void TCursorControl::AddCommandToCursor(int32_t cursorId, int32_t commandId) {
  for (const auto& entry : m_cursors) {
    if (entry->cursorId == cursorId) {
      // The order of registration matters when two cursors list the same command: SelectCursor
      // takes the earlier one.
      entry->commandIds.push_back(commandId);
      return;
    }
  }
}

void TCursorControl::SelectCursor(bool active, int32_t key, bool byCursorId) {
  m_current = m_cursors.size();
  const auto found = std::find_if(m_cursors.begin(), m_cursors.end(), [key, byCursorId](const auto& entry) {
    return byCursorId ? entry->cursorId == key
                      : std::find(entry->commandIds.begin(), entry->commandIds.end(), key) != entry->commandIds.end();
  });
  if (found == m_cursors.end()) {
    return;
  }
  if (m_animation != nullptr) {
    // Stopped for every owner: selecting the shown cursor again restarts it.
    const TNarravelleObject data = m_animation->GetDataAnimation();
    // The row is fetched before the pointer is dropped, and the pointer is dropped before the
    // stop, so ShowCursor below finds no old animation to hide.
    m_animation = nullptr;
    StopAnimation(data);
  }
  m_current = size_t(found - m_cursors.begin());
  // The opposite state first, so that the show step always starts the
  // animation.
  (*found)->active = !active;
  ShowCursor(active);
}

void TCursorControl::ShowActiveCursor() { ShowCursor(true); }

void TCursorControl::ShowInactiveCursor() { ShowCursor(false); }

void TCursorControl::ShowCursor(bool active) {
  if (m_current >= m_cursors.size()) {
    return;
  }
  TCursorEntry& entry = *m_cursors[m_current];
  // The game control asks for a state in every update; without this test the animation would start
  // anew each time.
  if (entry.active == active) {
    return;
  }
  entry.active = active;
  // Must come before the start, which overwrites the pointer; the old animation would otherwise
  // keep this control as an owner.
  HideRunningAnimation();
  m_animation = StartAnimation(active ? entry.activeAnimation : entry.inactiveAnimation, this, false, 100);
}

bool TCursorControl::IsActive() const {
  const TCursorEntry* current = GetCurrentCursor();
  return current != nullptr && current->active;
}

void TCursorControl::HideRunningAnimation() {
  if (m_animation == nullptr) {
    return;
  }
  TGAnimation* animation = m_animation;
  // Cleared before the call, so a ReleaseAnimation arriving while the animation is being hidden
  // finds nothing left to clear.
  m_animation = nullptr;
  HideAnimation(animation, this);
}

void TCursorControl::SetItem(const TNarravelleObject& item) {
  m_item.reset();
  if (!item.IsEmpty()) {
    // The still picture, unless the item has none.
    m_item = std::make_unique<TGItem>(item, false);
  }
}

void TCursorControl::ClearItem() {
  if (m_item == nullptr) {
    return;
  }
  m_item.reset();
  if (g_GameControl != nullptr && g_GameControl->GetCommandState().HasHoveredTarget()) {
    ShowActiveCursor();
  } else {
    ShowInactiveCursor();
  }
}

void TCursorControl::ReleaseAnimation(TGAnimation* animation) {
  // A notice about an earlier animation must not drop the one shown now.
  if (animation == m_animation) {
    m_animation = nullptr;
  }
}

void TCursorControl::Paint() {
  if (m_item != nullptr) {
    m_item->SetPosition(m_position);
    m_item->Draw();
  } else if (m_animation != nullptr) {
    m_animation->SetPositionAndSize(m_position, -1);
    m_animation->Draw(1.0f, uint32_t(-1), -1);
  }
}

TPoint TCursorControl::GetActionTextPosition() {
  if (m_item != nullptr) {
    return m_item->GetHotSpot();
  }
  TPoint position = m_position;
  if (m_animation != nullptr && m_animation->HasFramePicture()) {
    TPictureIO* picture = m_animation->GetCurrentPicture();
    picture->EnsureTexture(false);
    const TPoint offset = m_animation->GetDataAnimation().GetPoint(kAnimationFieldOffset);
    // Added in 64 bits and clamped, so extreme values cannot wrap. With the mouse at x 100, a
    // picture 32 wide and an offset of 5, the text begins at 127; y stays the mouse's.
    position.x = Saturate(int64_t(position.x) + picture->GetScaledWidth() - offset.x);
  }
  return position;
}
