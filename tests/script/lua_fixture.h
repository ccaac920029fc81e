#pragma once

#include <string>

#include <gtest/gtest.h>

#include "schema/narravelle_game.h"
#include "support/log_capture.h"

struct lua_State;

// A game project with one scene and a fresh Lua state on it for each test;
// the state is closed before the project goes. Every message logged during
// the test is captured.
class TLuaTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  lua_State* State() const;
  // The value of a Lua expression as "tostring" shows it, or "error: " and
  // the message when evaluating it fails.
  std::string Eval(const std::string& expression);
  // Runs script text and fails the test when an error is logged.
  void Run(const std::string& code);

  TNarravelleGame m_game;
  TNarravelleObject m_scene;
  TLogCapture m_log;
};
