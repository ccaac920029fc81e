#pragma once

#include "graphics/picture_format.h"
#include "graphics/picture_mem.h"
#include "harness/recording_renderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// What decoding a file through one reader gives, as the picture loader does it:
// header, a 4-byte buffer of the header's size, pixels.
struct TDecodeResult {
  bool header = false;
  bool pixels = false;
  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<TPictureMEM> picture;
};

TDecodeResult Decode(TPictureFormat& reader, TPictureSource& source, TTransparency mode = eTransparencyNone,
                     int32_t colorKey = 0);
TDecodeResult Decode(TPictureFormat& reader, const std::vector<uint8_t>& bytes, TTransparency mode = eTransparencyNone,
                     int32_t colorKey = 0);

// A damaged file and where reading it must stop.
struct TDamagedFile {
  const char* name;
  std::vector<uint8_t> bytes;
  bool headerReads;  // the header is fine, the pixels fail
};

// Each file fails: at the header, or at the pixels when its header reads.
template <typename TReader>
void ExpectDamagedFilesFail(const std::vector<TDamagedFile>& files) {
  for (const TDamagedFile& file : files) {
    SCOPED_TRACE(file.name);
    TReader reader;
    TDecodeResult decoded = Decode(reader, file.bytes);
    EXPECT_EQ(decoded.header, file.headerReads);
    EXPECT_FALSE(decoded.pixels);
  }
}

// 0xAABBGGRR.
constexpr uint32_t RGBA(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 255) {
  return red | (green << 8) | (blue << 16) | (alpha << 24);
}

// Every pixel, top row first, as RGBA whatever the buffer's layout.
std::vector<uint32_t> ReadRGBA(const TPictureMEM& picture);

// Writes an RGBA PNG with an alpha channel from pixels given top row first as
// 0xAABBGGRR; false when the pixel count is not width x height or the file
// cannot be written.
bool WriteRGBAPNG(const std::string& path, int32_t width, int32_t height, const std::vector<uint32_t>& rgba);
