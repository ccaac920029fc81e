// The game control without a window: construction, the frame update, mouse
// and key dispatch, service messages, and the Lua handlers it raises.
#include "app/game_control.h"

#include "data/stopwatch.h"
#include "mmedialib/sound_interface.h"
#include "schema/narravelle_game.h"
#include "script/lua_glue.h"
#include "script/lua_limits.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/recording_sound.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A game control that records what reaches its slots: update steps, mouse
// and key operations, painting.
class TRecordingGameControl : public THGameControl {
 public:
  // The base takes over the sound, so a test that wants to look at it later keeps a raw pointer
  // from before the move. Without an argument the base gets a null pointer.
  explicit TRecordingGameControl(std::unique_ptr<TSoundInterface> sound = nullptr) : THGameControl(std::move(sound)) {}

  // Replaces the base operation, so a press is written down and sets nothing off in the game.
  void OnMouseDown(const TPoint& p, int32_t button) override { Record("down", p, button); }
  void OnMouseMove(const TPoint& p) override {
    // Unlike the other mouse slots here, this one runs the base operation too, before the call is
    // recorded.
    THGameControl::OnMouseMove(p);
    Record("move", p, -1);
  }
  void OnMouseClick(const TPoint& p, int32_t code) override { Record("click", p, code); }
  void OnMouseHolding(const TPoint& p) override { Record("holding", p, -1); }
  // The three numbers are written in parameter order: a release of 'a' without a key symbol and
  // with modifiers 64 reads "key 10097 0 64".
  void HandleKey(int32_t character, int32_t key, int32_t modifiers) override {
    calls.push_back("key " + std::to_string(character) + " " + std::to_string(key) + " " + std::to_string(modifiers));
  }
  // Records and returns without drawing, so the order of the layers can be checked with no window
  // or renderer.
  bool PaintTexts() override {
    calls.push_back("texts");
    return false;
  }
  bool PaintDialog() override {
    calls.push_back("dialog");
    return false;
  }
  void PaintConsole() override { calls.push_back("console"); }

  // Points the base at another scene layer without taking it over: the caller owns the scene and
  // must keep it alive for as long as the control may paint.
  void SetScene(TPaintControl* scene) { m_scenePaintControl = scene; }

  std::vector<std::string> calls;
  std::vector<TUpdateStep> steps;

 protected:
  // The step is noted before its work starts, so it is listed whatever that work does. The base
  // still has to run, as the sound fade and the main loop handler are tested through it.
  void RunUpdateStep(TUpdateStep step) override {
    steps.push_back(step);
    THGameControl::RunUpdateStep(step);
  }

 private:
  // A negative argument means that the operation has no code: "move" with -1 at (5, 7) gives "move
  // 5,7", while "down" with 1 gives "down 5,7 1".
  void Record(const char* what, const TPoint& p, int32_t arg) {
    std::string text = std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y);
    // Zero is a real code, that of the left button, and must be written.
    if (arg >= 0) text += " " + std::to_string(arg);
    calls.push_back(text);
  }
};

// The scene layer, recording its paint.
class TRecordingScene : public TPaintControl {
 public:
  // Holds the caller's list by reference, so the list has to be declared before the scene and
  // outlive it.
  explicit TRecordingScene(std::vector<std::string>& calls) : m_calls(calls) {}
  void Paint() override { m_calls.push_back("scene"); }

 private:
  std::vector<std::string>& m_calls;
};

// A Lua state on the control's game; closed before the control goes.
class TLuaState {
 public:
  // Declare this after the control: locals are destroyed in reverse order, so the Lua state is
  // closed while the game it works on still exists.
  explicit TLuaState(TNarravelle* project) { InitLua(project, wxString()); }
  ~TLuaState() { CloseLua(); }
};

}  // namespace

