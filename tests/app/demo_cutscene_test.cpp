// The demo's way into the game and between its scenes, from its project
// file: the start action "Arrival" is a cutscene in which the Wanderer comes
// in by the workshop's door and which Escape skips; the doors lead from one
// scene to the other; keys change the current character.
#include "app/game_control.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/recording_sound.h"
#include "support/test_environment.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_scene.h"
#include "world/running_animations.h"

#include <string>

#include <gtest/gtest.h>

namespace {

const std::string kDemoDirectory = NAR_DEMO_DIR;
constexpr int32_t kEscape = 27;
// Where the Wanderer walks to when he arrives, and where the characters
// stand at the doors (the objects' points).
constexpr TPoint kArrivalPoint{320, 430};
constexpr TPoint kWorkshopDoorPoint{368, 352};
constexpr TPoint kGardenDoorPoint{328, 362};

// The demo as a new game starts it: its characters made, the fonts and key
// actions loaded and the start scene shown.
class DemoCutscene : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.LoadProject(kDemoDirectory + "/demo.ned"));
    // The texts are read in the game's language, as the player selects it.
    TTText::SetCurrentLanguage(Record().GetLinkedObject(kGameFieldLanguage));
    ASSERT_TRUE(game.Game().GetObjectByName("Workshop", kTableScenes, workshop));
    ASSERT_TRUE(game.Game().GetObjectByName("Garden", kTableScenes, garden));
    ASSERT_TRUE(game.Game().GetObjectByName("Wanderer", kTableCharacters, wandererRow));
    ASSERT_TRUE(game.Game().GetObjectByName("Gardener", kTableCharacters, gardenerRow));
    ASSERT_TRUE(Control().CreateCharacters());
    game.LoadFonts();
    Control().BuildKeyActions();
    Control().GetScene().ShowScene(workshop, false);
  }
  void TearDown() override {
    ClearRunningActions();
    ClearRunningAnimations();
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  }

  THGameControl& Control() { return game.Control(); }
  TNarravelleObject Record() { return game.Game().GetGameObject(); }
  TGCharacter& Wanderer() { return *Control().GetCharacter(wandererRow); }
  // Frames of 100 ms while the test holds, at most 100 of them.
  template <typename TWhile>
  void RunWhile(TWhile condition) {
    for (int i = 0; i < 100 && condition(); ++i) {
      game.RunFrame(100);
    }
    EXPECT_FALSE(condition());
  }
  bool ArrivalRuns() {
    for (const std::string& name : RunningActionNames()) {
      if (name == "Arrival") {
        return true;
      }
    }
    return false;
  }
  bool CutsceneShown() {
    return !Record().GetLinkedObject(kGameFieldCutsceneAction).IsEmpty() || Record().GetBool(kGameFieldCursorHidden) ||
           Record().GetBool(kGameFieldInterfacesHidden);
  }

  TWorkingDirectory inGameDirectory{kDemoDirectory};
  TLogCapture log;
  TTestGame game;
  TNarravelleObject workshop, garden, wandererRow, gardenerRow;
};

TEST_F(DemoCutscene, ArrivalWalksInByTheDoorAndEscapeSkipsItWhereverItIs) {
  struct TCase {
    const char* when;
    bool duringTheLine;  // else during the walk
  };
  for (const TCase& c : {TCase{"while he walks in", false}, TCase{"while he speaks", true}}) {
    SCOPED_TRACE(c.when);
    ClearRunningActions();
    Control().StartGameAction();
    // He starts at the door, the cursor and the interfaces hidden.
    EXPECT_EQ(Wanderer().GetPosition(), kWorkshopDoorPoint);
    EXPECT_TRUE(Wanderer().IsWalking());
    EXPECT_FALSE(Record().GetLinkedObject(kGameFieldCutsceneAction).IsEmpty());
    EXPECT_TRUE(Record().GetBool(kGameFieldCursorHidden));
    EXPECT_TRUE(Record().GetBool(kGameFieldInterfacesHidden));
    game.RunFrame(100);
    ASSERT_TRUE(Wanderer().IsWalking());
    if (c.duringTheLine) {
      RunWhile([&] { return Control().GetBlockingText() == nullptr; });
      EXPECT_FALSE(Wanderer().IsWalking());
    }

    Control().HandleKey(kEscape, kEscape, 0);
    EXPECT_FALSE(Wanderer().IsWalking());
    EXPECT_EQ(Wanderer().GetPosition(), kArrivalPoint);
    EXPECT_EQ(Control().GetBlockingText(), nullptr);
    EXPECT_FALSE(CutsceneShown());
    EXPECT_EQ(Control().GetCurrentCharacter(), &Wanderer());
    EXPECT_EQ(Record().GetLinkedObject(kGameFieldCurrentScene), workshop);
    // Escape only skipped: the journal, its key outside cutscenes, stays shut.
    EXPECT_FALSE(Control().IsMenuActive());
    game.RunFrame(10);
    EXPECT_FALSE(ArrivalRuns());
  }
}

