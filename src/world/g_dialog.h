// The dialog on screen (TGDialog).
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "schema/record_classes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

class TPictureIO;

// The dialog on screen: the lines the player may choose from a Dialogs row,
// laid out in the dialog area of the character that was current when it was
// shown, the line under the mouse highlighted, scrolled with two arrows. A
// chosen line becomes the game's dialog action (game link 481), which says
// the line and the answer, runs the part's own action and goes on with a
// dialog or ends it. The game control embeds one; its handle is empty while
// no dialog is shown.
class TGDialog : public TTDialog {
 public:
  TGDialog();
  ~TGDialog() override;
  TGDialog(const TGDialog&) = delete;
  TGDialog& operator=(const TGDialog&) = delete;

  // Shows the dialog's available lines; an empty handle only clears.
  void SetDialog(const TNarravelleObject& dialog);
  void Clear();
  // The mouse moved to the screen point.
  void UpdateHover(const TPoint& point);
  bool IsLineHovered() const { return m_hoveredLine != -1; }
  void Draw();
  // A click while the dialog is shown: an arrow scrolls by one entry, a line
  // runs and the dialog closes; anything else does nothing.
  void HandleClick();
  void UpdateArrows();

  const std::vector<wxString>& GetLineTexts() const { return m_lineTexts; }
  const std::vector<TRect>& GetLineRects() const { return m_lineRects; }
  const std::vector<TNarravelleObject>& GetParts() const { return m_parts; }
  int32_t GetHoveredLine() const { return m_hoveredLine; }
  const TRect& GetArea() const { return m_area; }
  int32_t GetFirstVisibleEntry() const { return m_firstVisible; }

  // The pictures of the character's dialog layout, by their use.
  enum TPicture : int32_t { kUpHovered, kUp, kDownHovered, kDown, kBackground, kPictureCount };
  TPictureIO& GetPicture(TPicture picture) const { return *m_pictures[size_t(picture)]; }

 private:
  // The entry lies within the area vertically.
  bool IsInside(const TRect& rect) const;
  bool IsLastEntryBelowArea() const;
  // Moves every entry by dy.
  void ShiftEntries(int64_t dy);
  // Builds the dialog action of the chosen part and starts it.
  void RunChosenPart(const TNarravelleObject& part);

  std::vector<wxString> m_lineTexts;
  std::vector<TRect> m_lineRects;
  std::vector<TNarravelleObject> m_parts;
  int32_t m_hoveredLine = -1;
  bool m_upArrowShown = false;
  bool m_downArrowShown = false;
  bool m_upArrowHovered = false;
  bool m_downArrowHovered = false;
  TNarravelleObject m_highlightFont;
  TNarravelleObject m_normalFont;
  TNarravelleObject m_character;
  TRect m_area;
  std::array<std::unique_ptr<TPictureIO>, kPictureCount> m_pictures;
  int32_t m_firstVisible = 0;
  int32_t m_lineSpacing = 0;
};

// The first Characters row among the object and its ancestors; empty when
// none.
TNarravelleObject GetDialogCharacter(const TNarravelleObject& object);
