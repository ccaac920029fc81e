// Pictures in memory: owned or borrowed pixels, pixel access, mirroring, hit masks and resizing with a cubic B-spline.
#include "graphics/picture_mem.h"

#include "graphics/graphics_interface.h"
#include "platform/memory_info.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <new>
#include <utility>

#include <wx/log.h>

namespace {

// The key holds red in its lowest byte, so 0x00FF8040 matches red 64, green 128, blue 255; bits 24
// to 31 are ignored.
bool EqualsKey(uint8_t red, uint8_t green, uint8_t blue, int32_t key) {
  return red == (key & 0xFF) && green == ((key >> 8) & 0xFF) && blue == ((key >> 16) & 0xFF);
}

// Cutting negative arguments to 0 lets the spline below be written as one sum without a case for
// each interval.
double CubeOfPositive(double v) { return v > 0.0 ? v * v * v : 0.0; }

}  // namespace

// Each term switches on at its own knot (-2, -1, 0, 1). At u = 0 this gives (8 - 4) / 6 = 2/3, at
// u = 1 (27 - 32 + 6) / 6 = 1/6, and at u = 2 (64 - 108 + 48 - 4) / 6 = 0.
double CubicBSplineWeight(double u) {
  return (CubeOfPositive(u + 2.0) - 4.0 * CubeOfPositive(u + 1.0) + 6.0 * CubeOfPositive(u) -
          4.0 * CubeOfPositive(u - 1.0)) /
         6.0;
}

TPictureMEM::TPictureMEM() = default;

TPictureMEM::~TPictureMEM() = default;

// The buffer width and height keep their old values, so a null m_pixels is what marks the picture
// as empty; GetRow tests it before using them.
void TPictureMEM::FreePixels() {
  m_ownedPixels.reset();
  m_pixels = nullptr;
  m_bytesPerPixel = 0;
  m_stride = 0;
}

bool TPictureMEM::AllocatePixels(bool alpha) {
  FreePixels();
  const int32_t width = GetWidth();
  const int32_t height = GetHeight();
  if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension) {
    wxLogWarning("Image size of %s is invalid", m_path.GetFullPath());
    return false;
  }
  // Pixel access goes by these copies, not by the sprite's size, so a later change of the sprite's
  // size cannot move rows or widen the bounds.
  m_bufferWidth = width;
  m_bufferHeight = height;
  const uint8_t bytesPerPixel = alpha ? 4 : 3;
  // Computed in 64 bits because the largest allowed picture, 100000 x 100000 with 4 bytes per
  // pixel, needs 40,000,000,000 bytes.
  const uint64_t needed = uint64_t(width) * bytesPerPixel * uint64_t(height);
  // A lent block is the only choice once set: if it is too small the allocation fails and does not
  // fall back to the heap.
  if (m_block != nullptr) {
    if (needed > m_block->size || needed > kMaxPixelBytes) {
      wxLogError(
          "Could not reserve memory (%lld KB) for image '%s'. Largest available memory block is %lld KB. Please "
          "increase the memory size in the project settings (fields GamePreloadedPicBufferSize/GamePicBufferSize "
          "for max. image size of a preloaded animation or any other image respectively).",
          (long long)(needed >> 10), m_path.GetFullPath(), (long long)(m_block->size >> 10));
    } else {
      // Pixels start at the beginning of the block, so two pictures borrowing the same block at
      // one time would overwrite each other.
      m_pixels = m_block->data;
    }
  } else {
    if (needed <= kMaxPixelBytes) {
      // The nothrow form turns a lack of memory into a null pointer, which the test below reports.
      // The bytes are not cleared, so the caller must write every pixel.
      m_ownedPixels.reset(new (std::nothrow) uint8_t[needed]);
      m_pixels = m_ownedPixels.get();
    }
    if (m_pixels == nullptr) {
      wxLogError("Could not reserve memory (%lld KB) for image '%s'. Largest available memory block is %s KB.",
                 (long long)(needed >> 10), m_path.GetFullPath(),
                 wxString::Format("%" PRIu64, GetLargestFreeMemoryBlock() / 1024));
    }
  }
  if (m_pixels != nullptr) {
    m_bytesPerPixel = bytesPerPixel;
    m_stride = width * bytesPerPixel;
  }
  // Without a renderer the layout is RGB with the top row first.
  bool rgbOrder = true;
  bool bottomUp = false;
  if (TGraphicsInterface* graphics = GetGraphicsInterface()) {
    graphics->GetPixelOrder(rgbOrder, bottomUp);
  }
  m_rgbOrder = rgbOrder ? 1 : 0;
  m_bottomUp = bottomUp ? 1 : 0;
  return m_pixels != nullptr;
}

