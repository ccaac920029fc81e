#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An RGB picture, top row first, three bytes a pixel.
struct TRgbPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;

  bool IsEmpty() const { return pixels.empty(); }
};

// Reads a PNG file as RGB; false (the picture empty) when it is missing or
// damaged.
bool ReadRgbPng(const std::string& path, TRgbPicture& picture);
bool WriteRgbPng(const std::string& path, const TRgbPicture& picture);

// How far a screenshot lies from its reference. A pixel differs when one of
// its channels differs by more than kChannelTolerance; pictures of different
// sizes differ everywhere.
struct TPictureDifference {
  static constexpr int32_t kChannelTolerance = 16;
  // Parts per thousand of the pixels that may differ.
  static constexpr int32_t kAllowedPerMille = 5;

  int64_t differing = 0;
  int64_t total = 0;
  // The reference dimmed to grey with every differing pixel in red; empty
  // when the sizes differ.
  TRgbPicture picture;

  bool WithinTolerance() const { return total > 0 && differing * 1000 <= total * kAllowedPerMille; }
};

TPictureDifference ComparePictures(const TRgbPicture& shot, const TRgbPicture& reference);
