/*
 * Drives the functions that join the game to its Lua state: running script text, calling event
 * handlers, mouse handlers and hooks, setting globals and printing. A typical test defines a Lua
 * function, clears the log, makes the call from C++ and compares the answer, the exact messages
 * and the height of the Lua stack. Repeated failures are counted within one state, so a test that
 * needs a full report again starts a new one with InitLua.
 */
#include "script/lua_glue.h"

#include "lua_fixture.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "script/lua_savegame.h"
#include "support/game_records.h"
#include "support/manual_clock.h"

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/log.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using LuaGlue = TLuaTest;

TEST_F(LuaGlue, FailedScriptTextLogsTheMessageAndTheText) {
  struct TCase {
    const char* code;
    const char* message;
  };
  // Lua names a chunk after its first line, so the two-line text appears with "..." in its
  // message. The last text starts with the bytes that mark a precompiled chunk and is refused
  // before it can run.
  const TCase cases[] = {
      {"x = = 1", "Failed to run string in Lua: [string \"x = = 1\"]:1: unexpected symbol near '='"},
      {"local t = nil\nreturn t.field",
       "Failed to run string in Lua: [string \"local t = nil...\"]:2: attempt to index local 't' (a nil value)"},
      {"error({})", "Failed to run string in Lua: (error object is a table value)"},
      {"\x1bLua\x51", "Failed to run string in Lua: precompiled chunks are not available to game scripts"},
  };
  for (const TCase& c : cases) {
    m_log.Clear();
    RunLuaString(wxString::FromUTF8(c.code));
    // Each failure logs two errors in this order: the message, then the script text.
    EXPECT_THAT(m_log.Errors(), ElementsAre(c.message, std::string("String content: ") + c.code)) << c.code;
  }
}

TEST_F(LuaGlue, ScriptResultsNeverPileUpOnTheStack) {
  const int top = lua_gettop(State());
  // If the two results stayed on the stack, this loop would leave 2000 values behind.
  for (int i = 0; i < 1000; ++i) {
    RunLuaString("return 1, 2");
  }
  RunLuaString("error('x')");
  EXPECT_EQ(lua_gettop(State()), top);
  // Both come from the one failing text: its message and its content.
  EXPECT_EQ(m_log.Errors().size(), 2u);
}

// While installed, the state's allocator refuses every new block and every
// growth; frees and shrinks go on through the allocator the state had.
class TRefusingAllocator {
 public:
  explicit TRefusingAllocator(lua_State* L) : m_state(L) {
    // The function and its data belong together. Blocks the state already holds came from this
    // allocator, so it has to free them and to take over again afterwards.
    m_original = lua_getallocf(L, &m_originalData);
    lua_setallocf(L, Allocate, this);
  }
  ~TRefusingAllocator() { lua_setallocf(m_state, m_original, m_originalData); }
  // The state keeps the address of this object as allocator data, and the destructor restores the
  // old allocator, so there must be just one owner.
  TRefusingAllocator(const TRefusingAllocator&) = delete;
  TRefusingAllocator& operator=(const TRefusingAllocator&) = delete;

 private:
  static void* Allocate(void* data, void* block, size_t oldSize, size_t newSize) {
    auto* self = static_cast<TRefusingAllocator*>(data);
    // Lua relies on frees and shrinks to succeed, so they are passed on: 64 bytes to 32 goes
    // through, 32 to 64 gets null. A null block is a new allocation whatever oldSize says.
    if (newSize == 0 || (block != nullptr && newSize <= oldSize)) {
      return self->m_original(self->m_originalData, block, oldSize, newSize);
    }
    return nullptr;
  }

  lua_State* m_state;
  lua_Alloc m_original = nullptr;
  void* m_originalData = nullptr;
};

