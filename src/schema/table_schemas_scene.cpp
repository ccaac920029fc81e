// Schemas of the tables that make up a scene: its objects, way systems and action areas.
#include "schema/field_ids.h"
#include "schema/field_row.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"

namespace {

// Each row: field, value type, linked table, storage, project versions from and
// until, savegame versions from and until (-1: open).

constexpr TFieldRow kSceneRows[] = {
    {kSceneFieldBackground, eValueSprite, kNoTable, eStorageProject, 18, -1, -1, -1},
    {kSceneFieldNameText, eValueLink, kNoTable, eStorageProject, 28, -1, -1, -1},
    {kSceneFieldMusic, eValuePath, kNoTable, eStorageBoth, 1, -1, 43, -1},
    {kSceneFieldContinueMusic, eValueBool, kNoTable, eStorageProject, 29, -1, -1, -1},
    {kSceneField133, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kSceneFieldMusicVolume, eValueInt, kNoTable, eStorageBoth, 23, -1, 100, -1},
    {kSceneFieldMusicBalance, eValueInt, kNoTable, eStorageBoth, 23, -1, 100, -1},
    {kSceneFieldObjects, eValueLinkList, kTableObjects, eStorageProject, 1, -1, -1, -1},
    {kSceneFieldBorderScrolling, eValueBool, kNoTable, eStorageBoth, 17, -1, 100, -1},
    {kSceneFieldIsMenu, eValueBool, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kSceneFieldMenuCursor, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kSceneFieldSavegameAreas, eValueRectList, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kSceneFieldSavegamePagingStep, eValueInt, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kSceneFieldValues, eValueLinkList, kTableValues, eStorageProject, 24, -1, -1, -1},
    {kSceneFieldConditions, eValueLinkList, kTableConditions, eStorageProject, 24, -1, -1, -1},
    {kSceneFieldActions, eValueLinkList, kTableActions, eStorageProject, 24, -1, -1, -1},
    {kSceneFieldSavegameTitleFont, eValueLink, kTableFonts, eStorageProject, 25, -1, -1, -1},
    {kSceneFieldParticleContainer, eValueLink, kTableParticleContainers, eStorageProject, 41, -1, -1, -1},
    {kSceneFieldBrightnessMap, eValuePath, kNoTable, eStorageBoth, 46, -1, 46, -1},
    {kSceneFieldScrollArea, eValueRect, kNoTable, eStorageBoth, 54, -1, 54, -1},
    {kSceneFieldBrightness, eValueInt, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kSceneFieldWaySystems, eValueLinkList, kTableWaySystems, eStorageProject, 99, -1, -1, -1},
    {kSceneFieldWaySystem, eValueLink, kNoTable, eStorageBoth, 99, -1, 99, -1},
    {kSceneFieldActionAreas, eValueLinkList, kTableActionAreas, eStorageProject, 120, -1, -1, -1},
};
// Savegame bounds differ from row to row. A savegame at 60 is in range of the music (from 43),
// brightness map (46) and scroll area (54), but not of the way system link (99) or of volume,
// balance, border scrolling and brightness (100). Code that restores a scene has to allow for each
// of these being absent. The list of way systems is project-only, while the single
// kSceneFieldWaySystem link is stored in both, so a savegame can record which one is in use
// without holding the list.
static_assert(AreRegistrableRows(kSceneRows));

// Savegames hold just three fields of an object: visibility, fade target and fade time, all from
// 100. Position, draw order and the rest are project values, so a change to them during play is
// not kept through these rows. kObjectField174 has no lower bound and ends at 23, which makes it
// of use for old projects alone.
constexpr TFieldRow kObjectRows[] = {
    {kObjectFieldNameText, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kObjectFieldPolygons, eValuePointList, kNoTable, eStorageProject, 25, -1, -1, -1},
    {kObjectFieldDirection, eValueInt, kNoTable, eStorageProject, 13, -1, -1, -1},
    {kObjectFieldCondition, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kObjectFieldSprite, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kObjectFieldAnimation, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kObjectFieldActions, eValueLinkList, kTableActions, eStorageProject, 1, -1, -1, -1},
    {kObjectField174, eValueLinkList, kNoTable, eStorageProject, -1, 23, -1, -1},
    {kObjectFieldConditions, eValueLinkList, kTableConditions, eStorageProject, 1, -1, -1, -1},
    {kObjectFieldAnimations, eValueLinkList, kTableAnimations, eStorageProject, 1, -1, -1, -1},
    {kObjectFieldDrawOrder, eValueInt, kNoTable, eStorageProject, 24, -1, -1, -1},
    {kObjectFieldValues, eValueLinkList, kTableValues, eStorageProject, 24, -1, -1, -1},
    {kObjectFieldPosition, eValuePoint, kNoTable, eStorageProject, 24, -1, -1, -1},
    {kObjectFieldIsItem, eValueBool, kNoTable, eStorageProject, 25, -1, -1, -1},
    {kObjectFieldVisibleWhenConditionFalse, eValueBool, kNoTable, eStorageProject, 26, -1, -1, -1},
    {kObjectFieldIgnoreStandardCommand, eValueBool, kNoTable, eStorageProject, 38, -1, -1, -1},
    {kObjectFieldParticleContainer, eValueLink, kTableParticleContainers, eStorageProject, 41, -1, -1, -1},
    {kObjectFieldScrollFactorX, eValueInt, kNoTable, eStorageProject, 42, -1, -1, -1},
    {kObjectFieldScrollFactorY, eValueInt, kNoTable, eStorageProject, 42, -1, -1, -1},
    {kObjectFieldVisibility, eValueInt, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kObjectFieldFadeTarget, eValueInt, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kObjectFieldFadeTime, eValueInt, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kObjectFieldEffectAnimation, eValueLink, kTableAnimations, eStorageProject, 117, -1, -1, -1},
    {kObjectFieldEffectAnimationPosition, eValuePoint, kNoTable, eStorageProject, 117, -1, -1, -1},
};
static_assert(AreRegistrableRows(kObjectRows));

// Neighbours link to kTablePoints itself, so the points form a graph. Each point stores its own
// list, and nothing in the schema makes a link run both ways. A walk along the neighbours can come
// back to a point it has left and needs a way to notice that.
constexpr TFieldRow kPointRows[] = {
    {kPointFieldScale, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kPointFieldPosition, eValuePoint, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kPointFieldNeighbours, eValueLinkList, kTablePoints, eStorageProject, 1, -1, -1, -1},
};
static_assert(AreRegistrableRows(kPointRows));

// The rows start at 1 but the table and the scene's list of way systems at 99, so 99 is the
// effective bound.
constexpr TFieldRow kWaySystemRows[] = {
    {kWaySystemFieldOutline, eValuePointList, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kWaySystemFieldPoints, eValueLinkList, kTablePoints, eStorageProject, 1, -1, -1, -1},
};
static_assert(AreRegistrableRows(kWaySystemRows));

// Action areas arrived as a whole at 120: the scene's list, both tables and the rows of both share
// that bound. The path runs from scene to area, from there to its area actions, and from each of
// those to a character and an action.
constexpr TFieldRow kActionAreaRows[] = {
    {kActionAreaFieldOutline, eValuePointList, kNoTable, eStorageProject, 120, -1, -1, -1},
    {kActionAreaFieldAreaActions, eValueLinkList, kTableAreaActions, eStorageProject, 120, -1, -1, -1},
};
static_assert(AreRegistrableRows(kActionAreaRows));

// Both links name their table here, unlike many single links in the object rows.
constexpr TFieldRow kAreaActionRows[] = {
    {kAreaActionFieldCharacter, eValueLink, kTableCharacters, eStorageProject, 120, -1, -1, -1},
    {kAreaActionFieldWorksOffScreen, eValueBool, kNoTable, eStorageProject, 120, -1, -1, -1},
    {kAreaActionFieldAction, eValueLink, kTableActions, eStorageProject, 120, -1, -1, -1},
};
static_assert(AreRegistrableRows(kAreaActionRows));

}  // namespace

