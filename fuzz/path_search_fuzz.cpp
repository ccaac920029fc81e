// A small way system made of arbitrary bytes, as a damaged game file could
// hold it: border points (separators among them), way points with scales,
// one-way links, a start, a destination and a goal. The path finder plans a
// walk and steps it to arrival (a bounded number of frames), builds its scale
// table and walks straight once more. Up to 9 way points the plan must match
// the reference search.
//
// Bytes: flags (bit 0 wide int32 coordinates, else signed bytes x 8), way-point
// count, border length, then the border points (a first byte 0xff makes a
// separator), the way points (position, scale byte: 0xff none), link count
// and links (from, to), goal, start, destination (and a byte choosing x or y
// -1), step distance, scale rows, the character's scale factor (int32).
#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/utilities.h"
#include "harness/literal_path_search.h"
#include "harness/way_system_builder.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/path_finder.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include <wx/init.h>
#include <wx/log.h>

namespace {

constexpr int kMaxSteps = 5000;
constexpr size_t kMaxCompared = 9;

class TBytes {
 public:
  TBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_position < m_size ? m_data[m_position++] : 0; }
  int32_t Int32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value = (value << 8) | Byte();
    }
    return int32_t(value);
  }
  int32_t Coordinate(bool wide) { return wide ? Int32() : int32_t(int8_t(Byte())) * 8; }
  TPoint Point(bool wide) {
    const int32_t x = Coordinate(wide);
    return TPoint(x, Coordinate(wide));
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

TNarravelleGame* g_game = nullptr;
TNarravelleObject* g_scene = nullptr;
TNarravelleObject* g_character = nullptr;

bool SamePlan(TPathFinder& finder, TLiteralPathSearch& reference, bool found, bool referenceFound) {
  if (found != referenceFound || finder.GetBestLength() != reference.GetBestLength() ||
      finder.GetPath().size() != reference.GetPath().size() || !(finder.GetEndPoint() == reference.GetEndPoint())) {
    return false;
  }
  for (size_t i = 0; i < finder.GetPath().size(); ++i) {
    if (!(finder.GetPath()[i].GetId() == reference.GetPath()[i].GetId())) {
      return false;
    }
  }
  return true;
}

void Walk(TPathFinder& finder, const TPoint& from, float distance) {
  double x = from.x;
  double y = from.y;
  int32_t direction = 0;
  for (int i = 0; i < kMaxSteps && !finder.Step(x, y, direction, distance); ++i) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  wxLog::EnableLogging(false);
  SetPrepareTables(true);
  static TNarravelleGame game;
  static TNarravelleObject scene = game.CreateObject(kTableScenes, game.GetGameObject(), kGameFieldScenes);
  static TNarravelleObject character = game.CreateObject(kTableCharacters, game.GetGameObject(), kGameFieldCharacters);
  character.SetBool(kCharacterFieldScaling, true, kSetModeChanged);
  g_game = &game;
  g_scene = &scene;
  g_character = &character;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes bytes(data, size);
  const bool wide = (bytes.Byte() & 1) != 0;
  const size_t count = 1 + bytes.Byte() % 12;
  const size_t borderLength = bytes.Byte() % 24;

  TWaySystemBuilder ways(*g_game, *g_scene);
  TPointList border;
  for (size_t i = 0; i < borderLength; ++i) {
    border.push_back(bytes.Byte() == 0xff ? kDividingPoint : bytes.Point(wide));
  }
  ways.SetBorder(border);
  for (size_t i = 0; i < count; ++i) {
    const TPoint position = bytes.Point(wide);
    const uint8_t scale = bytes.Byte();
    ways.AddWayPoint(position, scale == 0xff ? -1 : int32_t(scale) * 2);
  }
  for (size_t links = bytes.Byte() % 40; links > 0; --links) {
    const size_t from = bytes.Byte() % count;
    ways.Link(from, bytes.Byte() % count);
  }
  const TTPoint goal = ways.GetWayPoint(bytes.Byte() % count);
  const TPoint start = bytes.Point(wide);
  TPoint destination = bytes.Point(wide);
  const uint8_t destinationKind = bytes.Byte();
  if (destinationKind % 4 == 1) {
    destination.x = -1;
  } else if (destinationKind % 4 == 2) {
    destination.y = -1;
  }
  const float distance = 0.25f + float(bytes.Byte());
  const int32_t rows = int32_t(bytes.Byte()) * 8 - 16;
  g_character->SetInt(kCharacterFieldScaleFactor, bytes.Int32(), kSetModeChanged);

  TPathFinder finder;
  finder.SetWaySystem(ways.GetWaySystem());
  const bool found = finder.FindPath(goal, start, destination);
  if (count <= kMaxCompared) {
    TLiteralPathSearch reference;
    reference.SetWaySystem(ways.GetWaySystem());
    if (!SamePlan(finder, reference, found, reference.FindPath(goal, start, destination))) {
      __builtin_trap();
    }
  }
  Walk(finder, start, distance);
  finder.GetDirectionToEnd(start);

  finder.RebuildScaleTable(rows);
  for (int32_t y : {-1, 0, rows / 2, rows, INT32_MAX}) {
    finder.GetScaleTable().GetScale(*g_character, y);
  }
  finder.SetDirectTarget(destination);
  Walk(finder, start, distance);

  TNarravelleObject waySystem = ways.GetWaySystem();
  waySystem.Delete();
  return 0;
}
