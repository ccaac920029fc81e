// Schemas of what the player sees and reads outside the scene itself.
#include "schema/field_ids.h"
#include "schema/field_row.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"

namespace {

// Each row: field, value type, linked table, storage, project versions from and
// until, savegame versions from and until (-1: open).

constexpr TFieldRow kInterfaceRows[] = {
    {kInterfaceFieldScrollStep, eValueInt, kNoTable, eStorageBoth, -1, -1, 100, -1},
    {kInterfaceFieldBackground, eValueSprite, kNoTable, eStorageProject, 18, -1, -1, -1},
    {kInterfaceFieldButtons, eValueLinkList, kTableButtons, eStorageProject, 1, -1, -1, -1},
    {kInterfaceFieldStandardCommand, eValueLink, kNoTable, eStorageBoth, 23, -1, 100, -1},
    {kInterfaceFieldPosition, eValuePoint, kNoTable, eStorageBoth, 23, -1, 100, -1},
    {kInterfaceFieldDisplacement, eValueInt, kNoTable, eStorageBoth, 23, -1, 100, -1},
    {kInterfaceFieldActionTextFont, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kInterfaceFieldActionTextRect, eValueRect, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kInterfaceField389, eValueBool, kNoTable, eStorageProject, 40, 99, -1, -1},
    {kInterfaceFieldDisplacementSize, eValueInt, kNoTable, eStorageBoth, 23, -1, 100, -1},
    {kInterfaceFieldPolygons, eValuePointList, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kInterfaceFieldLeaveAction, eValueLink, kNoTable, eStorageProject, 40, -1, -1, -1},
    {kInterfaceFieldConditions, eValueLinkList, kTableConditions, eStorageProject, 41, -1, -1, -1},
    {kInterfaceFieldValues, eValueLinkList, kTableValues, eStorageProject, 41, -1, -1, -1},
    {kInterfaceField608, eValueLinkList, kNoTable, eStorageSavegame, -1, -1, 100, 114},
    {kInterfaceFieldItemOffset, eValueInt, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kInterfaceField586, eValueBool, kNoTable, eStorageBoth, 99, 114, 100, 114},
    {kInterfaceFieldShown, eValueBool, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kInterfaceFieldVisibility, eValueInt, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kInterfaceFieldFadeTarget, eValueInt, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kInterfaceFieldFadeTime, eValueInt, kNoTable, eStorageSavegame, -1, -1, 100, -1},
    {kInterfaceFieldActiveCommand, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kInterfaceFieldShowActionText, eValueBool, kNoTable, eStorageProject, 99, -1, -1, -1},
    {kInterfaceFieldInterfaceClass, eValueLink, kNoTable, eStorageProject, 114, -1, -1, -1},
    {kInterfaceFieldScreenPosition, eValuePoint, kNoTable, eStorageSavegame, -1, -1, 128, -1},
};
// The rows are constexpr, so AreRegistrableRows judges them while compiling, and a row it rejects
// stops the build. With eStorageBoth a field has two separate ranges: kInterfaceFieldDisplacement
// belongs to projects from 23 but to savegames from 100, so a savegame at 60 lies outside its
// range while a project at 60 lies inside. Project-only rows keep -1 in the savegame columns;
// there the storage column, not the open range, decides that savegames leave the field out.
static_assert(AreRegistrableRows(kInterfaceRows));

// The lower bound 114 also stands in kInterfaceFieldInterfaceClass and in the description of this
// table. The three belong together: moving one alone would leave a range of versions with a link
// but no class record, or a class record without its name. The linking row carries kNoTable, so
// nothing in the row itself points here.
constexpr TFieldRow kInterfaceClassRows[] = {
    {kInterfaceClassFieldName, eValueString, kNoTable, eStorageProject, 114, -1, -1, -1},
};
static_assert(AreRegistrableRows(kInterfaceClassRows));

// Two fields hand over at 100: kButtonFieldOldKind gives way to kButtonFieldCommandKind, and
// kButtonField387 to kButtonFieldIncludeCurrentCharacter. kButtonFieldKind runs from 23 and
// overlaps both sides, so a project at 50 is in range of the old kind and the kind, one at 120 of
// the kind and the command kind. kButtonFieldGroupButtons links back to kTableButtons, so code
// that follows it meets further button records with the same fields.
constexpr TFieldRow kButtonRows[] = {
    {kButtonFieldOldKind, eValueInt, kNoTable, eStorageProject, -1, 100, -1, -1},
    {kButtonFieldFirstSprite, eValueLink, kNoTable, eStorageProject, 25, -1, -1, -1},
    {kButtonFieldSecondSprite, eValueLink, kNoTable, eStorageProject, 25, -1, -1, -1},
    {kButtonFieldCursor, eValueLink, kNoTable, eStorageProject, 15, -1, -1, -1},
    {kButtonFieldNameText, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kButtonFieldConnectingText, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kButtonFieldKind, eValueInt, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kButtonFieldCommandKind, eValueInt, kNoTable, eStorageProject, 100, -1, -1, -1},
    {kButtonFieldUseOn, eValueInt, kNoTable, eStorageProject, 24, -1, -1, -1},
    {kButtonField387, eValueBool, kNoTable, eStorageProject, 40, 100, -1, -1},
    {kButtonFieldIncludeCurrentCharacter, eValueBool, kNoTable, eStorageProject, 100, -1, -1, -1},
    {kButtonFieldPolygons, eValuePointList, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kButtonFieldActions, eValueLinkList, kTableActions, eStorageProject, 41, -1, -1, -1},
    {kButtonFieldCondition, eValueLink, kNoTable, eStorageProject, 43, -1, -1, -1},
    {kButtonFieldNegateCondition, eValueBool, kNoTable, eStorageProject, 43, -1, -1, -1},
    {kButtonFieldAnimation, eValueLink, kNoTable, eStorageProject, 43, -1, -1, -1},
    {kButtonFieldAnimations, eValueLinkList, kTableAnimations, eStorageProject, 43, -1, -1, -1},
    {kButtonFieldDragItem, eValueBool, kNoTable, eStorageProject, 53, -1, -1, -1},
    {kButtonFieldGroupButtons, eValueLinkList, kTableButtons, eStorageProject, 60, -1, -1, -1},
};
static_assert(AreRegistrableRows(kButtonRows));

// A dialog holds nothing but the list of its parts. Since kDialogPartFieldSubDialog leads from a
// part back to kTableDialogs, the two tables can form a loop, and a walk through parts and
// sub-dialogs can arrive at a dialog it has already visited.
constexpr TFieldRow kDialogRows[] = {
    {kDialogFieldParts, eValueLinkList, kTableDialogParts, eStorageProject, 1, -1, -1, -1},
};
static_assert(AreRegistrableRows(kDialogRows));

// kDialogPartFieldAvailable is the one row stored in savegames, from 23 on; the rest of a part
// comes from the project alone. kDialogPartField219 and kDialogPartFieldNegateCondition meet at
// 100: a project at 60 falls in the range of the first, one at 120 in that of the second. Links to
// actions and dialogs name their table, while those to texts and conditions carry kNoTable.
constexpr TFieldRow kDialogPartRows[] = {
    {kDialogPartFieldCondition, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kDialogPartField219, eValueBool, kNoTable, eStorageProject, 10, 100, -1, -1},
    {kDialogPartFieldNegateCondition, eValueBool, kNoTable, eStorageProject, 100, -1, -1, -1},
    {kDialogPartFieldText, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kDialogPartFieldAction, eValueLink, kTableActions, eStorageProject, 1, -1, -1, -1},
    {kDialogPartFieldSecondAction, eValueLink, kTableActions, eStorageProject, 104, -1, -1, -1},
    {kDialogPartFieldAnswerText, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kDialogPartFieldReturnTo, eValueInt, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kDialogPartFieldOnce, eValueBool, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kDialogPartFieldSubDialog, eValueLink, kTableDialogs, eStorageProject, 23, -1, -1, -1},
    {kDialogPartFieldAlternativeText, eValueLink, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kDialogPartFieldSayAlternative, eValueBool, kNoTable, eStorageProject, 41, -1, -1, -1},
    {kDialogPartFieldAvailable, eValueBool, kNoTable, eStorageSavegame, -1, -1, 23, -1},
};
static_assert(AreRegistrableRows(kDialogPartRows));

// A text record has no string of its own. It lists its language entries, and the wording sits in
// kTextLanguageRows, one step further on.
constexpr TFieldRow kTextRows[] = {
    {kTextFieldTextLanguages, eValueLinkList, kNoTable, eStorageProject, 23, -1, -1, -1},
};
static_assert(AreRegistrableRows(kTextRows));

// These rows start at 1, yet their table starts at 23, so the table sets the effective lower
// bound: a project at 10 is inside the row ranges but has no such table. Wording and speech path
// share one record with the link to the language, which keeps the two in step for each language.
constexpr TFieldRow kTextLanguageRows[] = {
    {kTextLanguageFieldText, eValueString, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kTextLanguageFieldSpeech, eValuePath, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kTextLanguageFieldLanguage, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
};
static_assert(AreRegistrableRows(kTextLanguageRows));

// The bounds show how the record grew: a project at 50 is in range of the picture, rectangles,
// alphabet, spacing and line spacing, but not of the space width, line wrapping and width limit
// (from 100) or the kerning (from 138). Code that reads fonts from older projects therefore has to
// cope without the later fields. Kerning is held as a string, not as a list of numbers.
constexpr TFieldRow kFontRows[] = {
    {kFontFieldPicture, eValueSprite, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kFontFieldRects, eValueRectList, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kFontFieldAlphabet, eValueString, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kFontFieldSpacing, eValueInt, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kFontFieldLineSpacing, eValueInt, kNoTable, eStorageProject, 42, -1, -1, -1},
    {kFontFieldSpaceWidth, eValueInt, kNoTable, eStorageProject, 100, -1, -1, -1},
    {kFontFieldWrapLines, eValueBool, kNoTable, eStorageProject, 100, -1, -1, -1},
    {kFontFieldMaxLineWidth, eValueInt, kNoTable, eStorageProject, 100, -1, -1, -1},
    {kFontFieldKerning, eValueString, kNoTable, eStorageProject, 138, -1, -1, -1},
};
static_assert(AreRegistrableRows(kFontRows));

// Sprite lists end at 99, where the two animation links begin, while the hot spot runs on to 100.
// The table itself is open from 15 but its earliest rows from 18, so a project at 16 can hold
// cursor records with none of these fields.
constexpr TFieldRow kCursorRows[] = {
    {kCursorField240, eValueSpriteList, kNoTable, eStorageProject, 18, 99, -1, -1},
    {kCursorField241, eValueSpriteList, kNoTable, eStorageProject, 18, 99, -1, -1},
    {kCursorFieldFirstAnimation, eValueLink, kNoTable, eStorageProject, 99, -1, -1, -1},
    {kCursorFieldSecondAnimation, eValueLink, kNoTable, eStorageProject, 99, -1, -1, -1},
    {kCursorFieldHotSpot, eValuePoint, kNoTable, eStorageProject, 18, 100, -1, -1},
};
static_assert(AreRegistrableRows(kCursorRows));

// Both rows carry 48 as the point of change. A project at 30 links a set straight to kTableTexts;
// one at 60 goes through kTableCommentSetEntries, whose records put a command beside each text.
// Shifting one bound without the other would open a gap or an overlap between the two forms.
constexpr TFieldRow kCommentSetRows[] = {
    {kCommentSetFieldOldTexts, eValueLinkList, kTableTexts, eStorageProject, -1, 48, -1, -1},
    {kCommentSetFieldEntries, eValueLinkList, kTableCommentSetEntries, eStorageProject, 48, -1, -1, -1},
};
static_assert(AreRegistrableRows(kCommentSetRows));

// Neither link names its table, so the row type alone does not tell a reader of the schema what
// kind of record is meant.
constexpr TFieldRow kCommentSetEntryRows[] = {
    {kCommentSetEntryFieldText, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kCommentSetEntryFieldCommand, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
};
static_assert(AreRegistrableRows(kCommentSetEntryRows));

// The bar picture starts at 99, later than the other three rows, whose bound of 1 is narrowed to
// 26 by the table. A project at 60 therefore has a bar mode but no bar sprite.
constexpr TFieldRow kLoadingRows[] = {
    {kLoadingFieldMusic, eValuePath, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kLoadingFieldBackground, eValueSprite, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kLoadingFieldBar, eValueSprite, kNoTable, eStorageProject, 99, -1, -1, -1},
    {kLoadingFieldBarMode, eValueBool, kNoTable, eStorageProject, 1, -1, -1, -1},
};
static_assert(AreRegistrableRows(kLoadingRows));

// The table has no lower bound but its single field starts at 18, so a sprite record from an older
// project comes without a picture here.
constexpr TFieldRow kSpriteRows[] = {
    {kSpriteFieldSprite, eValueSprite, kNoTable, eStorageProject, 18, -1, -1, -1},
};
static_assert(AreRegistrableRows(kSpriteRows));

// All rows are savegame storage, as these records describe texts in progress rather than project
// content. The owner has two ids with separate ranges: a savegame at 120 falls under
// kActiveTextFieldOldOwner, one at 130 under kActiveTextFieldOwner. Code that wants the owner from
// older savegames has to look at the old id as well.
constexpr TFieldRow kActiveTextRows[] = {
    {kActiveTextFieldText, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveTextFieldRemaining, eValueString, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveTextFieldPart, eValueString, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveTextFieldPosition, eValuePoint, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveTextFieldDuration, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveTextFieldElapsed, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveTextFieldFont, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveTextFieldBackground, eValueBool, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveTextFieldOldOwner, eValueLink, kNoTable, eStorageSavegame, -1, -1, -1, 124},
    {kActiveTextFieldActive, eValueBool, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveTextFieldWaitingForSpeech, eValueBool, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveTextFieldOwner, eValueLink, kNoTable, eStorageSavegame, -1, -1, 125, -1},
};
static_assert(AreRegistrableRows(kActiveTextRows));

}  // namespace

// The description is made on the first call and the same object is returned from then on, so
// callers may keep the reference and see what the setup function later puts into it. The language
// lets one thread alone run the initialisation. The static is a reference, so no destructor runs
// for it at program exit. The getters below work the same way.
TTableDescription& GetInterfacesTableDescription() {
  // The four version numbers follow the column order of the rows: projects from 1, savegames from
  // 100, the latter equal to the lowest savegame bound in kInterfaceRows.
  static TTableDescription& description =
      MakeLastingTableDescription(137, kTableInterfaces, eStorageBoth, 1, -1, 100, -1);
  return description;
}

TTableDescription& GetInterfaceClassesTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(658, kTableInterfaceClasses, eStorageProject, 114, -1, -1, -1);
  return description;
}

// Buttons are project-only, unlike the interfaces that own them.
TTableDescription& GetButtonsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(152, kTableButtons, eStorageProject, -1, -1, -1, -1);
  return description;
}

