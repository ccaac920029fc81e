/*
 * Runs the player's commands as Lua expressions against a recording host and checks what the
 * script gets back, what is logged and which calls reach the host. Tables of cases go through one
 * runner, which clears the log and the recorded calls before each case. Settings made on the host,
 * such as the viewport or a failing screenshot, last until the test changes them. Two tests shut
 * the script system down and start it again, to show that nothing passes from one Lua state to the
 * next.
 */
#include "script/player_commands.h"

#include "lua_fixture.h"
#include "mmedialib/steam_sdk.h"
#include "recording_script_host.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "script/arg_syntax.h"
#include "script/command.h"
#include "script/lua_glue.h"
#include "script/script_host.h"
#include "support/game_records.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::EndsWith;
using testing::IsEmpty;

// The object-test project with the player's commands on a new state and the
// recording host installed; door, blink and the action "Knock" are globals.
class TPlayerCommands : public TLuaObjectTest {
 protected:
  // The order matters: registering the commands makes the Lua state, so the object globals can be
  // set only afterwards, and the log is cleared last so that setup lines do not count against the
  // first check.
  void SetUp() override {
    TLuaObjectTest::SetUp();
    m_knock = AddRecord(m_game, kTableActions, m_door, kObjectFieldActions, "Knock");
    SetScriptHost(&m_host);
    RegisterPlayerCommands(&m_game, "");
    SetLuaGlobalObject("door", m_door);
    SetLuaGlobalObject("blink", m_blink);
    SetLuaGlobalObject("knock", m_knock);
    m_log.Clear();
  }
  // The script system is shut down while its host is still there; the host is then unset because
  // m_host ends with this object.
  void TearDown() override {
    ShutdownScriptSystem();
    SetScriptHost(nullptr);
    TLuaObjectTest::TearDown();
  }

  // The call returns no value at all.
  static constexpr char kNoResult[] = "none";

  struct TCase {
    const char* code;
    // What tostring shows, the end of the error, or kNoResult.
    const char* result;
    std::vector<std::string> log;
    // The host calls in order. An empty list is a check too: refused arguments must not reach the
    // host.
    std::vector<std::string> calls;
  };

  void RunCases(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      m_log.Clear();
      m_host.calls.clear();
      // select('#', ...) counts the values returned, 0 for none but 1 for a returned nil, so a nil
      // cannot pass for no result.
      if (std::string(c.result) == kNoResult) {
        EXPECT_EQ(Eval(std::string("select('#', ") + c.code + ")"), "0") << c.code;
      } else {
        EXPECT_THAT(Eval(c.code), EndsWith(c.result)) << c.code;
      }
      EXPECT_THAT(LogLines(), ElementsAreArray(c.log)) << c.code;
      EXPECT_THAT(m_host.calls, ElementsAreArray(c.calls)) << c.code;
    }
  }

  TRecordingHost m_host;
  TNarravelleObject m_knock;
};

TEST_F(TPlayerCommands, CommandNamesAreBuiltInGlobals) {
  const char* const names[] = {"startAction",
                               "stopAction",
                               "startAnimation",
                               "stopAnimation",
                               "getVolume",
                               "setVolume",
                               "getCursorPos",
                               "setCursorPos",
                               "createScreenshot",
                               "registerEventHandler",
                               "registerHookFunction",
                               "getSteamStat",
                               "setSteamStat",
                               "resetSteamStats",
                               "getSteamAchievement",
                               "setSteamAchievement"};
  for (const char* name : names) {
    EXPECT_EQ(Eval(std::string("type(") + name + ")"), "function") << name;
    EXPECT_TRUE(IsBuiltInLuaGlobal(name)) << name;
    EXPECT_NE(FindCommandSyntax(name), nullptr) << name;
  }
  // The object commands of the script system are there as well.
  EXPECT_EQ(Eval("type(getObject)"), "function");
}

