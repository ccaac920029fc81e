// The game's input: a mouse move hovers the interfaces or the scene, a click
// or a hold runs the game's behaviour for it and then the command, and a key
// runs its bound action. While the cursor is hidden, a click only skips the
// blocking text; while a dialog is shown, the mouse goes to the dialog.
#include "app/game_input.h"

#include "app/console.h"
#include "app/cursor_control.h"
#include "app/game_control.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "world/command_request.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"

#include <algorithm>

namespace {

// A mouse move prepares what a later click reads: it records the position, the hovered object in
// the command state and the rows of the interfaces under the cursor. A click then chooses between
// a walk and a command from that state, and uses its own point for the walk target and the
// savegame. Keys pass the scene, console, cutscene and cursor checks before the action bound to
// their code may start. A release takes the path of a press with shifted codes, so one list of
// bindings serves both.
constexpr int32_t kKeyEscape = 27;

}  // namespace

// With the cursor hidden or a dialog shown the move ends early, so the recorded position, the
// hovered object and the interface list keep what the last full move left in them.
void TGameInput::OnMouseMove(const TPoint& point) {
  TCursorControl* cursor = m_control.GetCursorControl();
  cursor->SetPosition(point.x, point.y);
  if (!cursor->IsVisible()) {
    return;
  }
  TGDialog& dialog = m_control.GetDialogDisplay();
  if (!dialog.IsEmpty()) {
    dialog.UpdateHover(point);
    return;
  }
  m_lastMousePosition = point;
  // The clear is needed because a moved-from vector has no promised content. Until the new list is
  // stored, nothing counts as under the mouse.
  const std::vector<TNarravelleObject> before = std::move(m_interfacesUnderMouse);
  m_interfacesUnderMouse.clear();
  std::vector<TNarravelleObject> under = HoverInterfacesAt(point);
  // The scene is asked only when no interface contains the point. An interface without an element
  // there still covers the scene.
  if (under.empty()) {
    m_control.GetCommandState().SetHoveredObject(m_control.GetScene().GetObjectAt(point));
  }
  // The new list is stored before the leave actions start, so whatever they run sees the current
  // state, and a clearing of the member by them is not overwritten. The local list is passed on,
  // so such a change cannot disturb the loop.
  m_interfacesUnderMouse = under;
  StartLeaveActions(before, under);
}

bool TGameInput::AreInterfacesHovered() const {
  const TNarravelleObject game = m_control.GetGame()->GetGameObject();
  if (game.GetBool(kGameFieldInterfacesHidden)) {
    return false;
  }
  return !game.GetBool(kGameFieldHideInterfacesOnMenu) ||
         !game.GetLinkedObject(kGameFieldCurrentScene).GetBool(kSceneFieldIsMenu);
}

std::vector<TNarravelleObject> TGameInput::HoverInterfacesAt(const TPoint& point) {
  std::vector<TNarravelleObject> under;
  if (!AreInterfacesHovered()) {
    return under;
  }
  // A copy: a hovered element's enter request may start what changes the
  // shown list.
  const std::vector<TGInterface*> shown = m_control.GetShownInterfaces();
  for (TGInterface* interface : shown) {
    if (!interface->ContainsPoint(point)) {
      continue;
    }
    // The list is still empty only for the first interface that contains the point, so this test
    // must come before the push. Later ones are listed but do not change the hovered object.
    if (under.empty()) {
      m_control.GetCommandState().SetHoveredObject(interface->GetItemAt(point));
    }
    under.push_back(*interface);
  }
  return under;
}

// Rows are compared, not positions in the lists: going from A, B to B, C starts only the leave
// action of A. A row without a leave action is passed over.
void TGameInput::StartLeaveActions(const std::vector<TNarravelleObject>& before,
                                   const std::vector<TNarravelleObject>& after) {
  for (const TNarravelleObject& row : before) {
    if (std::find(after.begin(), after.end(), row) != after.end()) {
      continue;
    }
    const TNarravelleObject action = row.GetLinkedObject(kInterfaceFieldLeaveAction);
    if (!action.IsEmpty()) {
      StartAction(action);
    }
  }
}

