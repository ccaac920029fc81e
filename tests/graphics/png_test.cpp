/*
 * Tests the PNG reader and writer with libpng as the independent second party. A fixture describes
 * a picture by a function that gives each pixel's samples; EncodePng turns it into file bytes,
 * Decode runs them through the reader, and the pixels are compared with expected ones. Writer
 * tests go the other way: InspectPng looks at the saved file with libpng alone, and ReadBack
 * decodes it with the reader. Other tests cut, extend or scramble the encoded bytes at fixed
 * offsets, which works because a PNG starts with its signature and the IHDR chunk.
 */
#include "data/composed_file.h"
#include "data/file.h"
#include "data/memory_buffer.h"
#include "graphics/picture_format.h"
#include "picture_test_support.h"
#include "support/allocation_watch.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

namespace {

// What a test PNG holds: samples per pixel in file order, packed to the bit depth.
struct TPngFixture {
  int32_t width = 9;
  int32_t height = 9;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  // May be shorter than the palette: by the PNG standard, entries without a value here are opaque.
  std::vector<png_byte> paletteAlpha;
  bool transparentColour = false;  // a tRNS chunk with one colour
  png_color_16 trnsColour{};
  // Must be set before encoding, since calling an empty function throws. It returns one value per
  // channel of the colour type, or the palette index, and each value must fit bitDepth.
  std::function<std::vector<uint16_t>(int32_t x, int32_t y)> samples;
};

// Write callback for libpng; the io pointer is the vector that EncodePng passed to
// png_set_write_fn.
void AppendToVector(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Gives one unfiltered row as libpng expects it: 16-bit samples high byte first, smaller ones
// packed from the high bits down. The 2-bit samples 0, 1, 2, 3 become 0x1B. Samples are not
// masked, so one too large for the depth would spill into its neighbours.
std::vector<uint8_t> PackRow(const TPngFixture& f, int32_t y) {
  std::vector<uint8_t> row;
  uint32_t bits = 0;
  int bitCount = 0;
  for (int32_t x = 0; x < f.width; ++x) {
    for (uint16_t s : f.samples(x, y)) {
      if (f.bitDepth == 16) {
        row.push_back(uint8_t(s >> 8));
        row.push_back(uint8_t(s));
        continue;
      }
      bits = (bits << f.bitDepth) | s;
      bitCount += f.bitDepth;
      // The depths 1, 2, 4 and 8 divide 8, so the count lands exactly on 8 and no sample straddles
      // two bytes.
      if (bitCount == 8) {
        row.push_back(uint8_t(bits));
        bits = 0;
        bitCount = 0;
      }
    }
  }
  if (bitCount > 0) {
    // The last samples move up to the high bits. Nine 4-bit pixels fill four bytes and leave one
    // sample, which is stored shifted left by 4.
    row.push_back(uint8_t(bits << (8 - bitCount)));
  }
  return row;
}

std::vector<uint8_t> EncodePng(const TPngFixture& f) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point. The test is then marked as failed and
  // the caller gets an empty vector.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng could not write the fixture";
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colourType,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency have to be set before png_write_info, which writes their chunks. A
  // tRNS chunk is either a list of alpha values for a palette or one colour for grey and RGB,
  // hence the two calls.
  if (!f.palette.empty()) {
    png_set_PLTE(png, info, f.palette.data(), int(f.palette.size()));
  }
  if (!f.paletteAlpha.empty()) {
    png_set_tRNS(png, info, f.paletteAlpha.data(), int(f.paletteAlpha.size()), nullptr);
  }
  if (f.transparentColour) {
    png_set_tRNS(png, info, nullptr, 0, &f.trnsColour);
  }
  png_write_info(png, info);
  // All rows are kept until the end because png_write_image goes over them once per interlace
  // pass.
  std::vector<std::vector<uint8_t>> rows;
  std::vector<png_bytep> pointers;
  for (int32_t y = 0; y < f.height; ++y) {
    rows.push_back(PackRow(f, y));
  }
  for (auto& row : rows) {
    pointers.push_back(row.data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<png_color> GreyRamp(int entries) {
  std::vector<png_color> palette;
  for (int i = 0; i < entries; ++i) {
    // The channels run differently so that a swapped one shows: entry 2 is (32, 223, 14). Red
    // repeats from entry 16 on, where i * 16 no longer fits a byte.
    palette.push_back(png_color{uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 7)});
  }
  return palette;
}

// The PNG as libpng sees it again: layout, palette, transparency and texts.
struct TWrittenPng {
  // Stays -1, which is no PNG colour type, when the file cannot be opened or parsed, so a
  // comparison with a real type fails.
  int colourType = -1;
  int bitDepth = 0;
  int paletteSize = 0;
  std::vector<png_byte> paletteAlpha;
  bool hasTransparentColour = false;
  png_color_16 transparentColour{};
  std::map<std::string, std::string> texts;
  std::vector<uint8_t> bytes;
};

// Reads the file twice: first whole into bytes, so that ReadBack can decode it, then through
// libpng up to the picture data. A missing or broken file marks the test as failed and returns
// what was gathered so far.
TWrittenPng InspectPng(const std::string& path) {
  TWrittenPng result;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << "no file " << path;
    return result;
  }
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    result.bytes.push_back(uint8_t(c));
  }
  // The byte loop has left the position at the end of the file, and libpng reads from wherever the
  // file stands.
  std::rewind(file);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng could not read " << path;
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return result;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  result.colourType = png_get_color_type(png, info);
  result.bitDepth = png_get_bit_depth(png, info);
  png_colorp palette = nullptr;
  // Without a palette this call changes nothing and paletteSize stays 0.
  png_get_PLTE(png, info, &palette, &result.paletteSize);
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  png_color_16p colour = nullptr;
  if (png_get_tRNS(png, info, &alpha, &alphaCount, &colour) != 0) {
    if (result.colourType == PNG_COLOR_TYPE_PALETTE) {
      // The arrays belong to the info struct, so they are copied before png_destroy_read_struct
      // frees them.
      result.paletteAlpha.assign(alpha, alpha + alphaCount);
    } else {
      result.hasTransparentColour = true;
      result.transparentColour = *colour;
    }
  }
  png_textp texts = nullptr;
  int textCount = 0;
  png_get_text(png, info, &texts, &textCount);
  for (int i = 0; i < textCount; ++i) {
    // png_read_info stops at the picture data, so only texts stored before it are found. Of
    // several texts with the same key the last one stays.
    result.texts[texts[i].key] = texts[i].text;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return result;
}

std::vector<uint32_t> ReadBack(const std::string& path, TTransparency mode = eTransparencyNone, int32_t key = 0) {
  TWrittenPng png = InspectPng(path);
  TPicturePNG reader;
  TDecodeResult decoded = Decode(reader, png.bytes, mode, key);
  EXPECT_TRUE(decoded.pixels);
  // An empty list on failure lets the caller's comparison fail instead of reading a picture that
  // may be null.
  return decoded.pixels ? ReadRGBA(*decoded.picture) : std::vector<uint32_t>{};
}

// A repeatable pattern in which column, row and channel have different weights, so mixed-up ones
// give wrong values. Wave(1, 1, 0) is 48 and Wave(1, 1, 1) is 98; Wave(6, 4, 0) is 266, cut to 10.
uint8_t Wave(int32_t x, int32_t y, int32_t k) { return uint8_t((x * 37 + y * 11 + k * 50) & 0xFF); }

// The small picture of the container tests, and what reading it must give.
TPngFixture PortraitFixture() {
  TPngFixture f;
  f.width = 7;
  f.height = 5;
  f.samples = [](int32_t x, int32_t y) -> std::vector<uint16_t> { return {Wave(x, y, 0), Wave(x, y, 1), 9}; };
  return f;
}

// A failed ASSERT leaves only this function, and the calling test goes on.
void ExpectPortrait(TPictureSource& source) {
  TPicturePNG reader;
  TDecodeResult decoded = Decode(reader, source);
  ASSERT_TRUE(decoded.pixels);
  EXPECT_EQ(decoded.width, 7);
  EXPECT_EQ(decoded.height, 5);
  // Index 8 is 1 * 7 + 1, the pixel (1, 1). Being off both edges, it would show a wrong row length
  // or a wrong row order; its value is (48, 98, 9).
  EXPECT_EQ(ReadRGBA(*decoded.picture)[8], RGBA(Wave(1, 1, 0), Wave(1, 1, 1), 9));
}

}  // namespace

// Each case pairs a fixture and a transparency mode with a function for the expected pixel, and
// the loop at the end runs them all alike. To add a layout, add a case; the samples and the
// expected function must describe the same picture.
TEST(PicturePNG, EveryLayoutReadsPixelByPixel) {
  // Red is in the lowest byte, so this key is the colour (0x10, 0x20, 0x30) that the keyed samples
  // use. It is passed in every case, including those in other modes.
  const int32_t kKey = 0x00302010;
  const std::vector<png_color> palette = GreyRamp(16);
  struct TCase {
    const char* name;
    TPngFixture fixture;
    TTransparency mode;
    std::function<uint32_t(int32_t, int32_t)> expected;
  };
  auto fixture = [](int colourType, int bitDepth, auto samples) {
    TPngFixture f;
    f.colourType = colourType;
    f.bitDepth = bitDepth;
    f.samples = samples;
    return f;
  };
  auto rgb = [](int32_t x, int32_t y) -> std::vector<uint16_t> {
    return {Wave(x, y, 0), Wave(x, y, 1), Wave(x, y, 2)};
  };
  auto rgbExpected = [](int32_t x, int32_t y) { return RGBA(Wave(x, y, 0), Wave(x, y, 1), Wave(x, y, 2)); };
  // Every third pixel is fully transparent, the others half.
  auto rgba = [](int32_t x, int32_t y) -> std::vector<uint16_t> {
    return {Wave(x, y, 0), Wave(x, y, 1), Wave(x, y, 2), uint16_t((x + y) % 3 == 0 ? 0 : 128)};
  };
  // On 9 x 9 pixels x + 2 * y runs from 0 to 24, so all 16 palette entries are used.
  auto index = [](int32_t x, int32_t y) { return uint16_t((x + 2 * y) % 16); };
  auto paletteColour = [palette, index](int32_t x, int32_t y) {
    const png_color& c = palette[index(x, y)];
    return RGBA(c.red, c.green, c.blue);
  };
  // The largest value on 9 x 9 pixels is 8 * 25 + 8 = 208, which fits a byte.
  auto grey = [](int32_t x, int32_t y) { return uint8_t(x * 25 + y); };

  std::vector<TCase> cases;
  cases.push_back({"rgb", fixture(PNG_COLOR_TYPE_RGB, 8, rgb), eTransparencyNone, rgbExpected});
  cases.push_back(
      {"rgba in alpha mode", fixture(PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba), eTransparencyAlpha, [](int32_t x, int32_t y) {
         // In alpha mode a fully transparent pixel must come back as all zeros, its colour
         // dropped. A half transparent one keeps its colour as stored, not multiplied by alpha.
         return (x + y) % 3 == 0 ? RGBA(0, 0, 0, 0) : RGBA(Wave(x, y, 0), Wave(x, y, 1), Wave(x, y, 2), 128);
       }});
  cases.push_back({"rgba without transparency keeps colours", fixture(PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba),
                   eTransparencyNone, [](int32_t x, int32_t y) {
                     // With no transparency asked for, colour and alpha both come back as they are
                     // in the file, even where alpha is 0.
                     return RGBA(Wave(x, y, 0), Wave(x, y, 1), Wave(x, y, 2), (x + y) % 3 == 0 ? 0 : 128);
                   }});
  cases.push_back(
      {"grey",
       fixture(PNG_COLOR_TYPE_GRAY, 8, [grey](int32_t x, int32_t y) -> std::vector<uint16_t> { return {grey(x, y)}; }),
       eTransparencyAlpha, [grey](int32_t x, int32_t y) { return RGBA(grey(x, y), grey(x, y), grey(x, y)); }});
  cases.push_back({"grey 2-bit",
                   fixture(PNG_COLOR_TYPE_GRAY, 2,
                           [](int32_t x, int32_t y) -> std::vector<uint16_t> { return {uint16_t((x + y) % 4)}; }),
                   eTransparencyNone, [](int32_t x, int32_t y) {
                     // The four 2-bit levels are spread over the whole byte range: 0, 85, 170,
                     // 255.
                     const uint32_t g = 85 * ((x + y) % 4);
                     return RGBA(g, g, g);
                   }});
  {
    TPngFixture f =
        fixture(PNG_COLOR_TYPE_GRAY, 8, [grey](int32_t x, int32_t y) -> std::vector<uint16_t> { return {grey(x, y)}; });
    f.transparentColour = true;
    // grey(1, 1) is 26, a value that only this one pixel has. It is expected to stay opaque even
    // in alpha mode.
    f.trnsColour.gray = grey(1, 1);
    cases.push_back({"grey with tRNS", f, eTransparencyAlpha,
                     [grey](int32_t x, int32_t y) { return RGBA(grey(x, y), grey(x, y), grey(x, y)); }});
  }
  cases.push_back({"grey with alpha",
                   fixture(PNG_COLOR_TYPE_GRAY_ALPHA, 8,
                           [grey](int32_t x, int32_t y) -> std::vector<uint16_t> {
                             // Alpha differs from column to column, from 0 to 160, but the
                             // expected pixels are opaque: alpha next to grey is not taken over.
                             return {grey(x, y), uint16_t(x * 20)};
                           }),
                   eTransparencyAlpha,
                   [grey](int32_t x, int32_t y) { return RGBA(grey(x, y), grey(x, y), grey(x, y)); }});
  {
    TPngFixture f = fixture(PNG_COLOR_TYPE_PALETTE, 8,
                            [index](int32_t x, int32_t y) -> std::vector<uint16_t> { return {index(x, y)}; });
    f.palette = palette;
    cases.push_back({"palette", f, eTransparencyNone, paletteColour});
    // Each case holds its own copy of the fixture, so changing f here leaves the cases already
    // added as they were. At 4 bits the 9 pixels of a row end in a half-filled byte.
    f.bitDepth = 4;
    cases.push_back({"palette 4-bit", f, eTransparencyNone, paletteColour});
    f.bitDepth = 8;
    // Two of these entries are fully transparent and one nearly so, yet the expected colours are
    // the same opaque ones as without them.
    f.paletteAlpha = {0, 10, 255, 0};
    cases.push_back({"palette with tRNS", f, eTransparencyAlpha, paletteColour});
  }
  cases.push_back({"rgb 16-bit",
                   fixture(PNG_COLOR_TYPE_RGB, 16,
                           [](int32_t x, int32_t y) -> std::vector<uint16_t> {
                             // Only the high byte of a 16-bit sample counts: Wave * 256 + 3 must
                             // read as Wave, and 0xFFFF as 255.
                             return {uint16_t(Wave(x, y, 0) * 256 + 3), uint16_t(Wave(x, y, 1) << 8), uint16_t(0xFFFF)};
                           }),
                   eTransparencyNone, [](int32_t x, int32_t y) { return RGBA(Wave(x, y, 0), Wave(x, y, 1), 255); }});
  cases.push_back({"rgba 16-bit in alpha mode",
                   fixture(PNG_COLOR_TYPE_RGB_ALPHA, 16,
                           [](int32_t x, int32_t y) -> std::vector<uint16_t> {
                             // Alpha is cut to its high byte too, 0xC000 to 0xC0. The first column
                             // has alpha 0 and must come back as all zeros, as in the 8-bit case.
                             return {uint16_t(Wave(x, y, 0) << 8), 0x1200, 0x3400, uint16_t(x == 0 ? 0 : 0xC000)};
                           }),
                   eTransparencyAlpha, [](int32_t x, int32_t y) {
                     return x == 0 ? RGBA(0, 0, 0, 0) : RGBA(Wave(x, y, 0), 0x12, 0x34, 0xC0);
                   }});
  {
    TPngFixture f = fixture(PNG_COLOR_TYPE_RGB, 8, rgb);
    f.interlaced = true;
    // Neither side is a multiple of 8, the size of the Adam7 pattern, so the interlace passes end
    // in incomplete blocks.
    f.width = 13;
    f.height = 11;
    cases.push_back({"rgb interlaced", f, eTransparencyNone, rgbExpected});
    // This replaces the whole fixture, so the size is 9 x 9 again and interlacing has to be set
    // anew.
    f = fixture(PNG_COLOR_TYPE_PALETTE, 4,
                [index](int32_t x, int32_t y) -> std::vector<uint16_t> { return {index(x, y)}; });
    f.palette = palette;
    f.interlaced = true;
    cases.push_back({"palette interlaced", f, eTransparencyNone, paletteColour});
  }
  auto keyed = [](int32_t x, int32_t y) -> std::vector<uint16_t> {
    // The diagonal is exactly the key, and the other pixels miss it by 1 in blue, so a match that
    // is not exact fails. The file's alpha of 200 must not survive: key pixels get 0, the others
    // 255.
    return x == y ? std::vector<uint16_t>{0x10, 0x20, 0x30, 200} : std::vector<uint16_t>{0x10, 0x20, 0x31, 200};
  };
  {
    TPngFixture f = fixture(PNG_COLOR_TYPE_RGB_ALPHA, 8, keyed);
    auto keyExpected = [](int32_t x, int32_t y) {
      return x == y ? RGBA(0x10, 0x20, 0x30, 0) : RGBA(0x10, 0x20, 0x31, 255);
    };
    cases.push_back({"colour key on rgba", f, eTransparencyColorKey, keyExpected});
    f.colourType = PNG_COLOR_TYPE_RGB;
    // PackRow writes every sample it is given, so the alpha sample has to go once the colour type
    // is RGB.
    f.samples = [keyed](int32_t x, int32_t y) {
      auto s = keyed(x, y);
      s.pop_back();
      return s;
    };
    cases.push_back({"colour key on rgb", f, eTransparencyColorKey, keyExpected});
  }

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = EncodePng(c.fixture);
    TPicturePNG reader;
    TDecodeResult decoded = Decode(reader, bytes, c.mode, kKey);
    // The picture is null after a failed header, so the test stops here before using it.
    ASSERT_TRUE(decoded.header);
    ASSERT_TRUE(decoded.pixels);
    // The reader keeps reporting the colour type of the file, although the pixels have been
    // expanded to RGBA.
    EXPECT_EQ(reader.GetColourType(), c.fixture.colourType);
    ASSERT_EQ(decoded.width, c.fixture.width);
    ASSERT_EQ(decoded.height, c.fixture.height);
    std::vector<uint32_t> expected;
    for (int32_t y = 0; y < c.fixture.height; ++y) {
      for (int32_t x = 0; x < c.fixture.width; ++x) {
        expected.push_back(c.expected(x, y));
      }
    }
    EXPECT_EQ(ReadRGBA(*decoded.picture), expected);
  }
}

