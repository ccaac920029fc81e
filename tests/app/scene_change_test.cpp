// Changing scenes: the scene-change effects with their sound fades, screen
// transitions and captures, the scene music, the order of the set-up, the
// switch between playable and menu scenes and the show operations.
#include "app/game_control.h"
#include "app/input_translator.h"
#include "graphics/gl_test_window.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/recording_sound.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_scene.h"
#include "world/g_text.h"
#include "world/running_animations.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {

// The game control of the scene-change tests: a chosen game size, and the
// operations that later parts of the player connect, recorded in order on
// one timeline that the tests' own watchers write to as well.
class TSceneChangeControl : public THGameControl {
 public:
  using THGameControl::THGameControl;

  // The factory that TTestGame is given. It returns the base type, so code that needs the recorder
  // casts back, which holds just for games built with this function.
  static std::unique_ptr<THGameControl> Make(std::unique_ptr<TSoundInterface> sound) {
    return std::make_unique<TSceneChangeControl>(std::move(sound));
  }

  // Writes the size held by the base class directly, so no window or project setting is needed to
  // get a small view.
  void SetGameSize(int32_t width, int32_t height) {
    m_gameWidth = width;
    m_gameHeight = height;
  }
  // Like the overrides that follow, it records the call and does not pass it on to the base class,
  // so the timeline holds the request and nothing happens to a real cursor.
  void SetCursorVisible(bool visible) override { events.push_back(visible ? "show cursor" : "hide cursor"); }
  // The key is an object id, and the last words tell whether it names a cursor or a command. Tests
  // count the complete text, so a wrong flag makes the count zero.
  void SelectCursor(bool active, int32_t key, bool byCursorId) override {
    events.push_back("select cursor " + std::to_string(key) + (active ? " active" : " inactive") +
                     (byCursorId ? " by cursor id" : " by command id"));
  }
  void StartLoadingScreen() override { events.push_back("start loading screen"); }
  void PaintLoadingScreen() override {
    // The loading screen is painted into a frame of its own.
    auto* renderer = dynamic_cast<TRecordingRenderer*>(GetGraphicsInterface());
    // If beginning a frame is the renderer's latest call, nothing has been painted into that frame
    // yet. With a renderer that does not record, the cast gives null and the plain text is used.
    const bool inFrame =
        renderer != nullptr && !renderer->Calls().empty() && renderer->Calls().back().kind == TRenderCall::eBeginFrame;
    events.push_back(inFrame ? "paint loading screen in a new frame" : "paint loading screen");
  }
  void StopLoadingScreen() override { events.push_back("stop loading screen"); }
  void PaintInterfaces() override { events.push_back("paint interfaces"); }
  void CenterOnCurrentCharacter() override { events.push_back("centre on character"); }
  void UpdateInterfaceLayout(bool, TGInterface*) override { events.push_back("lay out interfaces"); }
  void ScrollWithCharacter(const TNarravelleObject& character) override {
    events.push_back("scroll with " + character.GetName().ToStdString());
  }

  // Shared with TValueWatch, which appends its own entries; that is how a test can compare the
  // moment of a value's change with the control's operations.
  std::vector<std::string> events;
};

// Writes each change of a Values row to the control's timeline with the
// scene shown at that moment and whether a set-up runs.
class TValueWatch : public TEventHandlerInterface {
 public:
  // The value's row calls back into this object, and the control is kept by reference, so a watch
  // must be destroyed before the game it watches.
  TValueWatch(const TNarravelleObject& value, TSceneChangeControl& control) : m_value(value), m_control(control) {
    m_value.RegisterEventHandler(this, 1);
  }
  ~TValueWatch() override { m_value.UnregisterEventHandler(this); }
  void OnFieldChanged(int32_t, int32_t fieldId, TNarravelleObject*) override {
    // The row reports changes of its other fields too; those would add entries that no test
    // expects.
    if (fieldId != kValueFieldValue) {
      return;
    }
    // Read at the moment of the change, so the entry tells on which side of the scene switch an
    // action's part ran.
    const TNarravelleObject shown = m_control.GetGame()->GetGameObject().GetLinkedObject(kGameFieldCurrentScene);
    m_control.events.push_back(m_value.GetName().ToStdString() + " set in " + shown.GetName().ToStdString() +
                               (m_control.GetScene().IsInitializing() ? " while setting up" : ""));
  }

 private:
  TNarravelleObject m_value;
  TSceneChangeControl& m_control;
};

// A game with the playable scenes "Hall" (shown first) and "Garden", each
// with a 64 x 48 background and a tune of its own, in a 32 x 24 game.
class TSceneChangeWorld {
 public:
  // The initializers rely on the order of the members: Scene uses build, and build uses game, so
  // hall and garden must stay declared last.
  TSceneChangeWorld()
      : game(&TSceneChangeControl::Make),
        build(game.Game(), game.Directory().Path()),
        hall(Scene("Hall", 0x0000FF)),
        garden(Scene("Garden", 0x00FF00)) {
    // Half the size of the 64 x 48 backgrounds, which leaves 32 pixels of scrolling across and 24
    // down.
    Control().SetGameSize(32, 24);
  }
  // Running actions and animations are reached through free functions and would outlast this
  // object. The body runs before the members are destroyed, so they are cleared while the game
  // they refer to still exists.
  ~TSceneChangeWorld() {
    ClearRunningActions();
    ClearRunningAnimations();
  }

  // The cast holds because the constructor hands TSceneChangeControl::Make to the game.
  TSceneChangeControl& Control() { return static_cast<TSceneChangeControl&>(game.Control()); }
  THScene& Shown() { return game.Control().GetScene(); }
  TNarravelleObject GameRecord() { return game.Game().GetGameObject(); }

