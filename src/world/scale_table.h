// The character scale percent of every row of a scene (TScaleTable).
#pragma once

#include <cstdint>
#include <vector>

class TNarravelleObject;
class TObjectList;

// The character scale percent of every scene row (row 0 at the top),
// interpolated between the way points that carry a scale. Each character
// owns one inside its path finder and rebuilds it with the scene's height
// when it enters a scene. Without rows every row reads 100.
class TScaleTable {
 public:
  // More rows than any scene picture has; a larger request is cut to this
  // many, and the rows below read the last one.
  static constexpr int32_t kMaxRows = 1 << 20;

  // Drops the rows and makes rows of 100; none for 0 or less.
  void Resize(int32_t rows);
  // Fills the rows from the way points' scale (Points field 145, -1 none) at
  // their rows (the y of field 146): one scaled way point gives its percent
  // everywhere, held to 1..32767; two or more are joined by straight segments
  // extended to the top and bottom rows, clamped to 1..200. Of way points on
  // one row the first counts.
  void Build(const TObjectList& wayPoints);
  // The percent of row y; above the table row 0, below it the last row.
  int16_t GetPercent(int32_t y) const;
  void Free();
  int32_t GetRowCount() const { return int32_t(m_rows.size()); }

  // A character's scale percent at row y: 100 while its scaling (Characters
  // field 456) is off, else the row's percent times its scale factor (field
  // 566) / 100, truncated to 16 bits.
  int16_t GetScale(const TNarravelleObject& character, int32_t y) const;

 private:
  // Writes rows first..last from value at row first, adding slope per row.
  void WriteSegment(int64_t first, int64_t last, float value, float slope);

  std::vector<int16_t> m_rows;
};
