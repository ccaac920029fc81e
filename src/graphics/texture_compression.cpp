// Expanding RGB pages to RGBA, dithering their colours and compressing them to DXT5 with libsquish.
#include "graphics/texture_compression.h"

#include "graphics/pixel_dither.h"

#include <cstddef>
#include <new>

#include <squish.h>

// Prepares page pixels for upload: RGB can be widened to opaque RGBA, colours dithered to fewer
// levels, and RGBA packed into DXT5 blocks. The functions share no state and return new buffers,
// leaving the input as it was. From expansion and compression, an empty result stands for a size
// of zero or below, or for memory that could not be had.
std::vector<uint8_t> ExpandRGBToRGBA(const uint8_t* rgb, int32_t width, int32_t height) {
  std::vector<uint8_t> rgba;
  if (width <= 0 || height <= 0) {
    return rgba;
  }
  const size_t count = size_t(width) * size_t(height);
  try {
    rgba.resize(count * 4);
  } catch (const std::bad_alloc&) {
    return {};
  }
  for (size_t i = 0; i < count; ++i) {
    rgba[i * 4 + 0] = rgb[i * 3 + 0];
    rgba[i * 4 + 1] = rgb[i * 3 + 1];
    rgba[i * 4 + 2] = rgb[i * 3 + 2];
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

std::vector<uint8_t> DitherColours(const uint8_t* rgba, int32_t width, int32_t height, int32_t colourDepthMode) {
  TBufImg image;
  image.SetPixels(rgba, width, height);
  TPixelDither dither;
  // Kind 3 keeps 5 bits per channel; other modes get kind 0 with 4.
  TColorReducer reducer(colourDepthMode == eColourDepth20 ? 3 : 0);
  dither.Dither(image, reducer);
  return image.GetPixels();
}

int32_t CompressionFlags(int32_t quality) {
  switch (quality) {
    case eCompressionMedium:
      return squish::kDxt5 | squish::kColourClusterFit;
    case eCompressionHigh:
      return squish::kDxt5 | squish::kColourIterativeClusterFit;
    default:
      return squish::kDxt5 | squish::kColourRangeFit;
  }
}

std::vector<uint8_t> CompressDXT(bool expand, const uint8_t* pixels, int32_t width, int32_t height, int32_t quality) {
  if (width <= 0 || height <= 0) {
    return {};
  }
  std::vector<uint8_t> expanded;
  if (expand) {
    expanded = ExpandRGBToRGBA(pixels, width, height);
    if (expanded.empty()) {
      return {};
    }
    // From here pixels points into expanded, which has to live until CompressImage returns.
    pixels = expanded.data();
  }
  const int32_t flags = CompressionFlags(quality);
  std::vector<uint8_t> blocks;
  try {
    // DXT5 takes 16 bytes per 4 x 4 block, partial blocks counted whole: 5 x 5 pixels need 4
    // blocks, 64 bytes.
    blocks.resize(size_t(squish::GetStorageRequirements(width, height, flags)));
  } catch (const std::bad_alloc&) {
    return {};
  }
  squish::CompressImage(pixels, width, height, blocks.data(), flags);
  return blocks;
}
