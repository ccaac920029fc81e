// Walking: the step per frame, the way a walk takes, the arrival at an
// element, approaching and following another character, the walk sound, the
// saved walk and the game control's character loops.
#include "app/character_fixture.h"
#include "app/game_control.h"
#include "harness/test_game.h"
#include "world/command_state.h"
#include "world/g_scene.h"
#include "world/m_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The square is convex and reaches far beyond the positions these walks use, so a straight line
// between any two of them stays inside and no way point is needed. Tests about arrival, sound or
// timing use it to keep path finding out of the result.
const TPointList kOpenGround = {{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}};
// Open ground with a wall from (240, 260) to (260, 400) cut out of it.
const TPointList kWalledGround = {{0, 0},     {1000, 0},  {1000, 1000}, {0, 1000}, kDividingPoint,
                                  {240, 260}, {260, 260}, {260, 400},   {240, 400}};
// A way point above the wall that sees both sides of it.
constexpr TPoint kAboveTheWall(250, 250);

// Counts the notified changes of a character's walk target that leave it
// empty.
class TTargetClears : public TEventHandlerInterface {
 public:
  // The handler registers its own address with the row, so the counter has to stay where it was
  // built until its destructor has run. It counts from this moment on; an earlier clearing of the
  // target is not seen.
  explicit TTargetClears(TNarravelleObject row) : m_row(std::move(row)) {
    m_row.RegisterEventHandler(this, kEventFieldChanged);
  }
  // This pairs with the registration in the constructor. Without it the row, which outlives a
  // counter local to a test, would go on notifying a destroyed object.
  ~TTargetClears() override { m_row.UnregisterEventHandler(this); }
  void OnFieldChanged(int32_t /*eventType*/, int32_t fieldId, TNarravelleObject* /*related*/) override {
    // The event names the field but not its new value, so the value is read back from the row.
    // Setting a target therefore counts nothing, while clearing it with two notifications would
    // count 2 and fail the tests that expect 1.
    if (fieldId == kCharacterFieldWalkTarget && m_row.GetLinkedObject(kCharacterFieldWalkTarget).IsEmpty()) {
      ++count;
    }
  }
  int count = 0;

 private:
  TNarravelleObject m_row;
};

// The tests drive time by hand: they advance the clock, then let the game control update the
// characters, so a step's length follows from the milliseconds given. At scale 100 and the coat's
// usual speed a character covers 350 pixels a second, which is 35 pixels in a frame of 100 ms and
// 3.5 in one of 10 ms.
class WalkTest : public CharacterTest {
 protected:
  WalkTest() {
    verbs = build.Interface("Verbs");
    use = build.Button(verbs, "Use");
    use.SetInt(kButtonFieldKind, 3, kSetModeQuiet);
  }
  // The control holds plain pointers to the bench and to the acting character. This body runs
  // before the members are destroyed, so both are taken out while the objects still exist.
  ~WalkTest() override {
    Control().sceneObjects.clear();
    Control().SetCurrentCharacter(nullptr);
  }