TEST(PicturePNG, ReadsIntoAnyBufferLayout) {
  TPngFixture f;
  f.colourType = PNG_COLOR_TYPE_PALETTE;
  f.palette = GreyRamp(16);
  // The first three entries are fully transparent, but no transparency mode is set on the picture,
  // so their pixels are expected opaque.
  f.paletteAlpha = {0, 0, 0};
  f.interlaced = true;
  f.samples = [](int32_t x, int32_t y) -> std::vector<uint16_t> { return {uint16_t((x * y) % 16)}; };
  const std::vector<uint8_t> bytes = EncodePng(f);
  std::vector<uint32_t> expected;
  for (int32_t y = 0; y < f.height; ++y) {
    for (int32_t x = 0; x < f.width; ++x) {
      const png_color& c = f.palette[(x * y) % 16];
      expected.push_back(RGBA(c.red, c.green, c.blue));
    }
  }
  for (bool alpha : {true, false}) {
    TRecordingRenderer renderer;
    renderer.SetPixelOrder(false, true);
    SCOPED_TRACE(alpha ? "4 bytes" : "3 bytes");
    // Decode allocates 4 bytes per pixel whatever is asked, so its steps are repeated by hand to
    // cover 3 bytes too. Both layouts share one expected list, which means that a pixel without an
    // alpha byte has to read as 255.
    TMemoryPictureSource source(bytes.data(), bytes.size());
    TPicturePNG reader;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(reader.ReadHeader(source, width, height));
    TPictureMEM picture;
    picture.SetSize(width, height);
    ASSERT_TRUE(picture.AllocatePixels(alpha));
    ASSERT_TRUE(reader.ReadPixels(source, picture));
    std::vector<uint32_t> got = ReadRGBA(picture);
    EXPECT_EQ(got, expected);
  }
}

