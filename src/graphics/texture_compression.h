// Preparations of a texture page image before its upload: expansion, dithering, DXT5 compression.
#pragma once

#include <cstdint>
#include <vector>

// Preparations of a texture page image before its upload: RGB expanded to
// RGBA, colour depth reduced by dithering, or DXT5 compression.

// Colour-depth modes of the renderer ("MaxColorDepth" 32, 20, 16).
enum TColourDepthMode : int32_t {
  eColourDepthFull = 0,
  eColourDepth20 = 1,
  eColourDepth16 = 2,
};

// Compression qualities ("TextureCompressionQuality").
enum TCompressionQuality : int32_t {
  eCompressionLow = 0,
  eCompressionMedium = 1,
  eCompressionHigh = 2,
};

// width x height RGB pixels as RGBA with alpha 255; empty when the memory
// cannot be had.
std::vector<uint8_t> ExpandRGBToRGBA(const uint8_t* rgb, int32_t width, int32_t height);
// The RGBA pixels dithered to 5 bits per channel (mode 1) or 4 (any other).
std::vector<uint8_t> DitherColours(const uint8_t* rgba, int32_t width, int32_t height, int32_t colourDepthMode);
// libsquish's flags for a quality: DXT5 with range fit (low), cluster fit
// (medium) or iterative cluster fit (high).
int32_t CompressionFlags(int32_t quality);
// DXT5 blocks of the pixels (RGB first expanded when `expand`); empty when
// the memory cannot be had.
std::vector<uint8_t> CompressDXT(bool expand, const uint8_t* pixels, int32_t width, int32_t height, int32_t quality);
