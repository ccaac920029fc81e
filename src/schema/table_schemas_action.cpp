// Schemas of the game's logic: actions, conditions, values, scripts and their run-time rows.
#include "schema/field_ids.h"
#include "schema/field_row.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"

namespace {

// Each row: field, value type, linked table, storage, project versions from and
// until, savegame versions from and until (-1: open).

constexpr TFieldRow kActionRows[] = {
    {kActionFieldExecutionType, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kActionFieldObject, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kActionFieldCommand, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kActionFieldParts, eValueLinkList, kTableActionParts, eStorageProject, 1, -1, -1, -1},
};
// Checked while compiling, so a row that cannot be registered breaks the build instead of the
// loading of a project.
static_assert(AreRegistrableRows(kActionRows));

constexpr TFieldRow kActionPartRows[] = {
    {kActionPartFieldCommand, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kActionPartFieldObject1, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kActionPartFieldPath, eValuePath, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kActionPartFieldInt1, eValueInt, kNoTable, eStorageProject, 19, -1, -1, -1},
    {kActionPartFieldObject2, eValueLink, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kActionPartFieldInt2, eValueInt, kNoTable, eStorageProject, 23, -1, -1, -1},
    {kActionPartFieldInt3, eValueInt, kNoTable, eStorageProject, 99, -1, -1, -1},
    {kActionPartFieldString, eValueString, kNoTable, eStorageProject, 100, -1, -1, -1},
};
// The fields came in with different project versions: kActionPartFieldInt1 starts at 19,
// kActionPartFieldObject2 and kActionPartFieldInt2 at 23, kActionPartFieldInt3 at 99 and
// kActionPartFieldString at 100. A project of version 20 therefore has the first four rows only.
static_assert(AreRegistrableRows(kActionPartRows));

constexpr TFieldRow kConditionRows[] = {
    {kConditionFieldPlain, eValueBool, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kConditionFieldValue, eValueBool, kNoTable, eStorageBoth, 1, -1, -1, -1},
    {kConditionFieldNegate, eValueBool, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kConditionFieldNegateFirst, eValueBool, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kConditionFieldNegateSecond, eValueBool, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kConditionFieldOperation, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kConditionFieldFirst, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kConditionFieldSecond, eValueLink, kNoTable, eStorageProject, 1, -1, -1, -1},
};
// kConditionFieldValue is the only row stored in savegames as well; how a condition is built up
// and negated comes from the project alone.
static_assert(AreRegistrableRows(kConditionRows));

constexpr TFieldRow kValueRows[] = {
    {kValueFieldValue, eValueInt, kNoTable, eStorageBoth, 1, -1, 43, -1},
    {kValueFieldRandom, eValueBool, kNoTable, eStorageProject, 25, -1, -1, -1},
    {kValueFieldMin, eValueInt, kNoTable, eStorageProject, 25, -1, -1, -1},
    {kValueFieldMax, eValueInt, kNoTable, eStorageProject, 25, -1, -1, -1},
    {kValueFieldString, eValueString, kNoTable, eStorageBoth, 100, -1, 100, -1},
    {kValueField376, eValueInt, kNoTable, eStorageSavegame, -1, -1, 37, 43},
};
// The number in kValueFieldValue is in projects from version 1 but in savegames only from 43.
// kValueField376 exists only in savegames, and its range from 37 ends at 43, where the other
// begins.
static_assert(AreRegistrableRows(kValueRows));

constexpr TFieldRow kScriptRows[] = {
    {kScriptFieldText, eValueString, kNoTable, eStorageProject, 1, -1, -1, -1},
    {kScriptFieldType, eValueInt, kNoTable, eStorageProject, 1, -1, -1, -1},
};
// The rows are open from version 1 although the description in GetScriptsTableDescription is made
// with 100, so the rows alone do not show since when there are scripts.
static_assert(AreRegistrableRows(kScriptRows));

constexpr TFieldRow kActiveActionRows[] = {
    {kActiveActionFieldAction, eValueLink, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveActionFieldPartStarted, eValueBool, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveActionFieldPartIndex, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveActionFieldSkipDepth, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveActionFieldWaiting, eValueBool, kNoTable, eStorageSavegame, 1, -1, -1, -1},
    {kActiveActionFieldElapsed, eValueInt, kNoTable, eStorageSavegame, 1, -1, -1, -1},
};
// These rows describe the progress of a running action, so they are stored in savegames only and a
// project file holds none of them.
static_assert(AreRegistrableRows(kActiveActionRows));

constexpr TFieldRow kScriptVariableRows[] = {
    {kScriptVariableFieldValueType, eValueInt, kNoTable, eStorageSavegame, -1, -1, 133, -1},
    {kScriptVariableFieldKeyType, eValueInt, kNoTable, eStorageSavegame, -1, -1, 133, -1},
    {kScriptVariableFieldValue, eValueString, kNoTable, eStorageSavegame, -1, -1, 133, -1},
    {kScriptVariableFieldGlobal, eValueBool, kNoTable, eStorageSavegame, -1, -1, 133, -1},
    {kScriptVariableFieldChildren, eValueLinkList, kNoTable, eStorageSavegame, -1, -1, 133, -1},
};
// Every row starts at savegame version 133, the number that the description is made with too. The
// children link to no fixed table, unlike the parts of an action, which name kTableActionParts.
static_assert(AreRegistrableRows(kScriptVariableRows));

}  // namespace

