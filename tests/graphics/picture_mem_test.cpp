/*
 * Checks how pictures hold pixels in memory: size limits, byte and row order, borrowed buffers,
 * mirroring, hit masks and the resize filter. Colours are numbers with red in the lowest byte, and
 * the helpers write them by logical x and y, so expected values stay the same for every memory
 * layout. That layout comes from the live renderer when pixels are allocated, or from the flags of
 * AttachPixels and ResizeImage. A test that wants blue first or bottom-up rows must therefore set
 * up its renderer before it allocates.
 */
#include "graphics/picture_mem.h"

#include "picture_test_support.h"
#include "support/log_capture.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A picture of the given size whose pixels come from colourAt(x, y) (RGBA).
template <typename F>
void Fill(TPictureMEM& picture, F colourAt) {
  for (int32_t y = 0; y < picture.GetBufferHeight(); ++y) {
    // Asks for the address of each row anew, because in a bottom-up buffer the next row lies
    // before this one.
    uint8_t* pixel = picture.GetRow(y);
    for (int32_t x = 0; x < picture.GetBufferWidth(); ++x) {
      const uint32_t c = colourAt(x, y);
      // WritePixel returns the address of the next pixel, so the loop need not know whether pixels
      // have three or four bytes.
      pixel = picture.WritePixel(pixel, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, c >> 24);
    }
  }
}

// The size has to be set first, since AllocatePixels computes the buffer from it.
void MakePicture(TPictureMEM& picture, int32_t width, int32_t height, bool alpha) {
  picture.SetSize(width, height);
  ASSERT_TRUE(picture.AllocatePixels(alpha));
}

}  // namespace

// Each side may be 0 to 100000 at most as far as these cases go, and the bytes must then fit the
// block. 10 x 10 with alpha needs 400 bytes: a block of 400 is enough and 399 is refused, though
// both figures print as 0 KB because they are divided by 1024 and cut off.
TEST(PictureMEM, AllocationSizeLimits) {
  const std::string kBlockMessageTail =
      " KB. Please increase the memory size in the project settings (fields "
      "GamePreloadedPicBufferSize/GamePicBufferSize for max. image size of a preloaded animation or any other image "
      "respectively).";
  struct TCase {
    int32_t width;
    int32_t height;
    int64_t blockSize;  // -1: no block, the picture allocates
    bool ok;
    std::string message;  // the whole message, or its start for the free-memory figure
  };
  const TCase cases[] = {
      {100000, 1, -1, true, ""},
      {100001, 1, -1, false, "Image size of /pics/big.png is invalid"},
      {1, 100001, -1, false, "Image size of /pics/big.png is invalid"},
      {-1, 5, -1, false, "Image size of /pics/big.png is invalid"},
      // 4 * 10^10 bytes: computed in 64 bits, refused instead of wrapping.
      {100000, 100000, -1, false,
       "Could not reserve memory (39062500 KB) for image '/pics/big.png'. Largest available memory block is "},
      {100000, 100000, 1 << 20, false,
       "Could not reserve memory (39062500 KB) for image '/pics/big.png'. Largest available memory block is 1024" +
           kBlockMessageTail},
      {10, 10, 400, true, ""},
      {10, 10, 399, false,
       "Could not reserve memory (0 KB) for image '/pics/big.png'. Largest available memory block is 0" +
           kBlockMessageTail},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " block " << c.blockSize);
    std::vector<uint8_t> memory(c.blockSize > 0 ? size_t(c.blockSize) : 0);
    TMemoryBlock block{memory.data(), memory.size()};
    TPictureMEM picture;
    picture.SetPath(wxFileName("/pics/big.png"));
    picture.SetSize(c.width, c.height);
    // Without an external block the picture allocates its own memory and the message ends
    // differently, without the advice about project settings.
    if (c.blockSize >= 0) {
      picture.SetExternalBuffer(&block);
    }
    TLogCapture log;
    EXPECT_EQ(picture.AllocatePixels(true), c.ok);
    EXPECT_EQ(picture.HasPixels(), c.ok);
    if (c.ok) {
      EXPECT_TRUE(log.GetEntries().empty());
      EXPECT_EQ(picture.GetStride(), c.width * 4);
      if (c.blockSize >= 0) {
        // The pixels lie directly in the given block, with no copy in between.
        EXPECT_EQ(picture.GetPixels(), memory.data());
      }
      continue;
    }
    ASSERT_EQ(log.GetEntries().size(), 1u);
    const std::string& text = log.GetEntries()[0].text;
    EXPECT_EQ(text.substr(0, c.message.size()), c.message);
    // rfind from position 0 is a test for the start of the string. Invalid sizes give a warning,
    // missing memory an error.
    if (c.message.rfind("Image size", 0) == 0) {
      EXPECT_EQ(log.GetEntries()[0].level, wxLOG_Warning);
      EXPECT_EQ(text, c.message);
    } else {
      EXPECT_EQ(log.GetEntries()[0].level, wxLOG_Error);
      if (c.blockSize < 0) {
        // The free-memory figure depends on the machine, so only the text before it and the unit
        // after it are compared.
        EXPECT_EQ(text.substr(text.size() - 4), " KB.");
      } else {
        EXPECT_EQ(text, c.message);
      }
    }
    // A refused allocation also resets the pixel format, so a caller cannot take the picture for a
    // filled one.
    EXPECT_EQ(picture.GetBytesPerPixel(), 0);
  }
}