  // A way system of the scene, made the scene's current one.
  std::unique_ptr<TWaySystemBuilder> Ways(TNarravelleObject scene, const TPointList& border) {
    // The builder is needed just for adding way points. The way system itself stays with the scene
    // through the link set below, so callers on open ground can drop the returned builder at once.
    auto ways = std::make_unique<TWaySystemBuilder>(game.Game(), scene);
    ways->SetBorder(border);
    scene.SetLink(kSceneFieldWaySystem, ways->GetWaySystem(), false);
    return ways;
  }
  // Frames of ms each until the character stands, at most count of them.
  void WalkUntilStanding(TGCharacter& character, int64_t ms, int count = 2000) {
    // The limit on the frames keeps a walk that never arrives from hanging the test. With 10 ms a
    // frame the default allows 20 seconds of walking, about 7000 pixels at the usual speed.
    for (int i = 0; i < count && character.IsWalking(); ++i) {
      game.Clock().Advance(ms);
      Control().UpdateCharacters();
    }
    // A fatal assertion leaves this helper but not the test that called it. The failure is
    // recorded and the caller's following checks still run.
    ASSERT_FALSE(character.IsWalking());
  }
  // An object of the garden where a character stands at the point facing
  // the direction, with an action the command "Use" starts once the
  // character stands there; shown as an element of the scene.
  THObject& Bench(const TPoint& point, int32_t direction) {
    TNarravelleObject benchRow = build.Object(garden, "Bench");
    benchRow.SetPoint(kObjectFieldPosition, point, kSetModeQuiet);
    benchRow.SetInt(kObjectFieldDirection, direction, kSetModeQuiet);
    Action(benchRow, "sit down");
    // The row is complete before the element is built on it. The fixture owns one bench at a time,
    // so a second call would destroy the first and leave references to it dangling; the list of
    // scene objects is replaced on the next line to match.
    bench = std::make_unique<THObject>(benchRow);
    Control().sceneObjects = {bench.get()};
    return *bench;
  }
  // An action of the owner that the command "Use" starts without an item.
  TNarravelleObject Action(const TNarravelleObject& owner, const wxString& name) {
    TNarravelleObject action = build.Action(owner, name, 6);
    // The link to the command ties the action to the click: "Use" is the active command in
    // ClickWithUse, and this action is what the tests then look for among the running ones.
    action.SetLink(kActionFieldCommand, use, false);
    return action;
  }
  // The player clicks the element with "Use" while the character acts.
  void ClickWithUse(TGCharacter& acting, TManagedObject& element) {
    // The order matters: the acting character, the active command and the hovered element must all
    // be in place before the left click is applied, because the click takes no arguments and has
    // to find them in the shared state.
    Control().SetCurrentCharacter(&acting);
    Game().SetLink(kGameFieldActiveCommand, use, false);
    TCommandState& state = Control().GetCommandState();
    state.SetHoveredObject(&element);
    state.ApplyCommand(eRequestLeftClick);
  }
  // Milliseconds since the current animation (re)started; -1 for none.
  static int32_t AnimationAge(const TGCharacter& character) {
    return character.GetCurrentAnimation() != nullptr ? character.GetCurrentAnimation()->GetStopwatch().GetElapsed()
                                                      : -1;
  }

  TNarravelleObject verbs, use;
  std::unique_ptr<THObject> bench;
};

// A speed of 200 at scale 50 gives 100 pixels a second. Two frames of 500 ms lead from x = 100 to
// 200.
TEST_F(WalkTest, AStepCoversSpeedTimesScaleAndAtMostHalfASecond) {
  Ways(garden, kOpenGround);
  row.SetInt(kCharacterFieldScaleFactor, 50, kSetModeQuiet);
  coat.SetInt(kOutfitFieldWalkSpeed, 200, kSetModeQuiet);
  THCharacter& wanderer = Make(garden, TPoint(100, 200));
  ASSERT_EQ(wanderer.GetScale(), 50);
  wanderer.WalkTo(TPoint(600, 200), false);
  for (int i = 0; i < 2; ++i) {
    game.Clock().Advance(500);
    Control().UpdateCharacters();
  }
  EXPECT_EQ(wanderer.GetPosition(), TPoint(200, 200));
  EXPECT_EQ(row.GetPoint(kCharacterFieldPosition), TPoint(200, 200));
  // A frame of 800 ms counts as 500, so the step is 50 pixels and ends at 250; uncapped it would
  // be 80 and end at 280. The rest of the time is lost, not made up later.
  game.Clock().Advance(800);
  Control().UpdateCharacters();
  EXPECT_EQ(wanderer.GetPosition(), TPoint(250, 200));
  EXPECT_TRUE(wanderer.IsWalking());
}

