// Running animations through the test game: frame stepping, delays, random
// replay, positions, owners, preloading, script events, frame events, menus
// and savegames.
#include "world/running_animations.h"

#include "app/game_control.h"
#include "data/stopwatch.h"
#include "data/trace_flags.h"
#include "graphics/picture_io.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "support/game_records.h"
#include "support/log_capture.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/game_control_interface.h"

#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

// A handle to write through in a test.
TNarravelleObject Edit(const TNarravelleObject& object) { return TNarravelleObject(&object); }

// An owner of the test's own: records what the list tells it.
class TTestOwner : public TAnimationOwner {
 public:
  explicit TTestOwner(const wxString& name, TObjectId link = TObjectId()) : m_name(name), m_link(link) {}
  // Called when an animation lets go of this owner. The pointer is kept only for comparison and
  // must not be followed, as the animation may be ending.
  void ReleaseAnimation(TGAnimation* animation) override { released.push_back(animation); }
  wxString GetOwnerName() const override { return m_name; }
  TObjectId GetOwnerLink() const override { return m_link; }

  std::vector<TGAnimation*> released;

 private:
  wxString m_name;
  TObjectId m_link;
};

class RunningAnimationsTest : public ::testing::Test {
 protected:
  RunningAnimationsTest()
      : build(game.Game(), game.Directory().Path()), scene(build.Scene("Hall")), lamp(build.Object(scene, "Lamp")) {
    // Sounds of animation frames depend on the current scene, so the lamp's scene is made current
    // here.
    game.Game().GetGameObject().SetLink(kGameFieldCurrentScene, scene, false);
  }
  // The handler names are set through free functions rather than on the fixture's game. They are
  // emptied here so that a later test does not call a script function of this one; the members,
  // game included, still exist at this point.
  ~RunningAnimationsTest() override {
    SetAnimationStartedHandler(wxString());
    SetAnimationStoppedHandler(wxString());
  }

  // An animation of the lamp with frames of 1 x 1 pixels.
  TNarravelleObject Animation(const wxString& name, int32_t frames, int32_t loops, int32_t delay) {
    // Gives each frame its own colour by raising the second byte: 0x0000FF, 0x0001FF, 0x0002FF and
    // so on.
    std::vector<uint32_t> colours;
    for (int32_t i = 0; i < frames; ++i) {
      colours.push_back(0x000000FFu + uint32_t(i) * 0x100u);
    }
    TNarravelleObject animation = build.Animation(lamp, kObjectFieldAnimations, name, colours, 1, 1);
    // Loops and delay are written before any start, which reads them. Zero loops means endless,
    // and a delay of 0 moves one frame with each update.
    animation.SetInt(kAnimationFieldLoops, loops, kSetModeQuiet);
    animation.SetInt(kAnimationFieldFrameDelay, delay, kSetModeQuiet);
    return animation;
  }
  // The current frame counts from 0, and -1 means that none is shown. The first and last frame
  // fields of the same row count from 1.
  static int32_t Frame(const TGAnimation* animation) { return animation->GetInt(kActiveAnimationFieldFrame); }
  static bool Active(const TGAnimation* animation) { return animation->GetBool(kActiveAnimationFieldActive); }
  int32_t RowCount() { return game.Game().GetObjectCount(kTableActiveAnimations); }
  // Script text that defines the global functions the test registers.
  void Script(const std::string& code) { RunLuaString(wxString::FromUTF8(code.c_str())); }
  // Reads numbers as well as strings, since Lua converts a number to text here; a counter of one
  // gives "1", and an undefined global gives an empty string. The text is copied before the pop,
  // after which Lua may free it.
  std::string LuaGlobal(const char* name) {
    lua_State* state = GetLuaState();
    lua_getglobal(state, name);
    const char* text = lua_tostring(state, -1);
    std::string value = text != nullptr ? text : "";
    lua_pop(state, 1);
    return value;
  }

  // Owners outlive the game, whose end frees the animations that hold them.
  TTestOwner& Owner(const wxString& name) { return m_owners.emplace_back(name); }
  // Declared before the game, because members are destroyed in reverse order.
  std::list<TTestOwner> m_owners;
  // The game comes before build, and build before the scene and the lamp, since each is
  // initialised from the one before.
  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject scene;
  TNarravelleObject lamp;
};

