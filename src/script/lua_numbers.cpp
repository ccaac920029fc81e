// Clamped conversions of script numbers to the engine's integers and floats.
#include "script/lua_numbers.h"

#include <cmath>
#include <limits>

namespace {

int32_t ClampToInt32(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  if (value <= double(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  if (value >= double(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  return int32_t(value);
}

}  // namespace

int32_t RoundLuaNumber(double value) {
  // Field ids and most values are whole numbers already.
  if (value >= double(std::numeric_limits<int32_t>::min()) && value <= double(std::numeric_limits<int32_t>::max())) {
    const int32_t whole = int32_t(value);
    if (double(whole) == value) {
      return whole;
    }
  }
  double rounded = std::round(value);  // halves away from zero
  if (std::fabs(value - std::trunc(value)) == 0.5) {
    rounded = 2.0 * std::round(value / 2.0);
  }
  return ClampToInt32(rounded);
}

int32_t TruncateLuaNumber(double value) { return ClampToInt32(std::trunc(value)); }

float NarrowLuaNumber(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) {
    return std::numeric_limits<float>::max();
  }
  if (value < -kMax) {
    return -std::numeric_limits<float>::max();
  }
  return float(value);  // NaN stays NaN
}