void TPictureMEM::AttachPixels(uint8_t* pixels, int32_t width, int32_t height, bool alpha, bool rgbOrder,
                               bool bottomUp) {
  // Owned pixels could not be reached any more once replaced.
  if (m_ownedPixels.get() != pixels) {
    // Frees a buffer of our own before other memory takes its place.
    m_ownedPixels.reset();
  } else {
    // The caller handed back the buffer this picture owns. Ownership is given up without freeing,
    // because the memory now counts as the caller's and m_pixels goes on pointing to it.
    m_ownedPixels.release();
  }
  m_pixels = pixels;
  m_rect = TRect(0, 0, width, height);
  m_bufferWidth = width;
  m_bufferHeight = height;
  m_bytesPerPixel = alpha ? 4 : 3;
  SetTransparency(alpha ? eTransparencyAlpha : eTransparencyNone);
  m_stride = width * m_bytesPerPixel;
  m_rgbOrder = rgbOrder ? 1 : 0;
  m_bottomUp = bottomUp ? 1 : 0;
}

// The cast to const picks the other overload; without it the method would call itself for ever.
uint8_t* TPictureMEM::GetRow(int32_t y) { return const_cast<uint8_t*>(std::as_const(*this).GetRow(y)); }

const uint8_t* TPictureMEM::GetRow(int32_t y) const {
  if (m_pixels == nullptr || y < 0 || y >= m_bufferHeight) {
    return nullptr;
  }
  // In a bottom-up buffer of 10 rows, row 0 of the picture is memory row 9.
  const int64_t memoryRow = m_bottomUp ? m_bufferHeight - 1 - y : y;
  return m_pixels + memoryRow * m_stride;
}

uint32_t TPictureMEM::GetPixelColour(const TPoint& point, float brightness) const {
  // Only x is tested here; GetRow rejects a bad y or missing pixels by returning null.
  if (point.x < 0 || point.x >= m_bufferWidth) {
    return 0;
  }
  const uint8_t* row = GetRow(point.y);
  if (row == nullptr) {
    return 0;
  }
  uint8_t channels[4];
  ReadPixel(row + int64_t(point.x) * m_bytesPerPixel, channels[0], channels[1], channels[2], channels[3]);
  uint32_t colour = 0;
  for (int i = 0; i < 3; ++i) {
    uint32_t c = channels[i];
    if (brightness < 1.0f) {
      // The fraction is dropped, so 255 at brightness 0.5 gives 127. A negative product becomes 0
      // before the conversion to unsigned.
      float scaled = float(c) * brightness;
      c = scaled > 0.0f ? uint32_t(scaled) : 0;
    }
    colour |= c << (8 * i);
  }
  return colour;
}

const uint8_t* TPictureMEM::ReadPixel(const uint8_t* pixel, uint8_t& red, uint8_t& green, uint8_t& blue,
                                      uint8_t& alpha) const {
  if (m_rgbOrder) {
    red = pixel[0];
    blue = pixel[2];
  } else {
    blue = pixel[0];
    red = pixel[2];
  }
  green = pixel[1];
  alpha = m_bytesPerPixel == 4 ? pixel[3] : 255;
  return pixel + m_bytesPerPixel;
}

uint8_t* TPictureMEM::WritePixel(uint8_t* pixel, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) const {
  if (pixel == nullptr) {
    return nullptr;
  }
  pixel[0] = m_rgbOrder ? red : blue;
  pixel[1] = green;
  pixel[2] = m_rgbOrder ? blue : red;
  if (m_bytesPerPixel == 4) {
    pixel[3] = alpha;
  }
  return pixel + m_bytesPerPixel;
}

// Works on memory rows directly, since the row order does not matter when each row is mirrored in
// itself. Whole pixels are swapped, which keeps the byte order within them; with an odd width the
// middle pixel stays.
void TPictureMEM::MirrorHorizontally() {
  if (m_pixels == nullptr || m_bufferWidth <= 0 || m_stride <= 0) {
    return;
  }
  const int32_t bpp = m_bytesPerPixel;
  for (int32_t y = 0; y < m_bufferHeight; ++y) {
    uint8_t* left = m_pixels + int64_t(y) * m_stride;
    uint8_t* right = left + int64_t(m_bufferWidth - 1) * bpp;
    for (; left < right; left += bpp, right -= bpp) {
      for (int32_t i = 0; i < bpp; ++i) {
        std::swap(left[i], right[i]);
      }
    }
  }
}

