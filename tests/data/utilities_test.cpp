/*
 * Checks the resolution parser, the byte-order reader, the polygon list and the stopwatch, each
 * test standing alone. The stopwatch test reads time from a manual clock object that must be alive
 * while the watch runs, so its figures are exact; the last test uses no such clock and can
 * therefore only compare readings with each other.
 */
#include "data/utilities.h"

#include "data/stopwatch.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>
#include <wx/string.h>

TEST(ParseResolution, AcceptsOnlyDigitsXDigits) {
  struct Case {
    const char* text;
    bool ok;
    int32_t width;
    int32_t height;
  };
  const Case cases[] = {
      {"1024x768", true, 1024, 768},
      {"0x0", true, 0, 0},
      {"2147483647x1", true, 2147483647, 1},
      {"1024X768", false, -1, -1},
      {"1024x", false, -1, -1},
      {"x768", false, -1, -1},
      {"1024*768", false, -1, -1},
      {" 1024x768", false, -1, -1},
      {"1024x768 ", false, -1, -1},
      {"1024 x768", false, -1, -1},
      {"+1024x768", false, -1, -1},
      {"-1024x768", false, -1, -1},
      {"", false, -1, -1},
      {"1024x768x2", false, -1, -1},
      {"2147483648x768", false, -1, -1},
      {"1024x99999999999", false, -1, -1},
  };
  for (const Case& c : cases) {
    // The -1 start values prove that a refused text leaves both outputs alone: "1024x" must not
    // store 1024 in width before it fails.
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_EQ(ParseResolution(c.text, width, height), c.ok) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
    EXPECT_EQ(height, c.height) << c.text;
  }
}

TEST(Utilities, ReadUInt32BEIsMostSignificantFirst) {
  const uint8_t bytes[] = {0xFF, 0xEE, 0xFF, 0xEE};
  EXPECT_EQ(ReadUInt32BE(bytes), 0xFFEEFFEEu);
  const uint8_t one[] = {0, 0, 0, 1};
  EXPECT_EQ(ReadUInt32BE(one), 1u);
}

TEST(Utilities, PolygonListOwnsItsPolygons) {
  // AddressSanitizer's leak check fails the test if Clear or the destructor leaks.
  TPolygonList list;
  list.Add(std::make_unique<TPointList>(TPointList{{0, 0}, {10, 0}, {10, 10}}));
  list.Add(std::make_unique<TPointList>(TPointList{{1, 1}}));
  ASSERT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list[0][2], TPoint(10, 10));
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0u);
  // Leaves one polygon in the list so that the destructor, not only Clear, has something to free.
  list.Add(std::make_unique<TPointList>(TPointList{{5, 5}}));
}

TEST(Stopwatch, MeasuresManualClockTime) {
  TManualClock clock;
  TStopwatch watch;
  EXPECT_EQ(watch.GetElapsed(), 0);
  clock.Advance(250);
  EXPECT_EQ(watch.GetElapsed(), 250);

  watch.Restart();
  EXPECT_EQ(watch.GetElapsed(), 0);
  // A negative shift moves the start back and lengthens the elapsed time, 0 to 500; a positive one
  // shortens it, 500 to 300.
  watch.ShiftStart(-500);
  EXPECT_EQ(watch.GetElapsed(), 500);
  watch.ShiftStart(200);
  EXPECT_EQ(watch.GetElapsed(), 300);

  // A process may run for longer than 32 bits of milliseconds hold.
  struct TCase {
    int64_t advance;
    int64_t elapsed;
  };
  const TCase cases[] = {
      {int64_t(INT32_MAX) - 300, int64_t(INT32_MAX)},
      {1, int64_t(INT32_MAX) + 1},
      {int64_t(1) << 32, (int64_t(1) << 32) + int64_t(INT32_MAX) + 1},
  };
  // The rows build on each other and on the 300 left above: 300 + (INT32_MAX - 300) is INT32_MAX,
  // and one more millisecond passes the 32-bit range. Reordering them breaks the sums.
  for (const TCase& c : cases) {
    clock.Advance(c.advance);
    EXPECT_EQ(watch.GetElapsed(), c.elapsed) << c.advance;
  }
}

TEST(Stopwatch, RealClockIsMonotonic) {
  TStopwatch watch;
  const int64_t first = watch.GetElapsed();
  const int64_t second = watch.GetElapsed();
  EXPECT_GE(first, 0);
  EXPECT_GE(second, first);
}
