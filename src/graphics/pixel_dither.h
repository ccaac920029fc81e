// Colour-depth reduction with error diffusion: the pixel source, the reducer and the ditherer.
#pragma once

#include <cstdint>
#include <vector>

// Colour-depth reduction with Floyd-Steinberg error diffusion: a driver that
// stores textures with fewer bits per channel shows no banding when the page
// images are dithered to its levels before the upload.

// A source of 4-byte pixels addressed by byte offsets. Channel values travel
// as four integers in the pixel's byte order.
class TPixelProvider {
 public:
  virtual ~TPixelProvider() = default;
  virtual bool IsInside(int32_t x, int32_t y) const = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual int64_t GetPixelOffset(int32_t x, int32_t y) const = 0;
  // Stores the low byte of each value.
  virtual void SetPixel(int64_t offset, const int32_t channels[4]) = 0;
  virtual void GetPixel(int64_t offset, int32_t channels[4]) const = 0;
};

// An owned block of width x height 4-byte pixels.
class TBufImg : public TPixelProvider {
 public:
  bool IsInside(int32_t x, int32_t y) const override { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  int32_t GetWidth() const override { return m_width; }
  int32_t GetHeight() const override { return m_height; }
  int64_t GetPixelOffset(int32_t x, int32_t y) const override { return (int64_t(x) + int64_t(y) * m_width) * 4; }
  void SetPixel(int64_t offset, const int32_t channels[4]) override;
  void GetPixel(int64_t offset, int32_t channels[4]) const override;

  // Replaces the block with a copy of width x height 4-byte pixels.
  void SetPixels(const uint8_t* pixels, int32_t width, int32_t height);
  const std::vector<uint8_t>& GetPixels() const { return m_pixels; }

 private:
  std::vector<uint8_t> m_pixels;
  int32_t m_width = 0;
  int32_t m_height = 0;
};

// Maps each channel value 0..255 to the nearest level at or below it of a
// smaller depth. Kind 0: 4 bits per channel (16 levels); kind 1: 5 bits, 6 for
// channel 1; kinds 2 and 3: 5 bits per channel. Other kinds act as kind 0.
class TColorReducer {
 public:
  explicit TColorReducer(int32_t kind);
  void Reduce(const int32_t in[4], int32_t out[4]) const;
  int32_t ReduceChannel(int32_t value, int32_t channel) const;

 private:
  int32_t m_kind;
  uint8_t m_table[256];
};

// Dithers an image in place, row by row from the top, each row from the left:
// every pixel is reduced and its error passed on 7/16 to the right, 3/16 down
// left, 5/16 down and 1/16 down right; error leaving the image is dropped.
class TPixelDither {
 public:
  void Dither(TPixelProvider& image, const TColorReducer& reducer);
  // Adds the last pixel's error, times weight / 16 (truncated toward zero),
  // to the work pixel, clamped to 0..255.
  void AddError(int32_t weight);

 private:
  void Diffuse(TPixelProvider& image, int32_t x, int32_t y, int32_t weight);

  int32_t m_error[4] = {0, 0, 0, 0};
  int32_t m_work[4] = {0, 0, 0, 0};
};
