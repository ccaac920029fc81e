#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/utilities.h"
#include "schema/record_classes.h"

#include <cstdint>
#include <vector>

// The way-point search as first designed, kept as the reference that the
// path finder's fast search must match: a recursive depth-first
// branch-and-bound over every chain without repeated way points, exponential
// in the worst case, so only for small way systems. Links are tried nearest
// to the goal first (Manhattan distance), equal distances in stored order; a
// complete chain replaces the best one only when strictly shorter, and a
// chain of length 0 counts as found. Tests, fuzz targets and benchmarks use it.
class TLiteralPathSearch {
 public:
  // Takes the border and way points of a WaySystems row; true when the border
  // point list holds at least three entries.
  bool SetWaySystem(const TNarravelleObject& waySystem);
  // Plans a walk as TPathFinder::FindPath does.
  bool FindPath(const TTPoint& goal, const TPoint& start, const TPoint& destination);

  bool IsConnected(const TTPoint& from, const TTPoint& to) const;
  // The search alone, as FindPath runs it: the best chain from from to goal
  // becomes the path when goal is connected to from.
  bool SearchWayPoints(const TTPoint& from, const TTPoint& goal);

  const std::vector<TTPoint>& GetPath() const { return m_path; }
  TPoint GetEndPoint() const;
  // Length of the best chain of the last search; -1 for none.
  int64_t GetBestLength() const { return m_found ? m_bestLength : -1; }
  bool EndsOnPath() const { return m_endsOnPath; }

 private:
  bool CrossesBorder(const TPoint& a, const TPoint& b) const;
  void StartSearch(const TTPoint& goal);
  bool SearchWayPoints(const TTPoint& wayPoint);

  TPolygonList m_border;
  TObjectList m_wayPoints;
  std::vector<TTPoint> m_path;
  bool m_found = false;
  int64_t m_bestLength = -1;
  int64_t m_runningLength = 0;
  TTPoint m_goal;
  TPoint m_goalPosition;
  std::vector<TTPoint> m_stack;
  TPoint m_destination{0, 0};
  bool m_endsOnPath = true;
};
