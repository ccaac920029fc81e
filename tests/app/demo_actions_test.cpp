// The demo game's actions run from its project file: the start action waits a
// second and has the Wanderer say his first line, every look at the lamp
// waits for the lamp's glow and is counted in its value Looks, and opening the
// chest fades its lid in with a creak.
#include "app/action_parts_fixture.h"
#include "app/game_control.h"
#include "harness/element_test_control.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "support/log_capture.h"
#include "support/recording_sound.h"
#include "support/test_environment.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_text.h"
#include "world/m_object.h"
#include "world/running_animations.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

// The sound kind of spoken lines.

// Runs the game's definition scripts, as the player does when a game starts.
void RunDefinitionScripts(const TNarravelleGame& game) {
  TObjectList scripts;
  game.GetGameObject().GetLinkedObjects(kGameFieldScripts, kSortStored, scripts);
  for (const auto& script : scripts) {
    if (script->GetInt(kScriptFieldType) == eScriptTypeDefinition) {
      wxString code = script->GetString(kScriptFieldText);
      code.Replace("<br/>", "\n");
      RunLuaString(code);
    }
  }
}

// The Lua global as text; "nil" when it is not set.
std::string LuaGlobal(const char* name) {
  lua_State* state = GetLuaState();
  lua_getglobal(state, name);
  const char* text = lua_tostring(state, -1);
  std::string value = text != nullptr ? text : "nil";
  lua_pop(state, 1);
  return value;
}

// The shown line of the blocking text; empty when none is shown.
std::string ShownLine(TTestGame& game) {
  const THText* text = game.Control().GetBlockingText();
  return text != nullptr ? text->GetString(kActiveTextFieldPart).ToStdString() : std::string();
}

// Ends the speech that plays, as its end does; false when none plays.
bool EndSpeech(TTestGame& game) {
  for (const TRecordedSound& sound : game.Sound().GetSounds()) {
    if (sound.streamPlaying && sound.kind == eSpeechVolume) {
      return game.Sound().EndStream(sound.name);
    }
  }
  return false;
}

TEST(DemoActions, ArrivalSpeaksAfterASecondAndTwoLooksCountTwo) {
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  TTestGame game;
  TLogCapture log;
  ASSERT_TRUE(game.LoadProject("demo.ned")) << (log.Errors().empty() ? std::string() : log.Errors().front());
  // The texts are read in the game's language, as the player selects it.
  TTText::SetCurrentLanguage(game.Game().GetGameObject().GetLinkedObject(kGameFieldLanguage));
  TNarravelleObject arrival = game.Game().GetGameObject().GetLinkedObject(kGameFieldStartAction);
  EXPECT_EQ(arrival.GetName(), "Arrival");

  // A second of waiting, then the Wanderer's line, which lasts as long as its
  // speech plays (the test ends it).
  game.Control().StartGameAction();
  ASSERT_EQ(GetRunningActions().size(), 1u);
  game.RunFrame(1000);
  EXPECT_EQ(GetRunningActions().size(), 1u);
  EXPECT_EQ(ShownLine(game), "");
  game.RunFrame(1);
  EXPECT_EQ(ShownLine(game), "So this is the old workshop. Someone left the lamp burning.");
  game.RunFrame(5000);
  EXPECT_EQ(GetRunningActions().size(), 1u);
  ASSERT_TRUE(EndSpeech(game));
  game.RunFrame(16);
  EXPECT_EQ(ShownLine(game), "");
  EXPECT_TRUE(GetRunningActions().empty());

  TNarravelleObject lamp;
  ASSERT_TRUE(game.Game().GetObjectByName("Lamp", kTableObjects, lamp));
  TNarravelleObject look;
  ASSERT_TRUE(lamp.FindLinkedObject("Look at the lamp", kObjectFieldActions, look));
  TNarravelleObject looks, glow, seen;
  ASSERT_TRUE(lamp.FindLinkedObject("Looks", kObjectFieldValues, looks));
  ASSERT_TRUE(lamp.FindLinkedObject("Glow", kObjectFieldAnimations, glow));
  ASSERT_TRUE(lamp.FindLinkedObject("Lamp seen", kObjectFieldConditions, seen));
  EXPECT_FALSE(TTCondition(&seen).Evaluate());
  // The look runs the game's scripts, which the definitions prepare.
  game.StartScripts();
  RunDefinitionScripts(game.Game());
  // The first look has the lamp's own line, every later one a second line;
  // each look ends with the count. A line lasts as long as its speech plays
  // (the test ends each one).
  const std::vector<std::vector<std::string>> spoken = {
      {"The lamp glows with a warm, steady light.", "I have looked at it 1 times."},
      {"Still the same warm light. It has not moved.", "I have looked at it 2 times."},
  };
  for (int32_t time = 1; time <= 2; ++time) {
    ASSERT_NE(StartAction(look), nullptr);
    game.RunFrame(16);
    // The look waits for the glow, then counts.
    EXPECT_TRUE(IsAnimationRunning(glow));
    EXPECT_EQ(looks.GetInt(kValueFieldValue), time - 1);
    std::vector<std::string> lines;
    for (int32_t frame = 0; frame < 40 && !GetRunningActions().empty(); ++frame) {
      game.RunFrame(150);
      const std::string line = ShownLine(game);
      if (!line.empty() && (lines.empty() || lines.back() != line)) {
        lines.push_back(line);
      }
      EndSpeech(game);
    }
    EXPECT_EQ(lines, spoken[time - 1]);
    EXPECT_FALSE(IsAnimationRunning(glow));
    EXPECT_EQ(looks.GetInt(kValueFieldValue), time);
    EXPECT_TRUE(TTCondition(&seen).Evaluate());
  }
  EXPECT_TRUE(GetRunningActions().empty());
  EXPECT_EQ(LuaGlobal("lampLooks"), "2");
  // The look's own Lua line.
  EXPECT_NE(LuaGlobal("lastLookTime"), "nil");
  EXPECT_TRUE(log.Errors().empty());
}

