/*
 * Drives script calls from the Lua text to the returned value or the error, and compares what the
 * script sees with what the log holds. A refused call has two traces: the reason goes to the log,
 * while the script gets a shorter error with its line. Later tests cover calls that nest, fail
 * midway or run in a coroutine, and the life of the syntaxes and the command stack. The log is
 * shared by all calls of a test, so it is cleared wherever the next comparison must start from
 * nothing.
 */
#include "script/command.h"

#include "command_fixture.h"
#include "script/arg_syntax.h"
#include "script/arg_value.h"
#include "script/lua_glue.h"
#include "script/object_commands.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

// The calling procedure and the argument checker, through the test commands
// of command_fixture.h as scripts call them.
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

using TCommands = TCommandTest;

TEST_F(TCommands, CallsAreCheckedAgainstTheSyntax) {
  struct TCase {
    const char* expression;
    // Compared as an ending, because an error text begins with the name of the chunk, which
    // differs with each expression.
    const char* expected;  // the result, or the end of the error
    const char* reason;    // the logged reason of a refused call
  };
  // The accepted rows also fix how values are read. Numbers round to the nearest int with halves
  // going to the even one, so 2.5 gives 2 and 3.5 gives 4; numbers out of range stop at the int
  // limits and 0/0 gives 0. Having the field "flags" makes a table a flags table even when it is
  // false. The long name wins when both are given, and an unknown flag is ignored without a
  // message. A field set to nil does not exist in Lua, so lvl = nil counts as missing.
  const TCase cases[] = {
      {"f()", ":1: Invalid syntax for command f", "Command has too few arguments."},
      {"f({flags = true})", ":1: Invalid syntax for command f",
       "Command has too few arguments, flags found instead of Argument #1."},
      {"f(1, true, 3)", ":1: Invalid syntax for command f",
       "Command has more arguments than defined in command syntax."},
      {"f(true)", ":1: Invalid syntax for command f", "Wrong argument type for Argument #1 (expected int)"},
      {"f(nil)", ":1: Invalid syntax for command f", "Wrong argument type for Argument #1 (expected int)"},
      {"f(1, nil, {flags = true})", ":1: Invalid syntax for command f",
       "Wrong argument type for Argument #2 (expected bool)"},
      {"f(1, {flags = true}, 2)", ":1: Invalid syntax for command f", "Flags must be last parameter."},
      {"f(1, {flags = true, clr = 1})", ":1: Invalid syntax for command f",
       "Wrong argument type for Flag clear (expected bool)"},
      // Without the field "flags" a table is one more argument.
      {"f(1, {clear = true})", ":1: Invalid syntax for command f",
       "Wrong argument type for Argument #2 (expected bool)"},
      {"f(1)", "a=1 b=- clear=-", nullptr},
      {"f(1, false)", "a=1 b=false clear=-", nullptr},
      {"f(1, true, {flags = true, clr = true})", "a=1 b=true clear=true", nullptr},
      {"f(1, {flags = false, clear = true})", "a=1 b=- clear=true", nullptr},
      {"f(1, {flags = true, clr = true, clear = false})", "a=1 b=- clear=false", nullptr},
      {"f(1, {flags = true, colour = 3})", "a=1 b=- clear=-", nullptr},
      {"f(2.5)", "a=2 b=- clear=-", nullptr},
      {"f(3.5)", "a=4 b=- clear=-", nullptr},
      {"f(-2.5)", "a=-2 b=- clear=-", nullptr},
      {"f(1e10)", "a=2147483647 b=- clear=-", nullptr},
      {"f(-1e10)", "a=-2147483648 b=- clear=-", nullptr},
      {"f(0/0)", "a=0 b=- clear=-", nullptr},
      {"needs()", ":1: Invalid syntax for command needs", "Mandatory flag level is missing."},
      {"needs('x', {flags = true, level = false})", ":1: Invalid syntax for command needs",
       "Wrong argument type for Flag level (expected int)"},
      {"needs({flags = true, lvl = nil})", ":1: Invalid syntax for command needs", "Mandatory flag level is missing."},
      {"needs({flags = true, lvl = 2.5})", "2", nullptr},
      {"needs('x', {flags = 0, level = 7})", "7", nullptr},
      // A command without flags ignores a flags table.
      {"select('#', quiet(1, {flags = true, clear = 5}))", "0", nullptr},
  };
  for (const TCase& c : cases) {
    m_log.Clear();
    EXPECT_THAT(Eval(c.expression), EndsWith(c.expected)) << c.expression;
    if (c.reason != nullptr) {
      EXPECT_THAT(m_log.Errors(), ElementsAre(c.reason)) << c.expression;
    } else {
      // A successful call must log nothing at all, so warnings and infos are compared here too,
      // not just errors.
      EXPECT_THAT(LogLines(), IsEmpty()) << c.expression;
    }
  }
}

