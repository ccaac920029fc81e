/*
 * Checks that TPathFinder loads a way system, picks a route over its way points and walks it frame
 * by frame. Each test builds its scene with TWaySystemBuilder on a TNarravelleGame, hands it to
 * SetWaySystem, then searches. FindPath adds sight lines and a destination to the plain link
 * search of SearchWayPoints, and Step consumes the target that FindPath or SetDirectTarget left in
 * the finder. Calls on one finder therefore depend on order. Positions are in pixels with y
 * growing downwards.
 */
#include "world/path_finder.h"

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "harness/way_system_builder.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Passed as a destination it means that none was asked for; as an end point it is what some cases
// expect when nothing was found.
const TPoint kNone{-1, -1};

std::vector<std::string> Names(const std::vector<TTPoint>& path) {
  std::vector<std::string> names;
  for (const TTPoint& point : path) {
    names.push_back(point.GetName().ToStdString());
  }
  return names;
}

// A square room with a block in its middle and a way point at each corner
// of the block, P0 (100, 100) top left, P1 (300, 100), P2 (300, 300),
// P3 (100, 300), linked around the block. From (100, 200), left of the block,
// only P0 and P3 can be seen.
struct TRoom {
  // Must stay declared before ways, which is constructed from it; members are initialised in
  // declaration order.
  TNarravelleGame game;
  TWaySystemBuilder ways{game};
  TPathFinder finder;

  // p0Links: P0's links in stored order.
  explicit TRoom(const std::vector<size_t>& p0Links = {1, 3}) {
    // kDividingPoint ends the outer square and starts a second polygon, the block from (150, 150)
    // to (250, 250) that stops sight lines.
    ways.SetBorder(
        {{0, 0}, {400, 0}, {400, 400}, {0, 400}, kDividingPoint, {150, 150}, {250, 150}, {250, 250}, {150, 250}});
    for (TPoint p : {TPoint(100, 100), TPoint(300, 100), TPoint(300, 300), TPoint(100, 300)}) {
      ways.AddWayPoint(p);
    }
    // P0's links go in one direction only and in the given order, because that order decides
    // between routes of equal length. The links back to P0 are added separately below.
    for (size_t to : p0Links) {
      ways.Link(0, to);
    }
    ways.Link(1, 0);
    ways.Connect(1, 2);
    ways.Connect(2, 3);
    ways.Link(3, 0);
  }
  // Separate from the constructor so that a test can still add way points or links first. A failed
  // ASSERT leaves only this function, not the calling test.
  void Ready() { ASSERT_TRUE(finder.SetWaySystem(ways.GetWaySystem())); }
};

TEST(PathFinder, BorderNeedsThreePoints) {
  TNarravelleGame game;
  TPathFinder finder;
  TWaySystemBuilder ways(game);
  ways.SetBorder({{0, 0}, {10, 10}});
  EXPECT_FALSE(finder.SetWaySystem(ways.GetWaySystem()));
  ways.SetBorder({{0, 0}, {10, 10}, {0, 10}});
  EXPECT_TRUE(finder.SetWaySystem(ways.GetWaySystem()));
  EXPECT_EQ(finder.GetBorder().GetCount(), 1u);
  // An empty object is refused and also clears what the previous successful call had loaded.
  EXPECT_FALSE(finder.SetWaySystem(TNarravelleObject()));
  EXPECT_EQ(finder.GetBorder().GetCount(), 0u);
  EXPECT_TRUE(finder.GetWayPoints().empty());
}

