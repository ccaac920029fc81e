/*
 * Checks Transition through a text log instead of pixels. The renderer and the two message
 * receivers append to one shared list, so comparing it with the expected list fixes the order of
 * frames, draws and messages among each other. The tests move the clock only when a frame ends, so
 * the step and the duration together decide how many frames appear and at which times. Live
 * textures are counted afterwards, because the transition takes over the screens it is given and
 * has to free them.
 */
#include "data/signal_slot.h"
#include "graphics/texture_page.h"
#include "harness/recording_renderer.h"
#include "support/manual_clock.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records frames, fills and draws as text, names the two screens "old" and
// "new" (anything else is the mask) and advances the clock at every frame's
// end.
class TTransitionRenderer : public TRecordingRenderer {
 public:
  // The step is in the same unit as the duration. With a step of 50 and a duration of 100, the
  // first frame is drawn at 0, the second at one half, and the effect's time is up when the second
  // ends.
  TTransitionRenderer(TManualClock& clock, int64_t step) : m_clock(clock), m_step(step) {
    TRect viewport;
    Initialize(TSize(320, 200), TSize(320, 200), viewport);
  }
  void BeginFrame() override { events.push_back("Begin"); }
  void EndFrame() override {
    events.push_back("End");
    // Time passes only after the frame is complete, so everything drawn within one frame belongs
    // to the same moment.
    m_clock.Advance(m_step);
  }
  void FillRect(const TRect& r, uint32_t colour, float alpha) override {
    events.push_back(Text("Fill %d %d %d %d %06X %g", r.x, r.y, r.width, r.height, colour, double(alpha)));
  }
  void DrawPicture(const TPictureTextures* textures, const TRect& s, const TRect& d, float alpha,
                   uint32_t colour) override {
    // Screens are told apart by address. While oldScreen and newScreen are unset, a texture that
    // isn't null is logged as the mask.
    const char* name = textures == oldScreen ? "old" : textures == newScreen ? "new" : "mask";
    events.push_back(Text("Draw %s %d %d %d %d -> %d %d %d %d %g %X", name, s.x, s.y, s.width, s.height, d.x, d.y,
                          d.width, d.height, double(alpha), colour));
  }
  // A captured screen: one dedicated texture of the render size.
  TPictureTextures* Capture() {
    TPictureTextures* textures = nullptr;
    // A row takes 320 * 4 = 1280 bytes. The texture counts as live until the transition frees it.
    EXPECT_TRUE(UploadPicture(textures, nullptr, 320, 200, 4, 1280, true));
    return textures;
  }

  // The arguments go straight to snprintf, so their types must match the format. Text beyond 159
  // characters would be cut off.
  template <typename... TArgs>
  static std::string Text(const char* format, TArgs... args) {
    char text[160];
    std::snprintf(text, sizeof(text), format, args...);
    return text;
  }

  // The receivers keep a reference to this list, so the renderer has to outlive them.
  std::vector<std::string> events;
  const TPictureTextures* oldScreen = nullptr;
  const TPictureTextures* newScreen = nullptr;

 private:
  TManualClock& m_clock;
  int64_t m_step;
};

// A message receiver that writes what it gets into the renderer's events.
class TRecordingReceiver : public TSignalSlot {
 public:
  TRecordingReceiver(const char* name, std::vector<std::string>& events) : m_name(name), m_events(events) {}
  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    reply.id = 0;
    // Only the id and param0 are logged; messages that differ elsewhere look the same here.
    m_events.push_back(TTransitionRenderer::Text("%s %d %d", m_name, message.id, message.param0));
  }

 private:
  const char* m_name;
  std::vector<std::string>& m_events;
};