  TNarravelleObject Scene(const wxString& name, uint32_t colour) {
    TNarravelleObject scene = build.Scene(name);
    scene.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture(name, 64, 48, colour))), kSetModeQuiet);
    // The tune's file is named after the scene, which lets Heard answer with names such as
    // "HallTune".
    scene.SetPath(kSceneFieldMusic, wxFileName(Tune(name + "Tune")), kSetModeQuiet);
    scene.SetInt(kSceneFieldMusicVolume, 80, kSetModeQuiet);
    return scene;
  }
  // Any existing file plays as music for the recording sound.
  wxString Tune(const wxString& name) { return build.Picture(name, 1, 1, 0); }
  // Stores the effect in the game's row, where the next ShowScene with a change finds it; nothing
  // is started here.
  void SetEffect(int32_t effect, int32_t duration) {
    GameRecord().SetInt(kGameFieldSceneChangeEffect, effect, kSetModeQuiet);
    GameRecord().SetInt(kGameFieldSceneChangeDuration, duration, kSetModeQuiet);
  }
  // Empties the three logs of calls. The sounds and the play requests are kept, so a test that
  // counts new requests must note their number first.
  void ClearRecords() {
    game.Renderer().ClearCalls();
    game.Sound().ClearFadeCalls();
    Control().events.clear();
  }
  std::vector<std::string> Transitions() {
    std::vector<std::string> texts;
    for (const TRenderCall& call : game.Renderer().Calls()) {
      if (call.kind == TRenderCall::eTransition) {
        texts.push_back(call.ToString());
      }
    }
    return texts;
  }
  int32_t CountCalls(TRenderCall::TKind kind) {
    return int32_t(std::count_if(game.Renderer().Calls().begin(), game.Renderer().Calls().end(),
                                 [kind](const TRenderCall& call) { return call.kind == kind; }));
  }
  int32_t CountEvents(const std::string& event) {
    return int32_t(std::count(Control().events.begin(), Control().events.end(), event));
  }
  // The tunes that are heard: playing streams that are not muted.
  std::vector<std::string> Heard() {
    // Looks at the state of the sounds now and not at past calls: a tune that was faded out or
    // muted is missing even if its sound object still exists.
    std::vector<std::string> names;
    for (const TRecordedSound& sound : game.Sound().GetSounds()) {
      if (sound.streamPlaying && !sound.muted) {
        names.push_back(wxFileName(sound.name).GetName().ToStdString());
      }
    }
    return names;
  }
  // An action of the scene with the execution type.
  TNarravelleObject SceneAction(const TNarravelleObject& scene, const wxString& name, int32_t executionType) {
    return build.Action(scene, name, executionType);
  }
  // The values in these tests start at 0, so the part really changes the row and a TValueWatch on
  // it writes an entry.
  void SetValuePart(const TNarravelleObject& action, const TNarravelleObject& value) {
    build.Part(action, kPartSetValue, {.object1 = value, .int1 = 0, .int2 = 1});
  }
  void WaitPart(const TNarravelleObject& action, int32_t ms) { build.Part(action, kPartWait, {.int1 = ms}); }

  // Declared first so that it is built before and destroyed after the builder and the rows that
  // depend on it.
  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject hall, garden;
};

