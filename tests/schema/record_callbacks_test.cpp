/*
 * Checks what the record callbacks do when records are created and when a project is read. Most
 * tests build a new game, create records below the game record and compare the owned children and
 * start values with tables of expectations. The largest one has a case per game table and also
 * demands a silent log. The tests for reading first put other values into run-time fields, then
 * run the read callback directly or go through a saved file, and look at which values are reset. A
 * savegame load serves as the counterpart, where the saved values must survive.
 */
#include "schema/record_callbacks.h"

#include "data/data_group.h"
#include "data/geometry.h"
#include "data/memory_buffer.h"
#include "data/narravelle_object.h"
#include "data/table.h"
#include "data/table_description.h"
#include "data/value.h"
#include "data/xml_writer.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"
#include "support/container_bytes.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>
#include <wx/time.h>

namespace {

using TValue = std::variant<int32_t, bool, float, TPoint, std::string>;

// The type held in value picks the getter that ExpectValue uses, so a literal must have the type
// of the field: 0 reads an int, 0.0f a float, false a bool. Text is wrapped in std::string,
// because a bare literal can convert to bool in some library versions.
struct TExpectedValue {
  int32_t field;
  TValue value;
};

// Expects count records of one table as children in one link or link list field.
struct TOwnedChildren {
  int32_t field;
  int32_t table;
  size_t count;
};

// One step from a record to a new child record.
struct TStep {
  // The table of the new record; field below belongs to its parent and says where the child is
  // attached.
  int32_t table;
  int32_t field;
};

// Copies the bits so that floats can be compared exactly. Unlike the equality of floats, this
// tells 0.0 from -0.0 and lets a NaN equal itself; 1.0f gives 0x3F800000.
uint32_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Creates the records of path one below the other, starting at the game
// record, and returns the last one.
TNarravelleObject CreatePath(TNarravelleGame& game, const std::vector<TStep>& path) {
  // An empty path returns the game record itself, which the cases for its direct children rely on.
  TNarravelleObject record = game.GetGameObject();
  for (const TStep& step : path) {
    // The record of the previous step is passed as parent before the variable takes the new child.
    record = game.CreateObject(step.table, record, step.field);
  }
  return record;
}

// Tries the alternatives of the variant one after another and names the table and field on
// failure. Expectations here do not stop the test, so one run reports several wrong fields.
void ExpectValue(const TNarravelleObject& record, const TExpectedValue& expected, const char* table) {
  const int32_t field = expected.field;
  if (const auto* i = std::get_if<int32_t>(&expected.value)) {
    EXPECT_EQ(record.GetInt(field), *i) << table << " field " << field;
  } else if (const auto* b = std::get_if<bool>(&expected.value)) {
    EXPECT_EQ(record.GetBool(field), *b) << table << " field " << field;
  } else if (const auto* f = std::get_if<float>(&expected.value)) {
    // Compared by bits, so a start value that is off in the last place fails as well.
    EXPECT_EQ(FloatBits(record.GetFloat(field)), FloatBits(*f)) << table << " field " << field;
  } else if (const auto* p = std::get_if<TPoint>(&expected.value)) {
    EXPECT_EQ(record.GetPoint(field), *p) << table << " field " << field;
  } else {
    // The string is the one alternative left here. A type added to TValue needs its own branch
    // above, or std::get throws.
    EXPECT_EQ(record.GetString(field), wxString(std::get<std::string>(expected.value))) << table << " field " << field;
  }
}

// The records that record owns in field, whether it is a link or a link list.
std::vector<TNarravelleObject> OwnedChildren(const TNarravelleObject& record, int32_t field) {
  // Collects the targets of the field first, in stored order for a list, and then drops those that
  // are linked but owned elsewhere. Callers that compare by position depend on that order.
  std::vector<TNarravelleObject> targets;
  if (record.GetFieldType(field) == eValueLink) {
    TNarravelleObject target = record.GetLinkedObject(field);
    // An unset link counts as no child.
    if (!target.IsEmpty()) {
      targets.push_back(target);
    }
  } else {
    TObjectList list;
    record.GetLinkedObjects(field, kSortStored, list);
    for (const auto& target : list) {
      targets.emplace_back(target.get());
    }
  }
  std::vector<TNarravelleObject> owned;
  for (const TNarravelleObject& target : targets) {
    // Both the parent and the parent's field must match. A new character links its outfit in
    // kCharacterFieldOutfit but owns it in kCharacterFieldOutfits, so the first field yields no
    // children and the second yields one.
    if (target.GetParentId() == record.GetId() && target.GetParentFieldId() == field) {
      owned.push_back(target);
    }
  }
  return owned;
}

// Writes the container as a project or savegame document to path.
void SaveTo(TNarravelle& container, bool savegame, const std::string& path) {
  // The assertion below returns from this helper alone, not from the calling test. After a failed
  // save nothing is written, and the caller notices when it loads the path.
  TXMLStringWriter writer;
  ASSERT_TRUE(container.Save(savegame, writer, nullptr));
  const TMemoryBuffer& buffer = writer.GetBuffer();
  WriteFileBytes(path, TBytes(buffer.GetData(), buffer.GetData() + buffer.GetLength()));
}

// A field-change handler that records the fields it hears about.
class TFieldRecorder : public TEventHandlerInterface {
 public:
  void OnFieldChanged(int32_t /*eventType*/, int32_t fieldId, TNarravelleObject* /*related*/) override {
    fields.push_back(fieldId);
  }
  // Field ids in the order of the notifications, with repeats kept, so that a test can compare
  // order and number at once.
  std::vector<int32_t> fields;
};

// One table's creation test. The members fall into where the record is made, which children it
// must own and which values it must start with.
struct TCreateCase {
  const char* name;
  int32_t table;
  // The parent's path from the game record; with parentField -1 the record
  // is a run-time row made for a record of dataTable instead.
  std::vector<TStep> parentPath;
  // The parent's field that receives the record, or -1 for a record made through
  // CreateSaveGameObject without a parent.
  int32_t parentField;
  // Complete by intention of the check: a link field of the table that is missing here must own
  // nothing.
  std::vector<TOwnedChildren> owned;
  // Checked as listed; a field without an entry is not compared.
  std::vector<TExpectedValue> values;
  // With -1 the run-time row is made for an empty data record, as for ScriptVariables and Models.
  int32_t dataTable = -1;
};

// Lists the expected result of creation for the game tables, one case each. A change to a start
// value or an owned child in the callbacks has to be repeated here.
std::vector<TCreateCase> CreateCases() {
  // Shared steps for the parent paths. An object, for example, is reached through scene and then
  // object, since its field belongs to the scene's table.
  const TStep scene{kTableScenes, kGameFieldScenes};
  const TStep object{kTableObjects, kSceneFieldObjects};
  const TStep character{kTableCharacters, kGameFieldCharacters};
  const TStep interface { kTableInterfaces, kGameFieldInterfaces };
  // The members follow the order in TCreateCase: name, table, parent path, parent field, owned
  // children, values and, for run-time rows, the data table. Empty braces for the children still
  // demand that none exist, whereas empty braces for the values check no value.
  return {
      {"Characters",
       kTableCharacters,
       {},
       kGameFieldCharacters,
       {{kCharacterFieldNameText, kTableTexts, 1}, {kCharacterFieldOutfits, kTableOutfits, 1}},
       {{kCharacterFieldScaling, true},
        {kCharacterFieldScaleFactor, 100},
        {kCharacterFieldDialogLineSpacing, 10},
        {kCharacterFieldInteractionPoint, TPoint(-1, -1)}}},
      {"Interfaces",
       kTableInterfaces,
       {},
       kGameFieldInterfaces,
       {},
       {{kInterfaceFieldDisplacement, 1}, {kInterfaceFieldScrollStep, 1}, {kInterfaceFieldShown, true}}},
      {"Buttons",
       kTableButtons,
       {interface},
       kInterfaceFieldButtons,
       {{kButtonFieldNameText, kTableTexts, 1},
        {kButtonFieldFirstSprite, kTableSprites, 1},
        {kButtonFieldSecondSprite, kTableSprites, 1}},
       {{kButtonFieldKind, 0}, {kButtonFieldCommandKind, 0}, {kButtonFieldUseOn, 2}, {kButtonFieldDragItem, false}}},
      {"Fonts",
       kTableFonts,
       {},
       kGameFieldFonts,
       {},
       {{kFontFieldAlphabet, std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")},
        {kFontFieldSpacing, -4},
        {kFontFieldLineSpacing, 3},
        {kFontFieldSpaceWidth, 10},
        {kFontFieldWrapLines, false},
        {kFontFieldMaxLineWidth, 100}}},
      {"Scenes",
       kTableScenes,
       {},
       kGameFieldScenes,
       {{kSceneFieldNameText, kTableTexts, 1}},
       {{kSceneFieldBorderScrolling, false},
        {kSceneFieldMusicVolume, 100},
        {kSceneFieldMusicBalance, 0},
        {kSceneFieldSavegamePagingStep, 1}}},
      {"Points", kTablePoints, {scene, {kTableWaySystems, kSceneFieldWaySystems}}, kWaySystemFieldPoints, {}, {}},
      {"Objects",
       kTableObjects,
       {scene},
       kSceneFieldObjects,
       {{kObjectFieldNameText, kTableTexts, 1}, {kObjectFieldSprite, kTableSprites, 1}},
       {{kObjectFieldScrollFactorX, 100}, {kObjectFieldScrollFactorY, 100}}},
      {"Actions", kTableActions, {scene, object}, kObjectFieldActions, {}, {{kActionFieldExecutionType, 6}}},
      {"ActionParts",
       kTableActionParts,
       {scene, object, {kTableActions, kObjectFieldActions}},
       kActionFieldParts,
       {},
       {{kActionPartFieldCommand, 0}, {kActionPartFieldInt2, 0}, {kActionPartFieldInt3, 0}, {kActionPartFieldInt1, 0}}},
      {"Animations",
       kTableAnimations,
       {scene, object},
       kObjectFieldAnimations,
       {},
       {{kAnimationFieldPosition, TPoint(0, 0)},
        {kAnimationFieldFrameDelay, 20},
        {kAnimationFieldLoops, 1},
        {kAnimationFieldReplayMode, 0}}},
      {"Conditions",
       kTableConditions,
       {scene},
       kSceneFieldConditions,
       {},
       {{kConditionFieldPlain, true}, {kConditionFieldOperation, 0}}},
      {"Dialogs", kTableDialogs, {character}, kCharacterFieldDialogs, {}, {}},
      {"DialogParts",
       kTableDialogParts,
       {character, {kTableDialogs, kCharacterFieldDialogs}},
       kDialogFieldParts,
       {{kDialogPartFieldText, kTableTexts, 1},
        {kDialogPartFieldAnswerText, kTableTexts, 1},
        {kDialogPartFieldAlternativeText, kTableTexts, 1}},
       {{kDialogPartFieldReturnTo, 0}}},
      {"Sprites", kTableSprites, {interface, {kTableButtons, kInterfaceFieldButtons}}, kButtonFieldFirstSprite, {}, {}},
      {"Texts", kTableTexts, {scene}, kSceneFieldNameText, {{kTextFieldTextLanguages, kTableTextLanguages, 1}}, {}},
      {"Cursors",
       kTableCursors,
       {},
       kGameFieldCursors,
       {{kCursorFieldFirstAnimation, kTableAnimations, 1}, {kCursorFieldSecondAnimation, kTableAnimations, 1}},
       {}},
      {"CommentSets", kTableCommentSets, {character}, kCharacterFieldCommentSets, {}, {}},
      {"Outfits",
       kTableOutfits,
       {character},
       kCharacterFieldOutfits,
       {{kOutfitFieldWalkAnimations, kTableAnimations, 4}, {kOutfitFieldStandingAnimations, kTableAnimations, 4}},
       {{kOutfitFieldWalkSpeed, 350},
        {kOutfitFieldCameraHeightOffset, 0},
        {kOutfitFieldCameraPitch, 0},
        {kOutfitFieldLightX, 1.0f},
        {kOutfitFieldLightY, 1.0f},
        {kOutfitFieldLightZ, 1.0f},
        {kOutfitFieldDiffuseColour, 10066318},
        {kOutfitFieldModelScale, 100},
        {kOutfitFieldShadow, true},
        {kOutfitFieldShadowTranslucency, 20},
        {kOutfitFieldToonShading, false},
        {kOutfitFieldToonLevels, 3},
        {kOutfitFieldContour, true},
        {kOutfitFieldContourColour, 0},
        {kOutfitFieldContourWidth, 20},
        {kOutfitFieldAmbientColour, 8355686}}},
      {"Languages", kTableLanguages, {}, kGameFieldLanguages, {}, {}},
      {"TextLanguages",
       kTableTextLanguages,
       {scene, {kTableTexts, kSceneFieldNameText}},
       kTextFieldTextLanguages,
       {},
       {}},
      {"Values", kTableValues, {scene}, kSceneFieldValues, {}, {}},
      {"Loadings", kTableLoadings, {}, kGameFieldLoading, {}, {}},
      {"Particles",
       kTableParticles,
       {{kTableParticleContainers, kGameFieldParticleContainers}},
       kParticleContainerFieldParticles,
       {},
       {{kParticleFieldBlendMode, 2},
        {kParticleFieldFrameColumns, 1},
        {kParticleFieldFrameRows, 1},
        {kParticleFieldKind, 1},
        {kParticleFieldSourceType, 1},
        {kParticleFieldBoxWidth, 1.0f},
        {kParticleFieldBoxHeight, 1.0f},
        {kParticleFieldBoxDepth, 0.0f},
        {kParticleFieldMaxParticles, 250},
        {kParticleFieldRate, 1.0f},
        {kParticleFieldSpreadA, 22},
        {kParticleFieldSpreadB, 22},
        {kParticleFieldStartSizeMin, 0.03f},
        {kParticleFieldStartSizeMax, 0.3f},
        {kParticleFieldSpeedMin, 0.01f},
        {kParticleFieldSpeedMax, 0.02f},
        {kParticleFieldLifeMin, 60},
        {kParticleFieldLifeMax, 60},
        {kParticleFieldStartColourMin, 0x7F7F7F},
        {kParticleFieldStartColourMax, 0xFFFFFF},
        {kParticleFieldDirectionTilt, 0},
        {kParticleFieldDirectionTurn, 0},
        {kParticleFieldColourCurveCount, 1},
        {kParticleFieldCurveColour1, 0},
        {kParticleFieldCurveColour2, 0},
        {kParticleFieldCurveColour3, 0},
        {kParticleFieldCurveColour4, 0},
        {kParticleFieldForceMode, 0},
        {kParticleFieldForceStrength, 0.0f},
        {kParticleFieldForceTilt, 0},
        {kParticleFieldForceTurn, 0},
        {kParticleFieldAttractorX, 0.0f},
        {kParticleFieldAttractorY, 0.0f},
        {kParticleFieldAttractorZ, 0.0f},
        {kParticleFieldDamping, 0.999f},
        {kParticleFieldLastFrame, -1},
        {kParticleFieldSourceX, 200},
        {kParticleFieldSourceY, 200}}},
      {"ParticleContainers",
       kTableParticleContainers,
       {},
       kGameFieldParticleContainers,
       {},
       {{kParticleContainerFieldPrewarmTime, 0},
        {kParticleContainerFieldCameraZ, -3.0f},
        {kParticleContainerFieldViewTangent, 0.6666667f}}},
      {"ActiveTexts", kTableActiveTexts, {}, -1, {}, {{kActiveTextFieldActive, false}}, kTableTexts},
      {"ActiveActions",
       kTableActiveActions,
       {},
       -1,
       {},
       {{kActiveActionFieldPartIndex, -1},
        {kActiveActionFieldSkipDepth, 0},
        {kActiveActionFieldWaiting, false},
        {kActiveActionFieldPartStarted, false}},
       kTableActions},
      {"ActiveAnimations",
       kTableActiveAnimations,
       {},
       -1,
       {},
       {{kActiveAnimationFieldBackwards, false},
        {kActiveAnimationFieldFrame, -1},
        {kActiveAnimationFieldPreloaded, false},
        {kActiveAnimationFieldActive, false},
        {kActiveAnimationFieldRandomFrameCount, 0},
        {kActiveAnimationFieldSize, -1},
        {kActiveAnimationFieldPause, 0},
        {kActiveAnimationFieldStartedOnRequest, false}},
       kTableAnimations},
      {"CommentSetEntries",
       kTableCommentSetEntries,
       {character, {kTableCommentSets, kCharacterFieldCommentSets}},
       kCommentSetFieldEntries,
       {{kCommentSetEntryFieldText, kTableTexts, 1}},
       {}},
      {"AnimationFrames",
       kTableAnimationFrames,
       {scene, object, {kTableAnimations, kObjectFieldAnimations}},
       kAnimationFieldFrameRecords,
       {},
       {{kAnimationFrameFieldVolume, 100}, {kAnimationFrameFieldBalance, 0}}},
      {"WaySystems", kTableWaySystems, {scene}, kSceneFieldWaySystems, {}, {}},
      {"Scripts", kTableScripts, {}, kGameFieldScripts, {}, {{kScriptFieldType, 0}}},
      {"InterfaceClasses", kTableInterfaceClasses, {}, kGameFieldInterfaceClasses, {}, {}},
      {"ActionAreas", kTableActionAreas, {scene}, kSceneFieldActionAreas, {}, {}},
      {"AreaActions",
       kTableAreaActions,
       {scene, {kTableActionAreas, kSceneFieldActionAreas}},
       kActionAreaFieldAreaActions,
       {{kAreaActionFieldAction, kTableActions, 1}},
       {}},
      {"ScriptVariables", kTableScriptVariables, {}, -1, {}, {}},
      {"Models", kTableModels, {}, -1, {}, {}},
  };
}

}  // namespace

// The strongest check of the field tables: every callback writes only fields
// its table has, so creating one record of each table logs nothing.
TEST(RecordCallbacks, EveryTableCreatesItsOwnedChildrenAndStartValues) {
  const std::vector<TCreateCase> cases = CreateCases();
  // Stops the test when a table is added without a case, so the list cannot silently fall behind
  // the schema.
  ASSERT_EQ(cases.size(), size_t(kGameTableCount));
  for (const TCreateCase& c : cases) {
    // A new game for each case keeps records of earlier cases out of the result. The capture
    // starts after the game is made, so it covers the creation of the parents and the record but
    // not that of the game.
    TNarravelleGame game;
    TLogCapture log;
    TNarravelleObject record;
    // Run-time rows have no parent. They are made for a data record instead, so an ActiveTexts row
    // first gets a text created without a parent.
    if (c.parentField == -1) {
      TNarravelleObject data;
      if (c.dataTable != -1) {
        data = game.CreateObject(c.dataTable, TNarravelleObject(), -1);
      }
      // If the case names no data table, data is still the empty record here.
      record = game.CreateSaveGameObject(c.table, data);
    } else {
      TNarravelleObject parent = CreatePath(game, c.parentPath);
      record = game.CreateObject(c.table, parent, c.parentField);
      EXPECT_EQ(record.GetParentId(), parent.GetId()) << c.name;
    }
    // The table description is dereferenced below, so an empty record has to end the test at this
    // point.
    ASSERT_FALSE(record.IsEmpty()) << c.name;
    EXPECT_EQ(record.GetId().tableId, c.table) << c.name;

    // Every link field of the table owns exactly what the case lists.
    const TTableDescription& description = *record.GetTableDescription();
    // Walks over the fields of the table and not over the expectations, so a child that a callback
    // creates in an unlisted field is found too.
    for (size_t i = 0; i < description.GetFieldCount(); ++i) {
      const TFieldDescription& field = description.GetFieldAt(i);
      // Other value types cannot hold children; their start values are checked separately below.
      if (field.GetValueType() != eValueLink && field.GetValueType() != eValueLinkList) {
        continue;
      }
      const int32_t fieldId = field.GetFieldId();
      const std::vector<TNarravelleObject> owned = OwnedChildren(record, fieldId);
      // Stays zero for a field without an entry. For a new character, the name text and outfit
      // list expect one child each, and its remaining link fields expect none.
      size_t expectedCount = 0;
      for (const TOwnedChildren& children : c.owned) {
        if (children.field == fieldId) {
          expectedCount = children.count;
          // The table of each child is compared along with the count, so one text in place of one
          // sprite does not pass.
          for (const TNarravelleObject& child : owned) {
            EXPECT_EQ(child.GetId().tableId, children.table) << c.name << " field " << fieldId;
          }
        }
      }
      EXPECT_EQ(owned.size(), expectedCount) << c.name << " field " << fieldId;
    }
    for (const TExpectedValue& value : c.values) {
      ExpectValue(record, value, c.name);
    }
    // GoogleTest evaluates the streamed message only when the expectation fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(log.Warnings().empty()) << c.name << ": " << log.Warnings().front();
    EXPECT_TRUE(log.Errors().empty()) << c.name << ": " << log.Errors().front();
  }
}

// Looks at the records and settings that a game has right after construction, before a test adds
// anything.
TEST(RecordCallbacks, NewProjectHasOneLanguageOneLoadingScreenAndFiveInterfaceClasses) {
  // Declared before the game, so that warnings during its construction are caught.
  TLogCapture log;
  TNarravelleGame game;
  const TNarravelleObject record = game.GetGameObject();

  EXPECT_EQ(game.GetObjectCount(kTableLanguages), 1);
  EXPECT_EQ(game.GetObjectCount(kTableLoadings), 1);
  EXPECT_EQ(game.GetObjectCount(kTableInterfaceClasses), 5);
  // Neither the language, the loading screen nor the interface classes bring a text with them.
  EXPECT_EQ(game.GetObjectCount(kTableTexts), 0);

  const std::vector<TNarravelleObject> languages = OwnedChildren(record, kGameFieldLanguages);
  ASSERT_EQ(languages.size(), 1u);
  // The list owns the language and the single link names the current one; both must lead to the
  // same record.
  EXPECT_EQ(record.GetLinkedObject(kGameFieldLanguage), languages[0]);
  const std::vector<TNarravelleObject> loadings = OwnedChildren(record, kGameFieldLoading);
  ASSERT_EQ(loadings.size(), 1u);
  EXPECT_EQ(loadings[0].GetId().tableId, kTableLoadings);

  // The expected names in ascending sort index, which is also the order in which the records must
  // be stored.
  const char* const classNames[] = {"MainInterface", "Inventory", "SecondaryInterface", "OptionsInterface",
                                    "Miscellaneous"};
  TObjectList classes;
  ASSERT_TRUE(record.GetSortedLinkedObjects(kGameFieldInterfaceClasses, classes));
  ASSERT_EQ(classes.size(), 5u);
  // Read in stored order, while classes above is in sort order. Comparing them position by
  // position shows that a new project has the two orders in agreement.
  const std::vector<TNarravelleObject> stored = OwnedChildren(record, kGameFieldInterfaceClasses);
  ASSERT_EQ(stored.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(classes[i].GetString(kInterfaceClassFieldName), classNames[i]);
    EXPECT_EQ(stored[i], classes[i]) << "stored order differs from sort order at " << i;
  }

  // Start values of the game record. The literal types matter here as in the table cases:
  // kGameFieldBlockClicksDuringAnimations is read as an int, kGameFieldHideInterfacesOnMenu as a
  // bool.
  const TExpectedValue values[] = {
      {kGameFieldResolution, TPoint(640, 480)},
      {kGameFieldSceneChangeDuration, 600},
      {kGameFieldSceneChangeEffect, 3},
      {kGameFieldScrollSpeed, 300},
      {kGameFieldHoldTime, 600},
      {kGameFieldTextureFilterMin, 0},
      {kGameFieldTextureFilterMag, 0},
      {kGameFieldSetStdCommand, 2},
      {kGameFieldRightClickBehaviour, 0},
      {kGameFieldDoubleClickBehaviour, 0},
      {kGameFieldHoldReleaseBehaviour, 0},
      {kGameFieldHoldBehaviour, 0},
      {kGameFieldLeftClickBehaviour, 0},
      {kGameFieldSkipTextWhileCursorHidden, false},
      {kGameFieldActionTextMode, 1},
      {kGameFieldSContainerCount, 0},
      {kGameFieldCContainerCount, 0},
      {kGameFieldIContainerCount, 0},
      {kGameFieldOContainerCount, 0},
      {kGameFieldVideoCount, 2},
      {kGameFieldPlainTextAlignment, 0},
      {kGameFieldSpeechTextAlignment, 2},
      {kGameFieldKeepCharactersDuringMenu, true},
      {kGameFieldBlockClicksDuringAnimations, 0},
      {kGameFieldHideInterfacesOnMenu, true},
      {kGameFieldPictureCacheSize, 40},
      {kGameFieldScrollBorderX, 5},
      {kGameFieldScrollBorderY, 5},
      {kGameField731, 3},
      {kGameFieldPreloadBufferSize, 16384},
      {kGameFieldPictureBufferSize, 40000},
  };
  for (const TExpectedValue& value : values) {
    ExpectValue(record, value, "Game");
  }
  // ToLong accepts the text only if all of it is a number, so an empty or mixed project number
  // fails here.
  long number = -1;
  EXPECT_TRUE(record.GetString(kGameFieldProjectNumber).ToLong(&number)) << record.GetString(kGameFieldProjectNumber);
  EXPECT_GE(number, 0);
  EXPECT_TRUE(log.Warnings().empty());
}

TEST(RecordCallbacks, ProjectsMadeWithinOneSecondShareTheirNumber) {
  // Retried until both projects fall into one second of the clock.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // The clock is read before and after both projects are made. If the two readings agree, any
    // reading taken in between had the same second, and the numbers can be compared fairly.
    const long before = wxGetLocalTime();
    TNarravelleGame first;
    TNarravelleGame second;
    if (wxGetLocalTime() != before) {
      // The second changed during this attempt, so different numbers would prove nothing; both
      // games are dropped and made again.
      continue;
    }
    EXPECT_EQ(first.GetGameObject().GetString(kGameFieldProjectNumber),
              second.GetGameObject().GetString(kGameFieldProjectNumber));
    return;
  }
  // Reached when all five attempts crossed a change of second. It reports that the comparison
  // never took place, and not that the numbers differed.
  FAIL() << "no two projects were made within one second";
}