bool TPictureMEM::BuildHitMask(int32_t colorKey, THitMaskKind kind, std::vector<uint8_t>& mask,
                               int32_t& bytesPerRow) const {
  if (m_pixels == nullptr || (kind != eHitMaskColorKey && kind != eHitMaskAlpha)) {
    return false;
  }
  // ReadPixel reports alpha 255 for 3-byte pixels, so no cell could ever count as transparent.
  if (kind == eHitMaskAlpha && m_bytesPerPixel != 4) {
    return false;
  }
  // Rounding up gives a partial cell at the right or bottom edge its own bit. A width of 33 makes
  // 9 cells and 2 bytes per row; the last cell samples column 32, still inside the picture.
  const int32_t cellColumns = (m_bufferWidth + 3) / 4;
  const int32_t cellRows = (m_bufferHeight + 3) / 4;
  const int32_t rowBytes = (cellColumns + 7) / 8;
  mask.assign(size_t(rowBytes) * size_t(cellRows), 0);
  for (int32_t r = 0; r < cellRows; ++r) {
    const uint8_t* row = GetRow(4 * r);
    uint8_t* maskRow = mask.data() + size_t(r) * rowBytes;
    for (int32_t c = 0; c < cellColumns; ++c) {
      uint8_t red, green, blue, alpha;
      ReadPixel(row + int64_t(4 * c) * m_bytesPerPixel, red, green, blue, alpha);
      const bool transparent = kind == eHitMaskColorKey ? EqualsKey(red, green, blue, colorKey) : alpha < 128;
      if (transparent) {
        maskRow[c / 8] |= uint8_t(1u << (c % 8));
      }
    }
  }
  bytesPerRow = rowBytes;
  return true;
}

bool TPictureMEM::ResizeImage(const TPictureMEM& source, const TPoint& size, bool bgr, bool bottomUp) {
  // Allocating the result frees this picture's pixels, which would destroy the source before it is
  // read.
  if (&source == this) {
    return false;
  }
  // The filter reads only what the source's buffer holds.
  const int32_t sw = std::min(source.GetWidth(), source.m_bufferWidth);
  const int32_t sh = std::min(source.GetHeight(), source.m_bufferHeight);
  if (source.m_pixels == nullptr || sw <= 0 || sh <= 0) {
    wxLogWarning("Could not resize image '%s': it has no pixels", source.m_path.GetFullPath());
    return false;
  }
  SetSize(size.x, size.y);
  if (!AllocatePixels(false)) {
    return false;
  }
  // AllocatePixels has just set the renderer's layout, so the requested one must be stored after
  // it and before the first GetRow or WritePixel.
  m_rgbOrder = bgr ? 0 : 1;
  m_bottomUp = bottomUp ? 1 : 0;

  const int32_t width = m_bufferWidth;
  const int32_t height = m_bufferHeight;
  // Source pixels per result pixel. Going from 100 to 200 columns gives 0.5, so result column 5
  // reads at x = 2.5: ix = 2, dx = 0.5.
  const double sx = double(sw) / width;
  const double sy = double(sh) / height;
  const bool useKey = m_transparency == eTransparencyColorKey;
  // The mode is taken from this picture but the key value from the source.
  const int32_t key = source.GetColorKey();
  const int32_t srcBpp = source.m_bytesPerPixel;

  for (int32_t j = 0; j < height; ++j) {
    uint8_t* out = GetRow(j);
    const double y = j * sy;
    const int32_t iy = std::min(int32_t(y), sh - 1);
    const double dy = y - iy;
    for (int32_t i = 0; i < width; ++i) {
      const double x = i * sx;
      const int32_t ix = std::min(int32_t(x), sw - 1);
      const double dx = x - ix;
      uint8_t red, green, blue, alpha;
      // The filter reads columns ix - 1 to ix + 2 and the same span of rows. With 100 source
      // columns only ix from 1 to 97 has all four.
      if (ix == 0 || iy == 0 || ix > sw - 3 || iy > sh - 3) {
        source.ReadPixel(source.GetRow(iy) + int64_t(ix) * srcBpp, red, green, blue, alpha);
        out = WritePixel(out, red, green, blue, 0);
        continue;
      }
      double sum[3] = {0.0, 0.0, 0.0};
      bool keyCentre = false;
      for (int32_t ky = -1; ky <= 2 && !keyCentre; ++ky) {
        const uint8_t* srcRow = source.GetRow(iy + ky) + int64_t(ix - 1) * srcBpp;
        // The spline is symmetric, so the opposite sign order used for kx gives the same weights.
        // At dx = 0.5 the four are 1/48, 23/48, 23/48 and 1/48.
        const double wy = CubicBSplineWeight(dy - ky);
        for (int32_t kx = -1; kx <= 2; ++kx) {
          srcRow = source.ReadPixel(srcRow, red, green, blue, alpha);
          if (useKey && EqualsKey(red, green, blue, key)) {
            if (kx == 0 && ky == 0) {
              // Ends both loops; what the row above has already added to the sums is dropped.
              keyCentre = true;
              break;
            }
            continue;
          }
          const double w = CubicBSplineWeight(kx - dx) * wy;
          sum[0] += red * w;
          sum[1] += green * w;
          sum[2] += blue * w;
        }
      }
      if (keyCentre) {
        out = WritePixel(out, uint8_t(key & 0xFF), uint8_t((key >> 8) & 0xFF), uint8_t((key >> 16) & 0xFF), 0);
      } else {
        // The weights sum to one, so a sum stays within 0..255 but for rounding.
        auto toByte = [](double v) { return uint8_t(v <= 0.0 ? 0 : v >= 255.0 ? 255 : int32_t(v)); };
        out = WritePixel(out, toByte(sum[0]), toByte(sum[1]), toByte(sum[2]), 0);
      }
    }
  }
  return true;
}
