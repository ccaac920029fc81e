// The dialog on screen: its available lines laid out in the character's dialog area, the arrows, the hovered line and
// the chosen line turned into the game's dialog action.
#include "world/g_dialog.h"

#include "data/narravelle.h"
#include "data/sprite.h"
#include "graphics/font.h"
#include "graphics/graphics_interface.h"
#include "graphics/picture_io.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/game_control_interface.h"

#include <algorithm>

#include <wx/arrstr.h>

namespace {

// Return modes of a dialog part (field 287).

// Ancestors searched for a dialog's character; data deeper than this is
// damaged.
constexpr int32_t kMaxAncestors = 64;

// Null while there is no game control, so the result has to be checked before use.
TFontManager* Fonts() { return g_GameControl != nullptr ? g_GameControl->GetFontManager() : nullptr; }

// The last pixel row inside the rectangle: y 10 with height 5 gives 14, and height 0 gives y - 1.
// The sum is made in 64 bits so that large coordinates cannot overflow.
int64_t Bottom(const TRect& rect) { return int64_t(rect.y) + rect.height - 1; }

// A part of the dialog may still be chosen.
bool HasAvailablePart(const TNarravelleObject& dialog) {
  TObjectList parts;
  // The available flag alone decides here. A part's condition, which SetDialog also tests, is not
  // evaluated.
  dialog.GetSortedLinkedObjects(kDialogFieldParts, parts);
  return std::any_of(parts.begin(), parts.end(),
                     [](const auto& part) { return part->GetBool(kDialogPartFieldAvailable); });
}

// A new part at the end of the action's list with the command and its object.
TNarravelleObject AddPart(TNarravelle& container, const TNarravelleObject& action, int32_t command,
                          const TNarravelleObject& object) {
  TNarravelleObject part = container.CreateObject(kTableActionParts, action, kActionFieldParts);
  part.SetLink(kActionPartFieldObject1, object, false);
  part.SetInt(kActionPartFieldCommand, command, kSetModeQuiet);
  return part;
}

}  // namespace

// The object itself is tested first, then one parent per step. The level limit ends the walk even
// when damaged data makes the parents run in a circle.
TNarravelleObject GetDialogCharacter(const TNarravelleObject& object) {
  TNarravelleObject current(object);
  for (int32_t level = 0; level < kMaxAncestors && !current.IsEmpty(); ++level) {
    if (current.GetId().tableId == kTableCharacters) {
      return current;
    }
    current = current.GetParent();
  }
  return TNarravelleObject();
}

// The pictures are created once and live as long as the dialog, because GetPicture dereferences
// them without a check. SetDialog just assigns new sprites to them.
TGDialog::TGDialog() {
  for (auto& picture : m_pictures) {
    picture = std::make_unique<TPictureIO>();
  }
}

// Defined here because the header merely declares TPictureIO, and unique_ptr needs the complete
// type to delete it.
TGDialog::~TGDialog() = default;

// The texts, rectangles and parts share one index per line, so they are emptied together with the
// hovered index that points into them.
void TGDialog::Clear() {
  Release();
  m_hoveredLine = -1;
  m_firstVisible = 0;
  m_lineTexts.clear();
  m_lineRects.clear();
  m_parts.clear();
}

