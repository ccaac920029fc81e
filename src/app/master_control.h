// The content-independent part of the game control (TMasterControl) and the mouse event and click codes.
#pragma once

#include "app/loading_control.h"
#include "data/geometry.h"
#include "data/signal_slot.h"
#include "data/stopwatch.h"
#include "graphics/paint_control.h"
#include "mmedialib/sound_interface.h"
#include "world/command_state.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

class TCursorControl;
class TFontManager;
class TGInterface;
class THInterface;
class TNarravelleGame;
class TSteamSDK;
class wxFileName;

// Mouse event codes of the main loop, the values scripts see as constants.
enum TMouseEventCode : int32_t {
  eEvtMouseMove = 1,
  eEvtMouseLeftButtonDoubleClick = 2,
  eEvtMouseLeftButtonDown = 3,
  eEvtMouseLeftButtonUp = 4,
  eEvtMouseLeftButtonHold = 5,
  eEvtMouseLeftButtonHolding = 6,
  eEvtMouseRightButtonDoubleClick = 7,
  eEvtMouseRightButtonDown = 8,
  eEvtMouseRightButtonUp = 9,
  eEvtMouseMiddleButtonDown = 10,
  eEvtMouseMiddleButtonUp = 11,
  eEvtMouseWheelUp = 12,
  eEvtMouseWheelDown = 13,
};

// Click codes of OnMouseClick: how the left or right button was released.
enum TMouseClickCode : int32_t {
  eClickLeft = 0,
  eClickRight = 1,
  eClickLeftDouble = 3,
  eClickLeftAfterHold = 4,
};

// The sound back end the player plays through, on the default output device
// unless a maker was set.
std::unique_ptr<TSoundInterface> CreateSoundSystem();
// Replaces the back end that CreateSoundSystem makes, for a driver of the
// whole player that renders the sound itself on its own clock (the scripted
// playthrough); an empty maker restores the default. Set before start-up.
void SetSoundSystemMaker(std::function<std::unique_ptr<TSoundInterface>()> maker);

// The part of the game control that does not depend on the game's content:
// it owns the services of a running game (sound, fonts, the Steam bridge,
// the loading screen), hands mouse events to the game's Lua handler and to
// the game control's input operations, paints a frame and shakes the screen.
// Its own paint control is the full-screen layer of the overlays. The game
// project it names is created by the game control.
class TMasterControl : public TSignalSlot, public TPaintControl {
 public:
  // sound: the sound system to own; null makes the player's back end.
  explicit TMasterControl(std::unique_ptr<TSoundInterface> sound = nullptr);
  // Performs 256 (loading progress), 4113 (one update), 8193 (paint the
  // interfaces) and 8194 (paint without frame begin and end).
  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override;
  ~TMasterControl() override;

  // The per-frame and input operations the game control implements.
  virtual void Update() = 0;
  // True when a dialog was painted.
  virtual bool PaintDialog() = 0;
  // True when a blocking text was painted, which hides the action text.
  virtual bool PaintTexts() = 0;
  virtual void PaintConsole() = 0;
  // button: 0 left, 1 right.
  virtual void OnMouseDown(const TPoint& point, int32_t button) = 0;
  virtual void OnMouseMove(const TPoint& point) = 0;
  virtual void OnMouseClick(const TPoint& point, int32_t clickCode) = 0;
  virtual void OnMouseHolding(const TPoint& point) = 0;
  virtual void HandleKey(int32_t character, int32_t key, int32_t modifiers) = 0;

  // The registered Lua handler sees the code first (it does not consume it),
  // then the game control's mouse operation for the code, if any.
  void HandleMouseEvent(int32_t code, const TPoint& point);
  // Paints the frame, bottom to top: the scene, the interfaces, the blocking
  // text or the dialog, the console, the cursor and the action text.
  // beginAndEnd false when the caller begins and ends the frame.
  void Paint(bool beginAndEnd);
  // The shown interfaces, the first of the list on top; nothing while the
  // interfaces are hidden, without a current scene, or on a menu scene of a
  // game that hides them there.
  void PaintInterfaces();
  // Plays the video to its end over the last game frame. kind 0 leaves the
  // sounds paused afterwards, 1 resumes them, 2 stops them all first. False
  // without doing anything while videos are disabled or for an empty name.
  bool PlayVideo(const wxFileName& file, bool flag, int32_t kind);

  // New offsets of up to amplitude pixels every period milliseconds (at
  // least 1) move the scene while it is painted. An amplitude of 0 or below
  // gives no offset.
  void StartScreenShake(int32_t amplitude, int32_t period);
  void StopScreenShake() { m_shakeActive = false; }
  bool IsScreenShaking() const { return m_shakeActive; }
  const TPoint& GetShakeOffset() const { return m_shakeOffset; }

