// The playthrough's screenshot comparison: where a pixel starts to differ,
// how many may differ, and the difference picture that shows where.
#include "playthrough/picture_compare.h"

#include "support/test_environment.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

// Builds a picture of one colour, three bytes per pixel in the order red, green, blue, without
// padding between rows.
TRgbPicture Filled(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
  TRgbPicture picture;
  picture.width = width;
  picture.height = height;
  for (int32_t i = 0; i < width * height; ++i) {
    picture.pixels.insert(picture.pixels.end(), {r, g, b});
  }
  return picture;
}

// The index counts pixels, not bytes: pixel 4 occupies bytes 12 to 14.
void SetPixel(TRgbPicture& picture, int32_t index, uint8_t r, uint8_t g, uint8_t b) {
  picture.pixels[size_t(index) * 3] = r;
  picture.pixels[size_t(index) * 3 + 1] = g;
  picture.pixels[size_t(index) * 3 + 2] = b;
}

TEST(PictureCompare, AChannelFurtherThanSixteenMakesAPixelDifferAndHalfAPerCentMayDiffer) {
  const TRgbPicture reference = Filled(40, 50, 100, 100, 100);  // 2000 pixels: 10 may differ
  struct TCase {
    const char* name;
    int32_t changed;
    uint8_t r, g, b;
    int64_t differing;
    bool within;
  };
  // Both limits are inclusive. Against 100, the values 116 and 84 are 16 away and still equal,
  // while 117 and 83 are 17 away and differ. Of 2000 pixels, 10 are exactly half a per cent and
  // pass; 11 fail.
  const TCase cases[] = {
      {"equal", 0, 100, 100, 100, 0, true},
      {"sixteen above and below in every channel", 2000, 116, 84, 116, 0, true},
      {"seventeen in one channel", 1, 100, 117, 100, 1, true},
      {"seventeen below in one channel", 1, 100, 100, 83, 1, true},
      {"half a per cent", 10, 0, 0, 0, 10, true},
      {"one pixel more", 11, 0, 0, 0, 11, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRgbPicture shot = reference;
    for (int32_t i = 0; i < c.changed; ++i) {
      // 7 and 2000 share no factor, so every i below 2000 hits a different pixel and the number
      // changed is exactly c.changed.
      SetPixel(shot, i * 7 % 2000, c.r, c.g, c.b);
    }
    const TPictureDifference difference = ComparePictures(shot, reference);
    EXPECT_EQ(difference.total, 2000);
    EXPECT_EQ(difference.differing, c.differing);
    EXPECT_EQ(difference.WithinTolerance(), c.within);
  }
}

TEST(PictureCompare, PicturesOfAnotherSizeOrEmptyOnesNeverMatch) {
  const TRgbPicture reference = Filled(4, 4, 1, 2, 3);
  EXPECT_FALSE(ComparePictures(Filled(4, 5, 1, 2, 3), reference).WithinTolerance());
  EXPECT_FALSE(ComparePictures(Filled(5, 4, 1, 2, 3), reference).WithinTolerance());
  EXPECT_FALSE(ComparePictures(TRgbPicture(), reference).WithinTolerance());
  // Two empty pictures have no differing pixel, yet must not count as a match, or a screenshot
  // that was never taken could pass.
  EXPECT_FALSE(ComparePictures(TRgbPicture(), TRgbPicture()).WithinTolerance());
}

TEST(PictureCompare, TheDifferencePictureMarksDifferingPixelsRedOverGrey) {
  const TRgbPicture reference = Filled(3, 1, 90, 120, 150);
  TRgbPicture shot = reference;
  SetPixel(shot, 1, 0, 0, 0);
  const TPictureDifference difference = ComparePictures(shot, reference);
  // Equal pixels turn grey: 60 is half the mean of 90, 120 and 150. The changed pixel 1 fills
  // bytes 3 to 5 with pure red.
  EXPECT_EQ(difference.picture.pixels, (std::vector<uint8_t>{60, 60, 60, 255, 0, 0, 60, 60, 60}));
}

TEST(PictureCompare, PngFilesKeepThePixelsAndDamagedOnesAreRefused) {
  TTempDir dir;
  TRgbPicture picture = Filled(3, 2, 10, 20, 30);
  // One odd pixel in the middle of the second row, with three different channel values, would
  // expose swapped rows or channels.
  SetPixel(picture, 4, 200, 100, 0);
  ASSERT_TRUE(WriteRgbPng(dir.File("a.png"), picture));
  TRgbPicture read;
  ASSERT_TRUE(ReadRgbPng(dir.File("a.png"), read));
  EXPECT_EQ(read.width, 3);
  EXPECT_EQ(read.height, 2);
  EXPECT_EQ(read.pixels, picture.pixels);

  // The eight signature bytes are valid, so the reader has to refuse the file for what follows
  // them.
  std::ofstream(dir.File("damaged.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n not a picture";
  EXPECT_FALSE(ReadRgbPng(dir.File("damaged.png"), read));
  // A failed read also clears the picture that the earlier successful read had filled.
  EXPECT_TRUE(read.IsEmpty());
  EXPECT_FALSE(ReadRgbPng(dir.File("missing.png"), read));
  EXPECT_FALSE(WriteRgbPng(dir.File("empty.png"), TRgbPicture()));
}

}  // namespace
