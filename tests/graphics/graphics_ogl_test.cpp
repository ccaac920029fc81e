/*
 * Checks the OpenGL renderer's layout arithmetic, and then what it really puts on screen. The two
 * layout tests pass plain numbers to free functions and use no renderer. The GLTest ones make a
 * renderer through the fixture, draw between BeginFrame and EndFrame, and read window pixels back
 * to compare with the expected colours. The fixture's m_renderer and m_log carry the state between
 * steps, so the tests that loop over cases clear the log before making the next renderer.
 */
#include "graphics/graphics_ogl.h"

#include "gl_test_window.h"

#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

// Colours passed to the drawing calls hold red in the lowest byte, then green, then blue. The TRGB
// constants below name the channels in red, green, blue order and are compared with pixels read
// back.
constexpr uint32_t kRed = 0x000000FF;
constexpr uint32_t kGreen = 0x0000FF00;
constexpr uint32_t kBlue = 0x00FF0000;
constexpr uint32_t kWhite = 0x00FFFFFF;

const TRGB kRedPixel{255, 0, 0};
const TRGB kGreenPixel{0, 255, 0};
const TRGB kBluePixel{0, 0, 255};
const TRGB kBlackPixel{0, 0, 0};

const TSize kWindow(TGLTestWindow::kWidth, TGLTestWindow::kHeight);

}  // namespace

TEST(GraphicsOGLLayout, LetterboxKeepsTheGamesProportions) {
  struct TCase {
    TSize surface, render;
    TRect viewport;
  };
  const TCase cases[] = {
      {TSize(1920, 1080), TSize(1024, 768), TRect(240, 0, 1440, 1080)},
      {TSize(1024, 768), TSize(1024, 768), TRect(0, 0, 1024, 768)},
      {TSize(640, 400), TSize(320, 240), TRect(53, 0, 533, 400)},
      {TSize(800, 800), TSize(800, 600), TRect(0, 100, 800, 600)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.render.width << "x" << c.render.height);
    EXPECT_EQ(ComputeLetterbox(c.surface, c.render), c.viewport);
  }
}

TEST(GraphicsOGLLayout, VideoTextureFitsTheVideoOrCentresIt) {
  // A 640x480 video goes into a 1024 square texture, the next power of two, so only 640 / 1024 =
  // 0.625 of its width and 480 / 1024 = 0.46875 of its height are sampled. Both shapes are 4:3, so
  // the picture fills the screen.
  TVideoTexture fitted = ComputeVideoTexture(1024, 768, 640, 480, true, 8192);
  EXPECT_EQ(fitted.textureSize, 1024);
  EXPECT_FLOAT_EQ(fitted.maxS, 0.625f);
  EXPECT_FLOAT_EQ(fitted.maxT, 0.46875f);
  EXPECT_FLOAT_EQ(fitted.left, 0.0f);
  EXPECT_FLOAT_EQ(fitted.right, 1024.0f);
  EXPECT_FLOAT_EQ(fitted.top, 0.0f);
  EXPECT_FLOAT_EQ(fitted.bottom, 768.0f);
  // Wider than the screen's proportion: bars above and below.
  TVideoTexture wide = ComputeVideoTexture(1024, 768, 1280, 720, true, 8192);
  // At full width the height is 1024 * 720 / 1280 = 576, which leaves (768 - 576) / 2 = 96 above
  // and below.
  EXPECT_EQ(wide.textureSize, 2048);
  EXPECT_FLOAT_EQ(wide.top, 96.0f);
  EXPECT_FLOAT_EQ(wide.bottom, 672.0f);
  // Narrower: bars left and right.
  TVideoTexture narrow = ComputeVideoTexture(1024, 768, 480, 480, true, 8192);
  EXPECT_FLOAT_EQ(narrow.left, 128.0f);
  EXPECT_FLOAT_EQ(narrow.right, 896.0f);
  // Without fitting, the video keeps its own size. The left edge is (1024 - 321) / 2 = 351.5 and
  // the top (768 - 201) / 2 = 283.5; both are expected on the next whole pixel, so texels line up
  // with pixels.
  TVideoTexture centred = ComputeVideoTexture(1024, 768, 321, 201, false, 256);
  EXPECT_EQ(centred.textureSize, 256);  // limited to the largest texture
  EXPECT_FLOAT_EQ(centred.left, 352.0f);
  EXPECT_FLOAT_EQ(centred.right, 673.0f);
  EXPECT_FLOAT_EQ(centred.top, 284.0f);
}

