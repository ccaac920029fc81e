// Free functions on integer points and polygons that hit tests, way borders and the facing of characters share.
#pragma once

#include "data/geometry.h"
#include "data/utilities.h"

#include <cstdint>

// Free functions on integer points and polygons that hit tests, way borders
// and the facing of characters share. Coordinates are scene pixels with y
// growing downward; any int32 coordinates give an answer without overflow.

// The direction of the vector (dx, dy) in int degrees counter-clockwise on the
// screen: 90 up, 180 left, 270 down, and 360 (not 0) straight right; a vector
// a little up from straight right gives 0. The conversion factor lies just
// below 180 / pi, so exact diagonals come out one degree short (44, 136, 224,
// 316). (0, 0) gives 270.
int32_t GetDirectionAngle(float dx, float dy);

// Segment a-b crosses segment c-d. An end point on the other segment's line
// counts as crossing when the other test also differs (segments that meet in
// a T or share an end point cross); collinear segments never cross.
bool SegmentsCross(const TPoint& a, const TPoint& b, const TPoint& c, const TPoint& d);
// Segment a-b crosses an edge of the closed polygon (from the last point back
// to the first included); never for a polygon without points.
bool SegmentCrossesPolygon(const TPoint& a, const TPoint& b, const TPointList& polygon);
bool SegmentCrossesPolygons(const TPoint& a, const TPoint& b, const TPolygonList& polygons);

// Replaces the list by the polygons of a stored point list, split at
// kDividingPoint; separators in a row, leading or trailing make no polygon.
// False when a polygon has only one or two points; the polygons stay in the
// list either way.
bool SplitPolygons(const TPointList& points, TPolygonList& polygons);

// The bounding box of every point, with width and height as inclusive pixel
// counts (saturated at the int32 range); (0, 0, 0, 0) without points.
TRect GetPolygonsBounds(const TPolygonList& polygons);

// Scanline test on p's row: a point exactly on a crossing of the row with
// the border is outside, and a vertex where the border turns back up or down
// counts twice. False for fewer than three points.
bool IsPointInPolygon(const TPoint& p, const TPointList& polygon);
// Even-odd over the polygons: a polygon inside another one cuts a hole.
bool IsPointInPolygons(const TPoint& p, const TPolygonList& polygons);
