#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "data/narravelle_object.h"
#include "data/narravelle.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "world/path_finder.h"
#include "support/test_environment.h"

// The demo game's floor: a walk from the left of the workbench to behind it
// goes around the bench over its way points, and the character is smaller at
// the back of the room than at the front.
namespace {

const std::string kDemoDirectory = NAR_DEMO_DIR;

TEST(DemoWalk, WalkBehindTheWorkbenchGoesOverItsWayPoints) {
  TWorkingDirectory inGameDirectory(kDemoDirectory);
  TNarravelleGame game;
  TLogCapture log;
  const wxFileName project("demo.ned");
  int32_t version = -1;
  ASSERT_TRUE(game.Load(project, "", false, kLoadQuick, &version, nullptr, nullptr) &&
              game.LoadProject(project, "", kLoadRest, false, nullptr, nullptr))
      << (log.Errors().empty() ? std::string() : log.Errors().front());
  TNarravelleObject waySystem;
  ASSERT_TRUE(game.GetObjectByName("Floor", kTableWaySystems, waySystem));

  TPathFinder finder;
  ASSERT_TRUE(finder.SetWaySystem(waySystem));
  EXPECT_EQ(finder.GetBorder().GetCount(), 2u);
  const TPoint leftOfTheBench(150, 410);
  const TPoint behindTheBench(270, 350);
  ASSERT_TRUE(finder.CrossesBorder(leftOfTheBench, behindTheBench));
  const TTPoint goal = finder.FindNearestWayPoint(behindTheBench);
  EXPECT_EQ(goal.GetName(), "Behind the bench, right");

  ASSERT_TRUE(finder.FindPath(goal, leftOfTheBench, behindTheBench));
  std::vector<std::string> passed;
  for (const TTPoint& point : finder.GetPath()) {
    passed.push_back(point.GetName().ToStdString());
  }
  // The second way point behind the bench already sees the destination.
  EXPECT_EQ(passed, (std::vector<std::string>{"Bench left", "Behind the bench"}));
  EXPECT_EQ(finder.GetEndPoint(), behindTheBench);

  finder.RebuildScaleTable(480);
  EXPECT_EQ(finder.GetScaleTable().GetPercent(380), 80);
  EXPECT_EQ(finder.GetScaleTable().GetPercent(430), 100);
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
