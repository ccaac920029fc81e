/*
 * Draws filled shapes pixel by pixel into a picture in memory and writes it as PNG. The shapes all
 * end in SetPixel, the one place that clips to the canvas, so they may reach over its edges or lie
 * outside it. The gradient is built from one-row rectangles, while ellipses and polygons test
 * pixel centres.
 */
#include "demo_canvas.h"

#include "graphics/picture_format.h"

#include <algorithm>
#include <cmath>

TDemoCanvas::TDemoCanvas(int32_t width, int32_t height) {
  m_picture.SetSize(width, height);
  m_picture.AllocatePixels(true);
  // The alpha of 0 has to be given, as a TDemoColour is opaque by default.
  FillRect(TRect(0, 0, width, height), TDemoColour{0, 0, 0, 0});
}

void TDemoCanvas::SetPixel(int32_t x, int32_t y, const TDemoColour& colour) {
  if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) {
    return;
  }
  uint8_t* pixel = m_picture.GetRow(y) + int64_t(x) * m_picture.GetBytesPerPixel();
  m_picture.WritePixel(pixel, colour.red, colour.green, colour.blue, colour.alpha);
}

TDemoColour TDemoCanvas::GetPixel(int32_t x, int32_t y) const {
  // Outside the canvas this default comes back: opaque black, not the transparent colour of an
  // empty canvas.
  TDemoColour colour;
  if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) {
    return colour;
  }
  const uint8_t* pixel = m_picture.GetRow(y) + int64_t(x) * m_picture.GetBytesPerPixel();
  m_picture.ReadPixel(pixel, colour.red, colour.green, colour.blue, colour.alpha);
  return colour;
}

void TDemoCanvas::FillRect(const TRect& rect, const TDemoColour& colour) {
  for (int32_t y = rect.y; y < rect.y + rect.height; ++y) {
    for (int32_t x = rect.x; x < rect.x + rect.width; ++x) {
      SetPixel(x, y, colour);
    }
  }
}

void TDemoCanvas::FillVerticalGradient(const TRect& rect, const TDemoColour& top, const TDemoColour& bottom) {
  auto mix = [](uint8_t a, uint8_t b, double t) { return uint8_t(std::lround(a + (b - a) * t)); };
  for (int32_t row = 0; row < rect.height; ++row) {
    // Dividing by height - 1 makes the last row exactly the bottom colour: three rows get t = 0,
    // 0.5 and 1. A single row gets the top colour and avoids dividing by zero.
    const double t = rect.height > 1 ? double(row) / (rect.height - 1) : 0.0;
    const TDemoColour colour{mix(top.red, bottom.red, t), mix(top.green, bottom.green, t),
                             mix(top.blue, bottom.blue, t), mix(top.alpha, bottom.alpha, t)};
    FillRect(TRect(rect.x, rect.y + row, rect.width, 1), colour);
  }
}

void TDemoCanvas::FillEllipse(const TRect& bounds, const TDemoColour& colour) {
  const double rx = bounds.width / 2.0;
  const double ry = bounds.height / 2.0;
  const double cx = bounds.x + rx;
  const double cy = bounds.y + ry;
  for (int32_t y = bounds.y; y < bounds.y + bounds.height; ++y) {
    for (int32_t x = bounds.x; x < bounds.x + bounds.width; ++x) {
      // Offset of the pixel's centre in radii. In 4 x 4 bounds the corner pixel has 0.75 both
      // ways, 1.125 when squared and summed, and stays out; its neighbour has 0.625 and is
      // painted. Empty bounds never get here, so the radii aren't zero.
      const double dx = (x + 0.5 - cx) / rx;
      const double dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) {
        SetPixel(x, y, colour);
      }
    }
  }
}

void TDemoCanvas::FillPolygon(const std::vector<TPoint>& corners, const TDemoColour& colour) {
  if (corners.size() < 3) {
    return;
  }
  int32_t top = corners[0].y;
  int32_t bottom = corners[0].y;
  for (const TPoint& corner : corners) {
    top = std::min(top, corner.y);
    bottom = std::max(bottom, corner.y);
  }
  std::vector<double> crossings;
  for (int32_t y = top; y <= bottom; ++y) {
    const double sampleY = y + 0.5;
    crossings.clear();
    for (size_t i = 0; i < corners.size(); ++i) {
      const TPoint& a = corners[i];
      const TPoint& b = corners[(i + 1) % corners.size()];
      // Corners have whole coordinates and sampleY ends in .5, so no corner lies on the sample
      // line and horizontal edges never pass, which keeps the divisor below from being zero. A
      // closed outline gives an even number of crossings.
      if ((a.y <= sampleY) != (b.y <= sampleY)) {
        crossings.push_back(a.x + (sampleY - a.y) * (b.x - a.x) / double(b.y - a.y));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Starts at the first pixel whose centre is at or right of the left crossing and ends before
      // the right one. Crossings 2.0 and 6.0 fill x = 2 to 5, so shapes sharing an edge don't
      // overlap there.
      for (int32_t x = int32_t(std::ceil(crossings[i] - 0.5)); x + 0.5 < crossings[i + 1]; ++x) {
        SetPixel(x, y, colour);
      }
    }
  }
}

bool TDemoCanvas::WritePNG(const wxFileName& path) const {
  TPicturePNG png;
  return png.Write(path, m_picture, GetWidth(), GetHeight(), m_picture.GetBytesPerPixel(), true);
}