TEST(PathFinder, NearestAndVisibleWayPoints) {
  TRoom room;
  room.Ready();
  EXPECT_EQ(room.finder.FindNearestWayPoint({290, 220}).GetName(), "P2");
  // Equal distances: the earlier way point.
  EXPECT_EQ(room.finder.FindNearestWayPoint({200, 100}).GetName(), "P0");
  TObjectList visible;
  EXPECT_EQ(room.finder.FindVisibleWayPoints({120, 210}, visible).GetName(), "P3");
  ASSERT_EQ(visible.size(), 2u);
  // The list keeps stored order, although P3 is the nearer one: squared distances from (120, 210)
  // are 8500 to P3 and 12500 to P0.
  EXPECT_EQ(visible[0].GetName(), "P0");
  EXPECT_EQ(visible[1].GetName(), "P3");
  // Squared distances of far points need more than 64 bits.
  EXPECT_EQ(room.finder.FindNearestWayPoint({-2000000000, 2000000000}).GetName(), "P3");

  TPathFinder empty;
  EXPECT_TRUE(empty.FindNearestWayPoint({0, 0}).IsEmpty());
}

TEST(PathFinder, FindPathCases) {
  struct TCase {
    const char* what;
    std::vector<size_t> p0Links;
    size_t goal;
    TPoint start;
    TPoint destination;
    bool found;
    std::vector<std::string> path;
    // True when the walk stops on the last way point. One negative coordinate is enough to make a
    // destination count as absent.
    bool endsOnPath;
    TPoint end;
  };
  // The start (100, 200) is 100 from both P0 and P3, so the search begins at P0, the earlier one.
  // With links {3, 1} it finds P0, P3, P2 of length 400; P3 is itself visible from the start, so
  // P0 is dropped. The far end is cut likewise: from P0 the point (200, 100) is in view, so P1 is
  // not visited.
  const TCase cases[] = {
      {"destination seen from the last way point",
       {1, 3},
       1,
       {100, 200},
       {300, 200},
       true,
       {"P0", "P1"},
       false,
       {300, 200}},
      {"destination seen from the first way point", {1, 3}, 1, {100, 200}, {200, 100}, true, {"P0"}, false, {200, 100}},
      {"destination seen from none", {1, 3}, 1, {100, 200}, {200, 200}, true, {"P0", "P1"}, true, {300, 100}},
      {"no destination x", {1, 3}, 1, {100, 200}, {-1, 200}, true, {"P0", "P1"}, true, {300, 100}},
      {"no destination y", {1, 3}, 1, {100, 200}, {200, -1}, true, {"P0", "P1"}, true, {300, 100}},
      {"equal lengths: the first link tried", {1, 3}, 2, {100, 200}, kNone, true, {"P0", "P1", "P2"}, true, {300, 300}},
      {"a later way point seen from the start", {3, 1}, 2, {100, 200}, kNone, true, {"P3", "P2"}, true, {300, 300}},
      {"start on the goal: nothing to walk", {1, 3}, 0, {100, 100}, kNone, false, {}, true, {-1, -1}},
      {"start on the goal with a destination", {1, 3}, 0, {100, 100}, {120, 100}, false, {}, false, {0, 0}},
      {"start inside the block sees nothing", {1, 3}, 1, {200, 200}, kNone, false, {}, true, {-1, -1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TRoom room(c.p0Links);
    room.Ready();
    EXPECT_EQ(room.finder.FindPath(room.ways.GetWayPoint(c.goal), c.start, c.destination), c.found);
    EXPECT_EQ(Names(room.finder.GetPath()), c.path);
    EXPECT_EQ(room.finder.EndsOnPath(), c.endsOnPath);
    EXPECT_EQ(room.finder.GetEndPoint(), c.end);
  }
}

TEST(PathFinder, GoalNotConnectedToTheNearestVisibleWayPointGivesNoPath) {
  TRoom room;
  // Nearest to the start and linked to nothing; P0, also seen, leads to the goal.
  room.ways.AddWayPoint({100, 190});
  room.Ready();
  // The way point at (100, 190) is 10 away and P0 is 100 away. The search starts from the nearest
  // visible one and does not retry from P0.
  EXPECT_FALSE(room.finder.FindPath(room.ways.GetWayPoint(1), {100, 200}, kNone));
  EXPECT_TRUE(room.finder.GetPath().empty());
  EXPECT_EQ(room.finder.GetBestLength(), -1);
  EXPECT_FALSE(room.finder.IsConnected(room.ways.GetWayPoint(4), room.ways.GetWayPoint(1)));
  EXPECT_TRUE(room.finder.IsConnected(room.ways.GetWayPoint(0), room.ways.GetWayPoint(1)));
  // A way point counts as connected to itself even without links.
  EXPECT_TRUE(room.finder.IsConnected(room.ways.GetWayPoint(4), room.ways.GetWayPoint(4)));
}

TEST(PathFinder, SearchCases) {
  struct TLink {
    size_t from, to;
  };
  struct TCase {
    const char* what;
    std::vector<TPoint> points;
    std::vector<TLink> links;
    size_t from, goal;
    std::vector<std::string> path;
    // Sum of the link lengths, each truncated before adding; -1 when there is no path, since 0 is
    // a valid length.
    int64_t length;
  };
  // In the shortest-path case the detour over (50, 40) costs 64 + 64 = 128, against 10 + 80 + 10 =
  // 100 along the line, though (50, 40) is nearer to the goal than (10, 0). In the one-pixel case
  // links cost 0, so length alone cannot stop the search from circling between P0 and P1.
  const TCase cases[] = {
      {"a one-way cycle",
       {{0, 0}, {10, 0}, {10, 10}, {20, 10}},
       {{0, 1}, {1, 2}, {2, 0}, {2, 3}},
       0,
       3,
       {"P0", "P1", "P2", "P3"},
       30},
      {"against one-way links", {{0, 0}, {10, 0}, {10, 10}, {20, 10}}, {{0, 1}, {1, 2}, {2, 0}, {2, 3}}, 3, 0, {}, -1},
      {"shortest, not nearest to the goal first",
       {{0, 0}, {50, 40}, {100, 0}, {10, 0}, {90, 0}},
       {{0, 1}, {1, 2}, {0, 3}, {3, 4}, {4, 2}},
       0,
       2,
       {"P0", "P3", "P4", "P2"},
       100},
      // Two links of 2.83 pixels count 2 each, so the chain beats the direct link of 5.66.
      {"links truncated to whole pixels",
       {{0, 0}, {2, 2}, {4, 4}},
       {{0, 2}, {0, 1}, {1, 2}},
       0,
       2,
       {"P0", "P1", "P2"},
       4},
      {"a path of length 0 counts as found",
       {{10, 10}, {10, 10}, {40, 10}},
       {{0, 2}, {0, 1}, {2, 1}},
       0,
       1,
       {"P0", "P1"},
       0},
      {"from the goal itself", {{10, 10}, {40, 10}}, {{0, 1}}, 0, 0, {"P0"}, 0},
      {"on one pixel: back out of a dead end",
       {{0, 0}, {0, 0}, {0, 0}, {10, 0}},
       {{0, 1}, {0, 2}, {1, 0}, {2, 3}},
       0,
       3,
       {"P0", "P2", "P3"},
       10},
      {"a link to itself and a repeated link", {{0, 0}, {10, 0}}, {{0, 0}, {0, 1}, {0, 1}}, 0, 1, {"P0", "P1"}, 10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TNarravelleGame game;
    TWaySystemBuilder ways(game);
    for (const TPoint& p : c.points) {
      ways.AddWayPoint(p);
    }
    for (const TLink& link : c.links) {
      ways.Link(link.from, link.to);
    }
    TPathFinder finder;
    // No border is set in these cases, so the result is not asserted; the search is expected to
    // work from the links alone.
    finder.SetWaySystem(ways.GetWaySystem());
    // Searching from the goal itself succeeds with a path of one way point, whereas FindPath
    // reports nothing to walk there.
    EXPECT_EQ(finder.SearchWayPoints(ways.GetWayPoint(c.from), ways.GetWayPoint(c.goal)), !c.path.empty());
    EXPECT_EQ(Names(finder.GetPath()), c.path);
    EXPECT_EQ(finder.GetBestLength(), c.length);
  }
}

TEST(PathFinder, SearchFollowsLinksIntoAnotherWaySystem) {
  TRoom room;
  TWaySystemBuilder other(room.game);
  other.AddWayPoint({500, 100});
  room.ways.GetWayPoint(1).SetLink(kPointFieldNeighbours, other.GetWayPoint(0), false);
  room.Ready();
  EXPECT_TRUE(room.finder.FindPath(other.GetWayPoint(0), {100, 200}, kNone));
  EXPECT_EQ(Names(room.finder.GetPath()), (std::vector<std::string>{"P0", "P1", "P0"}));
  // Both systems name their first way point P0, so only comparing the objects shows that the path
  // ends in the other system.
  EXPECT_EQ(room.finder.GetPath()[2], other.GetWayPoint(0));
}

// One frame of a walk and what it should leave: exactly on a target where
// the step lands on one, else within single-precision rounding.
struct TFrame {
  double x, y;
  int32_t direction;  // -1: none reported
  bool arrived;
  bool exact = false;
};

void ExpectWalk(TPathFinder& finder, double x, double y, float distance, const std::vector<TFrame>& frames) {
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    // Reset on each frame, so a value other than -1 proves that Step wrote a direction in this
    // very frame. The position, in contrast, carries over to the next frame.
    int32_t direction = -1;
    EXPECT_EQ(finder.Step(x, y, direction, distance), frames[i].arrived);
    const double tolerance = frames[i].exact ? 0 : 1e-3;
    EXPECT_NEAR(x, frames[i].x, tolerance);
    EXPECT_NEAR(y, frames[i].y, tolerance);
    EXPECT_EQ(direction, frames[i].direction);
  }
}

TEST(PathFinder, StepWalksOverTheWayPointsAndTurnsToTheDestination) {
  TRoom room;
  room.Ready();
  ASSERT_TRUE(room.finder.FindPath(room.ways.GetWayPoint(1), {100, 200}, {300, 200}));
  // Directions are degrees counted anticlockwise on screen: 90 is up, 270 is down, and right is
  // 360, not 0.
  EXPECT_EQ(room.finder.GetDirectionToEnd({100, 200}), 360);
  // The second frame has 40 left to P0 but a step of 60; the spare 20 is not carried into the next
  // leg. A direction is reported on the first frame of a leg, so the turn at P0 shows one frame
  // after landing there.
  ExpectWalk(room.finder, 100, 200, 60,
             {
                 {100, 140, 90, false},
                 {100, 100, -1, false, true},  // lands on P0 instead of passing it
                 {160, 100, 360, false},
                 {220, 100, -1, false},
                 {280, 100, -1, false},
                 {300, 100, -1, false, true},  // on P1, the last way point
                 {300, 160, 270, false},
                 {300, 200, -1, true, true},
             });
  EXPECT_TRUE(room.finder.IsFinalLeg());
}

TEST(PathFinder, DirectWalkArrivesWhereTheTruncatedPositionIsTheDestination) {
  TPathFinder finder;
  finder.SetDirectTarget({10, 0});
  ExpectWalk(finder, 0.5, 0, 4, {{4.5, 0, 360, false}, {8.5, 0, -1, false}, {10, 0, -1, true, true}});
  // Setting the same target again starts a new walk, so a direction is reported again.
  finder.SetDirectTarget({10, 0});
  // (10.75, 0.25) truncates to (10, 0), so one frame arrives and snaps to the target. The heading,
  // left and slightly up, is 180 - 18.4 = 161.6 degrees, rounded to 162.
  ExpectWalk(finder, 10.75, 0.25, 4, {{10, 0, 162, true, true}});
  EXPECT_EQ(finder.GetEndPoint(), TPoint(10, 0));
}

TEST(PathFinder, StepWithNothingToWalkToNeitherMovesNorArrives) {
  TPathFinder fresh;
  ExpectWalk(fresh, 5, 5, 10, {{5, 5, -1, false, true}});
  TRoom room;
  room.Ready();
  // The failed search must leave no target behind, so the following Step does not head for (120,
  // 100).
  ASSERT_FALSE(room.finder.FindPath(room.ways.GetWayPoint(0), {100, 100}, {120, 100}));
  ExpectWalk(room.finder, 100, 100, 10, {{100, 100, -1, false, true}});
}

}  // namespace
