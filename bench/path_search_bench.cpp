// The path finder's way-point search against a plain binary-heap Dijkstra
// that reads the same rows (positions and links) per query and stops at the
// goal. Both run on the same way systems: 8-neighbour grids, corridors and
// random geometric graphs in a 1920 x 1080 scene, built with fixed seeds,
// start and goal far apart. Before timing, each way system checks that both
// find the same length (the benchmark fails otherwise). A full FindPath with
// blocks in the border is reported beside.
#include "data/data_group.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/value.h"
#include "harness/way_system_builder.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "world/path_finder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

enum TShape { eGrid, eCorridor, eRandom };
const char* const kShapeNames[] = {"grid", "corridor", "random"};

// One way system of the benchmark with its far-apart start and goal, and a
// start and destination point for the full FindPath.
struct TWays {
  TNarravelleGame game;
  std::unique_ptr<TWaySystemBuilder> builder;
  size_t start = 0;
  size_t goal = 0;
  TPoint startPoint;
  TPoint destination;
};

int64_t LinkLength(const TPoint& a, const TPoint& b) {
  const double dx = double(int64_t(a.x) - b.x);
  const double dy = double(int64_t(a.y) - b.y);
  return int64_t(std::sqrt(dx * dx + dy * dy));
}

// A block of size pixels centred between four way points of a grid.
void AddBlock(TPointList& border, const TPoint& centre, int32_t size) {
  border.push_back(kDividingPoint);
  const int32_t h = size / 2;
  border.insert(border.end(), {{centre.x - h, centre.y - h},
                               {centre.x + h, centre.y - h},
                               {centre.x + h, centre.y + h},
                               {centre.x - h, centre.y + h}});
}

// side x side way points 30 pixels apart, each linked both ways to its eight
// neighbours; blocks between some of them.
void BuildGrid(TWays& ways, int32_t side) {
  constexpr int32_t kSpacing = 30;
  auto index = [side](int32_t x, int32_t y) { return size_t(y * side + x); };
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      ways.builder->AddWayPoint({20 + x * kSpacing, 20 + y * kSpacing});
    }
  }
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {1, -1}}) {
        const int32_t nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < side && ny < side) {
          ways.builder->Connect(index(x, y), index(nx, ny));
        }
      }
    }
  }
  const int32_t extent = 40 + (side - 1) * kSpacing;
  TPointList border = {{0, 0}, {extent, 0}, {extent, extent}, {0, extent}};
  for (int32_t y = 1; y + 1 < side; y += 3) {
    for (int32_t x = 1; x + 1 < side; x += 3) {
      AddBlock(border, {20 + x * kSpacing + kSpacing / 2, 20 + y * kSpacing + kSpacing / 2}, 10);
    }
  }
  ways.builder->SetBorder(border);
  ways.start = 0;
  ways.goal = index(side - 1, side - 1);
  ways.startPoint = {10, 25};
  ways.destination = {extent - 10, extent - 15};
}

// A winding corridor: a chain of way points with a short dead-end branch at
// every fourth one.
void BuildCorridor(TWays& ways, int32_t count, std::mt19937& random) {
  std::uniform_int_distribution<int32_t> wobble(-8, 8);
  size_t previous = 0;
  size_t last = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t column = i % 60;
    const int32_t row = i / 60;
    const int32_t x = 20 + (row % 2 == 0 ? column : 59 - column) * 30;
    const size_t point = ways.builder->AddWayPoint({x, 20 + row * 60 + wobble(random)});
    if (i > 0) {
      ways.builder->Connect(previous, point);
    }
    if (i % 4 == 2 && i + 1 < count) {
      const size_t branch = ways.builder->AddWayPoint({x + 5, 45 + row * 60});
      ways.builder->Connect(point, branch);
    }
    previous = point;
    last = point;
  }
  ways.builder->SetBorder({{0, 0}, {1920, 0}, {1920, 1080}, {0, 1080}});
  ways.start = 0;
  ways.goal = last;
  ways.startPoint = {10, 15};
  ways.destination = ways.builder->GetWayPoint(last).GetPoint(kPointFieldPosition);
}

