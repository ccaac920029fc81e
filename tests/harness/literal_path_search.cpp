/*
 * Finds the shortest chain of linked way points by trying them recursively, then shortens it to
 * what a walker needs between two free positions. SetWaySystem has to run first, since it loads
 * the way points and the border that blocks sight. FindPath leaves its result in the path, the
 * destination and the flag that says which of the two ends the walk; GetEndPoint reads them.
 */
#include "harness/literal_path_search.h"

#include "schema/field_ids.h"
#include "world/geometry_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Two int32_t coordinates can lie almost 2^32 apart, so the sum of squares can reach nearly 2^65
// and needs more than 64 bits.
__int128 SquaredDistance(const TPoint& a, const TPoint& b) {
  const __int128 dx = int64_t(a.x) - b.x;
  const __int128 dy = int64_t(a.y) - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

bool TLiteralPathSearch::SetWaySystem(const TNarravelleObject& waySystem) {
  m_wayPoints.Clear();
  waySystem.GetLinkedObjects(kWaySystemFieldPoints, kSortStored, m_wayPoints);
  // A path from the previous way system would hold points that don't belong to this one.
  m_path.clear();
  TPointList outline;
  waySystem.GetPointList(kWaySystemFieldOutline, outline);
  SplitPolygons(outline, m_border);
  return outline.size() >= 3;
}

bool TLiteralPathSearch::CrossesBorder(const TPoint& a, const TPoint& b) const {
  return SegmentCrossesPolygons(a, b, m_border);
}

// The visited list is also the queue: the loop reads its size anew each round while unseen
// neighbours are appended, and ends when none are left.
bool TLiteralPathSearch::IsConnected(const TTPoint& from, const TTPoint& to) const {
  if (from == to) {
    return true;
  }
  TObjectList visited;
  from.GetLinkedObjects(kPointFieldNeighbours, kSortStored, visited);
  for (size_t i = 0; i < visited.size(); ++i) {
    if (visited[i] == to) {
      return true;
    }
    TObjectList neighbours;
    visited[i].GetLinkedObjects(kPointFieldNeighbours, kSortStored, neighbours);
    for (const auto& neighbour : neighbours) {
      bool known = false;
      for (const auto& seen : visited) {
        known = known || *seen == *neighbour;
      }
      if (!known) {
        visited.Append(*neighbour);
      }
    }
  }
  return false;
}

// Returns true when a chain through p became the new best one. The stack holds the current chain
// and the running length its links, so both must be restored before returning.
bool TLiteralPathSearch::SearchWayPoints(const TTPoint& p) {
  // Refusing a point already in the chain is what ends the recursion on cyclic links.
  for (const TTPoint& onStack : m_stack) {
    if (onStack == p) {
      return false;
    }
  }
  m_stack.push_back(p);
  bool found = false;
  if (p == m_goal) {
    if (!m_found || m_runningLength < m_bestLength) {
      m_bestLength = m_runningLength;
      m_found = true;
      m_path = m_stack;
      found = true;
    }
  } else if (!m_found || m_runningLength < m_bestLength) {
    TObjectList neighbours;
    p.GetLinkedObjects(kPointFieldNeighbours, kSortStored, neighbours);
    const TPoint goal = m_goalPosition;
    auto manhattan = [&goal](const TNarravelleObject& q) {
      const TPoint& position = q.GetPoint(kPointFieldPosition);
      return std::abs(int64_t(position.x) - goal.x) + std::abs(int64_t(position.y) - goal.y);
    };
    neighbours.Sort(
        [&manhattan](const TNarravelleObject& a, const TNarravelleObject& b) { return manhattan(a) < manhattan(b); });
    const TPoint from = p.GetPoint(kPointFieldPosition);
    for (const auto& neighbour : neighbours) {
      if (neighbour->IsEmpty()) {
        continue;
      }
      const TPoint& to = neighbour->GetPoint(kPointFieldPosition);
      const double dx = double(int64_t(to.x) - from.x);
      const double dy = double(int64_t(to.y) - from.y);
      // Each link is cut to a whole number before adding: three links of (1, 1) count 3, not 4.
      const int64_t d = int64_t(std::sqrt(dx * dx + dy * dy));
      // An equally long chain is dropped too, so the order of trying decides ties.
      if (!m_found || m_runningLength + d < m_bestLength) {
        m_runningLength += d;
        if (SearchWayPoints(TTPoint(neighbour.get()))) {
          found = true;
        }
        m_runningLength -= d;
      }
    }
  }
  m_stack.pop_back();
  return found;
}

void TLiteralPathSearch::StartSearch(const TTPoint& goal) {
  m_found = false;
  m_bestLength = -1;
  m_runningLength = 0;
  m_stack.clear();
  m_path.clear();
  m_goal = goal;
  m_goalPosition = goal.GetPoint(kPointFieldPosition);
}

bool TLiteralPathSearch::SearchWayPoints(const TTPoint& from, const TTPoint& goal) {
  StartSearch(goal);
  // Without this check an unreachable goal would cost a search of every chain.
  if (IsConnected(from, goal)) {
    SearchWayPoints(from);
  }
  return m_found;
}

bool TLiteralPathSearch::FindPath(const TTPoint& goal, const TPoint& start, const TPoint& destination) {
  StartSearch(goal);

  TObjectList visible;
  TTPoint first;
  __int128 nearest = 0;
  for (const auto& wayPoint : m_wayPoints) {
    const TPoint& position = wayPoint->GetPoint(kPointFieldPosition);
    if (!CrossesBorder(start, position)) {
      visible.Append(*wayPoint);
      const __int128 distance = SquaredDistance(start, position);
      if (visible.size() == 1 || distance < nearest) {
        first = TTPoint(wayPoint.get());
        nearest = distance;
      }
    }
  }
  if (visible.empty()) {
    return false;
  }
  if (IsConnected(first, goal)) {
    SearchWayPoints(first);
  }
  if (!m_path.empty()) {
    // Leading points the start can see past are dropped. For the path A B C D with A and C
    // visible, n becomes 2 and C D remains.
    if (visible.size() > 1 && m_path.size() > 1) {
      size_t n = 0;
      for (size_t i = 1; i < m_path.size(); ++i) {
        for (const auto& seen : visible) {
          if (*seen == m_path[i]) {
            n = i;
          }
        }
      }
      m_path.erase(m_path.begin(), m_path.begin() + ptrdiff_t(n));
    }
    // The walker already stands on this point. Removing it may leave the path empty.
    if (m_path.front().GetPoint(kPointFieldPosition) == start) {
      m_path.erase(m_path.begin());
    }
  }
  // A -1 in either coordinate means no destination, so the walk ends on a way point.
  if (destination.x == -1 || destination.y == -1) {
    m_endsOnPath = true;
    return !m_path.empty();
  }
  if (!m_path.empty()) {
    m_endsOnPath = true;
    for (size_t i = 0; i < m_path.size(); ++i) {
      // The first point that sees the destination ends the path. If B is the first in A B C, the
      // walk is A, B, destination.
      if (!CrossesBorder(m_path[i].GetPoint(kPointFieldPosition), destination)) {
        m_endsOnPath = false;
        m_destination = destination;
        m_path.erase(m_path.begin() + ptrdiff_t(i) + 1, m_path.end());
        return true;
      }
    }
    return true;
  }
  m_endsOnPath = false;
  return false;
}

TPoint TLiteralPathSearch::GetEndPoint() const {
  if (!m_endsOnPath) {
    return m_destination;
  }
  return m_path.empty() ? TPoint(-1, -1) : m_path.back().GetPoint(kPointFieldPosition);
}
