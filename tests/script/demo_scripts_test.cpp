#include "data/data_group.h"
#include "data/narravelle.h"
#include "recording_script_host.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "script/command.h"
#include "script/lua_glue.h"
#include "script/object_commands.h"
#include "script/player_commands.h"
#include "support/game_records.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/test_environment.h"

#include <algorithm>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/filename.h>
#include <wx/log.h>

// The scripts of the demo game the build makes, run as the player runs them.
namespace {

using testing::ElementsAre;

std::string GlobalText(const char* name) {
  lua_State* L = GetLuaState();
  lua_getglobal(L, name);
  const char* text = lua_tostring(L, -1);
  const std::string result = text != nullptr ? text : "nil";
  lua_pop(L, 1);
  return result;
}

wxString ScriptCode(const TNarravelleObject& script) {
  wxString code = script.GetString(kScriptFieldText);
  code.Replace("<br/>", "\n");
  return code;
}

TEST(DemoScripts, DefinitionScriptGreetsAndTheLampScriptCounts) {
  TWorkingDirectory inDemoDirectory(NAR_DEMO_DIR);
  TNarravelleGame game;
  const wxFileName project("demo.ned");
  int32_t version = -1;
  ASSERT_TRUE(game.Load(project, "", false, kLoadQuick, &version, nullptr, nullptr));
  ASSERT_TRUE(game.LoadProject(project, "", kLoadRest, false, nullptr, nullptr));

  TLogCapture log;
  TRecordingHost host;
  SetScriptHost(&host);
  RegisterPlayerCommands(&game, "");
  TObjectList scripts;
  game.GetGameObject().GetLinkedObjects(kGameFieldScripts, kSortStored, scripts);
  int definitions = 0;
  for (const auto& script : scripts) {
    if (script->GetInt(kScriptFieldType) == eScriptTypeDefinition) {
      RunLuaString(ScriptCode(*script));
      ++definitions;
    }
  }
  EXPECT_EQ(definitions, 1);
  EXPECT_TRUE(log.Errors().empty());
  // The workshop has no lamp shade: the helper finds nothing and logs nothing.
  EXPECT_TRUE(log.Warnings().empty());
  EXPECT_EQ(GlobalText("lampShade"), "nil");
  EXPECT_THAT(log.Texts(wxLOG_Info), ElementsAre("Welcome to Lamplight!"));
  EXPECT_FALSE(IsBuiltInLuaGlobal(wxString("lampLooks")));
  // Frames and spoken lines are counted, and the wheel turns the music.
  EXPECT_THAT(host.calls, ElementsAre("SetEventHandler 4 'countFrame'", "SetEventHandler 5 'turnMusic' 12,13",
                                      "SetEventHandler 2 'countSpokenLine'"));
  host.calls.clear();
  CallLuaEventHandler("countFrame", nullptr);
  const TNarravelleObject record = game.GetGameObject();
  CallLuaEventHandler("countSpokenLine", &record);
  EXPECT_EQ(GlobalText("frames") + "," + GlobalText("spokenLines"), "1,1");
  host.volumes[kScriptVolumeMusic] = 95;
  CallLuaMouseHandler("turnMusic", 12, TPoint(0, 0));
  host.volumes[kScriptVolumeMusic] = 5;
  CallLuaMouseHandler("turnMusic", 13, TPoint(0, 0));
  EXPECT_THAT(host.calls, ElementsAre("SetVolumes 100,-1,-1", "SetVolumes 0,-1,-1"));
  host.calls.clear();

  // The lamp's action runs the execution script from its last part.
  TNarravelleObject lamp;
  ASSERT_TRUE(game.GetObjectByName("Lamp", kTableObjects, lamp));
  TObjectList actions;
  ASSERT_TRUE(lamp.GetLinkedObjects(kObjectFieldActions, kSortStored, actions));
  TObjectList parts;
  actions[0].GetLinkedObjects(kActionFieldParts, kSortStored, parts);
  const auto part = std::find_if(parts.begin(), parts.end(),
                                 [](const auto& p) { return p->GetInt(kActionPartFieldCommand) == kPartRunScript; });
  ASSERT_NE(part, parts.end());
  const wxString lookScript = ScriptCode((*part)->GetLinkedObject(kActionPartFieldObject1));

  // The script reads the lamp's value Looks, which the action counts, and
  // leaves it alone.
  TNarravelleObject looks;
  ASSERT_TRUE(lamp.FindLinkedObject("Looks", kObjectFieldValues, looks));
  looks.SetInt(kValueFieldValue, 5, kSetModeQuiet);
  TFieldChangeCounter counter(kValueFieldValue);
  looks.RegisterEventHandler(&counter, kEventFieldChanged);
  // The first look's time is kept.
  ForgetScriptTimerForTesting();
  TManualClock clock;
  RunLuaString(lookScript);
  clock.Advance(500);
  RunLuaString(lookScript);
  looks.UnregisterEventHandler(&counter);
  EXPECT_EQ(GlobalText("lampLooks"), "2");
  // Each look starts the lamp's flicker; only the first asks for the achievement,
  // which is not there without a Steam library.
  EXPECT_THAT(host.calls,
              ElementsAre("StartAnimation Flicker", "SetSteamAchievement LAMP_LOOKED", "StartAnimation Flicker"));
  RunLuaString("achieved = tostring(lampAchieved)");
  EXPECT_EQ(GlobalText("achieved"), "false");
  EXPECT_EQ(GlobalText("firstLookTime"), "0");
  EXPECT_EQ(looks.GetInt(kValueFieldValue), 5);
  EXPECT_EQ(counter.m_count, 0);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(log.Texts(wxLOG_Info).back(), "The lamp has been looked at 2 times. Looks says 5.");
  ShutdownScriptSystem();
  SetScriptHost(nullptr);
  ForgetScriptTimerForTesting();
}

}  // namespace
