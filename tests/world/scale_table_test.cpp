/*
 * Builds tables of size percents per row from a few way points and compares chosen rows with
 * expected numbers. The way points go through a builder into a path finder, which rebuilds its
 * table for a given number of rows and hands it out by reference. The cases cover the slope
 * through several points, the limits at both ends, damaged percents and a table without rows. The
 * last test combines a row's percent with a character's scaling switch and factor.
 */
#include "world/scale_table.h"

#include "data/narravelle_object.h"
#include "harness/way_system_builder.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/path_finder.h"

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Valid rows run from 0 to 399, so row 399 in the cases below is the last stored one and row 400
// is already outside.
constexpr int32_t kRows = 400;

// The scale table of a path finder on a way system with way points at (0, y)
// carrying the given percents.
struct TScaleFixture {
  TNarravelleGame game;
  TPathFinder finder;

  // The way system has to be set before the rebuild, which reads it. The returned reference leads
  // into the finder, so the fixture must outlive it.
  const TScaleTable& Build(const std::vector<std::pair<int32_t, int32_t>>& rowsAndPercents, int32_t rows = kRows) {
    TWaySystemBuilder builder(game);
    for (const auto& [y, percent] : rowsAndPercents) {
      builder.AddWayPoint(TPoint(0, y), percent);
    }
    finder.SetWaySystem(builder.GetWaySystem());
    finder.RebuildScaleTable(rows);
    return finder.GetScaleTable();
  }
};

void ExpectRows(const TScaleTable& table, const std::vector<std::pair<int32_t, int32_t>>& rowsAndPercents) {
  for (const auto& [row, percent] : rowsAndPercents) {
    EXPECT_EQ(table.GetPercent(row), percent) << "row " << row;
  }
}

TEST(ScaleTable, TwoWayPointsMakeOneSlopeExtendedToTopAndBottomAndClamped) {
  TScaleFixture f;
  // The slope is half a percent per row: 50 + (150 - 100) / 2 = 75 at row 150. Row 0 would come to
  // 0 and is held at 1. The expected 24 at row 50 and 200 at row 399 also pin the table's
  // rounding.
  const TScaleTable& table = f.Build({{100, 50}, {200, 100}});
  EXPECT_EQ(f.finder.GetScaleRows(), kRows);
  ExpectRows(table, {{0, 1}, {50, 24}, {100, 50}, {150, 75}, {200, 100}, {300, 150}, {399, 200}});
  // Above the first row and below the last one.
  ExpectRows(table, {{-20, 1}, {400, 200}, {100000, 200}});
  // The same way points given bottom first.
  TScaleFixture reversed;
  ExpectRows(reversed.Build({{200, 100}, {100, 50}}), {{0, 1}, {50, 24}, {100, 50}, {150, 75}, {399, 200}});
}

TEST(ScaleTable, FewWayPointsWithScale) {
  struct TCase {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> wayPoints;
    std::vector<std::pair<int32_t, int32_t>> rows;
  };
  // A percent of -1 marks a way point without scale, which is passed over, while other negative
  // percents count and are held at 1. A single scaled point fills every row and may exceed the 200
  // that limits a slope. With three points the slope is (120 - 80) / 100 = 0.4 per row, so row 399
  // gets 120 + 99 x 0.4 = 159.6, expected as 160.
  const TCase cases[] = {
      {"none scaled", {{100, -1}, {300, -1}}, {{0, 100}, {200, 100}, {399, 100}}},
      {"one, unclamped", {{100, -1}, {150, 250}}, {{0, 250}, {150, 250}, {399, 250}}},
      // Damaged percents would wrap in the 16-bit rows: held to 1..32767.
      {"one past 16 bits", {{150, 40000}}, {{0, 32767}, {399, 32767}}},
      {"one at the largest int", {{150, INT32_MAX}}, {{0, 32767}, {399, 32767}}},
      {"one at 0", {{150, 0}}, {{0, 1}, {399, 1}}},
      {"one below 0", {{150, -40000}}, {{0, 1}, {399, 1}}},
      {"two on one row: the first", {{120, 60}, {120, 90}}, {{0, 60}, {120, 60}, {399, 60}}},
      {"three hold the second and third on their rows",
       {{100, 50}, {200, 80}, {300, 120}},
       {{200, 80}, {300, 120}, {250, 100}, {399, 160}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TScaleFixture f;
    ExpectRows(f.Build(c.wayPoints), c.rows);
  }
}

TEST(ScaleTable, WayPointsFarOutsideTheSceneGiveTheirSlopeQuickly) {
  TScaleFixture f;
  // About 100 % halfway between 1 % and 200 %, four billion rows apart.
  const TScaleTable& table = f.Build({{-2000000000, 1}, {2000000000, 200}});
  for (int32_t row : {0, 200, 399}) {
    EXPECT_GE(table.GetPercent(row), 100) << row;
    EXPECT_LE(table.GetPercent(row), 101) << row;
  }
}

TEST(ScaleTable, WithoutRowsEveryRowIsFullSize) {
  TScaleFixture f;
  const TScaleTable& table = f.Build({{100, 50}, {200, 100}}, 0);
  EXPECT_EQ(table.GetRowCount(), 0);
  ExpectRows(table, {{-1, 100}, {0, 100}, {100, 100}, {INT32_MAX, 100}});
  // A negative size ends as an empty table, not as a huge unsigned one.
  TScaleTable negative;
  negative.Resize(-5);
  EXPECT_EQ(negative.GetRowCount(), 0);
  EXPECT_EQ(negative.GetPercent(0), 100);
}

TEST(ScaleTable, CharacterScaleAppliesScalingSwitchAndFactor) {
  TScaleFixture f;
  const TScaleTable& table = f.Build({{100, 50}, {200, 100}});
  TNarravelleObject character = f.game.CreateObject(kTableCharacters, f.game.GetGameObject(), kGameFieldCharacters);
  struct TCase {
    bool scaling;
    int32_t factor;
    int32_t y;
    int16_t scale;
  };
  // With scaling off the factor and the row do not matter. With it on the result is percent x
  // factor / 100, cut to a whole number: 75 x 50 / 100 gives 37. The largest factor gives
  // 4294967294, whose low 16 bits read as -2; the smallest gives -4294967296, which leaves 0.
  const TCase cases[] = {
      {false, 100, 150, 100},
      {false, 50, 399, 100},
      {true, 100, 150, 75},
      {true, 50, 150, 37},
      {true, 50, 399, 100},
      {true, 300, 200, 300},
      // Wide enough for any factor; the result keeps 16 bits.
      {true, INT32_MAX, 399, int16_t(int64_t(200) * INT32_MAX / 100)},
      {true, INT32_MIN, 399, int16_t(int64_t(200) * INT32_MIN / 100)},
  };
  for (const TCase& c : cases) {
    character.SetBool(kCharacterFieldScaling, c.scaling, kSetModeChanged);
    character.SetInt(kCharacterFieldScaleFactor, c.factor, kSetModeChanged);
    EXPECT_EQ(table.GetScale(character, c.y), c.scale) << c.scaling << " " << c.factor << " " << c.y;
  }
  // An empty character has no switch to read and gets full size, although row 150 holds 75.
  EXPECT_EQ(table.GetScale(TNarravelleObject(), 150), 100);
}

}  // namespace
