// The action parts that change the shown scene, show, hide, fade and swap
// interfaces, select buttons and set the cursor.
#include "data/trace_flags.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/g_scene.h"
#include "world/game_control_interface.h"
#include "world/managed_object.h"

#include <cstdint>
#include <vector>

#include <wx/log.h>

namespace {

// Modes of showing an interface.
constexpr int32_t kInterfaceShow = 0;
constexpr int32_t kInterfaceHide = 1;
constexpr int32_t kInterfaceToggle = 2;

// Gives null both without a game control and without a scene control, so one null test on the
// result covers both cases for the callers.
TGScene* SceneControl() { return g_GameControl != nullptr ? g_GameControl->GetSceneControl() : nullptr; }

// The run-time interfaces of the character's list, in its order; rows
// without one are left out.
std::vector<TGInterface*> CharacterInterfaces(const TGCharacter& character) {
  // Uses g_GameControl untested: both callers got their character through it, so it is known to be
  // set. Keep that order when adding a caller.
  std::vector<TGInterface*> interfaces;
  TObjectList rows;
  character.GetSortedLinkedObjects(kCharacterFieldInterfaces, rows);
  for (const auto& row : rows) {
    // The rows are data objects and the game control holds the running ones, so each row is
    // matched by identity. The break takes the first match, so one row adds at most one interface,
    // and null entries are passed over.
    for (TGInterface* interface : g_GameControl->GetInterfaces()) {
      if (interface != nullptr && *interface == *row) {
        interfaces.push_back(interface);
        break;
      }
    }
  }
  return interfaces;
}

// The first interface of the class in list order wins, and null means there is none. The pointer
// is borrowed from the list's source.
TGInterface* FindByClass(const std::vector<TGInterface*>& interfaces, const TNarravelleObject& interfaceClass) {
  for (TGInterface* interface : interfaces) {
    if (interface->GetLinkedObject(kInterfaceFieldInterfaceClass) == interfaceClass) {
      return interface;
    }
  }
  return nullptr;
}

// For trace lines only: a part whose interface was left unset prints as "Empty" instead of a blank
// name.
wxString ClassName(const TNarravelleObject& interfaceClass) {
  return interfaceClass.IsEmpty() ? wxString("Empty") : interfaceClass.GetName();
}

}  // namespace

// True only while the scene control is initializing. A missing scene control gives false, so "not
// refused" does not mean there is a scene to use, and callers still test for null. A refused part
// is dropped, not put off: ExecuteScenePart just leaves its case. The warning depends on tracing,
// the refusal does not.
bool THAction::IsSceneChangeRefused(const char* partName) const {
  const TGScene* scene = SceneControl();
  if (scene == nullptr || !scene->IsInitializing()) {
    return false;
  }
  if (IsTracing(kTraceActions)) {
    wxLogWarning("'%s' action part of action '%s' (data id: %d) was not executed because scene is currently faded.",
                 partName, m_dataAction.GetName(), m_dataAction.GetId().objectId);
  }
  return true;
}

