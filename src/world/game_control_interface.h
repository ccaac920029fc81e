#pragma once

#include <cstdint>

class TGCharacter;
class TNarravelleGame;
class TNarravelleObject;
class TSoundInterface;
class TStopwatch;

// What the game world asks of the game control, which sits above it in the
// app library: the game, its services and the operations of the running game
// that world code calls. The game control implements it; a test may answer
// or record one operation through its own subclass.
class TGameControlInterface {
 public:
  virtual ~TGameControlInterface() = default;

  virtual TNarravelleGame* GetGame() const = 0;
  virtual TSoundInterface* GetSoundInterface() const = 0;
  // The controlled character; null before a game with characters is set up.
  virtual TGCharacter* GetCurrentCharacter() const = 0;
  // The run-time character of the row; the current character when the row is
  // empty or names no run-time character.
  virtual TGCharacter* GetCharacter(const TNarravelleObject& character) const = 0;
  // The main loop ends after the frame.
  virtual void RequestQuit() = 0;
  // slot: -1 the savegame selected on the menu scene, -2 the one under the
  // mouse, -3 any savegame, other numbers a bookmark slot.
  virtual bool SavegameExists(int32_t slot) const = 0;
  // slot: -1 the savegame selected on the menu scene, other numbers a
  // bookmark slot. True when a file was removed.
  virtual bool DeleteSavegame(int32_t slot) = 0;
};

// The one game control, from its construction until shut-down clears it.
extern TGameControlInterface* g_GameControl;

// Measures the time spent in menu scenes, restarted when a menu scene is
// opened over the playable scene and after a savegame is loaded, so that
// suspended timers can leave that time out.
TStopwatch& MenuStopwatch();
