// Interfaces over the scene: their buttons by kind, item slots, the active command, visibility, fades, hit tests,
// painting, and the handler that follows their rows.
#include "world/g_interface.h"

#include "graphics/font.h"
#include "graphics/graphics_interface.h"
#include "schema/field_ids.h"
#include "schema/record_classes.h"
#include "world/command_state.h"
#include "world/g_character.h"
#include "world/game_control_interface.h"
#include "world/geometry_helpers.h"
#include "world/m_button.h"
#include "world/m_object.h"
#include "world/running_animations.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Holds 64-bit results at the int32_t limits instead of letting them wrap: 3000000000 becomes
// 2147483647.
int32_t Saturate(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// value / 2 rounded toward minus infinity.
int64_t FloorHalf(int64_t value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// The alpha as the percent a managed element fades to.
int32_t AlphaPercent(float alpha) { return Saturate(int64_t(alpha * 100.0f)); }

}  // namespace

// ---- TGInterface ----

TGInterface::TGInterface(const TNarravelleObject& row) : TNarravelleObject(&row) { BuildButtons(); }

// The kind lists and scroll pointers merely borrow buttons, so they are emptied before
// m_ownedButtons deletes them.
TGInterface::~TGInterface() {
  m_actionAreas.clear();
  m_commands.clear();
  m_placeholders.clear();
  m_scrollUp = nullptr;
  m_scrollDown = nullptr;
  m_buttons.clear();
  m_ownedButtons.clear();
  m_visibleSlots = 0;
  m_activeCommandButton = nullptr;
  DeleteItems();
  m_background.Clear();
  m_polygons.Clear();
}

// Sets up the row's state, builds the buttons, then selects the active command and evaluates
// visibility, which both need the finished lists. It appends to those lists without emptying them,
// so a second call would add a second set.
void TGInterface::BuildButtons() {
  UpdateVisibility();
  // Has to precede the selection at the end of this method, which reads the link written here.
  InitActiveCommand();
  m_background.Assign(GetSprite(kInterfaceFieldBackground));
  SetVisibleSize(0, 0);
  SetContentSize(0, 0);
  m_boundingRect = TRect();
  TPointList points;
  GetPointList(kInterfaceFieldPolygons, points);
  SetPolygon(points);

  TObjectList rows;
  GetSortedLinkedObjects(kInterfaceFieldButtons, rows);
  // The sorted row order becomes the order of m_buttons. GetItemAt searches it from the front and
  // Paint draws it from the back, so an earlier button lies on top and is hit first.
  for (const auto& entry : rows) {
    const TNarravelleObject& row = *entry;
    if (row.IsEmpty()) {
      continue;
    }
    std::unique_ptr<THButton> button;
    switch (row.GetInt(kButtonFieldKind)) {
      case eButtonPlaceholder: {
        auto placeholder = std::make_unique<TGPlaceHolder>(row, this);
        // The borrowed pointer is taken before the move, which leaves the local unique_ptr empty.
        // The other kinds do the same.
        m_placeholders.push_back(placeholder.get());
        button = std::move(placeholder);
        break;
      }
      case eButtonScrollUp:
      case eButtonScrollDown: {
        // The last of each direction follows the scroll offset; earlier ones
        // still scroll, shown by their condition alone.
        auto scroll = std::make_unique<TGScrollButton>(row, this);
        (scroll->IsUp() ? m_scrollUp : m_scrollDown) = scroll.get();
        button = std::move(scroll);
        break;
      }
      case eButtonCommand:
      case eButtonCommandInGroup: {
        auto command = std::make_unique<TGCommand>(row, this);
        m_commands.push_back(command.get());
        button = std::move(command);
        break;
      }
      case eButtonActionArea: {
        auto area = std::make_unique<TGActionArea>(row, this);
        m_actionAreas.push_back(area.get());
        button = std::move(area);
        break;
      }
      default:
        break;
    }
    if (button != nullptr) {
      m_buttons.push_back(button.get());
      m_ownedButtons.push_back(std::move(button));
    }
  }
  // Without store, because building a panel merely shows the command its row holds and must not
  // change that of the character or the game.
  SetActiveCommand(GetLinkedObject(kInterfaceFieldActiveCommand), false);
  UpdateButtons(true);
}

void TGInterface::InitActiveCommand() {
  const TNarravelleObject standard = GetLinkedObject(kInterfaceFieldStandardCommand);
  if (!standard.IsEmpty()) {
    SetLink(kInterfaceFieldActiveCommand, standard, false);
    return;
  }
  // Searches the rows, not m_commands, because BuildButtons calls this before any run-time button
  // exists.
  TObjectList rows;
  GetSortedLinkedObjects(kInterfaceFieldButtons, rows);
  for (const auto& entry : rows) {
    if (TTButton(entry.get()).IsCommand()) {
      SetLink(kInterfaceFieldActiveCommand, *entry, false);
      return;
    }
  }
}

void TGInterface::UpdateVisibility() {
  const bool shown = GetBool(kInterfaceFieldShown);
  // Nothing is evaluated again when the flag has not changed. Code that needs fresh button
  // conditions calls UpdateButtons itself.
  if (IsVisible() == shown) {
    return;
  }
  SetVisible(shown);
  if (shown) {
    // Showing the panel does not show every button: their conditions and the scroll offset decide
    // which ones appear.
    UpdateButtons(true);
    return;
  }
  for (TMButton* button : m_buttons) {
    button->SetVisible(false);
  }
  for (const auto& item : m_items) {
    item->SetVisible(false);
  }
}

// The order matters: button visibility first, then the slot count taken from it, then the items
// that fit the slots, and last the mouse, which needs the final picture.
void TGInterface::UpdateButtons(bool refreshMouse) {
  m_background.EnsureTexture(false);
  const int32_t width = m_background.GetWidth();
  const int32_t height = m_background.GetHeight();
  SetVisibleSize(width, height);
  SetContentSize(width, height);
  m_boundingRect = TRect(0, 0, width, height);

  m_visibleSlots = 0;
  for (TMButton* button : m_buttons) {
    if (button->IsEmpty()) {
      button->SetVisible(false);
      continue;
    }
    // The two scroll buttons that follow the offset are left out here. UpdateItemSlots sets them
    // once the slot count is known.
    if (button != m_scrollUp && button != m_scrollDown) {
      button->SetVisible(button->IsEnabled());
    }
    if (button->GetKind() == eButtonPlaceholder && button->IsVisible()) {
      ++m_visibleSlots;
    }
  }
  // The active command may have been hidden by its condition just now, so the selection moves on.
  if (m_activeCommandButton != nullptr && !m_activeCommandButton->IsVisible()) {
    TTInterface(this).SelectNextCommand();
  }
  UpdateItemSlots();
  if (refreshMouse && g_GameControl != nullptr) {
    g_GameControl->RefreshMouseMove();
  }
}

// Shows the items from offset to offset + slots - 1. With 4 slots, 10 items and offset 3 these are
// items 3 to 6, and both scroll buttons may appear since 3 > 0 and 6 < 9. With no visible slot,
// last lies before offset and every item is hidden.
void TGInterface::UpdateItemSlots() {
  const int64_t offset = GetInt(kInterfaceFieldItemOffset);
  const int64_t last = offset + m_visibleSlots - 1;
  const int64_t count = int64_t(m_items.size());
  if (m_scrollUp != nullptr) {
    m_scrollUp->SetVisible(offset > 0 && !m_scrollUp->IsEmpty() && m_scrollUp->IsEnabled());
  }
  if (m_scrollDown != nullptr) {
    m_scrollDown->SetVisible(last < count - 1 && !m_scrollDown->IsEmpty() && m_scrollDown->IsEnabled());
  }
  for (int64_t i = 0; i < count; ++i) {
    m_items[size_t(i)]->SetVisible(offset <= i && i <= last);
  }
}

// Walks all command buttons so that the previous one is deselected. m_activeCommandButton changes
// only when a button matches the command.
void TGInterface::SetActiveCommand(const TNarravelleObject& command, bool store) {
  for (TGCommand* button : m_commands) {
    if (*button == command) {
      button->SetSelected(true);
      m_activeCommandButton = button;
    } else {
      button->SetSelected(false);
    }
  }
  if (!store || command.IsEmpty()) {
    return;
  }
  if (g_GameControl != nullptr) {
    TGCharacter* character = g_GameControl->GetCurrentCharacter();
    if (character != nullptr && !character->IsEmpty()) {
      character->SetLink(kCharacterFieldActiveCommand, command, false);
    }
  }
  GetControlGameRecord().SetLink(kGameFieldActiveCommand, command, true);
}

// Moves the items that are still wanted out of the old list, creates the missing ones and deletes
// the rest, then brings the scroll offset back into range.
void TGInterface::SetItems(const TObjectList& rows) {
  std::vector<std::unique_ptr<TGItem>> items;
  items.reserve(rows.size());
  for (const auto& row : rows) {
    // An item already moved leaves a null entry behind, hence the null test. A row given twice
    // therefore gets a second item object.
    auto kept = std::find_if(m_items.begin(), m_items.end(),
                             [&row](const std::unique_ptr<TGItem>& item) { return item != nullptr && *item == *row; });
    if (kept != m_items.end()) {
      items.push_back(std::move(*kept));
      continue;
    }
    auto item = std::make_unique<TGItem>(*row, true);
    // A new item takes over the panel's current alpha, so it does not stand out when it is added
    // during a fade.
    item->StartFade(AlphaPercent(GetAlpha()), 0);
    items.push_back(std::move(item));
  }
  // What is left in the old list was not given again. Deleting an item takes
  // it out of the command state as hovered and as target element.
  for (auto& item : m_items) {
    if (item == nullptr) {
      continue;
    }
    if (g_GameControl != nullptr) {
      g_GameControl->GetCommandState().ForgetHoveredObject(*item);
    }
    item.reset();
  }
  // The old list holds nothing but null entries by now.
  m_items = std::move(items);

  const int64_t count = int64_t(m_items.size());
  const int64_t step = GetInt(kInterfaceFieldScrollStep);
  int64_t offset = GetInt(kInterfaceFieldItemOffset);
  if (count == 0) {
    offset = 0;
  } else if (step > 0) {
    if (offset >= count) {
      // Whole steps back until the offset shows an item.
      offset -= ((offset - count) / step + 1) * step;
    }
    offset = std::max<int64_t>(offset, 0);
  }
  // Written quietly, so the slots are brought up to date by the direct call that follows.
  SetInt(kInterfaceFieldItemOffset, Saturate(offset), kSetModeQuiet);
  UpdateItemSlots();
}

void TGInterface::StartFade(int32_t percent, int32_t ms) {
  if (m_fade.Start(percent, ms)) {
    PassAlphaOn();
  }
}

void TGInterface::UpdateFade() {
  if (m_fade.Update()) {
    PassAlphaOn();
  }
}

// The panel alone runs the timed fade; buttons and items are set to its present value with 0 ms
// whenever that is passed on. The alpha travels as a whole percent with the fraction cut off, so
// 0.508 arrives as 50.
void TGInterface::PassAlphaOn() {
  const int32_t percent = AlphaPercent(GetAlpha());
  for (TMButton* button : m_buttons) {
    button->StartFade(percent, 0);
  }
  for (const auto& item : m_items) {
    item->StartFade(percent, 0);
  }
}

// A row without polygons leaves the bounding rectangle as it was.
void TGInterface::SetPolygon(const TPointList& points) {
  SplitPolygons(points, m_polygons);
  if (m_polygons.GetCount() > 0) {
    m_boundingRect = GetPolygonsBounds(m_polygons);
  }
}

bool TGInterface::ContainsPoint(const TPoint& screen) const {
  const TPoint& origin = GetScreenPosition();
  // Turns the screen point into panel coordinates: with the panel at (100, 50), the point (130,
  // 60) becomes (30, 10).
  const TPoint p(Saturate(int64_t(screen.x) - origin.x), Saturate(int64_t(screen.y) - origin.y));
  return IsVisible() && m_boundingRect.Contains(p) && (m_polygons.GetCount() == 0 || IsPointInPolygons(p, m_polygons));
}

// Counts the visible slots passed before the hit. With offset 2, a hit on the second visible slot
// has count 1 and yields item 3. Hidden slots are not counted, in step with Paint and
// GetPlaceholderOfItem.
TManagedObject* TGInterface::GetItemAt(const TPoint& screen) const {
  if (!IsVisible()) {
    return nullptr;
  }
  const TPoint p = ScreenToContent(screen);
  const int64_t offset = GetInt(kInterfaceFieldItemOffset);
  int64_t count = 0;
  for (TMButton* button : m_buttons) {
    if (!button->ContainsPoint(p)) {
      if (button->GetKind() == eButtonPlaceholder && button->IsVisible()) {
        ++count;
      }
      continue;
    }
    const int64_t index = offset + count;
    if (button->GetKind() == eButtonPlaceholder && index >= 0 && index < int64_t(m_items.size())) {
      return m_items[size_t(index)].get();
    }
    return button;
  }
  return nullptr;
}

TManagedObject* TGInterface::FindObject(const TNarravelleObject& row) const {
  for (TMButton* button : m_buttons) {
    if (*button == row) {
      return button;
    }
  }
  for (const auto& item : m_items) {
    if (*item == row) {
      return item.get();
    }
  }
  return nullptr;
}

// The reverse of GetItemAt: the index starts at the scroll offset and advances with each visible
// slot. An item scrolled out of view has none.
TGPlaceHolder* TGInterface::GetPlaceholderOfItem(const TGItem* item) const {
  int64_t index = GetInt(kInterfaceFieldItemOffset);
  for (TGPlaceHolder* placeholder : m_placeholders) {
    if (!placeholder->IsVisible()) {
      continue;
    }
    if (index >= 0 && index < int64_t(m_items.size()) && m_items[size_t(index)].get() == item) {
      return placeholder;
    }
    ++index;
  }
  return nullptr;
}

void TGInterface::DeleteItems() { m_items.clear(); }

// Leaves the panel's own visible flag alone, so a later UpdateButtons shows the buttons again
// whose conditions hold.
void TGInterface::Hide() {
  for (TMButton* button : m_buttons) {
    button->SetVisible(false);
    button->HideAnimations();
  }
  for (const auto& item : m_items) {
    item->SetVisible(false);
  }
}

void TGInterface::RestartAnimations() {
  for (TMButton* button : m_buttons) {
    button->RestartAnimation();
  }
  for (const auto& item : m_items) {
    item->RestartAnimation();
  }
}

void TGInterface::ReattachAnimations() {
  for (TMButton* button : m_buttons) {
    AttachRunningAnimationsToOwner(button);
  }
}

void TGInterface::RestoreAfterLoad() {
  UpdateVisibility();
  RestartAnimations();
  ReattachAnimations();
  // The saved alpha is set at once and so becomes the starting point of the fade to the saved
  // target on the next line. Swapping the two would end the fade immediately.
  StartFade(GetInt(kInterfaceFieldVisibility), 0);
  StartFade(GetInt(kInterfaceFieldFadeTarget), GetInt(kInterfaceFieldFadeTime));
  SetActiveCommand(GetLinkedObject(kInterfaceFieldActiveCommand), false);
}

void TGInterface::Paint() {
  if (!IsVisible() || IsEmpty()) {
    return;
  }
  // The fade advances as part of painting, before anything is drawn, so this frame already uses
  // the new alpha.
  UpdateFade();
  MakeCurrent();
  m_background.Draw(GetAlpha(), kColourWhite);

  const int64_t first = GetInt(kInterfaceFieldItemOffset);
  // Capped at the last existing item, so slots beyond it are drawn without one. With no items this
  // is -1.
  const int64_t last = std::min<int64_t>(first + m_visibleSlots - 1, int64_t(m_items.size()) - 1);
  // The k-th visible slot from the front shows item first + k, though the
  // slots are drawn from the back.
  int64_t slot = std::count_if(m_placeholders.begin(), m_placeholders.end(),
                               [](const TGPlaceHolder* placeholder) { return placeholder->IsVisible(); });
  for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it) {
    TMButton* button = *it;
    if (button->GetKind() != eButtonPlaceholder) {
      button->Draw();
      continue;
    }
    if (!button->IsVisible()) {
      continue;
    }
    button->Draw();
    // Hidden slots were skipped above without counting. With three visible slots and first 4, the
    // loop meets slots 2, 1, 0 and draws items 6, 5, 4.
    --slot;
    const int64_t index = first + slot;
    if (index >= 0 && index <= last) {
      TGItem* item = m_items[size_t(index)].get();
      const TRect& box = button->GetBoundingRect();
      // The item is placed at the middle of its slot: x 10 with width 31 gives 25.
      item->SetPosition(TPoint(Saturate(box.x + FloorHalf(box.width)), Saturate(box.y + FloorHalf(box.height))));
      item->Draw();
    }
  }

  if (!GetBool(kInterfaceFieldShowActionText) || g_GameControl == nullptr) {
    return;
  }
  TFontManager* fonts = g_GameControl->GetFontManager();
  if (fonts == nullptr) {
    return;
  }
  fonts->SelectFont(GetLinkedObject(kInterfaceFieldActionTextFont));
  const wxString text = g_GameControl->GetCommandState().BuildActionText();
  const TSize size = fonts->GetTextSize(text);
  const TRect area = GetRect(kInterfaceFieldActionTextRect);
  // Centres the text in its rectangle: x 100, width 200 and a text 60 wide give 170. The font has
  // to be selected before the text is measured. Vertically the text starts at the rectangle's top.
  const int64_t x = int64_t(area.x) + FloorHalf(area.width) - FloorHalf(size.width);
  fonts->DrawText(text, 0, TPoint(Saturate(x), area.y), GetAlpha());
}

