/*
 * Evaluates getObject and getTime as Lua expressions and checks the printed result or error, and
 * for getObject the log as well. Lookups are separate cases with the log cleared before each. The
 * time test is one sequence instead: each expected number depends on the calls and clock steps
 * before it. The timer is kept outside the Lua state, so that test forgets it at both ends.
 */
#include "script/object_commands.h"

#include "lua_fixture.h"
#include "script/lua_glue.h"
#include "support/manual_clock.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

using testing::ElementsAreArray;
using testing::EndsWith;

using TObjectCommands = TLuaObjectTest;

TEST_F(TObjectCommands, GetObjectResolvesPathsAndTuples) {
  struct TCase {
    const char* expression;
    const char* expected;  // the result, or the end of the error
    std::vector<std::string> log;
  };
  const TCase cases[] = {
      {"getObject('Game'):getName()", "Lamplight", {}},
      {"getObject('(-1,7)'):getName()", "Lamplight", {}},
      {"getObject('(-1,-1)'):isEmpty()", "true", {}},
      {"getObject('Scenes[Hall].T136[Door].T176[Blink]'):getName()", "Blink", {}},
      {"getObject('Scenes[Nope]'):isEmpty()", "true", {"W: Can't find object \"Nope\" in table \"Scenes\"."}},
      {"getObject('Scenes[Nope]', true):isEmpty()", "true", {"W: Can't find object \"Nope\" in table \"Scenes\"."}},
      {"getObject('Scenes[Nope]', false):isEmpty()", "true", {}},
      // Errors in the path's form are logged whatever the switch says.
      {"getObject('Scenes[Hall', false):isEmpty()", "true", {"E: Missing closing bracket."}},
      {"getObject(5)",
       ":1: Invalid syntax for command getObject",
       {"E: Wrong argument type for Argument #1 (expected string)"}},
      {"getObject(door)",
       ":1: Invalid syntax for command getObject",
       {"E: Wrong argument type for Argument #1 (expected string)"}},
      {"getObject('Game', 'no')",
       ":1: Invalid syntax for command getObject",
       {"E: Wrong argument type for Argument #2 (expected bool)"}},
  };
  for (const TCase& c : cases) {
    m_log.Clear();
    // A raised error comes back as text; only its end is compared, so the chunk name before the
    // line number does not matter.
    EXPECT_THAT(Eval(c.expression), EndsWith(c.expected)) << c.expression;
    EXPECT_THAT(LogLines(), ElementsAreArray(c.log)) << c.expression;
  }
  // Each call gives a new userdata on its own handle.
  EXPECT_EQ(Eval("getObject('Scenes[Hall]') == hall"), "false");
  EXPECT_EQ(Eval("getObject('Scenes[Hall]'):getId().id == hall:getId().id"), "true");
}

TEST_F(TObjectCommands, GetTimeCountsFromItsFirstCallOrLastReset) {
  ForgetScriptTimerForTesting();
  TManualClock clock;
  EXPECT_EQ(GetScriptTimer(), nullptr);
  EXPECT_EQ(Eval("getTime()"), "0");
  clock.Advance(250);
  EXPECT_EQ(Eval("getTime()"), "250");
  clock.Advance(100);
  // A reset answers the time up to it, 250 + 100 = 350, and counts from zero afterwards; r is
  // accepted for reset, and a false value only reads.
  EXPECT_EQ(Eval("getTime({flags = true, reset = true})"), "350");
  clock.Advance(40);
  EXPECT_EQ(Eval("getTime({flags = true, r = false})"), "40");
  EXPECT_EQ(Eval("getTime({flags = true, r = true})"), "40");
  EXPECT_EQ(Eval("getTime()"), "0");

  // A new state (a new game) leaves the timer running.
  CloseLua();
  InitLua(&m_game, "");
  clock.Advance(5);
  EXPECT_EQ(Eval("getTime()"), "5");

  // After 25 days of one process.
  clock.Advance(int64_t(25) * 24 * 3600 * 1000);
  // 25 days are 2160000000 ms, beyond the 2147483647 of a 32-bit int, so the product starts from
  // int64_t.
  EXPECT_EQ(Eval("getTime()"), "2160000005");

  m_log.Clear();
  // Without flags = true the table is not taken as flags and counts as one argument too many.
  EXPECT_THAT(Eval("getTime({reset = true})"), EndsWith(":1: Invalid syntax for command getTime"));
  EXPECT_THAT(m_log.Errors(), ElementsAreArray({"Command has more arguments than defined in command syntax."}));
  ForgetScriptTimerForTesting();
}

}  // namespace