// Checks the curve lists of a new particle entry by entry, and some scalar floats by their bit
// patterns, so that a value computed or rounded differently is noticed.
TEST(RecordCallbacks, ParticleCurvesHoldOneHundredEntriesWithExactBits) {
  TNarravelleGame game;
  TNarravelleObject container =
      game.CreateObject(kTableParticleContainers, game.GetGameObject(), kGameFieldParticleContainers);
  TNarravelleObject particle = game.CreateObject(kTableParticles, container, kParticleContainerFieldParticles);

  struct TFloatCurve {
    int32_t field;
    // The expected IEEE 754 pattern, shared by all entries of a curve and reused for single values
    // further down.
    uint32_t bits;
  };
  // The pattern 0x3F800000 is 1.0, so the size curve is a constant one, while the colour and frame
  // curves are constant zero.
  const TFloatCurve floatCurves[] = {
      {kParticleFieldColourCurve1, 0x00000000}, {kParticleFieldColourCurve2, 0x00000000},
      {kParticleFieldColourCurve3, 0x00000000}, {kParticleFieldColourCurve4, 0x00000000},
      {kParticleFieldSizeCurve, 0x3F800000},    {kParticleFieldFrameCurve, 0x00000000},
  };
  for (const TFloatCurve& curve : floatCurves) {
    TFloatList samples;
    // The getter returns the number of entries. The assertion makes sure the loop below really
    // sees one hundred of them and does not pass on an empty list.
    ASSERT_EQ(particle.GetFloatList(curve.field, samples), 100) << curve.field;
    for (size_t i = 0; i < samples.size(); ++i) {
      EXPECT_EQ(FloatBits(samples[i]), curve.bits) << curve.field << " at " << i;
    }
  }
  for (const int32_t field : {kParticleField426, kParticleField427, kParticleField428, kParticleField429,
                              kParticleField439, kParticleField445}) {
    TIntList samples;
    ASSERT_EQ(particle.GetIntList(field, samples), 100) << field;
    for (size_t i = 0; i < samples.size(); ++i) {
      // The condition covers both comparisons: the first and last entries are 1 and the 98 between
      // them are 0.
      EXPECT_EQ(samples[i], i == 0 || i == 99 ? 1 : 0) << field << " at " << i;
    }
  }

  // As decimals these are 0.03 and 0.3 for the sizes, 0.01 and 0.02 for the speeds and 0.999 for
  // the damping, the same start values that the Particles case lists.
  const TFloatCurve scalars[] = {
      {kParticleFieldStartSizeMin, 0x3CF5C28F}, {kParticleFieldStartSizeMax, 0x3E99999A},
      {kParticleFieldSpeedMin, 0x3C23D70A},     {kParticleFieldSpeedMax, 0x3CA3D70A},
      {kParticleFieldDamping, 0x3F7FBE77},
  };
  for (const TFloatCurve& scalar : scalars) {
    EXPECT_EQ(FloatBits(particle.GetFloat(scalar.field)), scalar.bits) << scalar.field;
  }
  // This is the float closest to two thirds, and the pattern below it is -3.0.
  EXPECT_EQ(FloatBits(container.GetFloat(kParticleContainerFieldViewTangent)), 0x3F2AAAABu);
  EXPECT_EQ(FloatBits(container.GetFloat(kParticleContainerFieldCameraZ)), 0xC0400000u);
}

