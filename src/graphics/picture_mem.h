// A picture as pixels in memory (TPictureMEM), lent memory blocks and the hit-mask kinds.
#pragma once

#include "data/geometry.h"
#include "data/sprite.h"

#include <cstdint>
#include <memory>
#include <vector>

// A block of memory that somebody else owns and lends to pictures for their
// pixels: the renderer's picture buffer, a preloader's load buffer, the screen block.
struct TMemoryBlock {
  uint8_t* data = nullptr;
  uint64_t size = 0;
};

// Hit-mask kinds of BuildHitMask: what makes a cell transparent.
enum THitMaskKind {
  eHitMaskColorKey = 1,
  eHitMaskAlpha = 2,
};

// A picture as pixels in memory: the sprite reference plus a pixel buffer with
// its layout. The pixels are owned (allocated here) or borrowed (a lent block or
// memory attached by the caller); borrowed memory is never freed here. Rows are
// packed (stride = width x bytes per pixel); GetRow hides a bottom-up layout.
class TPictureMEM : public TSprite {
 public:
  // Largest pixel buffer a picture allocates for itself or takes from a block.
  static constexpr uint64_t kMaxPixelBytes = 0x7FFFFFFF;
  // Largest width or height of a picture.
  static constexpr int32_t kMaxDimension = 100000;

  TPictureMEM();
  ~TPictureMEM() override;
  TPictureMEM(const TPictureMEM&) = delete;
  TPictureMEM& operator=(const TPictureMEM&) = delete;

  // Frees owned pixels and forgets borrowed ones; the lent block stays lent.
  void FreePixels();
  // The block to borrow for the next allocation, or null to allocate.
  void SetExternalBuffer(TMemoryBlock* block) { m_block = block; }
  TMemoryBlock* GetExternalBuffer() const { return m_block; }

  // A buffer of the sprite's size, 4 bytes per pixel with alpha, else 3, in the
  // renderer's pixel order. Logs and returns false when the size is invalid or
  // the memory cannot be had.
  bool AllocatePixels(bool alpha);
  // Takes the caller's memory as pixels without copying; the memory stays the
  // caller's. Sets the sprite size and the transparency mode (alpha or none).
  void AttachPixels(uint8_t* pixels, int32_t width, int32_t height, bool alpha, bool rgbOrder, bool bottomUp);

  uint8_t* GetPixels() { return m_pixels; }
  const uint8_t* GetPixels() const { return m_pixels; }
  bool HasPixels() const { return m_pixels != nullptr; }
  int32_t GetBufferWidth() const { return m_bufferWidth; }
  int32_t GetBufferHeight() const { return m_bufferHeight; }
  int32_t GetBytesPerPixel() const { return m_bytesPerPixel; }
  int32_t GetStride() const { return m_stride; }
  bool IsBottomUp() const { return m_bottomUp != 0; }
  bool IsRGBOrder() const { return m_rgbOrder != 0; }

  // Row y counted from the top of the picture; null outside 0..height-1 or
  // without pixels.
  uint8_t* GetRow(int32_t y);
  const uint8_t* GetRow(int32_t y) const;

  // The pixel as 0x00BBGGRR; with a brightness below 1 each channel is scaled
  // and truncated. 0 outside the picture or without pixels.
  uint32_t GetPixelColour(const TPoint& point, float brightness) const;

  // One pixel in the buffer's byte order; the alpha byte exists only with 4
  // bytes per pixel (reading a 3-byte pixel gives alpha 255). Both return the
  // address of the next pixel; WritePixel does nothing with a null address.
  const uint8_t* ReadPixel(const uint8_t* pixel, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha) const;
  uint8_t* WritePixel(uint8_t* pixel, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) const;

  void MirrorHorizontally();

  // One bit per 4 x 4 cell, sampled at the cell's top-left pixel; a set bit is
  // a transparent cell: its colour equals the key (0x00BBGGRR), or its alpha is
  // below 128. Rows of cells start on byte boundaries, bit 0 is the leftmost.
  bool BuildHitMask(int32_t colorKey, THitMaskKind kind, std::vector<uint8_t>& mask, int32_t& bytesPerRow) const;

  // Makes this picture a 3-byte copy of the source scaled to size (x width,
  // y height) with a cubic B-spline; the border pixels are copied unfiltered.
  // In colour-key mode (this picture's) key-coloured source pixels are left out
  // of the filter and a key-coloured centre is copied as it is, so the key
  // stays exact. The flags choose the result's byte order and row order.
  bool ResizeImage(const TPictureMEM& source, const TPoint& size, bool bgr, bool bottomUp);

 private:
  TMemoryBlock* m_block = nullptr;
  uint8_t* m_pixels = nullptr;
  std::unique_ptr<uint8_t[]> m_ownedPixels;
  int32_t m_bufferWidth = 0;
  int32_t m_bufferHeight = 0;
  uint8_t m_bytesPerPixel = 0;
  int32_t m_stride = 0;
  uint8_t m_bottomUp = 0;
  uint8_t m_rgbOrder = 1;
};

// The weight of the cubic B-spline at distance u: 2/3 at 0, 1/6 at +-1, 0 from +-2 on.
double CubicBSplineWeight(double u);
