// A polygon of a scene that starts actions when a character walks into or out of it (TSceneActionArea).
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/utilities.h"

#include <cstdint>
#include <memory>
#include <vector>

class TNarravelle;

// A polygon of a scene (an ActionAreas row) that starts actions when a
// character walks into it or out of it. Built once per game from the row
// into the map of the scenes' areas, which owns it; characters borrow it.
// Later changes of the row's border or area actions are not followed.
class TSceneActionArea : public TNarravelleObject {
 public:
  // Splits the border into polygons; a polygon of one or two points is
  // logged and kept.
  explicit TSceneActionArea(const TNarravelleObject& row);

  // Inside the bounding box (x <= px < x + width, likewise y) and an odd
  // number of the polygons.
  bool ContainsPoint(const TPoint& point) const;
  // The area concerns the character: one of its area actions is for any
  // character or for this one, and the character's scene is the shown one
  // unless an area action works off-screen.
  bool AppliesTo(const TNarravelleObject& character) const;
  // Starts the area actions for any character or for this one whose action
  // has the execution type (29 entering, 30 leaving).
  void StartActions(const TNarravelleObject& character, int32_t executionType) const;

  const TPolygonList& GetPolygons() const { return m_polygons; }
  // Width and height count pixels inclusively; all 0 without points.
  const TRect& GetBounds() const { return m_bounds; }

 private:
  TPolygonList m_polygons;
  TRect m_bounds;
  bool m_worksOffScreen = false;
};

using TSceneActionAreaList = std::vector<std::unique_ptr<TSceneActionArea>>;

// Builds the areas of every scene of the game, in table and list order,
// replacing any built before; scenes without areas get no entry.
void CreateSceneActionAreas(const TNarravelle& game);
// The scene's areas; null when it has none.
const TSceneActionAreaList* GetSceneActionAreas(const TNarravelleObject& scene);
// The area of the list built from the ActionAreas row id; null when there is
// none (also for a null list).
const TSceneActionArea* FindArea(const TSceneActionAreaList* areas, const TObjectId& id);
// The rows of the areas, in their order.
std::vector<TObjectId> AreaIds(const std::vector<const TSceneActionArea*>& areas);
// Frees every area and forgets every scene, so that a later lookup finds
// nothing.
void ClearSceneActionAreas();