TEST(GameControl, ConstructionSetsTheGlobalAndOwnsTheGivenServices) {
  auto sound = std::make_unique<TRecordingSound>();
  // Taken before the move, after which the unique_ptr is null.
  TSoundInterface* given = sound.get();
  {
    TRecordingGameControl control(std::move(sound));
    EXPECT_EQ(g_GameControl, &control);
    EXPECT_EQ(control.GetSoundInterface(), given);
    ASSERT_NE(control.GetFontManager(), nullptr);
    ASSERT_NE(control.GetGame(), nullptr);
    EXPECT_EQ(control.GetCurrentCharacter(), nullptr);
    // Until a test puts in a layer of its own, the control paints its own scene.
    EXPECT_EQ(control.GetScenePaintControl(), &control.GetScene());
    EXPECT_TRUE(control.IsBorderScrolling());
    EXPECT_TRUE(control.AreVideosEnabled());
    EXPECT_FALSE(control.IsLoadingSavegame());
    EXPECT_FALSE(control.IsQuitRequested());
    // Starting at -1 makes sure that the zeros below were written by the getter.
    int32_t w = -1, h = -1;
    control.GetGameSize(w, h);
    EXPECT_EQ(TPoint(w, h), TPoint(0, 0));
    // No mouse move has come yet, and the position reads (-1, -1).
    EXPECT_EQ(control.GetLastMousePosition(), TPoint(-1, -1));
  }
  // The control was destroyed at the end of the block, and its destructor has to clear the global.
  EXPECT_EQ(g_GameControl, nullptr);
}

TEST(GameControl, ReleasedGameOutlivesTheControl) {
  std::unique_ptr<TNarravelleGame> game;
  {
    TRecordingGameControl control;
    control.GetGame()->InitNewProject();
    game = control.ReleaseGame();
    // Releasing hands over the ownership, but the control goes on using the same game. The new
    // owner must therefore not destroy it while the control is still at work.
    EXPECT_EQ(control.GetGame(), game.get());
  }
  ASSERT_NE(game, nullptr);
  // Reading the record after the control is gone shows that its destructor left the released game
  // alone.
  EXPECT_FALSE(game->GetGameObject().IsEmpty());
}

TEST(GameControl, UpdateRunsItsStepsInOrder) {
  TRecordingGameControl control;
  control.Update();
  control.Update();
  // The order is part of the contract: the main loop handler, for one, comes last and so runs
  // after the other fourteen steps.
  const std::vector<TUpdateStep> once = {
      TUpdateStep::kScrolling,
      TUpdateStep::kWalkSounds,
      TUpdateStep::kRandomAnimations,
      TUpdateStep::kRunningAnimations,
      TUpdateStep::kCharacters,
      TUpdateStep::kCursorState,
      TUpdateStep::kTexts,
      TUpdateStep::kRunningActions,
      TUpdateStep::kRemoveStoppedActions,
      TUpdateStep::kBorderScrolling,
      TUpdateStep::kSceneOrderAndFade,
      TUpdateStep::kSoundFade,
      TUpdateStep::kPreloadedPictures,
      TUpdateStep::kSpriteCachePurge,
      TUpdateStep::kMainLoopHandler,
  };
  // A step added to the count fails here until it gets its place in the list.
  ASSERT_EQ(int32_t(once.size()), kUpdateStepCount);
  std::vector<TUpdateStep> twice = once;
  // Copied from the single list and not from the growing one, whose iterators an insertion may
  // invalidate. Two updates of 15 steps make 30 entries.
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(control.steps, twice);
}

TEST(GameControl, UpdateAdvancesTheSoundFade) {
  TManualClock clock;
  auto sound = std::make_unique<TRecordingSound>();
  // Stays valid while the control, which now owns the sound, is alive.
  TRecordingSound* recording = sound.get();
  TRecordingGameControl control(std::move(sound));
  // Without a playing sound the empty list at the end would prove nothing.
  ASSERT_TRUE(recording->PlaySound(wxFileName("step.ogg"), 100, 0, false, 1, false));
  // The fade takes 100 ms. The first update comes at 50 ms and leaves the sound playing; the
  // second comes at 110 ms, past the end, so the sound is dropped and the fade kind goes back to
  // none. Advancing the clock alone changes nothing here: the update's sound step has to run.
  recording->StartFade(eFadeOut, 100, true);
  clock.Advance(50);
  control.Update();
  EXPECT_EQ(recording->GetSounds().size(), 1u);
  clock.Advance(60);
  control.Update();
  EXPECT_TRUE(recording->GetSounds().empty());
  EXPECT_EQ(recording->GetFadeKind(), eFadeNo);
}