// count way points scattered over 1920 x 1080, each linked both ways to its
// three nearest (about six links per way point), islands joined; the goal is
// the way point farthest from the start.
void BuildRandom(TWays& ways, int32_t count, std::mt19937& random) {
  std::uniform_int_distribution<int32_t> x(10, 1910), y(10, 1070);
  std::vector<TPoint> points;
  for (int32_t i = 0; i < count; ++i) {
    points.push_back({x(random), y(random)});
    ways.builder->AddWayPoint(points.back());
  }
  std::vector<std::vector<size_t>> neighbours(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    std::vector<std::pair<int64_t, size_t>> byDistance;
    for (size_t j = 0; j < points.size(); ++j) {
      if (j != i) {
        byDistance.emplace_back(LinkLength(points[i], points[j]), j);
      }
    }
    const size_t nearest = std::min<size_t>(3, byDistance.size());
    std::partial_sort(byDistance.begin(), byDistance.begin() + ptrdiff_t(nearest), byDistance.end());
    for (size_t k = 0; k < nearest; ++k) {
      ways.builder->Connect(i, byDistance[k].second);
      neighbours[i].push_back(byDistance[k].second);
      neighbours[byDistance[k].second].push_back(i);
    }
  }
  // Nearest links leave islands: join each to the rest by its shortest link.
  for (;;) {
    std::vector<bool> reached(points.size(), false);
    std::vector<size_t> queue = {0};
    reached[0] = true;
    for (size_t i = 0; i < queue.size(); ++i) {
      for (size_t next : neighbours[queue[i]]) {
        if (!reached[next]) {
          reached[next] = true;
          queue.push_back(next);
        }
      }
    }
    if (queue.size() == points.size()) {
      break;
    }
    std::pair<size_t, size_t> shortest{0, 0};
    int64_t shortestLength = std::numeric_limits<int64_t>::max();
    for (size_t a : queue) {
      for (size_t b = 0; b < points.size(); ++b) {
        if (!reached[b] && LinkLength(points[a], points[b]) < shortestLength) {
          shortestLength = LinkLength(points[a], points[b]);
          shortest = {a, b};
        }
      }
    }
    ways.builder->Connect(shortest.first, shortest.second);
    neighbours[shortest.first].push_back(shortest.second);
    neighbours[shortest.second].push_back(shortest.first);
  }
  ways.builder->SetBorder({{0, 0}, {1920, 0}, {1920, 1080}, {0, 1080}});
  auto corner = [&points](int32_t sign) {
    size_t best = 0;
    for (size_t i = 1; i < points.size(); ++i) {
      if (sign * (points[i].x + points[i].y) < sign * (points[best].x + points[best].y)) {
        best = i;
      }
    }
    return best;
  };
  ways.start = corner(1);
  std::vector<bool> seen(points.size(), false);
  std::vector<size_t> queue = {ways.start};
  seen[ways.start] = true;
  ways.goal = ways.start;
  for (size_t i = 0; i < queue.size(); ++i) {
    for (size_t next : neighbours[queue[i]]) {
      if (!seen[next]) {
        seen[next] = true;
        queue.push_back(next);
        if (LinkLength(points[next], points[ways.start]) > LinkLength(points[ways.goal], points[ways.start])) {
          ways.goal = next;
        }
      }
    }
  }
  ways.startPoint = points[ways.start];
  ways.destination = points[ways.goal];
}

// The reference: reads positions and links into indices as it settles way
// points, and stops at the goal.
int64_t ReferenceDijkstra(const TNarravelleObject& startRow, const TNarravelleObject& goalRow) {
  const TNarravelleObject* start = startRow.GetMaster();
  const TNarravelleObject* goal = goalRow.GetMaster();
  std::unordered_map<const TNarravelleObject*, int32_t> index;
  std::vector<const TNarravelleObject*> rows;
  std::vector<TPoint> positions;
  std::vector<int64_t> distance;
  auto add = [&](const TNarravelleObject* row) {
    auto [found, added] = index.emplace(row, int32_t(rows.size()));
    if (added) {
      rows.push_back(row);
      positions.push_back(row->GetPoint(kPointFieldPosition));
      distance.push_back(std::numeric_limits<int64_t>::max());
    }
    return found->second;
  };
  using TEntry = std::pair<int64_t, int32_t>;
  std::priority_queue<TEntry, std::vector<TEntry>, std::greater<TEntry>> queue;
  const int32_t first = add(start);
  distance[size_t(first)] = 0;
  queue.emplace(0, first);
  while (!queue.empty()) {
    const auto [d, node] = queue.top();
    queue.pop();
    if (d != distance[size_t(node)]) {
      continue;
    }
    if (rows[size_t(node)] == goal) {
      return d;
    }
    const TDataGroup* group = rows[size_t(node)]->GetDataGroup();
    const TLinkList& links = GetLinkListValue(group->GetValue(kPointFieldNeighbours, eValueLinkList));
    for (const TLink& link : links) {
      const TNarravelleObject* target = group->GetContainer()->FindObject(link.GetTarget());
      if (target == nullptr) {
        continue;
      }
      const int32_t next = add(target);
      const int64_t candidate = d + LinkLength(positions[size_t(node)], positions[size_t(next)]);
      if (candidate < distance[size_t(next)]) {
        distance[size_t(next)] = candidate;
        queue.emplace(candidate, next);
      }
    }
  }
  return -1;
}

TWays& GetWays(TShape shape, int32_t size) {
  static std::map<std::pair<int, int32_t>, std::unique_ptr<TWays>> built;
  std::unique_ptr<TWays>& ways = built[{shape, size}];
  if (ways) {
    return *ways;
  }
  ways = std::make_unique<TWays>();
  ways->builder = std::make_unique<TWaySystemBuilder>(ways->game);
  std::mt19937 random(uint32_t(1000 + size));
  switch (shape) {
    case eGrid:
      BuildGrid(*ways, size);
      break;
    case eCorridor:
      BuildCorridor(*ways, size, random);
      break;
    case eRandom:
      BuildRandom(*ways, size, random);
      break;
  }
  TPathFinder finder;
  finder.SetWaySystem(ways->builder->GetWaySystem());
  const TTPoint start = ways->builder->GetWayPoint(ways->start);
  const TTPoint goal = ways->builder->GetWayPoint(ways->goal);
  finder.SearchWayPoints(start, goal);
  const int64_t reference = ReferenceDijkstra(start, goal);
  if (finder.GetBestLength() != reference) {
    std::fprintf(stderr, "%s %d: the search found length %lld, the Dijkstra %lld\n", kShapeNames[shape], int(size),
                 (long long)finder.GetBestLength(), (long long)reference);
    std::exit(1);
  }
  return *ways;
}

