#pragma once

#include "harness/recording_renderer.h"
#include "harness/world_test_game.h"
#include "support/manual_clock.h"
#include "support/recording_sound.h"
#include "support/test_environment.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class THGameControl;
class TNarravelleGame;
class TSoundInterface;

// A running game for tests, benchmarks and fuzz targets, without a window:
// the manual clock, the recording renderer, the recording sound and the real
// game control on an empty new project. Only one may exist at a time (the
// clock, the renderer and the game control are process-wide). A test that
// must answer or record an operation a later part of the game completes
// gives a factory of its own subclass of the game control.
class TTestGame {
 public:
  using TControlFactory = std::function<std::unique_ptr<THGameControl>(std::unique_ptr<TSoundInterface> sound)>;

  // The time each frame of a screen transition takes on the manual clock.
  static constexpr int64_t kTransitionFrameMs = 20;

  explicit TTestGame(const TControlFactory& makeControl = nullptr);
  // A game on a renderer that outlives it (a fuzz target's, made once per
  // process), reset to the state of a new one first.
  TTestGame(const TControlFactory& makeControl, TRecordingRenderer& renderer);
  ~TTestGame();
  TTestGame(const TTestGame&) = delete;
  TTestGame& operator=(const TTestGame&) = delete;

  THGameControl& Control() { return *m_control; }
  TNarravelleGame& Game();
  TManualClock& Clock() { return m_clock; }
  TRecordingRenderer& Renderer() { return *m_renderer; }
  TRecordingSound& Sound() { return *m_sound; }
  // Starts the script system on the game with the player's commands and
  // host, as the player does, so that tests can register script handlers;
  // it shuts down with the test game.
  void StartScripts();
  // Hands every Fonts row of the game to the control's font manager, as
  // loading a game does.
  void LoadFonts();
  // A directory of the test's own for pictures and other files, made on the
  // first call (most games never ask, and a fuzz target makes a game per
  // input).
  const TTempDir& Directory() const;

  // Advances the clock by ms, then runs one frame: the game control's update
  // and paint.
  void RunFrame(int64_t ms);
  // Replaces the new project by a project file (read as the player reads it:
  // the game record first, then the rest, from the file's directory). False
  // after logging why.
  bool LoadProject(const std::string& path);
  // Saves the running state as a savegame document and loads it back as the
  // player restores a savegame, with every save and restore step that exists
  // (texts, actions, animations, characters, interfaces, the command state's
  // target, the shown interfaces).
  bool SaveAndLoadState();
  // Loads a savegame document given as its bytes, then restores the running
  // state from it. False when the document does not load.
  bool LoadState(const std::string& document);
  // The savegame document of the running state (after the save steps).
  std::string SaveState();

 private:
  void Start(const TControlFactory& makeControl);

  TManualClock m_clock;
  std::unique_ptr<TRecordingRenderer> m_ownRenderer;
  TRecordingRenderer* m_renderer;
  mutable std::unique_ptr<TTempDir> m_directory;
  TRecordingSound* m_sound = nullptr;
  std::unique_ptr<THGameControl> m_control;
  bool m_scripts = false;
};