TEST_F(GLTest, HalfTransparentRedOverBlue) {
  MakeRenderer(kWindow);
  m_renderer->SetClearColour(kBlue);
  m_renderer->BeginFrame();
  m_renderer->FillRect(TRect(10, 10, 20, 20), kRed, 0.5f);
  m_renderer->EndFrame();
  // These are the values for an alpha of 127/255: red gives 127 and the blue behind it keeps 255 -
  // 127 = 128.
  EXPECT_EQ(WindowPixel(15, 15), (TRGB{127, 0, 128}));
  EXPECT_EQ(WindowPixel(5, 5), kBluePixel);
  // The rectangle is x, y, width, height, so 10 + 20 = 30 is the first pixel outside and 29 the
  // last one inside.
  EXPECT_EQ(WindowPixel(29, 29), (TRGB{127, 0, 128}));
  EXPECT_EQ(WindowPixel(30, 30), kBluePixel);
}

TEST_F(GLTest, OutlinesAndLineStrips) {
  MakeRenderer(kWindow);
  m_renderer->BeginFrame();
  m_renderer->DrawRect(TRect(10, 10, 20, 10), kWhite, 1.0f);
  // The separator is a list entry, not a point to draw: it ends one strip and starts the next
  // within a single call.
  TPointList points{{100, 50}, {110, 50}, TGraphicsInterface::kPolylineSeparator, {120, 70}, {130, 70}};
  m_renderer->DrawPolyline(points, kGreen, 1.0f);
  m_renderer->EndFrame();
  const TRGB white{255, 255, 255};
  for (TPoint corner :
       {TPoint(10, 10), TPoint(29, 10), TPoint(29, 19), TPoint(10, 19), TPoint(20, 10), TPoint(10, 15)}) {
    EXPECT_EQ(WindowPixel(corner.x, corner.y), white) << corner.x << "," << corner.y;
  }
  // The inside of the outline must stay unfilled, and x = 30 is one past its right edge.
  EXPECT_EQ(WindowPixel(20, 15), kBlackPixel);
  EXPECT_EQ(WindowPixel(30, 10), kBlackPixel);
  EXPECT_EQ(WindowPixel(105, 50), kGreenPixel);
  EXPECT_EQ(WindowPixel(125, 70), kGreenPixel);
  // Nothing joins the two strips.
  for (int32_t x = 111; x < 120; ++x) {
    // A line wrongly drawn from (110, 50) to (120, 70) would cross this block, at about (115, 60).
    for (int32_t y = 51; y < 70; ++y) {
      ASSERT_EQ(WindowPixel(x, y), kBlackPixel) << x << "," << y;
    }
  }
}