// Each case changes from the hall to the garden and compares the sound fades, the screen
// transitions and the captures with its row of the table. The screen and the sound may follow
// different effects: both shifts fade the sound like a cross-fade (4), and the circle uses the
// sound fades 2 and 1 beside the transitions 8 and 9.
TEST(SceneChange, EachEffectRunsItsFadesTransitionsAndCapturesAndStartsTheNewMusic) {
  struct TCase {
    const char* name;
    // Effects 3 and 7 run in two halves, one before and one after the switch. The numbers 8, 9 and
    // the damaged -1 reach both the renderer and the sound unchanged.
    int32_t effect;
    // Halves are whole milliseconds: 1001 / 2 gives 500 for each, and the odd millisecond is
    // dropped.
    int32_t duration;
    // Without a transition no screen effect runs, but the sound is still faded. The fade out is
    // then given 0 ms, as there is no transition for it to accompany, while the fade in and the
    // cross-fade keep their 1000 ms.
    bool transition;
    // How many captures succeed: -1 sets no limit, 0 makes the capture of the old screen fail and
    // 1 lets that one succeed and fails the new screen's.
    int32_t capturesLeft;
    // The sound calls in order. A FinishFade comes first in each case, so a fade left from an
    // earlier change is completed before a new one starts.
    std::vector<std::string> fades;
    // "screens" marks a transition that mixes two captured pictures. If either capture failed the
    // list is empty, because the change then happens without the effect.
    std::vector<std::string> transitions;
    // Counts attempts and not successes, so it stays 2 in the cases where a capture fails.
    int32_t captures;
    // False for the two shifts, the cases where the interfaces are not painted during the change.
    bool interfacesPainted;
    // False where effect 2 is used: the old tune fades out and the new one starts at its full
    // volume. Effect 3 ends with a fade in, so there the new tune fades in too.
    bool musicFadesIn;
  } cases[] = {
      {"no effect", 0, 1000, true, -1, {"FinishFade", "StartFade(0, 1000, marked)", "FinishFade"}, {}, 0, true, true},
      {"fade in without transition",
       1,
       1000,
       false,
       -1,
       {"FinishFade", "StartFade(1, 1000, marked)", "FinishFade"},
       {},
       0,
       true,
       true},
      {"fade in",
       1,
       1000,
       true,
       -1,
       {"FinishFade", "FinishFade", "StartFade(1, 1000, marked)", "FinishFade"},
       {"Transition(1, 1000)"},
       0,
       true,
       true},
      {"fade out",
       2,
       1000,
       true,
       -1,
       {"FinishFade", "StartFade(2, 1000, marked)", "FinishFade", "FinishFade"},
       {"Transition(2, 1000)"},
       0,
       true,
       false},
      {"fade out without transition",
       2,
       1000,
       false,
       -1,
       {"FinishFade", "StartFade(2, 0, marked)", "FinishFade"},
       {},
       0,
       true,
       false},
      {"fade out and in on odd halves",
       3,
       1001,
       true,
       -1,
       {"FinishFade", "StartFade(2, 500, marked)", "FinishFade", "StartFade(1, 500, marked)", "FinishFade"},
       {"Transition(2, 500)", "Transition(1, 500)"},
       0,
       true,
       true},
      {"cross-fade",
       4,
       1000,
       true,
       -1,
       {"FinishFade", "FinishFade", "StartFade(4, 1000, marked)", "FinishFade"},
       {"Transition(4, 1000, screens)"},
       2,
       true,
       true},
      {"cross-fade without transition",
       4,
       1000,
       false,
       -1,
       {"FinishFade", "StartFade(4, 1000, marked)", "FinishFade"},
       {},
       0,
       true,
       true},
      {"cross-fade, old screen not captured",
       4,
       1000,
       true,
       0,
       {"FinishFade", "FinishFade", "StartFade(4, 1000, marked)", "FinishFade"},
       {},
       2,
       true,
       true},
      {"cross-fade, new screen not captured",
       4,
       1000,
       true,
       1,
       {"FinishFade", "FinishFade", "StartFade(4, 1000, marked)", "FinishFade"},
       {},
       2,
       true,
       true},
      {"shift left",
       5,
       1000,
       true,
       -1,
       {"FinishFade", "FinishFade", "StartFade(4, 1000, marked)", "FinishFade"},
       {"Transition(5, 1000, screens)"},
       2,
       false,
       true},
      {"shift right",
       6,
       800,
       true,
       -1,
       {"FinishFade", "FinishFade", "StartFade(4, 800, marked)", "FinishFade"},
       {"Transition(6, 800, screens)"},
       2,
       false,
       true},
      {"circle",
       7,
       1000,
       true,
       -1,
       {"FinishFade", "StartFade(2, 500, marked)", "FinishFade", "StartFade(1, 500, marked)", "FinishFade"},
       {"Transition(8, 500)", "Transition(9, 500)"},
       0,
       true,
       true},
      {"renderer's own effect 8",
       8,
       1000,
       true,
       -1,
       {"FinishFade", "FinishFade", "StartFade(8, 1000, marked)", "FinishFade"},
       {"Transition(8, 1000, screens)"},
       2,
       true,
       true},
      {"renderer's own effect 9",
       9,
       1000,
       true,
       -1,
       {"FinishFade", "FinishFade", "StartFade(9, 1000, marked)", "FinishFade"},
       {"Transition(9, 1000, screens)"},
       2,
       true,
       true},
      {"damaged effect",
       -1,
       1000,
       true,
       -1,
       {"FinishFade", "FinishFade", "StartFade(-1, 1000, marked)", "FinishFade"},
       {"Transition(-1, 1000, screens)"},
       2,
       true,
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so that neither the sounds nor the limit on captures carries over
    // to the next.
    TSceneChangeWorld world;
    // Shown before the effect and the logs are set, so that the first scene's own music and
    // painting stay out of the comparison.
    world.Shown().ShowScene(world.hall, false);
    ASSERT_EQ(world.Heard(), std::vector<std::string>{"HallTune"});
    world.game.Renderer().SetCapturesLeft(c.capturesLeft);
    world.SetEffect(c.effect, c.duration);
    world.ClearRecords();
    // ClearRecords keeps the play requests, so the hall's tune is still among them and the
    // garden's must be exactly one more.
    const size_t playedBefore = world.game.Sound().GetPlayRequests().size();

    world.Shown().ShowScene(world.garden, c.transition);

    EXPECT_EQ(world.game.Sound().GetFadeCalls(), c.fades);
    EXPECT_EQ(world.Transitions(), c.transitions);
    EXPECT_EQ(world.CountCalls(TRenderCall::eCaptureScreenTextures), c.captures);
    EXPECT_EQ(world.CountEvents("paint interfaces"), c.interfacesPainted ? 1 : 0);
    const std::vector<TPlayRequest> played = world.game.Sound().GetPlayRequests();
    // Asserted, not just expected, as the lines below read the last request.
    ASSERT_EQ(played.size(), playedBefore + 1);
    EXPECT_EQ(wxFileName(played.back().file).GetName(), "GardenTune");
    EXPECT_TRUE(played.back().loop);
    EXPECT_EQ(played.back().fadeIn, c.musicFadesIn);
    // Every fade is complete: only the new tune is heard.
    EXPECT_EQ(world.Heard(), std::vector<std::string>{"GardenTune"});
    EXPECT_EQ(world.GameRecord().GetLinkedObject(kGameFieldCurrentScene), world.garden);
    EXPECT_FALSE(world.Shown().IsInitializing());
  }
}

TEST(SceneChange, ADamagedDurationIsCutToAMinuteWithAWarning) {
  TLogCapture log;
  TSceneChangeWorld world;
  world.Shown().ShowScene(world.hall, false);
  // Effect 3 has two halves, so the limit shows twice: 60000 / 2 = 30000 ms each.
  world.SetEffect(3, 2147483647);
  world.ClearRecords();
  const int64_t start = world.game.Clock().Now();
  world.Shown().ShowScene(world.garden, true);
  EXPECT_EQ(world.Transitions(), (std::vector<std::string>{"Transition(2, 30000)", "Transition(1, 30000)"}));
  // The clock moves in whole frames, so each of the two transitions may overrun its 30000 ms by up
  // to one frame.
  EXPECT_LE(world.game.Clock().Now() - start, 60000 + 2 * TTestGame::kTransitionFrameMs);
  EXPECT_EQ(log.Warnings(),
            std::vector<std::string>{"The scene-change effect's duration of 2147483647 ms is too long; it lasts "
                                     "60000 ms."});
}

// The old tune must survive the change as the same sound, whether the garden names the same file
// or is told to continue the music.
TEST(SceneChange, TheSameTuneOrAContinuedOnePlaysOnWithoutARestart) {
  struct TCase {
    const char* name;
    int32_t effect;
    bool sameTune;
    bool continueMusic;
  } cases[] = {
      {"same tune, cross-fade", 4, true, false},      {"same tune, fade out", 2, true, false},
      {"continued tune, cross-fade", 4, false, true}, {"continued tune, fade out", 2, false, true},
      {"continued tune, no effect", 0, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSceneChangeWorld world;
    if (c.sameTune) {
      world.garden.SetPath(kSceneFieldMusic, world.hall.GetPath(kSceneFieldMusic), kSetModeQuiet);
    }
    // In these cases the garden keeps its own tune in its row; hearing "HallTune" afterwards shows
    // that the flag outweighs it.
    world.garden.SetBool(kSceneFieldContinueMusic, c.continueMusic, kSetModeQuiet);
    world.game.Renderer().SetCapturesLeft(-1);
    world.Shown().ShowScene(world.hall, false);
    const std::vector<TRecordedSound> before = world.game.Sound().GetSounds();
    ASSERT_EQ(before.size(), 1u);
    world.SetEffect(c.effect, 1000);

    world.Shown().ShowScene(world.garden, true);

    EXPECT_EQ(world.Heard(), std::vector<std::string>{"HallTune"});
    const std::vector<TRecordedSound> after = world.game.Sound().GetSounds();
    ASSERT_EQ(after.size(), 1u);
    // An equal serial means the same sound object, and a single "play" among its calls means it
    // was not stopped and started again. The name alone would also match a restarted tune.
    EXPECT_EQ(after[0].serial, before[0].serial);
    EXPECT_EQ(std::count(after[0].calls.begin(), after[0].calls.end(), "play"), 1);
  }
}

TEST(SceneChange, EndActionsRunBeforeTheChangeAndBeginningActionsAfterTheAnimationsStep) {
  TSceneChangeWorld world;
  TSceneChangeControl& control = world.Control();
  const TNarravelleObject left = world.build.Value(world.hall, "Left", 0);
  const TNarravelleObject leftLater = world.build.Value(world.hall, "LeftLater", 0);
  const TNarravelleObject arrived = world.build.Value(world.garden, "Arrived", 0);
  // Declared after the world, so the watches unregister themselves before the rows and the control
  // go away.
  TValueWatch leftWatch(left, control), laterWatch(leftLater, control), arrivedWatch(arrived, control);
  // The old scene's end action waits between its two parts; only its first
  // part runs in the set-up.
  const TNarravelleObject leaving = world.SceneAction(world.hall, "Leaving", eAtEndOfScene);
  world.SetValuePart(leaving, left);
  world.WaitPart(leaving, 100);
  world.SetValuePart(leaving, leftLater);
  // Belongs to the scene being left but has the other execution type, so it must be absent from
  // the running actions after the change.
  world.SceneAction(world.hall, "Not at the end", eAtBeginningOfScene);
  const TNarravelleObject arriving = world.SceneAction(world.garden, "Arriving", eAtBeginningOfScene);
  world.SetValuePart(arriving, arrived);
  // Keeps the action running, so that it can still be found in the list after the set-up and after
  // the two later frames.
  world.WaitPart(arriving, 1000);
  // An animation that has shown one of its two frames ends at the set-up's step of
  // the running animations, whose end action then runs before the
  // beginning action.
  const TNarravelleObject lantern = world.build.Object(world.garden, "Lantern");
  TNarravelleObject glow = world.build.Animation(lantern, kObjectFieldAnimations, "Glow", {0xFF, 0xFE}, 1, 1);
  // With one loop and no delay, two steps end the animation: the test makes the first one itself
  // and leaves the second to the scene's set-up.
  glow.SetInt(kAnimationFieldLoops, 1, kSetModeQuiet);
  glow.SetInt(kAnimationFieldFrameDelay, 0, kSetModeQuiet);
  world.build.SetEndAction(glow, world.build.Action(lantern, "Glowed"));
  world.Shown().ShowScene(world.hall, false);
  ASSERT_NE(StartAnimation(glow, nullptr, false, 100), nullptr);
  // Shows the first of the two frames. Without this step the set-up's single step would not reach
  // the end and "Glowed" would not start.
  UpdateRunningAnimations();
  // Gives the control a character to follow, which is what the last entry of the timeline, "scroll
  // with Guide", comes from.
  world.GameRecord().SetLink(kGameFieldFollowedCharacter, world.build.Character("Guide"), false);
  world.ClearRecords();

  world.Shown().ShowScene(world.garden, false);

  // The end action still sees the hall as the current scene, although the set-up has begun and the
  // loading screen is painted. The view and the interfaces are arranged before the beginning
  // action runs, and the cursor returns after the loading screen has stopped.
  EXPECT_EQ(control.events, (std::vector<std::string>{
                                "hide cursor",
                                "start loading screen",
                                "paint loading screen in a new frame",
                                "Left set in Hall while setting up",
                                "centre on character",
                                "lay out interfaces",
                                "Arrived set in Garden while setting up",
                                "paint interfaces",
                                "stop loading screen",
                                "show cursor",
                                "scroll with Guide",
                            }));
  // The order is that of starting: the old scene's end action, then the end action of the
  // animation, then the new scene's beginning action.
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"Leaving", "Glowed", "Arriving"}));
  // The second value waits behind the 100 ms, which the set-up does not sit out.
  EXPECT_EQ(leftLater.GetInt(kValueFieldValue), 0);

  // The end action goes on as any running action once its wait is over.
  control.events.clear();
  // After 50 ms the wait of 100 ms is still on; the next frame brings the total to 110 ms and lets
  // the second part run. By then the garden is shown and no set-up runs, so the entry lacks "while
  // setting up".
  world.game.RunFrame(50);
  world.game.RunFrame(60);
  EXPECT_EQ(control.events, std::vector<std::string>{"LeftLater set in Garden"});
  // The other two actions have finished, while the wait of 1000 ms holds "Arriving".
  EXPECT_EQ(RunningActionNames(), std::vector<std::string>{"Arriving"});
}