// Runs one scene or interface part. When state.skip is set, the parts that change the scene don't
// show it; they note in state.context, if there is one, which scene would be current, so that the
// skipped run still ends with the right scene known. The other cases act the same way with or
// without skip. An unknown command does nothing.
void THAction::ExecuteScenePart(int32_t command, const TPartArgs& args, TCallState& state) {
  switch (command) {
    case kPartChangeScene: {
      if (IsSceneChangeRefused("Change scene")) {
        break;
      }
      TGScene* scene = SceneControl();
      if (scene == nullptr) {
        break;
      }
      // The target is an object, so the scene to note is its parent. The character (args.second)
      // is still placed at the object, since its position must be right after the skip. args.int1
      // is passed on only when the scene is really shown.
      if (state.skip) {
        if (state.context != nullptr) {
          state.context->scene = args.target.GetParent();
        }
        scene->PlaceCharacterAtObject(args.second, args.target, args.int2);
      } else {
        scene->ShowSceneAtObject(args.second, args.target, args.int1 != 0, args.int2);
      }
      // A change to a menu scene suspended every action; the one that asked
      // for it goes on.
      m_suspended = false;
      break;
    }
    case kPartShowScene: {
      if (IsSceneChangeRefused("Show scene")) {
        break;
      }
      // Here the target is the scene itself, so it is noted directly and not through a parent.
      if (state.skip) {
        if (state.context != nullptr) {
          state.context->scene = args.target;
        }
      } else if (TGScene* scene = SceneControl()) {
        scene->ShowScene(args.target, args.int1 != 0);
      }
      m_suspended = false;
      break;
    }
    case kPartShowCharacterScene: {
      if (IsSceneChangeRefused("Show character")) {
        break;
      }
      // The scene comes from the running character, not from the part. If the character isn't
      // found, shown stays empty and is handed on as an empty object.
      const TGCharacter* character = g_GameControl != nullptr ? g_GameControl->GetCharacter(args.target) : nullptr;
      const TNarravelleObject shown =
          character != nullptr ? character->GetLinkedObject(kCharacterFieldScene) : TNarravelleObject();
      if (state.skip) {
        if (state.context != nullptr) {
          state.context->scene = shown;
        }
      } else if (TGScene* scene = SceneControl()) {
        scene->ShowScene(shown, args.int1 != 0);
      }
      break;
    }
    case kPartShowHideInterface:
      ShowOrHideInterface(args.target, args.int1);
      break;
    case kPartFadeInterface: {
      if (g_GameControl == nullptr) {
        break;
      }
      // Searches the shown interfaces only, whoever they belong to, so a hidden interface of the
      // class counts as not found. ShowOrHideInterface searches the current character's list
      // instead.
      TGInterface* interface = FindByClass(g_GameControl->GetShownInterfaces(), args.target);
      if (interface == nullptr) {
        if (IsTracing(kTraceActions)) {
          wxLogWarning(
              "Could not find interface with class '%s' for action part FADE_INTERFACE in action '%s' (data id: %d). ",
              ClassName(args.target), m_dataAction.GetName(), m_dataAction.GetId().objectId);
        }
        break;
      }
      // The time first and quietly, so that the fade the target starts takes it.
      interface->SetInt(kInterfaceFieldFadeTime, args.int2, kSetModeQuiet);
      interface->SetInt(kInterfaceFieldFadeTarget, args.int1, kSetModeChanged);
      break;
    }
    case kPartReplaceInterface:
      ReplaceInterface(args.target);
      break;
    case kPartSelectButton: {
      TManagedObject* element = g_GameControl != nullptr ? g_GameControl->FindGameObject(args.target) : nullptr;
      if (element == nullptr) {
        break;
      }
      // The active command of an interface stays selected.
      const bool active = args.target.GetParent().GetLinkedObject(kInterfaceFieldActiveCommand) == args.target;
      // Selecting goes through in any case; deselecting is dropped for the active command. With
      // int1 = 0 on the active command nothing happens, with int1 = 0 on another button
      // SetSelected(false) runs.
      if (args.int1 != 0 || !active) {
        element->SetSelected(args.int1 != 0);
      }
      break;
    }
    case kPartSetCursor:
      SelectPartCursor(args.target);
      break;
    default:
      break;
  }
}