// Each row forces a different way of showing a smaller picture, by settings or by faked
// capabilities, and the visible result must be the same: the same viewport, colours and
// orientation. The log tells which way was taken.
TEST_F(GLTest, SmallerRenderSizeIsLetterboxedInEveryMode) {
  struct TCase {
    const char* name;
    TSize render;
    bool textureForWidescreen;
    int32_t maxTextureSize;  // 0: the driver's
    bool framebuffer;
    std::vector<std::string> messages;
    std::vector<std::string> warnings;
    TRect viewport;
  };
  const TCase cases[] = {
      {"texture", TSize(320, 240), true, 0, true, {"Using Framebuffer with texture."}, {}, TRect(53, 0, 533, 400)},
      {"renderbuffer",
       TSize(320, 240),
       false,
       0,
       true,
       {"Using Framebuffer without texture."},
       {},
       TRect(53, 0, 533, 400)},
      {"too small textures",
       TSize(800, 600),
       true,
       512,
       false,
       {},
       {"Maximum texture size (512x512) is too low for widescreen support."},
       TRect(53, 0, 533, 400)},
      {"equal size", kWindow, true, 0, false, {}, {}, TRect(0, 0, 640, 400)},
      {"no framebuffer objects",
       TSize(320, 240),
       true,
       -1,
       false,
       {},
       {"Framebuffers not supported. Make sure your OpenGL driver is up-to-date."},
       TRect(53, 0, 533, 400)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The old renderer goes before the log is cleared, so nothing it may log on the way out is
    // counted for this row.
    m_renderer.reset();
    m_log.Clear();
    std::unique_ptr<TGraphicsCapabilities> capabilities;
    if (c.maxTextureSize != 0) {  // -1: no framebuffer objects at all
      capabilities = std::make_unique<TGraphicsCapabilities>();
      capabilities->maxTextureSize = c.maxTextureSize > 0 ? c.maxTextureSize : 8192;
      capabilities->framebufferObject = c.maxTextureSize > 0;
      capabilities->framebufferBlit = c.maxTextureSize > 0;
    }
    // For a maxTextureSize of 0 the pointer is null, and the renderer works with what the driver
    // reports.
    MakeRenderer(c.render, c.textureForWidescreen, false, 0, 0, capabilities.get());
    m_renderer->SetTextureFilter(1, 1);  // exact colours up to the edges
    EXPECT_EQ(m_renderer->IsFramebufferInUse(), c.framebuffer);
    std::vector<std::string> messages = m_log.Messages();
    messages.erase(messages.begin());  // the initialisation line
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(m_log.Warnings(), c.warnings);
    m_renderer->SetClearColour(kBlue);
    m_renderer->BeginFrame();
    m_renderer->FillRect(TRect(0, 0, c.render.width, c.render.height), kGreen, 1.0f);
    // A red square in the game's top-left quarter shows which way is up.
    m_renderer->FillRect(TRect(0, 0, c.render.width / 2, c.render.height / 2), kRed, 1.0f);
    m_renderer->EndFrame();
    const TRect& v = c.viewport;
    // Three quarters down lies below the red square, so both side edges of the picture should be
    // green there.
    const int32_t middle = v.y + v.height * 3 / 4;
    // The equal-size row has no bars, and v.x - 1 would be outside the window. In the others
    // columns 52 and 586 must show the clear colour.
    if (v.x > 0) {
      EXPECT_EQ(WindowPixel(v.x - 1, middle), kBluePixel);
      EXPECT_EQ(WindowPixel(v.x + v.width, middle), kBluePixel);
    }
    EXPECT_EQ(WindowPixel(v.x, middle), kGreenPixel);
    EXPECT_EQ(WindowPixel(v.x + v.width - 1, middle), kGreenPixel);
    EXPECT_EQ(WindowPixel(v.x + 5, v.y + 5), kRedPixel);
    EXPECT_EQ(WindowPixel(v.x + v.width - 5, v.y + 5), kGreenPixel);
  }
}

// The quality is announced only where S3TC is available; the fallback row expects one message
// although it asks for quality 2.
TEST_F(GLTest, CompressionSettingsAreAnnounced) {
  struct TCase {
    bool s3tc;
    int32_t quality;
    std::vector<std::string> messages;
  };
  const TCase cases[] = {
      {true, 0, {"Texture compression enabled", "Texture compression quality is set to: Low"}},
      {true, 1, {"Texture compression enabled", "Texture compression quality is set to: Medium"}},
      {true, 2, {"Texture compression enabled", "Texture compression quality is set to: High"}},
      {false, 2, {"Texture compression enabled. Warning fallback to RGB/RGBA compression"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.messages.back());
    m_log.Clear();
    TGraphicsCapabilities capabilities;
    capabilities.maxTextureSize = 8192;
    capabilities.textureCompressionS3TC = c.s3tc;
    MakeRenderer(kWindow, false, true, c.quality, 0, &capabilities);
    std::vector<std::string> expected{"Initializing graphics interface. Surface size: 640x400, render size: 640x400"};
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(m_log.Messages(), expected);
    // Either way a page still draws.
    std::vector<uint8_t> grey(64 * 64 * 4, 128);
    TPictureTextures* textures = nullptr;
    // The stride of 256 is 64 pixels of 4 bytes. The alpha bytes are 128 too, which is why the
    // drawn grey comes out halved.
    ASSERT_TRUE(m_renderer->UploadPicture(textures, grey.data(), 64, 64, 4, 256, false));
    m_renderer->BeginFrame();
    m_renderer->DrawPicture(textures, TRect(0, 0, 64, 64), TRect(0, 0, 64, 64), 1.0f, kColourWhite);
    m_renderer->EndFrame();
    const TRGB pixel = WindowPixel(32, 32);
    EXPECT_NEAR(pixel.r, 64, 2);  // 128 at alpha 128 over black
    m_renderer->FreePictureTextures(textures);
  }
}
