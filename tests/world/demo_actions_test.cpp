// The demo game's actions run from its project file: the start action waits a
// second, and every look at the lamp is counted in its value Looks.
#include <string>

#include <gtest/gtest.h>

#include "app/game_control.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/g_action.h"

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

}  // namespace