// Creating a character sets off a chain: the character makes an outfit, and the outfit makes its
// walking and standing animations.
TEST(RecordCallbacks, NewCharacterWearsItsOutfitWithFourDirectionsInTwoLists) {
  TNarravelleGame game;
  TNarravelleObject character = game.CreateObject(kTableCharacters, game.GetGameObject(), kGameFieldCharacters);
  const std::vector<TNarravelleObject> outfits = OwnedChildren(character, kCharacterFieldOutfits);
  ASSERT_EQ(outfits.size(), 1u);
  // The character owns the outfit in its list and wears it through a separate link to the same
  // record.
  EXPECT_EQ(character.GetLinkedObject(kCharacterFieldOutfit), outfits[0]);

  struct TDirection {
    const char* name;
    int32_t degrees;
  };
  // The position in this array is also the expected stored position and sort index, so "front"
  // with 270 degrees has index 0 and "right" with 0 degrees has index 3.
  const TDirection directions[] = {{"front", 270}, {"back", 90}, {"left", 180}, {"right", 0}};
  for (const int32_t list : {kOutfitFieldWalkAnimations, kOutfitFieldStandingAnimations}) {
    const std::vector<TNarravelleObject> animations = OwnedChildren(outfits[0], list);
    ASSERT_EQ(animations.size(), 4u) << list;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(animations[i].GetName(), directions[i].name) << list;
      EXPECT_EQ(animations[i].GetInt(kAnimationFieldDirection), directions[i].degrees) << list;
      EXPECT_EQ(animations[i].GetSortIndex(), int32_t(i)) << list;
      // Each animation got its own start values before it was named.
      EXPECT_EQ(animations[i].GetInt(kAnimationFieldFrameDelay), 20) << list;
      EXPECT_EQ(animations[i].GetInt(kAnimationFieldLoops), 1) << list;
    }
  }
  // Two lists of four give eight, which shows that nothing else in the chain creates an animation.
  EXPECT_EQ(game.GetObjectCount(kTableAnimations), 8);
}

