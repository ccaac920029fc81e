/*
 * Checks how pictures travel from memory to texture pages and on to the window. UploadPicture
 * places a picture in one or more page regions and leaves its image waiting in a staging buffer;
 * drawing, or a shortage of buffers, sends it to the texture. The tests follow that path with
 * GetFlushCount and the page indices, then read back the window or the page itself. Pictures are
 * freed through the renderer that made them, before a loop makes another one.
 */
#include "gl_test_window.h"
#include "graphics/graphics_ogl.h"
#include "graphics/pixel_dither.h"

#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

const TSize kWindow(TGLTestWindow::kWidth, TGLTestWindow::kHeight);

// RGBA pixels from colourAt(x, y) = TRGB.
template <typename F>
std::vector<uint8_t> MakePixels(int32_t width, int32_t height, int32_t bytesPerPixel, F colourAt) {
  // Rows are packed without padding, so callers pass width * bytesPerPixel as the stride. The cast
  // comes first so that the whole product is computed as size_t.
  std::vector<uint8_t> pixels(size_t(width) * height * bytesPerPixel);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const TRGB c = colourAt(x, y);
      uint8_t* p = &pixels[(size_t(y) * width + x) * bytesPerPixel];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      if (bytesPerPixel == 4) {
        p[3] = 255;
      }
    }
  }
  return pixels;
}

// Four quadrants split at 150, with a white column at 255 and a black one at
// 256 on the tile seam.
TRGB SeamPicture(int32_t x, int32_t y) {
  // The two seam columns are tested first because they override the quadrants. White right beside
  // black makes a shift by one pixel, or blending across the seam, show up as a wrong colour.
  if (x == 255) return {255, 255, 255};
  if (x == 256) return {0, 0, 0};
  if (y < 150) return x < 150 ? TRGB{255, 0, 0} : TRGB{0, 255, 0};
  return x < 150 ? TRGB{0, 0, 255} : TRGB{255, 255, 0};
}

// The page texture's pixels as RGBA, top row first.
std::vector<uint8_t> ReadTexture(uint32_t name, int32_t width, int32_t height) {
  // glGetTexImage writes the whole of level 0, so width and height must be the texture's real size
  // or the buffer is overrun. The texture stays bound afterwards.
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

TRGB TexturePixel(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y) {
  const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
  return {p[0], p[1], p[2]};
}

}  // namespace

