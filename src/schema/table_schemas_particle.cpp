// Schemas of particle effects: a container per effect, a Particles row per emitter.
#include "schema/field_ids.h"
#include "schema/field_row.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"

namespace {

// Each row: field, value type, linked table, storage, project versions from and
// until, savegame versions from and until (-1: open).

constexpr TFieldRow kParticleRows[] = {
    {kParticleFieldPicture, eValuePath, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldBlendMode, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldFrameColumns, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldFrameRows, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldKind, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldOldSourceX, eValueFloat, kNoTable, eStorageProject, 41, 152, -1, -1},
    {kParticleFieldOldSourceY, eValueFloat, kNoTable, eStorageProject, 41, 152, -1, -1},
    {kParticleFieldSourceType, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldBoxWidth, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldBoxHeight, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldBoxDepth, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldMaxParticles, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldRate, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldSpreadA, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldSpreadB, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldStartSizeMin, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldStartSizeMax, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldSpeedMin, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldSpeedMax, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldLifeMin, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldLifeMax, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldStartColourMin, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldStartColourMax, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldDirectionTilt, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldDirectionTurn, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldColourCurveCount, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldCurveColour1, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldCurveColour2, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldCurveColour3, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldCurveColour4, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldColourCurve1, eValueFloatList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldColourCurve2, eValueFloatList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldColourCurve3, eValueFloatList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldColourCurve4, eValueFloatList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleField426, eValueIntList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleField427, eValueIntList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleField428, eValueIntList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleField429, eValueIntList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldForceMode, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldForceStrength, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldForceTilt, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldForceTurn, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldAttractorX, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldAttractorY, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldAttractorZ, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldDamping, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldSizeCurve, eValueFloatList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleField439, eValueIntList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldLastFrame, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldFrameCurve, eValueFloatList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleField445, eValueIntList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleFieldSourceX, eValueInt, kNoTable, eStorageProject, 152, -1, -1, -1},
    {kParticleFieldSourceY, eValueInt, kNoTable, eStorageProject, 152, -1, -1, -1},
};
// The source position changed type at 152: the old X and Y are floats from 41 to 152, the new ones
// integers under new ids from 152. Each id thus keeps a single value type, and a project at 100
// yields floats where one at 160 yields integers. Minimum and maximum are separate fields of equal
// type, floats for size and speed, integers for life and colour. Colour curves have four fixed
// slots, each with its own colour and float list, so a fifth would need new ids and rows besides a
// higher count.
static_assert(AreRegistrableRows(kParticleRows));

// A container owns the list of emitters and holds the camera and prewarm values once for all of
// them. Scenes and objects link to the container and not to single emitters, so an effect is
// reached in two steps: container first, then its kTableParticles records. The list row starts at
// 1 and the others at 41, but the table starts at 41, so all four apply from the same version.
constexpr TFieldRow kParticleContainerRows[] = {
    {kParticleContainerFieldParticles, eValueLinkList, kTableParticles, eStorageProject, 1, -1, -1, -1},
    {kParticleContainerFieldCameraZ, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleContainerFieldViewTangent, eValueFloat, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kParticleContainerFieldPrewarmTime, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
};
static_assert(AreRegistrableRows(kParticleContainerRows));

}  // namespace

// As a function-local static, the description comes into being on first use, whatever the order in
// which source files are initialised. Later calls hand back the same object.
TTableDescription& GetParticlesTableDescription() {
  // The bound 41 equals the lowest one in kParticleRows. Project storage alone means that
  // savegames hold no emitter fields through this table.
  static TTableDescription& description =
      MakeLastingTableDescription(391, kTableParticles, eStorageProject, 41, -1, -1, -1);
  return description;
}

// This bound of 41 is shared with the emitter table and with the container links in the scene and
// object rows. Raising it here alone would leave those links in range for versions in which their
// target table is not.
TTableDescription& GetParticleContainersTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(450, kTableParticleContainers, eStorageProject, 41, -1, -1, -1);
  return description;
}

// Takes the versions of the file and of the program separately, which matters for ranges such as
// the one ending at 152: a project at 100 and a current version of 160 lie on different sides of
// it.
void SetupParticlesTableDescription(int32_t fileVersion, int32_t currentVersion) {
  // The initialising callback covers new emitters. The state callback is IgnoreRecord, since no
  // row here is savegame storage.
  SetupTableSchema(GetParticlesTableDescription(), fileVersion, currentVersion, kParticleRows, InitNewParticle,
                   IgnoreRecord);
}

// Containers and emitters are set up apart. The list row names its target by table id, so this
// function does not itself ask for the emitter description.
void SetupParticleContainersTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetParticleContainersTableDescription(), fileVersion, currentVersion, kParticleContainerRows,
                   InitNewParticleContainer, IgnoreRecord);
}
