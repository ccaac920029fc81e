// Parsing a resolution text and the process-wide switch that fixes table and field order on load and save.
#include "data/utilities.h"

#include <atomic>
#include <limits>

#include <wx/string.h>

namespace {
std::atomic<bool> g_prepareTables{false};

// Reads one run of decimal digits at pos; false when there is none or it
// does not fit in a 32-bit signed integer.
bool ReadDecimal(const wxString& text, size_t& pos, int32_t& value) {
  int64_t v = 0;
  size_t start = pos;
  while (pos < text.length() && text[pos] >= '0' && text[pos] <= '9') {
    v = v * 10 + (text[pos] - '0');
    if (v > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    ++pos;
  }
  if (pos == start) {
    return false;
  }
  value = static_cast<int32_t>(v);
  return true;
}
}  // namespace

bool ParseResolution(const wxString& text, int32_t& width, int32_t& height) {
  size_t pos = 0;
  int32_t w = 0;
  int32_t h = 0;
  if (!ReadDecimal(text, pos, w)) return false;
  if (pos >= text.length() || text[pos] != 'x') return false;
  ++pos;
  if (!ReadDecimal(text, pos, h)) return false;
  if (pos != text.length()) return false;
  width = w;
  height = h;
  return true;
}

void SetPrepareTables(bool flag) { g_prepareTables.store(flag); }

bool IsPrepareTables() { return g_prepareTables.load(); }
