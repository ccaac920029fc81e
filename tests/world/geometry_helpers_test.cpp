/*
 * Checks the integer geometry on points, segments and polygon lists: direction angles, crossings,
 * splitting, bounds and point tests. Most tests run a table of cases and name the failing one in
 * the message. Polygon lists are built from plain point lists by one shared helper. Edge cases
 * carry the weight here: touching ends, empty lists, points on an edge, and coordinates close to
 * the limits of 32 bits.
 */
#include "world/geometry_helpers.h"

#include "data/geometry.h"
#include "data/utilities.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Fits into 32 bits, but the distance from -kFar to kFar is 4000000000 and does not. The product
// of two such distances, 1.6e19, exceeds even a signed 64-bit integer.
constexpr int32_t kFar = 2000000000;

// The list owns its polygons, so each one is copied into an object of its own.
TPolygonList Polygons(const std::vector<TPointList>& polygons) {
  TPolygonList list;
  for (const TPointList& polygon : polygons) {
    list.Add(std::make_unique<TPointList>(polygon));
  }
  return list;
}

TEST(GeometryHelpers, DirectionAngleIsCounterClockwiseFromRightWithDiagonalsOneDegreeShort) {
  struct TCase {
    float dx, dy;
    int32_t angle;
  };
  // The y axis points down, so (0, -1) is up and gives 90. Exactly right gives 360, while a hair
  // above it gives 0. No direction at all gives 270, the same as down. Diagonals lie one degree
  // nearer to the horizontal: 44, 136, 224 and 316.
  const TCase cases[] = {
      {1, 0, 360},   {0, -1, 90},  {-1, 0, 180}, {0, 1, 270}, {0, 0, 270},     {1, -1, 44},
      {-1, -1, 136}, {-1, 1, 224}, {1, 1, 316},  {2, -1, 26}, {1, -0.001f, 0}, {-5, 0, 180},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(GetDirectionAngle(c.dx, c.dy), c.angle) << "(" << c.dx << ", " << c.dy << ")";
  }
}

