// The command state: the hovered and target elements, the used item, the active and pending commands, and requests sent
// to elements.
#include "world/command_state.h"

#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "world/g_character.h"
#include "world/game_control_interface.h"
#include "world/managed_object.h"

#include <wx/log.h>

namespace {

// Use-on values of a command (Buttons field 336).
// The button kind of an empty item slot (Buttons field 297).

// The row a link field of the game record names, when it is a row of the
// table; savegames may name any row there. A row of another table is left
// out, with a logged error when log is set.
TNarravelleObject LinkedRowOf(const TNarravelleObject& game, int32_t field, int32_t table, bool log) {
  const TNarravelleObject row = game.GetLinkedObject(field);
  // An empty link is a normal state and passes through without a log entry.
  if (row.IsEmpty() || row.GetId().tableId == table) {
    return row;
  }
  if (log) {
    wxLogError("Game field %d names '%s', which is no row of table %d; it is left out", field, row.GetName(), table);
  }
  return TNarravelleObject();
}

// Takes the item off the mouse cursor. Without a game control there is no cursor to change, and
// the callers still update the game record.
void ClearCursorItem() {
  if (g_GameControl != nullptr) {
    g_GameControl->ClearCursorItem();
  }
}

}  // namespace

// Click codes and request kinds are numbered differently, so a cast would not do: code 0 becomes
// kind 1 and code 1 becomes kind 2, while 3 and 4 keep their number. Code 2 has no request.
int32_t GetClickRequestKind(int32_t clickCode) {
  switch (clickCode) {
    case 0:
      return eRequestLeftClick;
    case 1:
      return eRequestRightClick;
    case 3:
      return eRequestLeftDoubleClick;
    case 4:
      return eRequestLeftRelease;
    default:
      return eRequestNone;
  }
}

// Copies the active command, the item in use, its dragged flag and the request kind into the
// pending fields of the game record. ExecutePendingCommand builds its request from this copy, so
// changing the active command or the item in the meantime does not alter what is carried out.
void TCommandState::StorePendingCommand(int32_t kind) {
  TNarravelleObject game = GetControlGameRecord();
  if (game.IsEmpty()) {
    return;
  }
  const TNarravelleObject command = game.GetLinkedObject(kGameFieldActiveCommand);
  // An empty source clears the pending link; otherwise the command of an earlier request would
  // stay and be carried out with this one. The item below is treated alike.
  if (command.IsEmpty()) {
    game.ClearLink(kGameFieldPendingCommand, true);
  } else {
    game.SetLink(kGameFieldPendingCommand, command, true);
  }
  const TNarravelleObject item = game.GetLinkedObject(kGameFieldItemInUse);
  if (item.IsEmpty()) {
    game.ClearLink(kGameFieldPendingItem, true);
  } else {
    game.SetLink(kGameFieldPendingItem, item, true);
  }
  game.SetBool(kGameFieldPendingItemDragged, game.GetBool(kGameFieldItemDragged), kSetModeQuiet);
  game.SetInt(kGameFieldPendingRequestKind, kind, kSetModeQuiet);
}

// Clears the cursor item and the dragged flag whether or not the item was being dragged, unlike
// DropUsedItem, which touches them only after a drag.
void TCommandState::ClearUsedItem() {
  TNarravelleObject game = GetControlGameRecord();
  game.ClearLink(kGameFieldItemInUse, true);
  ClearCursorItem();
  game.SetBool(kGameFieldItemDragged, false, kSetModeChanged);
}

// With onlyWhenDragged, an item that was merely selected stays in use.
void TCommandState::DropUsedItem(bool onlyWhenDragged) {
  TNarravelleObject game = GetControlGameRecord();
  const bool dragged = game.GetBool(kGameFieldItemDragged);
  if (onlyWhenDragged && !dragged) {
    return;
  }
  game.ClearLink(kGameFieldItemInUse, true);
  if (dragged) {
    ClearCursorItem();
    game.SetBool(kGameFieldItemDragged, false, kSetModeChanged);
  }
}