TEST(GameControl, UpdateCallsTheMainLoopHandlerAtItsEnd) {
  TLogCapture log;
  TRecordingGameControl control;
  control.GetGame()->InitNewProject();
  TLuaState lua(control.GetGame());
  // The counter is a Lua global, so it keeps its value from one update to the next and shows how
  // often the handler ran.
  RunLuaString("frames = 0\nfunction onFrame() frames = frames + 1; print('frame ' .. frames) end");
  control.Update();
  // No handler has been set yet, so an update leaves the script alone.
  EXPECT_TRUE(log.Texts(wxLOG_Info).empty());
  control.SetMainLoopHandler("onFrame");
  control.Update();
  control.Update();
  EXPECT_EQ(log.Texts(wxLOG_Info), (std::vector<std::string>{"frame 1", "frame 2"}));
  // A handler that is gone is logged every frame and stops nothing.
  control.SetMainLoopHandler("missing");
  control.Update();
  // Checked with ASSERT because the next line reads the first entry.
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("failed to execute event handler 'missing'"), std::string::npos) << log.Errors()[0];
  // Steps are recorded before they run, so this shows that the update got as far as its last step
  // in spite of the failing handler.
  EXPECT_EQ(control.steps.back(), TUpdateStep::kMainLoopHandler);
}

namespace {
// Keeps growing and is not set back, which does no harm as long as time limits compare differences
// between readings.
int64_t g_ticks = 0;
// A clock on which every reading takes a millisecond: time passes while a
// script runs, without waiting.
int64_t TickingClock() { return ++g_ticks; }
}  // namespace

// One handler runs too long and the other takes too much memory. Both must be ended with an error
// that names them, and the same Lua state must go on serving a well-behaved handler afterwards.
TEST(GameControl, RunawayAndGrowingHandlersAreEndedAndTheGameGoesOn) {
  TLogCapture log;
  // Limits and clock are global and would leak into later tests. The destructor also runs when an
  // ASSERT leaves the test early, and as the object is declared outside the block, it runs after
  // the Lua state is closed.
  struct TRestore {
    TLuaLimits saved = GetLuaLimits();
    ~TRestore() {
      SetLuaLimits(saved);
      TStopwatch::SetClockForTesting(nullptr);
    }
  } restore;
  // With a millisecond per reading, the limit of 100 ms is used up after about a hundred looks at
  // the clock, however fast the machine is.
  TStopwatch::SetClockForTesting(TickingClock);
  {
    TRecordingGameControl control;
    control.GetGame()->InitNewProject();
    TLuaState lua(control.GetGame());
    // The two bad handlers print only after their loops, so an empty info log proves that they
    // were cut short. The loops are finite, 20 million rounds and 1,048,576 tables, so a limit
    // that does not work fails the test instead of hanging it.
    RunLuaString(
        "frames = 0\nfunction onFrame() frames = frames + 1; print('frame ' .. frames) end\n"
        "function runaway() local n = 0 for i = 1, 2e7 do n = n + 1 end print('finished') end\n"
        "function grow() local t = {} for i = 1, 2^20 do t[i] = {i} end print('grown') end");
    struct TCase {
      const char* handler;
      TLuaLimits limits;
      const char* error;
    };
    // Each row lowers one limit and leaves the other at its default, so the error can come from
    // just one of them. For "grow", 16 MiB shared by 1,048,576 tables leaves 16 bytes for each,
    // less than a Lua table needs.
    const TCase cases[] = {
        {"runaway", {100, kDefaultScriptMemoryLimit}, "the script ran longer than the limit of 100 ms"},
        {"grow", {kDefaultScriptTimeLimitMs, 16 * 1024 * 1024}, "not enough memory"},
    };
    int frames = 0;
    // Both rounds use one Lua state: the frame counter reads 1 after the first and 2 after the
    // second, which a rebuilt state would not give.
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.handler);
      log.Clear();
      SetLuaLimits(c.limits);
      control.SetMainLoopHandler(c.handler);
      control.Update();
      // The error names the handler (the memory limit's own line may come first).
      const std::vector<std::string> errors = log.Errors();
      const std::string named = std::string("failed to execute event handler '") + c.handler + "': ";
      // A search from the back that may start no later than position 0 can match only there, which
      // makes this a test for the prefix.
      const auto error = std::find_if(errors.begin(), errors.end(),
                                      [&](const std::string& line) { return line.rfind(named, 0) == 0; });
      // Must stop the test here, since the iterator is dereferenced next.
      ASSERT_NE(error, errors.end()) << testing::PrintToString(errors);
      EXPECT_NE(error->find(c.error), std::string::npos) << *error;
      EXPECT_TRUE(log.Texts(wxLOG_Info).empty());
      control.SetMainLoopHandler("onFrame");
      // The lowered limits are still in force. The handler succeeds because the time is counted
      // anew for a new call and the memory of the ended one can be used again.
      control.Update();
      EXPECT_EQ(log.Texts(wxLOG_Info), std::vector<std::string>{"frame " + std::to_string(++frames)});
    }
  }
}