TEST(GeometryHelpers, SegmentsCrossAtTheirInsidesTJunctionsAndSharedEndsButNeverWhenCollinear) {
  struct TCase {
    const char* what;
    TPoint a, b, c, d;
    bool cross;
  };
  // A shared end counts as a crossing only if the segments differ in direction. In the case "far,
  // just apart" the first segment ends at x kFar - 1 and the other stands at kFar, so a single
  // pixel decides.
  const TCase cases[] = {
      {"an X", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
      {"a T: end on the other's middle", {0, 0}, {10, 0}, {5, 0}, {5, 5}, true},
      {"a T the other way round", {5, 0}, {5, 5}, {0, 0}, {10, 0}, true},
      {"shared end point", {0, 0}, {10, 0}, {10, 0}, {10, 10}, true},
      {"collinear and overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false},
      {"collinear and apart", {0, 0}, {10, 0}, {20, 0}, {30, 0}, false},
      {"collinear sharing an end", {0, 0}, {10, 0}, {10, 0}, {20, 0}, false},
      {"parallel", {0, 0}, {10, 0}, {0, 5}, {10, 5}, false},
      {"apart, lines crossing outside", {0, 0}, {10, 0}, {20, -5}, {20, 5}, false},
      {"end short of the other", {0, 0}, {10, 0}, {5, 1}, {5, 5}, false},
      {"far X", {-kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}, {kFar, -kFar}, true},
      {"far, just apart", {-kFar, -kFar}, {kFar - 1, kFar - 1}, {kFar, kFar}, {kFar, -kFar}, false},
      {"far, one pixel past", {-kFar, 0}, {kFar, 0}, {kFar - 1, -kFar}, {kFar - 1, kFar}, true},
      {"far and collinear", {-kFar, -kFar}, {0, 0}, {1, 1}, {kFar, kFar}, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SegmentsCross(c.a, c.b, c.c, c.d), c.cross) << c.what;
  }
}

TEST(GeometryHelpers, SegmentCrossesPolygonEdgesIncludingTheClosingOne) {
  const TPointList square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(SegmentCrossesPolygon({5, 5}, {20, 5}, square));
  // Both ends lie inside and no edge is met: the function reports crossed edges, not containment.
  EXPECT_FALSE(SegmentCrossesPolygon({2, 2}, {8, 8}, square));
  // Only the edge from the last point back to the first.
  EXPECT_TRUE(SegmentCrossesPolygon({5, 5}, {-5, 5}, square));
  EXPECT_FALSE(SegmentCrossesPolygon({5, 5}, {-5, 5}, {}));

  // The square comes second, so the search must go on after a polygon that is not crossed.
  const TPolygonList both = Polygons({{{100, 100}, {110, 100}, {110, 110}}, square});
  EXPECT_TRUE(SegmentCrossesPolygons({5, 5}, {-5, 5}, both));
  EXPECT_FALSE(SegmentCrossesPolygons({2, 2}, {8, 8}, both));
  EXPECT_FALSE(SegmentCrossesPolygons({2, 2}, {8, 8}, TPolygonList()));
}

TEST(GeometryHelpers, SplitPolygonsAtTheDividingPoint) {
  const TPoint sep = kDividingPoint;
  struct TCase {
    const char* what;
    TPointList points;
    std::vector<size_t> sizes;
    bool valid;
  };
  // A piece of one or two points makes the result false but is still kept in the list. Empty
  // pieces, from leading, trailing or double separators, are dropped and do no harm.
  const TCase cases[] = {
      {"a triangle and a two-point polygon", {{0, 0}, {10, 0}, {10, 10}, sep, {5, 5}, {6, 6}}, {3, 2}, false},
      {"leading separator", {sep, {0, 0}, {10, 0}, {10, 10}}, {3}, true},
      {"trailing separator", {{0, 0}, {10, 0}, {10, 10}, sep}, {3}, true},
      {"double separator", {{0, 0}, {10, 0}, {10, 10}, sep, sep, {1, 1}, {2, 1}, {2, 2}, {1, 2}}, {3, 4}, true},
      {"a lone point at the end", {{0, 0}, {10, 0}, {10, 10}, sep, {7, 7}}, {3, 1}, false},
      {"only separators", {sep, sep}, {}, true},
      {"nothing", {}, {}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The list starts with an old polygon, which must be gone afterwards even when there are no
    // points to split.
    TPolygonList polygons = Polygons({{{1, 1}, {2, 2}, {3, 3}}});
    EXPECT_EQ(SplitPolygons(c.points, polygons), c.valid);
    // A wrong count has to stop the test here, because the loop below indexes the list by the
    // expected sizes.
    ASSERT_EQ(polygons.GetCount(), c.sizes.size());
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(polygons[i].size(), c.sizes[i]);
    }
  }
  TPolygonList polygons;
  SplitPolygons({{0, 0}, {10, 0}, {10, 10}, sep, {5, 5}, {6, 6}}, polygons);
  EXPECT_EQ(polygons[1], (TPointList{{5, 5}, {6, 6}}));
}

TEST(GeometryHelpers, PolygonsBoundsCountPixelsInclusively) {
  EXPECT_EQ(GetPolygonsBounds(Polygons({{{0, 0}, {9, 0}, {9, 4}}})), TRect(0, 0, 10, 5));
  // From x -3 to 7 are 11 pixels and from y 0 to 20 are 21. The empty polygon in the middle adds
  // nothing.
  EXPECT_EQ(GetPolygonsBounds(Polygons({{{5, 5}, {6, 6}, {7, 5}}, {}, {{-3, 20}, {0, 0}, {1, 1}}})),
            TRect(-3, 0, 11, 21));
  EXPECT_EQ(GetPolygonsBounds(TPolygonList()), TRect(0, 0, 0, 0));
  EXPECT_EQ(GetPolygonsBounds(Polygons({{}})), TRect(0, 0, 0, 0));
  // The true width would be 4000000001, so the size is limited to the largest 32-bit value.
  EXPECT_EQ(GetPolygonsBounds(Polygons({{{-kFar, -kFar}, {kFar, kFar}, {0, 0}}})),
            TRect(-kFar, -kFar, INT32_MAX, INT32_MAX));
}

TEST(GeometryHelpers, PointInPolygonCountsCrossingsOnItsRow) {
  const TPointList square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const TPointList diamond = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
  struct TCase {
    const char* what;
    const TPointList& polygon;
    TPoint p;
    bool inside;
  };
  // Points on the square's edges are outside. The diamond's row 0 only touches the tip, row 1
  // spans x 4 to 6 and so contains (5, 1), and row 5 passes through the left corner, which must
  // count as one crossing for (3, 5) to be inside.
  const TCase cases[] = {
      {"square middle", square, {5, 5}, true},
      {"square left edge", square, {0, 5}, false},
      {"square right edge", square, {10, 5}, false},
      {"square top edge", square, {5, 0}, false},
      {"square bottom edge", square, {5, 10}, false},
      {"just inside the right edge", square, {9, 5}, true},
      {"outside", square, {15, 5}, false},
      {"diamond middle", diamond, {5, 5}, true},
      {"diamond tip row on the tip", diamond, {5, 0}, false},
      {"diamond tip row beside the tip", diamond, {4, 0}, false},
      {"diamond row below the tip", diamond, {5, 1}, true},
      {"diamond left corner row", diamond, {3, 5}, true},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsPointInPolygon(c.p, c.polygon), c.inside) << c.what;
  }
  EXPECT_FALSE(IsPointInPolygon({5, 5}, {{0, 0}, {10, 10}}));
  EXPECT_TRUE(IsPointInPolygon({0, 0}, {{-kFar, -kFar}, {kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}}));
}

TEST(GeometryHelpers, PolygonInsideAnotherCutsAHole) {
  // The point (50, 50) lies in both squares and is outside, (20, 50) lies only in the outer one
  // and is inside.
  const TPolygonList ring =
      Polygons({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{40, 40}, {60, 40}, {60, 60}, {40, 60}}});
  EXPECT_FALSE(IsPointInPolygons({50, 50}, ring));
  EXPECT_TRUE(IsPointInPolygons({20, 50}, ring));
  EXPECT_FALSE(IsPointInPolygons({150, 50}, ring));
  EXPECT_FALSE(IsPointInPolygons({50, 50}, TPolygonList()));
}

}  // namespace
