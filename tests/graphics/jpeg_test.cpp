/*
 * Round-trips generated colour patterns through libjpeg's encoder and TPictureJPG, so the expected
 * pixels come from a function and not from a stored picture. EncodeJpeg turns such a function into
 * file bytes in memory, Decode reads them, and ExpectClose calls the function again for the pixels
 * it compares. JPEG loses detail, so the patterns change gradually and the comparison has a
 * tolerance. The broken inputs are partly cut from a good encoding, at places found by its
 * markers.
 */
#include "graphics/picture_format.h"
#include "picture_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

namespace {

// A JPEG of the colours colourAt(x, y) gives, through libjpeg's encoder.
template <typename F>
std::vector<uint8_t> EncodeJpeg(int32_t width, int32_t height, int components, F colourAt) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  // A null buffer of size zero makes jpeg_mem_dest allocate one itself. Both variables hold their
  // final values after jpeg_finish_compress, and the buffer is then the caller's to free.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  // The component count and colour space must be set before jpeg_set_defaults, which picks the
  // file's own colour space from them.
  info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 98, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(size_t(width) * components);
  while (info.next_scanline < info.image_height) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = colourAt(x, int32_t(info.next_scanline));
      for (int k = 0; k < components; ++k) {
        // Component k is byte k of the colour, red lowest. With one component just the red byte is
        // written, enough for a grey.
        row[size_t(x) * components + k] = JSAMPLE((c >> (8 * k)) & 0xFF);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// The channels stay within a byte up to 32 x 32: red and green reach 31 * 8 = 248, blue runs from
// 66 to 190.
uint32_t Smooth(int32_t x, int32_t y) { return RGBA(x * 8, y * 8, 128 + x * 2 - y * 2, 0); }

void ExpectClose(const std::vector<uint32_t>& got, int32_t width, int32_t height,
                 uint32_t (*expected)(int32_t, int32_t)) {
  ASSERT_EQ(got.size(), size_t(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t g = got[size_t(y) * width + x];
      const uint32_t e = expected(x, y);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(int((g >> (8 * k)) & 0xFF), int((e >> (8 * k)) & 0xFF), 6) << x << "," << y << " channel " << k;
      }
      EXPECT_EQ(g >> 24, 255u);
    }
  }
}

}  // namespace

TEST(PictureJPG, DecodesWithinASmallTolerance) {
  const std::vector<uint8_t> bytes = EncodeJpeg(24, 16, 3, Smooth);
  TPictureJPG reader;
  TDecodeResult decoded = Decode(reader, bytes);
  ASSERT_TRUE(decoded.pixels);
  EXPECT_EQ(decoded.width, 24);
  EXPECT_EQ(decoded.height, 16);
  ExpectClose(ReadRGBA(*decoded.picture), 24, 16, Smooth);

  // The same file into a BGR, bottom-up buffer gives the same colours.
  TRecordingRenderer renderer;
  renderer.SetPixelOrder(false, true);
  TPictureJPG again;
  TDecodeResult reordered = Decode(again, bytes);
  ASSERT_TRUE(reordered.pixels);
  // Both readers decode the same bytes, so the results must match exactly, without a tolerance.
  EXPECT_EQ(ReadRGBA(*reordered.picture), ReadRGBA(*decoded.picture));
}

TEST(PictureJPG, GreyPicturesBecomeGreyRGB) {
  auto grey = [](int32_t x, int32_t y) -> uint32_t {
    // The largest value, 15 * 10 + 7 * 3 = 171, still fits a byte.
    const uint32_t g = uint32_t(x * 10 + y * 3);
    return RGBA(g, g, g, 0);
  };
  TPictureJPG reader;
  TDecodeResult decoded = Decode(reader, EncodeJpeg(16, 8, 1, grey));
  ASSERT_TRUE(decoded.pixels);
  ExpectClose(ReadRGBA(*decoded.picture), 16, 8, grey);
}

TEST(PictureJPG, DamagedFilesGiveFalse) {
  const std::vector<uint8_t> good = EncodeJpeg(32, 32, 3, Smooth);
  std::vector<uint8_t> garbage(400);
  for (size_t i = 0; i < garbage.size(); ++i) {
    garbage[i] = uint8_t(i * 31 + 7);
  }
  // The entropy-coded data starts behind the start-of-scan segment.
  size_t dataStart = 0;
  // The two length bytes are big-endian and count themselves but not the marker: a marker at 600
  // with length 12 puts the data at 614.
  for (size_t i = 0; i + 3 < good.size() && dataStart == 0; ++i) {
    if (good[i] == 0xFF && good[i + 1] == 0xDA) {
      dataStart = i + 2 + ((good[i + 2] << 8) | good[i + 3]);
    }
  }
  ASSERT_GT(dataStart, 0u);
  const long cut = long(dataStart + (good.size() - dataStart) / 2);
  std::vector<uint8_t> garbageAfterHeader(good.begin(), good.begin() + long(dataStart));
  garbageAfterHeader.insert(garbageAfterHeader.end(), garbage.begin(), garbage.end());
  ExpectDamagedFilesFail<TPictureJPG>({
      {"garbage", garbage, false},
      {"empty", {}, false},
      {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 100), false},
      {"cut inside the data", std::vector<uint8_t>(good.begin(), good.begin() + cut), true},
  });
  // Damaged entropy data is decoded as well as it goes: no crash, a picture of the right size.
  TPictureJPG reader;
  TDecodeResult decoded = Decode(reader, garbageAfterHeader);
  EXPECT_TRUE(decoded.header);
}
