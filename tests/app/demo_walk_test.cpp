/*
 * Sends the demo's character across its floors and checks the way he takes, the sound of his steps
 * and the actions that his position starts. The first test loads the project into a bare game and
 * questions the path finder directly. The other two load it into a test game with a recorded sound
 * and a clock of its own, and share a helper that places the character and walks him frame by
 * frame. Setting the character's destination finds the path and starts the walk; advancing the
 * clock and updating the characters then carries it on. The project is opened by its relative
 * name, so each test enters the demo's directory first.
 */
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "harness/element_test_control.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/path_finder.h"
#include "world/scene_action_area.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

// The demo game's floor: a walk from the left of the workbench to behind it
// goes around the bench over its way points, and the character is smaller at
// the back of the room than at the front. The Wanderer walks there with his
// steps to be heard, and speaks as he steps on and off the garden's doormat.
namespace {

const std::string kDemoDirectory = NAR_DEMO_DIR;

TEST(DemoWalk, WalkBehindTheWorkbenchGoesOverItsWayPoints) {
  TWorkingDirectory inGameDirectory(kDemoDirectory);
  TNarravelleGame game;
  TLogCapture log;
  const wxFileName project("demo.ned");
  int32_t version = -1;
  // The project is loaded in two steps, the second only if the first succeeds. On failure the
  // first logged error is shown, which is why the log capture is made before loading.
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
  // The straight line is blocked. Otherwise the way points found below would prove nothing.
  ASSERT_TRUE(finder.CrossesBorder(leftOfTheBench, behindTheBench));
  // The search aims at the way point nearest to the destination, but the path need not reach it,
  // as the result below shows.
  const TTPoint goal = finder.FindNearestWayPoint(behindTheBench);
  EXPECT_EQ(goal.GetName(), "Behind the bench, right");

  ASSERT_TRUE(finder.FindPath(goal, leftOfTheBench, behindTheBench));
  std::vector<std::string> passed;
  for (const TTPoint& point : finder.GetPath()) {
    passed.push_back(point.GetName().ToStdString());
  }
  // The second way point behind the bench already sees the destination.
  EXPECT_EQ(passed, (std::vector<std::string>{"Bench left", "Behind the bench"}));
  // The destination is no way point, so it is kept apart from the path's points.
  EXPECT_EQ(finder.GetEndPoint(), behindTheBench);

  // The table is asked by screen row: 80 percent at row 380, further back, and full size at row
  // 430.
  finder.RebuildScaleTable(480);
  EXPECT_EQ(finder.GetScaleTable().GetPercent(380), 80);
  EXPECT_EQ(finder.GetScaleTable().GetPercent(430), 100);
  EXPECT_TRUE(log.Errors().empty());
}

// The Wanderer of the loaded demo, made as a new game makes him, standing in
// the scene at the point, facing down.
class DemoWanderer {
 public:
  // The lookups use EXPECT because ASSERT returns from the function, which a constructor does not
  // allow.
  DemoWanderer(TElementTestGame& game, const wxString& sceneName, const TPoint& point) : m_game(game) {
    EXPECT_TRUE(game.Game().GetObjectByName(sceneName, kTableScenes, scene));
    TNarravelleObject row;
    EXPECT_TRUE(game.Game().GetObjectByName("Wanderer", kTableCharacters, row));
    game.Game().GetGameObject().SetLink(kGameFieldCurrentScene, scene, false);
    auto made = std::make_unique<THCharacter>(row, scene);
    // Taken before the move below, which leaves the unique pointer empty. The control owns the
    // character from then on.
    character = made.get();
    game.Control().AddCharacter(std::move(made));
    character->ApplyData();
    character->PlaceInScene(scene, point, 270);
    character->SetScaleRows(480);
  }
  // Walks to the point, in frames of 100 ms, until he stands.
  void WalkTo(const TPoint& point) {
    // This starts the walk; the loop below only lets time pass.
    character->SetPoint(kCharacterFieldDestination, point, kSetModeChanged);
    // At most 200 frames, or 20 seconds of game time, so a walk that never ends fails the check
    // below instead of hanging the test.
    for (int i = 0; i < 200 && character->IsWalking(); ++i) {
      m_game.Clock().Advance(100);
      m_game.Control().UpdateCharacters();
    }
    EXPECT_FALSE(character->IsWalking());
  }

