// The bounds of the game's scripts: the time limit of one call from the
// engine, a requested quit, and the memory limit of the state.
#include "script/lua_limits.h"

#include "lua_fixture.h"
#include "script/lua_glue.h"
#include "support/manual_clock.h"

#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TManualClock* g_clock = nullptr;
bool g_windowClosed = false;

// advanceClock(ms): the time a script's work would take.
int LuaAdvanceClock(lua_State* L) {
  g_clock->Advance(luaL_checkinteger(L, 1));
  return 0;
}

// requestStop(): a signal arriving while the script runs.
int LuaRequestStop(lua_State* /*L*/) {
  RequestLuaStop();
  return 0;
}

// closeWindow(): the window's close button pressed while the script runs.
int LuaCloseWindow(lua_State* /*L*/) {
  g_windowClosed = true;
  return 0;
}

bool WindowClosed() { return g_windowClosed; }

class LuaLimits : public TLuaTest {
 protected:
  void SetUp() override {
    TLuaTest::SetUp();
    g_clock = &m_clock;
    g_windowClosed = false;
    m_saved = GetLuaLimits();
    lua_register(State(), "advanceClock", LuaAdvanceClock);
    lua_register(State(), "requestStop", LuaRequestStop);
    lua_register(State(), "closeWindow", LuaCloseWindow);
    SetLuaQuitPoll(WindowClosed);
  }
  void TearDown() override {
    SetLuaQuitPoll(nullptr);
    ClearLuaStopRequest();
    SetLuaLimits(m_saved);
    TLuaTest::TearDown();
    g_clock = nullptr;
  }

  // The printed lines since the last Clear.
  std::vector<std::string> Printed() const { return m_log.Texts(wxLOG_Info); }

  TManualClock m_clock;
  TLuaLimits m_saved;
};

constexpr char kOverTime[] = "the script ran longer than the limit of 10000 ms";

// Every way the engine calls into Lua ends a script that runs too long, names
// what it ran, and leaves the state working. The scripts would take 200 s
// of the clock; each is ended soon after the 10 s of the default limit.
TEST_F(LuaLimits, EveryCallIntoLuaEndsAtTheTimeLimitAndTheGameGoesOn) {
  Run("function slow() for i = 1, 200000 do advanceClock(1) end print('finished') end\n"
      "function slowHook() slow() return true end\n"
      "slowStringHook = slowHook\n"
      "function stubborn()\n"
      "  for j = 1, 20 do pcall(function() for i = 1, 10000 do advanceClock(1) end end) end\n"
      "  print('finished')\n"
      "end\n"
      "function quick() print('quick') end");
  struct TCase {
    const char* name;
    std::function<std::string()> call;  // the error the console sees, if any
    const char* logged;                 // the start of the first error logged
  };
  const TCase cases[] = {
      {"script text",
       [] {
         RunLuaString("slow()");
         return std::string();
       },
       "Failed to run string in Lua: "},
      {"event handler",
       [] {
         CallLuaEventHandler("slow", nullptr);
         return std::string();
       },
       "failed to execute event handler 'slow': "},
      {"mouse handler",
       [] {
         CallLuaMouseHandler("stubborn", 1, TPoint(0, 0));
         return std::string();
       },
       "failed to execute event handler 'stubborn': "},
      {"boolean hook",
       [this] {
         EXPECT_FALSE(CallLuaHookFunction("slowHook", m_scene));
         return std::string();
       },
       "Failed to execute hook function 'slowHook': "},
      {"string hook",
       [] {
         CallLuaStringHook("slowStringHook", TPoint(0, 0));
         return std::string();
       },
       "Failed to execute hook function 'slowStringHook': "},
      {"console",
       [] {
         wxString error;
         EXPECT_FALSE(RunLuaChunk("stubborn()", error));
         return std::string(error.utf8_str());
       },
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_log.Clear();
    const int64_t start = m_clock.Now();
    const std::string consoleError = c.call();
    // The clock is read every few thousand instructions.
    EXPECT_LT(m_clock.Now() - start, 11000);
    EXPECT_GT(m_clock.Now() - start, 10000);
    EXPECT_TRUE(Printed().empty());
    if (c.logged[0] != '\0') {
      ASSERT_FALSE(m_log.Errors().empty());
      EXPECT_THAT(m_log.Errors()[0], testing::StartsWith(c.logged));
      EXPECT_THAT(m_log.Errors()[0], HasSubstr(kOverTime));
    } else {
      EXPECT_THAT(consoleError, HasSubstr(kOverTime));
      EXPECT_TRUE(m_log.Errors().empty());
    }
    CallLuaEventHandler("quick", nullptr);
    EXPECT_THAT(Printed(), ElementsAre("quick"));
  }
  // The limit is a setting.
  TLuaLimits limits = GetLuaLimits();
  limits.timeLimitMs = 50;
  SetLuaLimits(limits);
  m_log.Clear();
  const int64_t start = m_clock.Now();
  RunLuaString("slow()");
  EXPECT_LT(m_clock.Now() - start, 1050);
  ASSERT_FALSE(m_log.Errors().empty());
  EXPECT_THAT(m_log.Errors()[0], HasSubstr("the script ran longer than the limit of 50 ms"));
}

// A signal or the window's close ends the running script; from then on every
// script ends at its first check, since the player is quitting.
TEST_F(LuaLimits, AQuitEndsTheRunningScript) {
  struct TCase {
    const char* name;
    const char* trigger;
  };
  const TCase cases[] = {{"signal", "requestStop()"}, {"window close", "closeWindow()"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLuaStopRequest();
    g_windowClosed = false;
    m_log.Clear();
    RunLuaString(std::string("for n = 1, 1e7 do if n == 1000 then ") + c.trigger + " end end print('finished')");
    EXPECT_TRUE(Printed().empty());
    ASSERT_FALSE(m_log.Errors().empty());
    EXPECT_THAT(m_log.Errors()[0], HasSubstr("the script was stopped because the player quits"));
    EXPECT_TRUE(IsLuaStopRequested());
    m_log.Clear();
    RunLuaString("for i = 1, 10000 do end print('finished')");
    EXPECT_TRUE(Printed().empty());
    EXPECT_THAT(m_log.Errors()[0], HasSubstr("the script was stopped because the player quits"));
  }
}

// A script that grows past the limit gets Lua's "not enough memory", the log
// says so once, and what it held is freed for the next script.
TEST_F(LuaLimits, MemoryLimitEndsAGrowingScriptAndTheStateGoesOn) {
  TLuaLimits limits = GetLuaLimits();
  limits.memoryLimit = 16 * 1024 * 1024;
  SetLuaLimits(limits);
  const char* const scripts[] = {
      "local s = string.rep('x', 2^26)",
      "local s = string.rep('x', 2^22) s = s .. s .. s .. s .. s",
      "local t = {} for i = 1, 2^20 do t[i] = ('x'):rep(40) .. i end",
      "local t = {} for i = 1, 2^20 do t[#t + 1] = {i} end",
  };
  const std::string limitReached =
      "The game's scripts reached their memory limit of 16 MiB; what needed more memory was ended.";
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    m_log.Clear();
    RunLuaString(script);
    EXPECT_TRUE(m_log.Contains("Failed to run string in Lua: not enough memory"));
    EXPECT_LE(GetLuaMemoryInUse(), limits.memoryLimit);
    Run("collectgarbage() print(collectgarbage('count') < 4096)");
    EXPECT_THAT(Printed(), ElementsAre("true"));
    EXPECT_EQ(m_log.Contains(limitReached), script == scripts[0]);
  }
}

}  // namespace