TTableDescription& GetDialogsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(201, kTableDialogs, eStorageProject, -1, -1, -1, -1);
  return description;
}

// Storage has to cover both kinds of file because of kDialogPartFieldAvailable; the parent table
// of dialogs can stay project-only, having no changing field.
TTableDescription& GetDialogPartsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(203, kTableDialogParts, eStorageBoth, -1, -1, -1, -1);
  return description;
}

TTableDescription& GetTextsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(209, kTableTexts, eStorageProject, -1, -1, -1, -1);
  return description;
}

TTableDescription& GetTextLanguagesTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(255, kTableTextLanguages, eStorageProject, 23, -1, -1, -1);
  return description;
}

// No row array belongs to this table; its setup passes an empty list.
TTableDescription& GetLanguagesTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(261, kTableLanguages, eStorageProject, 23, -1, -1, -1);
  return description;
}

TTableDescription& GetFontsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(141, kTableFonts, eStorageProject, -1, -1, -1, -1);
  return description;
}

TTableDescription& GetCursorsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(226, kTableCursors, eStorageProject, 15, -1, -1, -1);
  return description;
}

TTableDescription& GetCommentSetsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(263, kTableCommentSets, eStorageProject, 23, -1, -1, -1);
  return description;
}

// The bound 48 matches the row in kCommentSetRows that first links to this table.
TTableDescription& GetCommentSetEntriesTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(558, kTableCommentSetEntries, eStorageProject, 48, -1, -1, -1);
  return description;
}

