#pragma once

#include "data/geometry.h"
#include "graphics/picture_mem.h"

#include <cstdint>
#include <vector>

#include <wx/filename.h>

// An RGBA colour of the demo's drawings.
struct TDemoColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;
};

// A picture the demo maker draws in code with a few filled shapes and writes
// as PNG. Starts fully transparent; shapes are painted over what is there
// (no blending), so the last shape drawn wins.
class TDemoCanvas {
 public:
  TDemoCanvas(int32_t width, int32_t height);

  int32_t GetWidth() const { return m_picture.GetBufferWidth(); }
  int32_t GetHeight() const { return m_picture.GetBufferHeight(); }

  // Pixels outside the canvas are left out.
  void SetPixel(int32_t x, int32_t y, const TDemoColour& colour);
  TDemoColour GetPixel(int32_t x, int32_t y) const;
  void FillRect(const TRect& rect, const TDemoColour& colour);
  // Top to bottom from one colour to the other.
  void FillVerticalGradient(const TRect& rect, const TDemoColour& top, const TDemoColour& bottom);
  // The ellipse inside the rectangle.
  void FillEllipse(const TRect& bounds, const TDemoColour& colour);
  // Even-odd fill, sampled at pixel centres.
  void FillPolygon(const std::vector<TPoint>& corners, const TDemoColour& colour);
  void MirrorHorizontally() { m_picture.MirrorHorizontally(); }

  bool WritePNG(const wxFileName& path) const;

 private:
  TPictureMEM m_picture;
};
