// The way-point path finder: the border crossing test, the nearest and visible way points, the shortest-path search and
// the steps of a walk.
#include "world/path_finder.h"

#include "data/data_group.h"
#include "data/narravelle.h"
#include "data/value.h"
#include "schema/field_ids.h"
#include "world/geometry_helpers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_set>
#include <utility>

// This file is built with -ffp-contract=off: a walk's steps round in single
// precision after every operation, whatever the compiler and its flags.

namespace {

constexpr int64_t kUnreachable = std::numeric_limits<int64_t>::max();

// Squared distances of int32 points need 65 bits.
__int128 SquaredDistance(const TPoint& a, const TPoint& b) {
  const __int128 dx = int64_t(a.x) - b.x;
  const __int128 dy = int64_t(a.y) - b.y;
  return dx * dx + dy * dy;
}

// The length of a link: the Euclidean distance truncated to whole pixels.
int64_t LinkLength(const TPoint& a, const TPoint& b) {
  const double dx = double(int64_t(a.x) - b.x);
  const double dy = double(int64_t(a.y) - b.y);
  return int64_t(std::sqrt(dx * dx + dy * dy));
}

int64_t ManhattanDistance(const TPoint& a, const TPoint& b) {
  return std::abs(int64_t(a.x) - b.x) + std::abs(int64_t(a.y) - b.y);
}

// Row masters to dense indices: open addressing with linear probing, kept
// with its capacity from search to search.
class TRowIndex {
 public:
  void Clear() {
    std::fill(m_rows.begin(), m_rows.end(), nullptr);
    m_count = 0;
  }
  // The index of row, or next when row is new (then *added is set).
  int32_t Insert(const TNarravelleObject* row, int32_t next, bool* added) {
    if ((m_count + 1) * 2 > m_rows.size()) {
      Grow();
    }
    size_t slot = Slot(row);
    while (m_rows[slot] != nullptr) {
      if (m_rows[slot] == row) {
        *added = false;
        return m_indices[slot];
      }
      slot = (slot + 1) & (m_rows.size() - 1);
    }
    m_rows[slot] = row;
    m_indices[slot] = next;
    ++m_count;
    *added = true;
    return next;
  }
  int32_t Find(const TNarravelleObject* row) const {
    if (m_rows.empty()) {
      return -1;
    }
    for (size_t slot = Slot(row); m_rows[slot] != nullptr; slot = (slot + 1) & (m_rows.size() - 1)) {
      if (m_rows[slot] == row) {
        return m_indices[slot];
      }
    }
    return -1;
  }

 private:
  size_t Slot(const TNarravelleObject* row) const {
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(row)) >> 4) * 0x9E3779B97F4A7C15ull) & (m_rows.size() - 1);
  }
  void Grow() {
    std::vector<const TNarravelleObject*> rows;
    std::vector<int32_t> indices;
    rows.swap(m_rows);
    indices.swap(m_indices);
    m_rows.assign(std::max<size_t>(64, rows.size() * 2), nullptr);
    m_indices.assign(m_rows.size(), -1);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i] != nullptr) {
        size_t slot = Slot(rows[i]);
        while (m_rows[slot] != nullptr) {
          slot = (slot + 1) & (m_rows.size() - 1);
        }
        m_rows[slot] = rows[i];
        m_indices[slot] = indices[i];
      }
    }
  }

  std::vector<const TNarravelleObject*> m_rows;
  std::vector<int32_t> m_indices;
  size_t m_count = 0;
};

}  // namespace