// Two rounds of the same checks, with the first state spoiled in between by a script that
// overwrites library functions, commands and constants. The second round passes only if everything
// is built afresh, including the record of built-in names and the commands' syntax.
TEST_F(TPlayerCommands, ANewStateStartsAsTheFirstWhateverTheLastOneChanged) {
  // Taken by value, since the syntax it comes from may not survive the shutdown in the loop.
  const std::vector<int32_t> startActionKinds = FindCommandSyntax("startAction")->GetArgumentKinds();
  // What a state starts with, as a script sees it.
  const struct {
    const char* expression;
    const char* value;
  } start[] = {
      {"type(print)", "function"},
      {"type(string.upper)", "function"},
      {"type(getTime())", "number"},
      {"startAction(knock):isEmpty()", "true"},
      {"eFadeIn", "1"},
      {"T101", "101"},
      {"scriptValue", "nil"},
      {"_G[7]", "nil"},
      // Functions from the libraries, the commands and the scripts all see
      // the one table of globals.
      {"_G._G == _G and package.loaded._G == _G", "true"},
      {"getfenv(0) == _G and getfenv(function() end) == _G", "true"},
      {"debug.getfenv(print) == _G and debug.getfenv(string.upper) == _G", "true"},
      {"debug.getfenv(getObject) == _G and debug.getfenv(startAction) == _G", "true"},
  };
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : start) {
      EXPECT_EQ(Eval(c.expression), c.value) << c.expression << " in state " << round;
    }
    for (const char* name : {"print", "startAction", "getObject", "eFadeIn", "T101"}) {
      EXPECT_TRUE(IsBuiltInLuaGlobal(wxString(name))) << name << " in state " << round;
    }
    // localAppDir belongs here because the state is made with an empty user directory; scriptValue
    // and 7 are keys that the script below added in the round before.
    for (const char* name : {"scriptValue", "7", "localAppDir"}) {
      EXPECT_FALSE(IsBuiltInLuaGlobal(wxString(name))) << name << " in state " << round;
    }
    ASSERT_NE(FindCommandSyntax("startAction"), nullptr);
    EXPECT_EQ(FindCommandSyntax("startAction")->GetArgumentKinds(), startActionKinds);

    // The game's script overwrites built-ins and commands, and its own
    // globals are recorded as built-in for the rest of this state.
    Run("print = nil string.upper = nil getTime = 5 startAction = function() return 'mine' end "
        "eFadeIn = 99 T101 = 'x' scriptValue = 1 _G[7] = true");
    // Recording again takes scriptValue in as built-in, which the next state would inherit if its
    // record were not started anew.
    RecordBuiltInLuaGlobals();
    EXPECT_TRUE(IsBuiltInLuaGlobal(wxString("scriptValue")));
    // Proves that the overwriting worked; otherwise the second round would pass without testing
    // anything.
    EXPECT_EQ(Eval("startAction()"), "mine");
    ShutdownScriptSystem();
    RegisterPlayerCommands(&m_game, "");
    // Globals go with their state, and the start table needs knock again.
    SetLuaGlobalObject("knock", m_knock);
  }
}