// Out of memory, a glue operation fails with Lua's message however full the
// caller left the stack, where growing the stack is what fails first; the
// process goes on.
TEST_F(LuaGlue, CallsWithoutMemoryFailWithTheirMessageWhateverTheStackHolds) {
  lua_State* L = State();
  const int top = lua_gettop(L);
  struct TCase {
    const char* name;
    // A std::function, since the second case captures the fixture.
    std::function<void()> call;
    std::vector<std::string> errors;
  };
  const TCase cases[] = {
      {"script text",
       [] { RunLuaString("x = 1"); },
       {"Failed to run string in Lua: not enough memory", "String content: x = 1"}},
      {"script variables",
       [this] { SaveLuaVariables(m_game); },
       {"The script variables could not be saved: not enough memory"}},
  };
  for (const TCase& c : cases) {
    // Each round adds one nil, so the call meets the stack with a different number of free slots,
    // and memory can run out at different points inside it.
    for (int filled = 1; filled <= 100; ++filled) {
      // The slot is reserved while memory can still be had; otherwise the test's own push could
      // fail in place of the call.
      ASSERT_TRUE(lua_checkstack(L, 1));
      lua_pushnil(L);
      m_log.Clear();
      {
        // The inner scope ends the refusal before the checks and before the next round needs
        // memory.
        TRefusingAllocator refusing(L);
        c.call();
      }
      EXPECT_THAT(m_log.Errors(), testing::ElementsAreArray(c.errors)) << c.name << ", " << filled << " filled";
      // The call may take off what it pushed itself, but not the caller's nils.
      EXPECT_EQ(lua_gettop(L), top + filled) << c.name;
    }
    lua_settop(L, top);
  }
  // After 200 failed calls the state still compiles and runs text.
  EXPECT_EQ(Eval("1 + 1"), "2");
}

TEST_F(LuaGlue, ConsoleChunksReturnTheirErrorAndLogNothing) {
  wxString error;
  EXPECT_TRUE(RunLuaChunk("consoleValue = 3", error));
  EXPECT_EQ(Eval("consoleValue"), "3");
  // Level 0 keeps the script position out of the message, so the error is the bare "stop".
  EXPECT_FALSE(RunLuaChunk("error('stop', 0)", error));
  EXPECT_EQ(error, "stop");
  EXPECT_TRUE(m_log.GetEntries().empty());
}

TEST_F(LuaGlue, BooleanHookAnswersTrueOnlyForTrue) {
  struct TCase {
    const char* body;
    bool answer;
    const char* error;  // null: nothing logged
  };
  // Lua's own truth rule does not apply: 'x' would count as true in a condition, but here it gives
  // false and an error, as nil does.
  const TCase cases[] = {
      {"return true", true, nullptr},
      {"return false", false, nullptr},
      {"return nil", false, "Hook function 'setTextPosition' must return a boolean value"},
      {"return 'x'", false, "Hook function 'setTextPosition' must return a boolean value"},
      {"error('no place', 0)", false, "Failed to execute hook function 'setTextPosition': no place"},
  };
  const int top = lua_gettop(State());
  for (const TCase& c : cases) {
    // A new state for each: a repeated failure of one name is only counted.
    InitLua(&m_game, "");
    Run(std::string("function setTextPosition(text) ") + c.body + " end");
    m_log.Clear();
    EXPECT_EQ(CallLuaHookFunction("setTextPosition", m_scene), c.answer) << c.body;
    if (c.error != nullptr) {
      EXPECT_THAT(m_log.Errors(), ElementsAre(c.error)) << c.body;
    } else {
      EXPECT_TRUE(m_log.Errors().empty()) << c.body;
    }
    // The stack has to be level after successes and failures alike.
    EXPECT_EQ(lua_gettop(State()), top);
  }
}