TEST_F(GLTest, PictureAcrossATileSeamIsExact) {
  MakeRenderer(kWindow);
  m_renderer->SetTextureFilter(1, 1);
  // Both layouts are run because RGB and RGBA sources differ in stride: 900 and 1200 bytes a row
  // here.
  for (int32_t bytes : {3, 4}) {
    SCOPED_TRACE(bytes);
    std::vector<uint8_t> pixels = MakePixels(300, 300, bytes, SeamPicture);
    TPictureTextures* textures = nullptr;
    ASSERT_TRUE(m_renderer->UploadPicture(textures, pixels.data(), 300, 300, bytes, 300 * bytes, false));
    m_renderer->BeginFrame();
    m_renderer->DrawPicture(textures, TRect(0, 0, 300, 300), TRect(0, 0, 300, 300), 1.0f, kColourWhite);
    m_renderer->EndFrame();
    const std::vector<TRGB> window = ReadWindow(0, 0, 300, 300);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 300; ++y) {
      for (int32_t x = 0; x < 300; ++x) {
        // The right-hand side runs only for a mismatch, so wrong counts every bad pixel while only
        // the first five are reported.
        if (!(window[size_t(y) * 300 + x] == SeamPicture(x, y)) && wrong++ < 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << window[size_t(y) * 300 + x];
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    m_renderer->FreePictureTextures(textures);
  }
}

TEST_F(GLTest, TileBordersRepeatTheEdgePixelsAndOnePageUploadsOnce) {
  MakeRenderer(kWindow);
  // Each pixel's colour tells its position, and the largest values, 99 * 2 = 198 and 49 * 4 = 196,
  // still fit in a byte.
  std::vector<uint8_t> pixels = MakePixels(100, 50, 4, [](int32_t x, int32_t y) {
    return TRGB{uint8_t(x * 2), uint8_t(y * 4), 7};
  });
  TPictureTextures* first = nullptr;
  TPictureTextures* second = nullptr;
  ASSERT_TRUE(m_renderer->UploadPicture(first, pixels.data(), 100, 50, 4, 400, false));
  ASSERT_TRUE(m_renderer->UploadPicture(second, pixels.data(), 100, 50, 4, 400, false));
  EXPECT_EQ(first->regions[0].pageIndex, second->regions[0].pageIndex);
  EXPECT_EQ(m_renderer->GetFlushCount(), 0);  // nothing uploaded until drawn
  m_renderer->BeginFrame();
  m_renderer->DrawPicture(first, TRect(0, 0, 100, 50), TRect(0, 0, 100, 50), 1.0f, kColourWhite);
  m_renderer->DrawPicture(second, TRect(0, 0, 100, 50), TRect(0, 100, 100, 50), 1.0f, kColourWhite);
  m_renderer->EndFrame();
  // Both pictures share a page, so the first draw's upload serves the second as well.
  EXPECT_EQ(m_renderer->GetFlushCount(), 1);

  // The region has one border texel on each side: 100 + 2 by 50 + 2. Its X1 and Y1 are one past
  // the end; TRect merely holds the four numbers for comparison.
  const TTextureRegion& region = first->regions[0];
  EXPECT_EQ(TRect(region.pageX0, region.pageY0, region.pageX1, region.pageY1), TRect(0, 0, 102, 52));
  // The page can be read only after the frame, since until a draw its image is still waiting.
  const std::vector<uint8_t> page = ReadTexture(uint32_t(m_renderer->GetTextureName(first)), 256, 256);
  for (int32_t y = 0; y < 50; ++y) {
    SCOPED_TRACE(y);
    // Picture row y sits at page row y + 1. Column 0 repeats picture column 0, with red 0, and
    // column 101 repeats column 99, with red 198.
    EXPECT_EQ(TexturePixel(page, 256, 0, y + 1), (TRGB{0, uint8_t(y * 4), 7}));
    EXPECT_EQ(TexturePixel(page, 256, 101, y + 1), (TRGB{198, uint8_t(y * 4), 7}));
  }
  for (int32_t x = 0; x < 102; ++x) {
    SCOPED_TRACE(x);
    // The border rows are compared over all 102 columns, so the corners are covered too.
    EXPECT_EQ(TexturePixel(page, 256, x, 0), TexturePixel(page, 256, x, 1));
    EXPECT_EQ(TexturePixel(page, 256, x, 51), TexturePixel(page, 256, x, 50));
  }
  // The second copy is drawn at y = 100, so window row 149 shows picture row 49.
  EXPECT_EQ(WindowPixel(99, 149), (TRGB{198, 196, 7}));
  m_renderer->FreePictureTextures(first);
  m_renderer->FreePictureTextures(second);
}

TEST_F(GLTest, TheRingOfStagingBuffersFlushesAndReadsPagesBack) {
  MakeRenderer(kWindow);
  m_renderer->SetTextureFilter(1, 1);
  // Regions of 202 x 202: one per page, each page only partly filled.
  std::vector<TPictureTextures*> pictures;
  // A 256 page has 256 - 202 = 54 texels left over, too few for another such region, so picture i
  // gets page i. The ring holds 20 buffers, and the 21st page must take one that is still in use.
  for (int32_t i = 0; i < 21; ++i) {
    std::vector<uint8_t> pixels = MakePixels(200, 200, 4, [i](int32_t, int32_t) {
      return TRGB{uint8_t(10 * i), 100, 200};
    });
    pictures.push_back(nullptr);
    // The pixel vector dies at the end of each turn, long before most pages are uploaded, so
    // UploadPicture has to copy the data before it returns.
    ASSERT_TRUE(m_renderer->UploadPicture(pictures.back(), pixels.data(), 200, 200, 4, 800, false));
    EXPECT_EQ(pictures.back()->regions[0].pageIndex, i);
    EXPECT_EQ(m_renderer->GetFlushCount(), i < 20 ? 0 : 1) << i;
  }
  // The 21st took ring buffer 0 and uploaded the first page's image first.
  EXPECT_EQ(m_renderer->GetRingBuffer(0).name, uint32_t(m_renderer->GetTextureName(pictures[20])));
  EXPECT_EQ(m_renderer->GetRingPosition(), 1);

  // A small picture lands in the first page, whose buffer is gone: the page is
  // read back into a new buffer, so its earlier tile survives.
  std::vector<uint8_t> small = MakePixels(40, 40, 4, [](int32_t, int32_t) { return TRGB{1, 2, 3}; });
  TPictureTextures* late = nullptr;
  // With its border this picture needs 42 texels, which fits the 54 left beside the first one.
  ASSERT_TRUE(m_renderer->UploadPicture(late, small.data(), 40, 40, 4, 160, false));
  EXPECT_EQ(late->regions[0].pageIndex, 0);
  m_renderer->BeginFrame();
  m_renderer->DrawPicture(pictures[0], TRect(0, 0, 200, 200), TRect(0, 0, 200, 200), 1.0f, kColourWhite);
  m_renderer->DrawPicture(late, TRect(0, 0, 40, 40), TRect(300, 0, 40, 40), 1.0f, kColourWhite);
  m_renderer->DrawPicture(pictures[1], TRect(0, 0, 200, 200), TRect(400, 0, 200, 200), 1.0f, kColourWhite);
  m_renderer->EndFrame();
  // Picture 0 has red 10 * 0 = 0 and picture 1 has red 10. Opposite corners of picture 0 show that
  // adding the late tile did not wipe or shift it.
  EXPECT_EQ(WindowPixel(0, 0), (TRGB{0, 100, 200}));
  EXPECT_EQ(WindowPixel(199, 199), (TRGB{0, 100, 200}));
  EXPECT_EQ(WindowPixel(320, 20), (TRGB{1, 2, 3}));
  EXPECT_EQ(WindowPixel(500, 100), (TRGB{10, 100, 200}));
  for (TPictureTextures* picture : pictures) {
    m_renderer->FreePictureTextures(picture);
  }
  m_renderer->FreePictureTextures(late);
}

TEST_F(GLTest, ADeletedPendingTextureUploadsNothing) {
  MakeRenderer(kWindow);
  std::vector<uint8_t> pixels = MakePixels(20, 20, 3, [](int32_t, int32_t) { return TRGB{9, 9, 9}; });
  TPictureTextures* textures = nullptr;
  // This image takes the first staging buffer and is never drawn, so it is still pending when the
  // picture is freed.
  ASSERT_TRUE(m_renderer->UploadPicture(textures, pixels.data(), 20, 20, 3, 60, false));
  m_renderer->FreePictureTextures(textures);  // the page goes with its pending image
  // Twenty more pages take the whole ring, the first buffer included.
  std::vector<TPictureTextures*> more;
  for (int32_t i = 0; i < 20; ++i) {
    more.push_back(nullptr);
    std::vector<uint8_t> big = MakePixels(200, 200, 3, [](int32_t, int32_t) { return TRGB{1, 1, 1}; });
    ASSERT_TRUE(m_renderer->UploadPicture(more.back(), big.data(), 200, 200, 3, 600, false));
  }
  // The last of the twenty comes round to the first buffer. Had the freed picture's image still
  // been pending there, taking the buffer would have forced a flush, as the 21st page does in the
  // ring test.
  EXPECT_EQ(m_renderer->GetFlushCount(), 0);
  for (TPictureTextures* picture : more) {
    m_renderer->FreePictureTextures(picture);
  }
}

TEST_F(GLTest, TextureErrorsAndRenderTargets) {
  MakeRenderer(kWindow, false, true);
  // A made-up non-null value, never dereferenced: it lets the check below prove that a failed
  // CreateTexture sets the pointer to null.
  TTexture* texture = reinterpret_cast<TTexture*>(1);
  EXPECT_FALSE(m_renderer->CreateTexture(64, 64, 2, texture));
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(m_log.Errors(), (std::vector<std::string>{"Unsupported texture format. Bytes per texel: 2"}));

  // A render target stays RGBA8 with compression on, and can be drawn into.
  TPictureTextures* target = nullptr;
  // Null pixels are accepted: the picture gets its region and texture without an image.
  ASSERT_TRUE(m_renderer->UploadPicture(target, nullptr, 128, 128, 4, 512, false));
  const GLuint name = GLuint(m_renderer->GetTextureName(target));
  m_renderer->AllocateTextureStorage(128, 128, int32_t(name));
  GLint format = 0;
  glBindTexture(GL_TEXTURE_2D, name);
  // The format is asked of the driver, for level 0 of the bound texture, since compression is on
  // and could otherwise have picked a compressed format, which cannot be rendered to.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  EXPECT_EQ(format, GL_RGBA8);
  GLuint framebuffer = 0;
  glGenFramebuffersEXT(1, &framebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, name, 0);
  EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
  // The window's framebuffer is bound again so that later drawing does not go to the texture,
  // which is about to be freed.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDeleteFramebuffersEXT(1, &framebuffer);
  m_renderer->EnableMipmaps(int32_t(name));
  m_renderer->FreePictureTextures(target);
}

// Compression and reduced colour depth both change pixels, so exact comparison is replaced by a
// limit on the largest channel error. The dithered rows must also show only levels the reducer can
// produce.
TEST_F(GLTest, CompressedAndDitheredPagesStayCloseToThePicture) {
  struct TCase {
    bool compression;
    int32_t quality, colourDepthMode;
  };
  const TCase cases[] = {{true, 0, 0}, {true, 1, 0}, {true, 2, 0}, {false, 0, 1}, {false, 0, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "compression " << c.compression << " quality " << c.quality << " depth mode "
                                    << c.colourDepthMode);
    MakeRenderer(kWindow, false, c.compression, c.quality, c.colourDepthMode);
    m_renderer->SetTextureFilter(1, 1);
    // Red runs through all 256 values along x and green along y, so every level of both is tried.
    auto gradient = [](int32_t x, int32_t y) { return TRGB{uint8_t(x), uint8_t(y), 64}; };
    std::vector<uint8_t> pixels = MakePixels(256, 256, 3, gradient);
    TPictureTextures* textures = nullptr;
    ASSERT_TRUE(m_renderer->UploadPicture(textures, pixels.data(), 256, 256, 3, 768, false));
    m_renderer->BeginFrame();
    m_renderer->DrawPicture(textures, TRect(0, 0, 256, 256), TRect(0, 0, 256, 256), 1.0f, kColourWhite);
    m_renderer->EndFrame();
    const std::vector<TRGB> window = ReadWindow(0, 0, 256, 256);
    // The levels a channel can take: the reducer's outputs.
    TColorReducer reducer(c.colourDepthMode == 1 ? 3 : 0);
    // Marks each output the reducer gives for the 256 possible inputs; a dithered pixel may use
    // only marked values.
    std::vector<bool> level(256, false);
    for (int32_t v = 0; v < 256; ++v) {
      level[size_t(reducer.ReduceChannel(v, 0))] = true;
    }
    int32_t worst = 0;
    int32_t offLevel = 0;
    for (int32_t y = 0; y < 256; ++y) {
      for (int32_t x = 0; x < 256; ++x) {
        const TRGB got = window[size_t(y) * 256 + x];
        const TRGB want = gradient(x, y);
        // The bytes are promoted to int before subtracting, so a negative difference does not
        // wrap. The maximum is kept over the three channels and all pixels.
        worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
        if (c.colourDepthMode != 0) {
          // Adds one for a pixel with at least one channel off the levels. Compressed rows skip
          // this, so their count stays 0.
          offLevel += !level[got.r] || !level[got.g] || !level[got.b];
        }
      }
    }
    EXPECT_LE(worst, c.compression ? 8 : 20);
    EXPECT_EQ(offLevel, 0);
    m_renderer->FreePictureTextures(textures);
  }
}
