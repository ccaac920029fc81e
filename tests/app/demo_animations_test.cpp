// The demo game's lamp animations run from its project file: the flicker
// never shows a frame twice in a row, and one glow counts once and marks its
// end.
#include "app/game_control.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/running_animations.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Both animations start from the lamp's own rows and run side by side in one game, so the glow is
// played while the flicker still runs.
TEST(DemoAnimations, TheLampFlickersAtRandomAndOneGlowCountsOnce) {
  // Set before the load, because demo.ned is named relative to the demo's directory.
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  TTestGame game;
  TLogCapture log;
  ASSERT_TRUE(game.LoadProject("demo.ned")) << (log.Errors().empty() ? std::string() : log.Errors().front());
  TNarravelleObject lamp;
  ASSERT_TRUE(game.Game().GetObjectByName("Lamp", kTableObjects, lamp));
  const TNarravelleObject flicker = lamp.GetLinkedObject(kObjectFieldAnimation);
  ASSERT_EQ(flicker.GetName(), "Flicker");
  EXPECT_EQ(flicker.GetInt(kAnimationFieldReplayMode), 2);
  EXPECT_EQ(flicker.GetInt(kAnimationFieldLoops), 0);
  TNarravelleObject glow, glows, glowed;
  ASSERT_TRUE(lamp.FindLinkedObject("Glow", kObjectFieldAnimations, glow));
  ASSERT_TRUE(lamp.FindLinkedObject("Glows", kObjectFieldValues, glows));
  ASSERT_TRUE(lamp.FindLinkedObject("Glowed", kObjectFieldValues, glowed));

  TGAnimation* flickering = StartAnimation(flicker, nullptr, false, 100);
  ASSERT_NE(flickering, nullptr);
  EXPECT_EQ(flickering->GetFrameCount(), 4);
  // The starting frame counts as already shown, so the first step must change it too.
  int32_t previous = flickering->GetInt(kActiveAnimationFieldFrame);
  for (int32_t frame = 0; frame < 200; ++frame) {
    // Each step has to cross exactly one frame change: with none the frame would repeat, and with
    // two it could go 1, 3, 1 and look unchanged.
    game.RunFrame(120);
    const int32_t shown = flickering->GetInt(kActiveAnimationFieldFrame);
    ASSERT_NE(shown, previous) << frame;
    ASSERT_TRUE(shown >= 0 && shown < 4) << shown;
    previous = shown;
  }

  ASSERT_NE(StartAnimation(glow, nullptr, false, 100), nullptr);
  // Ten steps make 1500 ms, within which the glow must have ended by itself.
  for (int32_t frame = 0; frame < 10; ++frame) {
    game.RunFrame(150);
  }
  EXPECT_FALSE(IsAnimationRunning(glow));
  // A glow that replayed within that time would leave 2 here.
  EXPECT_EQ(glows.GetInt(kValueFieldValue), 1);
  EXPECT_EQ(glowed.GetInt(kValueFieldValue), 1);
  // Still running after 200 * 120 + 10 * 150 = 25500 ms, with its loops at 0.
  EXPECT_TRUE(IsAnimationRunning(flicker));
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
