/*
 * Checks the GIF reader TPictureGIF against streams from two sources. EncodeGif lets giflib write
 * a TGifImage, and ExpectedPixels works out the colours from the same description, so the reader
 * is compared with an independent encoder. BuildGif packs a given list of LZW codes by hand, for
 * sequences giflib does not write. Decode runs the reader over the bytes, and the tests stop
 * unless it reports the pixels as read before they look at the picture.
 */
#include "graphics/picture_format.h"
#include "picture_test_support.h"

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gif_lib.h>
#include <gtest/gtest.h>

namespace {

// giflib calls this for each piece it writes. UserData is the vector given to EGifOpen, and a
// return value other than length makes giflib report a write error.
int AppendToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Green is 255 - i, so up to 256 entries all differ and a wrong index shows as a wrong colour; the
// seed keeps a local table apart from the global one.
std::vector<GifColorType> Colours(int count, int seed) {
  std::vector<GifColorType> colours;
  for (int i = 0; i < count; ++i) {
    colours.push_back(GifColorType{uint8_t(i * 7 + seed), uint8_t(255 - i), uint8_t(i * 3 + seed * 2)});
  }
  return colours;
}

// Rows in the order an interlaced GIF stores them.
std::vector<int32_t> InterlacedOrder(int32_t height) {
  std::vector<int32_t> order;
  // Height 10 gives 0 8, then 4, then 2 6, then 1 3 5 7 9. For height 3 the second pass starts
  // below the picture and adds nothing, leaving 0, 2, 1.
  const int32_t starts[] = {0, 4, 2, 1};
  const int32_t steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int32_t y = starts[pass]; y < height; y += steps[pass]) {
      order.push_back(y);
    }
  }
  return order;
}

struct TGifImage {
  int32_t width;
  int32_t height;
  std::vector<GifColorType> global;
  std::vector<GifColorType> local;
  bool interlaced = false;
  bool withExtension = false;
  std::vector<uint8_t> indices;  // top row first
};

// Encodes with giflib; interlaced images are handed over in stored row order.
std::vector<uint8_t> EncodeGif(TGifImage image) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendToVector, &error);
  ColorMapObject* global =
      image.global.empty() ? nullptr : GifMakeMapObject(int(image.global.size()), image.global.data());
  ColorMapObject* local = image.local.empty() ? nullptr : GifMakeMapObject(int(image.local.size()), image.local.data());
  if (image.withExtension) {
    // Has to come before the screen descriptor, because giflib writes the file signature there,
    // and extensions belong to version 89a.
    EGifSetGifVersion(gif, true);
  }
  EXPECT_EQ(EGifPutScreenDesc(gif, image.width, image.height, 8, 0, global), GIF_OK);
  if (image.withExtension) {
    // A graphic control extension with transparent index 1; it is not used.
    const GifByteType control[4] = {0x01, 0x0A, 0x00, 0x01};
    EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), GIF_OK);
  }
  EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, image.width, image.height, image.interlaced, local), GIF_OK);
  std::vector<int32_t> order;
  for (int32_t y = 0; y < image.height; ++y) {
    order.push_back(y);
  }
  if (image.interlaced) {
    order = InterlacedOrder(image.height);
  }
  for (int32_t y : order) {
    // giflib writes the rows as they come and does not reorder them, so the order of these calls
    // is what interlaces the data.
    EXPECT_EQ(EGifPutLine(gif, image.indices.data() + size_t(y) * image.width, image.width), GIF_OK);
  }
  // Closing writes the end of the file and frees gif, so out is complete only now. The colour maps
  // were copied by giflib and are still owned here.
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  GifFreeMapObject(global);
  GifFreeMapObject(local);
  return out;
}

// The colours a reader must give: local entries over the global ones.
std::vector<uint32_t> ExpectedPixels(const TGifImage& image) {
  std::vector<GifColorType> palette = image.global;
  palette.resize(256, GifColorType{0, 0, 0});
  for (size_t i = 0; i < image.local.size(); ++i) {
    palette[i] = image.local[i];
  }
  std::vector<uint32_t> out;
  for (uint8_t index : image.indices) {
    out.push_back(RGBA(palette[index].Red, palette[index].Green, palette[index].Blue));
  }
  return out;
}

std::vector<uint8_t> Pattern(int32_t width, int32_t height, int colours) {
  std::vector<uint8_t> indices;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Pixels come in equal pairs and each row is shifted by 3, so with 4 colours the second row
      // starts 3 3 0 0. Swapped neighbouring rows therefore show.
      indices.push_back(uint8_t((x / 2 + y * 3) % colours));
    }
  }
  return indices;
}

struct TCode {
  int32_t value;
  int32_t width;
};

