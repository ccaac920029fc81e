// The action parts that play, stop, wait for, preload and move animations,
// fade objects and pick random values, run by the interpreter on an object
// of the shown scene and on a character with its outfit.
#include "app/character_fixture.h"
#include "schema/action_part_commands.h"
#include "support/log_capture.h"
#include "world/m_object.h"
#include "world/owner_animation.h"
#include "world/running_animations.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One action part of a test program: its command and arguments. The default lets a step name only
// a command, as the wait for a walk or an empty last-frame part does.
struct TStep {
  int32_t command;
  TPartArguments arguments = {};
};

// The lamp of the shown scene with its element, and the probe value the
// programs count in; the Wanderer of the fixture wears the coat.
class AnimationParts : public CharacterTest {
 protected:
  // The lamp is constructed from lampRow, so lampRow has to stay declared before it. The members
  // are initialised in declaration order, whatever the order written here.
  AnimationParts() : lampRow(build.Object(garden, "Lamp")), lamp(lampRow), probe(build.Value(garden, "Probe", 0)) {
    Control().sceneObjects.push_back(&lamp);
  }
  // The body runs before the members are destroyed, so the control's plain pointer to the lamp is
  // gone, and the running animations are cleared, while the lamp still exists.
  ~AnimationParts() override {
    Control().sceneObjects.clear();
    ClearRunningAnimations();
  }

  // An animation of the lamp with frames of 2 x 2 pixels.
  TNarravelleObject LampAnimation(const wxString& name, int32_t frames, int32_t loops, int32_t delay) {
    return Frames(lampRow, kObjectFieldAnimations, name, frames, loops, delay);
  }
  // An action animation of the coat.
  TNarravelleObject CoatAnimation(const wxString& name, int32_t frames, int32_t loops, int32_t delay) {
    return Frames(coat, kOutfitFieldCharacterAnimations, name, frames, loops, delay);
  }
  // Shared by the lamp and the coat, which differ only in the owner row and the link field that
  // holds their animations.
  TNarravelleObject Frames(const TNarravelleObject& owner, int32_t list, const wxString& name, int32_t frames,
                           int32_t loops, int32_t delay) {
    std::vector<uint32_t> colours;
    for (int32_t i = 0; i < frames; ++i) {
      // Gives each frame its own colour: 0x000000FF for the first, 0x000001FF for the second,
      // 0x000002FF for the third.
      colours.push_back(0x000000FFu + uint32_t(i) * 0x100u);
    }
    TNarravelleObject animation = build.Animation(owner, list, name, colours, 2, 2);
    animation.SetInt(kAnimationFieldLoops, loops, kSetModeQuiet);
    animation.SetInt(kAnimationFieldFrameDelay, delay, kSetModeQuiet);
    return animation;
  }
  TNarravelleObject Program(const std::vector<TStep>& steps) {
    TNarravelleObject action = build.Action(garden, "Program");
    for (const TStep& step : steps) {
      build.Part(action, step.command, step.arguments);
    }
    return action;
  }
  // The frame of zero length lets the parts run without moving the clock, so an animation started
  // or examined by the program does not advance through this call.
  THAction* Run(const std::vector<TStep>& steps) {
    THAction* action = StartAction(Program(steps));
    game.RunFrame(0);
    return action;
  }
  // Runs the program's parts at once in skip mode.
  void Skip(const std::vector<TStep>& steps) {
    // The context lives only for this call. That is enough because the parts are executed directly
    // here and not by a later frame.
    TSkipContext context;
    StartAction(Program(steps))->ExecuteActionParts(true, &context);
  }
  // Each execution raises the probe by one. Placed after another part, it shows whether the action
  // got past that part.
  TStep CountProbe() { return {kPartSetValue, {.object1 = probe, .int1 = 1, .int2 = 1}}; }
  int32_t Probe() const { return probe.GetInt(kValueFieldValue); }
  // Gives the row of the running animation, or an empty object when it is not running, so tests
  // can compare and read it without a null check.
  static TNarravelleObject Active(const TNarravelleObject& animation) {
    TGAnimation* running = FindRunningAnimation(animation);
    return running != nullptr ? TNarravelleObject(running) : TNarravelleObject();
  }

  TNarravelleObject lampRow;
  THObject lamp;
  TNarravelleObject probe;
};

