// The control that draws the game's mouse cursor (TCursorControl) and its cursors.
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "graphics/paint_control.h"
#include "world/g_animation.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

class TGItem;

// One cursor of the game (a Cursors row): its two looping animations, which
// of them is shown, and the commands whose cursor it is.
struct TCursorEntry {
  TNarravelleObject activeAnimation;
  TNarravelleObject inactiveAnimation;
  bool active = false;
  std::vector<int32_t> commandIds;
  int32_t cursorId = -1;
};

// Draws the game's mouse cursor: the active or inactive animation of the
// current cursor, or the picture of the dragged item in its place, at the
// mouse position. Owned by the master control; its visible flag says whether
// it is drawn at all. The running animation belongs to the running-animations
// list, which tells the control, as its owner, when it goes. Main thread only.
class TCursorControl : public TPaintControl, public TAnimationOwner {
 public:
  TCursorControl();
  ~TCursorControl() override;

  // Lets go of the item and of every cursor's animations and forgets the
  // cursors; the control is as new afterwards.
  void Clear();

  // Registers the cursor of a Cursors row once (a second row with the same
  // id is ignored); its animations loop endlessly and are preloaded.
  // Afterwards no cursor is current.
  void AddCursor(const TNarravelleObject& cursor);
  // The command (a Buttons row id) shows the cursor; nothing for an unknown
  // cursor id.
  void AddCommandToCursor(int32_t cursorId, int32_t commandId);
  // Makes current the cursor of the id (byCursorId) or the first cursor that
  // lists the command id, and shows its active or inactive animation from
  // its start. An unknown key leaves no cursor current while the old
  // animation keeps being drawn.
  void SelectCursor(bool active, int32_t key, bool byCursorId);
  void SelectCursorKeepState(int32_t key, bool byCursorId) { SelectCursor(IsActive(), key, byCursorId); }
  // Switch the current cursor's animation; nothing without a current cursor
  // or when it shows that one already.
  void ShowActiveCursor();
  void ShowInactiveCursor();
  bool IsActive() const;

  // The item of the row hangs at the cursor in place of the cursor; an empty
  // row only takes the hanging item away.
  void SetItem(const TNarravelleObject& item);
  // Takes the item away and shows the cursor the hovered element asks for;
  // nothing without an item.
  void ClearItem();
  bool HasItem() const { return m_item != nullptr; }
  TGItem* GetItem() const { return m_item.get(); }

  // Game-screen coordinates.
  void SetPosition(int32_t x, int32_t y) { m_position = TPoint(x, y); }
  const TPoint& GetPosition() const { return m_position; }
  void Paint() override;
  // Where the action text begins when it follows the cursor: the item's hot
  // spot, or the right edge of the cursor picture.
  TPoint GetActionTextPosition();

  const std::vector<std::unique_ptr<TCursorEntry>>& GetCursors() const { return m_cursors; }
  // The current cursor; null when none.
  const TCursorEntry* GetCurrentCursor() const {
    return m_current < m_cursors.size() ? m_cursors[m_current].get() : nullptr;
  }
  TGAnimation* GetRunningAnimation() const { return m_animation; }

  void ReleaseAnimation(TGAnimation* animation) override;
  wxString GetOwnerName() const override { return "cursor"; }
  TObjectId GetOwnerLink() const override { return TObjectId(-1, -1); }

 private:
  // Lets go of the running animation without stopping it for other owners.
  void HideRunningAnimation();
  void ShowCursor(bool active);

  std::vector<std::unique_ptr<TCursorEntry>> m_cursors;
  // An index into m_cursors; the list's size means none.
  size_t m_current = 0;
  TPoint m_position;
  TGAnimation* m_animation = nullptr;
  std::unique_ptr<TGItem> m_item;
};
