/*
 * Draws small way systems from one seeded generator and asks two searches the same questions about
 * each. A case fills a builder, hands its way system to both searches and compares return value,
 * length, path entries and end point, first for a path to a position and then for the search
 * between two way points. The cases share one generator, so the order of draws is part of the
 * input: one draw more or less changes what follows it. Game and scene serve the whole run, while
 * each way system is deleted when its case is done.
 */
#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "harness/literal_path_search.h"
#include "harness/way_system_builder.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/path_finder.h"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

// The path finder's search against the reference search on a few thousand
// small random way systems: one-way links, repeated links, links to
// themselves, way points on one pixel, borders with blocks in them or none.
namespace {

constexpr int kCases = 3000;

class TRandomWays {
 public:
  explicit TRandomWays(uint32_t seed) : m_random(seed) {}

  // n must be at least 1, or the range 0 to n - 1 is empty. How the distribution maps the
  // generator's output is up to the standard library, so the same seed can give other cases
  // elsewhere.
  int32_t Below(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(m_random); }
  // Coordinates on a coarse grid, so that distances and Manhattan distances often tie.
  TPoint Position() { return TPoint(Below(13) * 10 + (Below(4) == 0 ? Below(10) : 0), Below(13) * 10); }

  void Fill(TWaySystemBuilder& ways, std::vector<TPoint>& positions) {
    const int32_t count = 2 + Below(9);
    for (int32_t i = 0; i < count; ++i) {
      // The first way point has no earlier one to copy; of the later ones, about one in five takes
      // over an earlier position exactly.
      TPoint p = i > 0 && Below(5) == 0 ? positions[size_t(Below(i))] : Position();
      positions.push_back(p);
      ways.AddWayPoint(p);
    }
    for (int32_t i = 0; i < count; ++i) {
      for (int32_t links = Below(5); links > 0; --links) {
        ways.Link(size_t(i), size_t(Below(count)));
      }
    }
    TPointList border;
    switch (Below(4)) {
      case 0:
        break;
      case 1:
        border = {{-5, -5}, {135, -5}, {135, 135}, {-5, 135}};
        break;
      case 2:
        border = {{-5, -5}, {135, -5}, {135, 135}, {-5, 135}};
        for (int32_t blocks = 1 + Below(2); blocks > 0; --blocks) {
          border.push_back(kDividingPoint);
          for (int32_t corners = 3 + Below(2); corners > 0; --corners) {
            border.push_back(Position());
          }
        }
        break;
      default:
        // Zero to five entries, about a third of them dividers, so a border may start or end with
        // a divider, hold two in a row, or have too few corners for an area.
        for (int32_t points = Below(6); points > 0; --points) {
          border.push_back(Below(3) == 0 ? kDividingPoint : Position());
        }
        break;
    }
    ways.SetBorder(border);
  }

 private:
  std::mt19937 m_random;
};

void ExpectSamePath(const TPathFinder& finder, const TLiteralPathSearch& reference, int i) {
  // A failed ASSERT leaves just this function, so the callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop as well. Comparing the sizes first keeps the index k valid for both paths.
  ASSERT_EQ(finder.GetBestLength(), reference.GetBestLength()) << "case " << i;
  ASSERT_EQ(finder.GetPath().size(), reference.GetPath().size()) << "case " << i;
  for (size_t k = 0; k < finder.GetPath().size(); ++k) {
    ASSERT_EQ(finder.GetPath()[k].GetId(), reference.GetPath()[k].GetId()) << "case " << i << ", entry " << k;
  }
}

TEST(PathSearchProperty, FindPathMatchesTheReferenceSearch) {
  TNarravelleGame game;
  TNarravelleObject scene = game.CreateObject(kTableScenes, game.GetGameObject(), kGameFieldScenes);
  TRandomWays random(20261216);
  for (int i = 0; i < kCases; ++i) {
    std::vector<TPoint> positions;
    TWaySystemBuilder ways(game, scene);
    random.Fill(ways, positions);
    const size_t goal = size_t(random.Below(int32_t(positions.size())));
    const TPoint start =
        random.Below(4) == 0 ? positions[size_t(random.Below(int32_t(positions.size())))] : random.Position();
    TPoint destination = random.Position();
    if (random.Below(4) == 0) {
      destination = random.Below(2) == 0 ? TPoint(-1, destination.y) : TPoint(destination.x, -1);
    }

    TPathFinder finder;
    TLiteralPathSearch reference;
    ASSERT_EQ(finder.SetWaySystem(ways.GetWaySystem()), reference.SetWaySystem(ways.GetWaySystem()));
    const bool found = finder.FindPath(ways.GetWayPoint(goal), start, destination);
    ASSERT_EQ(found, reference.FindPath(ways.GetWayPoint(goal), start, destination)) << "case " << i;
    ASSERT_NO_FATAL_FAILURE(ExpectSamePath(finder, reference, i));
    ASSERT_EQ(finder.GetEndPoint(), reference.GetEndPoint()) << "case " << i;

    // The search alone between two way points, untrimmed.
    const TTPoint from = ways.GetWayPoint(size_t(random.Below(int32_t(positions.size()))));
    ASSERT_EQ(finder.SearchWayPoints(from, ways.GetWayPoint(goal)),
              reference.SearchWayPoints(from, ways.GetWayPoint(goal)))
        << "case " << i;
    ASSERT_NO_FATAL_FAILURE(ExpectSamePath(finder, reference, i));

    TNarravelleObject waySystem = ways.GetWaySystem();
    waySystem.Delete();
  }
}

}  // namespace
