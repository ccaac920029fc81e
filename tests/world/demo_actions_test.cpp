// The demo game's actions run from its project file: the start action waits a
// second, and every look at the lamp is counted in its value Looks.
#include <string>

#include <gtest/gtest.h>

#include "app/game_control.h"
#include "harness/element_test_control.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/m_object.h"

namespace {

TEST(DemoActions, ArrivalEndsAfterASecondAndTwoLooksCountTwo) {
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  TTestGame game;
  TLogCapture log;
  ASSERT_TRUE(game.LoadProject("demo.ned")) << (log.Errors().empty() ? std::string() : log.Errors().front());
  TNarravelleObject arrival = game.Game().GetGameObject().GetLinkedObject(kGameFieldStartAction);
  EXPECT_EQ(arrival.GetName(), "Arrival");

  game.Control().StartGameAction();
  ASSERT_EQ(GetRunningActions().size(), 1u);
  game.RunFrame(1000);
  EXPECT_EQ(GetRunningActions().size(), 1u);
  game.RunFrame(1);
  EXPECT_TRUE(GetRunningActions().empty());

  TNarravelleObject lamp;
  ASSERT_TRUE(game.Game().GetObjectByName("Lamp", kTableObjects, lamp));
  TNarravelleObject look;
  ASSERT_TRUE(lamp.FindLinkedObject("Look at the lamp", kObjectFieldActions, look));
  TNarravelleObject looks;
  ASSERT_TRUE(lamp.FindLinkedObject("Looks", kObjectFieldValues, looks));
  for (int32_t time = 1; time <= 2; ++time) {
    ASSERT_NE(StartAction(look), nullptr);
    game.RunFrame(16);
  }
  EXPECT_EQ(looks.GetInt(kValueFieldValue), 2);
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