// Three frames twice are six pictures: the start shows the first, five updates show the rest, and
// the sixth update ends the animation. A negative number of loops plays endlessly like 0, but with
// one warning.
TEST_F(RunningAnimationsTest, LoopsStepThroughTheFramesAndEndOnTheUpdateAfterTheLast) {
  struct TCase {
    int32_t loops;
    std::vector<int32_t> frames;  // after the start, then after each update
    bool endsAfter;
  };
  const TCase cases[] = {
      {2, {0, 1, 2, 0, 1, 2}, true},
      {0, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}, false},
      {-4, {0, 1, 2, 0, 1, 2, 0, 1}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.loops);
    // A new capture for each case, so that a warning counts only for the animation that caused it.
    TLogCapture log;
    const TNarravelleObject data = Animation(wxString::Format("Loop%d", c.loops), 3, c.loops, 0);
    TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
    ASSERT_NE(animation, nullptr);
    std::vector<int32_t> shown{Frame(animation)};
    for (size_t i = 1; i < c.frames.size(); ++i) {
      // Stepped directly rather than through the list, so an animation that ends stays in place
      // and can still be examined.
      animation->Update();
      ASSERT_TRUE(Active(animation));
      shown.push_back(Frame(animation));
    }
    EXPECT_EQ(shown, c.frames);
    animation->Update();
    EXPECT_EQ(Active(animation), !c.endsAfter);
    // The text is built in each case but compared only when the loops are negative, which here is
    // the case of -4.
    const std::string warning =
        wxString::Format("Animation \"Loop-4\" (data id: %d) has an invalid number of loops (-4).",
                         data.GetId().objectId)
            .ToStdString();
    EXPECT_EQ(log.Warnings(), c.loops < 0 ? std::vector<std::string>{warning} : std::vector<std::string>{});
    StopAnimation(data);
  }
}

// Mode 1 plays backwards and a reverse start turns the direction round, so the two together play
// forwards again: 0, 1, 2.
TEST_F(RunningAnimationsTest, ReplayModeAndReverseStartDecideTheDirection) {
  struct TCase {
    int32_t mode;
    bool reverse;
    std::vector<int32_t> frames;
  };
  const TCase cases[] = {
      {0, false, {0, 1, 2}},
      {0, true, {2, 1, 0}},
      {1, false, {2, 1, 0}},
      {1, true, {0, 1, 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.reverse);
    const TNarravelleObject data = Animation("Turn", 3, 0, 0);
    // The mode is set before the start, because it already decides whether frame 0 or frame 2 is
    // shown first.
    Edit(data).SetInt(kAnimationFieldReplayMode, c.mode, kSetModeQuiet);
    TGAnimation* animation = StartAnimation(data, nullptr, c.reverse, 100);
    ASSERT_NE(animation, nullptr);
    std::vector<int32_t> shown{Frame(animation)};
    animation->Update();
    shown.push_back(Frame(animation));
    animation->Update();
    shown.push_back(Frame(animation));
    EXPECT_EQ(shown, c.frames);
    StopAnimation(data);
  }
}

TEST_F(RunningAnimationsTest, FrameDelaysFollowTheClock) {
  // Sprite pause -1 with the sprites' own pauses: held for ever.
  {
    const TNarravelleObject data = Animation("Held", 3, 0, 100);
    TSpriteList sprites;
    data.GetSpriteList(kAnimationFieldFrames, sprites);
    // The sprites are changed in a local list, which has to be written back to the animation to
    // take effect.
    sprites[0].SetPause(-1);
    Edit(data).SetSpriteList(kAnimationFieldFrames, sprites, kSetModeQuiet);
    // Makes the sprite's own pause of -1 count instead of the animation's delay of 100 ms, which
    // would have run out many times in the frame below.
    Edit(data).SetBool(kAnimationFieldUseFramePauses, true, kSetModeQuiet);
    TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
    game.RunFrame(1000000);
    EXPECT_EQ(Frame(animation), 0);
    StopAnimation(data);
  }
  // Delay 0: one frame per update, whatever the time.
  {
    const TNarravelleObject data = Animation("Quick", 5, 0, 0);
    TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
    // Two frames of no length still move the animation by two pictures.
    game.RunFrame(0);
    game.RunFrame(0);
    EXPECT_EQ(Frame(animation), 2);
    StopAnimation(data);
  }
  // A long frame advances by one frame only; before the delay nothing moves.
  {
    const TNarravelleObject data = Animation("Slow", 5, 0, 100);
    TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
    // 99 ms are short of the delay and one more completes it. The 1000 ms that follow would cover
    // ten delays, yet they move just one frame, from 1 to 2.
    game.RunFrame(99);
    EXPECT_EQ(Frame(animation), 0);
    game.RunFrame(1);
    EXPECT_EQ(Frame(animation), 1);
    game.RunFrame(1000);
    EXPECT_EQ(Frame(animation), 2);
    StopAnimation(data);
  }
  // A negative delay freezes the frame.
  {
    const TNarravelleObject data = Animation("Frozen", 3, 0, -5);
    TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
    game.RunFrame(100000);
    game.RunFrame(0);
    EXPECT_EQ(Frame(animation), 0);
    StopAnimation(data);
  }
}

TEST_F(RunningAnimationsTest, RandomReplayNeverRepeatsAFrameAndRunsAsLongAsTheRange) {
  // A fixed seed makes the sequence the same from one run to the next; the checks below hold for
  // whatever it draws.
  std::srand(7);
  const TNarravelleObject single = Animation("Single", 1, 0, 0);
  Edit(single).SetInt(kAnimationFieldReplayMode, 2, kSetModeQuiet);
  TGAnimation* one = StartAnimation(single, nullptr, false, 100);
  // With a single frame there is no other to choose, so the rule against repeats must give way:
  // frame 0 stays and the search has to end.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Frame(one), 0);
    one->Update();
  }

  const TNarravelleObject data = Animation("Random", 3, 0, 0);
  Edit(data).SetInt(kAnimationFieldReplayMode, 2, kSetModeQuiet);
  TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
  ASSERT_NE(animation, nullptr);
  // Holds the frame shown last, within a run and from one run to the next.
  int32_t previous = -1;
  for (int run = 0; run < 40; ++run) {
    // The first frame of a run is never the last of the range.
    const int32_t first = Frame(animation);
    EXPECT_TRUE(first == 0 || first == 1) << first;
    // The counter gives the steps done in this run. With three frames it goes 0, 1, 2, and the
    // update that would make it 3 begins a new run at 0.
    EXPECT_EQ(animation->GetInt(kActiveAnimationFieldRandomFrameCount), 0);
    previous = first;
    for (int step = 1; step < 3; ++step) {
      animation->Update();
      EXPECT_NE(Frame(animation), previous);
      previous = Frame(animation);
      EXPECT_EQ(animation->GetInt(kActiveAnimationFieldRandomFrameCount), step);
    }
    animation->Update();  // the step that reaches the count starts the next run
    // Nor across runs.
    EXPECT_NE(Frame(animation), previous);
  }
}

