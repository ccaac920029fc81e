// The game control's interfaces: building them for a new game, showing the
// current character's, taking over their active command, and finding the
// ones under the mouse.
#include "app/game_control.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"

#include <algorithm>

void TGameControl::CreateInterfaces() {
  // A new game state replaces the interfaces of an earlier one.
  m_interfacesUnderMouse.clear();
  DeleteInterfaces();
  TObjectList rows;
  m_game->GetGameObject().GetSortedLinkedObjects(kGameFieldInterfaces, rows);
  for (const auto& row : rows) {
    AddInterface(std::make_unique<THInterface>(*row));
  }
}

void TGameControl::UpdateCharacterInterfaces() {
  for (TGCharacter* character : m_characters) {
    character->UpdateInterfaces();
  }
}

void TGameControl::UpdateShownInterfaces() {
  const std::vector<TGInterface*> wanted =
      m_currentCharacter != nullptr ? m_currentCharacter->GetInterfaces() : std::vector<TGInterface*>();
  for (TGInterface* shown : GetShownInterfaces()) {
    const bool stays = std::any_of(wanted.begin(), wanted.end(), [shown](const TGInterface* interface) {
      return static_cast<const TNarravelleObject&>(*interface) == static_cast<const TNarravelleObject&>(*shown);
    });
    if (!stays) {
      shown->Hide();
    }
  }
  SetShownInterfaces({});
  for (TGInterface* interface : wanted) {
    interface->UpdateButtons(false);
  }
  SetShownInterfaces(wanted);
}

void TGameControl::AdoptInterfaceCommand() {
  if (m_currentCharacter == nullptr) {
    return;
  }
  for (TGInterface* interface : m_currentCharacter->GetInterfaces()) {
    const TNarravelleObject command = interface->GetLinkedObject(kInterfaceFieldActiveCommand);
    if (command.IsEmpty()) {
      continue;
    }
    if (m_currentCharacter->GetLinkedObject(kCharacterFieldActiveCommand) == command) {
      m_game->GetGameObject().SetLink(kGameFieldActiveCommand, command, true);
    } else {
      m_currentCharacter->SetLink(kCharacterFieldActiveCommand, command, true);
    }
    return;
  }
}

bool TGameControl::AreInterfacesHovered() const {
  const TNarravelleObject game = m_game->GetGameObject();
  if (game.GetBool(kGameFieldInterfacesHidden)) {
    return false;
  }
  return !game.GetBool(kGameFieldHideInterfacesOnMenu) ||
         !game.GetLinkedObject(kGameFieldCurrentScene).GetBool(kSceneFieldIsMenu);
}

std::vector<TNarravelleObject> TGameControl::HoverInterfacesAt(const TPoint& point) {
  std::vector<TNarravelleObject> under;
  if (!AreInterfacesHovered()) {
    return under;
  }
  // A copy: a hovered element's enter request may start what changes the
  // shown list.
  const std::vector<TGInterface*> shown = GetShownInterfaces();
  for (TGInterface* interface : shown) {
    if (!interface->ContainsPoint(point)) {
      continue;
    }
    if (under.empty()) {
      GetCommandState().SetHoveredObject(interface->GetItemAt(point));
    }
    under.push_back(*interface);
  }
  return under;
}

void TGameControl::StartLeaveActions(const std::vector<TNarravelleObject>& before,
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
