// The player started in this test process, in a real OpenGL window under the
// tests' X server, for the tests that look at its frames or drive its game
// control directly.
#pragma once

#include "data/geometry.h"
#include "support/test_environment.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

// Whether the player can open its window here: an X display and SDL's video.
testing::AssertionResult PlayerWindowAvailable();

// The demo's file of that name in the build's demo directory.
std::string DemoFile(const std::string& name);

// Keeps the player's per-user files (config, log, savegames) in a directory
// of its own while it lives; shuts a started player down at the end and puts
// back the working and game directories that the start changed.
class TPlayerInProcess {
 public:
  TPlayerInProcess();
  ~TPlayerInProcess();
  TPlayerInProcess(const TPlayerInProcess&) = delete;
  TPlayerInProcess& operator=(const TPlayerInProcess&) = delete;

  // Starts the player with the command line's arguments after the program's
  // name, in a window of 640 x 480 unless they choose another.
  [[nodiscard]] bool Start(const std::vector<std::string>& arguments);
  // Starts the player on the demo in a window of the game's size
  // ("-w -ns <options> demo.ned"); the options leave out the intro ("-nv")
  // unless a test names its own.
  [[nodiscard]] bool StartDemo(const std::vector<std::string>& options = {"-nv"});
  // Shuts a started player down before the end, for tests of what its
  // shut-down leaves.
  void Shutdown();

  // A directory of the test's own, beside the player's per-user files.
  const TTempDir& Dir() const { return m_dir; }
  const TSize& Game() const { return m_game; }
  const TSize& Window() const { return m_window; }

 private:
  TTempDir m_dir;
  wxString m_cwd;
  TSize m_window{640, 480};
  TSize m_game;
  bool m_started = false;
};