// The way points reachable from one way point, read into indices: the rows
// (masters, owned by their tables), their positions and their links in stored
// order (the links of node i are links[first[i]] .. links[first[i + 1]]), with
// the lengths of the links and the search's working lists. Node 0 is the
// start. The lists keep their capacity, so repeated searches allocate nothing.
class TPathFinder::TWayGraph {
 public:
  // Reads the graph breadth-first from start; true as soon as stopAt (when
  // given) is found.
  bool Read(const TNarravelleObject* start, const TNarravelleObject* stopAt) {
    m_rows.clear();
    m_positions.clear();
    m_first.clear();
    m_links.clear();
    m_index.Clear();
    Add(start);
    for (size_t node = 0; node < m_rows.size(); ++node) {
      m_first.push_back(int32_t(m_links.size()));
      const TDataGroup* group = m_rows[node]->GetDataGroup();
      if (group == nullptr || group->GetContainer() == nullptr) {
        continue;
      }
      const TNarravelle* container = group->GetContainer();
      const TLinkList& links = GetLinkListValue(group->GetValue(kPointFieldNeighbours, eValueLinkList));
      for (const TLink& link : links) {
        const TNarravelleObject* target = container->FindObject(link.GetTarget());
        if (target == nullptr || target->IsEmpty()) {
          continue;
        }
        m_links.push_back(Add(target));
        if (target == stopAt) {
          return true;
        }
      }
    }
    m_first.push_back(int32_t(m_links.size()));
    return false;
  }

  // The shortest chain from node 0 to the goal row, first in link order, as
  // node indices; empty when the goal cannot be reached.
  const std::vector<int32_t>& Search(const TNarravelleObject* goalRow) {
    m_chain.clear();
    const int32_t goal = m_index.Find(goalRow);
    if (goal < 0) {
      return m_chain;
    }
    m_lengths.clear();
    for (size_t node = 0; node < m_rows.size(); ++node) {
      for (int32_t link = m_first[node]; link < m_first[node + 1]; ++link) {
        m_lengths.push_back(LinkLength(m_positions[node], m_positions[size_t(m_links[size_t(link)])]));
      }
    }
    ComputeRemaining(goal);
    FollowTightLinks(goal);
    return m_chain;
  }

  const TNarravelleObject* GetRow(int32_t node) const { return m_rows[size_t(node)]; }
  int64_t GetRemaining(int32_t node) const { return m_remaining[size_t(node)]; }

 private:
  int32_t Add(const TNarravelleObject* row) {
    bool added = false;
    const int32_t node = m_index.Insert(row, int32_t(m_rows.size()), &added);
    if (added) {
      m_rows.push_back(row);
      m_positions.push_back(row->GetPoint(kPointFieldPosition));
    }
    return node;
  }

  // The remaining distance of every node to the goal over the links
  // (kUnreachable where it cannot be reached): a Dijkstra from the goal over
  // reversed links.
  void ComputeRemaining(int32_t goal) {
    const size_t count = m_rows.size();
    m_firstIncoming.assign(count + 1, 0);
    for (int32_t target : m_links) {
      ++m_firstIncoming[size_t(target) + 1];
    }
    for (size_t node = 0; node < count; ++node) {
      m_firstIncoming[node + 1] += m_firstIncoming[node];
    }
    m_fill.assign(m_firstIncoming.begin(), m_firstIncoming.end() - 1);
    m_incoming.resize(m_links.size());
    for (size_t node = 0; node < count; ++node) {
      for (int32_t link = m_first[node]; link < m_first[node + 1]; ++link) {
        // The link's source goes with it: the reversed link leads there.
        m_incoming[size_t(m_fill[size_t(m_links[size_t(link)])]++)] = TReversed{int32_t(node), link};
      }
    }
    m_remaining.assign(count, kUnreachable);
    m_heap.clear();
    const auto later = std::greater<THeapEntry>();
    m_remaining[size_t(goal)] = 0;
    m_heap.emplace_back(0, goal);
    while (!m_heap.empty()) {
      std::pop_heap(m_heap.begin(), m_heap.end(), later);
      const auto [d, node] = m_heap.back();
      m_heap.pop_back();
      if (d != m_remaining[size_t(node)]) {
        continue;
      }
      for (int32_t i = m_firstIncoming[size_t(node)]; i < m_firstIncoming[size_t(node) + 1]; ++i) {
        const TReversed& reversed = m_incoming[size_t(i)];
        const int64_t candidate = d + m_lengths[size_t(reversed.link)];
        if (candidate < m_remaining[size_t(reversed.from)]) {
          m_remaining[size_t(reversed.from)] = candidate;
          m_heap.emplace_back(candidate, reversed.from);
          std::push_heap(m_heap.begin(), m_heap.end(), later);
        }
      }
    }
  }