  TNarravelleObject scene;
  // Not owned, and valid only as long as the game's control keeps the character.
  TGCharacter* character = nullptr;

 private:
  TElementTestGame& m_game;
};

TEST(DemoWalk, TheWandererWalksAroundTheWorkbenchToTheSoundOfHisSteps) {
  TWorkingDirectory inGameDirectory(kDemoDirectory);
  TElementTestGame game;
  TLogCapture log;
  ASSERT_TRUE(game.LoadProject("demo.ned")) << (log.Errors().empty() ? std::string() : log.Errors().front());
  game.Elements().SetGameSize(640, 480);
  DemoWanderer wanderer(game, "Workshop", TPoint(150, 410));
  const wxFileName steps = wanderer.character->GetWalkSoundFile();
  ASSERT_FALSE(steps.GetFullPath().empty());

  // Set directly and not through WalkTo, so that the path and the sound can be checked before the
  // first frame moves him.
  wanderer.character->SetPoint(kCharacterFieldDestination, TPoint(270, 350), kSetModeChanged);
  std::vector<std::string> passed;
  for (const TTPoint& point : wanderer.character->GetPathFinder().GetPath()) {
    passed.push_back(point.GetName().ToStdString());
  }
  EXPECT_EQ(passed, (std::vector<std::string>{"Bench left", "Behind the bench"}));
  const std::vector<TPlayRequest> requests = game.Sound().GetPlayRequests();
  // One looping request serves the whole walk, not one for each step.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, steps.GetFullPath());
  EXPECT_TRUE(requests[0].loop);
  EXPECT_TRUE(wanderer.character->IsWalkSoundPlaying());

  // Sets the same destination again and runs the frames up to the arrival.
  wanderer.WalkTo(TPoint(270, 350));
  EXPECT_EQ(wanderer.character->GetPosition(), TPoint(270, 350));
  EXPECT_FALSE(wanderer.character->IsWalkSoundPlaying());
  // Looks at the recorded streams as well, in case one plays on although the character reports
  // silence.
  for (const TRecordedSound& sound : game.Sound().GetSounds()) {
    EXPECT_FALSE(sound.streamPlaying) << sound.name;
  }
}

TEST(DemoWalk, TheWandererSpeaksAsHeStepsOnAndOffTheDoormat) {
  TWorkingDirectory inGameDirectory(kDemoDirectory);
  TElementTestGame game;
  TLogCapture log;
  ASSERT_TRUE(game.LoadProject("demo.ned")) << (log.Errors().empty() ? std::string() : log.Errors().front());
  CreateSceneActionAreas(game.Game());
  DemoWanderer wanderer(game, "Garden", TPoint(250, 425));
  TNarravelleObject door;
  ASSERT_TRUE(game.Game().GetObjectByName("Door", kTableObjects, door));

  // The door's position lies on the doormat and is read from the demo's data. The second walk
  // returns to the starting point, which lies off it.
  wanderer.WalkTo(door.GetPoint(kObjectFieldPosition));
  wanderer.WalkTo(TPoint(250, 425));
  std::vector<std::string> started;
  // WalkTo updates the characters but not the actions, so both are still in the list, in the order
  // they were started.
  for (const auto& action : GetRunningActions()) {
    started.push_back(action->GetDataAction().GetName().ToStdString());
  }
  EXPECT_EQ(started, (std::vector<std::string>{"Step on the doormat", "Step off the doormat"}));
  EXPECT_TRUE(log.Errors().empty());
  ClearRunningActions();
}

}  // namespace