TEST(PicturePNG, DamagedFilesGiveFalse) {
  TPngFixture f;
  f.samples = [](int32_t x, int32_t y) -> std::vector<uint16_t> { return {Wave(x, y, 0), 1, 2}; };
  const std::vector<uint8_t> good = EncodePng(f);
  {
    // The first half still holds the complete IHDR chunk, so the header reads and the failure
    // comes only when the picture data breaks off.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size()) / 2);
    TPicturePNG reader;
    TDecodeResult decoded = Decode(reader, cut);
    EXPECT_TRUE(decoded.header);
    EXPECT_FALSE(decoded.pixels);
  }
  {
    std::vector<uint8_t> badCrc = good;
    // Offset 20 is signature 8 + length 4 + type 4 + width 4, the highest byte of the height. The
    // flipped bit makes the height 2^24 larger, and the chunk's checksum no longer matches.
    badCrc[20] ^= 1;  // IHDR height
    TPicturePNG reader;
    EXPECT_FALSE(Decode(reader, badCrc).header);
  }
  {
    // Long enough to hold a header but without the PNG signature, so size alone is not what fails
    // it.
    const std::vector<uint8_t> garbage(100, 0x5A);
    TPicturePNG reader;
    EXPECT_FALSE(Decode(reader, garbage).header);
  }
  {
    // A buffer of another size than the header's is refused, never overrun.
    TMemoryPictureSource source(good.data(), good.size());
    TPicturePNG reader;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(reader.ReadHeader(source, width, height));
    TPictureMEM picture;
    picture.SetSize(width, height - 1);
    ASSERT_TRUE(picture.AllocatePixels(true));
    EXPECT_FALSE(reader.ReadPixels(source, picture));
  }
}