TEST_F(WalkTest, AWalkGoesStraightOverWayPointsOrNowhere) {
  struct TCase {
    const char* description;
    bool wayBorder;
    TPointList border;
    std::vector<TPoint> wayPoints;
    TPoint destination;
    bool walks;
    TPoint destinationField;  // 513 just after the walk began
    size_t wayPointsToPass;
    TPoint end;
  };
  const TPoint start(100, 300);
  // The wall covers x 240 to 260 and y 260 to 400. From (100, 300) the way down to (100, 500)
  // stays left of it, while the line to (400, 300) runs into it at x = 240 and needs the way point
  // at (250, 250). Where the wish can't be met, the destination field is corrected: to the way
  // point the walk really ends at, or back to the start if there is no walk.
  const TCase cases[] = {
      {"a straight line inside the border ignores the way points",
       true,
       kWalledGround,
       {kAboveTheWall},
       TPoint(100, 500),
       true,
       TPoint(100, 500),
       0,
       TPoint(100, 500)},
      {"a line through the wall passes the way point",
       true,
       kWalledGround,
       {kAboveTheWall},
       TPoint(400, 300),
       true,
       TPoint(400, 300),
       1,
       TPoint(400, 300)},
      {"a destination in the wall ends at the last way point",
       true,
       kWalledGround,
       {kAboveTheWall},
       TPoint(250, 330),
       true,
       kAboveTheWall,
       1,
       kAboveTheWall},
      {"way points without a link between them give no path",
       true,
       kWalledGround,
       {kAboveTheWall, TPoint(250, 420)},
       TPoint(400, 410),
       false,
       start,
       0,
       start},
      {"a border of two points takes the nearest way point",
       true,
       {{0, 0}, {1000, 0}},
       {kAboveTheWall, TPoint(600, 600)},
       TPoint(580, 590),
       true,
       TPoint(600, 600),
       0,
       TPoint(600, 600)},
      {"no border and no way point: nowhere to go", false, {}, {}, TPoint(400, 300), false, start, 0, start},
      {"the own position", true, kWalledGround, {kAboveTheWall}, start, false, start, 0, start},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    // Each case gets a scene and a walker of its own, so neither a way system nor a destination is
    // carried over. The case without a border leaves its scene with no way system at all.
    const TNarravelleObject scene = build.Scene(wxString::Format("Field %d", n));
    std::unique_ptr<TWaySystemBuilder> ways;
    if (c.wayBorder) {
      ways = Ways(scene, c.border);
      for (const TPoint& point : c.wayPoints) {
        ways->AddWayPoint(point);
      }
    }
    THCharacter& walker = Make(scene, start, 270, Wearer(wxString::Format("Walker %d", n++)));
    // As a click, an action part or a script asks for the walk.
    walker.SetPoint(kCharacterFieldDestination, c.destination, kSetModeAlways);
    EXPECT_EQ(walker.IsWalking(), c.walks);
    EXPECT_EQ(walker.GetPoint(kCharacterFieldDestination), c.destinationField);
    if (c.walks) {
      EXPECT_EQ(walker.GetPathFinder().GetPath().size(), c.wayPointsToPass);
    }
    WalkUntilStanding(walker, 100);
    EXPECT_EQ(walker.GetPosition(), c.end);
    EXPECT_EQ(walker.GetPoint(kCharacterFieldDestination), c.end);
  }
}

TEST_F(WalkTest, TheOwnPositionStopsAWalkAndPlaysTheStandingAnimation) {
  THCharacter& wanderer = Make(garden, TPoint(100, 200));
  SetWalking(wanderer);
  wanderer.PlayWalkAnimation();
  ASSERT_EQ(Playing(wanderer), "walk 270");
  // A walk to the place where the character already stands acts as a stop. It must also replace
  // the walk animation, or the character would go on stepping on the spot; the direction of 270 is
  // kept.
  wanderer.WalkTo(TPoint(100, 200), false);
  EXPECT_FALSE(wanderer.IsWalking());
  EXPECT_EQ(Playing(wanderer), "stand 270");
}

TEST_F(WalkTest, TheWalkAnimationRestartsAtEveryWayPointButNotForARedirectTheSameWay) {
  std::unique_ptr<TWaySystemBuilder> ways = Ways(garden, kWalledGround);
  ways->AddWayPoint(kAboveTheWall);
  THCharacter& wanderer = Make(garden, TPoint(100, 300), 0);
  wanderer.WalkTo(TPoint(400, 300), false);
  ASSERT_EQ(Playing(wanderer), "walk 0");
  // Up to the way point the walk heads a little up, after it a little down:
  // the same walk direction, and still a new start of the animation there.
  std::vector<int32_t> restarts;
  std::vector<wxString> played;
  for (int frame = 1; frame < 100 && wanderer.IsWalking(); ++frame) {
    game.Clock().Advance(100);
    Control().UpdateCharacters();
    // The clock doesn't move between the update and this check, so an age of 0 means that this
    // very update started the animation. The name alone would not show it, since "walk 0" plays
    // before and after the way point.
    if (wanderer.IsWalking() && AnimationAge(wanderer) == 0) {
      restarts.push_back(frame);
      played.push_back(Playing(wanderer));
    }
  }
  // The way point is 158 pixels off and a frame covers 35. Four steps make 140, the fifth arrives
  // there, and the sixth is the first on the second leg, which gives the expected frame 6.
  ASSERT_FALSE(wanderer.IsWalking());
  // The step after the way point 158 pixels away; the first step goes on
  // with the animation the walk started.
  EXPECT_EQ(restarts, (std::vector<int32_t>{6}));
  EXPECT_EQ(played, (std::vector<wxString>(1, "walk 0")));

  // Redirects the same way, each followed by its first step, go on with the
  // animation; one that turns the character starts it anew.
  wanderer.WalkTo(TPoint(400, 600), false);
  game.Clock().Advance(100);
  Control().UpdateCharacters();
  int32_t age = 100;
  ASSERT_EQ(AnimationAge(wanderer), age);
  // Both points lie almost straight below the character; the second is one pixel to the side over
  // more than 400 down, which is still the same walk direction. The age must therefore grow from
  // 100 to 150 and 200 instead of falling back to 0.
  for (const TPoint& point : {TPoint(400, 700), TPoint(401, 800)}) {
    wanderer.WalkTo(point, false);
    EXPECT_EQ(AnimationAge(wanderer), age);
    game.Clock().Advance(50);
    Control().UpdateCharacters();
    ASSERT_TRUE(wanderer.IsWalking());
    age += 50;
    EXPECT_EQ(AnimationAge(wanderer), age);
  }
  // The character is at about (400, 370) here, so the new point lies 500 to the right and 230
  // down. That turns it from walking down to direction 0, and the animation starts anew without
  // waiting for the next frame.
  wanderer.WalkTo(TPoint(900, 600), false);
  EXPECT_EQ(AnimationAge(wanderer), 0);
  EXPECT_EQ(Playing(wanderer), "walk 0");
}

