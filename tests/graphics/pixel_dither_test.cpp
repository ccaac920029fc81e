/*
 * Checks how colour channels are cut to fewer levels, how the rounding error travels to
 * neighbouring pixels, and how the texture helpers expand, dither and compress. The small images
 * have results worked out by hand, while the DXT5 test makes a round trip through squish and
 * bounds the loss.
 */
#include "graphics/pixel_dither.h"

#include "graphics/texture_compression.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <squish.h>

TEST(ColorReducer, MapsEachChannelToItsLevels) {
  struct TCase {
    int32_t kind, channel, value, expected;
  };
  // Values go down to the next level, not to the nearest. With steps of 17, 128 lies between 119
  // and 136 and gives 119; with 32 levels it gives 15 * 255 / 31 = 123, with 64 levels 31 * 255 /
  // 63 = 125.
  const TCase cases[] = {
      {0, 0, 0, 0},     {0, 0, 16, 0},    {0, 1, 17, 17},   {0, 2, 255, 255}, {0, 3, 128, 119},
      {3, 0, 255, 255}, {3, 1, 3, 0},     {3, 2, 9, 8},     {3, 3, 128, 123}, {2, 0, 128, 123},
      {1, 1, 128, 125}, {1, 0, 128, 123}, {1, 3, 255, 255}, {7, 0, 128, 119},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " channel " << c.channel << " value " << c.value);
    TColorReducer reducer(c.kind);
    int32_t in[4] = {0, 0, 0, 0};
    int32_t out[4];
    in[c.channel] = c.value;
    reducer.Reduce(in, out);
    EXPECT_EQ(out[c.channel], c.expected);
  }
}

TEST(PixelDither, ErrorGoesRightAndDownInsideTheImageOnly) {
  // 2 x 2, one channel of interest (red); kind 0 levels are multiples of 17.
  // (0,0): 8 -> 0, error 8: (1,0) += 8*7/16 = 3, (0,1) += 8*5/16 = 2,
  // (1,1) += 8*1/16 = 0. (1,0): 13 -> 0, error 13: only (0,1) += 13*3/16 = 2
  // and (1,1) += 13*5/16 = 4. (0,1): 24 -> 17, error 7: only (1,1) += 7*7/16 = 3.
  // (1,1): 30 + 0 + 4 + 3 = 37 -> 34.
  const uint8_t pixels[] = {8, 0, 0, 255, 10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255};
  TBufImg image;
  image.SetPixels(pixels, 2, 2);
  TPixelDither dither;
  dither.Dither(image, TColorReducer(0));
  const std::vector<uint8_t>& out = image.GetPixels();
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(out[8], 17);
  EXPECT_EQ(out[12], 34);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i * 4 + 3], 255) << "opaque stays opaque";
  }
}

TEST(PixelDither, DiffusedValuesAreClampedToAByte) {
  // 250 -> 238 passes 12 * 7 / 16 = 5 to its neighbour: 255 + 5 stays 255
  // instead of wrapping to 4 (which would reduce to 0).
  const uint8_t pixels[] = {250, 0, 0, 255, 255, 0, 0, 255};
  TBufImg image;
  // With a single row the right neighbour is the only receiver, so nothing else can change the
  // second pixel.
  image.SetPixels(pixels, 2, 1);
  TPixelDither dither;
  dither.Dither(image, TColorReducer(0));
  EXPECT_EQ(image.GetPixels()[0], 238);
  EXPECT_EQ(image.GetPixels()[4], 255);
}

TEST(TextureCompression, ExpandAndDitherKeepOpaquePixelsOpaque) {
  const uint8_t rgb[] = {255, 0, 0, 1, 2, 3, 128, 128, 128};
  std::vector<uint8_t> rgba = ExpandRGBToRGBA(rgb, 3, 1);
  EXPECT_EQ(rgba, (std::vector<uint8_t>{255, 0, 0, 255, 1, 2, 3, 255, 128, 128, 128, 255}));
  for (int32_t mode : {eColourDepth20, eColourDepth16}) {
    std::vector<uint8_t> dithered = DitherColours(rgba.data(), 3, 1, mode);
    ASSERT_EQ(dithered.size(), rgba.size());
    for (size_t i = 3; i < dithered.size(); i += 4) {
      EXPECT_EQ(dithered[i], 255);
    }
  }
}

TEST(TextureCompression, DXT5OfAGradientStaysClose) {
  EXPECT_EQ(CompressionFlags(eCompressionLow), squish::kDxt5 | squish::kColourRangeFit);
  EXPECT_EQ(CompressionFlags(eCompressionMedium), squish::kDxt5 | squish::kColourClusterFit);
  EXPECT_EQ(CompressionFlags(eCompressionHigh), squish::kDxt5 | squish::kColourIterativeClusterFit);
  std::vector<uint8_t> rgb(256 * 256 * 3);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      // Red follows x and green follows y, so a 4 x 4 block spans only 3 steps in each and two end
      // colours can describe it closely.
      uint8_t* p = &rgb[(size_t(y) * 256 + x) * 3];
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = 64;
    }
  }
  for (int32_t quality : {eCompressionLow, eCompressionMedium, eCompressionHigh}) {
    SCOPED_TRACE(quality);
    std::vector<uint8_t> blocks = CompressDXT(true, rgb.data(), 256, 256, quality);
    // DXT5 stores each 4 x 4 block in 16 bytes: 64 * 64 blocks * 16 = 65536.
    ASSERT_EQ(blocks.size(), 65536u);
    std::vector<uint8_t> decoded(256 * 256 * 4);
    squish::DecompressImage(decoded.data(), 256, 256, blocks.data(), CompressionFlags(quality));
    int32_t worst = 0;
    for (size_t i = 0; i < 256 * 256; ++i) {
      for (int c = 0; c < 3; ++c) {
        // The decoded image has 4 bytes per pixel and the source 3, hence the two strides. Only
        // the largest channel difference is kept and checked once per quality.
        worst = std::max(worst, std::abs(int32_t(decoded[i * 4 + c]) - int32_t(rgb[i * 3 + c])));
      }
      EXPECT_EQ(decoded[i * 4 + 3], 255);
    }
    EXPECT_LE(worst, 8);
  }
}