  // Of all shortest chains, the first in the order the links are tried: walk
  // forward taking the first link whose length plus the remaining distance
  // of its target equals the remaining distance here. Only way points on one
  // pixel (links of length 0) can leave such a walk stuck on a way point
  // already taken; it then backs up. A way point once left behind cannot lead
  // to the goal from any later chain either, so it stays marked.
  void FollowTightLinks(int32_t goal) {
    if (m_remaining[0] == kUnreachable) {
      return;
    }
    const TPoint goalPosition = m_positions[size_t(goal)];
    m_marked.assign(m_rows.size(), 0);
    m_order.clear();
    m_frames.clear();
    auto push = [this, &goalPosition](int32_t node) {
      m_marked[size_t(node)] = 1;
      const size_t begin = m_order.size();
      for (int32_t link = m_first[size_t(node)]; link < m_first[size_t(node) + 1]; ++link) {
        m_order.push_back(link);
      }
      std::stable_sort(m_order.begin() + ptrdiff_t(begin), m_order.end(), [this, &goalPosition](int32_t a, int32_t b) {
        return ManhattanDistance(m_positions[size_t(m_links[size_t(a)])], goalPosition) <
               ManhattanDistance(m_positions[size_t(m_links[size_t(b)])], goalPosition);
      });
      m_frames.push_back(TFrame{node, begin, begin, m_order.size()});
    };
    push(0);
    while (!m_frames.empty() && m_frames.back().node != goal) {
      TFrame& frame = m_frames.back();
      int32_t next = -1;
      while (frame.next < frame.end) {
        const int32_t link = m_order[frame.next++];
        const int32_t target = m_links[size_t(link)];
        if (m_marked[size_t(target)] == 0 && m_remaining[size_t(target)] != kUnreachable &&
            m_lengths[size_t(link)] + m_remaining[size_t(target)] == m_remaining[size_t(frame.node)]) {
          next = target;
          break;
        }
      }
      if (next >= 0) {
        push(next);
        continue;
      }
      m_order.resize(frame.begin);
      m_frames.pop_back();
    }
    for (const TFrame& frame : m_frames) {
      m_chain.push_back(frame.node);
    }
  }

  struct TReversed {
    int32_t from;
    int32_t link;
  };
  using THeapEntry = std::pair<int64_t, int32_t>;
  // A way point of the chain being followed and its links in the order they
  // are tried: m_order[begin .. end), next the one to try next.
  struct TFrame {
    int32_t node;
    size_t begin;
    size_t next;
    size_t end;
  };

  std::vector<const TNarravelleObject*> m_rows;
  std::vector<TPoint> m_positions;
  TRowIndex m_index;
  std::vector<int32_t> m_first;
  std::vector<int32_t> m_links;
  std::vector<int64_t> m_lengths;
  std::vector<int32_t> m_firstIncoming;
  std::vector<int32_t> m_fill;
  std::vector<TReversed> m_incoming;
  std::vector<int64_t> m_remaining;
  std::vector<THeapEntry> m_heap;
  std::vector<uint8_t> m_marked;
  std::vector<int32_t> m_order;
  std::vector<TFrame> m_frames;
  std::vector<int32_t> m_chain;
};

TPathFinder::TPathFinder() = default;
TPathFinder::~TPathFinder() = default;

bool TPathFinder::SetWaySystem(const TNarravelleObject& waySystem) {
  m_wayPoints.Clear();
  waySystem.GetLinkedObjects(kWaySystemFieldPoints, kSortStored, m_wayPoints);
  m_path.clear();
  m_pathIndex = -1;
  TPointList outline;
  waySystem.GetPointList(kWaySystemFieldOutline, outline);
  // A border with one- or two-point polygons is still used as split.
  SplitPolygons(outline, m_border);
  return outline.size() >= 3;
}