void TCommandState::DropItemIfUsed(const TNarravelleObject& item) {
  TNarravelleObject game = GetControlGameRecord();
  // Another item being in use is left alone, so this can be called for any item that goes away.
  if (game.IsEmpty() || game.GetLinkedObject(kGameFieldItemInUse) != item) {
    return;
  }
  game.ClearLink(kGameFieldItemInUse, true);
  if (game.GetBool(kGameFieldItemDragged)) {
    ClearCursorItem();
    game.SetBool(kGameFieldItemDragged, false, kSetModeChanged);
  }
}

// An empty item ends the use of the present one. The item reaches the cursor only when it is
// dragged; selecting without a drag also removes what an earlier drag had put there.
void TCommandState::SetUsedItem(const TNarravelleObject& item, bool drag) {
  TNarravelleObject game = GetControlGameRecord();
  if (item.IsEmpty()) {
    game.ClearLink(kGameFieldItemInUse, true);
  } else {
    game.SetLink(kGameFieldItemInUse, item, true);
  }
  if (drag && !item.IsEmpty()) {
    if (g_GameControl != nullptr) {
      g_GameControl->SetCursorItem(item);
    }
  } else {
    ClearCursorItem();
  }
  // Written last, when the link and the cursor already hold the new state. An empty item never
  // counts as dragged, whatever the caller passed.
  game.SetBool(kGameFieldItemDragged, drag && !item.IsEmpty(), kSetModeChanged);
}

TTButton TCommandState::GetActiveCommand() const {
  const TNarravelleObject command = GetControlGameRecord().GetLinkedObject(kGameFieldActiveCommand);
  return TTButton(&command);
}

// Fills the filter from the active command's use-on value. Not every path sets every member, so
// the caller should pass a freshly built filter, whose defaults let nothing be hit.
void TCommandState::GetTargetFilter(TCommandTargetFilter& filter) const {
  const TTButton command = GetActiveCommand();
  // Without a command the mouse still finds objects, but no characters.
  if (command.IsEmpty()) {
    filter.objects = true;
    filter.characters = false;
    return;
  }
  const int32_t useOn = command.GetInt(kButtonFieldUseOn);
  switch (useOn) {
    case eUseOnAll:
      filter.objects = true;
      filter.characters = true;
      break;
    case eUseOnCharacters:
      filter.objects = false;
      filter.characters = true;
      break;
    case eUseOnObjects:
      filter.objects = true;
      filter.characters = false;
      // Characters cannot be hit here, so there is none to exclude.
      return;
    default:
      // An unknown use-on value leaves the filter as the caller passed it.
      return;
  }
  // Reached only when characters can be hit. Unless the command includes the current character,
  // its row is excluded, so that the player's own figure does not catch the mouse.
  if (!command.GetBool(kButtonFieldIncludeCurrentCharacter)) {
    const TGCharacter* current = g_GameControl != nullptr ? g_GameControl->GetCurrentCharacter() : nullptr;
    filter.excludedCharacter = current != nullptr ? TNarravelleObject(current) : TNarravelleObject();
  }
}

// The current character can act only while it is in the current scene. Null is a regular answer
// that goes into the requests as "nobody can carry it out".
TGCharacter* TCommandState::GetActingCharacter() const {
  if (g_GameControl == nullptr) {
    return nullptr;
  }
  TGCharacter* current = g_GameControl->GetCurrentCharacter();
  if (current == nullptr) {
    return nullptr;
  }
  const TNarravelleObject scene = GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene);
  // The scene is tested for being empty first, so that a character without a scene is not matched
  // with a game without one.
  if (scene.IsEmpty() || current->GetLinkedObject(kCharacterFieldScene) != scene) {
    return nullptr;
  }
  return current;
}

// Builds a request from the item and command in use at this moment; ExecutePendingCommand does the
// same from the stored fields. A link to a row of the wrong table is logged and leaves its part of
// the request empty.
TCommandRequest TCommandState::MakeRequest(int32_t kind) const {
  const TNarravelleObject game = GetControlGameRecord();
  const TNarravelleObject item = LinkedRowOf(game, kGameFieldItemInUse, kTableObjects, true);
  const TNarravelleObject command = LinkedRowOf(game, kGameFieldActiveCommand, kTableButtons, true);
  TCommandRequest request;
  request.item = TTObject(&item);
  request.dragged = game.GetBool(kGameFieldItemDragged);
  request.kind = kind;
  request.command = TTButton(&command);
  request.character = GetActingCharacter();
  return request;
}