// Collects the lines in one pass and places them in a second. The area must be settled before the
// first pass, since its width decides the wrapping and with it the heights.
void TGDialog::SetDialog(const TNarravelleObject& dialog) {
  Clear();
  if (dialog.IsEmpty()) {
    return;
  }
  Attach(&dialog);
  TGCharacter* current = g_GameControl != nullptr ? g_GameControl->GetCurrentCharacter() : nullptr;
  // Keeps a handle to the row, not the pointer to the running character. It stays empty when there
  // is no current character.
  m_character =
      current != nullptr ? TNarravelleObject(static_cast<const TNarravelleObject&>(*current)) : TNarravelleObject();

  m_highlightFont = m_character.GetLinkedObject(kCharacterFieldDialogHighlightFont);
  m_normalFont = m_character.GetLinkedObject(kCharacterFieldDialogFont);
  m_area = m_character.GetRect(kCharacterFieldDialogRect);
  // The order must match TPicture, because the loop index is used both for this array and for
  // m_pictures.
  const int32_t spriteFields[kPictureCount] = {kCharacterFieldDialogUpHovered, kCharacterFieldDialogUp,
                                               kCharacterFieldDialogDownHovered, kCharacterFieldDialogDown,
                                               kCharacterFieldDialogBackground};
  for (int32_t i = 0; i < kPictureCount; ++i) {
    m_pictures[size_t(i)]->Assign(m_character.GetSprite(spriteFields[i]));
    if (i != kBackground) {
      m_pictures[size_t(i)]->EnsureTexture(false);
    }
  }
  m_lineSpacing = m_character.GetInt(kCharacterFieldDialogLineSpacing);

  // Without an area of its own (no top, or at most one pixel high) the
  // dialog takes the whole game screen.
  if (m_area.y == -1 || int64_t(m_area.y) >= Bottom(m_area)) {
    int32_t width = 0;
    int32_t height = 0;
    if (g_GameControl != nullptr) {
      g_GameControl->GetGameSize(width, height);
    }
    // Without a game control both sizes are still 0 and the area is empty.
    m_area = TRect(0, 0, width, height);
  }

  TFontManager* fonts = Fonts();
  if (fonts != nullptr) {
    // Wrapping and measuring take no font argument and go by the selected one. The rectangles
    // therefore fit the normal font, also for a line later drawn highlighted.
    fonts->SelectFont(m_normalFont);
  }
  TObjectList parts;
  GetSortedLinkedObjects(kDialogFieldParts, parts);
  for (const auto& part : parts) {
    if (!part->GetBool(kDialogPartFieldAvailable)) {
      continue;
    }
    const TNarravelleObject condition = part->GetLinkedObject(kDialogPartFieldCondition);
    // A part is skipped when the two values agree: a false condition without negation, or a true
    // one with it. A part without a condition stays.
    if (!condition.IsEmpty() && part->GetBool(kDialogPartFieldNegateCondition) == TTCondition(&condition).Evaluate()) {
      continue;
    }
    const TNarravelleObject line = part->GetLinkedObject(kDialogPartFieldText);
    wxString text = TTText(&line).GetText();
    if (GetOwner() != nullptr) {
      // A malformed tag keeps what was replaced before it.
      ReplaceValueTags(text, *GetOwner());
    }
    // Everything from the first "<p" on is cut off, so "Yes.<p>No." is shown as "Yes.". This comes
    // after the tag replacement and thus also covers inserted values.
    const size_t pause = text.find("<p");
    if (pause != wxString::npos) {
      text.erase(pause);
    }
    wxArrayString pieces;
    pieces.Add(text);
    if (fonts != nullptr) {
      fonts->WrapLines(pieces, m_area.width);
    }
    // The escape character 0 turns off wxJoin's escaping. A wrapped line remains one entry with
    // line breaks in it, so it is hovered and scrolled as a whole.
    m_lineTexts.push_back(wxJoin(pieces, '\n', 0));
    m_lineRects.push_back(TRect());
    m_parts.push_back(*part);
  }

  // Stacks the entries downwards. With the area at y 100, heights 20 and 40 and spacing 5, the
  // first two start at 100 and 125 and a third would start at 170.
  int64_t y = m_area.y;
  for (size_t i = 0; i < m_lineTexts.size(); ++i) {
    const TSize size = fonts != nullptr ? fonts->GetTextSize(m_lineTexts[i]) : TSize(0, 0);
    m_lineRects[i] = TRect(m_area.x, ClampToInt32(y), size.width, size.height);
    y += int64_t(size.height) + m_lineSpacing;
  }

  // The arrows can be hovered before they are first drawn.
  for (int32_t i : {kUpHovered, kUp, kDownHovered, kDown}) {
    TRect source;
    TRect destination;
    m_pictures[size_t(i)]->ComputeScreenRect(source, destination);
  }
  UpdateArrows();
}

// The entries are stacked in order, so the last one stands for the rest. A last line ending
// exactly on the area's bottom row does not count as below.
bool TGDialog::IsLastEntryBelowArea() const {
  return !m_lineRects.empty() && Bottom(m_area) < Bottom(m_lineRects.back());
}

// Has to follow every change of m_firstVisible or of the line rectangles, since both flags are
// derived from them.
void TGDialog::UpdateArrows() {
  m_upArrowShown = m_firstVisible > 0;
  m_downArrowShown = IsLastEntryBelowArea();
}

