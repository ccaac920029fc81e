// A panel over the scene (TGInterface): a command bar or an inventory bound to an Interfaces row.
#pragma once

#include "data/data_group.h"
#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/utilities.h"
#include "graphics/paint_control.h"
#include "graphics/picture_io.h"
#include "world/alpha_fade.h"

#include <cstdint>
#include <memory>
#include <vector>

class TGActionArea;
class TGCommand;
class TGItem;
class TGPlaceHolder;
class TGScrollButton;
class THButton;
class TManagedObject;
class TMButton;

// A panel over the scene (a command bar, an inventory) bound to an
// Interfaces row: its background, its buttons built by kind, the item slots
// that show the current character's items from the scroll offset on, an
// alpha with a timed fade and an optional action-text line. As a paint
// control it sits where the layout put it. It owns every button it built
// and every item it shows; the kind lists borrow from those.
class TGInterface : public TPaintControl, public TNarravelleObject {
 public:
  explicit TGInterface(const TNarravelleObject& row);
  ~TGInterface() override;

  // Builds a run-time button for each row of the button list by its kind;
  // command groups and unknown kinds get none.
  void BuildButtons();
  // Follows the shown flag (field 606): a hidden interface hides every
  // button and item, a shown one evaluates its buttons.
  void UpdateVisibility();
  // Evaluates every button's condition, counts the visible slots, moves the
  // active command on when its button was hidden and updates the slots;
  // refreshMouse repeats the last mouse move so hover follows.
  void UpdateButtons(bool refreshMouse);
  // Which items and scroll buttons the scroll offset shows.
  void UpdateItemSlots();
  // Selects the command's button; with store the command also becomes the
  // current character's and the game's active command.
  void SetActiveCommand(const TNarravelleObject& command, bool store);
  // Field 607 := the standard command, else the first command of the list
  // (quietly); unchanged when there is neither.
  void InitActiveCommand();
  // The items of the rows, in their order: kept items stay the same
  // objects, new ones take the interface's alpha, the others go. The scroll
  // offset is moved back by whole steps until it shows an item.
  void SetItems(const TObjectList& items);
  // Percent is not clamped; 0 ms sets the alpha at once.
  void StartFade(int32_t percent, int32_t ms);
  // Advances the fade; buttons and items take the alpha at once.
  void UpdateFade();
  void SetPolygon(const TPointList& points);
  // The screen point lies on the visible interface: in its rectangle and,
  // when it has a border, inside it.
  bool ContainsPoint(const TPoint& screen) const;
  // The item shown in the slot under the screen point, else the button
  // there (an empty slot answers with its placeholder); null for none.
  TManagedObject* GetItemAt(const TPoint& screen) const;
  // The button, else the item, that shows the row; null for none.
  TManagedObject* FindObject(const TNarravelleObject& row) const;
  // The visible slot that shows the item; null when none does.
  TGPlaceHolder* GetPlaceholderOfItem(const TGItem* item) const;
  void DeleteItems();
  // Hides every button (and its animations) and every item.
  void Hide();
  void RestartAnimations();
  void ReattachAnimations();
  // After a savegame was read: visibility, animations, alpha, fade and the
  // active command from the row.
  void RestoreAfterLoad();
  // Background, buttons from the last to the first with the items centred
  // on their slots, and the action text; nothing while hidden.
  void Paint() override;

  float GetAlpha() const { return m_fade.GetAlpha(); }
  const TRect& GetBoundingRect() const { return m_boundingRect; }
  const std::vector<TMButton*>& GetButtons() const { return m_buttons; }
  const std::vector<TGPlaceHolder*>& GetPlaceholders() const { return m_placeholders; }
  const std::vector<TGCommand*>& GetCommands() const { return m_commands; }
  const std::vector<TGActionArea*>& GetActionAreas() const { return m_actionAreas; }
  TGScrollButton* GetScrollUpButton() const { return m_scrollUp; }
  TGScrollButton* GetScrollDownButton() const { return m_scrollDown; }
  TGCommand* GetActiveCommandButton() const { return m_activeCommandButton; }
  size_t GetItemCount() const { return m_items.size(); }
  TGItem* GetItem(size_t index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }

 private:
  // Buttons and items take the interface's alpha at once.
  void PassAlphaOn();

  TAlphaFade m_fade;
  TRect m_boundingRect;
  TPolygonList m_polygons;
  TPictureIO m_background;
  // Every button built; the lists below borrow from it.
  std::vector<std::unique_ptr<THButton>> m_ownedButtons;
  std::vector<TGActionArea*> m_actionAreas;
  std::vector<TGCommand*> m_commands;
  std::vector<std::unique_ptr<TGItem>> m_items;
  TGScrollButton* m_scrollUp = nullptr;
  TGScrollButton* m_scrollDown = nullptr;
  std::vector<TGPlaceHolder*> m_placeholders;
  std::vector<TMButton*> m_buttons;
  TGCommand* m_activeCommandButton = nullptr;
  int32_t m_visibleSlots = 0;
};

// The interface the game control builds for each interface row: it follows
// changes of its row (layout, alpha and fade, shown flag, active command,
// scroll offset). Registered on its row while it lives.
class THInterface : public TGInterface, public TEventHandlerInterface {
 public:
  explicit THInterface(const TNarravelleObject& row);
  ~THInterface() override;

  void OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* relatedObject) override;
};