// With no renderer alive the order is red first and top row first. The second half sets the
// opposite of both.
TEST(PictureMEM, BuffersTakeTheRenderersPixelOrder) {
  TPictureMEM plain;
  MakePicture(plain, 2, 3, false);
  EXPECT_TRUE(plain.IsRGBOrder());
  EXPECT_FALSE(plain.IsBottomUp());

  TRecordingRenderer renderer;
  renderer.SetPixelOrder(false, true);
  TPictureMEM picture;
  MakePicture(picture, 2, 3, false);
  EXPECT_FALSE(picture.IsRGBOrder());
  EXPECT_TRUE(picture.IsBottomUp());
  // Three rows, bottom-up: row 0 comes last in memory, two strides in, and row 2 comes first.
  EXPECT_EQ(picture.GetRow(0), picture.GetPixels() + 2 * picture.GetStride());
  EXPECT_EQ(picture.GetRow(2), picture.GetPixels());
  EXPECT_EQ(picture.GetRow(-1), nullptr);
  EXPECT_EQ(picture.GetRow(3), nullptr);

  // Blue, green, red in memory; the colour reads the same.
  picture.WritePixel(picture.GetRow(1) + 3, 10, 20, 30, 0);
  const uint8_t* bytes = picture.GetPixels() + 1 * picture.GetStride() + 3;
  EXPECT_EQ(bytes[0], 30);
  EXPECT_EQ(bytes[2], 10);
  EXPECT_EQ(picture.GetPixelColour(TPoint(1, 1), 1.0f), 0x1E140Au);
  // The factor scales each channel: 30, 20, 10 become 15, 10, 5. A factor above 1 does not
  // brighten, and a point outside the picture gives 0.
  EXPECT_EQ(picture.GetPixelColour(TPoint(1, 1), 0.5f), 0x0F0A05u);
  EXPECT_EQ(picture.GetPixelColour(TPoint(1, 1), 2.0f), 0x1E140Au);
  EXPECT_EQ(picture.GetPixelColour(TPoint(2, 1), 1.0f), 0u);
  EXPECT_EQ(picture.GetPixelColour(TPoint(0, 3), 1.0f), 0u);
  EXPECT_EQ(picture.WritePixel(nullptr, 1, 2, 3, 4), nullptr);
}