TEST_F(WalkTest, AtTheElementTheCharacterTurnsStandsAndThePendingCommandRuns) {
  Ways(garden, kOpenGround);
  THCharacter& wanderer = Make(garden, TPoint(100, 200), 0);
  THObject& seat = Bench(TPoint(300, 200), 90);
  ClickWithUse(wanderer, seat);
  EXPECT_EQ(row.GetLinkedObject(kCharacterFieldWalkTarget), seat);
  EXPECT_EQ(row.GetPoint(kCharacterFieldDestination), TPoint(300, 200));
  EXPECT_TRUE(wanderer.IsWalking());
  EXPECT_TRUE(RunningActionNames().empty());

  // The counter is created after the click has set the target, so it watches the walk and the
  // arrival alone.
  TTargetClears clears(row);
  WalkUntilStanding(wanderer, 100);
  EXPECT_EQ(wanderer.GetPosition(), TPoint(300, 200));
  EXPECT_EQ(row.GetInt(kCharacterFieldDirection), 90);
  EXPECT_EQ(Playing(wanderer), "stand 90");
  EXPECT_TRUE(row.GetLinkedObject(kCharacterFieldWalkTarget).IsEmpty());
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"sit down"}));
  // Those watching the walk target see the arrival once.
  EXPECT_EQ(clears.count, 1);
}

TEST_F(WalkTest, AnApproachedCharacterIsReachedAtItsInteractionPointOrWithinOneAndAHalfFrames) {
  struct TCase {
    const char* description;
    TPoint interactionPoint;
    bool frames;  // the approached character shows 8 pixel wide frames
    int32_t scale;
    bool sameScene;
    TPoint walker;
    bool reached;
  };
  const TPoint none(-1, -1);
  // The distance is the horizontal plus the vertical one, not the straight line. The character
  // stands at (330, 400), so (322, 404) is 8 + 4 = 12 away and just within 1.5 times 8, while
  // (322, 405) makes 13 although the straight line is under 10. At scale 50 the frame is 4 wide
  // and the limit 6. An interaction point replaces the limit and asks for an exact hit; (-1, -1)
  // stands for none.
  const TCase cases[] = {
      {"on the interaction point", TPoint(300, 400), true, 100, true, TPoint(300, 400), true},
      {"a pixel beside the interaction point", TPoint(300, 400), true, 100, true, TPoint(301, 400), false},
      {"next to the character instead of on its point", TPoint(300, 400), true, 100, true, TPoint(330, 400), false},
      {"12 = 1.5 frame widths away", none, true, 100, true, TPoint(322, 404), true},
      {"13 away", none, true, 100, true, TPoint(322, 405), false},
      {"6 away from a frame at 50 %", none, true, 50, true, TPoint(327, 403), true},
      {"7 away from a frame at 50 %", none, true, 50, true, TPoint(327, 404), false},
      {"50 away from a character without a frame", none, false, 100, true, TPoint(380, 400), true},
      {"51 away from a character without a frame", none, false, 100, true, TPoint(380, 399), false},
      {"in another scene", none, true, 100, false, TPoint(330, 400), false},
  };
  THCharacter& wanderer = Make(garden, TPoint(0, 0));
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    TNarravelleObject guardRow = Wearer(wxString::Format("Guard %d", n++));
    if (!c.frames) {
      // The new outfit has no frames, which leads to the fixed limit of 50. The counter has
      // already been raised, so Guard 7 wears Robe 8; the names need only be distinct.
      guardRow.SetLink(kCharacterFieldOutfit, Outfit(wxString::Format("Robe %d", n)), false);
    }
    guardRow.SetPoint(kCharacterFieldInteractionPoint, c.interactionPoint, kSetModeQuiet);
    guardRow.SetInt(kCharacterFieldScaleFactor, c.scale, kSetModeQuiet);
    THCharacter& guard = Make(garden, TPoint(330, 400), 270, guardRow);
    // Drawing comes before the check because the limit is taken from the frame the character
    // shows.
    guard.Draw();
    wanderer.PlaceInScene(c.sameScene ? garden : hall, c.walker, -1);
    EXPECT_EQ(guard.HasReached(wanderer), c.reached);
  }
}