// A GIF whose image data is the given codes: for streams no encoder makes.
std::vector<uint8_t> BuildGif(int32_t width, int32_t height, int32_t minimumCodeSize, int paletteBits,
                              const std::vector<TCode>& codes) {
  std::vector<uint8_t> out = {'G',
                              'I',
                              'F',
                              '8',
                              '9',
                              'a',
                              uint8_t(width),
                              uint8_t(width >> 8),
                              uint8_t(height),
                              uint8_t(height >> 8),
                              uint8_t(0x80 | (paletteBits - 1)),
                              0,
                              0};
  for (int i = 0; i < (1 << paletteBits); ++i) {
    out.insert(out.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  }
  out.insert(out.end(), {',', 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 0,
                         uint8_t(minimumCodeSize)});
  std::vector<uint8_t> data;
  uint32_t bits = 0;
  int count = 0;
  for (const TCode& code : codes) {
    // Codes fill the bytes from the low bit up: 4, 3 and 5 with 3 bits each give 0x5C and then
    // 0x01, the last byte holding one bit. At most 7 bits wait here, so a 12-bit code fits in the
    // 32 bits.
    bits |= uint32_t(code.value) << count;
    count += code.width;
    while (count >= 8) {
      data.push_back(uint8_t(bits));
      bits >>= 8;
      count -= 8;
    }
  }
  if (count > 0) {
    data.push_back(uint8_t(bits));
  }
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    out.push_back(uint8_t(n));
    out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
  }
  out.push_back(0);
  out.push_back(';');
  return out;
}

// LZW codes for the indices with one clear code at the start: once the table
// is full it stays full (a deferred clear), which giflib never does.
std::vector<TCode> EncodeWithoutClear(const std::vector<uint8_t>& indices, int32_t minimumCodeSize) {
  const int32_t clear = 1 << minimumCodeSize;
  int32_t next = clear + 2;
  int32_t size = minimumCodeSize + 1;
  std::vector<TCode> codes = {{clear, size}};
  std::map<std::pair<int32_t, int32_t>, int32_t> table;
  auto emit = [&](int32_t code) {
    codes.push_back({code, size});
    // The width is tested before the caller adds its entry, because the decoder's table runs one
    // entry behind. With a minimum code size of 2 the first three codes after the clear take 3
    // bits and the fourth takes 4. At 12 bits the growth stops.
    if (next >= (1 << size) && size < 12) {
      ++size;
    }
  };
  // Indices 0 0 0 with a minimum code size of 2 give the codes 4, 0, 6, 5: the second 0 makes
  // entry 6, which is then sent at once. The list must not be empty.
  int32_t current = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    auto found = table.find({current, indices[i]});
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    emit(current);
    if (next < 4096) {
      table[{current, indices[i]}] = next++;
    }
    current = indices[i];
  }
  emit(current);
  codes.push_back({clear + 1, size});
  return codes;
}

}  // namespace

