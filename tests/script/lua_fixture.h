#pragma once

#include "schema/narravelle_game.h"
#include "support/log_capture.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// The same project with a few more records for the object and sprite types:
// the object "Door" in the scene "Hall" with the animation "Blink", a way
// system "Floor" with the way points "P1" to "P3", a particle record "Sparks"
// (rate 0.5), the Lua globals hall, door, blink, sparks, p1, p2, p3 for them
// and the Lua function show(value), which prints tables with sorted keys.
class TLuaObjectTest : public TLuaTest {
 protected:
  void SetUp() override;

  // The log lines since the last Clear, each "E: ", "W: " or "I: " and the text.
  std::vector<std::string> LogLines() const;

  TNarravelleObject m_door;
  TNarravelleObject m_blink;
  TNarravelleObject m_sparks;
  TNarravelleObject m_points[3];
};
