// Schemas of the characters and everything they are drawn with.
#include "schema/field_ids.h"
#include "schema/field_row.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"

namespace {

// Each row: field, value type, linked table, storage, project versions from and
// until, savegame versions from and until (-1: open).

constexpr TFieldRow kCharacterRows[] = {
    {kCharacterFieldNameText, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kCharacterFieldWalkSound, eValuePath, kNoTable, eStorageBoth, 23, -1, -1, -1},
    {kCharacterFieldInterfaces, eValueLinkList, kTableInterfaces, eStorageProject, 2, -1, -1, -1},
    {kCharacterFieldFont, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kCharacterFieldOutfit, eValueLink, kNoTable, eStorageBoth, 23, -1, -1, -1},
    {kCharacterFieldCommentSet, eValueLink, kNoTable, eStorageBoth, 23, -1, -1, -1},
    {kCharacterFieldDialogCursor, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kCharacterFieldDialogs, eValueLinkList, kTableDialogs, eStorageProject, 23, -1, -1, -1},
    {kCharacterFieldTexts, eValueLinkList, kTableTexts, eStorageProject, 23, 32, -1, -1},
    {kCharacterFieldActions, eValueLinkList, kTableActions, eStorageProject, 23, -1, -1, -1},
    {kCharacterFieldOutfits, eValueLinkList, kTableOutfits, eStorageProject, 23, -1, -1, -1},
    {kCharacterFieldCommentSets, eValueLinkList, kTableCommentSets, eStorageProject, 23, -1, -1, -1},
    {kCharacterFieldStartObject, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kCharacterFieldValues, eValueLinkList, kTableValues, eStorageProject, 24, -1, -1, -1},
    {kCharacterFieldConditions, eValueLinkList, kTableConditions, eStorageProject, 24, -1, -1, -1},
    {kCharacterFieldScaling, eValueBool, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kCharacterFieldDialogHighlightFont, eValueLink, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kCharacterFieldDialogFont, eValueLink, kNoTable, eStorageProject, 57, -1, -1, -1},
    {kCharacterFieldDialogRect, eValueRect, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kCharacterFieldDialogUpHovered, eValueSprite, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kCharacterFieldDialogUp, eValueSprite, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kCharacterFieldDialogDownHovered, eValueSprite, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kCharacterFieldDialogDown, eValueSprite, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kCharacterFieldDialogBackground, eValueSprite, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kCharacterFieldDialogLineSpacing, eValueInt, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kCharacterFieldActive, eValueBool, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterFieldScene, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterFieldFollowedCharacter, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterFieldApproachedCharacter, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterFieldReachedAction, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterFieldFollowDistance, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterFieldAnimationKind, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterFieldDirection, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterFieldWalkState, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterFieldPosition, eValuePoint, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterFieldDestination, eValuePoint, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterFieldWalkTarget, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterFieldActiveCommand, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kCharacterField598, eValueLink, kNoTable, eStorageSavegame, -1, -1, 100, 114},
    {kCharacterField553, eValueInt, kNoTable, eStorageSavegame, -1, -1, 47, 100},
    {kCharacterField554, eValueInt, kNoTable, eStorageSavegame, -1, -1, 47, 100},
    {kCharacterField555, eValueInt, kNoTable, eStorageSavegame, -1, -1, 47, 100},
    {kCharacterFieldAnimationVariant, eValueInt, kNoTable, eStorageSavegame, -1, -1, 51, -1},
    {kCharacterFieldScaleFactor, eValueInt, kNoTable, eStorageBoth, 52, -1, 52, -1},
    {kCharacterFieldVisibility, eValueInt, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kCharacterFieldFadeTarget, eValueInt, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kCharacterFieldFadeTime, eValueInt, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kCharacterFieldItems, eValueLinkList, kNoTable, eStorageSavegame, -1, -1, 114, -1},
    {kCharacterFieldTintColour, eValueInt, kNoTable, eStorageSavegame, -1, -1, 115, -1},
    {kCharacterFieldInteractionPoint, eValuePoint, kNoTable, eStorageBoth, 149, -1, 148, -1},
};
// Evaluated at compile time, which is why the rows are constexpr: a row that AreRegistrableRows
// rejects stops the build instead of showing up when a file is read. Projects and savegames need
// separate version columns because a field can enter them at different versions.
// kCharacterFieldInteractionPoint starts at 149 in projects but at 148 in savegames, so version
// 148 includes it in a savegame and not in a project.
static_assert(AreRegistrableRows(kCharacterRows));

// The five animation lists all link to kTableAnimations, so the field alone tells them apart. Rows
// with eStorageBoth can carry two starting points: kOutfitFieldModelScale begins at 142 in
// projects and at 144 in savegames, so a project of version 143 has it while a savegame of version
// 143 does not.
constexpr TFieldRow kOutfitRows[] = {
    {kOutfitFieldWalkAnimations, eValueLinkList, kTableAnimations, eStorageProject, 1, -1, -1, -1},
    {kOutfitFieldTalkAnimations, eValueLinkList, kTableAnimations, eStorageProject, 1, -1, -1, -1},
    {kOutfitFieldRandomAnimations, eValueLinkList, kTableAnimations, eStorageProject, 1, -1, -1, -1},
    {kOutfitFieldCharacterAnimations, eValueLinkList, kTableAnimations, eStorageProject, 1, -1, -1, -1},
    {kOutfitFieldStandingAnimations, eValueLinkList, kTableAnimations, eStorageProject, 38, -1, -1, -1},
    {kOutfitFieldWalkSpeed, eValueInt, kNoTable, eStorageBoth, 1, -1, -1, -1},
    {kOutfitFieldModelFile, eValuePath, kNoTable, eStorageProject, 140, -1, -1, -1},
    {kOutfitField709, eValueFloat, kNoTable, eStorageProject, 140, 142, -1, -1},
    {kOutfitFieldCameraHeightOffset, eValueInt, kNoTable, eStorageBoth, 140, -1, 144, -1},
    {kOutfitFieldCameraPitch, eValueInt, kNoTable, eStorageBoth, 140, -1, 144, -1},
    {kOutfitField712, eValueBool, kNoTable, eStorageBoth, 140, -1, 144, -1},
    {kOutfitFieldLightX, eValueFloat, kNoTable, eStorageBoth, 140, -1, 144, -1},
    {kOutfitFieldLightY, eValueFloat, kNoTable, eStorageBoth, 140, -1, 144, -1},
    {kOutfitFieldLightZ, eValueFloat, kNoTable, eStorageBoth, 140, -1, 144, -1},
    {kOutfitFieldDiffuseColour, eValueInt, kNoTable, eStorageBoth, 140, -1, 144, -1},
    {kOutfitFieldModelScale, eValueInt, kNoTable, eStorageBoth, 142, -1, 144, -1},
    {kOutfitFieldShadow, eValueBool, kNoTable, eStorageBoth, 142, -1, 144, -1},
    {kOutfitFieldShadowTranslucency, eValueInt, kNoTable, eStorageBoth, 142, -1, 144, -1},
    {kOutfitFieldToonShading, eValueBool, kNoTable, eStorageBoth, 142, -1, 144, -1},
    {kOutfitFieldToonLevels, eValueInt, kNoTable, eStorageBoth, 142, -1, 144, -1},
    {kOutfitFieldContour, eValueBool, kNoTable, eStorageBoth, 142, -1, 144, -1},
    {kOutfitFieldContourColour, eValueInt, kNoTable, eStorageBoth, 142, -1, 144, -1},
    {kOutfitFieldContourWidth, eValueInt, kNoTable, eStorageBoth, 142, -1, 144, -1},
    {kOutfitFieldModelTextures, eValuePathList, kNoTable, eStorageProject, 143, -1, -1, -1},
    {kOutfitFieldAmbientColour, eValueInt, kNoTable, eStorageBoth, 144, -1, 144, -1},
};
// Has to stand below the array, because a constant expression can read only rows that are already
// defined.
static_assert(AreRegistrableRows(kOutfitRows));

// All rows are eStorageProject, so both savegame columns stay -1; the running state of an
// animation is described by kActiveAnimationRows. Rows with an until version remain listed because
// projects inside that range still hold the field. At project version 50 kAnimationFieldOldReverse
// (until 112) applies and kAnimationFieldReplayMode (from 112) does not; at version 120 it is the
// other way round.
constexpr TFieldRow kAnimationRows[] = {
    {kAnimationFieldRandomPauses, eValueBool, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kAnimationFieldOldReverse, eValueBool, kNoTable, eStorageProject, -1, 112, -1, -1},
    {kAnimationFieldOldRandom, eValueBool, kNoTable, eStorageProject, -1, 112, -1, -1},
    {kAnimationFieldLoops, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kAnimationFieldFrameDelay, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kAnimationFieldPosition, eValuePoint, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kAnimationFieldEndAction, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kAnimationFieldFrames, eValueSpriteList, kNoTable, eStorageProject, 18, -1, -1, -1},
    {kAnimationFieldMirrorOf, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kAnimationFieldDirection, eValueInt, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kAnimationFieldMarked, eValueBool, kNoTable, eStorageProject, 24, -1, -1, -1},
    {kAnimationFieldUseFramePauses, eValueBool, kNoTable, eStorageProject, 25, -1, -1, -1},
    {kAnimationFieldOldPicture, eValueSprite, kNoTable, eStorageProject, 27, 111, -1, -1},
    {kAnimationField366, eValueBool, kNoTable, eStorageProject, 30, 111, -1, -1},
    {kAnimationFieldOffset, eValuePoint, kNoTable, eStorageProject, 30, -1, -1, -1},
    {kAnimationFieldFrameRecords, eValueLinkList, kNoTable, eStorageProject, 54, -1, -1, -1},
    {kAnimationFieldReplayMode, eValueInt, kNoTable, eStorageProject, 112, -1, -1, -1},
    {kAnimationFieldModelAnimation, eValueInt, kNoTable, eStorageProject, 142, -1, -1, -1},
    {kAnimationFieldTicksPerSecond, eValueInt, kNoTable, eStorageProject, 142, -1, -1, -1},
};
// kAnimationFieldOldReverse and kAnimationFieldOldRandom have an upper project limit without a
// lower one, so the check has to accept -1 next to a real version.
static_assert(AreRegistrableRows(kAnimationRows));

// kAnimationFrameFieldAction is a single link and names no table. The same holds throughout these
// schemas: a linked table appears only in rows of type eValueLinkList, and even there it may be
// kNoTable, as in kAnimationFieldFrameRecords.
constexpr TFieldRow kAnimationFrameRows[] = {
    {kAnimationFrameFieldIndex, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kAnimationFrameFieldSound, eValuePath, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kAnimationFrameFieldVolume, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kAnimationFrameFieldBalance, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kAnimationFrameFieldAction, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
};
static_assert(AreRegistrableRows(kAnimationFrameRows));

// The two rows differ in value type: one holds a single path, the other a list of paths.
constexpr TFieldRow kModelRows[] = {
    {kModelFieldFile, eValuePath, kNoTable, eStorageProject, 140, -1, -1, -1},
    {kModelFieldFiles, eValuePathList, kNoTable, eStorageProject, 140, -1, -1, -1},
};
static_assert(AreRegistrableRows(kModelRows));

// Rows without a savegame limit have 1 in the project column and -1 in both savegame columns. A
// field that starts at a later savegame version has that number in the savegame column instead. A
// savegame of version 60 therefore includes kActiveAnimationFieldActive (from 56) but not
// kActiveAnimationFieldFirstFrame (from 99).
constexpr TFieldRow kActiveAnimationRows[] = {
    {kActiveAnimationFieldAnimation, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveAnimationFieldLoopsLeft, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveAnimationFieldBackwards, eValueBool, kNoTable, eStorageSavegame, -1, -1, 42, -1},
    {kActiveAnimationFieldFrame, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveAnimationField495, eValuePoint, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveAnimationFieldPosition, eValuePoint, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveAnimationFieldElapsed, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveAnimationFieldSize, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveAnimationFieldPausing, eValueBool, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveAnimationFieldPause, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveAnimationFieldRandomFrameCount, eValueInt, kNoTable, eStorageSavegame, -1, -1, 42, -1},
    {kActiveAnimationFieldPreloaded, eValueBool, kNoTable, eStorageSavegame, -1, -1, 54, -1},
    {kActiveAnimationFieldActive, eValueBool, kNoTable, eStorageSavegame, -1, -1, 56, -1},
    {kActiveAnimationFieldFirstFrame, eValueInt, kNoTable, eStorageSavegame, -1, -1, 99, -1},
    {kActiveAnimationFieldLastFrame, eValueInt, kNoTable, eStorageSavegame, -1, -1, 99, -1},
    {kActiveAnimationFieldStartedOnRequest, eValueBool, kNoTable, eStorageSavegame, -1, -1, 133, -1},
};
static_assert(AreRegistrableRows(kActiveAnimationRows));

}  // namespace

// The first call makes the description and binds the static reference to it; later calls skip the
// initialiser and return the same object, so setup and lookup share one instance. Being local to
// the function, the static also does not depend on the order in which source files initialise
// their globals, and C++ lets only one thread run the initialiser.
TTableDescription& GetCharactersTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(148, kTableCharacters, eStorageBoth, -1, -1, -1, -1);
  return description;
}