TEST_F(AnimationParts, PlayingARunningObjectAnimationKeepsItAndTheWaitEndsWithItInTheSameFrame) {
  const TNarravelleObject glow = LampAnimation("Glow", 3, 1, 100);
  ASSERT_NE(StartAnimationForOwner(glow, false), nullptr);
  const TNarravelleObject row = Active(glow);
  // Moves the animation to frame 1 first. A restart would put it back to 0, so the comparison
  // after the part can tell keeping from restarting.
  game.RunFrame(100);
  const int32_t frame = row.GetInt(kActiveAnimationFieldFrame);
  ASSERT_EQ(frame, 1);

  Run({{kPartPlayAnimation, {.object1 = glow, .int3 = 1}}, CountProbe()});
  // Not restarted: the same row, the frame it had.
  EXPECT_EQ(Active(glow), row);
  EXPECT_EQ(row.GetInt(kActiveAnimationFieldFrame), frame);
  int32_t frames = 0;
  // The probe must stay 0 before each further frame. The limit of 10 frames ends the loop if the
  // animation never does. No extra frame is run afterwards, so a probe of 1 proves that the action
  // went on in the frame that ended the animation.
  while (IsAnimationRunning(glow) && frames < 10) {
    EXPECT_EQ(Probe(), 0);
    game.RunFrame(100);
    ++frames;
  }
  EXPECT_FALSE(IsAnimationRunning(glow));
  EXPECT_EQ(Probe(), 1);
  EXPECT_TRUE(GetRunningActions().empty());
}

