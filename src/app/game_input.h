// The input of the running game: mouse moves over the interfaces and the
// scene, clicks, holds, keys and the key actions the game binds.
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"

#include <cstdint>
#include <utility>
#include <vector>

class TGameControl;

// A key bound to an action: the code is a character or a key symbol, raised
// by 10000 for the release; an action that skips the shown text runs also
// while a dialog or a blocking text holds the other keys back.
struct TKeyAction {
  int32_t keyCode = 0;
  bool skipsText = false;
  TNarravelleObject action;
};

// Turns the player's mouse and keys into the game's requests. It owns what
// input leaves behind between events (the last mouse position, the
// interfaces under it and the key bindings) so that a move, a click and a
// key see the same state. Owned by the game control, whose operations it
// calls back through the control's own (overridable) entry points.
class TGameInput {
 public:
  explicit TGameInput(TGameControl& control) : m_control(control) {}
  TGameInput(const TGameInput&) = delete;
  TGameInput& operator=(const TGameInput&) = delete;

  void OnMouseMove(const TPoint& point);
  void OnMouseClick(const TPoint& point, int32_t clickCode);
  void OnMouseHolding();
  void HandleKey(int32_t character, int32_t key, int32_t modifiers);
  void HandleKeyRelease(int32_t character, int32_t key, int32_t modifiers);
  void HandleKeyAction(int32_t character, int32_t key);
  bool ApplyRightButtonBehaviour();

  TPoint GetLastMousePosition() const { return m_lastMousePosition; }
  // A new game starts without a recorded mouse position.
  void ForgetMousePosition() { m_lastMousePosition = TPoint(-1, -1); }
  // Nothing counts as under the mouse until the next move.
  void ForgetInterfacesUnderMouse() { m_interfacesUnderMouse.clear(); }
  const std::vector<TKeyAction>& GetKeyActions() const { return m_keyActions; }
  void SetKeyActions(std::vector<TKeyAction> keyActions) { m_keyActions = std::move(keyActions); }

 private:
  // The current character walks to the screen point, when it stands in the
  // shown scene.
  void WalkCurrentCharacterTo(const TPoint& point);
  // The first key action of the code of a key event: its character taken as
  // a signed 16-bit number, else its key; null when none.
  const TKeyAction* FindKeyAction(int32_t character, int32_t key) const;
  // Interfaces take the mouse unless they are hidden (479), or the game
  // hides them on menu scenes (628) and a menu scene is shown.
  bool AreInterfacesHovered() const;
  // The rows of the shown interfaces under the point, in shown order; the
  // first one's element there (or none) becomes the hovered object.
  std::vector<TNarravelleObject> HoverInterfacesAt(const TPoint& point);
  // The leave action (388) of every interface of before that is not in after.
  void StartLeaveActions(const std::vector<TNarravelleObject>& before, const std::vector<TNarravelleObject>& after);

  TGameControl& m_control;
  // Stored by OnMouseMove; (-1, -1) means none.
  TPoint m_lastMousePosition{-1, -1};
  // The data rows of the shown interfaces under the last mouse position, in
  // shown order; replaced by every OnMouseMove.
  std::vector<TNarravelleObject> m_interfacesUnderMouse;
  std::vector<TKeyAction> m_keyActions;
};
