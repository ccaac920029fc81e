// The game control's interfaces: the characters' interfaces, showing the
// current character's, and taking over their active command.
#include "app/game_control.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"

#include <algorithm>

void TGameControl::UpdateCharacterInterfaces() {
  for (TGCharacter* character : m_characters) {
    character->UpdateInterfaces();
  }
}

// Ends with exactly the current character's interfaces as the shown list; ChangeCharacter calls it
// before AdoptInterfaceCommand and the layout, which reads that list.
void TGameControl::UpdateShownInterfaces() {
  // Without a current character this stays empty, so every shown interface is hidden below.
  const std::vector<TGInterface*> wanted =
      m_currentCharacter != nullptr ? m_currentCharacter->GetInterfaces() : std::vector<TGInterface*>();
  for (TGInterface* shown : GetShownInterfaces()) {
    const bool stays = std::any_of(wanted.begin(), wanted.end(), [shown](const TGInterface* interface) {
      // Compared as records, not by pointer.
      return static_cast<const TNarravelleObject&>(*interface) == static_cast<const TNarravelleObject&>(*shown);
    });
    if (!stays) {
      shown->Hide();
    }
  }
  // The list stays empty while the buttons update and is filled only afterwards.
  SetShownInterfaces({});
  for (TGInterface* interface : wanted) {
    interface->UpdateButtons(false);
  }
  SetShownInterfaces(wanted);
}

// The first interface with an active command decides: if the first of three has none, the second's
// is taken and the third's ignored.
void TGameControl::AdoptInterfaceCommand() {
  if (m_currentCharacter == nullptr) {
    return;
  }
  for (TGInterface* interface : m_currentCharacter->GetInterfaces()) {
    const TNarravelleObject command = interface->GetLinkedObject(kInterfaceFieldActiveCommand);
    if (command.IsEmpty()) {
      continue;
    }
    // The character's link already matches, so the game's is written with notification, which lets
    // OnFieldChanged select the cursor.
    if (m_currentCharacter->GetLinkedObject(kCharacterFieldActiveCommand) == command) {
      m_game->GetGameObject().SetLink(kGameFieldActiveCommand, command, true);
    } else {
      m_currentCharacter->SetLink(kCharacterFieldActiveCommand, command, true);
    }
    return;
  }
}
