/*
 * Draws frames with known colours through the OpenGL renderer and checks them after a trip through
 * captures, screenshots, picture files, video textures and texture pages. Most tests build on
 * DrawQuarters, whose red corner shows up a flipped or shifted image, and read single pixels with
 * PicturePixel from a picture or WindowPixel from the back buffer. A renderer must be made before
 * drawing, and the textures a test receives are given back before it ends.
 */
#include "gl_test_window.h"
#include "graphics/graphics_ogl.h"
#include "graphics/picture_format.h"
#include "graphics/picture_io.h"
#include "picture_test_support.h"
#include "support/test_environment.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

const TSize kWindow(TGLTestWindow::kWidth, TGLTestWindow::kHeight);

// The game's top-left quarter red, the rest blue.
void DrawQuarters(TGraphicsOGL& renderer, uint32_t rest = 0x00FF0000) {
  renderer.BeginFrame();
  // Colours hold red in the low byte and blue in the third, so 0x00FF0000 is blue. The whole area
  // is filled first and the red quarter then covers its corner: 320 x 200 of a 640 x 400 game, 160
  // x 120 of a 320 x 240 one.
  renderer.FillRect(TRect(0, 0, renderer.GetRenderWidth(), renderer.GetRenderHeight()), rest, 1.0f);
  renderer.FillRect(TRect(0, 0, renderer.GetRenderWidth() / 2, renderer.GetRenderHeight() / 2), 0x000000FF, 1.0f);
  renderer.EndFrame();
}

// A pixel of a picture, top row first, as RGB.
TRGB PicturePixel(const TPictureMEM& picture, int32_t x, int32_t y) {
  // Rows are counted in buffer widths. The whole picture is converted for one pixel, which is fine
  // for a few checks but slow in a loop.
  const uint32_t c = ReadRGBA(picture)[size_t(y) * picture.GetBufferWidth() + x];
  return {uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)};
}

}  // namespace

TEST_F(GLTest, AKeptCaptureIsReplacedOnlyByAnotherKeptOne) {
  MakeRenderer(kWindow);
  DrawQuarters(*m_renderer);
  m_renderer->CaptureScreen(true);
  // The pointer is fetched once and used to the end, so the test also relies on the renderer
  // keeping the same picture object through releases and new captures.
  TPictureIO* captured = m_renderer->GetCapturedPicture();
  ASSERT_TRUE(captured->HasPixels());
  EXPECT_EQ(PicturePixel(*captured, 0, 0), (TRGB{255, 0, 0}));
  EXPECT_EQ(PicturePixel(*captured, 639, 399), (TRGB{0, 0, 255}));

  // Green replaces blue in the second frame, so the last pixel tells which frame the picture
  // holds: blue until the kept capture is released, green after the next capture.
  DrawQuarters(*m_renderer, 0x0000FF00);
  m_renderer->CaptureScreen(false);  // kept: unchanged
  EXPECT_EQ(PicturePixel(*captured, 639, 399), (TRGB{0, 0, 255}));
  m_renderer->ReleaseCapturedPicture(false);
  EXPECT_TRUE(captured->HasPixels());
  EXPECT_TRUE(m_renderer->IsCaptureKept());
  // Only the release with true drops a kept capture; the one with false above left both the pixels
  // and the kept mark.
  m_renderer->ReleaseCapturedPicture(true);
  EXPECT_FALSE(captured->HasPixels());
  EXPECT_FALSE(m_renderer->IsCaptureKept());
  m_renderer->CaptureScreen(false);
  EXPECT_EQ(PicturePixel(*captured, 639, 399), (TRGB{0, 255, 0}));
}

