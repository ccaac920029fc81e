// The scenes' action areas: building them per scene, hit tests, and the enter and leave actions for a character.
#include "world/scene_action_area.h"

#include "data/narravelle.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "world/g_action.h"
#include "world/game_control_interface.h"
#include "world/geometry_helpers.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include <wx/log.h>

namespace {

// Scene object id to the scene's areas, in the order of its link list.
std::unordered_map<int32_t, TSceneActionAreaList>& SceneActionAreas() {
  // Created on the first call and shared by the building, lookup and clearing functions below. The
  // key is the object id alone, which is enough because only rows read from the scenes table are
  // entered.
  static std::unordered_map<int32_t, TSceneActionAreaList> areas;
  return areas;
}

// The rows of the area's link list that are area actions, in stored order.
void GetAreaActions(const TNarravelleObject& area, TObjectList& areaActions) {
  // Matches are appended to the caller's list without emptying it, so callers pass a fresh one.
  TObjectList rows;
  area.GetLinkedObjects(kActionAreaFieldAreaActions, kSortStored, rows);
  for (const auto& row : rows) {
    if (!row->IsEmpty() && row->GetId().tableId == kTableAreaActions) {
      areaActions.Append(*row);
    }
  }
}

// An area action for any character, for none in particular, or for this
// one.
bool IsFor(const TNarravelleObject& areaAction, const TNarravelleObject& character) {
  const TNarravelleObject wanted = areaAction.GetLinkedObject(kAreaActionFieldCharacter);
  return wanted.IsAny() || wanted.IsEmpty() || wanted == character;
}

}  // namespace

TSceneActionArea::TSceneActionArea(const TNarravelleObject& row) : TNarravelleObject(&row) {
  TPointList border;
  GetPointList(kActionAreaFieldOutline, border);
  // A failed split is only logged. Construction goes on with whatever polygons were filled in, and
  // the bounds are taken from those.
  if (!SplitPolygons(border, m_polygons)) {
    wxLogWarning("Illegal polygon border for action area '%s' (id: %d)", GetQualifiedName(3), GetId().objectId);
  }
  m_bounds = GetPolygonsBounds(m_polygons);
  TObjectList areaActions;
  GetAreaActions(*this, areaActions);
  // One off-screen action sets the flag for the whole area. If it is meant for character A, the
  // scene check in AppliesTo is dropped for character B as well.
  for (const auto& areaAction : areaActions) {
    if (areaAction->GetBool(kAreaActionFieldWorksOffScreen)) {
      m_worksOffScreen = true;
      break;
    }
  }
}

bool TSceneActionArea::ContainsPoint(const TPoint& point) const {
  // The cheap box test comes first, so the polygons are walked only for points near the area.
  return m_bounds.Contains(point) && IsPointInPolygons(point, m_polygons);
}

bool TSceneActionArea::AppliesTo(const TNarravelleObject& character) const {
  if (!m_worksOffScreen) {
    const TNarravelleObject scene = character.GetLinkedObject(kCharacterFieldScene);
    // The empty test keeps a character without a scene from matching a game record that has no
    // current scene either.
    if (scene.IsEmpty() || scene != GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene)) {
      return false;
    }
  }
  TObjectList areaActions;
  GetAreaActions(*this, areaActions);
  for (const auto& areaAction : areaActions) {
    if (IsFor(*areaAction, character)) {
      return true;
    }
  }
  return false;
}

// The scene is not checked here. A caller that needs the on-screen rule asks AppliesTo first.
void TSceneActionArea::StartActions(const TNarravelleObject& character, int32_t executionType) const {
  TObjectList areaActions;
  GetAreaActions(*this, areaActions);
  for (const auto& areaAction : areaActions) {
    if (!IsFor(*areaAction, character)) {
      continue;
    }
    const TNarravelleObject action = areaAction->GetLinkedObject(kAreaActionFieldAction);
    // The table is checked before the execution type is read, because that field belongs to rows
    // of the actions table.
    if (!action.IsEmpty() && action.GetId().tableId == kTableActions &&
        action.GetInt(kActionFieldExecutionType) == executionType) {
      StartAction(action);
    }
  }
}

void CreateSceneActionAreas(const TNarravelle& game) {
  // Clearing comes before the read, so a failed read leaves no areas at all. Area pointers
  // obtained earlier are dangling from here on.
  ClearSceneActionAreas();
  TObjectList scenes;
  if (!game.GetObjects(kTableScenes, scenes, false)) {
    return;
  }
  auto& map = SceneActionAreas();
  for (const auto& scene : scenes) {
    TObjectList rows;
    scene->GetLinkedObjects(kSceneFieldActionAreas, kSortStored, rows);
    for (const auto& row : rows) {
      if (row->IsEmpty() || row->GetId().tableId != kTableActionAreas) {
        continue;
      }
      // Indexing the map creates the scene's entry only when its first valid row is reached. The
      // unique_ptr keeps each area at a fixed address while the vector grows.
      map[scene->GetId().objectId].push_back(std::make_unique<TSceneActionArea>(*row));
    }
  }
}

const TSceneActionAreaList* GetSceneActionAreas(const TNarravelleObject& scene) {
  if (scene.IsEmpty()) {
    return nullptr;
  }
  const auto& map = SceneActionAreas();
  const auto found = map.find(scene.GetId().objectId);
  // The list is borrowed from the map and stays valid until the areas are cleared or rebuilt.
  return found != map.end() ? &found->second : nullptr;
}

const TSceneActionArea* FindArea(const TSceneActionAreaList* areas, const TObjectId& id) {
  if (areas == nullptr) {
    return nullptr;
  }
  const auto found =
      std::find_if(areas->begin(), areas->end(), [&id](const auto& area) { return area->GetId() == id; });
  return found != areas->end() ? found->get() : nullptr;
}

std::vector<TObjectId> AreaIds(const std::vector<const TSceneActionArea*>& areas) {
  std::vector<TObjectId> ids;
  ids.reserve(areas.size());
  for (const TSceneActionArea* area : areas) {
    ids.push_back(area->GetId());
  }
  return ids;
}

void ClearSceneActionAreas() { SceneActionAreas().clear(); }
