// The translation of the window's events into the game's input (TInputTranslator), and what it reaches.
#pragma once

#include "data/geometry.h"
#include "data/stopwatch.h"

#include <cstdint>

// One window-system event as the main loop hands it over, with the window
// system's own numbers (keys, modifiers, buttons 1 left, 2 middle, 3 right,
// 4 and 5 the wheel).
struct TInputEvent {
  enum TType : int32_t { kNone, kAppState, kKeyDown, kKeyUp, kMotion, kButtonDown, kButtonUp, kQuit };
  // Bits of the application state that an kAppState event changed.
  static constexpr int32_t kMouseFocus = 1;
  static constexpr int32_t kInputFocus = 2;
  static constexpr int32_t kAppActive = 4;
  static constexpr int32_t kKeypadMinus = 269;
  static constexpr int32_t kKeypadPlus = 270;

  TType type = kNone;
  int32_t state = 0;
  bool gained = false;
  // The 16-bit character of a key (0 when none), the key symbol, the modifiers.
  int32_t character = 0;
  int32_t key = 0;
  int32_t modifiers = 0;
  // Window coordinates of a motion.
  int32_t x = 0;
  int32_t y = 0;
  int32_t button = 0;
};

// What the translated input reaches: the game control, the sound system and
// the window's pointer.
class TInputTarget {
 public:
  virtual void HandleKey(int32_t character, int32_t key, int32_t modifiers) = 0;
  virtual void HandleKeyRelease(int32_t character, int32_t key, int32_t modifiers) = 0;
  virtual void SetPaused(bool paused) = 0;
  // Puts the system pointer at a window point.
  virtual void WarpMouse(const TPoint& windowPoint) = 0;
  virtual void HandleMouseEvent(int32_t code, const TPoint& point) = 0;
  virtual bool TakeDiscardMouseEvent() = 0;

 protected:
  ~TInputTarget() = default;
};

// Turns the window's events into the game's input: mouse event codes with a
// position in game pixels, key presses and releases, pause on focus changes.
// Clicks are collected per frame, so only the last button code of a frame is
// delivered. Owned by the main loop; timed by its own stopwatches.
class TInputTranslator {
 public:
  // A left release this soon after the previous click release is a double click.
  static constexpr int32_t kDoubleClickMs = 450;

  // viewport: where the game picture lies in the window; gameSize: the game's
  // own resolution.
  void SetGeometry(const TRect& viewport, const TSize& gameSize);
  // Milliseconds after which a held left button counts as holding.
  void SetHoldTime(int32_t ms) { m_holdTime = ms; }

  void HandleEvent(const TInputEvent& event, TInputTarget& target);
  // The mouse events of a frame: the move, the holding once its time has
  // come, then the collected click unless the target discards it.
  void DeliverMouseEvents(TInputTarget& target);

  // A window point in game pixels: clamped into the viewport, then scaled.
  // clamped tells whether the point lay outside.
  TPoint MapToGame(int32_t windowX, int32_t windowY, bool& clamped, TPoint& windowInside) const;

  bool IsRunning() const { return m_running; }
  bool IsActive() const { return m_active; }
  bool HasInputFocus() const { return m_inputFocus; }
  const TPoint& GetMousePosition() const { return m_mousePosition; }
  int32_t GetPendingCode() const { return m_pendingCode; }

 private:
  void OnButtonDown(int32_t button);
  void OnButtonUp(int32_t button);

  TRect m_viewport{0, 0, 640, 480};
  TSize m_gameSize{640, 480};
  int32_t m_holdTime = 0;
  TPoint m_mousePosition;
  int32_t m_pendingCode = 0;
  bool m_leftHeld = false;
  // No click was released yet, so the first one cannot end a double click.
  bool m_clickReleased = false;
  bool m_running = true;
  bool m_active = true;
  bool m_inputFocus = true;
  TStopwatch m_holdWatch;
  TStopwatch m_doubleClickWatch;
};