TEST(SceneChange, TheCursorShowsAgainOnlyWhenTheGameDoesNotHideIt) {
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden" : "shown");
    TSceneChangeWorld world;
    world.GameRecord().SetBool(kGameFieldCursorHidden, hidden, kSetModeQuiet);
    world.Shown().ShowScene(world.hall, false);
    std::vector<std::string> cursor;
    for (const std::string& event : world.Control().events) {
      // An entry that selects a cursor would pass this filter too, so the pair below also shows
      // that this change selects none.
      if (event.find("cursor") != std::string::npos && event.find("centre") == std::string::npos) {
        cursor.push_back(event);
      }
    }
    // The set-up hides the cursor whatever the setting; the second entry is the one that follows
    // the game's row.
    EXPECT_EQ(cursor, (std::vector<std::string>{"hide cursor", hidden ? "hide cursor" : "show cursor"}));
  }
}

// The main loop's input as it reaches the game control.
class TRecordingInput : public TInputTarget {
 public:
  // Stands in for the main loop's target but keeps the real control, whose request to discard a
  // click is what this test is about.
  explicit TRecordingInput(TGameControl& control) : m_control(control) {}
  void HandleKey(int32_t, int32_t, int32_t) override {}
  void HandleKeyRelease(int32_t, int32_t, int32_t) override {}
  void SetPaused(bool) override {}
  void WarpMouse(const TPoint&) override {}
  // Keeps the codes and drops the positions, which do not matter here.
  void HandleMouseEvent(int32_t code, const TPoint&) override { codes.push_back(code); }
  // Asks the real control instead of answering itself, so a discard requested by ShowScene reaches
  // the translator when it delivers.
  bool TakeDiscardMouseEvent() override { return m_control.TakeDiscardMouseEvent(); }

