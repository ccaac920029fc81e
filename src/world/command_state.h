// The memory of what the player does with the mouse (TCommandState).
#pragma once

#include "data/narravelle_object.h"
#include "world/command_request.h"

#include <cstdint>

#include <wx/string.h>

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

  // Hands a request of the kind, with the used item, its dragged flag, the
  // active command and the acting character, to the hovered element; nothing
  // without one.
  void ApplyCommand(int32_t kind);
  // The mouse moved onto the element (null: onto nothing): the old element
  // hears that the mouse leaves before the new one hears that it enters.
  void SetHoveredObject(TManagedObject* element);
  // Forgets the hovered element without telling it.
  void ClearHoveredObject();
  // Forgets the hovered element, without telling it, when it shows the row.
  void ForgetHoveredObject(const TNarravelleObject& row);
  // Replays the stored pending command on the element.
  void ExecutePendingCommand(TManagedObject* element);
  // A walk to the element row ended: the acting character replays the
  // pending command on the element of the shown scene that shows the row.
  void OnCharacterReachedObject(const TNarravelleObject& character, const TNarravelleObject& elementRow);
  // The hovered element becomes the target; the game record keeps its row
  // quietly.
  void TargetHoveredObject();
  // Finds the element that shows the game record's target row again.
  void UpdateTargetObject();
  // The target becomes the hovered element and receives a left click.
  void ApplyCommandToTarget();
  // A handle on the hovered element's row; empty when none.
  TNarravelleObject GetHoveredObject() const;
  bool IsNothingHovered() const;
  // An element is hovered and it is not an empty item slot.
  bool HasHoveredTarget() const;
  // The click walks the current character instead of applying the standard
  // command to the hovered element.
  bool IsStandardCommandIgnored() const;
  // The line that says what a click would do now; empty when there is
  // nothing to name.
  wxString BuildActionText() const;
  // An element goes: it is neither hovered nor targeted any more. The
  // game record keeps the target row, so that the element that shows it
  // next is found again.
  void OnElementDestroyed(const TManagedObject* element);

  TManagedObject* GetHoveredElement() const { return m_hovered; }
  TManagedObject* GetTargetElement() const { return m_target; }

 private:
  // A request of the kind with the current item, drag flag and command.
  TCommandRequest MakeRequest(int32_t kind) const;
  // A leave or enter request for the element.
  void SendHoverRequest(TManagedObject* element, int32_t kind) const;
  // Game link 687 := the row, cleared for an empty one.
  void StoreHoveredRow(const TManagedObject* element) const;

  TManagedObject* m_hovered = nullptr;
  TManagedObject* m_target = nullptr;
};