TEST_F(TCommands, RefusedCallFailsTheScriptAtItsLine) {
  // Two lines, so that the 2 in the message proves the line is that of the call. Lua shortens a
  // chunk name to its first line followed by dots.
  RunLuaString("local x = 1\nf()");
  EXPECT_THAT(LogLines(), ElementsAre("E: Command has too few arguments.",
                                      "E: Failed to run string in Lua: [string \"local x = 1...\"]:2: Invalid syntax "
                                      "for command f",
                                      "E: String content: local x = 1\nf()"));
}

TEST_F(TCommands, ValuesAreReadInTheKindTheSyntaxAsks) {
  struct TCase {
    const char* expression;
    const char* expected;  // the value given back, or the end of the error
    int32_t kind;          // of the value read
    std::vector<std::string> log;
  };
  // A variant table is classified by its content: x and y make a point, width and height added
  // make a rect, path makes a sprite, and a list takes its kind from its elements. Plain numbers
  // make a float list, never an int list. A table that fits nothing, such as {} or {true}, is
  // accepted with kind none. A foreign userdata raises a Lua error and logs nothing, unlike other
  // wrong types. In an int list 2.9 is cut to 2, not rounded, and the string '2' is not taken as a
  // number.
  const TCase cases[] = {
      {"asObject('')", "---Empty---", kArgKindObject, {}},
      {"asObject('Scenes[Hall].T136[Door]'):getName()", "Door", kArgKindObject, {}},
      {"asObject(door):getName()", "Door", kArgKindObject, {}},
      {"asObject('Scenes[Nope]')",
       ":1: Invalid syntax for command asObject",
       kArgKindNone,
       {"W: Can't find object \"Nope\" in table \"Scenes\".",
        "E: Wrong argument type for Argument #1 (expected narobject)"}},
      {"asObject(createSprite('x.png'))",
       ":1: bad argument #1 to 'asObject' (Narravelle.TNarravelleObject expected, got userdata)",
       kArgKindNone,
       {}},
      {"asObject(7)",
       ":1: Invalid syntax for command asObject",
       kArgKindNone,
       {"E: Wrong argument type for Argument #1 (expected narobject)"}},
      {"show(asVariant({x = 1, y = 2}))", "{x=1,y=2}", kArgKindPoint, {}},
      {"show(asVariant({x = 1, y = 2, width = 3, height = 4}))", "{height=4,width=3,x=1,y=2}", kArgKindRect, {}},
      {"asVariant({path = 'a.png'}).path", "a.png", kArgKindSprite, {}},
      {"show(asVariant({1, 2, 3}))", "{1=1,2=2,3=3}", kArgKindFloatList, {}},
      {"show(asVariant({'a', 'b'}))", "{1=a,2=b}", kArgKindStringList, {}},
      {"show(asVariant({{x = 1, y = 2}}))", "{1={x=1,y=2}}", kArgKindPointList, {}},
      {"asVariant({door})[1]:getName()", "Door", kArgKindObjectList, {}},
      {"select('#', asVariant({}))", "0", kArgKindNone, {}},
      {"select('#', asVariant({true}))", "0", kArgKindNone, {}},
      {"asVariant(2)", "2", kArgKindFloat, {}},
      {"asVariant(false)", "false", kArgKindBool, {}},
      {"asVariant('text')", "text", kArgKindString, {}},
      {"asVariant(door):getName()", "Door", kArgKindObject, {}},
      {"asVariant(print)",
       ":1: Invalid syntax for command asVariant",
       kArgKindNone,
       {"E: Wrong argument type for Argument #1 (expected variant)"}},
      {"asVariant({door, newproxy()})",
       ":1: bad argument #1 to 'asVariant' (Narravelle.TNarravelleObject expected, got userdata)",
       kArgKindNone,
       {}},
      {"show(asIntList({1, 2.9}))", "{1=1,2=2}", kArgKindIntList, {}},
      {"asIntList({1, '2'})",
       ":1: Invalid syntax for command asIntList",
       kArgKindNone,
       {"E: Wrong argument type for Argument #1 (expected intlist)"}},
  };
  for (const TCase& c : cases) {
    m_log.Clear();
    EXPECT_THAT(Eval(c.expression), EndsWith(c.expected)) << c.expression;
    // Rows with kind none are skipped: they include refused calls, after which LastKind() still
    // holds the kind from an earlier row.
    if (c.kind != kArgKindNone) {
      EXPECT_EQ(LastKind(), c.kind) << c.expression;
    }
    EXPECT_THAT(LogLines(), ElementsAreArray(c.log)) << c.expression;
  }
}