// A line cut by the top or bottom edge fails this test, so it is neither drawn nor hovered.
bool TGDialog::IsInside(const TRect& rect) const { return rect.y >= m_area.y && Bottom(rect) <= Bottom(m_area); }

void TGDialog::UpdateHover(const TPoint& point) {
  m_hoveredLine = -1;
  // The arrows are tested before the area check below, so they also react when they lie outside
  // the text area. An arrow that is not shown cannot be hovered.
  m_upArrowHovered = m_upArrowShown && GetPicture(kUpHovered).GetScreenRect().Contains(point);
  m_downArrowHovered = m_downArrowShown && GetPicture(kDownHovered).GetScreenRect().Contains(point);
  if (!m_area.Contains(point)) {
    return;
  }
  for (size_t i = 0; i < m_lineRects.size(); ++i) {
    if (IsInside(m_lineRects[i]) && m_lineRects[i].Contains(point)) {
      m_hoveredLine = int32_t(i);
      return;
    }
  }
}

void TGDialog::Draw() {
  GetPicture(kBackground).Draw(1.0f, kColourWhite);
  if (TFontManager* fonts = Fonts()) {
    for (size_t i = 0; i < m_lineTexts.size(); ++i) {
      if (!IsInside(m_lineRects[i])) {
        continue;
      }
      // An arrow may lie over a line. The line is then not highlighted, because HandleClick lets
      // the arrow win too.
      const bool highlighted = int32_t(i) == m_hoveredLine && !m_upArrowHovered && !m_downArrowHovered;
      fonts->SelectFont(highlighted ? m_highlightFont : m_normalFont);
      fonts->DrawText(m_lineTexts[i], eAlignLeft, TPoint(m_lineRects[i].x, m_lineRects[i].y), 1.0f);
    }
  }
  if (m_upArrowShown) {
    GetPicture(m_upArrowHovered ? kUpHovered : kUp).Draw(1.0f, kColourWhite);
  }
  if (m_downArrowShown) {
    GetPicture(m_downArrowHovered ? kDownHovered : kDown).Draw(1.0f, kColourWhite);
  }
}

void TGDialog::ShiftEntries(int64_t dy) {
  for (TRect& rect : m_lineRects) {
    rect.y = ClampToInt32(rect.y + dy);
  }
}

// Takes no point but acts on what the last UpdateHover found, so the hover state must be current
// when this is called.
void TGDialog::HandleClick() {
  const int32_t count = int32_t(m_lineRects.size());
  if (m_upArrowHovered) {
    if (count > 0 && m_firstVisible >= 1 && m_firstVisible < count) {
      // Moves everything down by the entry just above the view, which puts that entry at the
      // area's top. If it is 20 high and the spacing is 5, all lines move by 25.
      ShiftEntries(int64_t(m_lineRects[size_t(m_firstVisible - 1)].height) + m_lineSpacing);
      --m_firstVisible;
      UpdateArrows();
    }
    return;
  }
  if (m_downArrowHovered) {
    if (count > 0 && m_firstVisible < count) {
      // The reverse step: the first visible entry leaves at the top by its own height plus
      // spacing, and the next one takes its place.
      ShiftEntries(-(int64_t(m_lineRects[size_t(m_firstVisible)].height) + m_lineSpacing));
      ++m_firstVisible;
      UpdateArrows();
    }
    return;
  }
  if (m_hoveredLine < 0 || m_hoveredLine >= int32_t(m_parts.size())) {
    return;
  }
  // A copy: running the part may change what the dialog holds.
  const TNarravelleObject part = m_parts[size_t(m_hoveredLine)];
  // Must run before Clear, which releases the dialog's handle: the owner, the parents and the
  // dialog itself are still needed while the action is built.
  RunChosenPart(part);
  Clear();
}