TEST_F(WalkTest, AWalkerStopsAsSoonAsItIsCloseEnoughAndThePendingCommandRuns) {
  Ways(garden, kOpenGround);
  THCharacter& wanderer = Make(garden, TPoint(100, 400), 0);
  THCharacter& guard = Make(garden, TPoint(300, 400), 180, Wearer("Guard"));
  Action(guard, "talk to the guard");
  guard.Draw();
  ClickWithUse(wanderer, guard);
  EXPECT_EQ(row.GetLinkedObject(kCharacterFieldApproachedCharacter), guard);
  EXPECT_EQ(row.GetPoint(kCharacterFieldDestination), TPoint(300, 400));
  EXPECT_TRUE(RunningActionNames().empty());

  // 3.5 pixels a frame: it stops within the first step that comes 12 or less
  // away.
  WalkUntilStanding(wanderer, 10);
  // The first bound fails if the walker stops too early or too late by overshooting the other way:
  // it may not stand before x = 288. The second allows one step of 3.5 pixels, rounded up to 4,
  // past that limit.
  EXPECT_GE(wanderer.GetPosition().x, 300 - 12);
  EXPECT_LT(wanderer.GetPosition().x, 300 - 12 + 4);
  EXPECT_TRUE(row.GetLinkedObject(kCharacterFieldApproachedCharacter).IsEmpty());
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"talk to the guard"}));
}

TEST_F(WalkTest, AWalkerWithAnInteractionPointToReachRunsTheCommandOnArrival) {
  Ways(garden, kOpenGround);
  THCharacter& wanderer = Make(garden, TPoint(100, 400), 0);
  TNarravelleObject guardRow = Wearer("Guard");
  // The point lies off the character's own position at (300, 400). The walk must aim at it and end
  // exactly there, not within 12 pixels as without such a point.
  guardRow.SetPoint(kCharacterFieldInteractionPoint, TPoint(290, 410), kSetModeQuiet);
  THCharacter& guard = Make(garden, TPoint(300, 400), 180, guardRow);
  Action(guard, "talk to the guard");
  guard.Draw();
  ClickWithUse(wanderer, guard);
  EXPECT_EQ(row.GetPoint(kCharacterFieldDestination), TPoint(290, 410));
  WalkUntilStanding(wanderer, 100);
  EXPECT_EQ(wanderer.GetPosition(), TPoint(290, 410));
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"talk to the guard"}));
}

TEST_F(WalkTest, AFollowerStopsAtItsDistanceAndReaimsAtMostOnceASecond) {
  Ways(garden, kOpenGround);
  THCharacter& wanderer = Make(garden, TPoint(100, 300), 0);
  THCharacter& guard = Make(garden, TPoint(400, 300), 180, Wearer("Guard"));
  row.SetLink(kCharacterFieldReachedAction, build.Action(row, "greet", 0), false);
  // The distance is set before the link to the followed character, because setting that link
  // begins the walk at once. The guard is 300 pixels away at that moment, so the action for having
  // reached it must not run yet.
  row.SetInt(kCharacterFieldFollowDistance, 80, kSetModeChanged);
  row.SetLink(kCharacterFieldFollowedCharacter, guard, true);
  EXPECT_EQ(wanderer.GetFollowedCharacter(), &guard);
  EXPECT_TRUE(wanderer.IsWalking());
  EXPECT_TRUE(RunningActionNames().empty());

  WalkUntilStanding(wanderer, 10);
  EXPECT_GE(wanderer.GetPosition().x, 400 - 80);
  EXPECT_LT(wanderer.GetPosition().x, 400 - 80 + 4);
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"greet"}));

  // The object made here is a handle to the guard's own data, so the change reaches the guard. It
  // is now far more than 80 pixels away, yet the follower still stands after nine frames, at 900
  // ms, and sets off in the tenth, when a full second has passed.
  TNarravelleObject(guard).SetPoint(kCharacterFieldPosition, TPoint(700, 300), kSetModeChanged);
  for (int i = 0; i < 9; ++i) {
    game.Clock().Advance(100);
    Control().UpdateCharacters();
  }
  EXPECT_FALSE(wanderer.IsWalking());
  game.Clock().Advance(100);
  Control().UpdateCharacters();
  EXPECT_TRUE(wanderer.IsWalking());
  EXPECT_EQ(row.GetPoint(kCharacterFieldDestination), TPoint(700, 300));
}