TTableDescription& GetScenesTableDescription() {
  // Savegames carry scenes from 43, the version at which the music row, the earliest savegame
  // field, begins. An earlier bound on a new row would have no effect unless this one moved as
  // well.
  static TTableDescription& description = MakeLastingTableDescription(129, kTableScenes, eStorageBoth, 1, -1, 43, -1);
  return description;
}

TTableDescription& GetObjectsTableDescription() {
  // The savegame bound of 100 is that of the three savegame rows, whereas projects have had
  // objects from 1.
  static TTableDescription& description = MakeLastingTableDescription(163, kTableObjects, eStorageBoth, 1, -1, 100, -1);
  return description;
}

// Points are unbounded although way systems begin at 99, so a project at 50 can contain points
// that no way system record groups.
TTableDescription& GetPointsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(144, kTablePoints, eStorageProject, -1, -1, -1, -1);
  return description;
}

TTableDescription& GetWaySystemsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(637, kTableWaySystems, eStorageProject, 99, -1, -1, -1);
  return description;
}

TTableDescription& GetActionAreasTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(673, kTableActionAreas, eStorageProject, 120, -1, -1, -1);
  return description;
}

TTableDescription& GetAreaActionsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(677, kTableAreaActions, eStorageProject, 120, -1, -1, -1);
  return description;
}

void SetupScenesTableDescription(int32_t fileVersion, int32_t currentVersion) {
  // Scenes are stored in both kinds of file and so pass a real state callback beside the
  // initialising one.
  SetupTableSchema(GetScenesTableDescription(), fileVersion, currentVersion, kSceneRows, InitNewScene, ResetSceneState);
}

// The state callback matters for the visibility and fade fields, which no project file provides.
void SetupObjectsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetObjectsTableDescription(), fileVersion, currentVersion, kObjectRows, InitNewObject,
                   ResetObjectState);
}

void SetupPointsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetPointsTableDescription(), fileVersion, currentVersion, kPointRows, IgnoreRecord, IgnoreRecord);
}

// No callback is needed for way systems or points; the fields of a new record are left to the
// general setup.
void SetupWaySystemsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetWaySystemsTableDescription(), fileVersion, currentVersion, kWaySystemRows, IgnoreRecord,
                   IgnoreRecord);
}

void SetupActionAreasTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetActionAreasTableDescription(), fileVersion, currentVersion, kActionAreaRows, IgnoreRecord,
                   IgnoreRecord);
}

// Alone among the tables for paths and areas, area actions pass an initialising callback, so
// defaults for a new record belong there and not with the action area.
void SetupAreaActionsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetAreaActionsTableDescription(), fileVersion, currentVersion, kAreaActionRows, InitNewAreaAction,
                   IgnoreRecord);
}