// Attaching replaces whatever the picture held, and sets the transparency from the alpha flag. The
// inner scope destroys the picture while the array is still in use.
TEST(PictureMEM, AttachedPixelsStayTheCallers) {
  uint8_t memory[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  {
    TPictureMEM picture;
    MakePicture(picture, 8, 8, true);  // owned pixels are let go on attach
    picture.AttachPixels(memory, 2, 2, false, true, true);
    EXPECT_EQ(picture.GetRect(), TRect(0, 0, 2, 2));
    EXPECT_EQ(picture.GetBytesPerPixel(), 3);
    EXPECT_EQ(picture.GetStride(), 6);
    EXPECT_EQ(picture.GetTransparency(), eTransparencyNone);
    // Bottom-up with two rows of 6 bytes, so the top row starts at byte 6.
    EXPECT_EQ(picture.GetRow(0), memory + 6);
    picture.AttachPixels(memory, 1, 2, true, false, false);
    EXPECT_EQ(picture.GetTransparency(), eTransparencyAlpha);
    // Now 1 x 2 with four bytes per pixel and blue first: the second row holds 5, 6, 7, 8, so blue
    // is 5, green 6 and red 7.
    EXPECT_EQ(picture.GetPixelColour(TPoint(0, 1), 1.0f), 0x050607u);
  }
  EXPECT_EQ(memory[0], 1);  // still ours, not freed
}

TEST(PictureMEM, MirrorReversesEveryRow) {
  TPictureMEM picture;
  MakePicture(picture, 3, 2, true);
  // Column and row are written into red and green and the column again into alpha, so a pixel
  // whose alpha stayed behind would show. The width is odd, so the middle column must stay in
  // place.
  Fill(picture, [](int32_t x, int32_t y) { return RGBA(x, y, 7, 100 + x); });
  picture.MirrorHorizontally();
  const std::vector<uint32_t> expected = {RGBA(2, 0, 7, 102), RGBA(1, 0, 7, 101), RGBA(0, 0, 7, 100),
                                          RGBA(2, 1, 7, 102), RGBA(1, 1, 7, 101), RGBA(0, 1, 7, 100)};
  EXPECT_EQ(ReadRGBA(picture), expected);
}

// A cell covers 4 x 4 pixels and has one bit, lowest bit first, set for transparent. Each row of
// cells starts on a new byte. 5 x 5 pixels give 2 x 2 cells, since a part of a cell counts as a
// whole one.
TEST(PictureMEM, HitMaskSamplesTheTopLeftPixelOfEachCell) {
  const int32_t kKey = 0x00FF00FF;
  {
    TRecordingRenderer renderer;  // layout must not matter
    renderer.SetPixelOrder(false, true);
    TPictureMEM picture;
    MakePicture(picture, 5, 5, true);
    Fill(picture, [](int32_t x, int32_t y) {
      return (x == 4 && y == 4) || (x == 1 && y == 1) ? RGBA(255, 0, 255) : RGBA(1, 2, 3);
    });
    std::vector<uint8_t> mask;
    int32_t bytesPerRow = 0;
    ASSERT_TRUE(picture.BuildHitMask(kKey, eHitMaskColorKey, mask, bytesPerRow));
    EXPECT_EQ(bytesPerRow, 1);
    // Cell (1, 1) samples pixel (4, 4); pixel (1, 1) is inside cell (0, 0) but not sampled.
    EXPECT_EQ(mask, (std::vector<uint8_t>{0x00, 0x02}));
  }

  TPictureMEM wide;
  MakePicture(wide, 40, 4, true);
  Fill(wide, [](int32_t x, int32_t) {
    const uint32_t alphas[] = {127, 128, 0, 255};
    // The first four cells get alpha 127, 128, 0 and 255, which sets bits 0 and 2, or 0x05. Only x
    // = 36 is clear further right; 36 / 4 is cell column 9, so ten columns need two bytes.
    return RGBA(0, 0, 0, x < 16 ? alphas[x / 4] : x == 36 ? 0 : 255);
  });
  std::vector<uint8_t> mask;
  int32_t bytesPerRow = 0;
  ASSERT_TRUE(wide.BuildHitMask(0, eHitMaskAlpha, mask, bytesPerRow));
  EXPECT_EQ(bytesPerRow, 2);
  // Alpha 127 and 0 are transparent, 128 is not; cell column 9 is bit 1 of byte 1.
  EXPECT_EQ(mask, (std::vector<uint8_t>{0x05, 0x02}));

  TPictureMEM noAlpha;
  MakePicture(noAlpha, 4, 4, false);
  // There is no alpha to test in three-byte pixels, so the alpha mask is refused; a colour-key
  // mask still works.
  EXPECT_FALSE(noAlpha.BuildHitMask(0, eHitMaskAlpha, mask, bytesPerRow));
  EXPECT_TRUE(noAlpha.BuildHitMask(0, eHitMaskColorKey, mask, bytesPerRow));
}

TEST(PictureMEM, BSplineWeights) {
  EXPECT_DOUBLE_EQ(CubicBSplineWeight(0.0), 4.0 / 6.0);
  EXPECT_DOUBLE_EQ(CubicBSplineWeight(1.0), 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(CubicBSplineWeight(-1.0), 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(CubicBSplineWeight(2.0), 0.0);
  // The four samples around a point halfway between pixels weigh 23/48 twice and 1/48 twice. A sum
  // of 1 means that an even area keeps its brightness.
  EXPECT_DOUBLE_EQ(
      CubicBSplineWeight(0.5) + CubicBSplineWeight(-0.5) + CubicBSplineWeight(1.5) + CubicBSplineWeight(-1.5), 1.0);
}

// At an unchanged size the filter still blurs: the weights are 16/36 for the pixel itself, 4/36
// for each direct neighbour and 1/36 for each diagonal one. A white pixel thus keeps 20/36 of 255
// = 141.6, cut to 141.
TEST(PictureMEM, ResizeCheckerboardGivesKnownGreys) {
  TPictureMEM source;
  MakePicture(source, 8, 8, true);
  Fill(source, [](int32_t x, int32_t y) { return (x + y) % 2 == 0 ? RGBA(255, 255, 255) : RGBA(0, 0, 0); });
  TPictureMEM target;
  ASSERT_TRUE(target.ResizeImage(source, TPoint(8, 8), false, false));
  EXPECT_EQ(target.GetBytesPerPixel(), 3);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      const bool white = (x + y) % 2 == 0;
      // The filter reaches from one pixel before to two pixels after, so in a width of 8 it fits
      // only for 1 to 5. Outside that range the nearest pixel is copied.
      const bool border = x == 0 || y == 0 || x > 5 || y > 5;
      // Interior: 255 x 20/36 around a white pixel, 255 x 16/36 around a black one.
      const uint32_t grey = border ? (white ? 255 : 0) : (white ? 141 : 113);
      EXPECT_EQ(target.GetPixelColour(TPoint(x, y), 1.0f), grey * 0x010101u) << x << "," << y;
    }
  }
}

// Two pixels are too few for the filter's reach, so every target pixel is a copy. Target (3, 2)
// takes source x 3 * 2 / 5 = 1 and y 2 * 2 / 3 = 1.
TEST(PictureMEM, ResizeOfTwoByTwoCopiesNearestPixels) {
  TPictureMEM source;
  MakePicture(source, 2, 2, false);
  const uint32_t colours[] = {RGBA(10, 0, 0), RGBA(0, 20, 0), RGBA(0, 0, 30), RGBA(40, 40, 40)};
  Fill(source, [&](int32_t x, int32_t y) { return colours[y * 2 + x]; });
  TPictureMEM target;
  ASSERT_TRUE(target.ResizeImage(source, TPoint(5, 3), false, false));
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      const uint32_t expected = colours[(y * 2 / 3) * 2 + x * 2 / 5] & 0xFFFFFF;
      EXPECT_EQ(target.GetPixelColour(TPoint(x, y), 1.0f), expected) << x << "," << y;
    }
  }
}

