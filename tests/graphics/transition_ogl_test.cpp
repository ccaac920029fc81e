#include "data/signal_slot.h"
#include "gl_test_window.h"
#include "support/manual_clock.h"

#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

// Scene-change effects drawn by the OpenGL renderer. Every frame's end
// advances the manual clock by half the duration, so the last frame of an
// effect is the one at half its time and stays in the back buffer.
namespace {

constexpr int32_t kDuration = 100;
constexpr uint32_t kRed = 0x000000FF;
constexpr uint32_t kBlue = 0x00FF0000;
constexpr uint32_t kGreen = 0x0000FF00;
const TRect kFull(0, 0, TGLTestWindow::kWidth, TGLTestWindow::kHeight);

TManualClock* g_clock = nullptr;

// The renderer's swap callback; it never swaps.
void AdvanceHalfTheDuration() {
  if (g_clock != nullptr) {
    g_clock->Advance(kDuration / 2);
  }
}

// Paints the whole game in one colour whenever it is asked to paint the scene.
class TPaintingMaster : public TSignalSlot {
 public:
  TPaintingMaster(TGraphicsInterface& renderer, uint32_t colour) : m_renderer(renderer), m_colour(colour) {}
  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    reply.id = 0;
    if (message.id == eSigPaintScene) {
      m_renderer.FillRect(kFull, m_colour, 1.0f);
    }
  }

 private:
  TGraphicsInterface& m_renderer;
  uint32_t m_colour;
};

class TransitionGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    g_clock = &m_clock;
    MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight), false, false, 0, 0, nullptr,
                 AdvanceHalfTheDuration);
  }
  void TearDown() override {
    g_clock = nullptr;
    GLTest::TearDown();
  }

  // The screen as the game would capture it before and after a scene change.
  TPictureTextures* CaptureFrameOf(uint32_t colour) {
    m_renderer->BeginFrame();
    m_renderer->FillRect(kFull, colour, 1.0f);
    m_renderer->EndFrame();
    TPictureTextures* textures = nullptr;
    EXPECT_TRUE(m_renderer->CaptureScreenTextures(textures));
    return textures;
  }

  TManualClock m_clock;
};

void ExpectNear(const TRGB& got, const TRGB& want, int32_t tolerance) {
  EXPECT_LE(std::abs(got.r - want.r), tolerance) << got << " is not about " << want;
  EXPECT_LE(std::abs(got.g - want.g), tolerance) << got << " is not about " << want;
  EXPECT_LE(std::abs(got.b - want.b), tolerance) << got << " is not about " << want;
}

TEST_F(TransitionGLTest, CrossFadeAtHalfTimeMixesBothScreensEvenly) {
  TPictureTextures* red = CaptureFrameOf(kRed);
  TPictureTextures* blue = CaptureFrameOf(kBlue);
  TPaintingMaster master(*m_renderer, kGreen);
  m_renderer->Transition(4, kDuration, red, blue, nullptr, master);
  for (TPoint at : {TPoint(0, 0), TPoint(320, 200), TPoint(639, 399)}) {
    SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
    ExpectNear(WindowPixel(at.x, at.y), TRGB{128, 0, 127}, 1);
  }
}

TEST_F(TransitionGLTest, OpeningCircleAtHalfTimeShowsTheGameInsideBlackBars) {
  TPaintingMaster master(*m_renderer, kGreen);
  m_renderer->Transition(9, kDuration, nullptr, nullptr, nullptr, master);
  // The circle is 384 pixels across at (128, 8): the game shows at its
  // centre; the bars and the mask's corners are black.
  EXPECT_EQ(WindowPixel(320, 200), (TRGB{0, 255, 0}));
  EXPECT_EQ(WindowPixel(320, 30), (TRGB{0, 255, 0}));
  for (TPoint at :
       {TPoint(0, 0), TPoint(639, 0), TPoint(0, 399), TPoint(639, 399), TPoint(130, 10), TPoint(509, 389)}) {
    EXPECT_EQ(WindowPixel(at.x, at.y), (TRGB{0, 0, 0})) << at.x << ", " << at.y;
  }
}

}  // namespace