void BM_Search(benchmark::State& state, TShape shape) {
  TWays& ways = GetWays(shape, int32_t(state.range(0)));
  TPathFinder finder;
  finder.SetWaySystem(ways.builder->GetWaySystem());
  const TTPoint start = ways.builder->GetWayPoint(ways.start);
  const TTPoint goal = ways.builder->GetWayPoint(ways.goal);
  for (auto _ : state) {
    benchmark::DoNotOptimize(finder.SearchWayPoints(start, goal));
  }
  state.counters["way_points"] = double(ways.builder->GetWayPointCount());
  state.counters["length"] = double(finder.GetBestLength());
}

void BM_Dijkstra(benchmark::State& state, TShape shape) {
  TWays& ways = GetWays(shape, int32_t(state.range(0)));
  const TTPoint start = ways.builder->GetWayPoint(ways.start);
  const TTPoint goal = ways.builder->GetWayPoint(ways.goal);
  int64_t length = 0;
  for (auto _ : state) {
    length = ReferenceDijkstra(start, goal);
    benchmark::DoNotOptimize(length);
  }
  state.counters["way_points"] = double(ways.builder->GetWayPointCount());
  state.counters["length"] = double(length);
}

// Both searches in turns within one loop, so that a load on the machine
// weighs on both alike: the time is the pair's, the counters give each one's
// share and their ratio.
void BM_SearchToDijkstra(benchmark::State& state, TShape shape) {
  TWays& ways = GetWays(shape, int32_t(state.range(0)));
  TPathFinder finder;
  finder.SetWaySystem(ways.builder->GetWaySystem());
  const TTPoint start = ways.builder->GetWayPoint(ways.start);
  const TTPoint goal = ways.builder->GetWayPoint(ways.goal);
  using TClock = std::chrono::steady_clock;
  TClock::duration search{}, dijkstra{};
  for (auto _ : state) {
    const TClock::time_point t0 = TClock::now();
    benchmark::DoNotOptimize(finder.SearchWayPoints(start, goal));
    const TClock::time_point t1 = TClock::now();
    benchmark::DoNotOptimize(ReferenceDijkstra(start, goal));
    const TClock::time_point t2 = TClock::now();
    search += t1 - t0;
    dijkstra += t2 - t1;
  }
  const double iterations = double(state.iterations());
  state.counters["search_us"] = std::chrono::duration<double, std::micro>(search).count() / iterations;
  state.counters["dijkstra_us"] = std::chrono::duration<double, std::micro>(dijkstra).count() / iterations;
  state.counters["ratio"] = std::chrono::duration<double>(search) / std::chrono::duration<double>(dijkstra);
  state.counters["way_points"] = double(ways.builder->GetWayPointCount());
}

void BM_FindPath(benchmark::State& state, TShape shape) {
  TWays& ways = GetWays(shape, int32_t(state.range(0)));
  TPathFinder finder;
  finder.SetWaySystem(ways.builder->GetWaySystem());
  const TTPoint goal = ways.builder->GetWayPoint(ways.goal);
  for (auto _ : state) {
    benchmark::DoNotOptimize(finder.FindPath(goal, ways.startPoint, ways.destination));
  }
  state.counters["way_points"] = double(ways.builder->GetWayPointCount());
  state.counters["blocks"] = double(finder.GetBorder().GetCount() - 1);
}

// Grids are given by their side, the others by their way-point count.
void Sizes(benchmark::internal::Benchmark* b, TShape shape) {
  if (shape == eGrid) {
    for (int64_t side : {3, 8, 16, 32}) {
      b->Arg(side);
    }
  } else {
    for (int64_t count : {8, 64, 256, 1000}) {
      b->Arg(count);
    }
  }
  b->Unit(benchmark::kMicrosecond);
}

const bool g_registered = [] {
  for (TShape shape : {eGrid, eCorridor, eRandom}) {
    const std::string name = kShapeNames[shape];
    Sizes(benchmark::RegisterBenchmark(("BM_Search/" + name).c_str(), BM_Search, shape), shape);
    Sizes(benchmark::RegisterBenchmark(("BM_Dijkstra/" + name).c_str(), BM_Dijkstra, shape), shape);
    Sizes(benchmark::RegisterBenchmark(("BM_SearchToDijkstra/" + name).c_str(), BM_SearchToDijkstra, shape), shape);
    Sizes(benchmark::RegisterBenchmark(("BM_FindPath/" + name).c_str(), BM_FindPath, shape), shape);
  }
  return true;
}();

}  // namespace