// Passes version numbers of its own, 23 and 100. The 23 is also the project version at which
// kCharacterFieldOutfit and kCharacterFieldOutfits begin, so a change to one has to be weighed
// against the other.
TTableDescription& GetOutfitsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(266, kTableOutfits, eStorageBoth, 23, -1, 100, -1);
  return description;
}

// eStorageProject agrees with kAnimationRows; a row stored in savegames would no longer match this
// description.
TTableDescription& GetAnimationsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(182, kTableAnimations, eStorageProject, -1, -1, -1, -1);
  return description;
}

// The 54 equals the project version at which kAnimationFieldFrameRecords starts. The frame rows
// themselves start at 1, so the later start is not visible in kAnimationFrameRows.
TTableDescription& GetAnimationFramesTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(570, kTableAnimationFrames, eStorageProject, 54, -1, -1, -1);
  return description;
}

// The only description in this file with all four version numbers set. The rows of kModelRows have
// no until version, so the end numbers 143 and 145 are given here and not per field.
TTableDescription& GetModelsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(705, kTableModels, eStorageBoth, 140, 143, 140, 145);
  return description;
}

// Stored in savegames alone, like each row of kActiveAnimationRows, and without version numbers,
// so the limits are those of the single rows.
TTableDescription& GetActiveAnimationsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(535, kTableActiveAnimations, eStorageSavegame, -1, -1, -1, -1);
  return description;
}