TEST_F(GLTest, CapturedScreenTexturesDrawTheFrameBackUpright) {
  for (bool textureMode : {true, false}) {
    SCOPED_TRACE(textureMode ? "texture mode" : "renderbuffer mode");
    MakeRenderer(TSize(320, 240), textureMode);
    // The render size differs from the window's, so the frame is drawn into a framebuffer object
    // first. Both ways of backing that object are run.
    ASSERT_TRUE(m_renderer->IsFramebufferInUse());
    DrawQuarters(*m_renderer);
    // A snapshot taken before a transition's capture keeps its own pixels.
    m_renderer->CaptureScreen(false);
    TPictureTextures* textures = nullptr;
    ASSERT_TRUE(m_renderer->CaptureScreenTextures(textures));
    // Checked after the textures were captured, to show that this second capture did not disturb
    // the picture of the first.
    EXPECT_EQ(PicturePixel(*m_renderer->GetCapturedPicture(), 0, 0), (TRGB{255, 0, 0}));
    EXPECT_EQ(PicturePixel(*m_renderer->GetCapturedPicture(), 319, 239), (TRGB{0, 0, 255}));
    m_renderer->BeginFrame();
    // Drawn back over a cleared frame, shifted right by 10 game pixels.
    m_renderer->DrawPicture(textures, TRect(0, 0, 320, 240), TRect(10, 0, 320, 240), 1.0f, kColourWhite);
    m_renderer->EndFrame();
    m_renderer->SetTextureFilter(1, 1);
    TPictureMEM shot;
    ASSERT_TRUE(m_renderer->TakeScreenshot(shot));
    EXPECT_EQ(shot.GetBufferWidth(), 320);
    // Column 5 lies left of the shifted picture and stays black. Column 15 shows source column 5:
    // red in row 5, blue in row 200, which is below the red quarter's 120 rows. An upside-down
    // picture would swap these two.
    EXPECT_EQ(PicturePixel(shot, 5, 5), (TRGB{0, 0, 0}));
    EXPECT_EQ(PicturePixel(shot, 15, 5), (TRGB{255, 0, 0}));
    EXPECT_EQ(PicturePixel(shot, 15, 200), (TRGB{0, 0, 255}));
    m_renderer->FreePictureTextures(textures);
  }
}

// The savegame snapshot is written from the captured picture, loaded back as
// any picture file.
TEST_F(GLTest, CapturedPictureSavesAsAPictureFileOfTheFrame) {
  MakeRenderer(kWindow);
  DrawQuarters(*m_renderer);
  m_renderer->CaptureScreen(false);
  TTempDir dir;
  ASSERT_TRUE(m_renderer->GetCapturedPicture()->SavePNG(wxFileName(dir.File("snapshot.png"))));
  TPictureIO snapshot;
  ASSERT_TRUE(snapshot.Load(wxFileName(dir.File("snapshot.png")), eLoadKeepPixels));
  EXPECT_FALSE(snapshot.HasAlpha());
  EXPECT_EQ(snapshot.GetWidth(), 640);
  EXPECT_EQ(snapshot.GetHeight(), 400);
  EXPECT_EQ(PicturePixel(snapshot, 0, 0), (TRGB{255, 0, 0}));
  // Red covers columns 0 to 319 and rows 0 to 199, so these two neighbours straddle its right edge
  // and reveal a shift of a single pixel.
  EXPECT_EQ(PicturePixel(snapshot, 319, 199), (TRGB{255, 0, 0}));
  EXPECT_EQ(PicturePixel(snapshot, 320, 199), (TRGB{0, 0, 255}));
  EXPECT_EQ(PicturePixel(snapshot, 639, 399), (TRGB{0, 0, 255}));
}

