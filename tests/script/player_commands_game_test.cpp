// The player's script commands on the running game: the host of the player
// over the test game's control, with handlers and hooks raised by the game.
#include "app/game_control.h"
#include "app/game_script_host.h"
#include "graphics/font.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "script/command.h"
#include "script/lua_glue.h"
#include "script/player_commands.h"
#include "support/log_capture.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/g_text.h"
#include "world/game_control_interface.h"
#include "world/running_animations.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

// The test game with a scene "Hall" and its object "Lamp", the player's
// commands on a new script state and the player's host installed.
class ScriptedGame : public ::testing::Test {
 protected:
  ScriptedGame()
      : build(game.Game(), game.Directory().Path()), scene(build.Scene("Hall")), lamp(build.Object(scene, "Lamp")) {
    game.Game().GetGameObject().SetLink(kGameFieldCurrentScene, scene, false);
    InstallGameScriptHost();
    RegisterPlayerCommands(&game.Game(), wxString());
  }
  // The handlers go first, so that clearing the running rows cannot call into a script, and the
  // script state goes before the host its commands use. Handler names and running lists are kept
  // outside this fixture and could otherwise reach the next test.
  ~ScriptedGame() override {
    SetAnimationStartedHandler(wxString());
    SetAnimationStoppedHandler(wxString());
    SetTextStartedHandler(wxString());
    SetTextStoppedHandler(wxString());
    SetTextPositionHook(wxString());
    ClearRunningActions();
    ClearRunningAnimations();
    ShutdownScriptSystem();
    RemoveGameScriptHost();
  }

  // An animation of the lamp with one-pixel frames.
  TNarravelleObject Animation(const wxString& name, int32_t frames, int32_t loops) {
    // One colour for each frame: the number of colours sets the number of frames.
    std::vector<uint32_t> colours(size_t(frames), 0xFFu);
    TNarravelleObject animation = build.Animation(lamp, kObjectFieldAnimations, name, colours, 1, 1);
    animation.SetInt(kAnimationFieldLoops, loops, kSetModeQuiet);
    animation.SetInt(kAnimationFieldFrameDelay, 0, kSetModeQuiet);
    return animation;
  }
  // An action of the scene that waits for seconds.
  TNarravelleObject WaitingAction(const wxString& name, int32_t seconds) {
    // The wait has to outlast the frames a test runs, so that the action ends only when something
    // stops it.
    TNarravelleObject action = build.Action(scene, name);
    build.Part(action, kPartWait, {.int1 = seconds, .int2 = 1});
    return action;
  }

  // Runs script text; an error it logs fails the test.
  void Run(const std::string& code) {
    // The log is how a script error shows here; comparing counts blames this code for new errors
    // alone.
    const size_t before = log.Errors().size();
    RunLuaString(wxString::FromUTF8(code.c_str()));
    EXPECT_EQ(log.Errors().size(), before) << code << "\n" << (log.Errors().empty() ? "" : log.Errors().back());
  }
  static std::string Global(const char* name) {
    lua_State* state = GetLuaState();
    lua_getglobal(state, name);
    // Null for nil and for booleans, which then read as an empty string; a test turns a boolean
    // into text with tostring first.
    const char* text = lua_tostring(state, -1);
    std::string value = text != nullptr ? text : "";
    lua_pop(state, 1);
    return value;
  }

  // Declared first, so that it captures what the game logs from construction to destruction. The
  // members below depend on their order too: build uses game, and build makes scene and lamp.
  TLogCapture log;
  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject scene;
  TNarravelleObject lamp;
};

TEST_F(ScriptedGame, TheMainLoopHandlerRunsOncePerUpdate) {
  Run("frames = 0 function tick() frames = frames + 1 end registerEventHandler('mainLoop', 'tick')");
  game.RunFrame(10);
  EXPECT_EQ(Global("frames"), "1");
  game.RunFrame(10);
  EXPECT_EQ(Global("frames"), "2");
  // An empty name takes the handler off, so the third frame adds nothing.
  Run("registerEventHandler('mainLoop', '')");
  game.RunFrame(10);
  EXPECT_EQ(Global("frames"), "2");
}