// The text of a Texts row in the game's language.
std::string TextOf(const TNarravelleObject& text) { return TTText(&text).GetText().ToStdString(); }

// Opening the chest fades its lid in while the chest creaks and the intro
// plays again; after the video the Wanderer says what he found, and the
// action waits for his line. Opening the open chest again only has him say
// so.
TEST(DemoActions, OpeningTheChestFadesTheLidInWithACreakAndTheIntro) {
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  TTestGame game(&TRecordingControl::Make);
  TLogCapture log;
  ASSERT_TRUE(game.LoadProject("demo.ned")) << (log.Errors().empty() ? std::string() : log.Errors().front());
  TNarravelleObject chest, lidRow, open;
  ASSERT_TRUE(game.Game().GetObjectByName("Chest", kTableObjects, chest));
  ASSERT_TRUE(game.Game().GetObjectByName("Open lid", kTableObjects, lidRow));
  ASSERT_TRUE(chest.FindLinkedObject("Open the chest", kObjectFieldActions, open));
  TTText::SetCurrentLanguage(game.Game().GetGameObject().GetLinkedObject(kGameFieldLanguage));
  THObject lid(lidRow);
  auto& control = static_cast<TRecordingControl&>(game.Control());

  StartAction(open);
  game.RunFrame(0);
  lid.UpdateFade();
  EXPECT_FLOAT_EQ(lid.GetAlpha(), 0.0f);
  const std::vector<TPlayRequest> sounds = game.Sound().GetPlayRequests();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].file, "sounds/creak.wav");
  EXPECT_EQ(sounds[0].kind, 1);
  EXPECT_FALSE(sounds[0].loop);
  const auto& calls = control.calls;
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].operation, "video");
  EXPECT_EQ(calls[0].file, "videos/intro.mkv");
  ASSERT_EQ(control.textCalls.size(), 1u);
  EXPECT_EQ(control.textCalls[0].operation, "show");
  EXPECT_EQ(TextOf(control.textCalls[0].text), "Just an old reel of film in there. I have seen this one before.");
  EXPECT_TRUE(lid.IsVisible());
  game.RunFrame(400);
  lid.UpdateFade();
  EXPECT_FLOAT_EQ(lid.GetAlpha(), 0.5f);
  game.RunFrame(400);
  lid.UpdateFade();
  EXPECT_FLOAT_EQ(lid.GetAlpha(), 1.0f);
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"Open the chest"}));
  control.shownText = TNarravelleObject();
  game.RunFrame(16);
  EXPECT_TRUE(GetRunningActions().empty());

  StartAction(open);
  game.RunFrame(16);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(game.Sound().GetPlayRequests().size(), 1u);
  ASSERT_EQ(control.textCalls.size(), 2u);
  EXPECT_EQ(TextOf(control.textCalls[1].text), "It is open already.");
  lid.UpdateFade();
  EXPECT_FLOAT_EQ(lid.GetAlpha(), 1.0f);
  control.shownText = TNarravelleObject();
  game.RunFrame(16);
  EXPECT_TRUE(GetRunningActions().empty());
  EXPECT_TRUE(log.Errors().empty());
}

// The lamp's look answers the command bar's Look: the line reads "Look lamp"
// and a click by the Wanderer standing at the lamp starts the look.
TEST(DemoActions, LookingAtTheLampStartsItsLook) {
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  TElementTestGame game;
  TLogCapture log;
  ASSERT_TRUE(game.LoadProject("demo.ned")) << (log.Errors().empty() ? std::string() : log.Errors().front());
  TNarravelleObject workshop, lampRow, look, wandererRow;
  ASSERT_TRUE(game.Game().GetObjectByName("Workshop", kTableScenes, workshop));
  ASSERT_TRUE(game.Game().GetObjectByName("Lamp", kTableObjects, lampRow));
  ASSERT_TRUE(game.Game().GetObjectByName("Look", kTableButtons, look));
  ASSERT_TRUE(game.Game().GetObjectByName("Wanderer", kTableCharacters, wandererRow));
  TNarravelleObject gameRecord = game.Game().GetGameObject();
  gameRecord.SetLink(kGameFieldCurrentScene, workshop, false);
  // The texts are read in the game's language, as the player selects it.
  TTText::SetCurrentLanguage(gameRecord.GetLinkedObject(kGameFieldLanguage));
  THObject lamp(lampRow);
  TGCharacter wanderer(wandererRow, workshop);
  wanderer.SetPosition(lampRow.GetPoint(kObjectFieldPosition));
  game.Elements().SetCurrentCharacter(&wanderer);

  gameRecord.SetLink(kGameFieldActiveCommand, look, false);
  TCommandState& state = game.Control().GetCommandState();
  state.SetHoveredObject(&lamp);
  EXPECT_EQ(state.BuildActionText(), wxString("Look lamp"));
  state.ApplyCommand(eRequestLeftClick);
  ASSERT_EQ(GetRunningActions().size(), 1u);
  EXPECT_EQ(GetRunningActions().front()->GetDataAction().GetName(), "Look at the lamp");
  ClearRunningActions();
  state.ClearHoveredObject();
  game.Elements().SetCurrentCharacter(nullptr);
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
