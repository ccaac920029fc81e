// How the view of a scene larger than the screen moves: a requested scroll,
// following the followed character, the mouse at the screen border, and the
// walk sounds that follow the view.
#include "app/view_fixture.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

using ScrollingTest = ViewTest;

// The values the tests expect in the two scroll direction fields. X and Y share one numbering, and
// zero in either field means that no following runs on that axis.
constexpr int32_t kFollowNone = 0;
constexpr int32_t kFollowLeft = 1;
constexpr int32_t kFollowRight = 2;
constexpr int32_t kFollowUp = 3;
constexpr int32_t kFollowDown = 4;

// The request outlives arrival at the edge. From 0 to 320 takes 32 frames of 10 pixels, and only
// the 33rd, which can move no further, ends it. From (200, 150) back to the corner, y arrives
// after 15 frames and x after 20, so the 21st ends it. A target within the scene ends on the frame
// that reaches it: 105 pixels take 11 frames, the last one cut to 5.
TEST_F(ScrollingTest, ARequestedScrollMovesAtTheScrollSpeedUntilItsTargetOrTheScenesEdge) {
  // 100 ms frames at 100 pixels per second: 10 pixels a frame.
  const struct {
    const char* name;
    TPoint start;
    TPoint target;
    TPoint end;
    int32_t frames;  // the frame that ends the request
  } cases[] = {
      {"within the scene", {0, 0}, {105, 37}, {105, 37}, 11},
      {"beyond the right edge", {0, 0}, {1000, 0}, {320, 0}, 33},
      {"back beyond the left and top edges", {200, 150}, {-50, -80}, {0, 0}, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetScroll(c.start.x, c.start.y);
    // Setting the target is enough to raise the request flag.
    Game().SetPoint(kGameFieldScrollTarget, c.target, kSetModeAlways);
    ASSERT_TRUE(Game().GetBool(kGameFieldScrollRequest));
    // The mouse at the border does not scroll meanwhile.
    EXPECT_FALSE(Scene().HasBorderScrolling());
    // Made before the clock moves, so this call is not counted as a frame.
    Control().UpdateScrolling();
    int32_t frames = 0;
    // The bound turns a request that never ends into a failed frame count instead of a hanging
    // test.
    while (Game().GetBool(kGameFieldScrollRequest) && frames < 100) {
      game.Clock().Advance(100);
      Control().UpdateScrolling();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(Scene().GetScrollPosition(), c.end);
    EXPECT_EQ(Game().GetPoint(kGameFieldScrollPosition), c.end);
    EXPECT_TRUE(Scene().HasBorderScrolling());
  }
}

// A gap of 501 ms counts as a stall and moves the view by one pixel whatever the speed, so even
// speed zero creeps forward then. The request stays open because 1 is still short of 200.
TEST_F(ScrollingTest, AtSpeedZeroARequestNeverEndsAndAStallMovesOnePixel) {
  SetScroll(0, 0);
  Game().SetInt(kGameFieldScrollSpeed, 0, kSetModeChanged);
  Game().SetPoint(kGameFieldScrollTarget, TPoint(200, 0), kSetModeAlways);
  Control().UpdateScrolling();
  for (int32_t frame = 0; frame < 5; ++frame) {
    game.Clock().Advance(100);
    // The result tells that a scroll is under way, not that the view moved: it is true here while
    // the position stays at 0.
    EXPECT_TRUE(Control().UpdateScrolling());
  }
  EXPECT_EQ(Scene().GetScrollPosition(), TPoint(0, 0));
  EXPECT_TRUE(Game().GetBool(kGameFieldScrollRequest));
  game.Clock().Advance(501);
  Control().UpdateScrolling();
  EXPECT_DOUBLE_EQ(ScrollX(), 1.0);
  EXPECT_TRUE(Game().GetBool(kGameFieldScrollRequest));
}

TEST_F(ScrollingTest, AFollowingScrollStartsOnlyTowardsWhereTheCharacterHeadsAndStopsPastTheCentre) {
  // Standing just past the right edge, the Wanderer is followed until the
  // view's centre passes it: 330 - 160 = 170.
  wanderer->SetPosition(TPoint(330, 150));
  // This call finds the Wanderer at 330, outside a view that ends at 320, and stores the direction
  // that later frames continue with.
  Control().UpdateScrolling();
  EXPECT_EQ(Game().GetInt(kGameFieldScrollDirectionX), kFollowRight);
  int32_t frames = 0;
  do {
    game.Clock().Advance(100);
    ++frames;
  } while (Control().UpdateScrolling() && frames < 100);
  EXPECT_EQ(Game().GetInt(kGameFieldScrollDirectionX), kFollowNone);
  EXPECT_EQ(Scene().GetScrollPosition().x, 170);

  // Walking left from the right edge it starts no scroll to the right.
  SetScroll(0, 0);
  wanderer->SetPosition(TPoint(330, 150));
  wanderer->WalkTo(TPoint(250, 150), false);
  ASSERT_TRUE(wanderer->IsWalking());
  game.Clock().Advance(100);
  EXPECT_FALSE(Control().UpdateScrolling());
  EXPECT_EQ(Game().GetInt(kGameFieldScrollDirectionX), kFollowNone);
  EXPECT_DOUBLE_EQ(ScrollX(), 0.0);
}

TEST_F(ScrollingTest, UpIsNinetyDegreesForTheVerticalFollowing) {
  // The view at y 100; the Wanderer above it at y 50, or below it at 330.
  const struct {
    // The view covers y 100 to 300, so 50 and 330 both lie outside it and only the heading decides
    // whether following starts.
    const char* name;
    TPoint start;
    TPoint destination;
    int32_t follow;
  } cases[] = {
      {"above the view, walking up", {100, 50}, {100, 10}, kFollowUp},
      {"above the view, walking down", {100, 50}, {100, 390}, kFollowNone},
      {"below the view, walking down", {100, 330}, {100, 390}, kFollowDown},
      {"below the view, walking up", {100, 330}, {100, 10}, kFollowNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetScroll(0, 100);
    // A following begun by the previous case would otherwise carry over in this field.
    Game().SetInt(kGameFieldScrollDirectionY, kFollowNone, kSetModeQuiet);
    wanderer->SetPosition(c.start);
    wanderer->WalkTo(c.destination, false);
    // A standing character outside the view is followed too, so without a walk the heading would
    // not be tested.
    ASSERT_TRUE(wanderer->IsWalking());
    game.Clock().Advance(100);
    Control().UpdateScrolling();
    EXPECT_EQ(Game().GetInt(kGameFieldScrollDirectionY), c.follow);
    EXPECT_EQ(ScrollY() != 100.0, c.follow != kFollowNone);
    wanderer->SetStanding(false);
  }
}

TEST_F(ScrollingTest, TheMouseInTheBorderStopsFollowingButNotARequestedScroll) {
  wanderer->SetPosition(TPoint(330, 150));
  // The mouse rests at the top border of a view that cannot go further up.
  Control().HandleMouseEvent(eEvtMouseMove, TPoint(160, 5));
  // This call marks the border scroll as active, which is what holds back the following below,
  // even though the view stays at y 0.
  Control().ScrollAtBorder();
  ASSERT_TRUE(Control().IsBorderScrolling());
  game.Clock().Advance(100);
  EXPECT_FALSE(Control().UpdateScrolling());
  EXPECT_DOUBLE_EQ(ScrollX(), 0.0);

  Game().SetPoint(kGameFieldScrollTarget, TPoint(50, 0), kSetModeAlways);
  game.Clock().Advance(100);
  EXPECT_TRUE(Control().UpdateScrolling());
  // Only the 100 ms since the previous update count, which gives 10 pixels.
  EXPECT_DOUBLE_EQ(ScrollX(), 10.0);
}

TEST_F(ScrollingTest, WithoutAFollowedCharacterNothingScrolls) {
  Control().SetCharacter(nullptr);
  wanderer->SetPosition(TPoint(330, 150));
  // Without a character even an explicit request leaves the view where it is.
  Game().SetPoint(kGameFieldScrollTarget, TPoint(50, 0), kSetModeAlways);
  game.Clock().Advance(100);
  EXPECT_FALSE(Control().UpdateScrolling());
  EXPECT_DOUBLE_EQ(ScrollX(), 0.0);
  // A followed character in another scene is not followed either.
  Control().SetCharacter(guide);
  // With the request cleared, only following could still move the view.
  Game().SetBool(kGameFieldScrollRequest, false, kSetModeQuiet);
  guide->PlaceInScene(hall, TPoint(600, 150), 270);
  game.Clock().Advance(100);
  EXPECT_FALSE(Control().UpdateScrolling());
}

// Both ends are reached in one call, without the clock advancing, and both clear the request.
// Centring on (100, 150) gives 100 - 160 = -60, held at 0, and 150 - 100 = 50. The target's y of
// 260 is held at 200, the lowest scroll position.
TEST_F(ScrollingTest, ApplyingTheScrollPositionJumpsToTheTargetOrCentresOnTheCharacter) {
  const struct {
    bool follow;
    TPoint end;
  } cases[] = {
      // The Wanderer at (100, 150): the view cannot start left of 0.
      {true, {0, 50}},
      {false, {300, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.follow);
    SetScroll(10, 10);
    Game().SetBool(kGameFieldScrollFollowsCharacter, c.follow, kSetModeQuiet);
    // The target is set in both cases, which shows that it is ignored when the view follows the
    // character.
    Game().SetPoint(kGameFieldScrollTarget, TPoint(300, 260), kSetModeAlways);
    Control().ApplyScrollPosition();
    EXPECT_EQ(Scene().GetScrollPosition(), c.end);
    EXPECT_EQ(Game().GetPoint(kGameFieldScrollPosition), c.end);
    EXPECT_FALSE(Game().GetBool(kGameFieldScrollRequest));
  }
}

TEST_F(ScrollingTest, TheMouseAtTheScreenBorderScrollsAtTheSpeed) {
  const struct {
    const char* name;
    TPoint mouse;
    TPoint start;
    int32_t ms;
    bool border;
    TPoint end;
  } cases[] = {
      {"middle", {160, 100}, {100, 100}, 100, false, {100, 100}},
      {"right", {315, 100}, {100, 100}, 100, true, {110, 100}},
      {"right after a stall", {315, 100}, {100, 100}, 600, true, {101, 100}},
      {"left", {10, 100}, {100, 100}, 100, true, {90, 100}},
      {"left at the scene's edge", {5, 100}, {0, 100}, 100, true, {0, 100}},
      {"bottom right corner", {319, 199}, {100, 100}, 100, true, {110, 110}},
      {"top", {160, 0}, {100, 100}, 200, true, {100, 80}},
      {"right at the scene's edge", {315, 100}, {320, 100}, 100, true, {320, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Control().HandleMouseEvent(eEvtMouseMove, c.mouse);
    // The first call takes up the new mouse position and the current time. It may move the view
    // itself, so the start is set after it, and the second call then measures just the case's own
    // milliseconds.
    Control().ScrollAtBorder();
    SetScroll(c.start.x, c.start.y);
    game.Clock().Advance(c.ms);
    Control().ScrollAtBorder();
    // The flag depends on the mouse and not on movement: it is true at the scene's edge as well,
    // where the view stays put.
    EXPECT_EQ(Control().IsBorderScrolling(), c.border);
    EXPECT_EQ(Scene().GetScrollPosition(), c.end);
  }
  // A scene that does not allow it never scrolls at the border.
  hall.SetBool(kSceneFieldBorderScrolling, false, kSetModeQuiet);
  // The scene is shown again after its field changes, and the mouse then goes to a place that
  // counted as border above.
  Scene().ShowScene(hall, false);
  Control().HandleMouseEvent(eEvtMouseMove, TPoint(5, 100));
  Control().ScrollAtBorder();
  EXPECT_FALSE(Control().IsBorderScrolling());
}

// Balance is the distance from the view's centre divided by half its width, held between -1 and 1.
// With scroll 100 the centre is 260, so x 420 gives 160 / 160 = 1. At x 101 it is -159 / 160 =
// -0.99375, expected as -0.99, in whole hundredths.
TEST_F(ScrollingTest, WalkSoundsFollowThePlaceOnTheScreenAndTheScale) {
  wandererRow.SetBool(kCharacterFieldScaling, true, kSetModeQuiet);
  wandererRow.SetInt(kCharacterFieldScaleFactor, 150, kSetModeQuiet);
  SetScroll(100, 0);
  wanderer->WalkTo(TPoint(600, 150), false);
  wanderer->SetWalkSound(wxFileName("steps.ogg"));
  ASSERT_TRUE(wanderer->IsWalkSoundPlaying());
  // Returns a copy of the recorded sound, so it has to be called again after each update to see
  // new values.
  const auto steps = [this]() {
    for (const TRecordedSound& sound : game.Sound().GetSounds()) {
      if (sound.name.Contains("steps")) {
        return sound;
      }
    }
    return TRecordedSound();
  };
  const struct {
    int32_t x;
    float balance;
  } cases[] = {{100, -1.0f}, {260, 0.0f}, {420, 1.0f}, {0, -1.0f}, {600, 1.0f}, {101, -0.99f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    wanderer->SetPosition(TPoint(c.x, 150));
    game.Clock().Advance(500);
    Control().UpdateWalkSounds();
    EXPECT_FLOAT_EQ(steps().balance, c.balance);
    // A scale factor of 150 does not raise the volume above 100.
    EXPECT_EQ(steps().volume, 100);
  }
  // Not again within 500 ms.
  const size_t calls = steps().calls.size();
  game.Clock().Advance(499);
  Control().UpdateWalkSounds();
  EXPECT_EQ(steps().calls.size(), calls);
  // A view without width puts the steps in the middle.
  Scene().SetVisibleSize(0, 200);
  // Completes the 500 ms since the last update that took effect. The Wanderer still stands at x
  // 101, so a balance of 0 can only come from the missing width.
  game.Clock().Advance(1);
  Control().UpdateWalkSounds();
  EXPECT_FLOAT_EQ(steps().balance, 0.0f);
}

}  // namespace
