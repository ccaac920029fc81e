/*
 * Runs tables of inputs through the text and number conversions used between C++ and Lua and
 * compares each result with the table. Text goes from bytes to a wxString and back, and the system
 * code page functions have to give the same results as the UTF-8 ones. Each double goes through
 * both the rounding and the truncating function.
 */
#include "script/lua_numbers.h"
#include "script/lua_text.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(LuaText, Utf8DecodesLossilyAndRoundTrips) {
  struct TCase {
    // The row with an embedded zero is built with a length, since a plain literal would end at the
    // zero.
    std::string bytes;
    std::wstring text;
    // Differs from bytes for malformed input: 0xff comes back as ef bf bd, so the round trip
    // restores valid UTF-8 but not broken bytes.
    std::string encoded;  // the text encoded again
  };
  const TCase cases[] = {
      {"plain", L"plain", "plain"},
      {"l\xc3\xa4mp \xe2\x82\xac \xf0\x9f\x92\xa1", L"l\u00e4mp \u20ac \U0001F4A1",
       "l\xc3\xa4mp \xe2\x82\xac \xf0\x9f\x92\xa1"},
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
      // Invalid bytes become U+FFFD one by one; the rest of the text stays.
      {"a\xff"
       "b",
       L"a\ufffd"
       "b",
       "a\xef\xbf\xbd"
       "b"},
      {"\xe2\x82", L"\ufffd\ufffd", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xc0\xaf", L"\ufffd\ufffd", "\xef\xbf\xbd\xef\xbf\xbd"},                        // overlong "/"
      {"\xed\xa0\x80", L"\ufffd\ufffd\ufffd", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
      {"\xf4\x90\x80\x80", L"\ufffd\ufffd\ufffd\ufffd",
       "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // above U+10FFFF
  };
  for (const TCase& c : cases) {
    const wxString text = Utf8ToString(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(text.ToStdWstring(), c.text);
    EXPECT_EQ(StringToUtf8(text), c.encoded);
    EXPECT_EQ(SystemCodePageToString(c.bytes.data(), c.bytes.size()), text);
    EXPECT_EQ(StringToSystemCodePage(text), c.encoded);
  }
}

TEST(LuaNumbers, RoundHalvesToEvenAndTruncateTowardZero) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct TCase {
    double value;
    int32_t rounded;
    int32_t truncated;
  };
  // Values beyond the int32_t range stop at its ends, even when rounding alone takes them there:
  // 2147483647.6 would round to 2147483648 and gives kMax. NaN gives 0.
  const TCase cases[] = {
      {0.0, 0, 0},
      {1.5, 2, 1},
      {2.5, 2, 2},
      {3.5, 4, 3},
      {-2.5, -2, -2},
      {-3.5, -4, -3},
      {2.9, 3, 2},
      {-2.9, -3, -2},
      {0.49999, 0, 0},
      {-0.5, 0, 0},
      {1e10, kMax, kMax},
      {-1e10, kMin, kMin},
      {2147483647.6, kMax, kMax},
      {-2147483648.4, kMin, kMin},
      {std::nan(""), 0, 0},
      {std::numeric_limits<double>::infinity(), kMax, kMax},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(RoundLuaNumber(c.value), c.rounded) << c.value;
    EXPECT_EQ(TruncateLuaNumber(c.value), c.truncated) << c.value;
  }
}

}  // namespace