TEST_F(LuaGlue, StringHookAnswersItsTextOrEmpty) {
  struct TCase {
    const char* body;
    const char* answer;
    const char* error;
  };
  // Numbers are accepted as text, so 42 gives "42", and the point arrives with fields x and y. The
  // escapes \195\164 are decimal for the bytes c3 a4. The last two rows fail under one name with
  // different messages, and both are logged in full although the state is kept.
  const TCase cases[] = {
      {"return 'abc'", "abc", nullptr},
      {"return 42", "42", nullptr},
      {"return 0.5", "0.5", nullptr},
      {"return 'x=' .. p.x .. ',y=' .. p.y", "x=3,y=-4", nullptr},
      {"return 'l\\195\\164mp'", "l\xc3\xa4mp", nullptr},
      {"return {}", "", "Hook function 'getActionText' must return a string value"},
      {"error('no text', 0)", "", "Failed to execute hook function 'getActionText': no text"},
  };
  const int top = lua_gettop(State());
  for (const TCase& c : cases) {
    Run(std::string("function getActionText(p) ") + c.body + " end");
    m_log.Clear();
    EXPECT_EQ(CallLuaStringHook("getActionText", TPoint(3, -4)).utf8_string(), c.answer) << c.body;
    if (c.error != nullptr) {
      EXPECT_THAT(m_log.Errors(), ElementsAre(c.error)) << c.body;
    } else {
      EXPECT_TRUE(m_log.Errors().empty()) << c.body;
    }
    EXPECT_EQ(lua_gettop(State()), top);
  }
}

// Each name's failure is logged once here; the repetitions are counted (see
// AFailingHandlerIsReportedInFullOnceThenOnceAMinuteWithItsCount).
TEST_F(LuaGlue, HandlersThatCannotRunLogWhy) {
  // "a.b" would find this function if the name were read as a path. It is looked up as one global
  // name instead, so the handler is nil.
  Run("a = {b = function() end}");
  struct TCase {
    const char* name;
    const char* error;
  };
  const TCase cases[] = {
      {"a.b", "failed to execute event handler 'a.b': attempt to call a nil value"},
      {"undefinedHandler", "failed to execute event handler 'undefinedHandler': attempt to call a nil value"},
      {"a", "failed to execute event handler 'a': attempt to call a table value"},
  };
  const int top = lua_gettop(State());
  for (const TCase& c : cases) {
    m_log.Clear();
    // Three failing calls give one message: with or without an object, as event or as mouse
    // handler, they share the count for the name.
    CallLuaEventHandler(c.name, nullptr);
    CallLuaEventHandler(c.name, &m_scene);
    CallLuaMouseHandler(c.name, 4, TPoint(1, 2));
    EXPECT_THAT(m_log.Errors(), ElementsAre(c.error));
    EXPECT_EQ(lua_gettop(State()), top);
  }

  // A lookup that raises is caught in the same protected call.
  Run("setmetatable(_G, {__index = function(t, name) error('no global ' .. name, 0) end})");
  m_log.Clear();
  // Four different names fail for the first time, so each is logged, in the order of the calls.
  CallLuaEventHandler("mainLoop", nullptr);
  CallLuaMouseHandler("mouseEvent", 1, TPoint(0, 0));
  EXPECT_FALSE(CallLuaHookFunction("setTextPosition", m_scene));
  EXPECT_EQ(CallLuaStringHook("getActionText", TPoint(0, 0)), "");
  EXPECT_THAT(m_log.Errors(),
              ElementsAre("failed to execute event handler 'mainLoop': no global mainLoop",
                          "failed to execute event handler 'mouseEvent': no global mouseEvent",
                          "Failed to execute hook function 'setTextPosition': no global setTextPosition",
                          "Failed to execute hook function 'getActionText': no global getActionText"));
  EXPECT_EQ(lua_gettop(State()), top);
}

