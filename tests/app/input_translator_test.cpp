// The main loop's input translation on the manual clock: mouse event codes
// per frame, the mapping into game pixels, keys and focus.
#include "app/input_translator.h"

#include "app/master_control.h"
#include "support/manual_clock.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Turns the translator's callbacks into data a test can compare. Keys, pauses and warps become
// texts in calls, in order of arrival, while mouse events go to codes and points, so a delivered
// move does not disturb a comparison of calls.
class TRecordingTarget : public TInputTarget {
 public:
  void HandleKey(int32_t c, int32_t k, int32_t m) override { Add("key", c, k, m); }
  void HandleKeyRelease(int32_t c, int32_t k, int32_t m) override { Add("release", c, k, m); }
  void SetPaused(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
  void WarpMouse(const TPoint& p) override { Add("warp", p.x, p.y); }
  void HandleMouseEvent(int32_t code, const TPoint& p) override {
    codes.push_back(code);
    points.push_back(p);
  }
  // Hands the request over and clears it, so one setting of discard answers a single query with
  // true.
  bool TakeDiscardMouseEvent() override {
    const bool d = discard;
    discard = false;
    return d;
  }

  std::vector<std::string> calls;
  std::vector<int32_t> codes;
  std::vector<TPoint> points;
  bool discard = false;

 private:
  // A warp passes two numbers only and ends in the default third one: a warp to (240, 500) reads
  // "warp 240 500 0".
  void Add(const char* what, int32_t a, int32_t b, int32_t c = 0) {
    calls.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
};

TInputEvent Button(bool down, int32_t button) {
  TInputEvent e;
  e.type = down ? TInputEvent::kButtonDown : TInputEvent::kButtonUp;
  e.button = button;
  return e;
}

// One step of a scripted input sequence: advance the clock, feed events,
// then run a frame and expect the codes it delivers after the move.
struct TStep {
  int32_t advanceMs;
  std::vector<TInputEvent> events;
  std::vector<int32_t> codes;
  bool discard = false;
};

// One case waits kHold - 1 and then 1 ms, which pins the hold report to exactly 500 ms after the
// press.
constexpr int32_t kHold = 500;
const TInputEvent kLeftDown = Button(true, 1);
const TInputEvent kLeftUp = Button(false, 1);

}  // namespace

// A release is 4 for a single click, 2 for a double click and 5 after a hold. In the first case
// the button comes up at 60 ms and again at 210 ms, close enough for a 2. The release at 360 ms is
// a 2 as well, so a double click does not start the count anew. The press at 1360 ms comes too
// late, and its release is 4.
TEST(InputTranslator, ButtonSequencesGiveTheirCodes) {
  struct TCase {
    const char* name;
    std::vector<TStep> steps;
  };
  const TCase cases[] = {
      {"quick clicks",
       {{10, {kLeftDown}, {3}},
        {50, {kLeftUp}, {4}},
        {100, {kLeftDown}, {3}},
        {50, {kLeftUp}, {2}},
        {100, {kLeftDown}, {3}},
        {50, {kLeftUp}, {2}},
        // Long after the last release, a click is single again.
        {1000, {kLeftDown}, {3}},
        {50, {kLeftUp}, {4}}}},
      {"first click right after the start is no double click", {{0, {kLeftDown, kLeftUp}, {4}}}},
      {"hold, then a quick click",
       {{10, {kLeftDown}, {3}},
        {50, {kLeftUp}, {4}},
        {10, {kLeftDown}, {3}},
        {kHold - 1, {}, {}},
        {1, {}, {6}},
        {300, {}, {}},
        {10, {kLeftUp}, {5}},
        // The hold release starts no double click.
        {100, {kLeftDown}, {3}},
        {50, {kLeftUp}, {4}}}},
      {"a hold release does not end a double click",
       {{10, {kLeftDown}, {3}}, {50, {kLeftUp}, {4}}, {10, {kLeftDown}, {3}}, {kHold, {}, {6}}, {0, {kLeftUp}, {5}}}},
      {"press and release in one frame deliver the release",
       {{10, {kLeftDown, kLeftUp}, {4}}, {10, {Button(true, 3), Button(false, 3)}, {9}}}},
      {"right and middle buttons",
       {{10, {Button(true, 3)}, {8}},
        {10, {Button(false, 3)}, {9}},
        {10, {Button(true, 2)}, {10}},
        {10, {Button(false, 2)}, {11}}}},
      {"the wheel reports on release only",
       {{10, {Button(true, 4)}, {}},
        {10, {Button(false, 4)}, {12}},
        {10, {Button(true, 5)}, {}},
        {10, {Button(false, 5)}, {13}}}},
      {"a discard drops the click, not the move or the holding",
       {{10, {kLeftDown}, {}, true}, {kHold, {}, {6}, true}, {10, {kLeftUp}, {}, true}, {10, {kLeftDown}, {3}}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own clock and translator, since the time of the last release decides about
    // a double click and must not reach the next case.
    TManualClock clock;
    TInputTranslator input;
    input.SetHoldTime(kHold);
    TRecordingTarget target;
    int32_t frame = 0;
    for (const TStep& step : c.steps) {
      SCOPED_TRACE(frame++);
      clock.Advance(step.advanceMs);
      for (const TInputEvent& e : step.events) input.HandleEvent(e, target);
      target.codes.clear();
      target.discard = step.discard;
      input.DeliverMouseEvents(target);
      // A frame starts with the move even when no event came or the click is discarded.
      std::vector<int32_t> expected = {eEvtMouseMove};
      expected.insert(expected.end(), step.codes.begin(), step.codes.end());
      EXPECT_EQ(target.codes, expected);
      // A discarded code is gone too, not kept for the next frame.
      EXPECT_EQ(input.GetPendingCode(), 0);
    }
  }
}

TEST(InputTranslator, MotionIsClampedToTheViewportAndScaledToTheGame) {
  struct TCase {
    TRect viewport;
    TSize game;
    TPoint window;
    TPoint expected;
    bool warped;
    // In window pixels: the clamped point the pointer is put back to, read only when warped is
    // set.
    TPoint warpTo;
  };
  // The window point is clamped into the viewport, then its distance from the viewport's corner is
  // scaled and the fraction cut off. For (100, 500), x is pulled to 240 and gives 0, and y gives
  // 500 * 480 / 1080 = 222.
  const TCase cases[] = {
      {{0, 0, 1280, 720}, {640, 360}, {639, 359}, {319, 179}, false, {}},
      {{0, 0, 1280, 720}, {640, 360}, {1279, 719}, {639, 359}, false, {}},
      // Letterboxed: a 640 x 480 game in 1920 x 1080 lies at (240, 0, 1440, 1080).
      {{240, 0, 1440, 1080}, {640, 480}, {100, 500}, {0, 222}, true, {240, 500}},
      {{240, 0, 1440, 1080}, {640, 480}, {1800, 1079}, {639, 479}, true, {1679, 1079}},
      {{240, 0, 1440, 1080}, {640, 480}, {240, 0}, {0, 0}, false, {}},
      // An empty viewport maps everything to the origin.
      {{0, 0, 0, 0}, {640, 480}, {10, 10}, {0, 0}, true, {0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.x << "," << c.window.y << " in " << c.viewport.width);
    TInputTranslator input;
    input.SetGeometry(c.viewport, c.game);
    TRecordingTarget target;
    TInputEvent motion;
    motion.type = TInputEvent::kMotion;
    motion.x = c.window.x;
    motion.y = c.window.y;
    input.HandleEvent(motion, target);
    // The position is known right after the event; the move that carries it comes with the
    // delivery.
    EXPECT_EQ(input.GetMousePosition(), c.expected);
    const std::vector<std::string> warps =
        c.warped
            ? std::vector<std::string>{"warp " + std::to_string(c.warpTo.x) + " " + std::to_string(c.warpTo.y) + " 0"}
            : std::vector<std::string>{};
    EXPECT_EQ(target.calls, warps);
    input.DeliverMouseEvents(target);
    ASSERT_EQ(target.points.size(), 1u);
    EXPECT_EQ(target.points[0], c.expected);
  }
}

// One translator is used throughout, so each state event builds on the focus the earlier ones
// left.
TEST(InputTranslator, KeysFocusAndQuit) {
  TInputTranslator input;
  TRecordingTarget target;
  auto key = [](TInputEvent::TType type, int32_t character, int32_t symbol) {
    TInputEvent e;
    e.type = type;
    e.character = character;
    e.key = symbol;
    e.modifiers = 1;
    return e;
  };
  // bits names the states that change and gained their new value, so one event can take several
  // away.
  auto state = [](int32_t bits, bool gained) {
    TInputEvent e;
    e.type = TInputEvent::kAppState;
    e.state = bits;
    e.gained = gained;
    return e;
  };
  input.HandleEvent(key(TInputEvent::kKeyDown, 'a', 97), target);
  // A keypad release without a character gets that of its key, 43 for plus and 45 for minus, while
  // the plain key released after them keeps 0.
  input.HandleEvent(key(TInputEvent::kKeyUp, 0, TInputEvent::kKeypadPlus), target);
  input.HandleEvent(key(TInputEvent::kKeyUp, 0, TInputEvent::kKeypadMinus), target);
  input.HandleEvent(key(TInputEvent::kKeyUp, 0, 97), target);
  input.HandleEvent(state(TInputEvent::kMouseFocus, false), target);
  EXPECT_TRUE(input.HasInputFocus());
  input.HandleEvent(state(TInputEvent::kInputFocus | TInputEvent::kAppActive, false), target);
  EXPECT_FALSE(input.HasInputFocus());
  EXPECT_FALSE(input.IsActive());
  input.HandleEvent(state(TInputEvent::kAppActive, true), target);
  EXPECT_TRUE(input.IsActive());
  EXPECT_FALSE(input.HasInputFocus());
  input.HandleEvent(state(TInputEvent::kInputFocus, true), target);
  // The four state events lead to one pause and one resume, although two of them gain something
  // back.
  EXPECT_EQ(target.calls, (std::vector<std::string>{"key 97 97 1", "release 43 270 1", "release 45 269 1",
                                                    "release 0 97 1", "pause", "resume"}));
  EXPECT_TRUE(input.IsRunning());
  TInputEvent quit;
  quit.type = TInputEvent::kQuit;
  input.HandleEvent(quit, target);
  EXPECT_FALSE(input.IsRunning());
}