namespace {

// The PNG with one more chunk right after the header chunk. The chunk's
// length field says claimedLength when that is given, whatever data follows;
// a chunk that claims more than it holds ends the file.
std::vector<uint8_t> WithChunk(const std::vector<uint8_t>& png, const char* type, const std::string& data,
                               uint32_t claimedLength = 0) {
  // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13, checksum 4.
  const size_t afterHeader = 8 + 25;
  const uint32_t length = claimedLength != 0 ? claimedLength : uint32_t(data.size());
  std::vector<uint8_t> chunk = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  // By the PNG standard the checksum covers type and data but not the length field, so the first 4
  // bytes are left out. It is right for the bytes present even when the length is a false claim.
  const uLong crc = crc32(0, chunk.data() + 4, uInt(chunk.size() - 4));
  chunk.insert(chunk.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
  std::vector<uint8_t> out(png.begin(), png.begin() + afterHeader);
  out.insert(out.end(), chunk.begin(), chunk.end());
  if (claimedLength == 0) {
    out.insert(out.end(), png.begin() + afterHeader, png.end());
  }
  return out;
}

std::string Deflated(const std::string& text) {
  // compressBound gives the most the packed text can take. compress2 then sets size to what it
  // really used, and the string is cut to that.
  uLongf size = compressBound(uLong(text.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
            uLong(text.size()), 9);
  packed.resize(size);
  return packed;
}

}  // namespace

TEST(PicturePNG, TextChunksCannotMakeTheReaderAllocateWhatTheyClaim) {
  TPngFixture f = PortraitFixture();
  const std::vector<uint8_t> plain = EncodePng(f);
  // Equal characters pack at about 1000 to 1, so 64 MiB becomes a chunk of some 65 KB: small to
  // store, large only if a reader unpacks it.
  const std::string spaces(64 * 1024 * 1024, ' ');
  // Keyword, separator, compression method (0) and the packed text.
  const std::string zText = std::string("Comment") + '\0' + '\0' + Deflated(spaces);
  // Keyword, separator, compressed (1), method 0, no language, no translated keyword.
  const std::string iText = std::string("Comment") + '\0' + '\1' + '\0' + '\0' + '\0' + Deflated(spaces);
  // Just below 2^31 - 1, the largest length PNG permits, so the claim cannot be turned down as an
  // invalid number.
  constexpr uint32_t kClaimed = 0x7FFFFF00;
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool reads;
  };
  const TCase cases[] = {
      {"tEXt claiming 2 GiB", WithChunk(plain, "tEXt", std::string("Title") + '\0' + "x", kClaimed), false},
      {"zTXt claiming 2 GiB", WithChunk(plain, "zTXt", zText.substr(0, 40), kClaimed), false},
      {"iTXt claiming 2 GiB", WithChunk(plain, "iTXt", iText.substr(0, 40), kClaimed), false},
      {"zTXt of 64 MiB", WithChunk(plain, "zTXt", zText), true},
      {"iTXt of 64 MiB", WithChunk(plain, "iTXt", iText), true},
      {"ordinary tEXt", WithChunk(plain, "tEXt", std::string("Title") + '\0' + "Portrait"), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Created after the case data, so that it is there for the reading only and not for building
    // the large strings above.
    TAllocationWatch watch;
    TMemoryPictureSource source(c.bytes.data(), c.bytes.size());
    if (c.reads) {
      ExpectPortrait(source);
    } else {
      TPicturePNG reader;
      EXPECT_FALSE(Decode(reader, source).header);
    }
    if (TAllocationWatch::IsAvailable()) {
      // 16 MiB is far more than the 7 x 5 picture needs and far less than both the 64 MiB of text
      // and the 2 GiB claims. Where the watch is not available, only the result of reading is
      // checked.
      EXPECT_LT(watch.GetLargest(), size_t(16 * 1024 * 1024));
    }
  }
}

TEST(PicturePNG, SizesAboveThePictureLimitAreRefusedInTheHeader) {
  for (int32_t width : {TPictureMEM::kMaxDimension, TPictureMEM::kMaxDimension + 1}) {
    SCOPED_TRACE(width);
    TPngFixture f;
    f.width = width;
    f.height = 1;
    f.colourType = PNG_COLOR_TYPE_GRAY;
    // One row of 1-bit grey keeps the file small even at the largest width. The limit itself must
    // be accepted and one pixel more refused.
    f.bitDepth = 1;
    f.samples = [](int32_t, int32_t) -> std::vector<uint16_t> { return {0}; };
    const std::vector<uint8_t> bytes = EncodePng(f);
    TMemoryPictureSource source(bytes.data(), bytes.size());
    TPicturePNG reader;
    int32_t readWidth = 0, readHeight = 0;
    EXPECT_EQ(reader.ReadHeader(source, readWidth, readHeight), width == TPictureMEM::kMaxDimension);
  }
}

TEST(PicturePNG, ScrambledSizeBytesAreRestoredWhileReading) {
  const std::vector<uint8_t> plain = EncodePng(PortraitFixture());
  std::vector<uint8_t> scrambled = plain;
  // Offset 16 is where the IHDR data starts, and its first 8 bytes are width and height.
  ScrambleData(scrambled.data() + 16, 8, "portrait");
  // If scrambling changed nothing, the rest of the test would pass without proving anything.
  ASSERT_NE(scrambled, plain);

  TMemoryPictureSource source(scrambled.data(), scrambled.size());
  // Set before the header is read, since the size bytes are part of it. The name must be the one
  // used for scrambling.
  source.SetScrambledPNGSize("portrait");
  ExpectPortrait(source);

  // Without the flag the scrambled bytes are taken as they are and fail the check.
  TPicturePNG unflagged;
  EXPECT_FALSE(Decode(unflagged, scrambled).header);
  // A plain file is read unchanged.
  TPicturePNG onDisk;
  EXPECT_TRUE(Decode(onDisk, plain).pixels);
}

TEST(PicturePNG, ContainerEntryWithScrambledSizeReportsItsTrueSize) {
  TTempDir dir;
  const std::vector<uint8_t> plain = EncodePng(PortraitFixture());
  const std::string pngPath = dir.File("portrait.png");
  {
    FILE* file = std::fopen(pngPath.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(plain.data(), 1, plain.size(), file);
    std::fclose(file);
  }
  TComposedFile builder;
  builder.Init(-1, kContainerMain, true);
  wxFileName scrambledCode, plainCode;
  // The same file goes in twice, once with the flag and once without, so the flag is the only
  // difference between the two entries.
  ASSERT_TRUE(builder.AddFile(wxFileName(pngPath), scrambledCode, kEntryFlagScrambledPNGSize, false));
  ASSERT_TRUE(builder.AddFile(wxFileName(pngPath), plainCode, 0, false));
  ASSERT_TRUE(builder.Write(wxFileName(dir.File("game")), "secret"));
  TComposedFile container;
  ASSERT_TRUE(container.Open(wxFileName(dir.File("game.nar")), "secret", -1));

  for (int index : {0, 1}) {
    SCOPED_TRACE(index == 0 ? "flag 0x08" : "no flags");
    TFile entry;
    ASSERT_TRUE(container.OpenEntry(entry, index == 0 ? scrambledCode : plainCode, index));
    // 24 bytes reach just to the end of the height. The entry must hand out the size bytes as
    // stored: bytes 16 to 23 differ from the plain file only in the flagged entry.
    std::vector<uint8_t> stored(24);
    ASSERT_EQ(entry.Read(stored.data(), stored.size()), stored.size());
    EXPECT_EQ(std::equal(stored.begin() + 16, stored.end(), plain.begin() + 16), index == 1);

    // The source is not told about scrambling here, so it has to learn it from the entry. It must
    // also begin at the start of the entry, although 24 bytes have already been read from it.
    TFilePictureSource source(entry);
    ExpectPortrait(source);
  }
}

TEST(PicturePNG, WriterChoosesPaletteBelow256Colours) {
  TTempDir dir;
  for (int colours : {255, 256}) {
    SCOPED_TRACE(colours);
    TPictureMEM picture;
    picture.SetSize(16, 16);
    ASSERT_TRUE(picture.AllocatePixels(false));
    std::vector<uint32_t> expected;
    for (int32_t y = 0; y < 16; ++y) {
      uint8_t* pixel = picture.GetRow(y);
      for (int32_t x = 0; x < 16; ++x) {
        // The 256 pixels get the numbers 0 to 255. With 255 colours the last two share number 254;
        // with 256 each pixel has its own colour, and the writer must switch to RGB.
        const int i = std::min(y * 16 + x, colours - 1);
        pixel = picture.WritePixel(pixel, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0);
        expected.push_back(RGBA(uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)));
      }
    }
    const std::string path = dir.File("colours" + std::to_string(colours) + ".png");
    TPicturePNG writer;
    ASSERT_TRUE(writer.Write(wxFileName(path), picture, 16, 16, 3, false));
    const TWrittenPng png = InspectPng(path);
    EXPECT_EQ(png.colourType, colours == 255 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.paletteSize, colours == 255 ? 255 : 0);
    EXPECT_EQ(ReadBack(path), expected);
    // The texts are expected in both files, whichever colour type was chosen.
    EXPECT_EQ(png.texts,
              (std::map<std::string, std::string>{{"Title", "Narravelle"},
                                                  {"Author", "Narravelle Team"},
                                                  {"Description", "Picture saved by the Narravelle player"}}));
  }
}

TEST(PicturePNG, WriterMarksTheColourKey) {
  TTempDir dir;
  const int32_t kKey = 0x00332211;
  for (bool manyColours : {false, true}) {
    SCOPED_TRACE(manyColours ? "rgb" : "palette");
    TPictureMEM picture;
    picture.SetSize(20, 20);
    ASSERT_TRUE(picture.AllocatePixels(false));
    picture.SetTransparency(eTransparencyColorKey, kKey);
    for (int32_t y = 0; y < 20; ++y) {
      uint8_t* pixel = picture.GetRow(y);
      for (int32_t x = 0; x < 20; ++x) {
        // Column 3 holds the key. In the rgb case the other columns take all 256 red values: 60 to
        // 79 are missing because of column 3 but return as 316 to 335, cut to a byte. With the key
        // that makes 257 colours, too many for a palette.
        pixel = x == 3 ? picture.WritePixel(pixel, 0x11, 0x22, 0x33, 0)
                       : picture.WritePixel(pixel, uint8_t(manyColours ? x * 20 + y : 0), 0, 0, 0);
      }
    }
    const std::string path = dir.File(manyColours ? "rgb.png" : "palette.png");
    TPicturePNG writer;
    ASSERT_TRUE(writer.Write(wxFileName(path), picture, 20, 20, 3, false));
    const TWrittenPng png = InspectPng(path);
    if (manyColours) {
      EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
      ASSERT_TRUE(png.hasTransparentColour);
      EXPECT_EQ(png.transparentColour.red, 0x11);
      EXPECT_EQ(png.transparentColour.green, 0x22);
      EXPECT_EQ(png.transparentColour.blue, 0x33);
    } else {
      // Colours in order of appearance: black first, then the key.
      EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
      EXPECT_EQ(png.paletteAlpha, (std::vector<png_byte>{255, 0}));
    }
    const std::vector<uint32_t> pixels = ReadBack(path, eTransparencyColorKey, kKey);
    // Index 3 is the key column of the top row and must be transparent; its right neighbour must
    // be opaque.
    EXPECT_EQ(pixels[3], RGBA(0x11, 0x22, 0x33, 0));
    EXPECT_EQ(pixels[4] >> 24, 255u);
  }
}

TEST(PicturePNG, WriterTakesRowsFromTheTopAndAlphaWhenAsked) {
  TTempDir dir;
  TRecordingRenderer renderer;  // BGR, bottom-up source
  renderer.SetPixelOrder(false, true);
  TPictureMEM picture;
  picture.SetSize(3, 300);  // more than 256 colours
  ASSERT_TRUE(picture.AllocatePixels(true));
  std::vector<uint32_t> expected;
  std::vector<uint32_t> expectedOpaque;
  for (int32_t y = 0; y < 300; ++y) {
    uint8_t* pixel = picture.GetRow(y);
    for (int32_t x = 0; x < 3; ++x) {
      // Red and green hold the low and high byte of the row number, so row 299 is (43, 1, x) and
      // no two rows look alike. Alpha runs from 10 to 12, never 0, so reading in alpha mode keeps
      // the colours.
      pixel = picture.WritePixel(pixel, uint8_t(y), uint8_t(y >> 8), uint8_t(x), uint8_t(10 + x));
      expected.push_back(RGBA(uint8_t(y), uint8_t(y >> 8), uint8_t(x), uint8_t(10 + x)));
      expectedOpaque.push_back(RGBA(uint8_t(y), uint8_t(y >> 8), uint8_t(x)));
    }
  }
  const std::string withAlpha = dir.File("alpha.png");
  const std::string without = dir.File("opaque.png");
  TPicturePNG writer;
  ASSERT_TRUE(writer.Write(wxFileName(withAlpha), picture, 3, 300, 4, true));
  // The buffer is the same 4-byte one. Only the last argument differs, and it must turn the file
  // into RGB without alpha.
  ASSERT_TRUE(writer.Write(wxFileName(without), picture, 3, 300, 4, false));
  EXPECT_EQ(InspectPng(withAlpha).colourType, PNG_COLOR_TYPE_RGB_ALPHA);
  EXPECT_EQ(InspectPng(without).colourType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(ReadBack(withAlpha, eTransparencyAlpha), expected);
  EXPECT_EQ(ReadBack(without), expectedOpaque);
}

TEST(PicturePNG, WriterFailuresAreReported) {
  TTempDir dir;
  TPictureMEM picture;
  picture.SetSize(2, 2);
  ASSERT_TRUE(picture.AllocatePixels(false));
  TPicturePNG writer;
  // Must exist before the first failing call, since the warnings are compared as a complete list
  // in order.
  TLogCapture log;
  const std::string missingDir = dir.File("missing/shot.png");
  EXPECT_FALSE(writer.Write(wxFileName(missingDir), picture, 2, 2, 3, false));
  const std::string tooLarge = dir.File("large.png");
  // The picture is 2 pixels wide, so asking for 3 must fail rather than read past the row.
  EXPECT_FALSE(writer.Write(wxFileName(tooLarge), picture, 3, 2, 3, false));
  EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"Could not create png-file " + missingDir,
                                                      "Error writing png-file " + tooLarge}));
  // Comes after the log comparison, so only its result is checked, not whether it warns.
  EXPECT_FALSE(TPictureGIF().Write(wxFileName(tooLarge), picture, 2, 2, 3, false));
}
