// What the player's script commands need of the running game (TScriptHost), with its events, hooks and volumes.
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"

#include <cstdint>
#include <vector>

#include <wx/string.h>

// What the player's script commands need of the running game. The script
// library sits below the game world and the application, which call into it;
// the commands reach back through this interface, which the application
// implements over its game control and renderer and installs before the
// commands are registered. Tests install a recording host. Main thread only.

// The events a script can handle and the hooks it can set, by the numbers
// the commands use.
enum TScriptEvent : int32_t {
  kScriptEventAnimationStarted = 0,
  kScriptEventAnimationStopped = 1,
  kScriptEventTextStarted = 2,
  kScriptEventTextStopped = 3,
  kScriptEventMainLoop = 4,
  kScriptEventMouse = 5,
};

enum TScriptHook : int32_t {
  kScriptHookTextPosition = 0,
  kScriptHookActionText = 1,
};

// The sound volumes by the numbers scripts use (eMusicVolume ...).
enum TScriptVolume : int32_t {
  kScriptVolumeMusic = 0,
  kScriptVolumeSound = 1,
  kScriptVolumeSpeech = 2,
};

enum class TScreenshotResult {
  kSaved,
  kCaptureFailed,
  kSaveFailed,
};

class TScriptHost {
 public:
  virtual ~TScriptHost() = default;

  // The row of the running action or animation that was started (or was
  // running already), or an empty object when nothing started.
  virtual TNarravelleObject StartAction(const TNarravelleObject& action) = 0;
  // Nothing happens for what is not running.
  virtual void StopAction(const TNarravelleObject& action) = 0;
  virtual TNarravelleObject StartAnimation(const TNarravelleObject& animation, bool reverse) = 0;
  virtual void StopAnimation(const TNarravelleObject& animation) = 0;

  // type is one of TScriptVolume; volumes are 0 to 100.
  virtual int32_t GetVolume(int32_t type) = 0;
  // -1 leaves a volume as it is.
  virtual void SetVolumes(int32_t music, int32_t sound, int32_t speech) = 0;

  // The mouse position the game recorded last, in game coordinates; (-1, -1)
  // before the first since the game state was set up.
  virtual TPoint GetCursorPosition() = 0;
  // Where the game picture lies in the window, and the window's size.
  virtual TRect GetGameViewport() = 0;
  virtual TSize GetWindowSize() = 0;
  // Moves the system pointer to a window position inside the window.
  virtual void WarpMouse(int32_t x, int32_t y) = 0;

  // Writes the current frame as a PNG file.
  virtual TScreenshotResult SaveScreenshot(const wxString& path) = 0;
  // The savegame snapshot: taken from the current frame and kept, or dropped
  // so that the engine takes its own again.
  virtual void KeepScreenshot() = 0;
  virtual void ReleaseScreenshot() = 0;

  // An empty name removes the handler; codes are used for the mouse event only.
  virtual void SetEventHandler(TScriptEvent event, const wxString& name, const std::vector<int32_t>& codes) = 0;
  virtual void SetHookFunction(TScriptHook hook, const wxString& name) = 0;

  // The Steam statistics: -1 or false when they are not available.
  virtual int32_t GetSteamStat(const wxString& name) = 0;
  virtual bool SetSteamStat(const wxString& name, int32_t value) = 0;
  virtual bool ResetSteamStats(bool achievementsToo) = 0;
  virtual bool GetSteamAchievement(const wxString& name) = 0;
  virtual bool SetSteamAchievement(const wxString& name) = 0;
  virtual bool ClearSteamAchievement(const wxString& name) = 0;
};

// The installed host is borrowed and must stay until it is replaced or
// removed (null). Without one the commands reach a host that does nothing
// and answers empty objects, 0, (-1, -1), -1 and false.
void SetScriptHost(TScriptHost* host);
TScriptHost& GetScriptHost();
