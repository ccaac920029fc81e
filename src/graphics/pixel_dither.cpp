// Floyd-Steinberg dithering of page images to a smaller colour depth.
#include "graphics/pixel_dither.h"

#include <algorithm>
#include <cstring>

// Reduces an image to fewer levels per channel while spreading the rounding error over pixels not
// yet visited. Dither reads a pixel, lets the reducer pick a level, writes it back and leaves the
// difference in m_error; Diffuse then loads a neighbour into m_work, AddError adds a share of that
// difference, and the sum is stored. The fourth channel is treated like the others.
void TBufImg::SetPixel(int64_t offset, const int32_t channels[4]) {
  for (int i = 0; i < 4; ++i) {
    m_pixels[size_t(offset) + i] = uint8_t(channels[i] & 0xFF);
  }
}

void TBufImg::GetPixel(int64_t offset, int32_t channels[4]) const {
  for (int i = 0; i < 4; ++i) {
    channels[i] = m_pixels[size_t(offset) + i];
  }
}

void TBufImg::SetPixels(const uint8_t* pixels, int32_t width, int32_t height) {
  m_width = std::max(width, 0);
  m_height = std::max(height, 0);
  m_pixels.assign(pixels, pixels + size_t(m_width) * size_t(m_height) * 4);
}

TColorReducer::TColorReducer(int32_t kind) : m_kind(kind >= 0 && kind <= 3 ? kind : 0) {
  for (int32_t v = 0; v < 256; ++v) {
    // Integer division from left to right does the rounding down: 100 * 15 / 255 = 5, then 5 * 255
    // / 15 = 85.
    m_table[v] = uint8_t(v * 15 / 255 * 255 / 15);
  }
}

int32_t TColorReducer::ReduceChannel(int32_t value, int32_t channel) const {
  value = std::clamp(value, 0, 255);
  switch (m_kind) {
    case 1:
      return channel == 1 ? value * 63 / 255 * 255 / 63 : value * 31 / 255 * 255 / 31;
    case 2:
    case 3:
      return value * 31 / 255 * 255 / 31;
    default:
      return m_table[value];
  }
}

void TColorReducer::Reduce(const int32_t in[4], int32_t out[4]) const {
  for (int32_t i = 0; i < 4; ++i) {
    out[i] = ReduceChannel(in[i], i);
  }
}

void TPixelDither::AddError(int32_t weight) {
  for (int i = 0; i < 4; ++i) {
    // Without the clamp, SetPixel would keep the low byte of a sum such as 260 and store 4.
    m_work[i] = std::clamp(m_work[i] + m_error[i] * weight / 16, 0, 255);
  }
}

void TPixelDither::Diffuse(TPixelProvider& image, int32_t x, int32_t y, int32_t weight) {
  if (!image.IsInside(x, y)) {
    return;
  }
  const int64_t offset = image.GetPixelOffset(x, y);
  image.GetPixel(offset, m_work);
  AddError(weight);
  image.SetPixel(offset, m_work);
}

void TPixelDither::Dither(TPixelProvider& image, const TColorReducer& reducer) {
  for (int32_t y = 0; y < image.GetHeight(); ++y) {
    for (int32_t x = 0; x < image.GetWidth(); ++x) {
      const int64_t offset = image.GetPixelOffset(x, y);
      int32_t read[4];
      int32_t reduced[4];
      image.GetPixel(offset, read);
      reducer.Reduce(read, reduced);
      image.SetPixel(offset, reduced);
      for (int i = 0; i < 4; ++i) {
        m_error[i] = read[i] - reduced[i];
      }
      // An error of 15 gives 2, 4, 0 and 6 here; the 3 lost to truncation go nowhere. The targets
      // come later in the walk, so no finished pixel changes.
      Diffuse(image, x - 1, y + 1, 3);
      Diffuse(image, x, y + 1, 5);
      Diffuse(image, x + 1, y + 1, 1);
      Diffuse(image, x + 1, y, 7);
    }
  }
}