TEST(PictureGIF, DecodesLikeTheEncodersInput) {
  std::mt19937 random(7);
  std::vector<uint8_t> noise(128 * 128);
  for (uint8_t& index : noise) {
    index = uint8_t(random() % 256);
  }
  struct TCase {
    const char* name;
    TGifImage image;
  };
  const TCase cases[] = {
      {"global palette", {5, 3, Colours(4, 1), {}, false, false, Pattern(5, 3, 4)}},
      // Exactly the 12 bytes of a 4-entry local table are read before the code size.
      {"local palette over global", {6, 4, Colours(8, 2), Colours(4, 90), false, false, Pattern(6, 4, 4)}},
      {"local palette only", {6, 4, {}, Colours(16, 3), false, false, Pattern(6, 4, 16)}},
      {"interlaced, height 10", {4, 10, Colours(16, 4), {}, true, false, Pattern(4, 10, 16)}},
      {"interlaced, height 3", {4, 3, Colours(16, 4), {}, true, false, Pattern(4, 3, 16)}},
      {"extension before the image", {5, 5, Colours(4, 5), {}, false, true, Pattern(5, 5, 4)}},
      // Enough noise to fill the 12-bit table several times over.
      {"12-bit table filled", {128, 128, Colours(256, 6), {}, false, false, noise}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = EncodeGif(c.image);
    TPictureGIF reader;
    TDecodeResult decoded = Decode(reader, bytes);
    ASSERT_TRUE(decoded.header);
    ASSERT_TRUE(decoded.pixels);
    EXPECT_EQ(decoded.width, c.image.width);
    EXPECT_EQ(decoded.height, c.image.height);
    EXPECT_EQ(ReadRGBA(*decoded.picture), ExpectedPixels(c.image));
  }
}

TEST(PictureGIF, ColourKeyPixelsAreTransparent) {
  TGifImage image{4, 2, Colours(4, 1), {}, false, false, {0, 1, 2, 3, 3, 2, 1, 0}};
  // Entry 2 is (15, 253, 8), which packs to the key 0x08FD0F with red in the low byte; no other
  // entry has this colour.
  const GifColorType key = image.global[2];
  TPictureGIF reader;
  TDecodeResult decoded =
      Decode(reader, EncodeGif(image), eTransparencyColorKey, key.Red | (key.Green << 8) | (key.Blue << 16));
  ASSERT_TRUE(decoded.pixels);
  const std::vector<uint32_t> pixels = ReadRGBA(*decoded.picture);
  for (size_t i = 0; i < pixels.size(); ++i) {
    EXPECT_EQ(pixels[i] >> 24, image.indices[i] == 2 ? 0u : 255u) << i;
  }
}

TEST(PictureGIF, DeferredClearKeepsTheFullTable) {
  std::vector<uint8_t> indices(200 * 100);
  std::mt19937 random(3);
  for (uint8_t& index : indices) {
    index = uint8_t(random() % 4);
  }
  TPictureGIF reader;
  // Once all 4096 entries are in use, the reader has to go on with them at 12 bits, as no second
  // clear code arrives.
  TDecodeResult decoded = Decode(reader, BuildGif(200, 100, 2, 2, EncodeWithoutClear(indices, 2)));
  ASSERT_TRUE(decoded.pixels);
  std::vector<uint32_t> expected;
  for (uint8_t index : indices) {
    expected.push_back(RGBA(index, index, index));
  }
  EXPECT_EQ(ReadRGBA(*decoded.picture), expected);
}

TEST(PictureGIF, DamagedStreams) {
  TGifImage image{8, 8, Colours(4, 1), {}, false, false, Pattern(8, 8, 4)};
  const std::vector<uint8_t> good = EncodeGif(image);
  // Header and screen descriptor take 13 bytes, the table 4 * 3 and the image descriptor 10, so
  // the code size is byte 35. The assertion below makes sure giflib's layout agrees before bytes
  // are changed.
  const size_t codeSizeOffset = 13 + 4 * 3 + 10;
  ASSERT_EQ(good[codeSizeOffset], 2);

  std::vector<uint8_t> codeSize1 = good;
  codeSize1[codeSizeOffset] = 1;
  std::vector<uint8_t> codeSize10 = good;
  codeSize10[codeSizeOffset] = 10;
  std::vector<uint8_t> zeroWidth = good;
  zeroWidth[13 + 12 + 5] = 0;
  // The flag is true only where the damage lies in the image data behind the code size.
  ExpectDamagedFilesFail<TPictureGIF>({
      {"minimum code size 1", codeSize1, false},
      {"minimum code size 10", codeSize10, false},
      {"truncated data", std::vector<uint8_t>(good.begin(), good.begin() + long(codeSizeOffset) + 4), true},
      {"no image separator", std::vector<uint8_t>(good.begin(), good.begin() + 13 + 12), false},
      {"short colour table", std::vector<uint8_t>(good.begin(), good.begin() + 20), false},
      {"not a GIF", {'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, false},
      {"width 0", zeroWidth, false},
      // clear, 0, then 7 while the next free code is 6
      {"code above the next free code", BuildGif(4, 1, 2, 2, {{4, 3}, {0, 3}, {7, 3}, {5, 3}}), true},
  });
}

TEST(PictureGIF, IndicesBeyondThePaletteTakeEntryZero) {
  // Minimum code size 9: roots reach 511, the palette ends at 255.
  TPictureGIF reader;
  // With code size 9 the clear code is 512 and the end code 513. The table stays short of 1024
  // entries, so each code keeps 10 bits.
  TDecodeResult decoded = Decode(reader, BuildGif(3, 1, 9, 8, {{512, 10}, {300, 10}, {7, 10}, {511, 10}, {513, 10}}));
  ASSERT_TRUE(decoded.pixels);
  EXPECT_EQ(ReadRGBA(*decoded.picture), (std::vector<uint32_t>{RGBA(0, 0, 0), RGBA(7, 7, 7), RGBA(0, 0, 0)}));
}

TEST(PictureGIF, EarlyEndCodeLeavesTheRestTransparent) {
  TPictureGIF reader;
  // Clear, index 3, end: one pixel of three. An end code makes this a valid short picture, so the
  // pixels still count as read.
  TDecodeResult decoded = Decode(reader, BuildGif(3, 1, 2, 2, {{4, 3}, {3, 3}, {5, 3}}));
  ASSERT_TRUE(decoded.pixels);
  EXPECT_EQ(ReadRGBA(*decoded.picture), (std::vector<uint32_t>{RGBA(3, 3, 3), 0, 0}));
}