TEST_F(GLTest, AScreenshotSavedAsPNGHasItsTopLeftPixelTopLeft) {
  MakeRenderer(kWindow);
  DrawQuarters(*m_renderer);
  TPictureMEM shot;
  ASSERT_TRUE(m_renderer->TakeScreenshot(shot));
  TTempDir dir;
  TPicturePNG writer;
  ASSERT_TRUE(writer.Write(wxFileName(dir.File("shot.png")), shot, 640, 400, 3, false));
  // The file is read as raw bytes and decoded by the PNG class directly, without the picture
  // loader that the snapshot test uses.
  std::ifstream file(dir.File("shot.png"), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  TPicturePNG reader;
  TDecodeResult decoded = Decode(reader, bytes);
  ASSERT_TRUE(decoded.pixels);
  EXPECT_EQ(PicturePixel(*decoded.picture, 0, 0), (TRGB{255, 0, 0}));
  EXPECT_EQ(PicturePixel(*decoded.picture, 639, 399), (TRGB{0, 0, 255}));
}

TEST_F(GLTest, VideoFramesLandInTheVideoRectangle) {
  MakeRenderer(kWindow);
  m_renderer->CreateVideoTexture(64, 32, false);
  // The name is noted before the second call replaces the texture. The check after it holds only
  // if that name is deleted and not reused for the new texture.
  const uint32_t first = m_renderer->GetVideoTexture()->name;
  m_renderer->CreateVideoTexture(64, 32, false);  // the old texture goes
  EXPECT_FALSE(glIsTexture(first));
  // Four bars of 16 columns: red, green, blue, white.
  std::vector<uint8_t> frame(64 * 32 * 3);
  const TRGB bars[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      const TRGB& c = bars[x / 16];
      uint8_t* p = &frame[(size_t(y) * 64 + x) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  m_renderer->BeginFrame();
  m_renderer->DrawVideoFrame(frame.data());
  m_renderer->EndFrame();
  // Centred: (320 - 32, 200 - 16).
  for (int32_t bar = 0; bar < 4; ++bar) {
    // Samples the middle of each bar, columns 296, 312, 328 and 344, eight pixels from its edges.
    EXPECT_EQ(WindowPixel(288 + 16 * bar + 8, 200), bars[bar]) << bar;
  }
  // Two pixels left of the rectangle's column 288; the next check is two pixels above its row 184.
  EXPECT_EQ(WindowPixel(286, 200), (TRGB{0, 0, 0}));
  EXPECT_EQ(WindowPixel(300, 182), (TRGB{0, 0, 0}));
  m_renderer->DeleteVideoTexture();
  EXPECT_EQ(m_renderer->GetVideoTexture(), nullptr);
}

TEST_F(GLTest, FramebufferObjectsFollowTheRenderSizeAndTheFilter) {
  MakeRenderer(TSize(320, 240), true);
  const GLuint colour = m_renderer->GetFramebufferTexture();
  ASSERT_NE(colour, 0u);
  GLint filter = 0;
  glBindTexture(GL_TEXTURE_2D, colour);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR);
  // The game's filter settings come after Initialize and still apply.
  m_renderer->SetTextureFilter(1, 0);
  // Bound again because the calls in between may have bound another texture, and the query reads
  // the bound one.
  glBindTexture(GL_TEXTURE_2D, colour);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
  EXPECT_EQ(filter, GL_NEAREST);
  TRect viewport;
  m_renderer->SetRenderSize(kWindow, TSize(400, 300), viewport);
  EXPECT_FALSE(glIsTexture(colour));
  EXPECT_NE(m_renderer->GetFramebufferTexture(), 0u);
  DrawQuarters(*m_renderer);
  // A 400 x 300 game fills the window's height at 4/3 scale and leaves bars at the sides, so the
  // sample starts from the viewport's x. Two pixels inwards keep it off the edge.
  EXPECT_EQ(WindowPixel(viewport.x + 2, 2), (TRGB{255, 0, 0}));
}

TEST_F(GLTest, AWholePageTileIsNotOverwrittenByAStaleStagingBuffer) {
  MakeRenderer(kWindow);
  m_renderer->SetTextureFilter(1, 1);
  m_renderer->PreallocateTexturePages(1);
  // All zero, so if these pixels reached the page late they would show as black in the grey tile.
  std::vector<uint8_t> small(10 * 10 * 4, 0);
  TPictureTextures* early = nullptr;
  ASSERT_TRUE(m_renderer->UploadPicture(early, small.data(), 10, 10, 4, 40, false));
  m_renderer->FreePictureTextures(early);  // the kept page's buffer is still pending
  std::vector<uint8_t> full(256 * 256 * 4, 200);
  for (size_t i = 3; i < full.size(); i += 4) {
    full[i] = 255;
  }
  TPictureTextures* tile = nullptr;
  ASSERT_TRUE(m_renderer->UploadPicture(tile, full.data(), 256, 256, 4, 1024, false));
  // The tile must land on the page the small picture used, or the test would not reach the case it
  // is about. At 256 x 256 it fills that page.
  EXPECT_EQ(tile->regions[0].pageIndex, 0);
  m_renderer->BeginFrame();
  m_renderer->DrawPicture(tile, TRect(0, 0, 256, 256), TRect(0, 0, 256, 256), 1.0f, kColourWhite);
  m_renderer->EndFrame();
  EXPECT_EQ(WindowPixel(5, 5), (TRGB{200, 200, 200}));
  EXPECT_EQ(WindowPixel(255, 255), (TRGB{200, 200, 200}));
  m_renderer->FreePictureTextures(tile);
}