TEST_F(RunningAnimationsTest, RandomPauseDrawsNothingForItsLength) {
  // The seed makes the drawn pause repeatable, but the test relies only on its range and reads the
  // length from the row.
  std::srand(3);
  const TNarravelleObject data = Animation("Pausing", 2, 0, 0);
  Edit(data).SetBool(kAnimationFieldRandomPauses, true, kSetModeQuiet);
  TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
  const int32_t pause = animation->GetInt(kActiveAnimationFieldPause);
  EXPECT_GE(pause, 5000);
  EXPECT_LT(pause, 20000);
  // During the pause there is no current picture and the frame is -1, so whoever draws the
  // animation must expect null.
  EXPECT_EQ(animation->GetCurrentPicture(), nullptr);
  // Stops one millisecond short of the drawn pause, to show that the first frame appears exactly
  // at its end.
  game.RunFrame(pause - 1);
  EXPECT_EQ(animation->GetCurrentPicture(), nullptr);
  EXPECT_EQ(Frame(animation), -1);
  game.RunFrame(1);
  EXPECT_EQ(Frame(animation), 0);
  EXPECT_NE(animation->GetCurrentPicture(), nullptr);
}

TEST_F(RunningAnimationsTest, DrawPositionScalesTheOffsetAndRoundsHalfAwayFromZero) {
  struct TCase {
    // The size in percent, which scales the animation's offset as well as the sprite's position.
    int32_t size;
    TPoint offset;
    TPoint sprite;
    bool mirrored;
    TPoint expected;  // relative to the position (1000, 2000)
  };
  // The scaled offset is subtracted and the scaled sprite position added: at 100, x is -100 + 10 =
  // -90 and y is -200 + 20 = -180. Mirrored, x is counted from the other side and takes off the
  // sprite's width of 4: 100 - 10 - 4 = 86, while y stays -180.
  const TCase cases[] = {
      {50, {100, 200}, {0, 0}, false, {-50, -100}},
      {100, {100, 200}, {10, 20}, false, {-90, -180}},
      {50, {3, 5}, {0, 0}, false, {-2, -3}},  // -1.5 and -2.5 away from zero
      {50, {0, 0}, {3, 5}, false, {2, 3}},    // 1.5 and 2.5 away from zero
      {100, {100, 200}, {10, 20}, true, {100 - 10 - 4, 20 - 200}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.offset.x << " " << c.sprite.x << " " << c.mirrored);
    // Four pixels wide and high, so that the width shows in the mirrored case.
    TNarravelleObject data = build.Animation(lamp, kObjectFieldAnimations, "Placed", {0xFF}, 4, 4);
    TSpriteList sprites;
    data.GetSpriteList(kAnimationFieldFrames, sprites);
    sprites[0].SetPosition(c.sprite);
    sprites[0].SetMirrored(c.mirrored);
    data.SetSpriteList(kAnimationFieldFrames, sprites, kSetModeQuiet);
    data.SetPoint(kAnimationFieldOffset, c.offset, kSetModeQuiet);
    TGAnimation* animation = StartAnimation(data, nullptr, false, int16_t(c.size));
    ASSERT_NE(animation, nullptr);
    // A size of -1 keeps the one given at the start, which the scale checked below confirms.
    animation->SetPositionAndSize(TPoint(1000, 2000), -1);
    EXPECT_EQ(animation->GetDrawPosition(), TPoint(1000 + c.expected.x, 2000 + c.expected.y));
    // Drawn there at the size as scale; the sprite's own position comes back.
    animation->Draw(1.0f, 0xFFFFFFFF, 0);
    EXPECT_EQ(animation->GetCurrentPicture()->GetPosition(), c.sprite);
    EXPECT_EQ(animation->GetCurrentPicture()->GetScale(), c.size);
    StopAnimation(data);
  }
}