// With a list only the listed codes arrive: of 1, 3, 4 and 12 the handler sees 3 and 4.
// Registering again without a list replaces the filter, and 1, 7 and 13 all arrive.
TEST_F(ScriptedGame, TheMouseHandlerSeesOnlyItsCodes) {
  Run("seen = '' function onMouse(code, p) seen = seen .. code .. '@' .. p.x .. ',' .. p.y .. ';' end");
  Run("registerEventHandler('mouseEvent', 'onMouse', {eEvtMouseLeftButtonDown, eEvtMouseLeftButtonUp})");
  for (const int32_t code : {1, 3, 4, 12}) {
    game.Control().HandleMouseEvent(code, TPoint(5, 6));
  }
  EXPECT_EQ(Global("seen"), "3@5,6;4@5,6;");

  Run("seen = '' registerEventHandler('mouseEvent', 'onMouse')");
  for (const int32_t code : {1, 7, 13}) {
    game.Control().HandleMouseEvent(code, TPoint(1, 2));
  }
  EXPECT_EQ(Global("seen"), "1@1,2;7@1,2;13@1,2;");
}

TEST_F(ScriptedGame, CursorPositionIsTheLastMoveSinceTheGameWasSetUp) {
  EXPECT_EQ(game.Control().GetLastMousePosition(), TPoint(-1, -1));
  Run("p = getCursorPos() at = p.x .. ',' .. p.y");
  EXPECT_EQ(Global("at"), "-1,-1");
  game.Control().HandleMouseEvent(1, TPoint(40, 30));
  Run("p = getCursorPos() at = p.x .. ',' .. p.y");
  EXPECT_EQ(Global("at"), "40,30");
}

// The value returned is a row of the active tables, not the action or animation passed in; for the
// action, the row's id is compared with the running list. Stopping goes the other way and takes
// the original object.
TEST_F(ScriptedGame, StartedActionsAndAnimationsAnswerTheirRunningRows) {
  SetLuaGlobalObject("knock", WaitingAction("Knock", 5));
  SetLuaGlobalObject("flicker", Animation("Flicker", 3, 0));
  Run("action = startAction(knock)");
  Run("animation = startAnimation(flicker)");
  Run("rows = action:getId().tableId .. ',' .. animation:getId().tableId");
  EXPECT_EQ(Global("rows"), std::to_string(kTableActiveActions) + "," + std::to_string(kTableActiveAnimations));
  ASSERT_EQ(GetRunningActions().size(), 1u);
  Run("same = tostring(action:getId().id == " + std::to_string(GetRunningActions()[0]->GetId().objectId) + ")");
  EXPECT_EQ(Global("same"), "true");
  ASSERT_EQ(GetRunningAnimations().size(), 1u);

  Run("stopAction(knock) stopAnimation(flicker)");
  // Even a frame of no length lets the game drop what was stopped before the lists are checked.
  game.RunFrame(0);
  EXPECT_TRUE(GetRunningActions().empty());
  EXPECT_TRUE(GetRunningAnimations().empty());
}

TEST_F(ScriptedGame, AnimationEventsComeOnceWithTheirRow) {
  SetLuaGlobalObject("flicker", Animation("Flicker", 3, 0));
  Run("events = '' "
      "function started(a) events = events .. '+' .. a:getId().id end "
      "function stopped(a) events = events .. '-' .. a:getId().id end "
      "registerEventHandler('animationStarted', 'started') "
      "registerEventHandler('animationStopped', 'stopped')");
  // Only the number is kept; with row 5 the expected text would be +5-5, one start and one stop
  // for the same row.
  Run("row = startAnimation(flicker):getId().id");
  game.RunFrame(10);
  Run("stopAnimation(flicker)");
  game.RunFrame(10);
  const std::string row = Global("row");
  EXPECT_EQ(Global("events"), "+" + row + "-" + row);
}