TEST_F(WalkTest, AFollowDistanceBelowZeroIsNeverReached) {
  THCharacter& wanderer = Make(garden, TPoint(100, 300));
  THCharacter& guard = Make(garden, TPoint(100, 300), 270, Wearer("Guard"));
  // Both characters stand on the same spot, so their distance is 0. In whole numbers -1 at 50 or 1
  // percent would be cut to 0 and match that distance; these cases make sure a negative setting
  // stays unreachable at a small scale. A distance of 0 is reached on the spot itself.
  const struct {
    int32_t distance;
    int32_t scale;
    bool reached;
  } cases[] = {{-1, 100, false}, {-1, 50, false}, {-1, 1, false}, {0, 50, true}, {80, 100, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " at " << c.scale << " %");
    // The loop variable is a copy, but a copy of a handle, so the scale arrives in the data of
    // both characters.
    for (TNarravelleObject character : {TNarravelleObject(row), TNarravelleObject(guard)}) {
      character.SetInt(kCharacterFieldScaleFactor, c.scale, kSetModeQuiet);
    }
    row.SetInt(kCharacterFieldFollowDistance, c.distance, kSetModeChanged);
    EXPECT_EQ(wanderer.HasReachedCharacter(guard, true), c.reached);
  }
}

TEST_F(WalkTest, TheWalkSoundPlaysFromThePositionOnTheScreenAtTheScale) {
  struct TCase {
    const char* description;
    int32_t x;
    int32_t scroll;
    int32_t width;
    int32_t scale;
    bool shown;
    bool plays;
    int32_t volume;
    int32_t balance;
  };
  // The balance runs from -100 at the left edge of the view to 100 at the right and is cut off
  // there: x = 480 of 640 gives 480 * 200 / 640 - 100 = 50. The scroll is subtracted first, so x =
  // 400 scrolled by 400 is the left edge. The volume is the scale, held to 100 at most. A width of
  // 0 can't be divided by and gives the middle.
  const TCase cases[] = {
      {"left edge", 0, 0, 640, 100, true, true, 100, -100},
      {"right edge", 640, 0, 640, 100, true, true, 100, 100},
      {"middle", 320, 0, 640, 100, true, true, 100, 0},
      {"left edge of the scrolled view", 400, 400, 640, 100, true, true, 100, -100},
      {"beyond the right edge", 900, 0, 640, 100, true, true, 100, 100},
      {"scaled down", 480, 0, 640, 40, true, true, 40, 50},
      {"scaled up", 160, 0, 640, 150, true, true, 100, -50},
      {"no game width", 160, 0, 0, 100, true, true, 100, 0},
      {"a scene that is not shown", 160, 0, 640, 100, false, false, 0, 0},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    const TNarravelleObject scene = c.shown ? garden : hall;
    // The cases share two scenes, so the way system is made the first time a scene comes up and
    // kept for the later ones.
    if (scene.GetLinkedObject(kSceneFieldWaySystem).IsEmpty()) {
      Ways(scene, kOpenGround);
    }
    Control().scroll = TPoint(c.scroll, 0);
    Control().SetGameSize(c.width, 480);
    TNarravelleObject walkerRow = Wearer(wxString::Format("Walker %d", n++));
    walkerRow.SetPath(kCharacterFieldWalkSound, wxFileName("sounds/step.ogg"), kSetModeQuiet);
    walkerRow.SetInt(kCharacterFieldScaleFactor, c.scale, kSetModeQuiet);
    THCharacter& walker = Make(scene, TPoint(c.x, 300), 270, walkerRow);
    // The recorded requests add up over the cases, so each case compares with the number from
    // before its own walk.
    const size_t before = game.Sound().GetPlayRequests().size();
    walker.WalkTo(TPoint(c.x, 400), false);
    const std::vector<TPlayRequest> requests = game.Sound().GetPlayRequests();
    ASSERT_EQ(requests.size(), before + (c.plays ? 1 : 0));
    EXPECT_EQ(walker.IsWalkSoundPlaying(), c.plays);
    if (c.plays) {
      const TPlayRequest& request = requests.back();
      EXPECT_EQ(request.file, wxFileName("sounds/step.ogg").GetFullPath());
      EXPECT_EQ(request.volume, c.volume);
      EXPECT_EQ(request.balance, c.balance);
      EXPECT_TRUE(request.loop);
      EXPECT_EQ(request.kind, 3);
    }
    // Standing ends the looping sound, so no walker of an earlier case is still heard in the next
    // one.
    walker.SetStanding(false);
    EXPECT_FALSE(walker.IsWalkSoundPlaying());
  }
}

