// Point, size and rectangle values of the data model and the point that divides polygons in a point list.
#pragma once

#include <cstdint>
#include <vector>

// Point and rectangle values of the data model. wxWidgets keeps its own in the
// GUI library, which the player does not link; these carry the same members.
// A rectangle is (x, y, width, height); right and bottom are inclusive edges.
// A coordinate summed or scaled in 64 bits, held in the int32 range, so that
// positions built from a damaged game's values cannot overflow.
constexpr int32_t ClampToInt32(int64_t value) {
  return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : int32_t(value);
}

struct TPoint {
  int32_t x = 0;
  int32_t y = 0;

  constexpr TPoint() = default;
  constexpr TPoint(int32_t px, int32_t py) : x(px), y(py) {}

  constexpr bool operator==(const TPoint&) const = default;
  constexpr TPoint operator+(const TPoint& o) const { return {x + o.x, y + o.y}; }
  constexpr TPoint operator-(const TPoint& o) const { return {x - o.x, y - o.y}; }
};

struct TSize {
  int32_t width = 0;
  int32_t height = 0;

  constexpr TSize() = default;
  constexpr TSize(int32_t w, int32_t h) : width(w), height(h) {}
  constexpr bool operator==(const TSize&) const = default;
};

struct TRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  constexpr TRect() = default;
  constexpr TRect(int32_t px, int32_t py, int32_t w, int32_t h) : x(px), y(py), width(w), height(h) {}
  constexpr TRect(const TPoint& pos, const TSize& size) : x(pos.x), y(pos.y), width(size.width), height(size.height) {}

  constexpr bool operator==(const TRect&) const = default;

  constexpr int32_t GetWidth() const { return width; }
  constexpr int32_t GetHeight() const { return height; }
  constexpr int32_t GetLeft() const { return x; }
  constexpr int32_t GetTop() const { return y; }
  constexpr int32_t GetRight() const { return x + width - 1; }
  constexpr int32_t GetBottom() const { return y + height - 1; }
  constexpr TPoint GetPosition() const { return {x, y}; }
  constexpr TSize GetSize() const { return {width, height}; }
  constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }

  void SetPosition(const TPoint& p) {
    x = p.x;
    y = p.y;
  }
  void SetSize(const TSize& s) {
    width = s.width;
    height = s.height;
  }

  constexpr bool Contains(int32_t px, int32_t py) const {
    return px >= x && py >= y && int64_t(px) < int64_t(x) + width && int64_t(py) < int64_t(y) + height;
  }
  constexpr bool Contains(const TPoint& p) const { return Contains(p.x, p.y); }
  constexpr bool Contains(const TRect& r) const {
    return !r.IsEmpty() && Contains(r.x, r.y) && Contains(r.GetRight(), r.GetBottom());
  }

  // The common part of both rectangles; width and height 0 when they do not meet.
  constexpr TRect Intersect(const TRect& r) const {
    int64_t left = x > r.x ? x : r.x;
    int64_t top = y > r.y ? y : r.y;
    int64_t right = int64_t(x) + width < int64_t(r.x) + r.width ? int64_t(x) + width : int64_t(r.x) + r.width;
    int64_t bottom = int64_t(y) + height < int64_t(r.y) + r.height ? int64_t(y) + height : int64_t(r.y) + r.height;
    if (right <= left || bottom <= top) {
      return TRect(int32_t(left), int32_t(top), 0, 0);
    }
    return TRect(int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top));
  }
};

using TPointList = std::vector<TPoint>;

// In a point list that holds several polygons (clickable borders, walkable
// areas), this point ends one polygon and starts the next.
inline constexpr TPoint kDividingPoint{-10000, -10000};