// Two inputs decide the optional built-ins: a user directory brings localAppDir, and a project
// brings table names such as eScenes. setSteamAchievement and T101 are expected in every case. The
// order of the cases matters, because a name left over from the case before would show:
// localAppDir is there in the first and must be gone in the second.
TEST_F(TPlayerCommands, EachStateStartsWithTheBuiltInsOfItsOwnStart) {
  // Used by one case, and a later case registers m_game again, so the script system has moved on
  // before this local project is destroyed.
  TNarravelleGame other;
  const struct {
    TNarravelle* project;
    const char* userDirectory;
    bool hasLocalAppDir;
    bool hasTableNames;
  } cases[] = {
      {&m_game, "/home/ann/.local/share/lamplight", true, true},
      {&m_game, "", false, true},
      {nullptr, "", false, false},
      {&other, "/home/ann/.local/share/lamplight", true, true},
      {nullptr, "/home/ann/.local/share/lamplight", true, false},
      {&m_game, "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.userDirectory) + (c.project == nullptr ? " without a project" : ""));
    ShutdownScriptSystem();
    RegisterPlayerCommands(c.project, c.userDirectory);
    EXPECT_EQ(IsBuiltInLuaGlobal(wxString("localAppDir")), c.hasLocalAppDir);
    EXPECT_EQ(Eval("localAppDir ~= nil"), c.hasLocalAppDir ? "true" : "false");
    EXPECT_EQ(IsBuiltInLuaGlobal(wxString("eScenes")), c.hasTableNames);
    EXPECT_EQ(Eval("eScenes ~= nil"), c.hasTableNames ? "true" : "false");
    EXPECT_TRUE(IsBuiltInLuaGlobal(wxString("setSteamAchievement")));
    EXPECT_TRUE(IsBuiltInLuaGlobal(wxString("T101")));
  }
}

// A command resolves its object, hands it to the host and returns the host's row, which is empty
// unless a test sets one. A path can stand for the object; one that finds nothing is logged, then
// refused as a wrong argument type before the host is called.
TEST_F(TPlayerCommands, ActionsAndAnimationsPassTheHostsAnswerOn) {
  RunCases({
      {"startAction(knock):isEmpty()", "true", {}, {"StartAction Knock"}},
      {"stopAction(knock)", kNoResult, {}, {"StopAction Knock"}},
      {"startAnimation(blink):isEmpty()", "true", {}, {"StartAnimation Blink"}},
      {"startAnimation(blink, true):isEmpty()", "true", {}, {"StartAnimation Blink reverse"}},
      {"startAnimation('Scenes[Hall].T136[Door].T176[Blink]', false):isEmpty()", "true", {}, {"StartAnimation Blink"}},
      {"stopAnimation(blink)", kNoResult, {}, {"StopAnimation Blink"}},
      {"startAction('Scenes[Nope]')",
       ":1: Invalid syntax for command startAction",
       {"W: Can't find object \"Nope\" in table \"Scenes\".",
        "E: Wrong argument type for Argument #1 (expected narobject)"},
       {}},
      {"stopAnimation()", ":1: Invalid syntax for command stopAnimation", {"E: Command has too few arguments."}, {}},
  });

  // The started row comes back as an object of its own.
  m_host.startedRow = m_door;
  // The row is Door while Knock and Blink are what was started, so a command returning its own
  // argument would fail here.
  RunCases({
      {"startAction(knock):getName()", "Door", {}, {"StartAction Knock"}},
      {"startAnimation(blink):getName()", "Door", {}, {"StartAnimation Blink"}},
  });
}

// The sound type is 0 to 2 and the volume 0 to 100, limits included. SetVolumes has a place for
// each type, with -1 in the two that are not being set: eSoundVolume with 35 gives -1,35,-1.
TEST_F(TPlayerCommands, VolumesAreCheckedBeforeTheSoundIsTouched) {
  RunCases({
      {"getVolume(3)", ":1: Failed to execute command getVolume", {"W: Invalid sound type 3."}, {}},
      {"getVolume(-1)", ":1: Failed to execute command getVolume", {"W: Invalid sound type -1."}, {}},
      {"getVolume(eMusicVolume)", "70", {}, {}},
      {"getVolume(eSoundVolume)", "80", {}, {}},
      {"getVolume(eSpeechVolume)", "90", {}, {}},
      {"setVolume(2, 101)",
       ":1: Failed to execute command setVolume",
       {"W: Invalid volume 101. Volume must be between 0 and 100."},
       {}},
      {"setVolume(0, -1)",
       ":1: Failed to execute command setVolume",
       {"W: Invalid volume -1. Volume must be between 0 and 100."},
       {}},
      // The type is checked first.
      {"setVolume(3, 500)", ":1: Failed to execute command setVolume", {"W: Invalid sound type 3."}, {}},
      {"setVolume(2, 0)", kNoResult, {}, {"SetVolumes -1,-1,0"}},
      {"setVolume(0, 100)", kNoResult, {}, {"SetVolumes 100,-1,-1"}},
      {"setVolume(eSoundVolume, 35)", kNoResult, {}, {"SetVolumes -1,35,-1"}},
  });
}

// The path and the flag together decide what happens. A path must end in .png with the dot
// present, in small or capital letters. With a path the clear flag is refused even when false,
// since naming it is what counts. Without a path, clear = true releases the kept screenshot, while
// false or no flag keeps one.
TEST_F(TPlayerCommands, ScreenshotsNeedAPngPathOrNone) {
  RunCases({
      {"createScreenshot('a.PNG')", kNoResult, {}, {"SaveScreenshot a.PNG"}},
      {"createScreenshot('shots/b.png')", kNoResult, {}, {"SaveScreenshot shots/b.png"}},
      {"createScreenshot('a.jpg')",
       ":1: Failed to execute command createScreenshot",
       {"E: Screenshot can only be saved to a file with .png file extension."},
       {}},
      {"createScreenshot('png')",
       ":1: Failed to execute command createScreenshot",
       {"E: Screenshot can only be saved to a file with .png file extension."},
       {}},
      {"createScreenshot('')", ":1: Failed to execute command createScreenshot", {"E: '' is not a valid path."}, {}},
      {"createScreenshot('x.png', {flags = true, clear = false})",
       ":1: Failed to execute command createScreenshot",
       {"E: When the flag 'clear' is specified the 'saveTo' Parameter is not allowed."},
       {}},
      {"createScreenshot('x.png', {flags = true, clr = true})",
       ":1: Failed to execute command createScreenshot",
       {"E: When the flag 'clear' is specified the 'saveTo' Parameter is not allowed."},
       {}},
      {"createScreenshot()", kNoResult, {}, {"KeepScreenshot"}},
      {"createScreenshot({flags = true, clear = false})", kNoResult, {}, {"KeepScreenshot"}},
      {"createScreenshot({flags = true, clear = true})", kNoResult, {}, {"ReleaseScreenshot"}},
  });

  // Work that cannot be done is logged, and the script goes on.
  m_host.screenshotResult = TScreenshotResult::kCaptureFailed;
  // The host is called and its failure logged, yet the command returns normally, where the refused
  // arguments above raise an error.
  RunCases({{"createScreenshot('c.png')", kNoResult, {"E: Creating screenshot failed."}, {"SaveScreenshot c.png"}}});
  m_host.screenshotResult = TScreenshotResult::kSaveFailed;
  RunCases({{"createScreenshot('c.png')", kNoResult, {"E: Saving screenshot failed."}, {"SaveScreenshot c.png"}}});
}

// Event names become numbers for the host and are matched exactly, so MainLoop is refused. The
// list of codes goes with mouseEvent: left out, it becomes all of 1 to 13; given, it is passed on
// unchecked, even 99. mainLoop refuses a list. An empty function name is passed on as it is, and
// the host has to treat it as taking the handler off.
TEST_F(TPlayerCommands, HandlersAndHooksGoToTheirOwners) {
  RunCases({
      {"registerEventHandler('mainLoop', 'tick')", kNoResult, {}, {"SetEventHandler 4 'tick'"}},
      {"registerEventHandler('animationStarted', 'f')", kNoResult, {}, {"SetEventHandler 0 'f'"}},
      {"registerEventHandler('animationStopped', 'f')", kNoResult, {}, {"SetEventHandler 1 'f'"}},
      {"registerEventHandler('textStarted', 'f')", kNoResult, {}, {"SetEventHandler 2 'f'"}},
      {"registerEventHandler('textStopped', '')", kNoResult, {}, {"SetEventHandler 3 ''"}},
      {"registerEventHandler('mouseEvent', 'f')",
       kNoResult,
       {},
       {"SetEventHandler 5 'f' 1,2,3,4,5,6,7,8,9,10,11,12,13"}},
      {"registerEventHandler('mouseEvent', 'f', {3, 4})", kNoResult, {}, {"SetEventHandler 5 'f' 3,4"}},
      // The codes are the script's own business.
      {"registerEventHandler('mouseEvent', 'f', {99})", kNoResult, {}, {"SetEventHandler 5 'f' 99"}},
      {"registerEventHandler('mouseEvent', '')", kNoResult, {}, {"SetEventHandler 5 '' 1,2,3,4,5,6,7,8,9,10,11,12,13"}},
      {"registerEventHandler('MainLoop', 'f')",
       ":1: Failed to execute command registerEventHandler",
       {"W: Unsupported event 'MainLoop'."},
       {}},
      {"registerEventHandler('mainLoop', 'f', {1})",
       ":1: Failed to execute command registerEventHandler",
       {"W: The parameter \"eventFlags\" cannot be specified for the event 'mainLoop'."},
       {}},
      {"registerEventHandler('mainLoop')",
       ":1: Invalid syntax for command registerEventHandler",
       {"E: Command has too few arguments."},
       {}},
      {"registerHookFunction('setTextPosition', 'place')", kNoResult, {}, {"SetHookFunction 0 'place'"}},
      {"registerHookFunction('getActionText', 'name')", kNoResult, {}, {"SetHookFunction 1 'name'"}},
      {"registerHookFunction('getActionText', '')", kNoResult, {}, {"SetHookFunction 1 ''"}},
      {"registerHookFunction('gettext', 'f')",
       ":1: Failed to execute command registerHookFunction",
       {"W: Unsupported hook 'gettext'."},
       {}},
  });
}

// A position is scaled by viewport over resolution, moved by the viewport's corner and then
// clamped to the window. Both scales are 0.75 here (480 / 640 and 360 / 480), so x = 320 gives 240
// + 80 = 320 and y = 240 gives 180. The clamp uses the window, not the picture: x = -1000 ends at
// 0, not at 80, and large values end at 639 and 359.
TEST_F(TPlayerCommands, CursorPositionScalesToTheViewportAndStaysInTheWindow) {
  m_game.GetGameObject().SetPoint(kGameFieldResolution, TPoint(640, 480), kSetModeChanged);
  // A letterboxed window: the game picture lies 80 pixels in from the left.
  m_host.viewport = TRect(80, 0, 480, 360);
  m_host.window = TSize(640, 360);
  RunCases({
      {"setCursorPos({x = 0, y = 0})", kNoResult, {}, {"WarpMouse 80,0"}},
      {"setCursorPos({x = 320, y = 240})", kNoResult, {}, {"WarpMouse 320,180"}},
      // Truncated, not rounded: 639 * 0.75 = 479.25, 1 * 0.75 = 0.75.
      {"setCursorPos({x = 639, y = 1})", kNoResult, {}, {"WarpMouse 559,0"}},
      {"setCursorPos({x = -1000, y = -5})", kNoResult, {}, {"WarpMouse 0,0"}},
      {"setCursorPos({x = 2147483647, y = 2147483647})", kNoResult, {}, {"WarpMouse 639,359"}},
      {"setCursorPos({x = -2147483648, y = 100000})", kNoResult, {}, {"WarpMouse 0,359"}},
      {"setCursorPos(5)",
       ":1: Invalid syntax for command setCursorPos",
       {"E: Wrong argument type for Argument #1 (expected point)"},
       {}},
  });

  // The scale divides by the resolution, so a zero or negative side makes the command do nothing:
  // no host call, no log line and no error for the script.
  for (const TPoint& size : {TPoint(0, 480), TPoint(640, 0), TPoint(-640, 480)}) {
    m_game.GetGameObject().SetPoint(kGameFieldResolution, size, kSetModeChanged);
    RunCases({{"setCursorPos({x = 10, y = 10})", kNoResult, {}, {}}});
  }
}

TEST_F(TPlayerCommands, CursorPositionIsTheLastRecordedMove) {
  EXPECT_EQ(Eval("getCursorPos().x .. ',' .. getCursorPos().y"), "-1,-1");
  m_host.cursor = TPoint(12, 34);
  EXPECT_EQ(Eval("getCursorPos().x .. ',' .. getCursorPos().y"), "12,34");
  EXPECT_THAT(LogLines(), IsEmpty());
}

// Without Steam the commands answer with a failure value, -1 for a stat and false for the rest, so
// a script can carry on where Steam is absent. The achievement commands go through the host even
// then, while the stat commands make no recorded call.
TEST_F(TPlayerCommands, SteamCommandsNeverFailTheCall) {
  const std::vector<TCase> unavailable = {
      {"getSteamStat('X')", "-1", {}, {}},
      {"setSteamStat('X', 5)", "false", {}, {}},
      {"resetSteamStats(true)", "false", {}, {}},
      {"getSteamAchievement('X')", "false", {}, {}},
      {"setSteamAchievement('LAMP_LOOKED')", "false", {}, {"SetSteamAchievement LAMP_LOOKED"}},
      {"setSteamAchievement('X', {flags = true, clr = true})", "false", {}, {"ClearSteamAchievement X"}},
  };
  RunCases(unavailable);

  // Declared before the library object, so it is destroyed after it and is in place while the
  // library is loaded and released.
  TLogCapture quiet;
  // A fake library from a directory fixed at build time, so no Steam client is needed. The calls
  // below are one sequence, each reading what an earlier one stored: the stat is set to 5, read
  // back, and 0 after the reset.
  TSteamSDK steam(wxString::FromUTF8(NAR_FAKE_STEAM_DIR "/full/libsteam_api.so"));
  m_host.steam = &steam;
  EXPECT_EQ(Eval("setSteamStat('X', 5)"), "true");
  EXPECT_EQ(Eval("getSteamStat('X')"), "5");
  EXPECT_EQ(Eval("getSteamAchievement('A')"), "false");
  EXPECT_EQ(Eval("setSteamAchievement('A')"), "true");
  EXPECT_EQ(Eval("getSteamAchievement('A')"), "true");
  EXPECT_EQ(Eval("setSteamAchievement('A', {flags = true, clr = true})"), "true");
  EXPECT_EQ(Eval("getSteamAchievement('A')"), "false");
  EXPECT_EQ(Eval("resetSteamStats()"), "true");
  EXPECT_EQ(Eval("getSteamStat('X')"), "0");
  // The host outlives this local library object, so its pointer must be taken back before the test
  // returns.
  m_host.steam = nullptr;
}

}  // namespace
