// Buttons of interfaces (TMButton) and their kinds: command, scroll and action-area buttons and item slots.
#pragma once

#include "data/data_group.h"
#include "data/narravelle_object.h"
#include "graphics/picture_io.h"
#include "schema/field_values.h"
#include "world/managed_object.h"

#include <cstdint>

class TGInterface;

// An element of an interface bound to a Buttons row: its normal and active
// pictures (the active one while selected), visibility by its condition and
// its own animation, started whenever it is shown. Walk-free and never
// finishing a command: clicking a button only starts its actions. The
// interface that built it owns it.
class TMButton : public TManagedObject {
 public:
  // Shown when the condition allows (an empty condition counts as true).
  explicit TMButton(const TNarravelleObject& row);
  ~TMButton() override;

  // Showing starts the own animation; hiding lets it go and unloads both
  // pictures.
  void SetVisible(bool visible) override;
  void SetSelected(bool selected) override;
  void UnloadPictures() override;
  void GetActions(TObjectList& actions) const override;

  // Shows the own animation again when it ended or was let go while the
  // button stays visible (after a savegame was read).
  void RestartAnimation();
  // The condition (Buttons 543) differs from the negate flag (544).
  bool IsEnabled() const;
  int32_t GetKind() const;

  TPictureIO& GetActivePicture() { return m_activePicture; }
  TPictureIO& GetNormalPicture() { return m_normalPicture; }

 private:
  TPictureIO m_activePicture;
  TPictureIO m_normalPicture;
};

// A button that follows its row and the plain conditions its condition is
// made of: a changed condition value has the whole interface evaluate its
// buttons again. Registered on its row and those conditions while it lives.
class THButton : public TMButton, public TEventHandlerInterface {
 public:
  // interface: the interface that built it; null for none.
  THButton(const TNarravelleObject& row, TGInterface* interface);
  ~THButton() override;

  void OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* relatedObject) override;

  const TObjectList& GetConditions() const { return m_conditions; }

 private:
  TObjectList m_conditions;
  TGInterface* m_interface = nullptr;
};

// A command of a command bar: a click, double click or release after a hold
// makes it its interface's active command before its actions start.
class TGCommand : public THButton {
 public:
  using THButton::THButton;
  ~TGCommand() override = default;

  void ExecuteCommand(const TCommandRequest& request) override;
};

// Moves its interface's item slots by the interface's scroll step when
// clicked (up for kind 1, down for kind 2), then starts its actions.
class TGScrollButton : public THButton {
 public:
  TGScrollButton(const TNarravelleObject& row, TGInterface* interface);
  ~TGScrollButton() override = default;

  void ExecuteCommand(const TCommandRequest& request) override;
  void FinishCommand(const TCommandRequest& /*request*/, const TCommandOutcome& /*outcome*/) override {}

  bool IsUp() const { return m_up; }

 private:
  bool m_up = false;
};

// An area of an interface that starts its actions on hover and click.
class TGActionArea : public THButton {
 public:
  using THButton::THButton;
};

// An item slot: the interface shows one of the current character's items
// centred on it, and the item hands every request to its slot first.
class TGPlaceHolder : public THButton {
 public:
  using THButton::THButton;
};
