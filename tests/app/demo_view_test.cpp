// The demo's Garden, twice as wide as the screen, in the player started in
// this process in a real OpenGL window under the X server of the tests: the
// mouse resting at the screen's right edge scrolls the view, and the view
// follows the Wanderer to the far side of the lawn. The command bar is docked
// at the bottom with its rim over the scene, and the view never scrolls down.
// Frames run on the manual clock.
#include "app/frame_pixel.h"
#include "app/game_control.h"
#include "app/player.h"
#include "app/player_in_process.h"
#include "graphics/graphics_ogl.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "support/manual_clock.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"

#include <map>
#include <ostream>
#include <string>

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

// As the demo draws the Garden: the lit window in the workshop's back wall,
// and the way point in front of the well on the far side of the lawn.
const TPoint kWindow{390, 230};
const TPoint kByTheWell{1085, 428};
// A row of open sky, and the well's roof with the hill beside it.
constexpr int32_t kSkyRow = 100;
const TPoint kWellRoof{1085, 288};
const TPoint kHillBesideTheWell{1200, 288};
constexpr int32_t kGardenWidth = 1280;
constexpr int64_t kFrameMs = 40;
// The command bar, 44 high, docked at the bottom with a border of 40: the
// scene shows 440 rows and the bar's dark rim lies over its last four. The
// inventory lies over the bar's right end; its first slot's inside.
constexpr int32_t kSceneViewHeight = 440;
const TPoint kBarRimOverTheScene{380, 437};
const TPixel kBoardRim{70, 46, 28};
const TPoint kFirstSlot{456 + 28 + 20, 436 + 2 + 20};
const TPixel kSlotInside{60, 40, 26};

// One frame of the main loop, painted; the pixel at the game point is read
// back from the finished frame.
TPixel RunFrame(TManualClock& clock, const TSize& game, const TSize& window, const TPoint& point) {
  clock.Advance(kFrameMs);
  GetGameControl()->Update();
  g_Graphics->BeginFrame();
  GetGameControl()->Paint(false);
  const TPixel pixel = FramePixel(game, window, point);
  g_Graphics->EndFrame();
  return pixel;
}

class DemoView : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlayerWindowAvailable());
    ASSERT_TRUE(m_player.StartDemo());
    m_game = m_player.Game();
    m_window = m_player.Window();
    TNarravelleObject garden;
    ASSERT_TRUE(GetGameControl()->GetGame()->GetGameObject().FindLinkedObject("Garden", kGameFieldScenes, garden));
    // The Wanderer steps into the Garden on the lawn by the workshop.
    GetGameControl()->GetScene().ShowSceneWithCharacter(TNarravelleObject(), garden, false, TPoint(250, 425), 270);
    ASSERT_EQ(GetGameControl()->GetScene().GetScrollPosition().x, 0);
    // The game's start action has the Wanderer speak after a pause, and a
    // character who starts to speak stops walking: the tests begin once
    // it has had its say, as a player would.
    GetGameControl()->HandleMouseEvent(eEvtMouseMove, TPoint(320, 240));
    for (int32_t frame = 0; frame < 2000 && !FindRunningActionByName("Arrival").IsEmpty(); ++frame) {
      RunFrame(m_clock, m_game, m_window, TPoint());
    }
    ASSERT_TRUE(FindRunningActionByName("Arrival").IsEmpty());
    ASSERT_EQ(GetGameControl()->GetScene().GetScrollPosition().x, 0);
  }
  int32_t ScrollX() const { return GetGameControl()->GetScene().GetScrollPosition().x; }

  TManualClock m_clock;
  TPlayerInProcess m_player;
  TSize m_window;
  TSize m_game;
};

TEST_F(DemoView, TheMouseRestingAtTheRightEdgeScrollsTheGarden) {
  GetGameControl()->HandleMouseEvent(eEvtMouseMove, TPoint(320, 240));
  const TPixel window = RunFrame(m_clock, m_game, m_window, kWindow);
  GetGameControl()->HandleMouseEvent(eEvtMouseMove, TPoint(m_game.width - 1, 240));
  for (int32_t frame = 0; frame < 10 && ScrollX() < 60; ++frame) {
    RunFrame(m_clock, m_game, m_window, kWindow);
  }
  const int32_t moved = ScrollX();
  ASSERT_GE(moved, 60);
  // The window has moved left by the scroll: where it was, the wall is.
  GetGameControl()->HandleMouseEvent(eEvtMouseMove, TPoint(320, 240));
  EXPECT_TRUE(PixelNear(RunFrame(m_clock, m_game, m_window, TPoint(kWindow.x - moved, kWindow.y)), window, 12));
  EXPECT_FALSE(PixelNear(RunFrame(m_clock, m_game, m_window, kWindow), window, 12));
}

