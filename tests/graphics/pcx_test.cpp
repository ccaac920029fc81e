/*
 * Builds small PCX files in memory and decodes them, comparing every pixel for intact files and
 * expecting failure for damaged ones. MakePcx writes the header, appends the coded bytes just as a
 * test gives them, and adds the palette for one-plane files. PaletteColour repeats the palette
 * formula, so expected pixels can be written as palette indices. Coded bytes are spelled out by
 * hand, which lets a case place a run across a plane or past the end of a line.
 */
#include "graphics/picture_format.h"
#include "picture_test_support.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A PCX file: the 128-byte header, the coded scan lines, and for one plane
// the palette marker and 256 colours (entry i is (i, 2i, 255 - i)).
std::vector<uint8_t> MakePcx(int32_t width, int32_t height, uint8_t planes, uint16_t bytesPerLine,
                             const std::vector<uint8_t>& data, uint8_t marker = 12) {
  std::vector<uint8_t> out(128, 0);
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = 8;
  // Not zero, so that a reader taking xmax for the width is caught. Both maxima are inclusive: a
  // width of 4 runs from 3 to 6.
  const uint16_t xmin = 3, ymin = 7;
  const uint16_t xmax = uint16_t(xmin + width - 1), ymax = uint16_t(ymin + height - 1);
  out[4] = uint8_t(xmin);
  out[6] = uint8_t(ymin);
  out[8] = uint8_t(xmax);
  out[9] = uint8_t(xmax >> 8);
  out[10] = uint8_t(ymax);
  out[11] = uint8_t(ymax >> 8);
  out[65] = planes;
  out[66] = uint8_t(bytesPerLine);
  out[67] = uint8_t(bytesPerLine >> 8);
  out.insert(out.end(), data.begin(), data.end());
  // The palette takes the last 1 + 256 * 3 = 769 bytes of the file, and readers look for it from
  // the end.
  if (planes == 1) {
    out.push_back(marker);
    for (int i = 0; i < 256; ++i) {
      out.insert(out.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(255 - i)});
    }
  }
  return out;
}

// The mask repeats the wrap of the byte cast in MakePcx: entry 200 has green 400 - 256 = 144.
constexpr uint32_t PaletteColour(uint32_t i, uint32_t alpha = 255) { return RGBA(i, (2 * i) & 0xFF, 255 - i, alpha); }

}  // namespace

TEST(PicturePCX, DecodesScanLines) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
    TTransparency mode;
    int32_t key;
    int32_t width;
    std::vector<uint32_t> expected;
  };
  // A byte with its two top bits set is a run whose length is the low six bits: 0xC3 repeats the
  // next byte three times. Runs may cross planes but end with the scan line, so 0xC5 on a line of
  // 2 bytes gives two pixels and the other three are dropped, not carried to the next row. Keys
  // have red in the low byte, so 0x030201 matches red 1, green 2, blue 3.
  const TCase cases[] = {
      {"palette, runs and single values",
       // Row 0: run of 3 x 5, single 7. Row 1: 9, run of 2 x 200 (a value above 191 needs a run), 1.
       MakePcx(4, 2, 1, 4, {0xC3, 5, 7, 9, 0xC2, 200, 1}),
       eTransparencyNone,
       0,
       4,
       {PaletteColour(5), PaletteColour(5), PaletteColour(5), PaletteColour(7), PaletteColour(9), PaletteColour(200),
        PaletteColour(200), PaletteColour(1)}},
      {"bytes per line above the width are skipped",
       MakePcx(3, 2, 1, 5, {1, 2, 3, 0xC2, 99, 4, 5, 6, 77, 78}),
       eTransparencyNone,
       0,
       3,
       {PaletteColour(1), PaletteColour(2), PaletteColour(3), PaletteColour(4), PaletteColour(5), PaletteColour(6)}},
      {"a run stops at the end of the scan line",
       MakePcx(2, 2, 1, 2, {0xC5, 8, 0xC2, 9}),
       eTransparencyNone,
       0,
       2,
       {PaletteColour(8), PaletteColour(8), PaletteColour(9), PaletteColour(9)}},
      {"rgb planes, a run crossing from red into green",
       // Width 2, 3 bytes per plane: red 10 20 (30), green 30 40 (0), blue 50 60 (0).
       MakePcx(2, 1, 3, 3, {10, 20, 0xC2, 30, 40, 0, 50, 60, 0}),
       eTransparencyNone,
       0,
       2,
       {RGBA(10, 30, 50), RGBA(20, 40, 60)}},
      {"colour key: run pixels lose their colour, single ones keep it",
       MakePcx(4, 1, 1, 4, {6, 0xC2, 6, 3}),
       eTransparencyColorKey,
       int32_t(PaletteColour(6) & 0xFFFFFF),
       4,
       {PaletteColour(6, 0), RGBA(0, 0, 0, 0), RGBA(0, 0, 0, 0), PaletteColour(3)}},
      {"colour key in rgb mode",
       MakePcx(2, 1, 3, 2, {1, 4, 2, 5, 3, 6}),
       eTransparencyColorKey,
       0x030201,
       2,
       {RGBA(1, 2, 3, 0), RGBA(4, 5, 6)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPicturePCX reader;
    TDecodeResult decoded = Decode(reader, c.bytes, c.mode, c.key);
    ASSERT_TRUE(decoded.header);
    ASSERT_TRUE(decoded.pixels);
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(ReadRGBA(*decoded.picture), c.expected);
  }
}

TEST(PicturePCX, DamagedFiles) {
  std::vector<uint8_t> zeroWidth = MakePcx(4, 1, 3, 4, {});
  // Gives 2 - 3 + 1 = 0 columns. The file has three planes, so a palette check cannot be what
  // rejects it.
  zeroWidth[8] = 2;  // xmax = xmin - 1
  // 4 pixels x 2 rows x 3 planes = 24 single values, so dropping the last byte leaves the final
  // blue value missing.
  const std::vector<uint8_t> rgb = MakePcx(4, 2, 3, 4, std::vector<uint8_t>(24, 1));
  // 128 + 2 + 769 = 899 bytes. Cut to 700 it still holds a full header but less than the 769 bytes
  // of a palette.
  const std::vector<uint8_t> palette = MakePcx(2, 1, 1, 2, {1, 2});
  ExpectDamagedFilesFail<TPicturePCX>({
      {"palette marker not 12", MakePcx(2, 1, 1, 2, {1, 2}, 13), false},
      {"shorter than a header", std::vector<uint8_t>(100, 0), false},
      {"too short for a palette", std::vector<uint8_t>(palette.begin(), palette.begin() + 700), false},
      {"width 0", zeroWidth, false},
      {"bytes per line below the width", MakePcx(4, 1, 1, 3, {1, 2, 3, 4}), true},
      {"bytes per line 0", MakePcx(4, 1, 3, 0, {}), true},
      {"end of file inside the data", std::vector<uint8_t>(rgb.begin(), rgb.end() - 1), true},
      {"end of file inside a run", MakePcx(4, 1, 3, 4, {0xC4, 1, 0xC4, 2, 0xC4}), true},
  });
  TPicturePCX reader;
  // The uncut file decodes, so the failure of its shortened copy is due to the missing byte alone.
  EXPECT_TRUE(Decode(reader, rgb).pixels);
}
