#pragma once

#include "graphics/picture_format.h"
#include "graphics/picture_mem.h"
#include "graphics/picture_source.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/log.h>

// Reads one input as a picture file the way the player does: header, a
// buffer of the header's size, pixels. The input's length picks the buffer
// layout and the transparency mode, so every conversion path is reached.
inline int FuzzPictureReader(TPictureFormat& reader, const uint8_t* data, size_t size) {
  static wxLogNull quiet;
  // Larger pictures and files only cost time; their size checks are the
  // same, and the runs stay above a thousand a second.
  constexpr int64_t kMaxPixels = 1 << 18;
  constexpr size_t kMaxInput = 64 * 1024;
  if (size > kMaxInput) {
    return 0;
  }

  TMemoryPictureSource source(data, size);
  if (size % 7 == 3) {
    source.SetScrambledPNGSize("fuzz");
  }
  int32_t width = 0;
  int32_t height = 0;
  if (!reader.ReadHeader(source, width, height) || int64_t(width) * height > kMaxPixels) {
    reader.Finish();
    return 0;
  }
  const bool alpha = size % 2 == 0;
  const bool rgbOrder = size % 4 < 2;
  const bool bottomUp = size % 8 < 4;
  // One block for every run, as the player's borrowed picture buffer.
  static std::vector<uint8_t> pixels(size_t(kMaxPixels) * 4);
  TPictureMEM picture;
  picture.AttachPixels(pixels.data(), width, height, alpha, rgbOrder, bottomUp);
  const TTransparency modes[] = {eTransparencyNone, eTransparencyColorKey, eTransparencyAlpha};
  picture.SetTransparency(modes[(size / 8) % 3], 0x00FF00FF);
  reader.ReadPixels(source, picture);
  reader.Finish();
  return 0;
}