TEST_F(TCommands, CommandWithoutResultReturnsNothing) {
  // select('#', ...) counts the returned values, which tells returning nothing from returning nil.
  EXPECT_EQ(Eval("select('#', quiet(1))"), "0");
  EXPECT_EQ(Eval("select('#', f(1))"), "1");
  EXPECT_EQ(Eval("refuse()"), "error: [string \"return tostring(refuse())\"]:1: Failed to execute command refuse");
  // The command's own message is the only error in the log; that the command failed reaches the
  // script as a Lua error.
  EXPECT_THAT(m_log.Errors(), ElementsAre("refused"));
  // Without this "refused" would still be in the log when the errors of ghost are compared.
  m_log.Clear();
  EXPECT_EQ(Eval("select('#', ghost())"), "0");
  EXPECT_THAT(m_log.Errors(), ElementsAre("No syntax defined for command ghost"));
}

TEST_F(TCommands, CommandRunInsideAnotherKeepsTheOuterResult) {
  // The handler's getTime sets a result while nest, which has none, runs.
  Run("function handler() seen = getTime() end");
  // Has to come before seen is read, as only the nested handler assigns it. The 0 shows that the
  // inner time did not become the result of nest.
  EXPECT_EQ(Eval("select('#', nest())"), "0");
  EXPECT_EQ(Eval("type(seen)"), "number");
  EXPECT_EQ(lua_gettop(State()), 0);
}

TEST_F(TCommands, FailingCallsLeaveNothingBehind) {
  // Run under the sanitizers: a leaked command or value, a handle left in its
  // master's list or an unbalanced stack shows here or at the end.
  RunLuaString(R"(
    local raising = setmetatable({}, {__index = function() error('boom') end})
    local raisingFlags = setmetatable({flags = true}, {__index = function() error('boom') end})
    local nested = setmetatable({}, {__index = function() getObject(5) end})
    local messages = {}
    for i = 1, 1000 do
      messages[1] = select(2, pcall(getObject, 5))
      messages[2] = select(2, pcall(asObject, createSprite('x.png')))
      messages[3] = select(2, pcall(pair, door, raising))
      messages[4] = select(2, pcall(f, 1, raisingFlags))
      messages[5] = select(2, pcall(f, 1, {flags = true}, 2))
      messages[6] = select(2, pcall(pair, door, {door, newproxy()}))
      messages[7] = select(2, pcall(pair, door, nested))
    end
    lastMessages = table.concat(messages, '\n')
    collectgarbage()
  )");
  // The refused calls log errors of their own on every round, so the log cannot be empty; what
  // matters is that the script as a whole ran to its end.
  EXPECT_THAT(m_log.Errors(), Not(Contains(HasSubstr("Failed to run string in Lua"))));
  EXPECT_EQ(lua_gettop(State()), 0);
  EXPECT_EQ(Eval("lastMessages"),
            "Invalid syntax for command getObject\n"
            "bad argument #1 to '?' (Narravelle.TNarravelleObject expected, got userdata)\n"
            "[string \"...\"]:2: boom\n"
            "[string \"...\"]:3: boom\n"
            "Invalid syntax for command f\n"
            "bad argument #2 to '?' (Narravelle.TNarravelleObject expected, got userdata)\n"
            "[string \"...\"]:4: Invalid syntax for command getObject");
  // Every handle on the door is still in its list: deleting the door empties them.
  ASSERT_TRUE(m_door.Delete());
  EXPECT_EQ(Eval("door:isEmpty()"), "true");
  // An emptied handle is still an object to the checker, so the call is accepted and both
  // arguments are counted.
  EXPECT_EQ(Eval("pair(door, 1)"), "2");
}

