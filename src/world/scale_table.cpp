// Building the scale table of a scene's rows from the scaled way points.
#include "world/scale_table.h"

#include "data/narravelle_object.h"
#include "schema/field_ids.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include <wx/log.h>

// This file is built with -ffp-contract=off: the rows come from a
// single-precision sum that must round after every addition.

namespace {

constexpr int16_t kFullSize = 100;
constexpr float kSmallestPercent = 1;
constexpr float kLargestPercent = 200;
// The range of a percent that a single scaled way point gives every row: a
// larger one from a damaged game would wrap in the 16-bit rows.
constexpr int32_t kSmallestSinglePercent = 1;
constexpr int32_t kLargestSinglePercent = INT16_MAX;

int16_t ClampPercent(float value) {
  if (!(value >= kSmallestPercent)) {
    return int16_t(kSmallestPercent);
  }
  if (value > kLargestPercent) {
    return int16_t(kLargestPercent);
  }
  return int16_t(value);
}

}  // namespace

void TScaleTable::Resize(int32_t rows) {
  Free();
  if (rows <= 0) {
    return;
  }
  if (rows > kMaxRows) {
    wxLogWarning("Scale table of %d rows cut to %d rows", int(rows), int(kMaxRows));
    rows = kMaxRows;
  }
  m_rows.assign(size_t(rows), kFullSize);
}

void TScaleTable::Free() {
  m_rows.clear();
  m_rows.shrink_to_fit();
}

int16_t TScaleTable::GetPercent(int32_t y) const {
  if (m_rows.empty()) {
    return kFullSize;
  }
  if (y < 0) {
    return m_rows.front();
  }
  return size_t(y) >= m_rows.size() ? m_rows.back() : m_rows[size_t(y)];
}

void TScaleTable::WriteSegment(int64_t first, int64_t last, float value, float slope) {
  const int64_t end = std::min<int64_t>(last, int64_t(m_rows.size()) - 1);
  if (end < 0 || first > end) {
    return;
  }
  int64_t row = first;
  if (row < 0) {
    // Rows above the scene are summed like the others, so the first visible
    // row gets the same value; from far above, in one step.
    const int64_t skipped = -row;
    if (skipped <= kMaxRows) {
      for (int64_t i = 0; i < skipped; ++i) {
        value += slope;
      }
    } else {
      value += float(skipped) * slope;
    }
    row = 0;
  }
  for (; row <= end; ++row) {
    m_rows[size_t(row)] = ClampPercent(value);
    value += slope;
  }
}

void TScaleTable::Build(const TObjectList& wayPoints) {
  if (m_rows.empty()) {
    return;
  }
  std::map<int32_t, int32_t> percentOfRow;
  for (const auto& wayPoint : wayPoints) {
    const int32_t percent = wayPoint->GetInt(kPointFieldScale);
    if (percent != -1) {
      percentOfRow.emplace(wayPoint->GetPoint(kPointFieldPosition).y, percent);
    }
  }
  if (percentOfRow.empty()) {
    std::fill(m_rows.begin(), m_rows.end(), kFullSize);
    return;
  }
  if (percentOfRow.size() == 1) {
    const int32_t percent = std::clamp(percentOfRow.begin()->second, kSmallestSinglePercent, kLargestSinglePercent);
    std::fill(m_rows.begin(), m_rows.end(), int16_t(percent));
    return;
  }
  std::vector<int64_t> y;
  std::vector<int64_t> s;
  for (const auto& [row, percent] : percentOfRow) {
    y.push_back(row);
    s.push_back(percent);
  }
  // Both terms carry a + 1; authors placed their way points with this slope.
  auto slope = [&y, &s](size_t k) { return float(s[k + 1] - s[k] + 1) / float(y[k + 1] - y[k] + 1); };
  const size_t n = y.size();
  const int64_t lastRow = int64_t(m_rows.size()) - 1;
  // The first segment reaches up to the top row, the last one down to the
  // bottom row; each later segment overwrites the row it shares with the one
  // before, so every scaled way point's row holds its own percent.
  WriteSegment(0, y[1], float(s[0]) - float(y[0]) * slope(0), slope(0));
  for (size_t k = 1; k + 2 <= n; ++k) {
    WriteSegment(y[k], y[k + 1], float(s[k]), slope(k));
  }
  WriteSegment(y[n - 2], y[n - 1], float(s[n - 2]), slope(n - 2));
  WriteSegment(y[n - 1], lastRow, float(s[n - 1]), slope(n - 2));
}

int16_t TScaleTable::GetScale(const TNarravelleObject& character, int32_t y) const {
  if (!character.GetBool(kCharacterFieldScaling)) {
    return kFullSize;
  }
  const int16_t percent = GetPercent(y);
  const int32_t factor = character.GetInt(kCharacterFieldScaleFactor);
  if (factor == 100) {
    return percent;
  }
  // 64 bits: a percent times any int32 factor fits.
  return int16_t(int64_t(percent) * factor / 100);
}