// Prepares the game's dialog action from one of four sources, adds the spoken lines and the
// follow-up dialog around its parts, and starts it.
void TGDialog::RunChosenPart(const TNarravelleObject& part) {
  TNarravelle* container = GetOwner();
  if (container == nullptr) {
    return;
  }
  // The character the dialog belongs to speaks the answer, while m_character speaks the chosen
  // line.
  const TNarravelleObject owner = GetDialogCharacter(*this);
  if (part.GetBool(kDialogPartFieldOnce)) {
    // Done before the follow-up is picked, so that a part just used up no longer counts in
    // HasAvailablePart. The copy is needed because part is const; it refers to the same row.
    TNarravelleObject(part).SetBool(kDialogPartFieldAvailable, false, kSetModeQuiet);
  }

  TNarravelleObject game = container->GetGameObject();
  const TNarravelleObject partAction = part.GetLinkedObject(kDialogPartFieldAction);
  const TNarravelleObject secondAction = part.GetLinkedObject(kDialogPartFieldSecondAction);
  TNarravelleObject action = game.GetLinkedObject(kGameFieldDialogAction);
  if (!partAction.IsEmpty()) {
    // Works on a copy, so the lines added below do not end up in the part's own action.
    container->CopyObject(action, partAction, game, kGameFieldDialogAction);
  } else if (!secondAction.IsEmpty()) {
    container->CopyObject(action, secondAction, game, kGameFieldDialogAction);
  } else if (!action.IsEmpty()) {
    // With no action on the part, the game's action is reused and the parts of the previous choice
    // are unlinked. They are collected first, so the list being walked does not change underneath.
    TObjectList parts;
    action.GetLinkedObjects(kActionFieldParts, 0, parts);
    for (const auto& old : parts) {
      action.RemoveLink(kActionFieldParts, old->GetId(), false);
    }
  } else {
    action = container->CreateObject(kTableActions, game, kGameFieldDialogAction);
  }
  if (action.IsEmpty()) {
    return;
  }

  TObjectList list;
  action.GetSortedLinkedObjects(kActionFieldParts, list);
  // Looked up before anything is added, so it tells whether the copied action itself starts a
  // dialog.
  const bool hasStartDialog = std::any_of(list.begin(), list.end(), [](const auto& entry) {
    return entry->GetInt(kActionPartFieldCommand) == kPartStartDialog;
  });
  if (list.empty() || list[0].GetLinkedObject(kActionPartFieldObject1) != part) {
    // Every new dialog part has an answer row: one without a text in the
    // current language says nothing and gets no part.
    const TNarravelleObject answer = part.GetLinkedObject(kDialogPartFieldAnswerText);
    if (!answer.IsEmpty() && !TTText(&answer).GetText().empty()) {
      // The answer is moved to the front first and the chosen line after it, so the line ends up
      // ahead: line, answer, the action's own parts, then the follow-up.
      TNarravelleObject said = AddPart(*container, action, kPartCharacterText, answer);
      if (!owner.IsEmpty()) {
        said.SetLink(kActionPartFieldObject2, owner, false);
        said.Move(kMoveToFront);
      }
    }
    const TNarravelleObject line = part.GetLinkedObject(
        part.GetBool(kDialogPartFieldSayAlternative) ? kDialogPartFieldAlternativeText : kDialogPartFieldText);
    if (!line.IsEmpty()) {
      TNarravelleObject said = AddPart(*container, action, kPartCharacterText, line);
      if (!m_character.IsEmpty()) {
        said.SetLink(kActionPartFieldObject2, m_character, false);
        said.Move(kMoveToFront);
      }
    }

    const TNarravelleObject subDialog = part.GetLinkedObject(kDialogPartFieldSubDialog);
    const int32_t returnMode = part.GetInt(kDialogPartFieldReturnTo);
    // The dialog holding the part that leads here.
    const TNarravelleObject upper = GetParent().GetParent();
    TNarravelleObject next;
    int32_t command = kPartStartDialog;
    // Tried in order: the sub-dialog, this dialog, the one above, the end. Return to same falls
    // through to the upper dialog once this one has no available part left.
    if (!subDialog.IsEmpty() && HasAvailablePart(subDialog)) {
      next = subDialog;
    } else if (returnMode == eDialogReturnToSame && HasAvailablePart(*this)) {
      next = *this;
    } else if ((returnMode == eDialogReturnToSame || returnMode == eDialogReturnToUpper) &&
               upper.GetId().tableId == kTableDialogs && !upper.IsEmpty() && HasAvailablePart(upper)) {
      next = upper;
    } else if (!hasStartDialog) {
      // Reached when nothing can follow. If the action starts a dialog itself, next stays empty
      // and no end command is added that would close it.
      next = *this;
      command = kPartEndDialog;
    }
    if (!next.IsEmpty()) {
      AddPart(*container, action, command, next).Move(kMoveToBack);
    }
  }
  StartAction(action);
}