TEST_F(WalkTest, AWalkerIsHeardOnlyWhileItsSceneIsShown) {
  Ways(hall, kOpenGround);
  Control().SetGameSize(640, 480);
  TNarravelleObject walkerRow = Wearer("Walker");
  walkerRow.SetPath(kCharacterFieldWalkSound, wxFileName("sounds/step.ogg"), kSetModeQuiet);
  THScene& scene = Control().GetScene();
  scene.ShowScene(garden, false);
  THCharacter& walker = Make(hall, TPoint(100, 300), 270, walkerRow);
  walker.WalkTo(TPoint(600, 300), false);
  ASSERT_TRUE(walker.IsWalking());
  EXPECT_FALSE(walker.IsWalkSoundPlaying());

  // The walk began unheard, so showing the scene has to start the sound of a walk already under
  // way. Leaving the scene ends the sound again but not the walk.
  scene.ShowScene(hall, false);
  EXPECT_TRUE(walker.IsWalkSoundPlaying());
  const std::vector<TPlayRequest> requests = game.Sound().GetPlayRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().file, wxFileName("sounds/step.ogg").GetFullPath());

  scene.ShowScene(garden, false);
  EXPECT_TRUE(walker.IsWalking());
  EXPECT_FALSE(walker.IsWalkSoundPlaying());
}

TEST_F(WalkTest, TheWalkSoundStopsOnArrivalAndChangesWithItsField) {
  Ways(garden, kOpenGround);
  Control().SetGameSize(640, 480);
  row.SetPath(kCharacterFieldWalkSound, wxFileName("sounds/step.ogg"), kSetModeQuiet);
  THCharacter& wanderer = Make(garden, TPoint(100, 300));
  // This asks for streams that are playing now, not for requests made at some time, so it can tell
  // that the old sound was stopped when the new one began.
  const auto playing = [this](const wxString& name) {
    for (const TRecordedSound& sound : game.Sound().GetSounds()) {
      if (sound.name.EndsWith(name) && sound.streamPlaying) {
        return true;
      }
    }
    return false;
  };
  wanderer.WalkTo(TPoint(300, 300), false);
  EXPECT_TRUE(playing("step.ogg"));
  // The change is notified, unlike the quiet one before the walk, so the walking character can
  // swap the sound at once, without waiting for a frame or a new walk.
  row.SetPath(kCharacterFieldWalkSound, wxFileName("sounds/gravel.ogg"), kSetModeChanged);
  EXPECT_FALSE(playing("step.ogg"));
  EXPECT_TRUE(playing("gravel.ogg"));
  EXPECT_EQ(wanderer.GetWalkSoundFile(), wxFileName("sounds/gravel.ogg"));
  WalkUntilStanding(wanderer, 100);
  EXPECT_FALSE(playing("gravel.ogg"));
  EXPECT_FALSE(wanderer.IsWalkSoundPlaying());
}

TEST_F(WalkTest, ASavedWalkToAnElementWalksOnButForgetsTheElement) {
  Ways(garden, kOpenGround);
  THCharacter& wanderer = Make(garden, TPoint(100, 200), 0);
  THObject& seat = Bench(TPoint(300, 200), 90);
  ClickWithUse(wanderer, seat);
  game.Clock().Advance(100);
  Control().UpdateCharacters();
  const TPoint saved = wanderer.GetPosition();
  // The same character and row are read again after loading. The position and the destination come
  // back, so the walk goes on, but the walk target doesn't; that is why the arrival below starts
  // no "sit down".
  ASSERT_TRUE(game.SaveAndLoadState());
  EXPECT_TRUE(wanderer.IsWalking());
  EXPECT_EQ(wanderer.GetPosition(), saved);
  EXPECT_EQ(row.GetPoint(kCharacterFieldDestination), TPoint(300, 200));
  EXPECT_TRUE(row.GetLinkedObject(kCharacterFieldWalkTarget).IsEmpty());
  WalkUntilStanding(wanderer, 100);
  EXPECT_EQ(wanderer.GetPosition(), TPoint(300, 200));
  EXPECT_TRUE(RunningActionNames().empty());
}