  std::vector<int32_t> codes;

 private:
  TGameControl& m_control;
};

TEST(SceneChange, AClickPendingInTheFrameOfTheChangeIsDropped) {
  TSceneChangeWorld world;
  world.Shown().ShowScene(world.hall, false);
  TInputTranslator translator;
  translator.SetHoldTime(500);
  TRecordingInput input(world.game.Control());
  // Uses up the discard that showing the hall has left behind; otherwise it could swallow the
  // click meant for the second change.
  translator.DeliverMouseEvents(input);  // the first scene's frame
  input.codes.clear();
  // Hands a press and a release to the translator without delivering them, so the click is pending
  // until DeliverMouseEvents is called.
  auto click = [&] {
    TInputEvent event;
    event.type = TInputEvent::kButtonDown;
    event.button = 1;
    translator.HandleEvent(event, input);
    event.type = TInputEvent::kButtonUp;
    translator.HandleEvent(event, input);
  };

  click();
  world.Shown().ShowScene(world.garden, false);
  translator.DeliverMouseEvents(input);
  // The movement is still delivered; what the change drops is the button.
  EXPECT_EQ(input.codes, std::vector<int32_t>{eEvtMouseMove});

  input.codes.clear();
  world.game.Clock().Advance(1000);  // no double click
  click();
  translator.DeliverMouseEvents(input);
  // The same click now arrives, so the discard lasted for one delivery and did not stay switched
  // on.
  EXPECT_EQ(input.codes, (std::vector<int32_t>{eEvtMouseMove, eEvtMouseLeftButtonUp}));
}

// Playable scenes "Hall" and "Garden" and menu scenes "Journal" and
// "Options", each larger than the game, with a running action, a running
// animation, a text and a dialog.
class MenuSceneTest : public ::testing::Test {
 protected:
  MenuSceneTest()
      : journal(world.Scene("Journal", 0xFF0000)),
        options(world.Scene("Options", 0xFFFF00)),
        busy(world.build.Action(world.GameRecord(), "Busy")),
        cursor(AddRecord(world.game.Game(), kTableCursors, world.GameRecord(), kGameFieldCursors, "Quill")) {
    // The loop works on copies, and each copy stands for the same row as its original, so the flag
    // reaches both menu scenes.
    for (TNarravelleObject menu : {journal, options}) {
      menu.SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
    }
    journal.SetLink(kSceneFieldMenuCursor, cursor, false);
    // Long enough to keep the action in the list for as long as the tests need it; the test of the
    // time in menus is the one that waits it out.
    world.WaitPart(busy, 5000);
    const TNarravelleObject lamp = world.build.Object(world.hall, "Lamp");
    glow = world.build.Animation(lamp, kObjectFieldAnimations, "Glow", {0xFF, 0xFE}, 1, 1);
    glow.SetInt(kAnimationFieldLoops, 0, kSetModeQuiet);
    const TNarravelleObject host = world.build.Character("Host");
    talk = world.build.Dialog(host, "Chat");
    world.build.DialogPart(talk, "Hello");
    note = world.build.Text(lamp, kObjectFieldNameText, "Note");
  }
  // Runs before the world is destroyed, so the texts are removed while the control and the rows
  // they show still exist.
  ~MenuSceneTest() override { world.game.Control().ClearAllTexts(); }

