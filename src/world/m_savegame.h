// One savegame slot of a menu scene (TMSavegame) and its clickable area.
#pragma once

#include "data/geometry.h"
#include "world/managed_object.h"
#include "world/savegame_slot_view.h"

#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

class TBufferedProjectFileWriter;

// One savegame slot of a menu scene: its snapshot with the title below it,
// drawn where the scene lays the slot out, around the slot's file. Short-lived
// ones (bookmarks, the savegame start-up loads) only name, write, test and
// delete their file. A new slot starts hidden, so that showing it reads its
// title and snapshot; a bookmark's never changes. The menu scene owns its
// slots. Main thread only.
class TMSavegame : public TManagedObject {
 public:
  // The snapshot width and height are the size the snapshot is written and
  // drawn at (the menu's slot size; 0 for bookmarks).
  TMSavegame(bool bookmark, int32_t slot, int32_t snapshotWidth, int32_t snapshotHeight);

  int32_t GetSlot() const { return m_view.GetFile().GetSlot(); }
  wxFileName GetFileName() const { return m_view.GetFile().GetFileName(); }
  // The snapshot goes to the rectangle's corner at its own size; the title,
  // centred on the snapshot by the title offset, to the rectangle's last row.
  void SetRect(const TRect& rect);
  // Writes the file from a finished savegame document; a shown slot then
  // shows the new title and snapshot.
  bool SaveGame(TBufferedProjectFileWriter& writer);
  bool DeleteFile() const { return m_view.GetFile().DeleteFile(); }
  bool FileExists() const { return m_view.GetFile().FileExists(); }

  // Showing reads the title (when the shown scene has a title font) and the
  // snapshot; hiding lets the snapshot's textures go.
  void SetVisible(bool visible) override;
  // The snapshot, then the title in the shown scene's title font; a file
  // that did not load draws nothing and is not tried again.
  void Draw() override;

  const wxString& GetTitle() const { return m_view.GetTitle(); }
  const TPoint& GetTitlePosition() const { return m_titlePosition; }
  int32_t GetTitleOffset() const { return m_titleOffset; }
  TSavegameSlotView& GetView() { return m_view; }

 private:
  // Measures the title in the font; the offset centres it on the snapshot.
  void MeasureTitle(const TNarravelleObject& font);

  TSavegameSlotView m_view;
  TPoint m_titlePosition{0, 0};
  int32_t m_titleOffset = 0;
  int32_t m_snapshotWidth;
};

// The clickable area of a menu scene that shows one savegame slot: a
// rectangle that takes commands without a walk and never runs the item
// variants of an action. The menu scene owns its areas.
class TMSavegameArea : public TManagedObject {
 public:
  explicit TMSavegameArea(const TRect& rect);

  // Inside the rectangle while visible.
  bool ContainsPoint(const TPoint& point) const override;
};