TEST_F(WalkTest, AWalkThatCouldNeverArriveEndsAtOnceAtItsEnd) {
  // The walkers share the coat, and the case without speed sets the coat's speed to 0 for good. It
  // has to stay last: a walker of a later case could not take its first step.
  enum TStall { kNoScale, kNegativeScale, kNoSpeed };
  for (TStall stall : {kNoScale, kNegativeScale, kNoSpeed}) {
    SCOPED_TRACE(int(stall));
    const TNarravelleObject scene = build.Scene(wxString::Format("Field %d", int(stall)));
    // The builder is gone after this statement; the scene keeps the way system and the way point.
    Ways(scene, kWalledGround)->AddWayPoint(kAboveTheWall);
    TNarravelleObject walkerRow = Wearer(wxString::Format("Walker %d", int(stall)));
    THCharacter& walker = Make(scene, TPoint(100, 300), 0, walkerRow);
    walker.WalkTo(TPoint(400, 300), false);
    game.Clock().Advance(100);
    Control().UpdateCharacters();
    ASSERT_TRUE(walker.IsWalking());
    switch (stall) {
      case kNoScale:
        walkerRow.SetInt(kCharacterFieldScaleFactor, 0, kSetModeQuiet);
        break;
      case kNegativeScale:
        walkerRow.SetInt(kCharacterFieldScaleFactor, -100, kSetModeQuiet);
        break;
      case kNoSpeed:
        // The walkers before stand already.
        coat.SetInt(kOutfitFieldWalkSpeed, 0, kSetModeChanged);
        break;
    }
    // After one step of 35 pixels the walker is still on the leg to the way point. With no way
    // forward the next frame must put it at the end of the whole walk, (400, 300), and not at
    // (250, 250).
    game.Clock().Advance(100);
    Control().UpdateCharacters();
    EXPECT_FALSE(walker.IsWalking());
    EXPECT_EQ(walker.GetPosition(), TPoint(400, 300));
  }
}

TEST_F(WalkTest, FinishingEveryWalkPutsTheCharacterAtItsEndFacingTheElement) {
  Ways(garden, kOpenGround);
  THCharacter& wanderer = Make(garden, TPoint(100, 200), 0);
  THObject& seat = Bench(TPoint(300, 200), 90);
  ClickWithUse(wanderer, seat);
  TTargetClears clears(row);
  game.Clock().Advance(100);
  Control().UpdateCharacters();
  // This call ends the walk without any time passing. Position, direction and target end up as
  // after an arrival, with the target cleared once, but the pending command is dropped.
  Control().UpdateAllCharacters();
  EXPECT_EQ(clears.count, 1);
  EXPECT_FALSE(wanderer.IsWalking());
  EXPECT_EQ(wanderer.GetPosition(), TPoint(300, 200));
  EXPECT_EQ(row.GetPoint(kCharacterFieldPosition), TPoint(300, 200));
  EXPECT_EQ(row.GetInt(kCharacterFieldDirection), 90);
  EXPECT_TRUE(row.GetLinkedObject(kCharacterFieldWalkTarget).IsEmpty());
  // Nothing runs: the walk did not arrive.
  EXPECT_TRUE(RunningActionNames().empty());
}

TEST_F(WalkTest, CharactersStandStillWhileAMenuIsShown) {
  Ways(garden, kOpenGround);
  THCharacter& wanderer = Make(garden, TPoint(100, 200), 0);
  wanderer.WalkTo(TPoint(600, 200), false);
  Control().menuActive = true;
  // The frame under the menu moves nobody, but its 100 ms stay owed. The next frame then covers
  // 200 ms at 350 pixels a second, which is 70 pixels, from x = 100 to 170.
  game.RunFrame(100);
  EXPECT_EQ(wanderer.GetPosition(), TPoint(100, 200));
  Control().menuActive = false;
  game.RunFrame(100);
  // Both frames count: only the return from a menu scene takes the time
  // spent there out.
  EXPECT_EQ(wanderer.GetPosition(), TPoint(170, 200));
}

}  // namespace