TTableDescription& GetLoadingsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(352, kTableLoadings, eStorageProject, 26, -1, -1, -1);
  return description;
}

TTableDescription& GetSpritesTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(207, kTableSprites, eStorageProject, -1, -1, -1, -1);
  return description;
}

// The one description here with savegame storage alone.
TTableDescription& GetActiveTextsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(531, kTableActiveTexts, eStorageSavegame, -1, -1, -1, -1);
  return description;
}

// Must run for the description to receive its fields, as the getter by itself supplies only the
// table's number, id, storage and ranges. Both versions are plain int32_t, so exchanging them
// would still compile.
void SetupInterfacesTableDescription(int32_t fileVersion, int32_t currentVersion) {
  // Of the two record callbacks at the end, the second is a real one just for tables stored in
  // both kinds of file: interfaces, dialog parts, scenes and objects. Tables with no need of a
  // callback pass IgnoreRecord in its place. A table that changes to eStorageBoth should have its
  // second callback looked at too.
  SetupTableSchema(GetInterfacesTableDescription(), fileVersion, currentVersion, kInterfaceRows, InitNewInterface,
                   ResetInterfaceState);
}

void SetupInterfaceClassesTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetInterfaceClassesTableDescription(), fileVersion, currentVersion, kInterfaceClassRows,
                   IgnoreRecord, IgnoreRecord);
}

void SetupButtonsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetButtonsTableDescription(), fileVersion, currentVersion, kButtonRows, InitNewButton, IgnoreRecord);
}

void SetupDialogsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetDialogsTableDescription(), fileVersion, currentVersion, kDialogRows, IgnoreRecord, IgnoreRecord);
}

// Dialog parts need both callbacks, since they mix project content with a savegame field.
void SetupDialogPartsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetDialogPartsTableDescription(), fileVersion, currentVersion, kDialogPartRows, InitNewDialogPart,
                   ResetDialogPartState);
}

void SetupTextsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetTextsTableDescription(), fileVersion, currentVersion, kTextRows, InitNewText, IgnoreRecord);
  // The getter returns the object that was just set up, so the callback lands on the same
  // description. Texts need it because kTextRows offers no string that could serve as a name.
  GetTextsTableDescription().SetDisplayNameCallback(GetTextDisplayName);
}

void SetupTextLanguagesTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetTextLanguagesTableDescription(), fileVersion, currentVersion, kTextLanguageRows, IgnoreRecord,
                   IgnoreRecord);
}

void SetupLanguagesTableDescription(int32_t fileVersion, int32_t currentVersion) {
  // The empty braces stand for a table without fields of its own; records of it still exist and
  // can be linked to, as kTextLanguageFieldLanguage does.
  SetupTableSchema(GetLanguagesTableDescription(), fileVersion, currentVersion, {}, IgnoreRecord, IgnoreRecord);
  // Here the default name is supplied by a callback, not the display name as for texts.
  GetLanguagesTableDescription().SetDefaultNameCallback(GetLanguageDefaultName);
}

void SetupFontsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetFontsTableDescription(), fileVersion, currentVersion, kFontRows, InitNewFont, IgnoreRecord);
}

void SetupCursorsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetCursorsTableDescription(), fileVersion, currentVersion, kCursorRows, InitNewCursor, IgnoreRecord);
}

void SetupCommentSetsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetCommentSetsTableDescription(), fileVersion, currentVersion, kCommentSetRows, IgnoreRecord,
                   IgnoreRecord);
}

// New entries get an initialising callback although new comment sets do not, so defaults for a
// text and command pair belong with the entry.
void SetupCommentSetEntriesTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetCommentSetEntriesTableDescription(), fileVersion, currentVersion, kCommentSetEntryRows,
                   InitNewCommentSetEntry, IgnoreRecord);
}

void SetupLoadingsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetLoadingsTableDescription(), fileVersion, currentVersion, kLoadingRows, IgnoreRecord,
                   IgnoreRecord);
}

void SetupSpritesTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetSpritesTableDescription(), fileVersion, currentVersion, kSpriteRows, IgnoreRecord, IgnoreRecord);
}

// The second callback stays IgnoreRecord even though the table is savegame data, as there is no
// project part to return to.
void SetupActiveTextsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetActiveTextsTableDescription(), fileVersion, currentVersion, kActiveTextRows, InitNewActiveText,
                   IgnoreRecord);
}