// The numbers follow from the 320x200 screen. Halfway through kind 5 the old screen has moved to
// -160 and the new one from 320 to 160; kind 6 mirrors this. In kind 8 the mask is centred on
// (160, 100): 384 pixels wide it starts at 160 - 192 = -32, at 192 pixels it starts at 64. The
// right bar then begins at 64 + 192 - 1 = 255, one pixel under the mask's edge, and is 320 - 255 =
// 65 wide.
TEST(Transition, EachKindDrawsItsFramesAndSendsItsMessages) {
  struct TCase {
    int32_t kind;
    int32_t duration;
    bool withSound;
    std::vector<std::string> events;
  } cases[] = {
      {1,
       100,
       true,
       {"Begin", "End", "Begin", "M 4113 -1", "M 8194 -1", "Fill 0 0 320 200 000000 0.5", "End", "S 4112 1"}},
      {2,
       100,
       true,
       {"Begin", "M 4113 -1", "M 8194 -1", "Fill 0 0 320 200 000000 0", "End", "Begin", "M 4113 -1", "M 8194 -1",
        "Fill 0 0 320 200 000000 0.5", "End", "Begin", "End", "S 4112 1"}},
      {4,
       100,
       true,
       {"Begin", "Draw old 0 0 320 200 -> 0 0 320 200 1 FFFFFFFF", "Draw new 0 0 320 200 -> 0 0 320 200 0 FFFFFFFF",
        "S 4112 0", "End", "Begin", "Draw old 0 0 320 200 -> 0 0 320 200 1 FFFFFFFF",
        "Draw new 0 0 320 200 -> 0 0 320 200 0.5 FFFFFFFF", "S 4112 0", "End", "S 4112 1"}},
      // Without a sound receiver nothing goes to it.
      {4,
       100,
       false,
       {"Begin", "Draw old 0 0 320 200 -> 0 0 320 200 1 FFFFFFFF", "Draw new 0 0 320 200 -> 0 0 320 200 0 FFFFFFFF",
        "End", "Begin", "Draw old 0 0 320 200 -> 0 0 320 200 1 FFFFFFFF",
        "Draw new 0 0 320 200 -> 0 0 320 200 0.5 FFFFFFFF", "End"}},
      // A duration of 0 draws one finished frame.
      {4,
       0,
       true,
       {"Begin", "Draw old 0 0 320 200 -> 0 0 320 200 1 FFFFFFFF", "Draw new 0 0 320 200 -> 0 0 320 200 1 FFFFFFFF",
        "S 4112 0", "End", "S 4112 1"}},
      {5,
       100,
       true,
       {"Begin", "Draw old 0 0 320 200 -> 0 0 320 200 1 FFFFFFFF", "Draw new 0 0 320 200 -> 320 0 320 200 1 FFFFFFFF",
        "M 8193 -1", "S 4112 0", "End", "Begin", "Draw old 0 0 320 200 -> -160 0 320 200 1 FFFFFFFF",
        "Draw new 0 0 320 200 -> 160 0 320 200 1 FFFFFFFF", "M 8193 -1", "S 4112 0", "End", "S 4112 1"}},
      {6,
       100,
       true,
       {"Begin", "Draw old 0 0 320 200 -> 0 0 320 200 1 FFFFFFFF", "Draw new 0 0 320 200 -> -320 0 320 200 1 FFFFFFFF",
        "M 8193 -1", "S 4112 0", "End", "Begin", "Draw old 0 0 320 200 -> 160 0 320 200 1 FFFFFFFF",
        "Draw new 0 0 320 200 -> -160 0 320 200 1 FFFFFFFF", "M 8193 -1", "S 4112 0", "End", "S 4112 1"}},
      {3, 100, true, {"S 4112 1"}},
      {8,
       100,
       true,
       {"Begin", "M 4113 -1", "M 8194 -1", "Draw mask 0 0 256 256 -> -32 -92 384 384 1 FFFFFFFF", "End", "Begin",
        "M 4113 -1", "M 8194 -1", "Draw mask 0 0 256 256 -> 64 4 192 192 1 FFFFFFFF", "Fill 0 0 320 4 000000 1",
        "Fill 0 195 320 5 000000 1", "Fill 0 0 64 200 000000 1", "Fill 255 0 65 200 000000 1", "End", "Begin", "End",
        "S 4112 1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.duration << " ms");
    // A new clock and renderer for each case keep time and events from leaking into the next one.
    TManualClock clock;
    TTransitionRenderer renderer(clock, 50);
    TRecordingReceiver master("M", renderer.events);
    TRecordingReceiver sound("S", renderer.events);
    TPictureTextures* oldScreen = renderer.Capture();
    TPictureTextures* newScreen = renderer.Capture();
    // The renderer must know both addresses before the transition starts, or the screens would be
    // logged as the mask.
    renderer.oldScreen = oldScreen;
    renderer.newScreen = newScreen;
    // The sound receiver exists in every case, but withSound decides whether the transition gets
    // it.
    renderer.Transition(c.kind, c.duration, oldScreen, newScreen, c.withSound ? &sound : nullptr, master);
    EXPECT_EQ(renderer.events, c.events);
    // Both screens and the mask are freed.
    EXPECT_EQ(renderer.LiveTextureCount(), 0);
  }
}

// At size 0 the mask sits at the centre (160, 100) and the bars cover the screen alone. The bottom
// bar starts at 100 + 0 - 1 = 99 and is 101 high, so it overlaps the top bar by one row.
TEST(Transition, OpeningCircleAtTheStartIsAllBars) {
  TManualClock clock;
  // The clock stands still: the frame at t = 0 is drawn, then the duration
  // passes.
  TTransitionRenderer renderer(clock, 1000);
  TRecordingReceiver master("M", renderer.events);
  renderer.Transition(9, 500, nullptr, nullptr, nullptr, master);
  const std::vector<std::string> expected = {"Begin",
                                             "M 4113 -1",
                                             "M 8194 -1",
                                             "Draw mask 0 0 256 256 -> 160 100 0 0 1 FFFFFFFF",
                                             "Fill 0 0 320 100 000000 1",
                                             "Fill 0 99 320 101 000000 1",
                                             "Fill 0 0 160 200 000000 1",
                                             "Fill 159 0 161 200 000000 1",
                                             "End"};
  EXPECT_EQ(renderer.events, expected);
}

TEST(Transition, RefusedMaskDrawsNothingButFreesTheScreens) {
  TManualClock clock;
  TTransitionRenderer renderer(clock, 50);
  TRecordingReceiver master("M", renderer.events);
  TRecordingReceiver sound("S", renderer.events);
  TPictureTextures* oldScreen = renderer.Capture();
  // This has to follow Capture, which needs a texture of its own. From here on the mask can't be
  // created.
  renderer.RefuseCreateTextureAfter(0);
  renderer.Transition(8, 100, oldScreen, nullptr, &sound, master);
  // The closing message is still sent when no frame could be drawn, so a receiver waiting for the
  // end isn't left hanging.
  EXPECT_EQ(renderer.events, std::vector<std::string>{"S 4112 1"});
  EXPECT_EQ(renderer.LiveTextureCount(), 0);
}

}  // namespace