TEST_F(AnimationParts, APlayedObjectAnimationShowsOnItsElementStartedOnRequest) {
  const TNarravelleObject glow = LampAnimation("Glow", 3, 0, 100);
  struct TCase {
    const char* name;
    int32_t reverse;
    int32_t firstFrame;
  };
  // Only the value 1 plays in reverse. With three frames that begins at index 2, while 0 and 2
  // both begin at index 0.
  const TCase cases[] = {{"forward", 0, 0}, {"reverse", 1, 2}, {"another value is forward", 2, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run({{kPartPlayAnimation, {.object1 = glow, .int2 = c.reverse}}, CountProbe()});
    ASSERT_TRUE(IsAnimationRunning(glow));
    const TNarravelleObject row = Active(glow);
    EXPECT_TRUE(row.GetBool(kActiveAnimationFieldStartedOnRequest));
    EXPECT_EQ(row.GetInt(kActiveAnimationFieldFrame), c.firstFrame);
    ASSERT_EQ(lamp.GetAnimations().size(), 1u);
    // The lamp must hold the very object the running list finds, not a second one for the same
    // row.
    EXPECT_EQ(lamp.GetAnimations()[0], FindRunningAnimation(glow));
    // Without the wait flag the action goes on at once.
    EXPECT_TRUE(GetRunningActions().empty());
    // The stop flag ends the animation and takes it off the lamp, which also gives the next case a
    // clean start.
    Run({{kPartPlayAnimation, {.object1 = glow, .int1 = 1}}});
    EXPECT_FALSE(IsAnimationRunning(glow));
    EXPECT_TRUE(lamp.GetAnimations().empty());
  }
}

TEST_F(AnimationParts, AnOutfitAnimationWaitsForAnotherActionAnimationOfItsCharacter) {
  THCharacter& wanderer = Make(garden);
  const TNarravelleObject wave = CoatAnimation("wave", 2, 1, 100);
  const TNarravelleObject bow = CoatAnimation("bow", 2, 1, 100);
  // Started directly and not by a part, so the action below meets an animation it did not start
  // itself. This way of starting marks the row as started on request too.
  ASSERT_NE(StartAnimationForOwner(wave, false), nullptr);
  ASSERT_EQ(Playing(wanderer), "wave");
  EXPECT_TRUE(Active(wave).GetBool(kActiveAnimationFieldStartedOnRequest));

  Run({{kPartPlayAnimation, {.object1 = bow, .int3 = 1}}, CountProbe()});
  // Nothing started: the wave goes on and the part waits for it.
  EXPECT_EQ(Playing(wanderer), "wave");
  EXPECT_FALSE(IsAnimationRunning(bow));
  int32_t frames = 0;
  // The wait flag was given for the bow, yet the part waits for the wave. When the wave ends, the
  // character stands again and the probe is counted in that same frame, without the bow being
  // started late.
  while (wanderer.IsPlayingActionAnimation() && frames < 10) {
    EXPECT_EQ(Probe(), 0);
    game.RunFrame(100);
    ++frames;
  }
  EXPECT_EQ(Kind(wanderer), TGCharacter::kAnimationStanding);
  EXPECT_EQ(Probe(), 1);
  // The bow was never played.
  EXPECT_FALSE(IsAnimationRunning(bow));
}

TEST_F(AnimationParts, StoppingStopsOnlyWhatTheRowPlays) {
  THCharacter& wanderer = Make(garden);
  const TNarravelleObject wave = CoatAnimation("wave", 2, 0, 100);
  const TNarravelleObject bow = CoatAnimation("bow", 2, 0, 100);
  const TNarravelleObject glow = LampAnimation("Glow", 2, 0, 100);
  struct TCase {
    const char* name;
    TNarravelleObject stopped;
    bool skip;
    const char* playing;  // the character's animation afterwards
    bool glowRuns;
  };
  // Naming the bow leaves the wave alone, because an outfit animation is stopped only when it is
  // the one playing. Naming the character's row stops whatever it plays. The lamp and the
  // character never affect each other, and skip mode stops just as normal mode does.
  const TCase cases[] = {
      {"the character's current outfit animation", wave, false, "stand 270", true},
      {"another outfit animation", bow, false, "wave", true},
      {"the character row", row, false, "stand 270", true},
      {"an object animation", glow, false, "wave", false},
      {"an object animation in skip mode", glow, true, "wave", false},
      {"the character row in skip mode", row, true, "stand 270", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(StartAnimationForOwner(wave, false), nullptr);
    // The glow survives the cases that do not stop it, so it is started only when the previous
    // case ended it.
    ASSERT_TRUE(IsAnimationRunning(glow) || StartAnimationForOwner(glow, false) != nullptr);
    const std::vector<TStep> stop = {{kPartPlayAnimation, {.object1 = c.stopped, .int1 = 1}}};
    if (c.skip) {
      Skip(stop);
    } else {
      Run(stop);
    }
    EXPECT_EQ(Playing(wanderer), c.playing);
    EXPECT_EQ(IsAnimationRunning(glow), c.glowRuns);
    // Ends a wave that the case left playing, so that the next case can start it afresh.
    wanderer.StopCharacterAnimation(true);
  }
}

TEST_F(AnimationParts, SkipModeDoesNotPlayNorWait) {
  const TNarravelleObject glow = LampAnimation("Glow", 2, 0, 100);
  // Nothing is started in skip mode, so this first wait has nothing to wait for. It shows that the
  // play part passes over its own wait flag.
  Skip({{kPartPlayAnimation, {.object1 = glow, .int3 = 1}}, {kPartWaitForAnimation, {.object1 = glow}}, CountProbe()});
  EXPECT_FALSE(IsAnimationRunning(glow));
  EXPECT_EQ(Probe(), 1);
  // Now the glow really runs, started from outside. The wait part still has to let the skipped
  // action through, which raises the probe from 1 to 2.
  ASSERT_NE(StartAnimationForOwner(glow, false), nullptr);
  Skip({{kPartWaitForAnimation, {.object1 = glow}}, CountProbe()});
  EXPECT_EQ(Probe(), 2);
}

TEST_F(AnimationParts, WaitingForAnAnimationOrACharacterPausesWhileItPlays) {
  THCharacter& wanderer = Make(garden);
  const TNarravelleObject glow = LampAnimation("Glow", 2, 1, 100);
  const TNarravelleObject wave = CoatAnimation("wave", 2, 1, 100);
  struct TCase {
    const char* name;
    TNarravelleObject started;
    TNarravelleObject waitedFor;
  };
  const TCase cases[] = {
      {"an object animation", glow, glow},
      {"a character's action animation", wave, row},
      {"nothing playing", TNarravelleObject(), glow},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The probe is shared by the cases, so each one counts from 0 again.
    probe.SetInt(kValueFieldValue, 0, kSetModeQuiet);
    if (!c.started.IsEmpty()) {
      ASSERT_NE(StartAnimationForOwner(c.started, false), nullptr);
    }
    Run({{kPartWaitForAnimation, {.object1 = c.waitedFor}}, CountProbe()});
    // Directly after the start the count is held back only if something plays. With nothing
    // playing, the wait part lets the action pass in its first frame.
    EXPECT_EQ(Probe(), c.started.IsEmpty() ? 1 : 0);
    // Four frames make 400 ms, enough for two animation frames of 100 ms played once. The probe
    // must end at 1 and not higher, so the part after the wait runs exactly once.
    for (int32_t frame = 0; frame < 4; ++frame) {
      game.RunFrame(100);
    }
    EXPECT_EQ(Probe(), 1);
    EXPECT_FALSE(wanderer.IsPlayingActionAnimation());
  }
}

TEST_F(AnimationParts, PreloadingHappensInNormalModeAndUnloadingInBoth) {
  const TNarravelleObject glow = LampAnimation("Glow", 2, 0, 100);
  struct TCase {
    int32_t unload;
    bool skip;
    bool preloadedBefore;
    bool preloadedAfter;
  };
  // Skip mode ignores a request to preload but carries out a request to unload, so a skipped
  // action can release memory yet never loads any.
  const TCase cases[] = {
      {0, false, false, true},
      {0, true, false, false},
      {1, false, true, false},
      {1, true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "unload " << c.unload << (c.skip ? ", skip" : ""));
    if (c.preloadedBefore) {
      PreloadAnimation(glow);
    }
    const std::vector<TStep> steps = {{kPartPreloadAnimation, {.object1 = glow, .int1 = c.unload}}};
    if (c.skip) {
      Skip(steps);
    } else {
      Run(steps);
    }
    TGAnimation* entry = FindRunningAnimation(glow);
    // A missing entry and an entry that is not preloaded both count as unloaded.
    EXPECT_EQ(entry != nullptr && entry->IsPreloaded(), c.preloadedAfter);
    // The first case leaves the animation preloaded. Unloading it here keeps that from leaking
    // into the next case.
    UnloadAnimation(glow);
  }
}

TEST_F(AnimationParts, TheFrameRangeIsSetOnTheRunningAnimation) {
  const TNarravelleObject glow = LampAnimation("Glow", 5, 1, 100);
  ASSERT_NE(StartAnimationForOwner(glow, false), nullptr);
  const TNarravelleObject row = Active(glow);
  // The range counts frames from 1, while the current frame counts from 0. First frame 2 therefore
  // means index 1, and last frame 5 means index 4.
  Run({{kPartSetFirstFrame, {.object1 = glow, .int1 = 2}}});
  EXPECT_EQ(row.GetInt(kActiveAnimationFieldFirstFrame), 2);
  // A last frame past the five frames is the fifth: it plays up to it, then ends.
  Run({{kPartSetFirstFrame, {.object1 = glow, .int1 = 1}}, {kPartSetLastFrame, {.object1 = glow, .int1 = 9}}});
  EXPECT_EQ(row.GetInt(kActiveAnimationFieldLastFrame), 5);
  std::vector<int32_t> shown{row.GetInt(kActiveAnimationFieldFrame)};
  for (int32_t frame = 0; frame < 10 && IsAnimationRunning(glow); ++frame) {
    game.RunFrame(100);
    // The frame is read only while the animation runs. The step that ends it adds nothing to the
    // list, which leaves 0 to 4 for the five frames.
    if (IsAnimationRunning(glow)) {
      shown.push_back(row.GetInt(kActiveAnimationFieldFrame));
    }
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  // An animation that does not run has no range to set.
  const TNarravelleObject idle = LampAnimation("Idle", 2, 1, 100);
  // The second step names no animation at all. Neither step may create an active row for the idle
  // animation.
  Run({{kPartSetFirstFrame, {.object1 = idle, .int1 = 2}}, {kPartSetLastFrame}});
  EXPECT_TRUE(game.Game().GetActiveObject(kTableActiveAnimations, idle).IsEmpty());
}

TEST_F(AnimationParts, MovingAnAnimationSetsAddsOrSubtractsInSixtyFourBits) {
  const TNarravelleObject glow = LampAnimation("Glow", 2, 0, 100);
  struct TCase {
    TPoint start;
    int32_t mode;
    TPoint argument;
    TPoint result;
  };
  // Mode 0 sets, 1 adds, 2 subtracts and another value such as 7 changes nothing. Results beyond
  // 32 bits wrap: INT_MAX + 1 becomes INT_MIN and INT_MIN - 1 becomes INT_MAX. In the last case
  // INT_MIN - INT_MAX is -4294967295, whose low 32 bits are 1, and 0 - INT_MIN is 2147483648,
  // which wraps back to INT_MIN.
  const TCase cases[] = {
      {{10, 20}, 0, {5, -5}, {5, -5}},
      {{10, 20}, 1, {5, -5}, {15, 15}},
      {{10, 20}, 2, {5, -5}, {5, 25}},
      {{10, 20}, 7, {5, -5}, {10, 20}},
      {{INT_MAX, INT_MIN}, 1, {1, -1}, {INT_MIN, INT_MAX}},
      {{INT_MIN, 0}, 2, {INT_MAX, INT_MIN}, {1, INT_MIN}},
  };
  ASSERT_NE(StartAnimationForOwner(glow, false), nullptr);
  TNarravelleObject row = Active(glow);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " from " << c.start.x << ", " << c.start.y);
    // The position is set anew for each case, since the row keeps what the previous move left.
    row.SetPoint(kActiveAnimationFieldPosition, c.start, kSetModeQuiet);
    Run({{kPartMoveAnimation, {.object1 = glow, .int1 = c.argument.x, .int2 = c.argument.y, .int3 = c.mode}}});
    EXPECT_EQ(row.GetPoint(kActiveAnimationFieldPosition), c.result);
  }
}

TEST_F(AnimationParts, AFrameActionWithoutAnAnimationMovesItsOwnAnimation) {
  const TNarravelleObject glow = LampAnimation("Glow", 3, 0, 100);
  TObjectList frames;
  // Sorted by index, so that frames[1] is the second frame shown and not merely the second one
  // stored.
  glow.GetLinkedObjects(kAnimationFieldFrameRecords, kSortBySortIndex, frames);
  // The frame owns its action, as the editor makes it.
  const TNarravelleObject nudge = AddRecord(game.Game(), kTableActions, frames[1], kAnimationFrameFieldAction, "Nudge");
  build.Part(nudge, kPartMoveAnimation, {.int1 = 5, .int2 = -5, .int3 = 1});
  ASSERT_NE(StartAnimationForOwner(glow, false), nullptr);
  TNarravelleObject row = Active(glow);
  row.SetPoint(kActiveAnimationFieldPosition, TPoint(10, 20), kSetModeQuiet);
  // The second frame starts the action, whose parts run in the same frame.
  game.RunFrame(100);
  EXPECT_EQ(row.GetPoint(kActiveAnimationFieldPosition), TPoint(15, 15));
  // Any other action without an animation moves nothing.
  Run({{kPartMoveAnimation, {.int1 = 5, .int2 = -5, .int3 = 1}}});
  EXPECT_EQ(row.GetPoint(kActiveAnimationFieldPosition), TPoint(15, 15));
}

TEST_F(AnimationParts, FadingAnObjectReachesHalfwayAtHalfTheTime) {
  TNarravelleObject half = build.Value(garden, "Half", 50);
  struct TCase {
    const char* name;
    TPartArguments arguments;
    float halfway;
    float end;
  };
  // From full opacity to 0 the middle is 0.5. In the second case the linked value 50 takes the
  // place of the number 100, so the fade runs from 1 to 0.5 and its middle is 0.75.
  const TCase cases[] = {
      {"to its own number", {.object1 = lampRow, .int1 = 0, .int2 = 290}, 0.5f, 0.0f},
      {"to a linked value", {.object1 = lampRow, .object2 = half, .int1 = 100, .int2 = 290}, 0.75f, 0.5f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fade of no duration makes the lamp opaque again, so both cases start from 1.
    lamp.StartFade(100, 0);
    Run({{kPartFadeObject, c.arguments}});
    EXPECT_EQ(lampRow.GetInt(kObjectFieldFadeTime), 290);
    game.RunFrame(145);
    // The test updates the lamp's fade itself after moving the clock. Two steps of 145 ms make up
    // the 290 ms.
    lamp.UpdateFade();
    EXPECT_FLOAT_EQ(lamp.GetAlpha(), c.halfway);
    game.RunFrame(145);
    lamp.UpdateFade();
    EXPECT_FLOAT_EQ(lamp.GetAlpha(), c.end);
  }
}

TEST_F(AnimationParts, RandomValuesStayInsideTheirBounds) {
  struct TCase {
    int32_t min;
    int32_t max;
  };
  // Covers a single possible value, a range across zero, reversed bounds and the full range, whose
  // 4294967296 values are more than a 32-bit span can count.
  const TCase cases[] = {{3, 3}, {-2, 2}, {9, 4}, {INT_MIN, INT_MAX}};
  // Reversed bounds are swapped with a warning.
  TLogCapture log;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " to " << c.max);
    const int32_t low = std::min(c.min, c.max);
    const int32_t high = std::max(c.min, c.max);
    for (int32_t i = 0; i < 20; ++i) {
      // Starts one below the range, so a part that wrote nothing would fail the lower check. For
      // INT_MIN there is no smaller value, and the start is INT_MIN itself.
      probe.SetInt(kValueFieldValue, low - (low > INT_MIN ? 1 : 0), kSetModeQuiet);
      Run({{kPartRandomValue, {.object1 = probe, .int1 = c.min, .int2 = c.max}}});
      EXPECT_GE(Probe(), low);
      EXPECT_LE(Probe(), high);
    }
  }
}

}  // namespace