TEST(GameControl, MouseEventsReachTheOperationOfTheirCode) {
  struct TCase {
    int32_t code;
    const char* call;  // empty: no game-control operation
  };
  // A press passes on the button, 0 for left and 1 for right. A click passes a code: 0 left, 1
  // right, 3 for the double click and 4 for Hold. Hold and Holding differ: the first arrives as a
  // click, the second has a slot of its own.
  const TCase cases[] = {
      {eEvtMouseMove, "move 5,7"},
      {eEvtMouseLeftButtonDoubleClick, "click 5,7 3"},
      {eEvtMouseLeftButtonDown, "down 5,7 0"},
      {eEvtMouseLeftButtonUp, "click 5,7 0"},
      {eEvtMouseLeftButtonHold, "click 5,7 4"},
      {eEvtMouseLeftButtonHolding, "holding 5,7"},
      {eEvtMouseRightButtonDoubleClick, ""},
      {eEvtMouseRightButtonDown, "down 5,7 1"},
      {eEvtMouseRightButtonUp, "click 5,7 1"},
      {eEvtMouseMiddleButtonDown, ""},
      {eEvtMouseMiddleButtonUp, ""},
      {eEvtMouseWheelUp, ""},
      {eEvtMouseWheelDown, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.code);
    // A new control for every row, so its list holds the calls of one event.
    TRecordingGameControl control;
    control.HandleMouseEvent(c.code, TPoint(5, 7));
    // The empty string stands for an empty list, not for a list with one empty entry.
    const std::vector<std::string> expected =
        c.call[0] == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.call};
    EXPECT_EQ(control.calls, expected);
    int32_t x = 0, y = 0;
    // The position is kept for every code, also for those that reach no operation, such as the
    // wheel.
    control.GetMousePosition(x, y);
    EXPECT_EQ(TPoint(x, y), TPoint(5, 7));
  }
}