// The same table gives different results depending on the parent's field, so the cases vary the
// place of creation and compare name and execution type.
TEST(RecordCallbacks, ActionsAreNamedAndTypedByWhereTheyAreCreated) {
  struct TCase {
    const char* where;
    std::vector<TStep> parentPath;
    int32_t field;
    const char* name;
    // -1: left as a new int field reads.
    int32_t executionType;
  };
  const TStep scene{kTableScenes, kGameFieldScenes};
  // A character's actions and the two special actions of the game are called "Action", the others
  // "Unnamed". Of these places, just the object sets an execution type.
  const TCase cases[] = {
      {"character", {{kTableCharacters, kGameFieldCharacters}}, kCharacterFieldActions, "Action", -1},
      {"standard action", {}, kGameFieldStandardAction, "Action", -1},
      {"start action", {}, kGameFieldStartAction, "Action", -1},
      {"object", {scene, {kTableObjects, kSceneFieldObjects}}, kObjectFieldActions, "Unnamed", 6},
      {"scene", {scene}, kSceneFieldActions, "Unnamed", -1},
      {"game", {}, kGameFieldActions, "Unnamed", -1},
  };
  for (const TCase& c : cases) {
    TNarravelleGame game;
    // The three places in the game record itself use an empty path, which makes the game record
    // the parent.
    TNarravelleObject parent = CreatePath(game, c.parentPath);
    TNarravelleObject action = game.CreateObject(kTableActions, parent, c.field);
    EXPECT_EQ(action.GetName(), c.name) << c.where;
    EXPECT_EQ(action.GetInt(kActionFieldExecutionType), c.executionType) << c.where;
  }

  // An area action runs its action as execution type 29 for any character.
  TNarravelleGame game;
  TNarravelleObject area = CreatePath(game, {scene, {kTableActionAreas, kSceneFieldActionAreas}});
  TNarravelleObject areaAction = game.CreateObject(kTableAreaActions, area, kActionAreaFieldAreaActions);
  // IsAny tells a link that stands for any character from one that is merely unset.
  EXPECT_TRUE(areaAction.GetLinkedObject(kAreaActionFieldCharacter).IsAny());
  // The action is not created here; it comes with the area action as its owned child.
  EXPECT_EQ(areaAction.GetLinkedObject(kAreaActionFieldAction).GetInt(kActionFieldExecutionType), 29);
}

