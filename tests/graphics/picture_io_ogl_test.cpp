/*
 * Draws pictures through a real OpenGL window and reads the result back, to check what reaches the
 * screen and not just what was decoded. The first test writes a patterned PNG, loads it, draws it
 * in one frame and compares every pixel with the function that made the pattern. The second asks
 * OpenGL itself about an empty texture. Both need a renderer from MakeRenderer before any picture
 * creates textures.
 */
#include "gl_test_window.h"
#include "graphics/paint_control.h"
#include "graphics/picture_format.h"
#include "graphics/picture_io.h"
#include "picture_test_support.h"
#include "support/test_environment.h"

#include <cstdint>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

// Pictures loaded from files and drawn through the OpenGL renderer.
namespace {

constexpr int32_t kSide = 300;

// Four quadrants of their own colour, lightened on a checkerboard: a tile
// placed one pixel off, or a border texel sampled in its place, changes
// pixels along the seam.
uint32_t QuadrantColour(int32_t x, int32_t y) {
  static const uint32_t kQuadrants[4] = {RGBA(200, 40, 40), RGBA(40, 200, 40), RGBA(40, 40, 200), RGBA(200, 200, 40)};
  // The lower half adds 2 and the right half adds 1, so (150, 0) takes entry 1 and (0, 150) entry
  // 2.
  const uint32_t base = kQuadrants[(y >= kSide / 2 ? 2 : 0) + (x >= kSide / 2 ? 1 : 0)];
  // Adding to the packed value works because no channel exceeds 200 + 30 = 230, so nothing carries
  // into the next one.
  return (x + y) % 2 == 0 ? base : base + RGBA(30, 30, 30, 0);
}

void WriteQuadrants(const std::string& path) {
  // Declared before the picture it is attached to, so the buffer is still there while the picture
  // is written and destroyed.
  std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      const uint32_t c = QuadrantColour(x, y);
      uint8_t* pixel = &pixels[(size_t(y) * kSide + x) * 4];
      pixel[0] = c & 0xFF;
      pixel[1] = (c >> 8) & 0xFF;
      pixel[2] = (c >> 16) & 0xFF;
      pixel[3] = 255;
    }
  }
  TPictureMEM picture;
  picture.AttachPixels(pixels.data(), kSide, kSide, true, true, false);
  TPicturePNG writer;
  // A failure leaves only this helper; the calling test goes on and then fails on loading the
  // file.
  ASSERT_TRUE(writer.Write(wxFileName(path), picture, kSide, kSide, 4, false));
}

TEST_F(GLTest, FourQuadrantPictureIsExactAcrossTheTileSeam) {
  TTempDir dir;
  WriteQuadrants(dir.File("quadrants.png"));
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  m_renderer->SetTextureFilter(1, 1);
  TPaintControl control;
  // The control covers the window and is not scrolled, so the picture's position is also its
  // position in the window.
  control.Reset(TGLTestWindow::kWidth, TGLTestWindow::kHeight);
  control.MakeCurrent();
  TPictureIO picture(TSprite(wxFileName(dir.File("quadrants.png"))), false);
  const TPoint at(30, 50);
  picture.SetPosition(at);

  m_renderer->BeginFrame();
  picture.Draw(1.0f, kColourWhite);
  m_renderer->EndFrame();
  ASSERT_NE(picture.GetTextures(), nullptr);
  const std::vector<TRGB> window = ReadWindow(at.x, at.y, kSide, kSide);
  int32_t wrong = 0;
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      const uint32_t c = QuadrantColour(x, y);
      const TRGB want{uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)};
      const TRGB got = window[size_t(y) * kSide + x];
      // The count goes up for every wrong pixel, but only the first five are reported, as a
      // shifted tile could otherwise print tens of thousands of messages.
      if (got != want && wrong++ < 5) {
        ADD_FAILURE() << "pixel " << x << ", " << y << " is " << got << ", expected " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // Nothing is drawn beside the picture.
  EXPECT_EQ(WindowPixel(at.x + kSide, at.y), (TRGB{0, 0, 0}));
  EXPECT_EQ(WindowPixel(at.x, at.y + kSide), (TRGB{0, 0, 0}));
}

// The render target of a 3D model: one texture of the full size, also when
// the renderer compresses the pictures it uploads.
TEST_F(GLTest, EmptyTextureGivesATextureNameWithAndWithoutCompression) {
  for (bool compression : {false, true}) {
    SCOPED_TRACE(compression ? "compression" : "no compression");
    MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight), false, compression);
    TPictureIO target;
    const int32_t name = target.CreateEmptyTexture(1024, 1024, true);
    // A negative name means failure, so this has to come before the casts to the unsigned GLuint,
    // which would hide the sign.
    ASSERT_GE(name, 0);
    EXPECT_TRUE(glIsTexture(GLuint(name)));
    // The size queries below act on the bound texture, so they report what OpenGL allocated,
    // independently of the size the picture object remembers.
    glBindTexture(GL_TEXTURE_2D, GLuint(name));
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 1024);
    EXPECT_EQ(target.GetWidth(), 1024);
    EXPECT_EQ(target.GetHeight(), 1024);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}

}  // namespace
