// Small helpers of the data model: the resolution parser, big-endian reads, the table-order switch and an owning list
// of polygons.
#pragma once

#include "data/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class wxString;

// Parses "<width>x<height>": decimal digits, a lower-case x, decimal digits and
// nothing else. Leaves width and height unchanged when the text is anything else
// or a number does not fit in 32 bits.
bool ParseResolution(const wxString& text, int32_t& width, int32_t& height);

// Big-endian 32-bit integer of the container and picture formats.
inline uint32_t ReadUInt32BE(const uint8_t* b) {
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// Process-wide switch: while on, loading and saving a data container fix its
// table order and field order once the schemas are set up. Start-up turns it on.
void SetPrepareTables(bool flag);
bool IsPrepareTables();

// An ordered list of polygons that owns them.
class TPolygonList {
 public:
  TPolygonList() = default;
  TPolygonList(const TPolygonList&) = delete;
  TPolygonList& operator=(const TPolygonList&) = delete;
  TPolygonList(TPolygonList&&) = default;
  TPolygonList& operator=(TPolygonList&&) = default;

  void Add(std::unique_ptr<TPointList> polygon) { m_polygons.push_back(std::move(polygon)); }
  void Clear() { m_polygons.clear(); }
  size_t GetCount() const { return m_polygons.size(); }
  const TPointList& operator[](size_t i) const { return *m_polygons[i]; }
  TPointList& operator[](size_t i) { return *m_polygons[i]; }

 private:
  std::vector<std::unique_ptr<TPointList>> m_polygons;
};
