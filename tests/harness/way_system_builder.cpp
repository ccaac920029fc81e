/*
 * Creates a way system record under a scene and keeps its points in a vector, so that callers link
 * them by index.
 */
#include "harness/way_system_builder.h"

#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

TWaySystemBuilder::TWaySystemBuilder(TNarravelleGame& game, const TNarravelleObject& scene) : m_game(game) {
  TNarravelleObject owner = scene;
  // An empty scene means the caller has none, so a new one is created under the game's own record.
  if (owner.IsEmpty()) {
    owner = game.CreateObject(kTableScenes, game.GetGameObject(), kGameFieldScenes);
  }
  m_waySystem = game.CreateObject(kTableWaySystems, owner, kSceneFieldWaySystems);
}

void TWaySystemBuilder::SetBorder(const TPointList& border) {
  m_waySystem.SetPointList(kWaySystemFieldOutline, border, kSetModeChanged);
}

size_t TWaySystemBuilder::AddWayPoint(const TPoint& position, int32_t scale) {
  TNarravelleObject point = m_game.CreateObject(kTablePoints, m_waySystem, kWaySystemFieldPoints);
  point.SetPoint(kPointFieldPosition, position, kSetModeChanged);
  point.SetInt(kPointFieldScale, scale, kSetModeChanged);
  // The name uses the count before the point is added, so it matches the returned index: the first
  // is P0.
  point.SetName(wxString::Format("P%d", int(m_points.size())));
  m_points.push_back(point);
  return m_points.size() - 1;
}

// Both indices must come from AddWayPoint; they are not range-checked.
void TWaySystemBuilder::Link(size_t from, size_t to) {
  m_points[from].SetLink(kPointFieldNeighbours, m_points[to], false);
}

void TWaySystemBuilder::Connect(size_t a, size_t b) {
  Link(a, b);
  Link(b, a);
}
