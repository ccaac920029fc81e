// The game record's schema, and the spare description that no table uses.
#include "schema/field_ids.h"
#include "schema/field_row.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"

namespace {

// Each row: field, value type, linked table, storage, project versions from and
// until, savegame versions from and until (-1: open).

constexpr TFieldRow kGameRows[] = {
    {kGameFieldProjectNumber, eValueString, kNoTable, eStorageProject, 35, -1, -1, -1},
    {kGameFieldSavegameTitle, eValueString, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldScenes, eValueLinkList, kTableScenes, eStorageProject, 1, -1, -1, -1},
    {kGameFieldCharacters, eValueLinkList, kTableCharacters, eStorageProject, 1, -1, -1, -1},
    {kGameFieldInterfaces, eValueLinkList, kTableInterfaces, eStorageProject, 99, -1, -1, -1},
    {kGameFieldFonts, eValueLinkList, kTableFonts, eStorageProject, 1, -1, -1, -1},
    {kGameFieldLanguages, eValueLinkList, kTableLanguages, eStorageProject, 23, -1, -1, -1},
    {kGameFieldStartScene, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kGameFieldObjects, eValueLinkList, kTableObjects, eStorageProject, 26, -1, -1, -1},
    {kGameFieldLoading, eValueLink, kNoTable, eStorageProject, 26, -1, -1, -1},
    {kGameField124, eValueString, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kGameField125, eValueString, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kGameFieldResolution, eValuePoint, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kGameFieldCursors, eValueLinkList, kTableCursors, eStorageProject, 8, -1, -1, -1},
    {kGameFieldIntroVideo, eValuePath, kNoTable, eStorageProject, 15, -1, -1, -1},
    {kGameFieldSetStdCommand, eValueInt, kNoTable, eStorageBoth, 21, -1, 100, -1},
    {kGameFieldSceneChangeDuration, eValueInt, kNoTable, eStorageBoth, 17, -1, 47, -1},
    {kGameFieldScrollSpeed, eValueInt, kNoTable, eStorageBoth, 22, -1, 100, -1},
    {kGameFieldIntroVideoFlag, eValueBool, kNoTable, eStorageProject, 22, -1, -1, -1},
    {kGameFieldFirstCharacter, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kGameFieldRightClickBehaviour, eValueInt, kNoTable, eStorageBoth, 23, -1, 100, -1},
    {kGameFieldDragItems, eValueBool, kNoTable, eStorageBoth, 23, -1, 100, -1},
    {kGameFieldLanguage, eValueLink, kNoTable, eStorageBoth, 23, -1, 100, -1},
    {kGameFieldActions, eValueLinkList, kTableActions, eStorageProject, 23, -1, -1, -1},
    {kGameFieldStartAction, eValueLink, kNoTable, eStorageProject, 34, -1, -1, -1},
    {kGameFieldStandardAction, eValueLink, kNoTable, eStorageProject, 24, -1, -1, -1},
    {kGameField369, eValueString, kNoTable, eStorageProject, 35, -1, -1, -1},
    {kGameFieldHoldTime, eValueInt, kNoTable, eStorageBoth, 37, -1, 100, -1},
    {kGameFieldDoubleClickBehaviour, eValueInt, kNoTable, eStorageBoth, 37, -1, 100, -1},
    {kGameFieldDoubleClickAction, eValueLink, kNoTable, eStorageProject, 37, -1, -1, -1},
    {kGameFieldHoldReleaseBehaviour, eValueInt, kNoTable, eStorageBoth, 37, -1, 100, -1},
    {kGameFieldHoldReleaseAction, eValueLink, kNoTable, eStorageProject, 37, -1, -1, -1},
    {kGameFieldHoldBehaviour, eValueInt, kNoTable, eStorageBoth, 39, -1, 100, -1},
    {kGameFieldHoldAction, eValueLink, kNoTable, eStorageProject, 39, -1, -1, -1},
    {kGameFieldParticleContainers, eValueLinkList, kTableParticleContainers, eStorageProject, 41, -1, -1, -1},
    {kGameFieldSceneChangeEffect, eValueInt, kNoTable, eStorageBoth, 44, -1, 47, -1},
    {kGameFieldTextureFilterMin, eValueInt, kNoTable, eStorageProject, 45, -1, -1, -1},
    {kGameFieldTextureFilterMag, eValueInt, kNoTable, eStorageProject, 45, -1, -1, -1},
    {kGameFieldCurrentCharacter, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldCurrentScene, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldScrollPosition, eValuePoint, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldScrollTarget, eValuePoint, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldScrollRequest, eValueBool, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldScrollDirectionX, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldScrollDirectionY, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameField475, eValueBool, kNoTable, eStorageSavegame, -1, -1, -1, 99},
    {kGameFieldShownDialog, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldBlockingText, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameField478, eValueLinkList, kNoTable, eStorageSavegame, -1, -1, 1, 99},
    {kGameFieldHideInterfacesOnMenu, eValueBool, kNoTable, eStorageBoth, 100, -1, 100, -1},
    {kGameFieldInterfacesHidden, eValueBool, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldCursorHidden, eValueBool, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldDialogAction, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameField482, eValueLink, kNoTable, eStorageSavegame, -1, -1, 99, -1},
    {kGameFieldPendingCommand, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldPendingItem, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldPendingItemDragged, eValueBool, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameFieldPendingRequestKind, eValueInt, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kGameFieldTargetObject, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kGameField556, eValueInt, kNoTable, eStorageSavegame, -1, -1, 47, 99},
    {kGameField487, eValueBool, kNoTable, eStorageSavegame, -1, -1, -1, 47},
    {kGameFieldScrollFollowsCharacter, eValueBool, kNoTable, eStorageSavegame, -1, -1, 50, -1},
    {kGameFieldFollowedCharacter, eValueLink, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kGameFieldLeftClickBehaviour, eValueInt, kNoTable, eStorageProject, 51, -1, -1, -1},
    {kGameFieldLeftClickAction, eValueLink, kNoTable, eStorageProject, 51, -1, -1, -1},
    {kGameFieldSkipTextWhileCursorHidden, eValueBool, kNoTable, eStorageBoth, 52, -1, 100, -1},
    {kGameFieldKeyActionsInDialogs, eValueBool, kNoTable, eStorageBoth, 55, -1, 100, -1},
    {kGameFieldInterruptedDialog, eValueLink, kNoTable, eStorageSavegame, -1, -1, 56, -1},
    {kGameFieldTurnBeforeImmediateActions, eValueBool, kNoTable, eStorageProject, 58, -1, -1, -1},
    {kGameFieldTextOutputMode, eValueInt, kNoTable, eStorageSavegame, -1, -1, 59, -1},
    {kGameField616, eValuePath, kNoTable, eStorageProject, 99, -1, -1, -1},
    {kGameFieldSContainerCount, eValueInt, kNoTable, eStorageProject, 99, -1, -1, -1},
    {kGameFieldSContainerPath, eValuePath, kNoTable, eStorageProject, 99, -1, -1, -1},
    {kGameFieldCContainerCount, eValueInt, kNoTable, eStorageProject, 100, -1, -1, -1},
    {kGameFieldCContainerPath, eValuePath, kNoTable, eStorageProject, 100, -1, -1, -1},
    {kGameFieldVideoCount, eValueInt, kNoTable, eStorageProject, 100, -1, -1, -1},
    {kGameFieldVideoPath, eValuePath, kNoTable, eStorageProject, 100, -1, -1, -1},
    {kGameField627, eValueString, kNoTable, eStorageProject, 100, -1, -1, -1},
    {kGameFieldActiveCommand, eValueLink, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kGameFieldActionTextMode, eValueInt, kNoTable, eStorageBoth, 99, -1, 116, -1},
    {kGameFieldActionTextFont, eValueLink, kNoTable, eStorageBoth, 99, -1, 139, -1},
    {kGameFieldActionTextRect, eValueRect, kNoTable, eStorageProject, 99, -1, -1, -1},
    {kGameFieldScreenShake, eValueBool, kNoTable, eStorageProject, 99, -1, -1, -1},
    {kGameFieldShakeAmplitude, eValueInt, kNoTable, eStorageSavegame, -1, -1, 99, -1},
    {kGameFieldShakePeriod, eValueInt, kNoTable, eStorageSavegame, -1, -1, 99, -1},
    {kGameFieldPlainTextAlignment, eValueInt, kNoTable, eStorageBoth, 99, -1, 99, -1},
    {kGameFieldSpeechTextAlignment, eValueInt, kNoTable, eStorageBoth, 99, -1, 99, -1},
    {kGameFieldCutsceneAction, eValueLink, kNoTable, eStorageSavegame, -1, -1, 99, -1},
    {kGameFieldKeepCharactersDuringMenu, eValueBool, kNoTable, eStorageProject, 99, -1, -1, -1},
    {kGameFieldBlockClicksDuringAnimations, eValueInt, kNoTable, eStorageProject, 99, -1, -1, -1},
    {kGameFieldTextSpeed, eValueInt, kNoTable, eStorageSavegame, -1, -1, 99, -1},
    {kGameFieldScripts, eValueLinkList, kTableScripts, eStorageProject, 100, -1, -1, -1},
    {kGameFieldInterfaceClasses, eValueLinkList, kTableInterfaceClasses, eStorageProject, 114, -1, -1, -1},
    {kGameFieldScrollMarginX, eValueInt, kNoTable, eStorageSavegame, -1, -1, 119, -1},
    {kGameFieldScrollMarginY, eValueInt, kNoTable, eStorageSavegame, -1, -1, 119, -1},
    {kGameFieldPictureCacheSize, eValueInt, kNoTable, eStorageProject, 118, -1, -1, -1},
    {kGameFieldIContainerCount, eValueInt, kNoTable, eStorageProject, 119, -1, -1, -1},
    {kGameFieldIContainerPath, eValuePath, kNoTable, eStorageProject, 119, -1, -1, -1},
    {kGameFieldOContainerCount, eValueInt, kNoTable, eStorageProject, 121, -1, -1, -1},
    {kGameFieldOContainerPath, eValuePath, kNoTable, eStorageProject, 121, -1, -1, -1},
    {kGameFieldObjectTextFont, eValueLink, kNoTable, eStorageProject, 125, -1, -1, -1},
    {kGameFieldItemInUse, eValueLink, kNoTable, eStorageSavegame, -1, -1, 126, -1},
    {kGameFieldHoveredObject, eValueLink, kNoTable, eStorageSavegame, -1, -1, 126, -1},
    {kGameFieldScrollBorderX, eValueInt, kNoTable, eStorageSavegame, -1, -1, 132, -1},
    {kGameFieldScrollBorderY, eValueInt, kNoTable, eStorageSavegame, -1, -1, 132, -1},
    {kGameFieldVideosScrambled, eValueBool, kNoTable, eStorageProject, 134, -1, -1, -1},
    {kGameFieldSavegameDirectoryFirst, eValueString, kNoTable, eStorageProject, 136, -1, -1, -1},
    {kGameFieldSavegameDirectorySecond, eValueString, kNoTable, eStorageProject, 136, -1, -1, -1},
    {kGameFieldObjectTextOutputMode, eValueInt, kNoTable, eStorageSavegame, -1, -1, 59, -1},
    {kGameFieldModels, eValueLinkList, kTableModels, eStorageProject, 141, 144, -1, -1},
    {kGameFieldItemDragged, eValueBool, kNoTable, eStorageSavegame, -1, -1, 146, -1},
    {kGameField731, eValueInt, kNoTable, eStorageProject, 147, -1, -1, -1},
    {kGameFieldPreloadBufferSize, eValueInt, kNoTable, eStorageProject, 147, -1, -1, -1},
    {kGameFieldPictureBufferSize, eValueInt, kNoTable, eStorageProject, 147, -1, -1, -1},
    {kGameFieldSubtitleFont, eValueLink, kNoTable, eStorageBoth, 151, -1, 150, 151},
    {kGameFieldSubtitlePosition, eValuePoint, kNoTable, eStorageBoth, 151, -1, 150, 151},
    {kGameFieldSubtitleLanguage, eValueString, kNoTable, eStorageBoth, 151, -1, 150, 151},
    {kGameFieldAudioLanguage, eValueString, kNoTable, eStorageBoth, 151, -1, 150, 151},
    {kGameFieldTexturePagesFirst, eValueInt, kNoTable, eStorageProject, 151, 154, -1, -1},
    {kGameFieldTexturePagesSecond, eValueInt, kNoTable, eStorageProject, 151, 154, -1, -1},
    {kGameFieldTexturePages, eValueInt, kNoTable, eStorageProject, 154, -1, -1, -1},
};
// A rejected row fails the build here. Project and savegame ranges are independent:
// kGameFieldScrollSpeed starts at 22 in projects and at 100 in savegames, so version 50 includes
// it on the project side only. A range may also be closed on one side alone:
// kGameFieldSubtitleFont runs from 150 to 151 in savegames but is open from 151 in projects.
// kGameFieldTexturePagesFirst and kGameFieldTexturePagesSecond end at 154, where
// kGameFieldTexturePages starts, so a project of version 152 has the pair and one of version 160
// has the single value.
static_assert(AreRegistrableRows(kGameRows));

// These rows stay apart from kGameRows because they go into a different description. All three are
// project fields from version 1 with no upper limit, so any project version from 1 upwards
// includes them. kSpareField38 is a link list with kNoTable, as kGameField478 is among the game
// rows, so the row itself does not say which table its links lead to.
constexpr TFieldRow kSpareRows[] = {
    {kSpareField38, eValueLinkList, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kSpareField56, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kSpareField57, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
};
// The spare rows pass the same check as the game rows although they are registered without
// SetupTableSchema, so a mistake in them is also caught while compiling.
static_assert(AreRegistrableRows(kSpareRows));

}  // namespace

// The description is created by the first call, whoever makes it, and the static reference keeps
// pointing to it afterwards. SetupGameTableDescription and other callers therefore work on one
// shared object, and the order in which source files initialise their globals does not matter. If
// several threads make the first call together, C++ lets one run the initialiser while the others
// wait.
TTableDescription& GetGameTableDescription() {
  // The four -1 values set no version numbers for the description as a whole, so the limits come
  // from the single rows. eStorageBoth fits the mix in kGameRows: kGameFieldStartScene is stored
  // in projects, kGameFieldCurrentScene in savegames and kGameFieldLanguage in both.
  static TTableDescription& description = MakeLastingTableDescription(116, kTableGame, eStorageBoth, -1, -1, -1, -1);
  // Callers should bind the result to a reference. A variable declared with plain auto would ask
  // for a copy, and changes made to a copy would not reach the shared description.
  return description;
}

// Built on demand like the game description, but with a static of its own, so the two never share
// fields. If neither this function nor SetupSpareTableDescription is called, the spare description
// is not created at all.
TTableDescription& GetSpareTableDescription() {
  // The -1 stands where the game description passes kTableGame, so no table constant identifies
  // this description. Within this file it is reached through this function alone, and code that
  // starts from a table constant has no value to name it by.
  static TTableDescription& description = MakeLastingTableDescription(37, -1, eStorageBoth, -1, -1, -1, -1);
  // Hands out the object itself, so the fields that SetupSpareTableDescription registers belong to
  // the same instance that later callers receive.
  return description;
}

// Both versions are passed on unchanged, so the caller has to supply the version of the file it is
// working with. As an example of what the rows then cover, a project of version 30 includes
// kGameFieldObjects (from 26) but not kGameFieldStartAction (from 34) or kGameFieldScripts (from
// 100). A savegame of version 80 includes kGameField556 (47 to 99) but not kGameFieldActiveCommand
// (from 100).
void SetupGameTableDescription(int32_t fileVersion, int32_t currentVersion) {
  // The game record has its own function in both callback slots: InitNewGameObject for a new
  // record comes first and ResetGameState second. Keep that order, since the position alone tells
  // the callee which is which. The getter call in the first argument also creates the description
  // if this is its first use.
  SetupTableSchema(GetGameTableDescription(), fileVersion, currentVersion, kGameRows, InitNewGameObject,
                   ResetGameState);
}

// Takes the same two versions as the game setup, so both can be called alike, but goes straight to
// RegisterFields. No callbacks are passed, so this function attaches neither an initialiser for
// new records nor a reset to the spare description.
void SetupSpareTableDescription(int32_t fileVersion, int32_t currentVersion) {
  // The length of kSpareRows is not passed separately, so a row can be added or removed without
  // touching this call. Nothing here remembers an earlier call: each one hands the same rows to
  // the same description again.
  RegisterFields(GetSpareTableDescription(), fileVersion, currentVersion, kSpareRows);
}
