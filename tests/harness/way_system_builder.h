#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "schema/record_classes.h"

#include <cstdint>
#include <vector>

class TNarravelleGame;

// Builds a way system (a WaySystems row with its Points rows) in a scene of a
// game through the record API, as a game's author would lay it out.
class TWaySystemBuilder {
 public:
  // A new way system in scene (a new scene of the game when scene is empty).
  explicit TWaySystemBuilder(TNarravelleGame& game, const TNarravelleObject& scene = TNarravelleObject());

  void SetBorder(const TPointList& border);
  // A way point at position with a scale percent (-1 none); returns its index.
  size_t AddWayPoint(const TPoint& position, int32_t scale = -1);
  // A link from one way point to another (one way); Connect links both ways.
  void Link(size_t from, size_t to);
  void Connect(size_t a, size_t b);

  const TNarravelleObject& GetWaySystem() const { return m_waySystem; }
  TTPoint GetWayPoint(size_t index) const { return TTPoint(&m_points[index]); }
  size_t GetWayPointCount() const { return m_points.size(); }

 private:
  TNarravelleGame& m_game;
  TNarravelleObject m_waySystem;
  std::vector<TNarravelleObject> m_points;
};