// Item, command and dragged flag keep their empty defaults, so entering or leaving does not look
// like a use of the active command. The element must not be null; the callers test that.
void TCommandState::SendHoverRequest(TManagedObject* element, int32_t kind) const {
  TCommandRequest request;
  request.kind = kind;
  request.character = GetActingCharacter();
  element->ExecuteCommand(request);
}

void TCommandState::StoreHoveredRow(const TManagedObject* element) const {
  TNarravelleObject game = GetControlGameRecord();
  // An element may exist without a row. It can still be hovered as a pointer, but the record then
  // names nothing.
  if (element == nullptr || element->IsEmpty()) {
    game.ClearLink(kGameFieldHoveredObject, true);
  } else {
    game.SetLink(kGameFieldHoveredObject, *element, true);
  }
}

void TCommandState::ApplyCommand(int32_t kind) {
  if (m_hovered == nullptr) {
    return;
  }
  m_hovered->ExecuteCommand(MakeRequest(kind));
}

void TCommandState::SetHoveredObject(TManagedObject* element) {
  // Called again with the same element, this sends nothing, so resting on an element does not
  // repeat its enter request.
  if (element == m_hovered) {
    return;
  }
  // The old element hears of the leave before the new one hears of the enter.
  if (m_hovered != nullptr) {
    SendHoverRequest(m_hovered, eRequestMouseLeaves);
  }
  if (element != nullptr) {
    SendHoverRequest(element, eRequestMouseEnters);
  }
  // Changed only after both requests, so while they run m_hovered and the record still name the
  // old element.
  m_hovered = element;
  StoreHoveredRow(element);
}

// Sends no leave request, which lets OnElementDestroyed use it for an element that can no longer
// take one.
void TCommandState::ClearHoveredObject() {
  m_hovered = nullptr;
  GetControlGameRecord().ClearLink(kGameFieldHoveredObject, true);
}

void TCommandState::ForgetHoveredObject(const TNarravelleObject& row) {
  // Compares rows, not pointers, for callers that know only the row.
  if (m_hovered != nullptr && TNarravelleObject(*m_hovered) == row) {
    ClearHoveredObject();
  }
}

// The counterpart of StorePendingCommand. Only the character is not taken from the record: it is
// determined anew, and is null if it has left the current scene since. The pending fields are not
// cleared here.
void TCommandState::ExecutePendingCommand(TManagedObject* element) {
  if (element == nullptr) {
    return;
  }
  const TNarravelleObject game = GetControlGameRecord();
  const TNarravelleObject item = LinkedRowOf(game, kGameFieldPendingItem, kTableObjects, true);
  const TNarravelleObject command = LinkedRowOf(game, kGameFieldPendingCommand, kTableButtons, true);
  TCommandRequest request;
  request.item = TTObject(&item);
  request.dragged = game.GetBool(kGameFieldPendingItemDragged);
  request.kind = game.GetInt(kGameFieldPendingRequestKind);
  request.command = TTButton(&command);
  request.character = GetActingCharacter();
  element->ExecuteCommand(request);
}

void TCommandState::OnCharacterReachedObject(const TNarravelleObject& character, const TNarravelleObject& elementRow) {
  const TGCharacter* acting = GetActingCharacter();
  // Arrivals of other characters are ignored; the pending command belongs to the one the player
  // controls.
  if (acting == nullptr || TNarravelleObject(*acting) != character || g_GameControl == nullptr) {
    return;
  }
  // The row may have no element in the scene; ExecutePendingCommand ignores the null this gives.
  ExecutePendingCommand(g_GameControl->FindSceneObject(elementRow));
}

// Keeps the target twice: as a pointer for direct use and as a link in the game record, from which
// UpdateTargetObject can find the pointer again.
void TCommandState::TargetHoveredObject() {
  m_target = m_hovered;
  TNarravelleObject game = GetControlGameRecord();
  if (m_hovered == nullptr || m_hovered->IsEmpty()) {
    game.ClearLink(kGameFieldTargetObject, false);
  } else {
    game.SetLink(kGameFieldTargetObject, *m_hovered, false);
  }
}