// In the last loop a frame is not needed again once it has been shown, so the update that leaves
// it frees its textures. A preloaded animation can be shown again and therefore keeps them.
TEST_F(RunningAnimationsTest, TheLastLoopReleasesEachFrameUnlessPreloaded) {
  const TNarravelleObject data = Animation("Once", 3, 1, 0);
  TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
  // Shows that textures existed after the start; without this the null checks below would prove
  // nothing.
  EXPECT_GT(game.Renderer().LiveTextureCount(), 0);
  animation->Update();  // frame 0 shown, released
  animation->Update();  // frame 1 shown, released
  animation->Update();  // frame 2 shown, released: ended
  EXPECT_FALSE(Active(animation));
  // The picture objects stay with the animation after its end; what is released are their
  // textures.
  for (const auto& picture : animation->GetFramePictures()) {
    EXPECT_EQ(picture->GetTextures(), nullptr);
  }
  game.RunFrame(0);
  EXPECT_EQ(RowCount(), 0);

  const TNarravelleObject kept = Animation("Kept", 3, 1, 0);
  PreloadAnimation(kept);
  TGAnimation* preloaded = StartAnimation(kept, nullptr, false, 100);
  ASSERT_NE(preloaded, nullptr);
  // Loads the pictures before the steps, so that the check at the end is about keeping textures,
  // not about when they are loaded.
  preloaded->LoadPictures();
  for (int i = 0; i < 3; ++i) {
    preloaded->Update();
  }
  EXPECT_FALSE(Active(preloaded));
  for (const auto& picture : preloaded->GetFramePictures()) {
    EXPECT_NE(picture->GetTextures(), nullptr);
  }
}

TEST_F(RunningAnimationsTest, OneRowPlaysOnceForAllItsOwnersAndGoesWithTheLast) {
  game.StartScripts();
  // The handler appends to a string, so a second call would show as a repeated word.
  Script("stopped = '' function onStopped(a) stopped = stopped .. 'stopped;' end");
  SetAnimationStoppedHandler("onStopped");
  SetTraceFlags(kTraceAnimations);
  TLogCapture log;
  const TNarravelleObject data = Animation("Shared", 3, 0, 100);
  TTestOwner& first = Owner("First");
  TTestOwner& second = Owner("Second");
  TGAnimation* animation = StartAnimation(data, &first, false, 100);
  EXPECT_EQ(StartAnimation(data, &second, false, 100), animation);
  // Starting again with an owner it already has adds neither a row nor a second entry for that
  // owner.
  EXPECT_EQ(StartAnimation(data, &second, false, 100), animation);
  EXPECT_EQ(GetRunningAnimations().size(), 1u);
  EXPECT_EQ(animation->GetOwners(), (std::vector<TAnimationOwner*>{&first, &second}));
  // Drops the start messages, leaving what hiding the animation writes.
  log.Clear();
  HideAnimation(animation, &first);
  EXPECT_TRUE(log.Contains(wxString::Format("Animation \"Shared\" (id: %d) not hidden because there are still other "
                                            "owners of this animation.",
                                            data.GetId().objectId)
                               .ToStdString()));
  EXPECT_EQ(LuaGlobal("stopped"), "");
  // With its last owner gone the animation stops at once: the event is sent, and entry and row
  // disappear without waiting for a frame.
  HideAnimation(animation, &second);
  EXPECT_EQ(LuaGlobal("stopped"), "stopped;");
  EXPECT_TRUE(GetRunningAnimations().empty());
  EXPECT_EQ(RowCount(), 0);
}

// A Lua function written in C++ has no access to the fixture, so it reaches the game through the
// global control. It returns 1, the number of results it pushed.
int CountActionRows(lua_State* state) {
  lua_pushinteger(state, g_GameControl->GetGame()->GetObjectCount(kTableActiveActions));
  return 1;
}

// Stopped by hand, the animation leaves no action and the handler counts 0 rows. Ending by itself,
// it starts the end action before the handler runs, which then counts 1; hence "0;1;".
TEST_F(RunningAnimationsTest, OnlyAnAnimationThatEndsByItselfStartsItsEndAction) {
  game.StartScripts();
  lua_register(GetLuaState(), "countActionRows", CountActionRows);
  // The handler records whether the end action's row exists when it runs.
  Script("rows = '' function onStopped(a) rows = rows .. countActionRows() .. ';' end");
  SetAnimationStoppedHandler("onStopped");
  const TNarravelleObject action = build.Action(scene, "After");
  const TNarravelleObject data = Animation("Ending", 2, 1, 0);
  build.SetEndAction(data, action);

  StartAnimation(data, nullptr, false, 100);
  StopAnimation(data);
  EXPECT_TRUE(GetRunningActions().empty());
  EXPECT_FALSE(IsAnimationRunning(data));

  TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
  ASSERT_NE(animation, nullptr);
  TTestOwner& owner = Owner("Watcher");
  // The animation was started without an owner, and one can be added while it runs.
  animation->AddOwner(&owner);
  // Updates the animations alone. A whole frame would also run the actions, and the end action,
  // having no parts, would be gone before it could be checked.
  UpdateRunningAnimations();  // frame 1
  UpdateRunningAnimations();  // past the end
  EXPECT_EQ(LuaGlobal("rows"), "0;1;");
  ASSERT_EQ(GetRunningActions().size(), 1u);
  EXPECT_EQ(GetRunningActions()[0]->GetDataAction(), action);
  EXPECT_TRUE(GetRunningAnimations().empty());
  // Its destructor released the owner.
  EXPECT_EQ(owner.released.size(), 1u);
}