void TGameInput::OnMouseClick(const TPoint& point, int32_t clickCode) {
  TCursorControl* cursor = m_control.GetCursorControl();
  if (!cursor->IsVisible()) {
    m_control.SkipCurrentText();
    return;
  }
  TGDialog& dialog = m_control.GetDialogDisplay();
  if (!dialog.IsEmpty()) {
    dialog.HandleClick();
    return;
  }
  // Clicks are refused (game int 643) by the current character's animation
  // kind (Characters int 508).
  const TNarravelleObject game = m_control.GetGame()->GetGameObject();
  const int32_t refusal = game.GetInt(kGameFieldBlockClicksDuringAnimations);
  TGCharacter* current = m_control.GetCurrentCharacter();
  const int32_t animationKind = current != nullptr ? current->GetInt(kCharacterFieldAnimationKind) : -1;
  // The first setting refuses clicks during both action and random animations, the second only
  // during action animations. A refused click has no effect at all, not even its behaviour's
  // action.
  if ((refusal == eDisableInteractionAlways &&
       (animationKind == TGCharacter::kAnimationAction || animationKind == TGCharacter::kAnimationRandom)) ||
      (refusal == eDisableInteractionCharacterAnim && animationKind == TGCharacter::kAnimationAction)) {
    return;
  }
  switch (clickCode) {
    case eClickLeft:
      // This action comes in addition to the command: the click always goes on below.
      if (game.GetInt(kGameFieldLeftClickBehaviour) == eSandardActionWithIndividual) {
        StartAction(game.GetLinkedObject(kGameFieldLeftClickAction));
      }
      break;
    case eClickRight:
      // A used item takes the right click for itself: it is dropped, and neither the right
      // button's behaviour nor a command follows.
      if (cursor->HasItem()) {
        m_control.GetCommandState().DropUsedItem(true);
        return;
      }
      if (ApplyRightButtonBehaviour()) {
        return;
      }
      break;
    case eClickLeftDouble: {
      const int32_t behaviour = game.GetInt(kGameFieldDoubleClickBehaviour);
      if (behaviour == eStandardAction || behaviour == eSandardActionWithIndividual) {
        StartAction(game.GetLinkedObject(kGameFieldDoubleClickAction));
      }
      // The standard action replaces the command, while the individual one runs before it and lets
      // the click go on.
      if (behaviour == eStandardAction) {
        return;
      }
      break;
    }
    case eClickLeftAfterHold: {
      const int32_t behaviour = game.GetInt(kGameFieldHoldReleaseBehaviour);
      const TNarravelleObject action = game.GetLinkedObject(kGameFieldHoldReleaseAction);
      if ((behaviour == eStandardAction || behaviour == eSandardActionWithIndividual) && !action.IsEmpty()) {
        StartAction(action);
      }
      // The click ends here even if no action is linked, since the behaviour alone decides whether
      // a command follows.
      if (behaviour == eStandardAction) {
        return;
      }
      break;
    }
    default:
      break;
  }
  if (m_control.IsMenuActive() && clickCode != eClickRight) {
    m_control.GetScene().SelectSavegameAt(point);
  }
  TCommandState& state = m_control.GetCommandState();
  const bool overInterface = !m_interfacesUnderMouse.empty();
  // With nothing hovered the walk is requested first and the command can still follow. With a
  // scene object hovered and the standard command ignored, this test fails and the else branch
  // below makes the character walk instead. Over an interface there is no walk, and the command is
  // applied.
  if (state.IsNothingHovered() && !overInterface) {
    WalkCurrentCharacterTo(point);
  }
  if (overInterface || !state.IsStandardCommandIgnored()) {
    state.ApplyCommand(GetClickRequestKind(clickCode));
  } else {
    WalkCurrentCharacterTo(point);
  }
}

// Only the destination field is written here, in scene coordinates, because the click arrives in
// screen coordinates. Without a current character, or with one in another scene, the click moves
// nobody.
void TGameInput::WalkCurrentCharacterTo(const TPoint& point) {
  TGCharacter* current = m_control.GetCurrentCharacter();
  if (current == nullptr || current->GetLinkedObject(kCharacterFieldScene) !=
                                m_control.GetGame()->GetGameObject().GetLinkedObject(kGameFieldCurrentScene)) {
    return;
  }
  current->SetPoint(kCharacterFieldDestination, m_control.GetScene().ScreenToContent(point), kSetModeChanged);
}

