#include "demo_cutscene.h"

#include "data/narravelle_object.h"
#include "demo_garden.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

namespace {

// Execution type of an action that a left click with a command starts once
// the character stands at the element.
// Action-part commands.
// A wait part's unit, a cutscene part's begin and end, and the direction
// that turns the arriving character away from the door.
constexpr int32_t kWaitSeconds = 1;
constexpr int32_t kCutsceneBegin = 0;
constexpr int32_t kCutsceneEnd = 1;
constexpr int32_t kOppositeOfTheObject = -1;
constexpr int32_t kDirectionFront = 270;
constexpr int32_t kDirectionBack = 90;

TNarravelleObject FindNamed(TNarravelleGame& game, const wxString& name, int32_t tableId) {
  TNarravelleObject found;
  game.GetObjectByName(name, tableId, found);
  return found;
}

// Using the door walks the current character to it and shows the other
// scene with the character at the other door, turned away from it.
void AddPassage(TNarravelleGame& game, TNarravelleObject& door, const TNarravelleObject& otherDoor,
                const TNarravelleObject& use) {
  TNarravelleObject action = CreateNamed(game, kTableActions, door, kObjectFieldActions, "Go through the door");
  action.SetInt(kActionFieldExecutionType, eExecutionTypeActionCommand, kSetModeChanged);
  action.SetLink(kActionFieldCommand, use, false);
  TNarravelleObject walk = AddDemoPart(game, action, kPartWalkToObjectAndWait);
  walk.SetLink(kActionPartFieldObject2, door, false);
  TNarravelleObject change = AddDemoPart(game, action, kPartChangeScene);
  change.SetLink(kActionPartFieldObject1, otherDoor, false);
  change.SetInt(kActionPartFieldInt1, 1, kSetModeChanged);
  change.SetInt(kActionPartFieldInt2, kOppositeOfTheObject, kSetModeChanged);
}

// The start action: the Wanderer steps in by the door, and once he stands a
// second, says his first line; all of it a cutscene.
void SetUpArrival(TNarravelleGame& game, TNarravelleObject& gameObject, const TNarravelleObject& wanderer,
                  const TNarravelleObject& door, const TNarravelleObject& language) {
  TNarravelleObject action = CreateNamed(game, kTableActions, gameObject, kGameFieldActions, "Arrival");
  AddDemoPart(game, action, kPartCutscene).SetInt(kActionPartFieldInt1, kCutsceneBegin, kSetModeChanged);
  TNarravelleObject place = AddDemoPart(game, action, kPartPlaceAtObject);
  place.SetLink(kActionPartFieldObject1, wanderer, false);
  place.SetLink(kActionPartFieldObject2, door, false);
  place.SetInt(kActionPartFieldInt1, kDirectionFront, kSetModeChanged);
  TNarravelleObject walk = AddDemoPart(game, action, kPartWalkToPoint);
  walk.SetLink(kActionPartFieldObject1, wanderer, false);
  walk.SetInt(kActionPartFieldInt1, kDemoArrivalPoint.x, kSetModeChanged);
  walk.SetInt(kActionPartFieldInt2, kDemoArrivalPoint.y, kSetModeChanged);
  walk.SetInt(kActionPartFieldInt3, 1, kSetModeChanged);
  TNarravelleObject wait = AddDemoPart(game, action, kPartWait);
  wait.SetInt(kActionPartFieldInt1, 1, kSetModeChanged);
  wait.SetInt(kActionPartFieldInt2, kWaitSeconds, kSetModeChanged);
  AddDemoSayPart(game, action, wanderer, language, "So this is the old workshop. Someone left the lamp burning.");
  AddDemoPart(game, action, kPartCutscene).SetInt(kActionPartFieldInt1, kCutsceneEnd, kSetModeChanged);
  gameObject.SetLink(kGameFieldStartAction, action, false);
}

// A key action that makes the character current, going to its scene.
void AddCharacterKey(TNarravelleGame& game, TNarravelleObject& gameObject, const TNarravelleObject& character,
                     int32_t key) {
  TNarravelleObject action =
      CreateNamed(game, kTableActions, gameObject, kGameFieldActions, "Play the " + character.GetName());
  action.SetInt(kActionFieldExecutionType, key, kSetModeChanged);
  TNarravelleObject change = AddDemoPart(game, action, kPartChangeCharacter);
  change.SetLink(kActionPartFieldObject1, character, false);
  change.SetInt(kActionPartFieldInt1, 1, kSetModeChanged);
}

}  // namespace

void AddDemoCutscene(TNarravelleGame& game, TNarravelleObject& gameObject, const TNarravelleObject& language,
                     const TNarravelleObject& use, const TDemoPathMap& pathOf) {
  TNarravelleObject workshop = FindNamed(game, "Workshop", kTableScenes);
  TNarravelleObject garden = FindNamed(game, "Garden", kTableScenes);
  TNarravelleObject wanderer = FindNamed(game, "Wanderer", kTableCharacters);
  TNarravelleObject gardener = FindNamed(game, "Gardener", kTableCharacters);
  // The garden door's picture in the workshop's back wall, between the window
  // and the lamp's table; the character faces it to use it.
  TNarravelleObject workshopDoor = AddDemoDoor(game, workshop, language, pathOf, "Workshop door",
                                               kDemoWorkshopDoorPosition, kDemoWorkshopDoorPoint, kDirectionBack);
  TNarravelleObject gardenDoor;
  garden.FindLinkedObject("Door", kSceneFieldObjects, gardenDoor);
  AddPassage(game, workshopDoor, gardenDoor, use);
  AddPassage(game, gardenDoor, workshopDoor, use);
  SetUpArrival(game, gameObject, wanderer, workshopDoor, language);
  AddCharacterKey(game, gameObject, gardener, kDemoGardenerKey);
  AddCharacterKey(game, gameObject, wanderer, kDemoWandererKey);
}