// The class is chosen when an interface is created, so the test changes the classes between
// creations and makes a new interface each time.
TEST(RecordCallbacks, NewInterfaceTakesTheFirstInterfaceClassBySortIndex) {
  TNarravelleGame game;
  TNarravelleObject record = game.GetGameObject();
  TNarravelleObject first = game.CreateObject(kTableInterfaces, record, kGameFieldInterfaces);
  EXPECT_EQ(first.GetLinkedObject(kInterfaceFieldInterfaceClass).GetString(kInterfaceClassFieldName), "MainInterface");

  // The sort index decides, not the stored order.
  TObjectList classes;
  record.GetSortedLinkedObjects(kGameFieldInterfaceClasses, classes);
  // Moves "MainInterface" behind the other classes without touching the stored order, which leaves
  // "Inventory" with the lowest sort index.
  classes[0].SetSortIndex(10);
  TNarravelleObject second = game.CreateObject(kTableInterfaces, record, kGameFieldInterfaces);
  EXPECT_EQ(second.GetLinkedObject(kInterfaceFieldInterfaceClass).GetString(kInterfaceClassFieldName), "Inventory");

  // Without classes the link stays empty.
  for (auto& interfaceClass : classes) {
    // The list was fetched beforehand, so deleting the records does not depend on walking the
    // game's own list while it shrinks.
    interfaceClass->Delete();
  }
  ASSERT_EQ(game.GetObjectCount(kTableInterfaceClasses), 0);
  // Starts here so that it covers just the creation without classes, which must work without a
  // warning.
  TLogCapture log;
  TNarravelleObject third = game.CreateObject(kTableInterfaces, record, kGameFieldInterfaces);
  EXPECT_TRUE(third.GetLinkedObject(kInterfaceFieldInterfaceClass).IsEmpty());
  // An empty link and a link to any record are different states, so both are asked for.
  EXPECT_FALSE(third.GetLinkedObject(kInterfaceFieldInterfaceClass).IsAny());
  EXPECT_TRUE(log.Warnings().empty());
}