// Returns true when the right click is used up, and false when OnMouseClick shall go on to the
// command.
bool TGameInput::ApplyRightButtonBehaviour() {
  TNarravelleObject game = m_control.GetGame()->GetGameObject();
  switch (game.GetInt(kGameFieldRightClickBehaviour)) {
    case eActivateStandardCommand:
      if (!m_control.IsMenuActive()) {
        // The interface to change is found as the parent of the game's active command. Without a
        // standard command its active command is cleared, so that none stays selected. In a menu
        // nothing changes, but the click is still used up.
        TNarravelleObject interface = game.GetLinkedObject(kGameFieldActiveCommand).GetParent();
        const TNarravelleObject standard = interface.GetLinkedObject(kInterfaceFieldStandardCommand);
        if (standard.IsEmpty()) {
          interface.ClearLink(kInterfaceFieldActiveCommand, true);
        } else {
          interface.SetLink(kInterfaceFieldActiveCommand, standard, true);
        }
      }
      return true;
    case eActivateNextCommand:
      if (!m_control.IsMenuActive()) {
        const TNarravelleObject interface = game.GetLinkedObject(kGameFieldActiveCommand).GetParent();
        TTInterface(&interface).SelectNextCommand();
      }
      return true;
    case eStandardAction:
      StartAction(game.GetLinkedObject(kGameFieldStandardAction));
      return true;
    case eSandardActionWithIndividual:
      // The same linked action as in the case above, but false lets the command follow it.
      StartAction(game.GetLinkedObject(kGameFieldStandardAction));
      return false;
    default:
      return false;
  }
}

void TGameInput::OnMouseHolding() {
  const TNarravelleObject game = m_control.GetGame()->GetGameObject();
  if (m_control.GetCursorControl()->IsVisible() &&
      game.GetInt(kGameFieldHoldBehaviour) == eSandardActionWithIndividual) {
    StartAction(game.GetLinkedObject(kGameFieldHoldAction));
  }
}

const TKeyAction* TGameInput::FindKeyAction(int32_t character, int32_t key) const {
  // Character 65 gives 65, but 40000 gives -25536, so a binding above 32767 must be stored as the
  // negative number. A character whose low 16 bits are zero leaves the choice to the key.
  const int32_t code = (character & 0xFFFF) != 0 ? int32_t(int16_t(uint16_t(character & 0xFFFF))) : key;
  const auto found = std::find_if(m_keyActions.begin(), m_keyActions.end(),
                                  [code](const TKeyAction& keyAction) { return keyAction.keyCode == code; });
  // The pointer leads into the member list and is valid only until the bindings are replaced. Of
  // two bindings with the same code the first wins.
  return found != m_keyActions.end() ? &*found : nullptr;
}

void TGameInput::HandleKey(int32_t character, int32_t key, int32_t modifiers) {
  if (m_control.GetScene().IsInitializing()) {
    return;
  }
  // The console comes before the cutscene and the bindings, so a key it takes does nothing else.
  if (m_control.GetConsole().HandleKey(character, key, modifiers)) {
    return;
  }
  const TNarravelleObject game = m_control.GetGame()->GetGameObject();
  if (!game.GetLinkedObject(kGameFieldCutsceneAction).IsEmpty()) {
    // A release arrives here as 27 + 10000 = 10027, so only the press skips the cutscene. Other
    // keys fall through to the text check below.
    if (key == kKeyEscape) {
      m_control.SkipCutscene();
      return;
    }
  } else if (!game.GetBool(kGameFieldCursorHidden)) {
    HandleKeyAction(character, key);
    return;
  }
  // A cutscene runs or the cursor is hidden: only the keys that skip the
  // blocking text work, and only when texts may be skipped then.
  if (!game.GetBool(kGameFieldSkipTextWhileCursorHidden)) {
    return;
  }
  const TKeyAction* keyAction = FindKeyAction(character, key);
  if (keyAction != nullptr && keyAction->skipsText && m_control.IsBlockingTextActive()) {
    StartAction(keyAction->action);
  }
}

// Does not repeat the checks of HandleKey for the console, a cutscene or the hidden cursor, so a
// direct caller must have made them.
void TGameInput::HandleKeyAction(int32_t character, int32_t key) {
  const TKeyAction* keyAction = FindKeyAction(character, key);
  if (keyAction == nullptr) {
    return;
  }
  if (!keyAction->skipsText) {
    const bool dialogKeys = m_control.GetGame()->GetGameObject().GetBool(kGameFieldKeyActionsInDialogs);
    // The game's setting lifts only the block by a dialog. A blocking text holds these keys back
    // in either case, even with a dialog shown at the same time.
    if ((!m_control.GetDialogDisplay().IsEmpty() && !dialogKeys) || m_control.IsBlockingTextActive()) {
      return;
    }
  }
  StartAction(keyAction->action);
}

void TGameInput::HandleKeyRelease(int32_t character, int32_t key, int32_t modifiers) {
  // Zero stays zero because it means that there is no character or no key: raised to 10000 it
  // would look like a real code. Character 97 becomes 10097, which a binding for its release must
  // use.
  m_control.HandleKey((character & 0xFFFF) != 0 ? character + 10000 : character, key != 0 ? key + 10000 : key,
                      modifiers);
}
