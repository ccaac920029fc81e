// Skipping a cutscene with Escape: what the skipped parts had started is
// undone, the rest runs at once, and the game goes on with the character and
// the scene the cutscene ends in; actions that start each other are skipped
// once each.
#include "app/character_parts_fixture.h"
#include "app/game_control.h"
#include "mmedialib/sound_interface.h"
#include "world/running_animations.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kChangeScene = 10;
constexpr int32_t kChangeCharacter = 12;
constexpr int32_t kAnimation = 19;
constexpr int32_t kCharacterText = 23;
constexpr int32_t kPlaySound = 24;
constexpr int32_t kWait = 30;
constexpr int32_t kWalkToObject = 31;
constexpr int32_t kShowScene = 46;
constexpr int32_t kWalkToPoint = 47;
constexpr int32_t kSceneMusic = 59;
constexpr int32_t kText = 71;
constexpr int32_t kCutscene = 144;
constexpr int32_t kStartAction = 148;

class SkipCutscene : public CharacterParts {
 protected:
  SkipCutscene() {
    gate = build.Object(garden, "Gate");
    gate.SetPoint(kObjectFieldPosition, TPoint(400, 320), kSetModeQuiet);
    const TNarravelleObject lamp = build.Object(scene, "Lamp");
    glow = build.Animation(lamp, kObjectFieldAnimations, "Glow", {0xFF, 0xFE}, 1, 1);
    glow.SetInt(kAnimationFieldLoops, 0, kSetModeQuiet);
    bell = build.Picture("bell", 1, 1, 0);
    tune = build.Picture("tune", 1, 1, 0);
  }

  // A text of its own object of the hall.
  TNarravelleObject Say(const wxString& text) {
    return build.Text(build.Object(scene, text), kObjectFieldNameText, text);
  }
  // Escape, as the key handler passes it on while a cutscene runs.
  void Escape() { Control().SkipCutscene(); }
  int CountPlays(const wxString& file) {
    const auto requests = game.Sound().GetPlayRequests();
    return int(std::count_if(requests.begin(), requests.end(), [&file](const TPlayRequest& request) {
      return wxFileName(request.file).SameAs(wxFileName(file));
    }));
  }
  std::vector<TNarravelleObject> Stopped() {
    std::vector<TNarravelleObject> texts;
    for (const TTextCall& call : Control().textCalls) {
      if (call.operation == "stop") {
        texts.push_back(call.text);
      }
    }
    return texts;
  }

  TNarravelleObject gate, glow;
  wxString bell, tune;
};

TEST_F(SkipCutscene, SkippingHalfwayUndoesWhatRanAndEndsWhereTheCutsceneEnds) {
  const TNarravelleObject aside = Say("Hm.");
  const TNarravelleObject line = Say("Here I am.");
  const TNarravelleObject hum = Say("La la.");
  const TNarravelleObject caption = Say("Meanwhile");
  const TNarravelleObject helper = Program(
      {{kCharacterText, {.object1 = hum, .object2 = *gardener, .int1 = 1}}, {kWait, {.int1 = 10, .int2 = 1}}, Count(2)},
      "Helper");
  THAction* cutscene = Run(
      {
          {kCutscene, {.int1 = 0}},
          {kAnimation, {.object1 = glow}},
          {kPlaySound, {.path = bell}},
          {kCharacterText, {.object1 = aside, .object2 = *wanderer, .int1 = 1}},
          {kText, {.object1 = caption, .int3 = 1}},
          {kStartAction, {.object1 = helper}},
          {kWalkToPoint, {.object1 = *wanderer, .int1 = 250, .int2 = 260}},
          {kCharacterText, {.object1 = line, .object2 = *wanderer}},
          {kSceneMusic, {.path = tune}},
          {kChangeScene, {.object1 = gate, .object2 = *gardener}},
          {kChangeCharacter, {.object1 = *gardener}},
          {kShowScene, {.object1 = scene}},
          {kWalkToObject, {.object1 = *wanderer, .object2 = door, .int1 = 1}},
          {kCutscene, {.int1 = 1}},
          Count(1),
      },
      "Arrival");
  // Halfway: the line is said while the Wanderer walks.
  ASSERT_EQ(cutscene->GetInt(kActiveActionFieldPartIndex), 7);
  ASSERT_TRUE(Control().IsCurrentTextOf(line));
  ASSERT_TRUE(wanderer->IsWalking());
  ASSERT_TRUE(IsAnimationRunning(glow));
  ASSERT_TRUE(game.Control().GetSoundInterface()->IsPlaying(wxFileName(bell)));
  ASSERT_EQ(GameRecord().GetLinkedObject(kGameFieldCutsceneAction), *cutscene);

  Escape();
  EXPECT_FALSE(wanderer->IsWalking());
  EXPECT_EQ(wanderer->GetPosition(), kDoorPoint);
  EXPECT_EQ(gardener->GetPosition(), TPoint(400, 320));
  EXPECT_EQ(gardener->GetLinkedObject(kCharacterFieldScene), garden);
  EXPECT_FALSE(Control().IsCurrentTextOf(line));
  const std::vector<TNarravelleObject> stopped = Stopped();
  for (const TNarravelleObject& text : {aside, caption, hum, line}) {
    EXPECT_EQ(std::count(stopped.begin(), stopped.end(), text), 1) << text.GetName();
  }
  EXPECT_FALSE(IsAnimationRunning(glow));
  EXPECT_FALSE(game.Control().GetSoundInterface()->IsPlaying(wxFileName(bell)));
  EXPECT_EQ(CountPlays(tune), 1);
  EXPECT_EQ(Control().scrollJumps, 1);
  using TChange = TRecordingControl::TCharacterChange;
  EXPECT_EQ(Control().characterChanges, (std::vector<TChange>{{*gardener, false, scene}}));
  EXPECT_TRUE(GameRecord().GetLinkedObject(kGameFieldCutsceneAction).IsEmpty());
  EXPECT_FALSE(GameRecord().GetBool(kGameFieldCursorHidden));
  EXPECT_FALSE(GameRecord().GetBool(kGameFieldInterfacesHidden));
  // The action the cutscene started ran to its end in the skip.
  EXPECT_EQ(Probes(), (std::vector<int32_t>{0, 1, 0}));

  // The part after the cutscene's end runs in the next frame, normally.
  game.RunFrame(10);
  EXPECT_EQ(Probes(), (std::vector<int32_t>{1, 1, 0}));
  EXPECT_TRUE(RunningActionNames().empty());
  EXPECT_EQ(CountPlays(tune), 1);
}