// A text gets its entries at the moment it is created, from the languages the game has then.
TEST(RecordCallbacks, NewTextHasOneTextLanguagePerLanguageInTableOrder) {
  TNarravelleGame game;
  TNarravelleObject record = game.GetGameObject();
  TNarravelleObject english = record.GetLinkedObject(kGameFieldLanguage);
  TNarravelleObject german = game.CreateObject(kTableLanguages, record, kGameFieldLanguages);

  // Made without a parent, which shows that the entries depend on the game's languages and not on
  // where the text is placed.
  TNarravelleObject text = game.CreateObject(kTableTexts, TNarravelleObject(), -1);
  const std::vector<TNarravelleObject> textLanguages = OwnedChildren(text, kTextFieldTextLanguages);
  ASSERT_EQ(textLanguages.size(), 2u);
  // The first language came with the game and the second was added afterwards, so the entries must
  // follow in that order.
  EXPECT_EQ(textLanguages[0].GetLinkedObject(kTextLanguageFieldLanguage), english);
  EXPECT_EQ(textLanguages[1].GetLinkedObject(kTextLanguageFieldLanguage), german);

  // A text made while the game has no language has no TextLanguages record.
  english.Delete();
  german.Delete();
  ASSERT_EQ(game.GetObjectCount(kTableLanguages), 0);
  TNarravelleObject bare = game.CreateObject(kTableTexts, TNarravelleObject(), -1);
  EXPECT_EQ(bare.GetListCount(kTextFieldTextLanguages), 0);
}

