// A game for world tests on the recording game control, without the application.
#pragma once

#include "harness/recording_game_control.h"
#include "harness/recording_renderer.h"
#include "support/manual_clock.h"
#include "support/recording_sound.h"
#include "support/test_environment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFontManager;
class TNarravelleGame;

// A game for world tests without a window or the application: the manual
// clock, the recording renderer, the recording sound and the recording game
// control on an empty new project. The test builds the scene, the characters
// and the interfaces with world classes and hands them to Control(). Only one
// may exist at a time (the clock, the renderer and the game control are
// process-wide).
class TWorldTestGame {
 public:
  // The time each frame of a screen transition takes on the manual clock.
  static constexpr int64_t kTransitionFrameMs = 20;

  TWorldTestGame();
  ~TWorldTestGame();
  TWorldTestGame(const TWorldTestGame&) = delete;
  TWorldTestGame& operator=(const TWorldTestGame&) = delete;

  TRecordingGameControl& Control() { return *m_control; }
  TNarravelleGame& Game() { return *m_control->GetGame(); }
  TManualClock& Clock() { return m_clock; }
  TRecordingRenderer& Renderer() { return m_renderer; }
  TRecordingSound& Sound() { return *m_sound; }
  // Hands every Fonts row of the game to the control's font manager, as
  // loading a game does.
  void LoadFonts() { LoadGameFonts(Game(), *m_control->GetFontManager()); }
  // A directory of the test's own for pictures and other files.
  const TTempDir& Directory() const { return m_directory; }
  // Replaces the new project by a project file, as LoadTestProject does.
  bool LoadProject(const std::string& path) { return LoadTestProject(Game(), path); }

  // Every Fonts row of the game goes to the font manager.
  static void LoadGameFonts(TNarravelleGame& game, TFontManager& fonts);
  // Replaces the game's project by a project file, read as the player reads
  // it: the game record first, then the rest, from the file's directory; the
  // running actions and animations go first. False after logging why.
  static bool LoadTestProject(TNarravelleGame& game, const std::string& path);

 private:
  TManualClock m_clock;
  TRecordingRenderer m_renderer;
  TTempDir m_directory;
  TRecordingSound* m_sound = nullptr;
  std::unique_ptr<TRecordingGameControl> m_control;
};

// The names of the running actions that have not finished, in start order.
std::vector<std::string> RunningActionNames();
