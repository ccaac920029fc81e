// Directions of vectors, segment crossings, splitting point lists into polygons, their bounds and point-in-polygon
// tests, without overflow.
#include "world/geometry_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// This file is built with -ffp-contract=off: the single-precision steps below
// must round after every operation, whatever the compiler and its flags.

namespace {

// Just below 180 / pi; the angles the game's authors see depend on it.
constexpr double kDegreesPerRadian = 57.29577950560105;

// Products of two int32 differences need 66 bits, so the sign of a cross
// product is taken in 128 bits.
using TWide = __int128;

// 1 when negative, 0 when zero, -1 when positive; only equality of classes matters.
int32_t Classify(TWide value) { return value < 0 ? 1 : (value == 0 ? 0 : -1); }

int32_t Side(const TPoint& p, const TPoint& q, const TPoint& r) {
  const TWide value =
      TWide(int64_t(r.x) - p.x) * (int64_t(q.y) - p.y) - TWide(int64_t(r.y) - p.y) * (int64_t(q.x) - p.x);
  return Classify(value);
}

int32_t SaturateToInt32(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t GetDirectionAngle(float dx, float dy) {
  if (dx == 0) {
    return dy < 0 ? 90 : 270;
  }
  const double degrees = std::atan(-double(dy) / double(dx)) * kDegreesPerRadian;
  // NaN inputs have no direction; they face straight right rather than
  // reaching an undefined conversion.
  const int32_t a = std::isnan(degrees) ? 0 : int32_t(degrees);
  if (dy < 0) {
    return dx > 0 ? a : a + 180;
  }
  return dx > 0 ? a + 360 : a + 180;
}

bool SegmentsCross(const TPoint& a, const TPoint& b, const TPoint& c, const TPoint& d) {
  if (Side(a, b, c) == Side(a, b, d)) {
    return false;
  }
  return Side(c, d, a) != Side(c, d, b);
}

bool SegmentCrossesPolygon(const TPoint& a, const TPoint& b, const TPointList& polygon) {
  if (polygon.empty()) {
    return false;
  }
  const TPoint* e = &polygon.back();
  for (const TPoint& f : polygon) {
    if (SegmentsCross(a, b, f, *e)) {
      return true;
    }
    e = &f;
  }
  return false;
}

bool SegmentCrossesPolygons(const TPoint& a, const TPoint& b, const TPolygonList& polygons) {
  for (size_t i = 0; i < polygons.GetCount(); ++i) {
    if (SegmentCrossesPolygon(a, b, polygons[i])) {
      return true;
    }
  }
  return false;
}

bool SplitPolygons(const TPointList& points, TPolygonList& polygons) {
  polygons.Clear();
  TPointList* open = nullptr;
  for (const TPoint& point : points) {
    if (point == kDividingPoint) {
      open = nullptr;
      continue;
    }
    if (open == nullptr) {
      auto polygon = std::make_unique<TPointList>();
      open = polygon.get();
      polygons.Add(std::move(polygon));
    }
    open->push_back(point);
  }
  for (size_t i = 0; i < polygons.GetCount(); ++i) {
    if (polygons[i].size() < 3) {
      return false;
    }
  }
  return true;
}

TRect GetPolygonsBounds(const TPolygonList& polygons) {
  bool any = false;
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  for (size_t i = 0; i < polygons.GetCount(); ++i) {
    for (const TPoint& p : polygons[i]) {
      if (!any) {
        left = right = p.x;
        top = bottom = p.y;
        any = true;
        continue;
      }
      left = std::min<int64_t>(left, p.x);
      right = std::max<int64_t>(right, p.x);
      top = std::min<int64_t>(top, p.y);
      bottom = std::max<int64_t>(bottom, p.y);
    }
  }
  if (!any) {
    return TRect(0, 0, 0, 0);
  }
  return TRect(int32_t(left), int32_t(top), SaturateToInt32(right - left + 1), SaturateToInt32(bottom - top + 1));
}

bool IsPointInPolygon(const TPoint& p, const TPointList& polygon) {
  const size_t count = polygon.size();
  if (count < 3) {
    return false;
  }
  std::vector<float> crossings;
  for (size_t i = 0; i < count; ++i) {
    const TPoint& a = polygon[i];
    const TPoint& b = polygon[(i + 1) % count];
    const TPoint& c = polygon[(i + 2) % count];
    if (a.y == b.y) {
      if (p.y == a.y) {
        crossings.push_back(float(a.x));
      }
      continue;
    }
    // The quotient of two exact integers, rounded once to single precision
    // (through double, which rounds a single-precision quotient exactly).
    const float t = float(double(int64_t(p.y) - a.y) / double(int64_t(b.y) - a.y));
    if (!(t > 0 && t <= 1)) {
      continue;
    }
    const float x = float(int64_t(b.x) - a.x) * t + float(a.x);
    // The border turns back at b: the vertex counts for both of its edges.
    if (t == 1 && ((a.y < p.y && c.y < p.y) || (a.y > p.y && c.y > p.y))) {
      crossings.push_back(x);
    }
    crossings.push_back(x);
  }
  std::sort(crossings.begin(), crossings.end());
  const float x = float(p.x);
  for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
    if (crossings[i] < x && x < crossings[i + 1]) {
      return true;
    }
  }
  return false;
}

bool IsPointInPolygons(const TPoint& p, const TPolygonList& polygons) {
  size_t inside = 0;
  for (size_t i = 0; i < polygons.GetCount(); ++i) {
    inside += IsPointInPolygon(p, polygons[i]) ? 1 : 0;
  }
  return inside % 2 == 1;
}
