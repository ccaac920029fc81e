#pragma once

#include <cstdint>

#include "data/narravelle_object.h"
#include "world/command_request.h"

class TManagedObject;

// The memory of what the player does with the mouse: the hovered element and
// the target element, borrowed from the scene, the characters and the
// interfaces that own them. The used item, its dragged flag, the active
// command and the pending command live in fields of the game record, so that
// scripts, conditions and savegames see the same state. Embedded in the
// master control; main thread only.
class TCommandState {
 public:
  TCommandState() = default;
  TCommandState(const TCommandState&) = delete;
  TCommandState& operator=(const TCommandState&) = delete;

  // Keeps the active command, the used item, its dragged flag and the kind
  // for the command that runs when the character has walked to the element.
  void StorePendingCommand(int32_t kind);
  void ClearUsedItem();
  // Drops the used item; with onlyWhenDragged an item that is used but not
  // dragged stays.
  void DropUsedItem(bool onlyWhenDragged);
  // Drops the used item when it is the given row (an item that leaves an
  // inventory).
  void DropItemIfUsed(const TNarravelleObject& item);
  // The item becomes the used item; drag hangs it at the cursor (never an
  // empty row).
  void SetUsedItem(const TNarravelleObject& item, bool drag);
  // A handle on the active command's row; empty when none.
  TTButton GetActiveCommand() const;
  // Fills in which elements the active command can be used on; the caller
  // initialises the filter (a command with an unknown use-on value leaves it).
  void GetTargetFilter(TCommandTargetFilter& filter) const;
  // The current character when it stands in the current scene, else null.
  TGCharacter* GetActingCharacter() const;

  TManagedObject* GetHoveredElement() const { return m_hovered; }
  TManagedObject* GetTargetElement() const { return m_target; }

 private:
  TManagedObject* m_hovered = nullptr;
  TManagedObject* m_target = nullptr;
};