void THAction::ShowOrHideInterface(const TNarravelleObject& interfaceClass, int32_t mode) {
  const TGCharacter* character = g_GameControl != nullptr ? g_GameControl->GetCurrentCharacter() : nullptr;
  // The character's own list is searched, not the shown interfaces, because an interface to be
  // shown is usually hidden at this point.
  TGInterface* interface =
      character != nullptr ? FindByClass(CharacterInterfaces(*character), interfaceClass) : nullptr;
  if (interface == nullptr) {
    if (IsTracing(kTraceActions)) {
      // There may be no current character at all; an empty object then stands in, so the warning
      // can still be written.
      const TNarravelleObject current = character != nullptr ? TNarravelleObject(character) : TNarravelleObject();
      wxLogWarning(
          "Could not find interface with class '%s' for action part SHOW_HIDE_INTERFACE in action '%s' (data id: %d). "
          "Current character is '%s' (id: %d).",
          ClassName(interfaceClass), m_dataAction.GetName(), m_dataAction.GetId().objectId, current.GetName(),
          current.GetId().objectId);
    }
    return;
  }
  switch (mode) {
    case kInterfaceShow:
    case kInterfaceHide:
      // One write serves both modes: mode 0 compares equal to kInterfaceShow and sets true, mode 1
      // sets false.
      interface->SetBool(kInterfaceFieldShown, mode == kInterfaceShow, kSetModeChanged);
      break;
    case kInterfaceToggle:
      interface->SetBool(kInterfaceFieldShown, !interface->GetBool(kInterfaceFieldShown), kSetModeChanged);
      break;
    default:
      break;
  }
}

// Rebuilds the current character's interface list with the replacement in place of all interfaces
// of its class. With the list A (class X), B (class Y), C (class X) and a replacement D of class
// X, the loop keeps B, remembers A and drops C, and the new list is B, D. The replacement goes to
// the end, not to the old place.
void THAction::ReplaceInterface(const TNarravelleObject& replacement) {
  TGCharacter* character = g_GameControl != nullptr ? g_GameControl->GetCurrentCharacter() : nullptr;
  if (character == nullptr) {
    return;
  }
  const TNarravelleObject interfaceClass = replacement.GetLinkedObject(kInterfaceFieldInterfaceClass);
  TObjectList kept;
  const TGInterface* replaced = nullptr;
  for (TGInterface* interface : CharacterInterfaces(*character)) {
    if (interface->GetLinkedObject(kInterfaceFieldInterfaceClass) == interfaceClass) {
      // Only the first dropped interface is remembered; it supplies the item offset.
      if (replaced == nullptr) {
        replaced = interface;
      }
    } else {
      kept.Append(*interface);
    }
  }
  if (!replacement.IsEmpty()) {
    // The new interface takes over the item offset of the one it replaces, so its items stay at
    // the same scroll position. Without a predecessor it keeps its own offset.
    if (replaced != nullptr) {
      TNarravelleObject row = replacement;
      row.SetInt(kInterfaceFieldItemOffset, replaced->GetInt(kInterfaceFieldItemOffset), kSetModeChanged);
    }
    kept.Append(replacement);
  }
  TObjectList current;
  // Read in stored order, so a list that differs only in its order also counts as changed and is
  // written.
  character->GetLinkedObjects(kCharacterFieldInterfaces, kSortStored, current);
  bool changed = current.size() != kept.size();
  // The loop is entered only when both sizes are equal, which keeps the index valid in both lists.
  // It stops at the first difference.
  for (size_t i = 0; !changed && i < kept.size(); ++i) {
    changed = current[i] != kept[i];
  }
  // In one write, so that the character takes over the list once.
  if (changed) {
    character->SetLinkedObjects(kCharacterFieldInterfaces, kept, true);
  }
}

// Picks the cursor from the first source that applies: the part's own cursor, then the menu cursor
// of the current scene while a menu is active, then the active command. If none applies, as with
// no active command outside a menu, the cursor stays as it is.
void THAction::SelectPartCursor(const TNarravelleObject& cursor) {
  if (g_GameControl == nullptr) {
    return;
  }
  if (!cursor.IsEmpty()) {
    g_GameControl->SelectCursorKeepState(cursor.GetId().objectId, true);
    return;
  }
  const TNarravelleObject game = GetControlGameRecord();
  if (g_GameControl->IsMenuActive()) {
    const TNarravelleObject scene = game.GetLinkedObject(kGameFieldCurrentScene);
    g_GameControl->SelectCursorKeepState(scene.GetLinkedObject(kSceneFieldMenuCursor).GetId().objectId, true);
    return;
  }
  const TNarravelleObject command = game.GetLinkedObject(kGameFieldActiveCommand);
  if (!command.IsEmpty()) {
    g_GameControl->SelectCursorKeepState(command.GetId().objectId, false);
  }
}