// No getter has to be called first, since the argument expression creates the description on
// demand. The row ranges decide what a file version covers: a project of version 30 includes
// kCharacterFieldTexts (23 to 32) but not kCharacterFieldScaling (from 41), while version 45
// reverses that.
void SetupCharactersTableDescription(int32_t fileVersion, int32_t currentVersion) {
  // The order of the two callbacks matters: the function for new records comes first, the reset
  // second. SetupModelsTableDescription passes IgnoreRecord in both places, so the compiler may
  // not notice if they are swapped. Characters are the one table in this file with a reset
  // function of their own.
  SetupTableSchema(GetCharactersTableDescription(), fileVersion, currentVersion, kCharacterRows, InitNewCharacter,
                   ResetCharacterState);
}

void SetupOutfitsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  // IgnoreRecord fills the second callback slot, so no outfit-specific reset is registered.
  SetupTableSchema(GetOutfitsTableDescription(), fileVersion, currentVersion, kOutfitRows, InitNewOutfit, IgnoreRecord);
}

void SetupAnimationsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  // The row array has static storage and outlives the call, so a pointer to its rows would stay
  // valid until the program ends.
  SetupTableSchema(GetAnimationsTableDescription(), fileVersion, currentVersion, kAnimationRows, InitNewAnimation,
                   IgnoreRecord);
}

void SetupAnimationFramesTableDescription(int32_t fileVersion, int32_t currentVersion) {
  // The array is passed without a count, so adding a frame row needs no change here.
  SetupTableSchema(GetAnimationFramesTableDescription(), fileVersion, currentVersion, kAnimationFrameRows,
                   InitNewAnimationFrame, IgnoreRecord);
}

void SetupModelsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  // Models have no function of their own for new records either, hence IgnoreRecord in both slots.
  SetupTableSchema(GetModelsTableDescription(), fileVersion, currentVersion, kModelRows, IgnoreRecord, IgnoreRecord);
}

void SetupActiveAnimationsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  // InitNewActiveAnimation belongs to the savegame record and is separate from InitNewAnimation,
  // which serves the project record that kActiveAnimationFieldAnimation is kept apart from.
  SetupTableSchema(GetActiveAnimationsTableDescription(), fileVersion, currentVersion, kActiveAnimationRows,
                   InitNewActiveAnimation, IgnoreRecord);
}