// One frame played once ends with the first update. The ended entry is still listed because the
// list itself was not updated, and a start in that state gives null rather than playing it anew,
// so callers must expect null.
TEST_F(RunningAnimationsTest, StartingOneThatEndedThisFrameGivesNull) {
  const TNarravelleObject data = Animation("Short", 1, 1, 0);
  TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
  animation->Update();
  ASSERT_FALSE(Active(animation));
  EXPECT_EQ(StartAnimation(data, nullptr, false, 100), nullptr);
}

TEST_F(RunningAnimationsTest, PreloadedAnimationsWaitAreShownAndStay) {
  SetTraceFlags(kTraceAnimations);
  TLogCapture log;
  game.StartScripts();
  Script("stopped = 0 function onStopped(a) stopped = stopped + 1 end");
  SetAnimationStoppedHandler("onStopped");
  const TNarravelleObject ended = build.Value(scene, "Ended", 0);
  const TNarravelleObject action = build.Action(scene, "After");
  build.Part(action, kPartSetValue, {.object1 = ended, .int1 = 1, .int2 = 1});
  const TNarravelleObject data = Animation("Ready", 2, 1, 0);
  build.SetEndAction(data, action);

  // Creates the row ahead of time: listed and marked as preloaded, but inactive and suspended
  // until a start shows it.
  PreloadAnimation(data);
  ASSERT_EQ(GetRunningAnimations().size(), 1u);
  TGAnimation* animation = GetRunningAnimations()[0];
  EXPECT_TRUE(animation->IsPreloaded());
  EXPECT_FALSE(Active(animation));
  EXPECT_TRUE(animation->IsSuspended());
  // Built after preloading, because the text contains the id of the row made there.
  const std::string describe =
      wxString::Format("\"Ready\" (active id: %d, data id: %d)", animation->GetId().objectId, data.GetId().objectId)
          .ToStdString();
  TTestOwner& owner = Owner("Shower");
  // The start wakes the waiting row and gives it the owner instead of making a second one.
  EXPECT_EQ(StartAnimation(data, &owner, false, 100), animation);
  EXPECT_TRUE(log.Contains("Showing preloaded animation: " + describe));
  EXPECT_TRUE(Active(animation));
  // With two frames and one loop, the first update shows frame 1 and the second ends the
  // animation.
  UpdateRunningAnimations();
  UpdateRunningAnimations();
  // Unlike an ordinary animation, a preloaded one keeps its entry at the end and goes back to
  // waiting. It still releases its owner, starts its end action and sends the stopped event once.
  ASSERT_EQ(GetRunningAnimations().size(), 1u);
  EXPECT_TRUE(animation->IsPreloaded());
  EXPECT_FALSE(Active(animation));
  EXPECT_EQ(owner.released, std::vector<TGAnimation*>{animation});
  EXPECT_TRUE(animation->GetOwners().empty());
  EXPECT_EQ(GetRunningActions().size(), 1u);
  EXPECT_EQ(LuaGlobal("stopped"), "1");

  log.Clear();
  // Unloading is what removes a preloaded animation, both the entry and the row.
  UnloadAnimation(data);
  EXPECT_TRUE(GetRunningAnimations().empty());
  EXPECT_EQ(RowCount(), 0);

  // A running animation that was not preloaded is not unloaded, silently.
  const TNarravelleObject running = Animation("Running", 2, 0, 0);
  StartAnimation(running, nullptr, false, 100);
  log.Clear();
  UnloadAnimation(running);
  EXPECT_TRUE(log.GetEntries().empty());
  EXPECT_TRUE(IsAnimationRunning(running));
}

// Script functions that reach the list, as the script commands will.
int StartFromScript(lua_State*) {
  TNarravelleGame* game = g_GameControl->GetGame();
  TNarravelleObject data;
  // Looked up by name, as a C function called from Lua cannot see the test's variables. The test
  // has to name its animation "Twice" for this to find it.
  game->GetObjectByName("Twice", kTableAnimations, data);
  StartAnimation(data, nullptr, false, 100);
  return 0;
}

int StopFromScript(lua_State*) {
  TNarravelleGame* game = g_GameControl->GetGame();
  TNarravelleObject data;
  game->GetObjectByName("Twice", kTableAnimations, data);
  StopAnimation(data);
  return 0;
}