TEST_F(LuaGlue, AFailingHandlerIsReportedInFullOnceThenOnceAMinuteWithItsCount) {
  // Time moves by Advance, so the test covers two minutes without waiting.
  TManualClock clock;
  Run("function broken() error('the lamp is out', 0) end\nfunction place(text) return {} end");
  m_log.Clear();
  // 20 ms frames: frame 3000 is the first a minute after the first failure.
  const auto frame = [&] {
    // One frame fails in three ways: a handler that raises, a handler that does not exist and a
    // hook with a result of the wrong type. Each is counted by itself.
    CallLuaEventHandler("broken", nullptr);
    CallLuaMouseHandler("missing", 1, TPoint(0, 0));
    EXPECT_EQ(CallLuaStringHook("place", TPoint(0, 0)), "");
    clock.Advance(20);
  };
  // These frames run at 0 to 59980 ms, within a minute of the first failure, so the first frame
  // alone logs.
  for (int i = 0; i < 3000; ++i) {
    frame();
  }
  EXPECT_THAT(m_log.Errors(), ElementsAre("failed to execute event handler 'broken': the lamp is out",
                                          "failed to execute event handler 'missing': attempt to call a nil value",
                                          "Hook function 'place' must return a string value"));
  m_log.Clear();
  // Runs at 60000 ms. The reported 3000 are the 2999 silent failures and this one.
  frame();
  EXPECT_THAT(
      m_log.Errors(),
      ElementsAre("failed to execute event handler 'broken': the lamp is out (3000 times since the last report)",
                  "failed to execute event handler 'missing': attempt to call a nil value (3000 times since the "
                  "last report)",
                  "Hook function 'place' must return a string value (3000 times since the last report)"));
  m_log.Clear();
  // These run at 60020 to 119980 ms, short of a minute since the last report; the frame after them
  // falls on 120000 ms and reports again.
  for (int i = 0; i < 2999; ++i) {
    frame();
  }
  EXPECT_TRUE(m_log.Errors().empty());
  frame();
  EXPECT_EQ(m_log.Errors().size(), 3u);
  // A new state starts over.
  InitLua(&m_game, "");
  m_log.Clear();
  // This name was reported one frame ago, so the old state would stay silent. The message also
  // carries no count.
  CallLuaEventHandler("missing", nullptr);
  EXPECT_THAT(m_log.Errors(), ElementsAre("failed to execute event handler 'missing': attempt to call a nil value"));
}

TEST_F(LuaGlue, HandlersGetTheirArguments) {
  // The argument count is recorded as well, which tells a call without arguments ("0:nil") from
  // one that passes nil ("1:nil").
  Run("function onEvent(...) received = select('#', ...) .. ':' .. tostring((...)) end\n"
      "function onMouse(code, point) received = code .. ' at ' .. point.x .. ',' .. point.y end\n"
      "function onText(text) received = text:getId().tableId .. '/' .. text:getId().id end");
  CallLuaEventHandler("onEvent", nullptr);
  EXPECT_EQ(Eval("received"), "0:nil");
  CallLuaEventHandler("onEvent", &m_scene);
  // An object shows as its name with the table id and object id in brackets; the scene's table id
  // is 4.
  EXPECT_EQ(Eval("received"), "1:Hall (4," + std::to_string(m_scene.GetId().objectId) + ")");
  CallLuaMouseHandler("onMouse", 4, TPoint(120, -7));
  EXPECT_EQ(Eval("received"), "4 at 120,-7");
  CallLuaHookFunction("onText", m_scene);
  EXPECT_EQ(Eval("received"), "4/" + std::to_string(m_scene.GetId().objectId));
  EXPECT_TRUE(m_log.Errors().size() == 1u);  // onText returned nothing
}