  THScene& Shown() { return world.Shown(); }
  TGameControl& Control() { return world.game.Control(); }
  TNarravelleObject Interrupted() { return world.GameRecord().GetLinkedObject(kGameFieldInterruptedDialog); }
  // Playing in the hall: the action waits, the animation runs, a text and
  // the dialog are shown and the view is scrolled.
  void PlayInTheHall() {
    Shown().ShowScene(world.hall, false);
    ASSERT_NE(StartAction(busy), nullptr);
    // Starting does not yet run the parts; this call brings the action to its wait, which counts
    // from here.
    ProcessRunningActions();
    ASSERT_NE(StartAnimation(glow, nullptr, false, 100), nullptr);
    Control().ShowBackgroundText(note, nullptr, 0, TNarravelleObject(), TPoint(1, 1));
    Control().StartDialog(talk);
    ASSERT_EQ(Control().GetDialog(), talk);
    // Within the range the sizes allow, 32 across and 24 down, and different on each axis so that
    // swapped coordinates would be noticed.
    Shown().SetScrollX(10.0f);
    Shown().SetScrollY(8.0f);
  }
  // Answers for the action and checks that the animation and the text agree. It may be called just
  // after PlayInTheHall, since it takes the first action and text and the running animation
  // without looking whether they exist.
  bool Suspended() {
    const bool action = GetRunningActions().front()->IsSuspended();
    const bool animation = FindRunningAnimation(glow)->IsSuspended();
    const bool text = Control().GetBackgroundTexts().front()->IsSuspended();
    EXPECT_EQ(action, animation);
    EXPECT_EQ(action, text);
    return action;
  }

  TSceneChangeWorld world;
  TNarravelleObject journal, options, busy, cursor, glow, talk, note;
};

TEST_F(MenuSceneTest, AMenuOverThePlayableSceneSuspendsItOnceAndTheReturnResumesIt) {
  PlayInTheHall();
  world.ClearRecords();

  Shown().ShowScene(journal, false);
  EXPECT_TRUE(Control().IsMenuActive());
  EXPECT_TRUE(Suspended());
  EXPECT_EQ(world.CountCalls(TRenderCall::eCaptureScreen), 1);
  // The open dialog has moved from the control to the link in the game's row, which keeps it until
  // the playable scene returns.
  EXPECT_EQ(Interrupted(), talk);
  EXPECT_TRUE(Control().GetDialog().IsEmpty());
  // The current scene is now the journal; the hall is remembered separately as the scene to go
  // back to.
  EXPECT_EQ(Shown().GetPlayableScene(), world.hall);
  // No loading screen for a menu; its own cursor by cursor id.
  EXPECT_EQ(world.CountEvents("start loading screen"), 0);
  EXPECT_EQ(world.CountEvents("select cursor " + std::to_string(cursor.GetId().objectId) + " inactive by cursor id"),
            1);

  // A menu over the menu: nothing more is suspended, captured or saved.
  Shown().SetScrollX(5.0f);
  Shown().SetScrollY(5.0f);
  world.ClearRecords();
  Shown().ShowScene(options, false);
  EXPECT_TRUE(Suspended());
  // The picture taken when the first menu opened stays in use: it is neither replaced nor released
  // while one menu follows another.
  EXPECT_EQ(world.CountCalls(TRenderCall::eCaptureScreen), 0);
  EXPECT_EQ(world.CountCalls(TRenderCall::eReleaseCapturedPicture), 0);
  EXPECT_EQ(Interrupted(), talk);

  // Back in the playable scene: resumed, at the first saved position, with
  // the dialog again.
  world.ClearRecords();
  Shown().ShowScene(world.hall, false);
  EXPECT_FALSE(Control().IsMenuActive());
  EXPECT_FALSE(Suspended());
  // The position from before the first menu. Had the step from journal to options saved again, the
  // view would return to (5, 5), which was set in between.
  EXPECT_EQ(Shown().GetScrollPosition(), TPoint(10, 8));
  // Centring would overwrite the position that was just restored.
  EXPECT_EQ(world.CountEvents("centre on character"), 0);
  EXPECT_EQ(world.CountCalls(TRenderCall::eReleaseCapturedPicture), 1);
  EXPECT_EQ(Control().GetDialog(), talk);
  EXPECT_TRUE(Interrupted().IsEmpty());
  EXPECT_EQ(world.CountEvents("start loading screen"), 1);

  // Between playable scenes the view is centred on the character.
  world.ClearRecords();
  Shown().ShowScene(world.garden, false);
  EXPECT_EQ(world.CountEvents("centre on character"), 1);
  // The picture was released on the return to the hall, so a change between playable scenes has
  // none left to release.
  EXPECT_EQ(world.CountCalls(TRenderCall::eReleaseCapturedPicture), 0);
}