// Goes the other way from TargetHoveredObject: the link in the record decides and the pointer
// follows. It is needed whenever the link was changed or the elements were rebuilt.
void TCommandState::UpdateTargetObject() {
  const TNarravelleObject row = GetControlGameRecord().GetLinkedObject(kGameFieldTargetObject);
  if (row.IsEmpty() || g_GameControl == nullptr) {
    m_target = nullptr;
    return;
  }
  m_target = g_GameControl->FindGameObject(row);
}

// Makes the target the hovered element and left-clicks it. An element left behind gets its leave
// request, but the target gets no enter request.
void TCommandState::ApplyCommandToTarget() {
  // Rows are compared, so no leave is sent when both pointers stand for the same row.
  if (m_hovered != nullptr && (m_target == nullptr || TNarravelleObject(*m_hovered) != TNarravelleObject(*m_target))) {
    TManagedObject* left = m_hovered;
    SendHoverRequest(left, eRequestMouseLeaves);
  }
  // Must precede ApplyCommand, which acts on m_hovered. Without a target this becomes null and the
  // click does nothing.
  m_hovered = m_target;
  StoreHoveredRow(m_target);
  ApplyCommand(eRequestLeftClick);
}

TNarravelleObject TCommandState::GetHoveredObject() const {
  return m_hovered != nullptr ? TNarravelleObject(*m_hovered) : TNarravelleObject();
}

// Counts an element without a row as nothing, while HasHoveredTarget accepts one.
bool TCommandState::IsNothingHovered() const { return m_hovered == nullptr || m_hovered->IsEmpty(); }

bool TCommandState::HasHoveredTarget() const {
  if (m_hovered == nullptr) {
    return false;
  }
  // An empty item slot is a button of the placeholder kind. The row is tested first, because the
  // table and the kind can be read only from an existing one.
  const bool emptySlot = !m_hovered->IsEmpty() && m_hovered->GetId().tableId == kTableButtons &&
                         m_hovered->GetInt(kButtonFieldKind) == eButtonPlaceholder;
  return !emptySlot;
}

// Three things must hold together: the hovered element ignores standard commands, the active
// command is one, and no item is being dragged. A dragged item is therefore still accepted by such
// an element.
bool TCommandState::IsStandardCommandIgnored() const {
  if (m_hovered == nullptr || !m_hovered->IsStandardCommandIgnored()) {
    return false;
  }
  const TNarravelleObject game = GetControlGameRecord();
  return GetActiveCommand().IsStandardCommand() && !game.GetBool(kGameFieldItemDragged);
}

// Joins command, item, connecting word and element name, as in "Use" + "key" + "with" + "door"
// giving "Use key with door". While a menu is active the text is empty.
wxString TCommandState::BuildActionText() const {
  wxString text;
  if (g_GameControl != nullptr && g_GameControl->IsMenuActive()) {
    return text;
  }
  const TNarravelleObject game = GetControlGameRecord();
  // During a drag only the element's name is shown.
  if (!game.GetBool(kGameFieldItemDragged)) {
    const TNarravelleObject commandRow = LinkedRowOf(game, kGameFieldActiveCommand, kTableButtons, false);
    const TTButton command(&commandRow);
    text = command.GetNameText();
    // The space is added only after a command name, so the text does not begin with one when the
    // command has none.
    if (!text.empty()) {
      text += ' ';
    }
    const TNarravelleObject itemRow = LinkedRowOf(game, kGameFieldItemInUse, kTableObjects, false);
    if (!itemRow.IsEmpty()) {
      text += TTObject(&itemRow).GetNameText();
      text += ' ';
      text += command.GetConnectingText();
      text += ' ';
    }
  }
  // A target takes precedence over the hovered element, so the text stays on the chosen target
  // while the mouse moves on.
  if (m_target != nullptr && !m_target->IsEmpty()) {
    text += m_target->GetDisplayName();
  } else if (m_hovered != nullptr) {
    text += m_hovered->GetDisplayName();
  }
  return text;
}

// Compares addresses and must run before the element's memory goes, since m_hovered and m_target
// are plain pointers that would otherwise dangle.
void TCommandState::OnElementDestroyed(const TManagedObject* element) {
  if (element == nullptr) {
    return;
  }
  if (m_hovered == element) {
    ClearHoveredObject();
  }
  if (m_target == element) {
    // Only the pointer is dropped. The link in the record stays, so UpdateTargetObject can find a
    // new element for the same row.
    m_target = nullptr;
  }
}