TEST_F(LuaGlue, GlobalObjectsAreSetInAProtectedCall) {
  TNarravelleObject action = AddRecord(m_game, kTableActions, m_scene, kSceneFieldActions, "Open");
  EXPECT_TRUE(SetLuaGlobalObject("currentAction", action));
  EXPECT_EQ(Eval("currentAction"), "Open (7," + std::to_string(action.GetId().objectId) + ")");
  // An empty object is stored as an object and not as nil, so the script can still call isEmpty on
  // it.
  EXPECT_TRUE(SetLuaGlobalObject("currentAction", TNarravelleObject()));
  EXPECT_EQ(Eval("currentAction:isEmpty()"), "true");

  Run("setmetatable(_G, {__newindex = function() error('read only', 0) end})");
  // Needs a name that is not set yet: Lua calls __newindex for absent keys, while currentAction
  // would be overwritten without it.
  EXPECT_FALSE(SetLuaGlobalObject("otherAction", action));
  EXPECT_THAT(m_log.Errors(), ElementsAre("Failed to set the Lua global 'otherAction': read only"));
}

TEST_F(LuaGlue, ObjectUserdataFollowTheirObject) {
  TNarravelleObject door = AddRecord(m_game, kTableObjects, m_scene, kSceneFieldObjects, "Door");
  ASSERT_TRUE(SetLuaGlobalObject("door", door));
  // Assignment copies the reference, so both names hold the same userdata and turn empty together.
  Run("copy = door");
  EXPECT_EQ(Eval("door:isEmpty()"), "false");
  ASSERT_TRUE(door.Delete());
  EXPECT_EQ(Eval("door:isEmpty()"), "true");
  EXPECT_EQ(Eval("copy"), "---Empty---");
  // An emptied object answers with the id -1 instead of raising.
  EXPECT_EQ(Eval("door:getId().id"), "-1");
  // A collected userdata lets go of its handle; calling "__gc" by hand twice is harmless.
  Run("door:__gc()\ndoor:__gc()\ndoor = nil\ncopy = nil\ncollectgarbage()");
  // Called with a dot, so the table DIVIDING_POINT stands where the object should be; the type
  // check raises an error that names both types.
  EXPECT_THAT(Eval("game.getId(DIVIDING_POINT)"), HasSubstr("Narravelle.TNarravelleObject expected, got table"));
}

TEST_F(LuaGlue, PrintWritesOneInformationMessagePerLine) {
  // The '%d' has to come out unchanged, which shows that the text is not used as a format.
  Run("print()\nprint(1, 'a')\nprint('%d')\nprint(nil, true, 2.5)");
  EXPECT_THAT(m_log.Texts(wxLOG_Info), ElementsAre("", "1\ta", "%d", "nil\ttrue\t2.5"));

  m_log.Clear();
  // 'left' is taken in before the second argument fails, and nothing is logged as information. It
  // waits for the next print, whose 'over' completes the line "leftover".
  RunLuaString("print('left', setmetatable({}, {__tostring = function() return {} end}))");
  ASSERT_EQ(m_log.Errors().size(), 2u);
  EXPECT_THAT(m_log.Errors()[0], HasSubstr(":1: 'tostring' must return a string to 'print'"));
  EXPECT_TRUE(m_log.Texts(wxLOG_Info).empty());
  Run("print('over')");
  EXPECT_THAT(m_log.Texts(wxLOG_Info), ElementsAre("leftover"));
}

TEST_F(LuaGlue, NothingRunsWithoutAState) {
  CloseLua();
  EXPECT_EQ(GetLuaState(), nullptr);
  EXPECT_EQ(GetScriptProject(), nullptr);
  RunLuaString("x = 1");
  CallLuaEventHandler("mainLoop", nullptr);
  EXPECT_FALSE(CallLuaHookFunction("setTextPosition", m_scene));
  EXPECT_EQ(CallLuaStringHook("getActionText", TPoint()), "");
  // Four calls give five errors, which fits script text logging both its message and its content.
  EXPECT_EQ(m_log.Errors().size(), 5u);
  // A state can be started again after closing, and it belongs to the project passed here.
  InitLua(&m_game, "");
  EXPECT_EQ(GetScriptProject(), &m_game);
}

}  // namespace
