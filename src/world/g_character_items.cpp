// A character's interfaces, its items and the comments it says when a
// command finds nothing to do.
#include "schema/field_ids.h"
#include "schema/record_classes.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/game_control_interface.h"
#include "world/m_button.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Ties a character's stored links to the running interfaces, moves items between characters and
// picks what the character says about a command. UpdateInterfaces fills m_interfaces, which
// OnInterfacesChanged, ShowItemsInInterfaces and ReceiveItem then read. SetCommentSet fills
// m_commentGroups in the same way for SayComment. Without g_GameControl the interface list stays
// empty and no comment is shown.
bool Contains(const TObjectList& list, const TNarravelleObject& row) {
  return std::any_of(list.begin(), list.end(), [&row](const auto& entry) { return *entry == row; });
}

// The button is a command group (or a command in a group) whose commands
// include the command.
bool GroupHolds(const TNarravelleObject& group, const TNarravelleObject& command) {
  const int32_t kind = group.GetInt(kButtonFieldKind);
  // Tested before the links are read, so that a button of another kind never matches through its
  // linked buttons.
  if (kind != eButtonCommandGroup && kind != eButtonCommandInGroup) {
    return false;
  }
  TObjectList members;
  group.GetSortedLinkedObjects(kButtonFieldGroupButtons, members);
  return Contains(members, command);
}

}  // namespace

// Rebuilds the list in the sorted order of the character's rows, not in the order of the game
// control's list. Rows without a running interface are left out. The pointers are the game
// control's own and are only borrowed here.
void TGCharacter::UpdateInterfaces() {
  m_interfaces.clear();
  if (g_GameControl == nullptr) {
    return;
  }
  const std::vector<TGInterface*>& all = g_GameControl->GetInterfaces();
  TObjectList rows;
  GetSortedLinkedObjects(kCharacterFieldInterfaces, rows);
  for (const auto& row : rows) {
    const auto found = std::find_if(all.begin(), all.end(), [&row](const TGInterface* interface) {
      // The null test keeps null pointers out of m_interfaces, whose other users dereference its
      // entries unchecked.
      return interface != nullptr && TNarravelleObject(*interface) == *row;
    });
    if (found != all.end()) {
      m_interfaces.push_back(*found);
    }
  }
}

void TGCharacter::OnInterfacesChanged() {
  UpdateInterfaces();
  if (g_GameControl == nullptr) {
    return;
  }
  g_GameControl->UpdateShownInterfaces();
  // The parent of the active command is taken as the interface that owns it. With no active
  // command the owner is empty and the command counts as not kept.
  const TNarravelleObject active = GetLinkedObject(kCharacterFieldActiveCommand);
  const TNarravelleObject owner = active.IsEmpty() ? TNarravelleObject() : active.GetParent();
  const bool kept =
      !owner.IsEmpty() && std::any_of(m_interfaces.begin(), m_interfaces.end(), [&owner](const TGInterface* interface) {
        return TNarravelleObject(*interface) == owner;
      });
  // Only the current character's interfaces decide the player's command:
  // another character's new interfaces leave it alone.
  if (!kept && g_GameControl->GetCurrentCharacter() == this) {
    // The first interface in list order that has a command of its own wins; the rest are not
    // asked.
    for (TGInterface* interface : m_interfaces) {
      const TNarravelleObject command = interface->GetLinkedObject(kInterfaceFieldActiveCommand);
      if (command.IsEmpty()) {
        continue;
      }
      // Written again with notification, so that the interface makes its
      // command the active one.
      interface->ClearLink(kInterfaceFieldActiveCommand, false);
      interface->SetLink(kInterfaceFieldActiveCommand, command, true);
      break;
    }
  }
  g_GameControl->UpdateInterfaceLayout(false, nullptr);
}

void TGCharacter::ShowItemsInInterfaces() {
  TObjectList items;
  GetLinkedObjects(kCharacterFieldItems, kSortStored, items);
  for (TGInterface* interface : m_interfaces) {
    interface->SetItems(items);
  }
}

bool TGCharacter::ReceiveItem(const TCommandRequest& request) {
  if (request.character == this || m_interfaces.empty()) {
    return false;
  }
  // A request without a character gives an empty giver, which TransferItem lets through: it tests
  // only receiver and item.
  const TNarravelleObject giver =
      request.character != nullptr ? TNarravelleObject(*request.character) : TNarravelleObject();
  return TransferItem(giver, *this, request.item);
}

bool TGCharacter::TransferItem(const TNarravelleObject& giver, const TNarravelleObject& receiver,
                               const TNarravelleObject& item) {
  if (receiver.IsEmpty() || item.IsEmpty()) {
    return false;
  }
  // Removed before it is added: in the other order a transfer from a character to itself would end
  // with the removal.
  TTCharacter(&giver).RemoveItem(item);
  TTCharacter(&receiver).AddItem(item, false);
  return true;
}

void TGCharacter::GiveAllItems(const TNarravelleObject& from, const TNarravelleObject& to) {
  if (to.IsEmpty()) {
    return;
  }
  // Collected before the giver's links are emptied below, since afterwards there would be nothing
  // left to read.
  TObjectList items;
  from.GetSortedLinkedObjects(kCharacterFieldItems, items);
  TTCharacter(&to).AddItems(items);
  TNarravelleObject giver(&from);
  giver.SetLinkedObjects(kCharacterFieldItems, TObjectList(), true);
}

void TGCharacter::SetCommentSet(const TNarravelleObject& commentSet) {
  m_commentGroups.clear();
  // The first group has no command and stays in front, where SayComment finds its fallback.
  // Entries (look, A), (use, B), (look, C) give the groups {}, {A, C}, {B}.
  m_commentGroups.push_back(TCommentGroup());
  TObjectList entries;
  commentSet.GetLinkedObjects(kCommentSetFieldEntries, kSortStored, entries);
  for (const auto& entry : entries) {
    const TNarravelleObject command = entry->GetLinkedObject(kCommentSetEntryFieldCommand);
    const TNarravelleObject text = entry->GetLinkedObject(kCommentSetEntryFieldText);
    const auto group = std::find_if(m_commentGroups.begin(), m_commentGroups.end(),
                                    [&command](const TCommentGroup& g) { return g.command == command; });
    if (group != m_commentGroups.end()) {
      group->texts.push_back(TTText(&text));
    } else {
      m_commentGroups.push_back(TCommentGroup{command, {TTText(&text)}});
    }
  }
}

void TGCharacter::SayComment(const TTButton& command) {
  if (m_commentGroups.empty()) {
    return;
  }
  // The groups are tried in stored order, so a command group that holds the command wins over an
  // exact match stored after it.
  const auto found = std::find_if(m_commentGroups.begin(), m_commentGroups.end(), [&command](const TCommentGroup& g) {
    return g.command == command || GroupHolds(g.command, command);
  });
  const TCommentGroup& group = found != m_commentGroups.end() ? *found : m_commentGroups.front();
  if (group.texts.empty() || g_GameControl == nullptr) {
    return;
  }
  // The test above rules out an empty list, which would make this a division by zero. With 3 texts
  // the index runs from 0 to 2.
  const TTText& text = group.texts[size_t(std::rand()) % group.texts.size()];
  g_GameControl->ShowText(text, this, GetControlGameRecord().GetInt(kGameFieldSpeechTextAlignment), TNarravelleObject(),
                          TPoint(0, 0));
}