TEST_F(DemoView, TheViewFollowsTheWandererToTheFarSide) {
  GetGameControl()->HandleMouseEvent(eEvtMouseMove, TPoint(320, 240));
  TGCharacter* wanderer = GetGameControl()->GetCurrentCharacter();
  ASSERT_NE(wanderer, nullptr);
  wanderer->SetPoint(kCharacterFieldDestination, kByTheWell, kSetModeChanged);
  ASSERT_TRUE(wanderer->IsWalking());
  for (int32_t frame = 0; frame < 1000 && wanderer->IsWalking(); ++frame) {
    RunFrame(m_clock, m_game, m_window, TPoint());
  }
  EXPECT_EQ(wanderer->GetPosition(), kByTheWell);
  // The view keeps following until the Wanderer is past its centre or, as
  // here, the Garden's far edge is reached.
  for (int32_t frame = 0; frame < 100; ++frame) {
    RunFrame(m_clock, m_game, m_window, TPoint());
  }
  const int32_t scroll = ScrollX();
  EXPECT_EQ(scroll, kGardenWidth - m_game.width);
  // The far side is drawn from the background's right part, beyond the
  // first 1024 columns too: the sky's row reads the same all across, and
  // the well's roof stands out against the hill behind it.
  const TPixel sky = RunFrame(m_clock, m_game, m_window, TPoint(0, kSkyRow));
  for (const int32_t gardenX : {1000, 1023, 1024, 1140, kGardenWidth - 1}) {
    SCOPED_TRACE(gardenX);
    EXPECT_TRUE(PixelNear(RunFrame(m_clock, m_game, m_window, TPoint(gardenX - scroll, kSkyRow)), sky, 12));
  }
  const TPixel hill = RunFrame(m_clock, m_game, m_window, TPoint(kHillBesideTheWell.x - scroll, kHillBesideTheWell.y));
  EXPECT_FALSE(PixelNear(RunFrame(m_clock, m_game, m_window, TPoint(kWellRoof.x - scroll, kWellRoof.y)), hill, 12));
}

TEST_F(DemoView, TheBarIsDockedAtTheBottomWithItsRimOverTheSceneAndTheInventoryOnTop) {
  const THScene& scene = GetGameControl()->GetScene();
  EXPECT_EQ(scene.GetScreenPosition(), TPoint(0, 0));
  EXPECT_EQ(scene.GetVisibleSize(), TSize(m_game.width, kSceneViewHeight));
  std::map<std::string, TPoint> placed;
  for (TGInterface* interface : GetGameControl()->GetShownInterfaces()) {
    placed[interface->GetName().ToStdString()] = interface->GetScreenPosition();
  }
  EXPECT_EQ(placed, (std::map<std::string, TPoint>{{"Command bar", {0, 436}}, {"Inventory", {456, 436}}}));

  // The rim covers the lawn's last rows across the screen, and the
  // inventory's slot shows and is hovered over the bar.
  EXPECT_TRUE(PixelNear(RunFrame(m_clock, m_game, m_window, kBarRimOverTheScene), kBoardRim, 12));
  EXPECT_TRUE(PixelNear(RunFrame(m_clock, m_game, m_window, kFirstSlot), kSlotInside, 12));
  GetGameControl()->HandleMouseEvent(eEvtMouseMove, kFirstSlot);
  EXPECT_EQ(GetGameControl()->GetCommandState().GetHoveredObject().GetName(), "Slot 1");
}

TEST_F(DemoView, TheViewDoesNotFollowTheWandererDownToTheLowestFloor) {
  struct TCase {
    const char* scene;
    TPoint start;
    TPoint lowest;
  };
  const TCase cases[] = {{"Garden", {250, 425}, {200, 474}}, {"Workshop", {100, 420}, {320, 472}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.scene);
    TNarravelleObject row;
    ASSERT_TRUE(GetGameControl()->GetGame()->GetGameObject().FindLinkedObject(c.scene, kGameFieldScenes, row));
    GetGameControl()->GetScene().ShowSceneWithCharacter(TNarravelleObject(), row, false, c.start, 270);
    TGCharacter* wanderer = GetGameControl()->GetCurrentCharacter();
    ASSERT_NE(wanderer, nullptr);
    wanderer->SetPoint(kCharacterFieldDestination, c.lowest, kSetModeChanged);
    ASSERT_TRUE(wanderer->IsWalking());
    // Standing at the lowest point, the view has time to catch up.
    for (int32_t frame = 0, after = 0; frame < 1000 && after < 50; ++frame) {
      after += wanderer->IsWalking() ? 0 : 1;
      RunFrame(m_clock, m_game, m_window, TPoint());
      ASSERT_EQ(GetGameControl()->GetScene().GetScrollPosition().y, 0) << "frame " << frame;
    }
    EXPECT_EQ(wanderer->GetPosition(), c.lowest);
    EXPECT_EQ(GetGameControl()->GetScene().GetVisibleSize().height, kSceneViewHeight);
  }
}

}  // namespace