TEST(PictureMEM, ResizeKeepsTheColourKeyExact) {
  const int32_t kKey = 0x00FF00FF;  // magenta
  TPictureMEM source;
  MakePicture(source, 6, 6, false);
  source.SetTransparency(eTransparencyColorKey, kKey);
  Fill(source, [](int32_t x, int32_t y) { return x == 2 && y == 2 ? RGBA(255, 0, 255) : RGBA(255, 255, 255); });

  TPictureMEM keyed;
  // The target's mode switches the key handling on, but the key itself comes from the source: the
  // target's own 0 does not matter.
  keyed.SetTransparency(eTransparencyColorKey, 0);
  ASSERT_TRUE(keyed.ResizeImage(source, TPoint(6, 6), false, false));
  EXPECT_EQ(keyed.GetPixelColour(TPoint(2, 2), 1.0f), 0xFF00FFu);
  // The key pixel is a diagonal neighbour (weight 1/36) of (3, 3) and is left out.
  EXPECT_EQ(keyed.GetPixelColour(TPoint(3, 3), 1.0f), 247u * 0x010101u);

  // Without colour-key mode in the target the key colour is filtered like any other.
  TPictureMEM plain;
  ASSERT_TRUE(plain.ResizeImage(source, TPoint(6, 6), false, false));
  // Magenta has full red and blue, so only green loses the 1/36: 255, 247, 255.
  EXPECT_EQ(plain.GetPixelColour(TPoint(3, 3), 1.0f), 0xFFF7FFu);
  // Blended with its white neighbours, the pixel no longer equals the key, so a key test would not
  // find it.
  EXPECT_NE(plain.GetPixelColour(TPoint(2, 2), 1.0f), 0xFF00FFu);
}