TEST_F(DemoCutscene, ArrivalPlayedToItsEndLeavesTheWandererWhereHeWalked) {
  Control().StartGameAction();
  RunWhile([&] { return Wanderer().IsWalking(); });
  EXPECT_EQ(Wanderer().GetPosition(), kArrivalPoint);
  EXPECT_TRUE(CutsceneShown());
  // His line, shown as long as its speech plays (the test ends it), then
  // the end.
  RunWhile([&] { return Control().GetBlockingText() == nullptr; });
  EXPECT_TRUE(CutsceneShown());
  wxString speech;
  for (const TRecordedSound& sound : game.Sound().GetSounds()) {
    if (sound.streamPlaying && sound.name.StartsWith("speech/")) {
      speech = sound.name;
    }
  }
  EXPECT_TRUE(game.Sound().EndStream(speech)) << speech;
  RunWhile([&] { return ArrivalRuns(); });
  EXPECT_FALSE(CutsceneShown());
}

TEST_F(DemoCutscene, TheDoorsLeadToEachOthersScene) {
  TNarravelleObject workshopDoor, gardenDoor, through, back;
  ASSERT_TRUE(workshop.FindLinkedObject("Workshop door", kSceneFieldObjects, workshopDoor));
  ASSERT_TRUE(garden.FindLinkedObject("Door", kSceneFieldObjects, gardenDoor));
  ASSERT_TRUE(workshopDoor.FindLinkedObject("Go through the door", kObjectFieldActions, through));
  ASSERT_TRUE(gardenDoor.FindLinkedObject("Go through the door", kObjectFieldActions, back));
  struct TCase {
    TNarravelleObject action;
    TNarravelleObject scene;  // where he comes out
    TPoint point;
  };
  for (const TCase& c : {TCase{through, garden, kGardenDoorPoint}, TCase{back, workshop, kWorkshopDoorPoint}}) {
    SCOPED_TRACE(c.scene.GetName());
    game.Renderer().SetCapturesLeft(-1);
    game.Renderer().ClearCalls();
    StartAction(c.action);
    RunWhile(
        [&] { return Record().GetLinkedObject(kGameFieldCurrentScene) != c.scene || !RunningActionNames().empty(); });
    EXPECT_EQ(Wanderer().GetLinkedObject(kCharacterFieldScene), c.scene);
    EXPECT_EQ(Wanderer().GetPosition(), c.point);
    // Turned away from the door he came through.
    EXPECT_EQ(Wanderer().GetInt(kCharacterFieldDirection), 270);
    // With the game's cross-fade.
    int transitions = 0;
    for (const TRenderCall& call : game.Renderer().Calls()) {
      transitions += call.kind == TRenderCall::eTransition ? 1 : 0;
    }
    EXPECT_EQ(transitions, 1);
  }
}

TEST_F(DemoCutscene, KeysMakeTheGardenerOrTheWandererTheCurrentCharacter) {
  for (const auto& [key, row] : {std::pair('g', gardenerRow), std::pair('w', wandererRow)}) {
    SCOPED_TRACE(row.GetName());
    Control().HandleKey(key, key, 0);
    game.RunFrame(10);
    ASSERT_NE(Control().GetCurrentCharacter(), nullptr);
    EXPECT_EQ(*Control().GetCurrentCharacter(), row);
    EXPECT_EQ(Record().GetLinkedObject(kGameFieldCurrentCharacter), row);
  }
}

}  // namespace