TEST(GameControl, LuaMouseHandlerSeesOnlyItsCodesAndConsumesNothing) {
  TLogCapture log;
  TRecordingGameControl control;
  control.GetGame()->InitNewProject();
  TLuaState lua(control.GetGame());
  RunLuaString("function onMouse(code, p) print(code .. ' at ' .. p.x .. ',' .. p.y) end");
  // The list of codes is a filter: the move below is not in it and prints nothing.
  control.SetMouseEventHandler("onMouse", {eEvtMouseLeftButtonUp, eEvtMouseWheelDown});
  control.HandleMouseEvent(eEvtMouseMove, TPoint(1, 2));
  control.HandleMouseEvent(eEvtMouseLeftButtonUp, TPoint(3, 4));
  control.HandleMouseEvent(eEvtMouseWheelDown, TPoint(5, 6));
  // The script sees the event codes themselves, 4 for the left release and 13 for the wheel, and
  // not the click code 0 that the game gets for the same release.
  EXPECT_EQ(log.Texts(wxLOG_Info), (std::vector<std::string>{"4 at 3,4", "13 at 5,6"}));
  // The left release was handled by the script and still arrives as a click.
  EXPECT_EQ(control.calls, (std::vector<std::string>{"move 1,2", "click 3,4 0"}));
}

TEST(GameControl, KeyReleasesAreRaisedBy10000) {
  struct TCase {
    int32_t character, key;
    const char* call;
  };
  // Character and key are raised separately, and a zero stays zero so that it still means "none":
  // '+' is 43 and becomes 10043, key 270 becomes 10270. In the last row the low 16 bits of 0x10000
  // are zero, so the character passes unchanged as 65536 while key 97 becomes 10097.
  const TCase cases[] = {
      {'+', 270, "key 10043 10270 64"},
      {0, 273, "key 0 10273 64"},
      {'a', 0, "key 10097 0 64"},
      // Only the low 16 bits count as the character.
      {0x10000, 97, "key 65536 10097 64"},
  };
  for (const TCase& c : cases) {
    TRecordingGameControl control;
    control.HandleKeyRelease(c.character, c.key, 64);
    EXPECT_EQ(control.calls, std::vector<std::string>{c.call});
  }
}

TEST(GameControl, ServiceMessagesUpdateAndPaint) {
  TRecordingGameControl control;
  std::vector<std::string> sceneCalls;
  TRecordingScene scene(sceneCalls);
  control.SetScene(&scene);

  // Starts at 99 so that the 0 after the call is known to be an answer.
  TSignalMessage reply(99);
  control.HandleSignal(TSignalMessage(eSigUpdate), reply);
  EXPECT_EQ(reply.id, 0);
  EXPECT_EQ(int32_t(control.steps.size()), kUpdateStepCount);

  control.HandleSignal(TSignalMessage(eSigPaintScene), reply);
  EXPECT_EQ(sceneCalls, std::vector<std::string>{"scene"});
  // The scene writes to a list of its own, so the order seen here is that of the three layers
  // above it.
  EXPECT_EQ(control.calls, (std::vector<std::string>{"texts", "dialog", "console"}));
  // Painting makes the control the current paint control.
  EXPECT_EQ(GetCurrentPaintControl(), &control);

  // A hidden scene paints no texts and no dialog, only the overlays.
  control.calls.clear();
  scene.SetVisible(false);
  control.Paint(false);
  EXPECT_EQ(control.calls, std::vector<std::string>{"console"});

  control.calls.clear();
  control.steps.clear();
  // A message that is neither update nor paint is answered with 0 and runs no step and no layer.
  control.HandleSignal(TSignalMessage(eSigSoundPlay), reply);
  EXPECT_EQ(reply.id, 0);
  EXPECT_TRUE(control.calls.empty());
  EXPECT_TRUE(control.steps.empty());
}

// Taking the flag also clears it, so one request discards one mouse event and not those after it.
TEST(GameControl, DiscardFlagIsTakenOnce) {
  TRecordingGameControl control;
  EXPECT_FALSE(control.TakeDiscardMouseEvent());
  control.DiscardNextMouseEvent();
  EXPECT_TRUE(control.TakeDiscardMouseEvent());
  EXPECT_FALSE(control.TakeDiscardMouseEvent());
  control.RequestQuit();
  EXPECT_TRUE(control.IsQuitRequested());
}