// The source is stored one way and the target in all four ways, so the resize has to read by the
// source's flags and write by its own arguments. The pixels checked lie on the border, where
// values are copied and not filtered.
TEST(PictureMEM, ResizeHonoursByteAndRowOrderFlags) {
  TRecordingRenderer renderer;  // a BGR, bottom-up source
  renderer.SetPixelOrder(false, true);
  TPictureMEM source;
  MakePicture(source, 4, 4, true);
  Fill(source, [](int32_t x, int32_t y) { return RGBA(10 * x, 20 * y, 5, 255); });
  struct TCase {
    bool bgr;
    bool bottomUp;
  };
  for (const TCase c : {TCase{false, false}, TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
    SCOPED_TRACE(testing::Message() << "bgr " << c.bgr << " bottom-up " << c.bottomUp);
    TPictureMEM target;
    ASSERT_TRUE(target.ResizeImage(source, TPoint(4, 4), c.bgr, c.bottomUp));
    EXPECT_EQ(target.IsRGBOrder(), !c.bgr);
    EXPECT_EQ(target.IsBottomUp(), c.bottomUp);
    // Border pixel (0, 3): red 0, green 60, blue 5, at the memory place the flags say.
    const uint8_t* row = target.GetPixels() + (c.bottomUp ? 0 : 3 * target.GetStride());
    EXPECT_EQ(row[0], c.bgr ? 5 : 0);
    EXPECT_EQ(row[1], 60);
    EXPECT_EQ(row[2], c.bgr ? 0 : 5);
    EXPECT_EQ(target.GetPixelColour(TPoint(3, 0), 1.0f), RGBA(30, 0, 5, 0));
  }
}

// A size alone does not make a picture: without allocated pixels the resize returns false and logs
// a warning. The quoted name is empty because no path was set.
TEST(PictureMEM, ResizeNeedsSourcePixels) {
  TPictureMEM source;
  source.SetSize(4, 4);
  TPictureMEM target;
  TLogCapture log;
  EXPECT_FALSE(target.ResizeImage(source, TPoint(2, 2), false, false));
  EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"Could not resize image '': it has no pixels"}));
}