TEST_F(MenuSceneTest, TheFirstSceneResumesWhenPlayableAndSuspendsNothingWhenAMenu) {
  // A savegame's state before the first scene: a suspended action and an
  // interrupted dialog.
  ASSERT_NE(StartAction(busy), nullptr);
  // Suspended by hand, as no scene has been shown that a menu could interrupt.
  SuspendRunningActions();
  world.GameRecord().SetLink(kGameFieldInterruptedDialog, talk, false);

  Shown().ShowScene(journal, false);
  EXPECT_TRUE(GetRunningActions().front()->IsSuspended());
  // Captured all the same: no scene shown counts as a playable one.
  EXPECT_EQ(world.CountCalls(TRenderCall::eCaptureScreen), 1);
  // No dialog is open at this point, so storing the current one as the interrupted one would have
  // replaced this link with an empty object.
  EXPECT_EQ(Interrupted(), talk);

  Shown().ShowScene(world.hall, false);
  // The return resumes the action although no menu of this session suspended it: what counts is
  // that the scene is playable.
  EXPECT_FALSE(GetRunningActions().front()->IsSuspended());
  EXPECT_EQ(Control().GetDialog(), talk);
  EXPECT_TRUE(Interrupted().IsEmpty());
  EXPECT_EQ(world.CountCalls(TRenderCall::eReleaseCapturedPicture), 1);
}

TEST_F(MenuSceneTest, TheActiveCommandsCursorComesBackOnAPlayableScene) {
  const TNarravelleObject verbs = world.build.Interface("Verbs");
  const TNarravelleObject look = world.build.Button(verbs, "Look");
  world.GameRecord().SetLink(kGameFieldActiveCommand, look, false);
  Shown().ShowScene(world.hall, false);
  // Chosen by command id, as the key is the button's object id and not that of a cursor row.
  EXPECT_EQ(world.CountEvents("select cursor " + std::to_string(look.GetId().objectId) + " inactive by command id"), 1);
}

TEST_F(MenuSceneTest, TimeInMenusCountsNeitherForAWaitNorForACharactersFade) {
  const TNarravelleObject row = world.build.Character("Walker");
  auto made = std::make_unique<THCharacter>(row, world.hall);
  // Taken before the pointer is moved; the object stays where it is when the control takes
  // ownership, so the reference holds.
  THCharacter& walker = *made;
  Control().AddCharacter(std::move(made));
  walker.ApplyData();
  walker.PlaceInScene(world.hall, TPoint(10, 10), 270);
  PlayInTheHall();
  TNarravelleObject character = row;
  character.SetInt(kCharacterFieldFadeTime, 1000, kSetModeQuiet);
  // Written last and with notice, because this change starts the fade; the time of 1000 ms has to
  // be in the row by then.
  character.SetInt(kCharacterFieldFadeTarget, 0, kSetModeChanged);
  world.game.Clock().Advance(400);

  // 60 s in two menus, one opened over the other.
  Shown().ShowScene(journal, false);
  world.game.Clock().Advance(30000);
  Shown().ShowScene(options, false);
  world.game.Clock().Advance(30000);
  Shown().ShowScene(world.hall, false);

  // Together with the 400 ms before the menus this makes 500 of the fade's 1000 ms, so the alpha
  // has gone halfway from 1 to 0. Taking off the 30 s of one menu twice, or not at all, would miss
  // this value.
  world.game.Clock().Advance(100);
  walker.UpdateFade();
  EXPECT_NEAR(walker.GetAlpha(), 0.5f, 1e-5f);
  // The action's 5 s wait has run for half a second.
  ProcessRunningActions();
  // Had the 60 s in the menus counted, the wait of 5 s would be long over and the list empty.
  EXPECT_EQ(RunningActionNames(), std::vector<std::string>{"Busy"});
  // 500 + 4600 = 5100 ms, just past the wait of 5000 ms, so a wait that began anew after the menus
  // would still be running.
  world.game.Clock().Advance(4600);
  ProcessRunningActions();
  EXPECT_TRUE(RunningActionNames().empty());
}

TEST(SceneChange, AtAnObjectTheCharacterFacesAwayFromItOrKeepsItsDirection) {
  struct TCase {
    const char* name;
    // A direction in degrees, or -1 for an object that has none.
    int32_t objectDirection;
    // A value other than -1 wins over the object's direction and is used as it is, not turned
    // round.
    int32_t direction;
    // Turning away adds half a turn and wraps at 360: 90 gives 270, and 270 gives 450 - 360 = 90.
    // With -1 for both, the 45 from the placing in the hall remains.
    int32_t expected;
  } cases[] = {
      {"turned away from the object", 90, -1, 270},
      {"turned away past a full turn", 270, -1, 90},
      {"a given direction", 90, 180, 180},
      {"no direction anywhere", -1, -1, 45},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSceneChangeWorld world;
    const TNarravelleObject row = world.build.Character("Visitor");
    auto made = std::make_unique<THCharacter>(row, world.hall);
    THCharacter& visitor = *made;
    world.game.Control().AddCharacter(std::move(made));
    visitor.ApplyData();
    visitor.PlaceInScene(world.hall, TPoint(5, 5), 45);
    // The call below names no character, so the one that is moved is found through this link.
    world.GameRecord().SetLink(kGameFieldCurrentCharacter, row, false);
    world.Shown().ShowScene(world.hall, false);
    TNarravelleObject gate = world.build.Object(world.garden, "Gate");
    gate.SetPoint(kObjectFieldPosition, TPoint(20, 30), kSetModeQuiet);
    gate.SetInt(kObjectFieldDirection, c.objectDirection, kSetModeQuiet);

    // The scene to show comes from the gate, which belongs to the garden; the character is put at
    // the gate's position there.
    world.Shown().ShowSceneAtObject(TNarravelleObject(), gate, false, c.direction);

    EXPECT_EQ(world.GameRecord().GetLinkedObject(kGameFieldCurrentScene), world.garden);
    EXPECT_EQ(visitor.GetLinkedObject(kCharacterFieldScene), world.garden);
    EXPECT_EQ(visitor.GetPosition(), TPoint(20, 30));
    EXPECT_EQ(visitor.GetInt(kCharacterFieldDirection), c.expected);
    // The new scene's row changes reach the scene control.
    world.garden.SetInt(kSceneFieldBrightness, 40, kSetModeChanged);
    // The row holds percent and the scene control a fraction, so 40 becomes 0.4.
    EXPECT_FLOAT_EQ(world.Shown().GetBrightness(), 0.4f);
  }
  // An object without a scene changes nothing.
  TSceneChangeWorld world;
  world.Shown().ShowScene(world.hall, false);
  world.ClearRecords();
  world.Shown().ShowSceneAtObject(TNarravelleObject(), TNarravelleObject(), true, -1);
  EXPECT_EQ(world.GameRecord().GetLinkedObject(kGameFieldCurrentScene), world.hall);
  // Not even the cursor is hidden, so the call returns before any set-up begins.
  EXPECT_TRUE(world.Control().events.empty());
}