// ---- THInterface ----

THInterface::THInterface(const TNarravelleObject& row) : TGInterface(row) {
  // The base class has finished building by now, so the field changes it made on the way do not
  // reach this handler.
  RegisterEventHandler(this, kEventFieldChanged);
}

// Taken off the list before the base class is torn down, so no change of the row can reach a
// half-destroyed panel.
THInterface::~THInterface() { UnregisterEventHandler(this); }

void THInterface::OnFieldChanged(int32_t /*eventType*/, int32_t fieldId, TNarravelleObject* /*relatedObject*/) {
  switch (fieldId) {
    case kInterfaceFieldPosition:
    case kInterfaceFieldDisplacement:
    case kInterfaceFieldDisplacementSize:
      if (g_GameControl != nullptr) {
        g_GameControl->UpdateInterfaceLayout(false, this);
      }
      break;
    case kInterfaceFieldVisibility:
      StartFade(GetInt(kInterfaceFieldVisibility), 0);
      break;
    case kInterfaceFieldFadeTarget:
      StartFade(GetInt(kInterfaceFieldFadeTarget), GetInt(kInterfaceFieldFadeTime));
      break;
    case kInterfaceFieldShown:
      // The visible flag is brought up to date before the layout is worked out.
      UpdateVisibility();
      if (g_GameControl != nullptr) {
        g_GameControl->UpdateInterfaceLayout(true, this);
      }
      break;
    case kInterfaceFieldActiveCommand:
      // Stored this time: a change of the row's command is passed on to the current character and
      // the game.
      SetActiveCommand(GetLinkedObject(kInterfaceFieldActiveCommand), true);
      break;
    case kInterfaceFieldItemOffset: {
      const int64_t count = int64_t(GetItemCount());
      int64_t offset = GetInt(kInterfaceFieldItemOffset);
      // Goes to the nearest valid item, not back by whole steps as SetItems does: with 5 items,
      // offset 9 becomes 4. The result is written quietly, because this code is itself the answer
      // to a change of that field.
      if (offset < 0 || count == 0) {
        offset = 0;
      } else if (offset >= count) {
        offset = count - 1;
      }
      SetInt(kInterfaceFieldItemOffset, Saturate(offset), kSetModeQuiet);
      UpdateItemSlots();
      break;
    }
    default:
      break;
  }
}