// The static reference is bound on the first call, and later calls return the same object. The
// description has no fields yet at that point; they come from SetupActionsTableDescription, which
// may run many times on this one object.
TTableDescription& GetActionsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(158, kTableActions, eStorageProject, -1, -1, -1, -1);
  return description;
}

// Must keep returning one object, since SetupActionPartsTableDescription calls it twice and
// expects the fields and the display name callback to land in the same description.
TTableDescription& GetActionPartsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(178, kTableActionParts, eStorageProject, -1, -1, -1, -1);
  return description;
}

// Made for both kinds of storage, as kConditionFieldValue has to reach savegames; with project
// storage alone, that row would not fit its table.
TTableDescription& GetConditionsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(192, kTableConditions, eStorageBoth, -1, -1, -1, -1);
  return description;
}

// Made with 24, while the random, minimum and maximum rows start at 25, so a project of version 24
// has values without them.
TTableDescription& GetValuesTableDescription() {
  static TTableDescription& description = MakeLastingTableDescription(327, kTableValues, eStorageBoth, 24, -1, -1, -1);
  return description;
}

// Shares its table id with the description of the script variables; the two differ in their first
// number, 650 here and 693 there, and in their storage.
TTableDescription& GetScriptsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(650, kTableScripts, eStorageProject, 100, -1, -1, -1);
  return description;
}

// For savegames only, in line with its rows, all of which use eStorageSavegame.
TTableDescription& GetActiveActionsTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(533, kTableActiveActions, eStorageSavegame, -1, -1, -1, -1);
  return description;
}

// Carries the table id of Scripts, not its own: its fields are entered in the
// field index under table 30. Lookups on its rows still find them because
// every lookup also checks the field id.
TTableDescription& GetScriptVariablesTableDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(693, kTableScripts, eStorageSavegame, -1, -1, 133, -1);
  return description;
}

// Hands the rows and two record callbacks to SetupTableSchema. IgnoreRecord fills a callback place
// for which the table has no work of its own.
void SetupActionsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetActionsTableDescription(), fileVersion, currentVersion, kActionRows, InitNewAction, IgnoreRecord);
}

void SetupActionPartsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetActionPartsTableDescription(), fileVersion, currentVersion, kActionPartRows, InitNewActionPart,
                   IgnoreRecord);
  // Set after SetupTableSchema, because a setup resets the description first, and repeated with
  // every setup for the same reason. It is the only table here with a display name callback.
  GetActionPartsTableDescription().SetDisplayNameCallback(GetActionPartDisplayName);
}

// The same rows serve every version: both version numbers are passed on, and the ranges in the
// rows decide which fields a given file has.
void SetupConditionsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetConditionsTableDescription(), fileVersion, currentVersion, kConditionRows, InitNewCondition,
                   IgnoreRecord);
}

// Neither callback place has work to do for values, so IgnoreRecord stands in both.
void SetupValuesTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetValuesTableDescription(), fileVersion, currentVersion, kValueRows, IgnoreRecord, IgnoreRecord);
}

void SetupScriptsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetScriptsTableDescription(), fileVersion, currentVersion, kScriptRows, InitNewScript, IgnoreRecord);
}

// Uses a callback of its own, InitNewActiveAction, although its rows live only in savegames; the
// script variables, stored the same way, need none.
void SetupActiveActionsTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetActiveActionsTableDescription(), fileVersion, currentVersion, kActiveActionRows,
                   InitNewActiveAction, IgnoreRecord);
}

// Fills the description that carries the table id of Scripts. Its rows must therefore use field
// ids that differ from those in kScriptRows, or lookups under table 30 could not tell the two
// apart.
void SetupScriptVariablesTableDescription(int32_t fileVersion, int32_t currentVersion) {
  SetupTableSchema(GetScriptVariablesTableDescription(), fileVersion, currentVersion, kScriptVariableRows, IgnoreRecord,
                   IgnoreRecord);
}