// Calls the default name function directly, first with a single language in the game and then with
// two.
TEST(RecordCallbacks, OnlyTheOneLanguageOfAGameHasADefaultName) {
  TNarravelleGame game;
  TNarravelleObject record = game.GetGameObject();
  const TNarravelleObject first = record.GetLinkedObject(kGameFieldLanguage);
  wxString name;
  EXPECT_TRUE(GetLanguageDefaultName(first, name));
  EXPECT_EQ(name, "MFORBLAN");
  // Compares function addresses to make sure the table description really uses the function tested
  // here.
  EXPECT_EQ(GetLanguagesTableDescription().GetDefaultNameCallback(), &GetLanguageDefaultName);

  const TNarravelleObject second = game.CreateObject(kTableLanguages, record, kGameFieldLanguages);
  // A marker text: when the function returns false it must leave the output untouched, which an
  // initially empty string could not show.
  wxString none = "kept";
  // The same record had a default name a moment ago, so the answer depends on the number of
  // languages and not on the record.
  EXPECT_FALSE(GetLanguageDefaultName(first, none));
  EXPECT_FALSE(GetLanguageDefaultName(second, none));
  EXPECT_EQ(none, "kept");
}

// The reader runs a table's read callback on every record it reads from a
// project file; these are the values a project therefore always starts with.
TEST(RecordCallbacks, ReadCallbacksResetRunTimeFieldsAfterAProjectLoad) {
  // Each case makes a record, overwrites fields with the dirty values, runs the read callback and
  // expects the reset values.
  struct TCase {
    const char* name;
    std::vector<TStep> path;
    // Each value differs from its counterpart in reset, so a callback that skips a field is
    // noticed.
    std::vector<TExpectedValue> dirty;
    std::vector<TExpectedValue> reset;
    // Fields whose reset reaches the row's handlers.
    std::vector<int32_t> notified;
  };
  const TStep scene{kTableScenes, kGameFieldScenes};
  const TStep character{kTableCharacters, kGameFieldCharacters};
  // Scenes and objects report their resets to handlers; the other records change silently and
  // therefore have an empty last list.
  const std::vector<TCase> cases = {
      {"Game",
       {},
       {{kGameFieldTextOutputMode, 2},
        {kGameFieldObjectTextOutputMode, 1},
        {kGameFieldCursorHidden, true},
        {kGameFieldInterfacesHidden, true},
        {kGameFieldScreenShake, true},
        {kGameFieldTextSpeed, 40},
        {kGameFieldSubtitlePosition, TPoint(10, 20)}},
       {{kGameFieldTextOutputMode, 0},
        {kGameFieldObjectTextOutputMode, 0},
        {kGameFieldCursorHidden, false},
        {kGameFieldInterfacesHidden, false},
        {kGameFieldScreenShake, false},
        {kGameFieldTextSpeed, 100},
        {kGameFieldSubtitlePosition, TPoint(-1, -1)}},
       {}},
      {"Characters",
       {character},
       {{kCharacterFieldActive, false},
        {kCharacterFieldAnimationVariant, 3},
        {kCharacterFieldVisibility, 20},
        {kCharacterFieldFadeTarget, 30},
        {kCharacterFieldFadeTime, 500},
        {kCharacterFieldDirection, 90},
        {kCharacterFieldFollowDistance, 7},
        {kCharacterFieldTintColour, 5}},
       {{kCharacterFieldActive, true},
        {kCharacterFieldAnimationVariant, 0},
        {kCharacterFieldVisibility, 100},
        {kCharacterFieldFadeTarget, 100},
        {kCharacterFieldFadeTime, 0},
        {kCharacterFieldDirection, 0},
        {kCharacterFieldFollowDistance, -1},
        {kCharacterFieldTintColour, -1}},
       {}},
      {"Interfaces",
       {{kTableInterfaces, kGameFieldInterfaces}},
       {{kInterfaceFieldShown, false},
        {kInterfaceFieldVisibility, 10},
        {kInterfaceFieldFadeTarget, 20},
        {kInterfaceFieldFadeTime, 300},
        {kInterfaceFieldItemOffset, 4}},
       {{kInterfaceFieldShown, true},
        {kInterfaceFieldVisibility, 100},
        {kInterfaceFieldFadeTarget, 100},
        {kInterfaceFieldFadeTime, 0},
        {kInterfaceFieldItemOffset, 0}},
       {}},
      {"Scenes", {scene}, {{kSceneFieldBrightness, 30}}, {{kSceneFieldBrightness, 100}}, {kSceneFieldBrightness}},
      {"Objects",
       {scene, {kTableObjects, kSceneFieldObjects}},
       {{kObjectFieldVisibility, 0}, {kObjectFieldFadeTarget, 50}},
       {{kObjectFieldVisibility, 100}, {kObjectFieldFadeTarget, 100}},
       {kObjectFieldVisibility, kObjectFieldFadeTarget}},
      {"DialogParts",
       {character, {kTableDialogs, kCharacterFieldDialogs}, {kTableDialogParts, kDialogFieldParts}},
       {{kDialogPartFieldAvailable, false}},
       {{kDialogPartFieldAvailable, true}},
       {}},
  };
  for (const TCase& c : cases) {
    TNarravelleGame game;
    TNarravelleObject record = CreatePath(game, c.path);
    for (const TExpectedValue& value : c.dirty) {
      // Picks the setter by the type held in the variant. Floats and strings have no branch and
      // would not be written, so a case that uses them needs one added here.
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int32_t>) {
              record.SetInt(value.field, v, kSetModeQuiet);
            } else if constexpr (std::is_same_v<T, bool>) {
              record.SetBool(value.field, v, kSetModeQuiet);
            } else if constexpr (std::is_same_v<T, TPoint>) {
              record.SetPoint(value.field, v, kSetModeQuiet);
            }
          },
          value.value);
      // Confirms that the dirty value arrived, since otherwise the later check could pass without
      // any reset.
      ExpectValue(record, value, c.name);
    }
    TFieldRecorder recorder;
    // Registered after the dirty values are set, so the recorder hears just what the callback
    // does.
    record.RegisterEventHandler(&recorder, kEventFieldChanged);
    TLogCapture log;
    // Runs the callback the way the reader would, but without a file, so a failure here points to
    // the callback and not to loading.
    record.GetTableDescription()->CallReadCallback(record);
    for (const TExpectedValue& value : c.reset) {
      ExpectValue(record, value, c.name);
    }
    // The comparison includes the order: for an object, visibility has to be reported before the
    // fade target.
    EXPECT_EQ(recorder.fields, c.notified) << c.name;
    EXPECT_TRUE(log.Warnings().empty()) << c.name;
    // The recorder is destroyed before the game at the end of the pass, so it is taken off the
    // record first.
    record.UnregisterEventHandler(&recorder);
  }
}

