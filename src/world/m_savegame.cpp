// A menu scene's savegame slot: its snapshot and title, drawn in its place, and saving the game into it.
#include "world/m_savegame.h"

#include "graphics/font.h"
#include "graphics/graphics_interface.h"
#include "graphics/picture_io.h"
#include "schema/field_ids.h"
#include "world/game_control_interface.h"

namespace {

// The title font of the shown scene; empty when it has none.
TNarravelleObject SavegameTitleFont() {
  // The font is looked up through the current scene on each call, so a change of scene takes
  // effect without anything stored here.
  return GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene).GetLinkedObject(kSceneFieldSavegameTitleFont);
}

TFontManager* Fonts() { return g_GameControl != nullptr ? g_GameControl->GetFontManager() : nullptr; }

}  // namespace

TMSavegame::TMSavegame(bool bookmark, int32_t slot, int32_t snapshotWidth, int32_t snapshotHeight)
    : m_view(bookmark, slot, snapshotWidth, snapshotHeight), m_snapshotWidth(snapshotWidth) {
  m_visible = false;
}

void TMSavegame::SetRect(const TRect& rect) {
  m_view.GetSnapshot().SetPosition(TPoint(rect.x, rect.y));
  // The title starts at the measured offset on the last row of the rectangle: y 50 and height 100
  // give 149. An offset measured later reaches the position at the next SetRect.
  m_titlePosition = TPoint(rect.x + m_titleOffset, rect.y + rect.height - 1);
}

bool TMSavegame::SaveGame(TBufferedProjectFileWriter& writer) {
  if (!m_view.SaveGame(writer)) {
    return false;
  }
  // The file shows itself again after the write; the new title needs its
  // own offset.
  const TNarravelleObject font = SavegameTitleFont();
  if (m_visible && !font.IsEmpty()) {
    MeasureTitle(font);
  }
  return true;
}

void TMSavegame::MeasureTitle(const TNarravelleObject& font) {
  int32_t titleWidth = 0;
  if (TFontManager* fonts = Fonts()) {
    // The font is selected first, because the text size depends on it.
    fonts->SelectFont(font);
    titleWidth = fonts->GetTextSize(GetTitle()).width;
  }
  // Centres the title under the snapshot: widths 200 and 120 give 100 - 60 = 40. A title 260 wide
  // gives -30 and begins left of the snapshot.
  m_titleOffset = (m_snapshotWidth >> 1) - (titleWidth >> 1);
}

void TMSavegame::SetVisible(bool visible) {
  // A bookmark slot never gets past this test, so it stays hidden and Draw returns at once.
  if (visible == m_visible || m_view.GetFile().IsBookmark()) {
    return;
  }
  if (visible) {
    const TNarravelleObject font = SavegameTitleFont();
    m_view.Show(!font.IsEmpty());
    if (!font.IsEmpty()) {
      MeasureTitle(font);
    }
  } else {
    m_view.Hide();
  }
  TManagedObject::SetVisible(visible);
}

void TMSavegame::Draw() {
  if (!m_visible) {
    return;
  }
  // If no snapshot is available, the title is still drawn.
  if (m_view.EnsureSnapshot()) {
    m_view.GetSnapshot().Draw(1.0f, kColourWhite);
  }
  const TNarravelleObject font = SavegameTitleFont();
  TFontManager* fonts = Fonts();
  if (!font.IsEmpty() && fonts != nullptr) {
    fonts->SelectFont(font);
    fonts->DrawText(GetTitle(), eAlignLeft, m_titlePosition, 1.0f);
  }
}

TMSavegameArea::TMSavegameArea(const TRect& rect) {
  m_boundingRect = rect;
  m_walkFree = true;
  m_noFinish = true;
  m_itemVariants = false;
}

// The rectangle alone decides the hit, and a hidden area contains no point.
bool TMSavegameArea::ContainsPoint(const TPoint& point) const { return m_visible && m_boundingRect.Contains(point); }