// The scene change on the OpenGL renderer: every frame's end (the swap,
// which never swaps) advances the test game's clock by half the effect.
constexpr int32_t kGLEffectMs = 200;
// A global because the renderer takes a plain function as its callback, which has no place for an
// object.
TManualClock* g_glClock = nullptr;

void AdvanceHalfTheEffect() {
  // The renderer is made before the game, so the callback may be called while there is no clock
  // yet, and again after the test has let go of it.
  if (g_glClock != nullptr) {
    g_glClock->Advance(kGLEffectMs / 2);
  }
}

class SceneChangeGLTest : public GLTest {};

TEST_F(SceneChangeGLTest, ACrossFadeBetweenTwoScenesMixesThemAndEndsOnTheNewOne) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight), false, false, 0, 0, nullptr, AdvanceHalfTheEffect);
  {
    // The block ends the game before the log is checked and while the renderer still exists, so
    // errors from taking the game down are caught too.
    TTestGame game(&TSceneChangeControl::Make);
    g_glClock = &game.Clock();
    // The test game installs its recording renderer; this test paints for real.
    SetGraphicsInterface(m_renderer.get());
    // The game gets the size of the window, so a picture's pixel is a window's pixel and the
    // corners can be compared directly.
    static_cast<TSceneChangeControl&>(game.Control()).SetGameSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight);
    TProjectBuilder build(game.Game(), game.Directory().Path());
    TNarravelleObject red = build.Scene("Red");
    TNarravelleObject blue = build.Scene("Blue");
    red.SetSprite(kSceneFieldBackground,
                  TSprite(wxFileName(build.Picture("Red", TGLTestWindow::kWidth, TGLTestWindow::kHeight, 0x0000FF))),
                  kSetModeQuiet);
    blue.SetSprite(kSceneFieldBackground,
                   TSprite(wxFileName(build.Picture("Blue", TGLTestWindow::kWidth, TGLTestWindow::kHeight, 0xFF0000))),
                   kSetModeQuiet);
    // At full brightness the scenes are painted in their own colours, which the exact comparisons
    // with 255 depend on.
    for (TNarravelleObject scene : {red, blue}) {
      scene.SetInt(kSceneFieldBrightness, 100, kSetModeQuiet);
    }
    game.Game().GetGameObject().SetInt(kGameFieldSceneChangeEffect, 4, kSetModeQuiet);
    game.Game().GetGameObject().SetInt(kGameFieldSceneChangeDuration, kGLEffectMs, kSetModeQuiet);
    THScene& scene = game.Control().GetScene();
    scene.ShowScene(red, false);
    game.RunFrame(0);
    // The picture was made with 0x0000FF and reads back as full red: the lowest byte of the colour
    // is red and the highest is blue.
    ASSERT_EQ(WindowPixel(320, 200), (TRGB{255, 0, 0}));

    scene.ShowScene(blue, true);
    // The effect's last frame, at half its time, shows both scenes evenly.
    for (TPoint at : {TPoint(0, 0), TPoint(320, 200), TPoint(639, 399)}) {
      // No frame has been painted since ShowScene returned, so the window still holds the effect's
      // last picture. Each swap adds 100 of the 200 ms: the frame painted at 100 ms mixes both
      // scenes evenly, and its swap ends the effect.
      const TRGB pixel = WindowPixel(at.x, at.y);
      // Half of 255 is not a whole number, so the red and the blue share may round either way;
      // green is in neither picture and must be exactly 0.
      EXPECT_NEAR(pixel.r, 128, 2) << at.x << ", " << at.y;
      EXPECT_EQ(pixel.g, 0) << at.x << ", " << at.y;
      EXPECT_NEAR(pixel.b, 127, 2) << at.x << ", " << at.y;
    }
    // The first ordinary frame after the effect; it shows the blue scene alone, with nothing of
    // the red one left.
    game.RunFrame(0);
    EXPECT_EQ(WindowPixel(320, 200), (TRGB{0, 0, 255}));
    EXPECT_EQ(WindowPixel(0, 399), (TRGB{0, 0, 255}));
    // Cleared before the game and its clock are destroyed at the end of the block, so a later swap
    // finds null and not a clock that is gone.
    g_glClock = nullptr;
  }
  EXPECT_TRUE(m_log.Errors().empty());
}

}  // namespace
