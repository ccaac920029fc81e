// The walkable geometry and the way points of a character's walk (TPathFinder).
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/utilities.h"
#include "schema/record_classes.h"
#include "world/scale_table.h"

#include <cstdint>
#include <memory>
#include <vector>

// The walkable geometry of the scene a character is in, the way points of its
// current walk and its progress along them. Every character owns one. The
// border (WaySystems field 638) and the way points (field 639) are read when
// the way system is set; the links between way points (Points field 147) are
// read again at every search, since scripts may change them and one may lead
// into another way system. The path holds handles, so a way point deleted
// meanwhile becomes an empty entry, never a dangling one.
class TPathFinder {
 public:
  TPathFinder();
  ~TPathFinder();
  TPathFinder(const TPathFinder&) = delete;
  TPathFinder& operator=(const TPathFinder&) = delete;

  // Takes the border and the way points of a WaySystems row and forgets the
  // path. True when the border point list holds at least three entries
  // (separators counted); false for an empty handle.
  bool SetWaySystem(const TNarravelleObject& waySystem);
  // The segment from a to b crosses an edge of a border polygon.
  bool CrossesBorder(const TPoint& a, const TPoint& b) const;
  // The way point nearest to point (the earlier one on equal distances); an
  // empty handle without way points.
  TTPoint FindNearestWayPoint(const TPoint& point) const;
  // Appends to visible every way point whose segment from point crosses no
  // border edge, in way-point order, and returns the nearest of them (the
  // earlier on ties) or an empty handle.
  TTPoint FindVisibleWayPoints(const TPoint& point, TObjectList& visible) const;
  // to can be reached from from over the links (true when they are equal).
  bool IsConnected(const TTPoint& from, const TTPoint& to) const;
  // Searches the shortest chain of linked way points from wayPoint to the goal
  // of the last FindPath, or to the given goal. Edge lengths are Euclidean
  // distances truncated to whole pixels. Among chains of equal length the
  // first one counts in this order: at every way point its links are tried
  // nearest to the goal first (by Manhattan distance), links at equal
  // distance in their stored order. The chain becomes the path; false when
  // the goal cannot be reached.
  bool SearchWayPoints(const TTPoint& wayPoint);
  bool SearchWayPoints(const TTPoint& from, const TTPoint& goal);
  // Plans a walk from start: the search runs from the visible way point
  // nearest to start to goal; the walk then begins at the farthest way point
  // of the chain that start sees (one on start itself is left out). With a
  // destination (neither coordinate -1) the chain ends at its first way
  // point that sees the destination and the walk continues there on a final
  // leg; when none sees it, the walk ends at the last way point. False when
  // there is nothing to walk.
  bool FindPath(const TTPoint& goal, const TPoint& start, const TPoint& destination);
  // A straight walk to point, without way points.
  void SetDirectTarget(const TPoint& point);
  // One frame of the walk: moves the exact position distance pixels toward
  // the current target, landing on it exactly instead of passing it, and
  // moves on to the next way point once the position stands on one. Sets
  // newDirection when the walk turns. True on arrival. With nothing to walk
  // to (no path entry left and no final leg) it neither moves nor arrives.
  bool Step(double& x, double& y, int32_t& newDirection, float distance);
  // Where the walk ends: the last way point when it ends on the path ((-1, -1)
  // without one), else the destination.
  TPoint GetEndPoint() const;
  int32_t GetDirectionToEnd(const TPoint& p) const;

  // Resizes the scale table to rows and builds it from the way points.
  void RebuildScaleTable(int32_t rows);
  int32_t GetScaleRows() const { return m_scaleTable.GetRowCount(); }
  const TScaleTable& GetScaleTable() const { return m_scaleTable; }

  const TPolygonList& GetBorder() const { return m_border; }
  const TObjectList& GetWayPoints() const { return m_wayPoints; }
  const std::vector<TTPoint>& GetPath() const { return m_path; }
  // Length of the chain the last search found, in pixels; -1 for none.
  int64_t GetBestLength() const { return m_bestLength; }
  bool IsFinalLeg() const { return m_finalLeg; }
  bool EndsOnPath() const { return m_endsOnPath; }

 private:
  class TWayGraph;

  TScaleTable m_scaleTable;
  TPolygonList m_border;
  TObjectList m_wayPoints;
  std::vector<TTPoint> m_path;
  int32_t m_pathIndex = -1;
  // False makes the next step report the walking direction.
  bool m_directionKnown = false;
  // 64 bits: a single link may be longer than 2^31 pixels.
  int64_t m_bestLength = -1;
  TTPoint m_goal;
  TPoint m_destination{0, 0};
  // The walk heads for the destination: no way point is left.
  bool m_finalLeg = false;
  // The walk ends at the last way point: the destination cannot be seen from the path.
  bool m_endsOnPath = true;
  // The search's working lists, kept from search to search.
  std::unique_ptr<TWayGraph> m_graph;
};