TEST_F(RunningAnimationsTest, HandlersThatStartOrStopTheSameRowLeaveOneEntry) {
  game.StartScripts();
  lua_register(GetLuaState(), "startTwice", StartFromScript);
  lua_register(GetLuaState(), "stopTwice", StopFromScript);
  // The handler starts the very animation whose start called it. If that sent the event again, the
  // calls would nest without end; a counter of 1 shows that it does not.
  Script("started = 0 function onStarted(a) started = started + 1 startTwice() end");
  // The same for stopping: the nested stop must find the animation already on its way out and do
  // nothing.
  Script("stopped = 0 function onStopped(a) stopped = stopped + 1 stopTwice() end");
  SetAnimationStartedHandler("onStarted");
  SetAnimationStoppedHandler("onStopped");
  const TNarravelleObject data = Animation("Twice", 3, 0, 0);
  TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(GetRunningAnimations().size(), 1u);
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(LuaGlobal("started"), "1");

  StopAnimation(data);
  EXPECT_EQ(LuaGlobal("stopped"), "1");
  EXPECT_TRUE(GetRunningAnimations().empty());
  EXPECT_EQ(RowCount(), 0);
  game.RunFrame(0);

  // Ending by itself inside the update: the handler stops it once more, which
  // neither removes it twice nor sends the event again.
  Edit(data).SetInt(kAnimationFieldLoops, 1, kSetModeQuiet);
  StartAnimation(data, nullptr, false, 100);
  for (int i = 0; i < 3; ++i) {
    game.RunFrame(0);
  }
  // One event from the stop above and one from this ending; the handler's own stop adds none.
  EXPECT_EQ(LuaGlobal("stopped"), "2");
  EXPECT_TRUE(GetRunningAnimations().empty());
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(RunningAnimationsTest, FrameRowsPlayTheirSoundsAndStartTheirActionsInOrder) {
  const TNarravelleObject data = Animation("Bell", 4, 0, 0);
  TObjectList rows;
  // The builder gives the animation one record for each frame, in order, which is why four frames
  // have a row at index 3.
  data.GetLinkedObjects(kAnimationFieldFrameRecords, 0, rows);
  const TNarravelleObject first = build.Action(scene, "Ring");
  const TNarravelleObject second = build.Action(scene, "Echo");
  // Rows 1 and 3 both belong to frame index 2.
  TNarravelleObject row1(&rows[1]), row3(&rows[3]);
  // The index stored in the row, counted from 0, decides the frame, not the row's place in the
  // list.
  row1.SetInt(kAnimationFrameFieldIndex, 2, kSetModeQuiet);
  row3.SetInt(kAnimationFrameFieldIndex, 2, kSetModeQuiet);
  row1.SetPath(kAnimationFrameFieldSound, wxFileName("ring.wav"), kSetModeQuiet);
  row3.SetPath(kAnimationFrameFieldSound, wxFileName("echo.wav"), kSetModeQuiet);
  row1.SetInt(kAnimationFrameFieldVolume, 80, kSetModeQuiet);
  row1.SetInt(kAnimationFrameFieldBalance, -20, kSetModeQuiet);
  row3.SetInt(kAnimationFrameFieldVolume, 40, kSetModeQuiet);
  row3.SetInt(kAnimationFrameFieldBalance, 30, kSetModeQuiet);
  row1.SetLink(kAnimationFrameFieldAction, first, false);
  row3.SetLink(kAnimationFrameFieldAction, second, false);

  StartAnimation(data, nullptr, false, 100);
  UpdateRunningAnimations();
  // Frame 1 is silent although the second row has a sound, because that row now belongs to index
  // 2.
  EXPECT_TRUE(game.Sound().GetPlayRequests().empty());
  UpdateRunningAnimations();  // frame index 2
  const auto requests = game.Sound().GetPlayRequests();
  // Both rows of the frame take effect, in row order and each with its own volume and balance. The
  // actions below follow the same order.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(wxFileName(requests[0].file).GetFullName(), "ring.wav");
  EXPECT_EQ(requests[0].volume, 80);
  EXPECT_EQ(requests[0].balance, -20);
  EXPECT_EQ(requests[0].kind, 1);
  EXPECT_FALSE(requests[0].loop);
  EXPECT_EQ(wxFileName(requests[1].file).GetFullName(), "echo.wav");
  EXPECT_EQ(requests[1].volume, 40);
  EXPECT_EQ(requests[1].balance, 30);
  ASSERT_EQ(GetRunningActions().size(), 2u);
  EXPECT_EQ(GetRunningActions()[0]->GetDataAction(), first);
  EXPECT_EQ(GetRunningActions()[1]->GetDataAction(), second);
  // Built as "Ring" and "Echo", the actions now carry the animation's name and the frame's number
  // counted from 1, so index 2 becomes #3.
  EXPECT_EQ(first.GetName(), "Bell: Frame #3");
  EXPECT_EQ(second.GetName(), "Bell: Frame #3");
  StopAnimation(data);

  // No sound for an object of another scene.
  const TNarravelleObject otherScene = build.Scene("Cellar");
  const TNarravelleObject crate = build.Object(otherScene, "Crate");
  TNarravelleObject away = build.Animation(crate, kObjectFieldAnimations, "Away", {1, 2, 3}, 1, 1);
  TObjectList awayRows;
  away.GetLinkedObjects(kAnimationFieldFrameRecords, 0, awayRows);
  TNarravelleObject awayRow(&awayRows[0]);
  // The sound belongs to the first frame, which is shown by the start itself, so no update is
  // needed to see whether it plays.
  awayRow.SetPath(kAnimationFrameFieldSound, wxFileName("away.wav"), kSetModeQuiet);
  StartAnimation(away, nullptr, false, 100);
  // Still the two requests from the bell: the crate is in the cellar while the hall is the current
  // scene.
  EXPECT_EQ(game.Sound().GetPlayRequests().size(), 2u);

  // A character's animation sounds only while the character is in the
  // current scene.
  const TNarravelleObject hero = build.Character("Hero");
  const TNarravelleObject outfit = AddRecord(game.Game(), kTableOutfits, hero, kCharacterFieldOutfits, "Coat");
  TNarravelleObject step = build.Animation(outfit, kOutfitFieldStandingAnimations, "Step", {1, 2, 3}, 1, 1);
  TObjectList stepRows;
  step.GetLinkedObjects(kAnimationFieldFrameRecords, 0, stepRows);
  TNarravelleObject(&stepRows[0]).SetPath(kAnimationFrameFieldSound, wxFileName("step.wav"), kSetModeQuiet);
  // The counts add up over the whole test: with the character elsewhere they stay at 2, and in the
  // current scene the step's sound makes 3.
  const struct {
    TNarravelleObject characterScene;
    size_t requests;
  } cases[] = {{otherScene, 2u}, {scene, 3u}};
  for (const auto& c : cases) {
    // The scene is set before the start, since the sound of the first frame is decided there.
    Edit(hero).SetLink(kCharacterFieldScene, c.characterScene, false);
    StartAnimation(step, nullptr, false, 100);
    EXPECT_EQ(game.Sound().GetPlayRequests().size(), c.requests) << c.characterScene.GetName();
    // Stopped after each case, as a second start of a running animation would return the same row
    // without showing its first frame anew.
    StopAnimation(step);
  }
  EXPECT_EQ(wxFileName(game.Sound().GetPlayRequests().back().file).GetFullName(), "step.wav");
}

// 400 of the 1000 ms have passed when the menu opens, and its 10000 ms do not count. After 599
// more the delay stands at 999, and the next millisecond moves the frame.
TEST_F(RunningAnimationsTest, AMenuFreezesAnimationsAndTheyGoOnWithTheRemainingDelay) {
  const TNarravelleObject data = Animation("Waiting", 3, 0, 1000);
  TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
  const TNarravelleObject menu = build.Scene("Menu");
  // The menu flag is what sets this scene's animations apart: suspending leaves them running, so
  // the button goes on blinking while the lamp stands still.
  Edit(menu).SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
  const TNarravelleObject button = build.Object(menu, "Start");
  TNarravelleObject blink = build.Animation(button, kObjectFieldAnimations, "Blink", {1, 2, 3}, 1, 1);
  TGAnimation* menuAnimation = StartAnimation(blink, nullptr, false, 100);

  game.RunFrame(400);
  SuspendRunningAnimations();
  MenuStopwatch().Restart();
  game.RunFrame(10000);
  EXPECT_EQ(Frame(animation), 0);
  EXPECT_NE(Frame(menuAnimation), 0);
  ResumeRunningAnimations();
  game.RunFrame(599);
  EXPECT_EQ(Frame(animation), 0);
  game.RunFrame(1);
  EXPECT_EQ(Frame(animation), 1);
}

// Only animations marked as started on request and preloaded ones come back. Element lacks the
// mark, and Inactive has it but is no longer active, so neither is found after the load.
TEST_F(RunningAnimationsTest, SavegamesKeepRequestedAndPreloadedAnimations) {
  game.StartScripts();
  Script("started = 0 function onStarted(a) started = started + 1 end");
  const TNarravelleObject element = Animation("Element", 5, 0, 100);
  const TNarravelleObject requested = Animation("Requested", 5, 0, 100);
  const TNarravelleObject preloaded = Animation("Preloaded", 5, 0, 100);
  const TNarravelleObject ended = Animation("Inactive", 5, 0, 100);
  // The cursor control starts its animations itself after a load.
  const TNarravelleObject cursor = AddRecord(game.Game(), kTableCursors, build.GameRecord(), kGameFieldCursors, "Hand");
  const TNarravelleObject pointer =
      build.Animation(cursor, kCursorFieldFirstAnimation, "Pointer", {1, 2, 3, 4, 5}, 1, 1);
  StartAnimation(element, nullptr, false, 100);
  StartAnimation(requested, nullptr, false, 100)->SetStartedOnRequest(true);
  StartAnimation(pointer, nullptr, false, 100)->SetStartedOnRequest(true);
  TGAnimation* stopped = StartAnimation(ended, nullptr, false, 100);
  stopped->SetStartedOnRequest(true);
  // Switched off directly in the row, without the steps of a normal stop.
  stopped->SetBool(kActiveAnimationFieldActive, false, kSetModeQuiet);
  PreloadAnimation(preloaded);
  game.RunFrame(100);  // frame 1 of the running ones
  // Leaves 30 ms of the delay used up in frame 1. The save has to keep them, so that the restored
  // animation needs 70 more and not a full 100.
  game.RunFrame(30);

  // Set after the starts above, so the counter sees only what loading does. It stays 0 because
  // restoring an animation is not reported as a start.
  SetAnimationStartedHandler("onStarted");
  ASSERT_TRUE(game.SaveAndLoadState());
  std::vector<std::string> names;
  for (TGAnimation* animation : GetRunningAnimations()) {
    names.push_back(animation->GetName().ToStdString());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Requested", "Pointer", "Preloaded"}));
  // Looked up again by data object, since the rows are rebuilt by the load and pointers from
  // before it must not be used.
  TGAnimation* restoredPointer = FindRunningAnimation(pointer);
  ASSERT_NE(restoredPointer, nullptr);
  // The cursor's animation keeps its row but comes back inactive, ready for the cursor control to
  // start it.
  EXPECT_FALSE(Active(restoredPointer));
  TGAnimation* restored = FindRunningAnimation(requested);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(Frame(restored), 1);
  EXPECT_EQ(restored->GetInt(kActiveAnimationFieldElapsed), 30);
  EXPECT_EQ(LuaGlobal("started"), "0");
  game.RunFrame(69);
  EXPECT_EQ(Frame(restored), 1);
  game.RunFrame(1);
  EXPECT_EQ(Frame(restored), 2);
}

TEST_F(RunningAnimationsTest, StoredFramesAndRangesOutsideTheFramesAreMended) {
  const TNarravelleObject data = Animation("Five", 5, 0, 100);
  TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
  // Without this mark the animation would not be in the savegame, and there would be nothing to
  // find below.
  animation->SetStartedOnRequest(true);
  // Through the row's handler, as a script writes.
  animation->SetInt(kActiveAnimationFieldLastFrame, 9, kSetModeChanged);
  // The last frame counts from 1, so the five frames allow 1 to 5: 9 is brought down to 5, and a
  // first frame of 0 is raised to 1.
  EXPECT_EQ(animation->GetInt(kActiveAnimationFieldLastFrame), 5);
  animation->SetInt(kActiveAnimationFieldFirstFrame, 0, kSetModeChanged);
  EXPECT_EQ(animation->GetInt(kActiveAnimationFieldFirstFrame), 1);

  // The quiet mode goes past the handler, so the 7 stays in the row although the frames are 0 to
  // 4. Loading then turns it into -1, no frame, instead of using it as an index.
  animation->SetInt(kActiveAnimationFieldFrame, 7, kSetModeQuiet);
  ASSERT_TRUE(game.SaveAndLoadState());
  TGAnimation* restored = FindRunningAnimation(data);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(Frame(restored), -1);
}

TEST_F(RunningAnimationsTest, ExtremeStoredValuesNeitherOverflowNorHang) {
  const TNarravelleObject data = Animation("Wild", 3, 0, 0);
  struct TCase {
    int32_t first, last, frame, loops, count, mode;
  };
  // Limits at which ordinary sums no longer fit in 32 bits: one more than INT32_MAX, or the length
  // of a range from INT32_MIN to INT32_MAX. Signed overflow is undefined in C++. The other rows
  // add ranges that are reversed or lie beyond the three frames.
  const TCase cases[] = {
      {INT32_MIN, INT32_MAX, INT32_MAX, -7, INT32_MAX, 2},
      {INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN, 0, 0},
      {INT32_MIN, INT32_MIN, 0, 1, INT32_MIN, 1},
      {5, 9, INT32_MAX - 1, 3, 0, 2},
  };
  for (const TCase& c : cases) {
    Edit(data).SetInt(kAnimationFieldReplayMode, c.mode, kSetModeQuiet);
    TGAnimation* animation = StartAnimation(data, nullptr, false, 100);
    ASSERT_NE(animation, nullptr);
    // Written quietly, so that the handler does not correct them and the update itself has to cope
    // with them.
    animation->SetInt(kActiveAnimationFieldFirstFrame, c.first, kSetModeQuiet);
    animation->SetInt(kActiveAnimationFieldLastFrame, c.last, kSetModeQuiet);
    animation->SetInt(kActiveAnimationFieldFrame, c.frame, kSetModeQuiet);
    animation->SetInt(kActiveAnimationFieldLoopsLeft, c.loops, kSetModeQuiet);
    animation->SetInt(kActiveAnimationFieldRandomFrameCount, c.count, kSetModeQuiet);
    // No result is checked: the test passes when five updates, each with a draw, return. A search
    // for a random frame in an impossible range must therefore end as well.
    for (int i = 0; i < 5; ++i) {
      animation->Update();
      animation->Draw(1.0f, 0xFFFFFFFF, 0);
    }
    // Removes the row, so that the next case starts with a new one instead of getting this one
    // back with its wild values.
    StopAnimation(data);
  }
}

}  // namespace