bool TPathFinder::CrossesBorder(const TPoint& a, const TPoint& b) const {
  return SegmentCrossesPolygons(a, b, m_border);
}

TTPoint TPathFinder::FindNearestWayPoint(const TPoint& point) const {
  const TNarravelleObject* nearest = nullptr;
  __int128 nearestDistance = 0;
  for (const auto& wayPoint : m_wayPoints) {
    const __int128 distance = SquaredDistance(point, wayPoint->GetPoint(kPointFieldPosition));
    if (nearest == nullptr || distance < nearestDistance) {
      nearest = wayPoint.get();
      nearestDistance = distance;
    }
  }
  return nearest == nullptr ? TTPoint() : TTPoint(nearest);
}

TTPoint TPathFinder::FindVisibleWayPoints(const TPoint& point, TObjectList& visible) const {
  const TNarravelleObject* nearest = nullptr;
  __int128 nearestDistance = 0;
  for (const auto& wayPoint : m_wayPoints) {
    const TPoint& position = wayPoint->GetPoint(kPointFieldPosition);
    if (CrossesBorder(point, position)) {
      continue;
    }
    visible.Append(*wayPoint);
    const __int128 distance = SquaredDistance(point, position);
    if (nearest == nullptr || distance < nearestDistance) {
      nearest = wayPoint.get();
      nearestDistance = distance;
    }
  }
  return nearest == nullptr ? TTPoint() : TTPoint(nearest);
}

bool TPathFinder::IsConnected(const TTPoint& from, const TTPoint& to) const {
  if (from == to) {
    return true;
  }
  if (from.IsEmpty() || to.IsEmpty()) {
    return false;
  }
  TWayGraph graph;
  return graph.Read(from.GetMaster(), to.GetMaster());
}

bool TPathFinder::SearchWayPoints(const TTPoint& wayPoint) {
  m_path.clear();
  m_bestLength = -1;
  if (wayPoint == m_goal) {
    m_path.push_back(wayPoint);
    m_bestLength = 0;
    return true;
  }
  if (wayPoint.IsEmpty() || m_goal.IsEmpty()) {
    return false;
  }
  if (!m_graph) {
    m_graph = std::make_unique<TWayGraph>();
  }
  m_graph->Read(wayPoint.GetMaster(), nullptr);
  const std::vector<int32_t>& chain = m_graph->Search(m_goal.GetMaster());
  if (chain.empty()) {
    return false;
  }
  for (int32_t node : chain) {
    m_path.emplace_back(m_graph->GetRow(node));
  }
  m_bestLength = m_graph->GetRemaining(0);
  return true;
}

bool TPathFinder::SearchWayPoints(const TTPoint& from, const TTPoint& goal) {
  m_goal = goal;
  return SearchWayPoints(from);
}