TEST_F(TCommands, CommandsRunInCoroutinesAndKeepTheirInsidesToThemselves) {
  // A coroutine has its own Lua stack, so arguments must be read from, and the result pushed to,
  // the calling thread and not the main state.
  EXPECT_EQ(Eval("coroutine.wrap(function() return f(1, true) end)()"), "a=1 b=true clear=-");
  // A metamethod that runs while a command checks its arguments can reach the
  // command's inner function through the debug library, but not run it.
  Run(R"(
    local probe = setmetatable({}, {__index = function()
      local inner = debug.getinfo(2, 'f').func
      stolen = select(2, pcall(inner, door, {flags = true}))
    end})
    read = pair(door, probe)
  )");
  // The outer call carries on after the refused inner one. Its metamethod returns nothing for any
  // field, and the table still counts as a second argument.
  EXPECT_EQ(Eval("read"), "2");
  EXPECT_THAT(Eval("stolen"), EndsWith("a script command's inner function cannot be called"));
  EXPECT_EQ(lua_gettop(State()), 0);
}

TEST_F(TCommands, SecondSyntaxUnderOneNameIsRefused) {
  // The builder asks for a string, so the check of the kinds below would show it if the new syntax
  // had replaced or extended the first one.
  EXPECT_FALSE(RegisterCommand("f", LuaGetTime, [](TArgSyntax& syntax) { syntax.AddArgument(kArgKindString, true); }));
  EXPECT_THAT(m_log.Errors(), ElementsAre("Command \"f\" already defined."));
  ASSERT_NE(FindCommandSyntax("f"), nullptr);
  EXPECT_THAT(FindCommandSyntax("f")->GetArgumentKinds(), ElementsAre(kArgKindInt, kArgKindBool));
  // A missing builder is refused as well, and the name stays without a syntax.
  EXPECT_FALSE(RegisterCommandSyntax("g", nullptr));
  EXPECT_EQ(FindCommandSyntax("g"), nullptr);
}

TEST_F(TCommands, CommandStackKeepsOnlyUndoableCommandsUntilShutDown) {
  InitScriptSystem(&m_game, "");
  // Succeeds only because InitScriptSystem has dropped the syntaxes registered in SetUp; otherwise
  // every name would be taken.
  RegisterTestCommands();
  Run("keep() f(1) keep()");
  ASSERT_NE(GetCommandStack(), nullptr);
  EXPECT_EQ(GetCommandStack()->GetCount(), 2u);
  // The index counts from zero: of the three calls the two keep() commands are stored, and the
  // current one is the second.
  EXPECT_EQ(GetCommandStack()->GetCurrentIndex(), 1);
  ShutdownScriptSystem();
  // Shutdown discards each stored command once. The count started at 0 in SetUp and can still be
  // read because it lies outside the commands.
  EXPECT_EQ(DiscardCount(), 2);
  EXPECT_EQ(GetLuaState(), nullptr);
  EXPECT_EQ(FindCommandSyntax("getObject"), nullptr);
}

}  // namespace