// Handlers here change the running lists from inside the events that come from those lists. Each
// thing must still stop once, and both the list and the rows of its table must agree at the end.
TEST_F(ScriptedGame, HandlersThatCallBackLeaveTheListsWhole) {
  // A stop handler that stops the same animation again, for one stopped by
  // a script and one that ends by itself.
  SetLuaGlobalObject("flicker", Animation("Flicker", 3, 0));
  SetLuaGlobalObject("once", Animation("Once", 2, 1));
  Run("stops = 0 "
      "function stopped(a) stops = stops + 1 stopAnimation(flicker) stopAnimation(once) end "
      "registerEventHandler('animationStopped', 'stopped')");
  Run("startAnimation(flicker) startAnimation(once)");
  Run("stopAnimation(flicker)");
  // Several frames, so that a late second report of either stop would be counted as well; two
  // animations must give 2.
  for (int i = 0; i < 4; ++i) {
    game.RunFrame(10);
  }
  EXPECT_EQ(Global("stops"), "2");
  EXPECT_TRUE(GetRunningAnimations().empty());
  EXPECT_EQ(game.Game().GetObjectCount(kTableActiveAnimations), 0);

  // A main-loop handler that stops running actions, one of them twice, and
  // starts one.
  SetLuaGlobalObject("first", WaitingAction("First", 5));
  SetLuaGlobalObject("second", WaitingAction("Second", 5));
  SetLuaGlobalObject("third", WaitingAction("Third", 5));
  Run("startAction(first) startAction(second)");
  Run("function tick() "
      "  stopAction(first) stopAction(first) stopAction(second) startAction(third) "
      "  registerEventHandler('mainLoop', '') end "
      "registerEventHandler('mainLoop', 'tick')");
  game.RunFrame(10);
  // tick has taken itself off in the first frame, so this one only settles the lists: First and
  // Second gone, Third started once.
  game.RunFrame(10);
  EXPECT_EQ(RunningActionNames(), std::vector<std::string>{"Third"});
  EXPECT_EQ(game.Game().GetObjectCount(kTableActiveActions), 1);
}

// Shows the line "ab" as a background text, as an action part would.
int ShowLine(lua_State*) {
  TNarravelleGame* project = g_GameControl->GetGame();
  TNarravelleObject line, font;
  project->GetObjectByName("Line", kTableTexts, line);
  project->GetObjectByName("Plain", kTableFonts, font);
  GetGameControl()->ShowBackgroundText(line, nullptr, eAlignLeft, font, TPoint(5, 5));
  return 0;
}

TEST_F(ScriptedGame, TextEventsComeOnceAndAStopHandlerMayShowAText) {
  build.BitmapFont("Plain", "ab", 4, 6, 0xFFFFFF);
  game.LoadFonts();
  // The part only owns the text; its action is not started, and ShowLine does the showing.
  const TNarravelleObject part = build.Part(build.Action(scene, "Say"), 23);
  TNarravelleObject line = build.Text(part, kActionPartFieldObject1, "ab");
  line.SetName("Line");
  lua_register(GetLuaState(), "showLine", ShowLine);
  // The limit ends the loop: the first stop makes events +- (2 characters) and shows the line
  // again, the second makes it +-+- (4 characters) and does not.
  Run("events = '' "
      "function started(t) events = events .. '+' end "
      "function stopped(t) events = events .. '-' if #events < 4 then showLine() end end "
      "registerEventHandler('textStarted', 'started') "
      "registerEventHandler('textStopped', 'stopped')");
  Run("showLine()");
  for (int i = 0; i < 4; ++i) {
    game.RunFrame(5000);
  }
  EXPECT_EQ(Global("events"), "+-+-");
  EXPECT_TRUE(GetGameControl()->GetBackgroundTexts().empty());
  EXPECT_EQ(game.Game().GetObjectCount(kTableActiveTexts), 0);

  // The position hook is asked with the text's row; its true answer leaves
  // the text where it is.
  Run("asked = '' function place(t) asked = asked .. t:getId().tableId .. ';' return true end "
      "registerHookFunction('setTextPosition', 'place') registerEventHandler('textStopped', '')");
  // The stop handler was taken off just above, so this text is shown once and brings no successor.
  Run("showLine()");
  ASSERT_EQ(GetGameControl()->GetBackgroundTexts().size(), 1u);
  THText* text = GetGameControl()->GetBackgroundTexts().front().get();
  // Moved off the (5,5) that ShowLine gave, so that a position set again during painting would be
  // noticed.
  text->SetPoint(kActiveTextFieldPosition, TPoint(7, 7), kSetModeQuiet);
  GetGameControl()->PaintTexts();
  EXPECT_EQ(text->GetPoint(kActiveTextFieldPosition), TPoint(7, 7));
  EXPECT_EQ(Global("asked"), std::to_string(kTableActiveTexts) + ";");
}

// The control holds the hook by its function name, and an empty name clears it.
TEST_F(ScriptedGame, TheActionTextHookGoesToTheMasterControl) {
  Run("registerHookFunction('getActionText', 'name')");
  EXPECT_EQ(game.Control().GetActionTextHook(), "name");
  Run("registerHookFunction('getActionText', '')");
  EXPECT_EQ(game.Control().GetActionTextHook(), "");
}

}  // namespace
