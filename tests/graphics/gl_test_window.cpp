/*
 * Opens one SDL window with an OpenGL context for the whole process and gives each test a renderer
 * on it. SetUp opens the window or fails the test, MakeRenderer then builds the renderer and makes
 * it the global one, and ReadWindow fetches what was drawn. TearDown checks for OpenGL errors on
 * both sides of the renderer's destruction, so an error from the test is told apart from one
 * raised while cleaning up.
 */
#include "gl_test_window.h"

#include <cstdlib>
#include <ostream>

#include <GL/glew.h>
#include <SDL.h>

// Both outcomes stay in the statics, so a failed first attempt is not repeated: later calls return
// false with the same text. On success `error` becomes empty.
bool TGLTestWindow::Open(std::string& error) {
  static bool opened = false;
  static std::string failure;
  if (opened || !failure.empty()) {
    error = failure;
    return opened;
  }
  if (std::getenv("DISPLAY") == nullptr) {
    failure = "no X display: OpenGL tests need one (./test.sh starts Xvfb)";
  } else if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) {
    failure = std::string("SDL could not start: ") + SDL_GetError();
  } else {
    // The attributes must be set before SDL_SetVideoMode, which chooses the context by them.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (SDL_SetVideoMode(kWidth, kHeight, 0, SDL_OPENGL) == nullptr) {
      failure = std::string("no OpenGL window: ") + SDL_GetError();
    } else {
      opened = true;
    }
  }
  error = failure;
  return opened;
}

std::ostream& operator<<(std::ostream& out, const TRGB& c) {
  // Without the casts the bytes would print as characters.
  return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

std::vector<TRGB> ReadWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
  std::vector<uint8_t> bytes(size_t(width) * height * 3);
  // The renderer may have left its own framebuffer bound. glReadBuffer acts on the bound one, so
  // it comes second.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glReadBuffer(GL_BACK);
  // With the default alignment of 4, rows 3 pixels wide would take 12 bytes instead of 9 and
  // overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // OpenGL counts rows from the bottom: y 10 with height 20 starts at 400 - 10 - 20 = 370. The
  // copy below then reverses the rows.
  glReadPixels(x, TGLTestWindow::kHeight - y - height, width, height, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
  std::vector<TRGB> pixels(size_t(width) * height);
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* source = &bytes[size_t(height - 1 - row) * width * 3];
    for (int32_t column = 0; column < width; ++column) {
      pixels[size_t(row) * width + column] = {source[column * 3], source[column * 3 + 1], source[column * 3 + 2]};
    }
  }
  return pixels;
}

TRGB WindowPixel(int32_t x, int32_t y) { return ReadWindow(x, y, 1, 1)[0]; }

void GLTest::SetUp() {
  std::string error;
  if (!TGLTestWindow::Open(error)) {
    FAIL() << error;
  }
}

namespace {

// Takes every pending error, so one test's error does not fail the next.
GLenum TakeErrors() {
  GLenum first = glGetError();
  for (GLenum more = first; more != GL_NO_ERROR;) {
    more = glGetError();
  }
  return first;
}

}  // namespace

void GLTest::TearDown() {
  if (m_renderer != nullptr) {
    EXPECT_EQ(TakeErrors(), GLenum(GL_NO_ERROR)) << "an OpenGL error is pending";
  }
  SetGraphicsInterface(nullptr);
  m_renderer.reset();
  EXPECT_EQ(TakeErrors(), GLenum(GL_NO_ERROR)) << "an OpenGL error is pending after the renderer went";
}

void GLTest::MakeRenderer(const TSize& renderSize, bool textureForWidescreen, bool compression, int32_t quality,
                          int32_t colourDepthMode, const TGraphicsCapabilities* capabilities,
                          TGraphicsOGL::TSwapCallback swap) {
  // The old renderer goes first; assignment alone would build the new one while the old one still
  // lives.
  SetGraphicsInterface(nullptr);
  m_renderer.reset();
  // The picture buffer holds a decoded 1024 x 1024 picture.
  m_renderer =
      std::make_unique<TGraphicsOGL>(swap, textureForWidescreen, compression, quality, colourDepthMode, 4096, 1, 1024);
  SetGraphicsInterface(m_renderer.get());
  if (capabilities != nullptr) {
    m_renderer->OverrideCapabilities(*capabilities);
  }
  TRect viewport;
  // A failure here leaves only this helper, so the calling test runs on.
  ASSERT_TRUE(m_renderer->Initialize(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight), renderSize, viewport));
}