// Read callbacks run for records read from a project file and for no record
// of a savegame, which carries the run-time state it was saved with.
TEST(RecordCallbacks, ProjectLoadResetsRunTimeFieldsAndSavegameLoadKeepsThem) {
  // The full route through files: a project is saved and loaded, run-time fields are changed, and
  // a savegame is then saved and loaded into the same game.
  TTempDir dir;
  const std::string projectPath = dir.File("project.ned");
  const std::string savegamePath = dir.File("state.xml");
  {
    // The source game lives in its own block, so it is gone before the project is loaded into a
    // second one.
    TNarravelleGame source;
    TNarravelleObject game = source.GetGameObject();
    TNarravelleObject scene = source.CreateObject(kTableScenes, game, kGameFieldScenes);
    // The objects, dialogs and interfaces are made just to have a record of each kind; their
    // fields keep the start values.
    source.CreateObject(kTableObjects, scene, kSceneFieldObjects);
    TNarravelleObject character = source.CreateObject(kTableCharacters, game, kGameFieldCharacters);
    TNarravelleObject dialog = source.CreateObject(kTableDialogs, character, kCharacterFieldDialogs);
    source.CreateObject(kTableDialogParts, dialog, kDialogFieldParts);
    source.CreateObject(kTableInterfaces, game, kGameFieldInterfaces);
    // A project field that the reset overrides whatever the file holds.
    game.SetBool(kGameFieldScreenShake, true, kSetModeQuiet);
    SaveTo(source, false, projectPath);
  }

  TNarravelleGame game;
  TLogCapture log;
  // The third argument tells a project from a savegame: false here, true for the second load
  // below.
  ASSERT_TRUE(game.Load(wxFileName(projectPath), "", false, kLoadFull, nullptr, nullptr, nullptr));
  EXPECT_TRUE(log.Warnings().empty());
  EXPECT_TRUE(log.Errors().empty());
  TNarravelleObject record = game.GetGameObject();
  // These lists must outlive the tables below, which hold pointers to their elements.
  TObjectList scenes, objects, characters, interfaces, dialogParts;
  ASSERT_TRUE(game.GetObjects(kTableScenes, scenes, false));
  ASSERT_TRUE(game.GetObjects(kTableObjects, objects, false));
  ASSERT_TRUE(game.GetObjects(kTableCharacters, characters, false));
  ASSERT_TRUE(game.GetObjects(kTableInterfaces, interfaces, false));
  ASSERT_TRUE(game.GetObjects(kTableDialogParts, dialogParts, false));

  // Describes an int field by the value a project load must leave and a different one that only
  // the savegame can bring back.
  struct TRunTimeField {
    TNarravelleObject* record;
    int32_t field;
    int32_t afterProjectLoad;
    int32_t saved;
  };
  const TRunTimeField fields[] = {
      {&record, kGameFieldTextSpeed, 100, 40},
      {&record, kGameFieldTextOutputMode, 0, 2},
      {&scenes[0], kSceneFieldBrightness, 100, 30},
      {&objects[0], kObjectFieldVisibility, 100, 10},
      {&objects[0], kObjectFieldFadeTarget, 100, 20},
      {&characters[0], kCharacterFieldVisibility, 100, 50},
      {&characters[0], kCharacterFieldFollowDistance, -1, 7},
      {&interfaces[0], kInterfaceFieldVisibility, 100, 60},
      {&interfaces[0], kInterfaceFieldFadeTarget, 100, 70},
  };
  // A flag needs no saved value of its own, since the negation of afterProjectLoad serves as one.
  struct TRunTimeFlag {
    TNarravelleObject* record;
    int32_t field;
    bool afterProjectLoad;
  };
  const TRunTimeFlag flags[] = {
      {&record, kGameFieldScreenShake, false},
      {&characters[0], kCharacterFieldActive, true},
      {&interfaces[0], kInterfaceFieldShown, true},
      {&dialogParts[0], kDialogPartFieldAvailable, true},
  };
  // Checks the resets before anything is changed, so these values come from the project load
  // alone.
  for (const TRunTimeField& f : fields) {
    EXPECT_EQ(f.record->GetInt(f.field), f.afterProjectLoad) << "field " << f.field;
  }
  for (const TRunTimeFlag& f : flags) {
    EXPECT_EQ(f.record->GetBool(f.field), f.afterProjectLoad) << "field " << f.field;
  }

  // Puts in the values the savegame is to carry, for example a text speed of 40 in place of 100.
  for (const TRunTimeField& f : fields) {
    f.record->SetInt(f.field, f.saved, kSetModeQuiet);
  }
  for (const TRunTimeFlag& f : flags) {
    f.record->SetBool(f.field, !f.afterProjectLoad, kSetModeQuiet);
  }
  SaveTo(game, true, savegamePath);
  // Sets the fields back after saving. Without this they would already hold the expected values,
  // and the last checks would pass even if the savegame restored nothing.
  for (const TRunTimeField& f : fields) {
    f.record->SetInt(f.field, f.afterProjectLoad, kSetModeQuiet);
  }
  for (const TRunTimeFlag& f : flags) {
    f.record->SetBool(f.field, f.afterProjectLoad, kSetModeQuiet);
  }

  // Loads into the game that is already open. The pointers in the tables are used again
  // afterwards, so the records are expected to remain the same ones.
  ASSERT_TRUE(game.Load(wxFileName(savegamePath), "", true, kLoadFull, nullptr, nullptr, nullptr));
  EXPECT_TRUE(log.Warnings().empty());
  for (const TRunTimeField& f : fields) {
    // The text speed was set back to 100 after saving, so the 40 read here must come from the
    // savegame, with no reset after it.
    EXPECT_EQ(f.record->GetInt(f.field), f.saved) << "field " << f.field;
  }
  // Screen shake is a project setting, not in savegames: it stays as it was.
  for (const TRunTimeFlag& f : flags) {
    // A character's active flag was saved as false, set back to true and must read false again.
    // Screen shake was true while saving and then set back to false, and since the savegame does
    // not hold it, it must still read false.
    EXPECT_EQ(f.record->GetBool(f.field), f.field == kGameFieldScreenShake ? f.afterProjectLoad : !f.afterProjectLoad)
        << "field " << f.field;
  }
}