  // The settings of the next loading screen.
  void SetLoadingScreen(const TLoadingScreen& settings) { m_loadingScreen = settings; }
  // Sets the loading control up for the game size; nothing without one.
  void StartLoadingScreen();
  // Null while no loading screen is wanted: progress messages then paint
  // nothing.
  TLoadingControl* GetLoadingControl() const { return m_loadingControl.get(); }
  // Replaces the loading control (null deletes it).
  void SetLoadingControl(std::unique_ptr<TLoadingControl> control) { m_loadingControl = std::move(control); }

  TCursorControl* GetCursorControl() const { return m_cursorControl.get(); }
  TSoundInterface* GetSoundInterface() const { return m_sound.get(); }
  TFontManager* GetFontManager() const { return m_fontManager.get(); }
  // Answers failure for everything without the client library.
  TSteamSDK* GetSteamSDK() const { return m_steam.get(); }
  TNarravelleGame* GetGame() const { return m_game; }
  void GetGameSize(int32_t& width, int32_t& height) const {
    width = m_gameWidth;
    height = m_gameHeight;
  }
  void GetMousePosition(int32_t& x, int32_t& y) const {
    x = m_mousePosition.x;
    y = m_mousePosition.y;
  }
  TPaintControl* GetScenePaintControl() const { return m_scenePaintControl; }
  TCommandState& GetCommandState() { return m_commandState; }

  // Takes over a run-time interface, appended to the list of all interfaces
  // (not shown yet).
  void AddInterface(std::unique_ptr<THInterface> interface);
  // Every interface, in the order they were added (the game's list).
  const std::vector<TGInterface*>& GetInterfaces() const { return m_interfaceList; }
  // The interfaces on screen, borrowed from the list of all; the first is
  // painted on top.
  const std::vector<TGInterface*>& GetShownInterfaces() const { return m_shownInterfaces; }
  void SetShownInterfaces(const std::vector<TGInterface*>& interfaces) { m_shownInterfaces = interfaces; }

  void RequestQuit() { m_quitRequested = true; }
  bool IsQuitRequested() const { return m_quitRequested; }
  // The next pending click of the main loop is dropped (a scene was set up).
  void DiscardNextMouseEvent() { m_discardNextMouseEvent = true; }
  // Reads and clears the discard flag.
  bool TakeDiscardMouseEvent();
  bool IsBorderScrolling() const { return m_borderScrolling; }
  void SetVideosEnabled(bool enabled) { m_videosEnabled = enabled; }
  bool AreVideosEnabled() const { return m_videosEnabled; }
  void SetMouseEventHandler(const wxString& name, const std::vector<int32_t>& codes);
  void SetActionTextHook(const wxString& name) { m_actionTextHook = name; }
  const wxString& GetActionTextHook() const { return m_actionTextHook; }

 protected:
  // Owned by the game control and its derivatives; see TGameControl.
  TNarravelleGame* m_game = nullptr;
  int32_t m_gameWidth = 0;
  int32_t m_gameHeight = 0;
  // Borrowed: the game control's scene once the game is loaded.
  TPaintControl* m_scenePaintControl = nullptr;
  // Deletes every interface; the game control does so while the game and
  // the command state still exist.
  void DeleteInterfaces();

  // Pixels per millisecond of border scrolling.
  float m_scrollSpeed = 0.0f;
  bool m_borderScrolling = true;

 private:
  // The cursor layer of the frame: whether it is drawn, drawing it, and where
  // an action text that follows it begins.
  bool IsCursorShown() const;
  void PaintCursor();
  TPoint GetActionTextPosition() const;
  // The action text with the font of game link 589, placed by game int 588.
  void PaintActionText(const TNarravelleObject& game, int32_t mode);
  // A new random offset of the shake.
  void DrawShakeOffset();

  // Deleted in the order the services were made: the cursor, the loading
  // screen, fonts, sound, the Steam bridge.
  std::unique_ptr<TCursorControl> m_cursorControl;
  std::unique_ptr<TLoadingControl> m_loadingControl;
  std::unique_ptr<TSoundInterface> m_sound;
  std::unique_ptr<TFontManager> m_fontManager;
  std::unique_ptr<TSteamSDK> m_steam;
  TLoadingScreen m_loadingScreen;
  wxString m_mouseEventHandler;
  std::vector<int32_t> m_mouseEventCodes;
  wxString m_actionTextHook;
  bool m_quitRequested = false;
  bool m_discardNextMouseEvent = false;
  TPoint m_mousePosition;
  bool m_videosEnabled = true;
  TCommandState m_commandState;
  std::vector<std::unique_ptr<THInterface>> m_interfaces;
  // The same interfaces as m_interfaces, as the game world sees them.
  std::vector<TGInterface*> m_interfaceList;
  std::vector<TGInterface*> m_shownInterfaces;
  bool m_shakeActive = false;
  int32_t m_shakeAmplitude = 0;
  int32_t m_shakePeriod = 1;
  TPoint m_shakeOffset;
  TStopwatch m_shakeStopwatch;
};