bool TPathFinder::FindPath(const TTPoint& goal, const TPoint& start, const TPoint& destination) {
  m_bestLength = -1;
  m_path.clear();
  m_pathIndex = -1;
  m_goal = goal;
  m_directionKnown = false;
  m_finalLeg = false;

  TObjectList visible;
  const TTPoint first = FindVisibleWayPoints(start, visible);
  if (visible.empty()) {
    return false;
  }
  // The search always starts at the visible way point nearest to start; the
  // search itself finds out whether the goal can be reached from it.
  SearchWayPoints(first);

  if (!m_path.empty()) {
    if (visible.size() > 1 && m_path.size() > 1) {
      // The path's entries are existing rows, so an empty visible handle
      // matches none of them and rows compare by their masters.
      std::unordered_set<const TNarravelleObject*> seen;
      for (const auto& wayPoint : visible) {
        if (!wayPoint->IsEmpty()) {
          seen.insert(wayPoint->GetMaster());
        }
      }
      size_t skipped = 0;
      for (size_t i = m_path.size() - 1; i >= 1; --i) {
        if (seen.count(m_path[i].GetMaster()) != 0) {
          skipped = i;
          break;
        }
      }
      m_path.erase(m_path.begin(), m_path.begin() + ptrdiff_t(skipped));
    }
    if (m_path.front().GetPoint(kPointFieldPosition) == start) {
      m_path.erase(m_path.begin());
    }
  }
  m_pathIndex = 0;

  if (destination.x == -1 || destination.y == -1) {
    m_endsOnPath = true;
    return !m_path.empty();
  }
  if (m_path.empty()) {
    m_endsOnPath = false;
    return false;
  }
  m_endsOnPath = true;
  for (size_t i = 0; i < m_path.size(); ++i) {
    if (!CrossesBorder(m_path[i].GetPoint(kPointFieldPosition), destination)) {
      m_endsOnPath = false;
      m_destination = destination;
      m_path.erase(m_path.begin() + ptrdiff_t(i) + 1, m_path.end());
      return true;
    }
  }
  return true;
}

void TPathFinder::SetDirectTarget(const TPoint& point) {
  m_endsOnPath = false;
  m_finalLeg = true;
  m_destination = point;
  m_path.clear();
  m_pathIndex = -1;
  m_directionKnown = false;
}

bool TPathFinder::Step(double& x, double& y, int32_t& newDirection, float distance) {
  const int32_t lastIndex = int32_t(m_path.size()) - 1;
  if (!m_finalLeg && (m_pathIndex < 0 || m_pathIndex > lastIndex)) {
    return false;
  }
  TPoint target = m_finalLeg ? m_destination : m_path[size_t(m_pathIndex)].GetPoint(kPointFieldPosition);
  // Compared in double: the truncated position of a far-off walker need not fit an int.
  const double truncatedX = std::trunc(x);
  const double truncatedY = std::trunc(y);
  bool reached = false;
  if (double(target.x) == truncatedX && double(target.y) == truncatedY) {
    reached = true;
    if (m_pathIndex < lastIndex) {
      ++m_pathIndex;
      target = m_path[size_t(m_pathIndex)].GetPoint(kPointFieldPosition);
    }
  }
  const float dx = float(double(float(target.x)) - x);
  const float dy = float(double(float(target.y)) - y);
  if (reached || !m_directionKnown) {
    newDirection = GetDirectionAngle(dx, dy);
  }
  const float length = std::sqrt(dx * dx + dy * dy);
  const float k = length > 0 ? distance / length : 0;
  x += dx * k;
  y += dy * k;
  const bool overshoot = (dx > 0 && target.x <= x) || (dx < 0 && target.x >= x) || (dy > 0 && target.y <= y) ||
                         (dy < 0 && target.y >= y) || (dx == 0 && dy == 0);
  if (!overshoot) {
    m_directionKnown = true;
    return false;
  }
  x = target.x;
  y = target.y;
  if (m_pathIndex < lastIndex) {
    m_directionKnown = true;
    return false;
  }
  if (m_endsOnPath || (target.x == m_destination.x && target.y == m_destination.y)) {
    return true;
  }
  m_finalLeg = true;
  m_directionKnown = false;
  return false;
}

TPoint TPathFinder::GetEndPoint() const {
  if (!m_endsOnPath) {
    return m_destination;
  }
  return m_path.empty() ? TPoint(-1, -1) : m_path.back().GetPoint(kPointFieldPosition);
}

int32_t TPathFinder::GetDirectionToEnd(const TPoint& p) const {
  const TPoint end = GetEndPoint();
  return GetDirectionAngle(float(int64_t(end.x) - p.x), float(int64_t(end.y) - p.y));
}

void TPathFinder::RebuildScaleTable(int32_t rows) {
  m_scaleTable.Resize(rows);
  m_scaleTable.Build(m_wayPoints);
}