TEST_F(SkipCutscene, OnlyTheRunningCutsceneIsSkippedAndTheLinkIsClearedInAnyCase) {
  // A link to a row that no running action has.
  const TNarravelleObject line = Say("Wait.");
  THAction* talk = Run({{kCharacterText, {.object1 = line, .object2 = *wanderer}}, Count(1)}, "Talk");
  GameRecord().SetLink(kGameFieldCutsceneAction, build.Object(scene, "Not an action"), false);
  Escape();
  EXPECT_TRUE(GameRecord().GetLinkedObject(kGameFieldCutsceneAction).IsEmpty());
  EXPECT_TRUE(Control().IsCurrentTextOf(line));
  EXPECT_FALSE(talk->IsFinished());
  EXPECT_TRUE(Control().characterChanges.empty());
  EXPECT_EQ(Control().scrollJumps, 0);
}

TEST_F(SkipCutscene, ActionsThatStartThemselvesBeforeTheCurrentPartAreSkippedOnce) {
  const TNarravelleObject line = Say("Again?");
  struct TCase {
    const char* description;
    bool startedBack;  // the cutscene starts a helper that starts it back
  };
  for (const TCase& c : {TCase{"itself", false}, TCase{"through another action", true}}) {
    SCOPED_TRACE(c.description);
    ResetProbes();
    Control().shownText = TNarravelleObject();
    const TNarravelleObject cutscene = Program({}, wxString("Loop ") + c.description);
    const TNarravelleObject helper = Program({}, wxString("Echo ") + c.description);
    build.Part(cutscene, kCutscene, {.int1 = 0});
    build.Part(cutscene, kStartAction, {.object1 = c.startedBack ? helper : cutscene});
    build.Part(cutscene, kCharacterText, {.object1 = line, .object2 = *wanderer});
    build.Part(cutscene, kCutscene, {.int1 = 1});
    const std::vector<TStep> after = {Count(1)};
    build.Part(cutscene, after[0].command, after[0].arguments);
    build.Part(helper, kStartAction, {.object1 = cutscene});
    build.Part(helper, kWait, {.int1 = 10, .int2 = 1});
    build.Part(helper, Count(2).command, Count(2).arguments);
    StartAction(cutscene);
    game.RunFrame(0);
    ASSERT_TRUE(Control().IsCurrentTextOf(line));

    Escape();
    EXPECT_FALSE(Control().IsCurrentTextOf(line));
    EXPECT_EQ(Probes(), (std::vector<int32_t>{0, c.startedBack ? 1 : 0, 0}));
    game.RunFrame(10);
    EXPECT_EQ(Probes()[0], 1);
    EXPECT_TRUE(RunningActionNames().empty());
  }
}

}  // namespace
