/*
 * Loads projects written in the layouts of versions 99 to 113 and checks the records that the
 * version updates leave behind. TOldProject produces a document of a chosen version, LoadFull or
 * LoadAsThePlayer reads it into a TNarravelleGame and updates it in the same call, and the tests
 * then look records up by table and object id. Most tests share the project that Every builds, so
 * a change to that fixture touches many expected values. A step runs for versions below its number
 * and the later steps follow it, so the expected values describe the end of the whole chain.
 */
#include "data/data_group.h"
#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/sprite.h"
#include "data/table.h"
#include "data/value.h"
#include "old_project_documents.h"
#include "project_files.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/container_documents.h"
#include "support/log_capture.h"
#include "support/project_update.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

using namespace every_step;

namespace {

// Zero marks an absent object argument in the case table and is never written as a link. The
// condition ids start at 1, so no real argument can be taken for it.
constexpr int32_t kNone = 0;
constexpr int32_t kFirstCondition = 1;
constexpr int32_t kSecondCondition = 2;
// The interface class that show and fade parts name from version 114 on.
constexpr int32_t kMiscellaneousClass = -5;

// The one warning of the every-step project: its invalid IF_CURRENT_OBJECT part.
std::vector<std::string> FixtureWarnings() {
  // The tests compare the complete list of logged warnings with this one, so a second warning from
  // some step, or the same one logged twice, makes them fail.
  return {
      "IF_CURRENT_OBJECT action part (id: 10) of action 'Use' (id: 5) contains invalid settings. Action is "
      "stored in 'Stone' (id 3, table: Object). Please correct this settings."};
}

// The object argument as the cases give it: none, a condition, or a class.
std::string Describe(const TNarravelleObject& object) {
  // Emptiness is tested first, since the other two answers need the id or the name of a real
  // record.
  if (object.IsEmpty()) {
    return "none";
  }
  // A class is named and not numbered, because the update creates it during the load and the cases
  // cannot know its id. Whatever is not a class is described as a condition, the one other kind of
  // record that the cases link.
  if (object.GetId().tableId == kTableInterfaceClasses) {
    return "class " + object.GetString(kInterfaceClassFieldName).ToStdString();
  }
  return "condition " + std::to_string(object.GetId().objectId);
}

// Gives the text that the overload above gives for the same argument, so a mismatch prints words
// such as "condition 2" against "none". The class value is negative and cannot collide with the
// condition ids 1 and 2.
std::string Describe(int32_t expected) {
  if (expected == kNone) {
    return "none";
  }
  return expected == kMiscellaneousClass ? "class Miscellaneous" : "condition " + std::to_string(expected);
}

class OldProjectUpdate : public TProjectUpdateTest {
 protected:
  // Takes the table before the object id, while TObjectId takes the object id first. A record that
  // does not exist comes back as an empty object, and the checks for removed records rely on that
  // by asking IsEmpty.
  static TNarravelleObject Get(const TNarravelleGame& game, int32_t tableId, int32_t objectId) {
    TNarravelleObject object;
    game.GetObject(TObjectId(objectId, tableId), object, false);
    return object;
  }

  // Collects ids so that a whole list, order included, can be compared with an expected vector in
  // one check. Iterating a TObjectList yields pointer-like items, hence the arrow, while indexing
  // it yields the objects themselves.
  static std::vector<TObjectId> SortedIds(const TNarravelleObject& holder, int32_t field) {
    TObjectList list;
    holder.GetSortedLinkedObjects(field, list);
    std::vector<TObjectId> ids;
    for (const auto& object : list) {
      ids.push_back(object->GetId());
    }
    return ids;
  }
};

// Builds the project anew on each call. The version goes to the constructor, before any record is
// added, because the document belongs to that version from the start.
std::string Every(int32_t version) {
  TOldProject project(version);
  BuildEveryStepProject(project);
  return project.Document();
}

// The rows of one version become the parts of one project, numbered from 1 in table order. One
// load therefore covers many rows, and counting again in the same order finds each part
// afterwards.
TEST_F(OldProjectUpdate, ActionPartsAreRemappedStepByStep) {
  // 242, 291, 591 and the two object arguments (conditions 1, 2 or none),
  // before and after; each case is one part of a project of its version.
  struct Case {
    int32_t version;
    int32_t command;
    int32_t int1, int2, int3;
    int32_t object1, object2;
    // The new values are those after the last step, not after the step a row is grouped under.
    // Command 104 with 5000 becomes the wait 30 below 105, and the step below 110 then divides by
    // 1000, which gives 5 with unit 1.
    int32_t newCommand;
    int32_t newInt1, newInt2, newInt3;
    int32_t newObject1, newObject2;
  };
  // The step below 100 exchanges the two object arguments of some commands: command 97 with X and
  // Y ends with Y and X when it starts at version 99, but keeps X and Y when it starts at 101.
  constexpr int32_t X = kFirstCondition;
  constexpr int32_t Y = kSecondCondition;
  // A low version checks several steps at once. Row {99, 11, 5, 6, 7} ends as command 59 with 6
  // and 5: 11 becomes 59 below 100, and the step below 109 exchanges the first two numbers of 59,
  // which the row {108, 59, ...} shows alone. From 110 on neither step runs, so command 11 stays
  // unchanged there.
  const Case cases[] = {
      // Below 100, each followed through the later steps.
      {99, 11, 5, 6, 7, kNone, kNone, 59, 6, 5, 7, kNone, kNone},
      {99, 97, 5, 6, 7, X, Y, 31, 0, 6, 7, Y, X},
      {99, 119, 5, 6, 7, X, Y, 31, 1, 6, 7, Y, X},
      {99, 31, 5, 6, 7, X, kNone, 31, 0, 6, 7, kNone, X},
      {99, 50, 5, 6, 7, X, kNone, 50, 5, 6, 7, kNone, X},
      {99, 81, 5, 6, 7, X, Y, 81, 5, 6, 7, Y, X},
      {99, 80, 5, 6, 7, X, Y, 80, 5, 6, 7, Y, kNone},
      {99, 41, 5, 6, 7, kNone, kNone, 141, 0, 6, 7, kNone, kNone},
      {99, 1, 5, 6, 7, kNone, kNone, 139, 0, 6, 7, kNone, kNone},
      // 56 and 112 name an interface class from 114 on, with their arguments shifted.
      {99, 56, 0, 8, 9, kNone, kNone, 56, 1, 0, 0, kMiscellaneousClass, kNone},
      {99, 112, 3, 4, 5, kNone, kNone, 112, 3, 4, 0, kMiscellaneousClass, kNone},
      {99, 30, 120000, 9, 0, kNone, kNone, 30, 2, 2, 0, kNone, kNone},
      // Below 101.
      {100, 1, 5, 6, 7, kNone, kNone, 139, 0, 6, 7, kNone, kNone},
      {100, 2, 5, 6, 7, kNone, kNone, 139, 1, 6, 7, kNone, kNone},
      {100, 3, 5, 6, 7, kNone, kNone, 140, 0, 6, 7, kNone, kNone},
      {100, 4, 5, 6, 7, kNone, kNone, 140, 1, 6, 7, kNone, kNone},
      // Below 102.
      {101, 31, 5, 6, 7, X, Y, 31, 0, 6, 7, X, Y},
      {101, 97, 5, 6, 7, X, Y, 31, 0, 6, 7, X, Y},
      {101, 47, 5, 6, 7, kNone, kNone, 47, 5, 6, 0, kNone, kNone},
      {101, 96, 5, 6, 7, kNone, kNone, 47, 5, 6, 0, kNone, kNone},
      // Below 105 (141 and 142 are toggled again below 106).
      {104, 119, 5, 6, 7, X, Y, 31, 1, 6, 7, X, Y},
      {104, 41, 5, 6, 7, kNone, kNone, 141, 0, 6, 7, kNone, kNone},
      {104, 42, 5, 6, 7, kNone, kNone, 141, 1, 6, 7, kNone, kNone},
      {104, 43, 5, 6, 7, kNone, kNone, 142, 0, 6, 7, kNone, kNone},
      {104, 44, 5, 6, 7, kNone, kNone, 142, 1, 6, 7, kNone, kNone},
      {104, 104, 5000, 6, 7, kNone, kNone, 30, 5, 1, 7, kNone, kNone},
      {104, 118, 5, 6, 7, kNone, kNone, 19, 0, 5, 1, kNone, kNone},
      {104, 120, 5, 6, 7, kNone, kNone, 47, 5, 6, 1, kNone, kNone},
      // Below 106.
      {105, 108, 5, 6, 7, kNone, kNone, 143, 0, 5, 6, kNone, kNone},
      {105, 109, 5, 6, 7, kNone, kNone, 143, 1, 5, 6, kNone, kNone},
      {105, 67, 5, 6, 7, kNone, kNone, 144, 0, 6, 7, kNone, kNone},
      {105, 68, 5, 6, 7, kNone, kNone, 144, 1, 6, 7, kNone, kNone},
      {105, 64, 5, 6, 7, kNone, kNone, 145, 1, 5, 6, kNone, kNone},
      {105, 65, 5, 6, 7, kNone, kNone, 145, 0, 5, 6, kNone, kNone},
      {105, 35, 5, 6, 7, kNone, kNone, 146, 1, 5, 7, kNone, kNone},
      {105, 36, 5, 6, 7, kNone, kNone, 146, 0, 5, 7, kNone, kNone},
      {105, 74, 5, 6, 7, kNone, kNone, 147, 0, 5, 6, kNone, kNone},
      {105, 75, 5, 6, 7, kNone, kNone, 147, 1, 5, 6, kNone, kNone},
      {105, 76, 5, 6, 7, kNone, kNone, 147, 2, 5, 6, kNone, kNone},
      {105, 15, 5, 6, 7, kNone, kNone, 148, 0, 6, 7, kNone, kNone},
      {105, 93, 5, 6, 7, kNone, kNone, 148, 1, 6, 7, kNone, kNone},
      {105, 128, 5, 6, 7, kNone, kNone, 149, 0, 6, 7, kNone, kNone},
      {105, 129, 5, 6, 7, kNone, kNone, 149, 1, 6, 7, kNone, kNone},
      {105, 17, 5, 6, 7, kNone, kNone, 150, 0, 5, 7, kNone, kNone},
      {105, 18, 5, 6, 7, kNone, kNone, 150, 1, 5, 7, kNone, kNone},
      {105, 62, 5, 6, 7, kNone, kNone, 151, 0, 6, 7, kNone, kNone},
      {105, 63, 5, 6, 7, kNone, kNone, 151, 1, 6, 7, kNone, kNone},
      {105, 23, 5, 6, 7, kNone, kNone, 23, 0, 6, 7, kNone, kNone},
      {105, 101, 5, 6, 7, kNone, kNone, 23, 1, 6, 7, kNone, kNone},
      {105, 71, 5, 6, 7, kNone, kNone, 71, 5, 6, 0, kNone, kNone},
      {105, 102, 5, 6, 7, kNone, kNone, 71, 5, 6, 1, kNone, kNone},
      {105, 19, 5, 6, 7, kNone, kNone, 19, 0, 5, 6, kNone, kNone},
      {105, 20, 5, 6, 7, kNone, kNone, 19, 1, 0, 0, kNone, kNone},
      {105, 21, 5, 6, 7, kNone, kNone, 19, 1, 0, 0, kNone, kNone},
      {105, 141, 0, 6, 7, kNone, kNone, 141, 1, 6, 7, kNone, kNone},
      {105, 142, 5, 6, 7, kNone, kNone, 142, 0, 6, 7, kNone, kNone},
      // Below 107.
      {106, 56, 1, 8, 9, kNone, kNone, 56, 0, 0, 0, kMiscellaneousClass, kNone},
      {106, 56, 4, 8, 9, kNone, kNone, 56, 4, 0, 0, kMiscellaneousClass, kNone},
      {106, 112, 3, 4, 5, kNone, kNone, 112, 3, 4, 0, kMiscellaneousClass, kNone},
      // Below 109.
      {108, 24, 5, 6, 7, kNone, kNone, 24, 6, 5, 7, kNone, kNone},
      {108, 59, 5, 6, 7, kNone, kNone, 59, 6, 5, 7, kNone, kNone},
      {108, 72, 5, 6, 7, kNone, kNone, 72, 6, 5, 7, kNone, kNone},
      {108, 77, 5, 6, 7, kNone, kNone, 77, 6, 5, 7, kNone, kNone},
      {108, 139, 0, 6, 7, kNone, kNone, 139, 1, 6, 7, kNone, kNone},
      {108, 140, 3, 6, 7, kNone, kNone, 140, 0, 6, 7, kNone, kNone},
      // Below 110: waits without an object argument take the largest exact unit.
      {109, 30, 120000, 9, 7, kNone, kNone, 30, 2, 2, 7, kNone, kNone},
      {109, 30, 1500, 9, 7, kNone, kNone, 30, 1500, 0, 7, kNone, kNone},
      {109, 30, 0, 9, 7, kNone, kNone, 30, 0, 2, 7, kNone, kNone},
      {109, 30, 3000, 9, 7, kNone, kNone, 30, 3, 1, 7, kNone, kNone},
      {109, 30, 120000, 9, 7, X, kNone, 30, 120000, 0, 7, X, kNone},
      // Versions that no step of the parts touches.
      {110, 11, 5, 6, 7, kNone, kNone, 11, 5, 6, 7, kNone, kNone},
      {110, 30, 120000, 9, 7, kNone, kNone, 30, 120000, 9, 7, kNone, kNone},
      {113, 97, 5, 6, 7, X, Y, 97, 5, 6, 7, X, Y},
  };

  // The ordered map runs the versions from low to high. It holds pointers into the array above,
  // which lives until the end of the test, and keeps the table order within a version.
  std::map<int32_t, std::vector<const Case*>> byVersion;
  for (const Case& c : cases) {
    byVersion[c.version].push_back(&c);
  }
  for (const auto& [version, versionCases] : byVersion) {
    TOldProject project(version);
    // Both conditions go into every project, linked or not, so ids 1 and 2 have the same meaning
    // for all rows.
    project.Add(kTableConditions, kFirstCondition, "X");
    project.Add(kTableConditions, kSecondCondition, "Y");
    int32_t partId = 1;
    for (const Case* c : versionCases) {
      // Ids are handed out in the order of the rows. The checking loop below counts the same way,
      // so a row skipped in just one of the two loops would compare the wrong parts.
      TOldRecord& part = project.Add(kTableActionParts, partId++)
                             .Int(kActionPartFieldCommand, c->command)
                             .Int(kActionPartFieldInt1, c->int1)
                             .Int(kActionPartFieldInt2, c->int2)
                             .Int(kActionPartFieldInt3, c->int3);
      // An absent argument is left out of the document instead of being written as a link to id 0.
      if (c->object1 != kNone) {
        part.Link(kActionPartFieldObject1, TObjectId(c->object1, kTableConditions), false);
      }
      if (c->object2 != kNone) {
        part.Link(kActionPartFieldObject2, TObjectId(c->object2, kTableConditions), false);
      }
    }
    const std::string document = project.Document();
    WriteFuzzSeed("action_parts_" + std::to_string(version) + ".ned", document);
    TNarravelleGame game;
    // A failed load ends the whole test, including the versions still to come, because no check
    // has a meaning without the records.
    ASSERT_TRUE(LoadFull(game, document)) << version;

    partId = 1;
    for (const Case* c : versionCases) {
      // All rows share the checks below, so the message has to identify the row. The first number
      // belongs to it because the two rows for command 56 at version 106 start with the same
      // values except for that one.
      SCOPED_TRACE(testing::Message() << "version " << c->version << ", command " << c->command << ", 242 " << c->int1);
      const TNarravelleObject part = Get(game, kTableActionParts, partId++);
      EXPECT_EQ(part.GetInt(kActionPartFieldCommand), c->newCommand);
      EXPECT_EQ(part.GetInt(kActionPartFieldInt1), c->newInt1);
      EXPECT_EQ(part.GetInt(kActionPartFieldInt2), c->newInt2);
      EXPECT_EQ(part.GetInt(kActionPartFieldInt3), c->newInt3);
      EXPECT_EQ(Describe(part.GetLinkedObject(kActionPartFieldObject1)), Describe(c->newObject1));
      EXPECT_EQ(Describe(part.GetLinkedObject(kActionPartFieldObject2)), Describe(c->newObject2));
    }
    ExpectLinkRecordsMatchLinks(game);
  }
}

// Version 99 is the highest one that the step below 100 still changes. Where a later step changes
// the same field again, the value expected here is the later one.
TEST_F(OldProjectUpdate, Before100OldFieldsMoveAndTextsAreCleaned) {
  TNarravelleGame game;
  ASSERT_TRUE(LoadFull(game, Every(99)));
  const TNarravelleObject gameObject = game.GetGameObject();

  // The hero's interfaces now belong to the game, as copies with their buttons.
  TObjectList interfaces;
  // The buttons are reached through the hero's list and not by a fixed id, because copies have ids
  // of their own. The sizes are asserted first, as the lines after them index into the lists.
  Get(game, kTableCharacters, kHero).GetSortedLinkedObjects(kCharacterFieldInterfaces, interfaces);
  ASSERT_EQ(interfaces.size(), 2u);
  TObjectList buttons;
  interfaces[0].GetSortedLinkedObjects(kInterfaceFieldButtons, buttons);
  ASSERT_EQ(buttons.size(), 2u);
  const TNarravelleObject& button = buttons[0];
  const TNarravelleObject& otherButton = buttons[1];
  // The two buttons expect different values in all three fields, and the two dialog parts after
  // them expect opposite flags, so a conversion that wrote one constant everywhere would fail.
  EXPECT_EQ(button.GetInt(kButtonFieldCommandKind), 3);
  EXPECT_EQ(button.GetInt(kButtonFieldKind), 4);
  EXPECT_TRUE(button.GetBool(kButtonFieldIncludeCurrentCharacter));
  EXPECT_EQ(otherButton.GetInt(kButtonFieldCommandKind), 6);
  EXPECT_EQ(otherButton.GetInt(kButtonFieldKind), 1);
  EXPECT_FALSE(otherButton.GetBool(kButtonFieldIncludeCurrentCharacter));
  EXPECT_FALSE(Get(game, kTableDialogParts, kGreeting).GetBool(kDialogPartFieldNegateCondition));
  EXPECT_TRUE(Get(game, kTableDialogParts, kFarewell).GetBool(kDialogPartFieldNegateCondition));

  // The width of "a", else of the first character, else 10.
  EXPECT_EQ(Get(game, kTableFonts, kFontWithA).GetInt(kFontFieldSpaceWidth), 5);
  EXPECT_EQ(Get(game, kTableFonts, kSecondFont).GetInt(kFontFieldSpaceWidth), 6);
  EXPECT_EQ(Get(game, kTableFonts, kFontWithoutRects).GetInt(kFontFieldSpaceWidth), 10);

  // These belong to records with consecutive ids from kFirstTextLanguage, so their order here must
  // follow the fixture. A single blank and an empty text are different results: the second and
  // third records end as one blank, the last one as nothing.
  const char* const texts[] = {"Hello", " ", " ", "a<br/>b", ""};
  int32_t textId = kFirstTextLanguage;
  for (const char* text : texts) {
    EXPECT_EQ(Get(game, kTableTextLanguages, textId++).GetString(kTextLanguageFieldText), text);
  }
  EXPECT_EQ(gameObject.GetString(kGameField125), "a<br/>b");

  for (const int32_t field : {kGameFieldSContainerCount, kGameFieldCContainerCount, kGameFieldVideoCount}) {
    EXPECT_EQ(gameObject.GetInt(field), 0) << field;
  }
  EXPECT_TRUE(gameObject.GetBool(kGameFieldKeepCharactersDuringMenu));
  EXPECT_TRUE(gameObject.GetBool(kGameFieldHideInterfacesOnMenu));
  // Set below 100 and cleared again below 101.
  EXPECT_EQ(gameObject.GetInt(kGameFieldBlockClicksDuringAnimations), 0);
  EXPECT_EQ(gameObject.GetInt(kGameFieldHoldBehaviour), 4);
  EXPECT_TRUE(interfaces[0].GetBool(kInterfaceFieldShown));
  EXPECT_EQ(Get(game, kTableCharacters, kHero).GetInt(kCharacterFieldVisibility), 100);
  EXPECT_EQ(Get(game, kTableScenes, kScene).GetInt(kSceneFieldBrightness), 100);

  // Both cursor animations end at (3, 4), although the step below 113 resets the lamp's offset to
  // (0, 0) in the same project. That reset must leave cursor animations alone.
  for (const int32_t animationId : {kCursorAnimation, kCursorSecondAnimation}) {
    const TNarravelleObject animation = Get(game, kTableAnimations, animationId);
    EXPECT_EQ(animation.GetPoint(kAnimationFieldOffset), TPoint(3, 4));
    EXPECT_EQ(animation.GetInt(kAnimationFieldLoops), 0);
    EXPECT_TRUE(animation.GetBool(kAnimationFieldUseFramePauses));
  }
}

TEST_F(OldProjectUpdate, ItemActionsDialogActionsAndNamesAreConverted) {
  TNarravelleGame game;
  ASSERT_TRUE(LoadFull(game, Every(99)));

  // Only an item's use and give actions change their execution type.
  EXPECT_EQ(Get(game, kTableActions, kKeyUseAction).GetInt(kActionFieldExecutionType), 17);
  EXPECT_EQ(Get(game, kTableActions, kKeyGiveAction).GetInt(kActionFieldExecutionType), 20);
  EXPECT_EQ(Get(game, kTableActions, kKeyOtherAction).GetInt(kActionFieldExecutionType), 4);
  EXPECT_EQ(Get(game, kTableActions, kStoneAction).GetInt(kActionFieldExecutionType), 6);

  // The owned action moves to 655 as the same record, still owned.
  const TNarravelleObject greeting = Get(game, kTableDialogParts, kGreeting);
  const TNarravelleObject action = Get(game, kTableActions, kGreetingAction);
  // Two empty objects compare equal, so without this check the comparison of the link below would
  // also pass if the action and the link to it were both gone.
  ASSERT_FALSE(action.IsEmpty());
  EXPECT_EQ(greeting.GetLinkedObject(kDialogPartFieldSecondAction), action);
  EXPECT_TRUE(greeting.GetLinkedObject(kDialogPartFieldAction).IsEmpty());
  EXPECT_EQ(action.GetParent(), greeting);
  EXPECT_EQ(action.GetParentFieldId(), kDialogPartFieldSecondAction);
  EXPECT_EQ(action.GetName(), "Greeting");
  EXPECT_EQ(action.GetInt(kActionFieldExecutionType), 5);
  // Comparing ids and order shows that the action still has its own parts. Copies would carry
  // other ids.
  EXPECT_EQ(SortedIds(action, kActionFieldParts),
            (std::vector<TObjectId>{TObjectId(kGreetingParts[0], kTableActionParts),
                                    TObjectId(kGreetingParts[1], kTableActionParts)}));
  // This part refers to the action from elsewhere. If the move deleted the record and made a new
  // one, this link would lose its target.
  EXPECT_EQ(Get(game, kTableActionParts, kReferringPart).GetLinkedObject(kActionPartFieldObject1), action);
  // A plain link stays plain, and the action stays with its owner.
  const TNarravelleObject farewell = Get(game, kTableDialogParts, kFarewell);
  const TNarravelleObject farewellAction = Get(game, kTableActions, kFarewellAction);
  ASSERT_FALSE(farewellAction.IsEmpty());
  EXPECT_EQ(farewell.GetLinkedObject(kDialogPartFieldSecondAction), farewellAction);
  EXPECT_TRUE(farewell.GetLinkedObject(kDialogPartFieldAction).IsEmpty());
  // Linking and owning are separate: the dialog part's new field points at this action while the
  // game stays its parent. Treating the link as owning would take the action away from the game.
  EXPECT_EQ(farewellAction.GetParentId(), kGameObjectId);
  EXPECT_EQ(farewellAction.GetName(), "Farewell");
  EXPECT_EQ(farewellAction.GetInt(kActionFieldExecutionType), 5);

  // The action-text font of the first character's first interface.
  EXPECT_EQ(game.GetGameObject().GetLinkedObject(kGameFieldActionTextFont), Get(game, kTableFonts, kSecondFont));

  // Named by number while no language is chosen; a sub-dialog after its part.
  EXPECT_EQ(greeting.GetName(), "1. ");
  EXPECT_EQ(farewell.GetName(), "2. ");
  // The number of a sub-part is put together from the number of the part above it and its own, so
  // 2 and 1 give "2.1. ". A dialog that does not hang below a part keeps its name, as "Talk"
  // shows.
  EXPECT_EQ(Get(game, kTableDialogParts, kSubPart).GetName(), "2.1. ");
  EXPECT_EQ(Get(game, kTableDialogs, kSubDialog).GetName(), "2. ");
  EXPECT_EQ(Get(game, kTableDialogs, kDialog).GetName(), "Talk");
  ExpectLinkRecordsMatchLinks(game);
}

TEST_F(OldProjectUpdate, OutfitAnimationsAndLastFramePositions) {
  // Both versions lie below 111, where standing animations and frame records are made. From 99 the
  // earlier steps run first, from 110 they do not, and both ways must lead to the same result.
  for (const int32_t version : {99, 110}) {
    SCOPED_TRACE(version);
    TNarravelleGame game;
    ASSERT_TRUE(LoadFull(game, Every(version)));

    // One-picture walk animations give the standing ones they stood for.
    const TNarravelleObject outfit = Get(game, kTableOutfits, kOutfit);
    TObjectList standing;
    // In stored order the existing animation comes first and the new ones follow it. Sorted order
    // would be right, back, left, as the sort indices 0, 1 and 2 checked below show.
    outfit.GetLinkedObjects(kOutfitFieldStandingAnimations, kSortStored, standing);
    ASSERT_EQ(standing.size(), 3u);
    EXPECT_EQ(standing[0].GetId(), TObjectId(kStandBack, kTableAnimations));
    const TNarravelleObject& right = standing[1];
    EXPECT_EQ(right.GetName(), "right");
    EXPECT_EQ(right.GetInt(kAnimationFieldDirection), 0);
    EXPECT_EQ(right.GetSortIndex(), 0);
    EXPECT_EQ(right.GetPoint(kAnimationFieldOffset), TPoint(2, 3));
    EXPECT_EQ(right.GetInt(kAnimationFieldLoops), 0);
    TSpriteList frames;
    // GetSpriteList fills the list and returns the number of frames, so the count is asserted
    // before the first frame is read.
    ASSERT_EQ(right.GetSpriteList(kAnimationFieldFrames, frames), 1);
    EXPECT_EQ(frames[0].GetPathRef().GetFullPath(), "right.png");
    EXPECT_EQ(frames[0].GetPosition(), TPoint(1, 1));
    const TNarravelleObject& left = standing[2];
    EXPECT_EQ(left.GetName(), "left");
    EXPECT_EQ(left.GetInt(kAnimationFieldDirection), 180);
    // Renumbered by direction from 129 on.
    EXPECT_EQ(standing[0].GetSortIndex(), 1);
    EXPECT_EQ(left.GetSortIndex(), 2);
    // The mirror link must lead to the new standing animation. A link to the walk animation would
    // lose its target, because that record is removed.
    EXPECT_EQ(left.GetLinkedObject(kAnimationFieldMirrorOf), right);
    // Walk animations without frames go, unless they mirror another; the
    // one that mirrored a walk animation that went goes with it.
    EXPECT_EQ(SortedIds(outfit, kOutfitFieldWalkAnimations),
              std::vector<TObjectId>{TObjectId(kWalkDiagonal, kTableAnimations)});
    // Leaving the outfit's list is not enough, the records must be gone from their table as well.
    for (const int32_t gone : {kWalkRight, kWalkBack, kWalkLeft, kWalkFront}) {
      EXPECT_TRUE(Get(game, kTableAnimations, gone).IsEmpty()) << gone;
    }

    // The lamp's last frame gets a frame record, an action and the part.
    const TNarravelleObject lampAnimation = Get(game, kTableAnimations, kLampAnimation);
    TObjectList lampFrames;
    lampAnimation.GetLinkedObjects(kAnimationFieldFrameRecords, kSortStored, lampFrames);
    ASSERT_EQ(lampFrames.size(), 1u);
    // Frame indices count from zero, so 1 means the second frame, which is the last one here.
    EXPECT_EQ(lampFrames[0].GetInt(kAnimationFrameFieldIndex), 1);
    TObjectList lampParts;
    lampFrames[0].GetLinkedObject(kAnimationFrameFieldAction).GetSortedLinkedObjects(kActionFieldParts, lampParts);
    ASSERT_EQ(lampParts.size(), 1u);
    // The key's frame action already had two parts of one sort index.
    TObjectList keyParts;
    Get(game, kTableActions, kKeyFrameAction).GetSortedLinkedObjects(kActionFieldParts, keyParts);
    ASSERT_EQ(keyParts.size(), 3u);
    // The two old parts stay in their former order behind the new one, although their equal sort
    // indices do not settle which comes first.
    EXPECT_EQ(keyParts[1].GetId(), TObjectId(kKeyFramePart, kTableActionParts));
    EXPECT_EQ(keyParts[2].GetId(), TObjectId(kKeyFrameSecondPart, kTableActionParts));
    // The entries refer to elements of lampParts and keyParts, so neither list may change while
    // this array is in use.
    const struct {
      const TNarravelleObject& part;
      TPoint position;
    } placed[] = {{lampParts[0], TPoint(5, 7)}, {keyParts[0], TPoint(8, 9)}};
    for (const auto& p : placed) {
      // The position is spread over two numbers of the part: the lamp's (5, 7) is stored as 5 and
      // 7, the key's (8, 9) as 8 and 9.
      EXPECT_EQ(p.part.GetInt(kActionPartFieldCommand), 152);
      EXPECT_EQ(p.part.GetInt(kActionPartFieldInt1), p.position.x);
      EXPECT_EQ(p.part.GetInt(kActionPartFieldInt2), p.position.y);
      EXPECT_EQ(p.part.GetInt(kActionPartFieldInt3), 1);
    }
    // An action-text mode the file cannot carry yet ends 0.
    EXPECT_EQ(game.GetGameObject().GetInt(kGameFieldActionTextMode), 0);
    ExpectLinkRecordsMatchLinks(game);
  }
}

TEST_F(OldProjectUpdate, LastFramePositionGoesFirstInAnActionOfManyParts) {
  // The lamp's last frame stands elsewhere; its frame action already has
  // 100,000 parts, with sort indices 0, 2, 4 and so on.
  constexpr int32_t kParts = 100000;
  // Turns the arguments round, so the calls below name the table first, as project.Add does.
  const auto id = [](int32_t tableId, int32_t objectId) { return TObjectId(objectId, tableId); };
  // Version 110 is the last one for which the step below 111 runs.
  TOldProject project(110);
  // The final true makes a link an owning one. The chain from the game over scene, object,
  // animation, frame record and action to the parts gives every record an owner.
  project.Game().Links(kGameFieldScenes, {id(kTableScenes, 1)}, true);
  project.Add(kTableScenes, 1, "Hall").Links(kSceneFieldObjects, {id(kTableObjects, 1)}, true);
  project.Add(kTableObjects, 1, "Lamp").Link(kObjectFieldAnimation, id(kTableAnimations, 1), true);
  // The first frame stands at (0, 0) and the last at (5, 7), and the new part has to carry the
  // position of the last one.
  project.Add(kTableAnimations, 1, "Burning")
      .Sprites(kAnimationFieldFrames, {{"a.png", TPoint(0, 0)}, {"b.png", TPoint(5, 7)}})
      .Int(kAnimationFieldLoops, 0)
      .Bool(kAnimationField366, false)
      .Links(kAnimationFieldFrameRecords, {id(kTableAnimationFrames, 1)}, true);
  project.Add(kTableAnimationFrames, 1)
      .Int(kAnimationFrameFieldIndex, 1)
      .Link(kAnimationFrameFieldAction, id(kTableActions, 1), true);
  // The action names its parts by id, so the ids are collected before the parts themselves are
  // added.
  std::vector<TObjectId> partIds;
  for (int32_t i = 1; i <= kParts; ++i) {
    partIds.push_back(id(kTableActionParts, i));
  }
  project.Add(kTableActions, 1, "Frame").Links(kActionFieldParts, partIds, true);
  for (int32_t i = 1; i <= kParts; ++i) {
    // Part 1 gets sort index 0, part 2 gets 2 and part 100000 gets 199998. Because of the gaps, an
    // update that numbered the parts 1, 2, 3 would not match the checks below.
    project.Add(kTableActionParts, i, "", 2 * (i - 1)).Int(kActionPartFieldCommand, 30).Int(kActionPartFieldInt1, i);
  }
  TNarravelleGame game;
  ASSERT_TRUE(LoadFull(game, project.Document()));

  TObjectList parts;
  Get(game, kTableActions, 1).GetSortedLinkedObjects(kActionFieldParts, parts);
  ASSERT_EQ(parts.size(), size_t(kParts) + 1);
  EXPECT_EQ(parts[0].GetInt(kActionPartFieldCommand), 152);
  EXPECT_EQ(parts[0].GetInt(kActionPartFieldInt1), 5);
  EXPECT_EQ(parts[0].GetInt(kActionPartFieldInt2), 7);
  EXPECT_EQ(parts[0].GetSortIndex(), 0);
  // The others follow in their order, each with the sort index of the one
  // after it; the last takes the new part's.
  for (int32_t i = 1; i <= kParts; ++i) {
    // ASSERT stops at the first wrong part, where EXPECT could report 100,000 failures. Part 1
    // moves from sort index 0 to 2, and part 99999 from 199996 to 199998.
    ASSERT_EQ(parts[size_t(i)].GetId(), id(kTableActionParts, i));
    if (i < kParts) {
      ASSERT_EQ(parts[size_t(i)].GetSortIndex(), 2 * i);
    }
  }
  // For the last part just its place is fixed: its index must be greater than 199998, the highest
  // one in the document.
  EXPECT_GT(parts[size_t(kParts)].GetSortIndex(), 2 * (kParts - 1));
}

TEST_F(OldProjectUpdate, StepsRunOnlyBelowTheirVersion) {
  struct Case {
    int32_t version;
    int32_t fontSpaceWidth;   // set below 100; the file carries none (-1)
    size_t lampFrameRecords;  // made below 111
    int32_t lampReplayMode;   // from the old flags below 112, else none (-1)
    TPoint lampOffset;        // reset below 113
    int32_t randomReplayMode;
    int32_t forwardReplayMode;
  };
  // Each row differs from the one above it by the steps that no longer run. From 99 to 110 the
  // font width is no longer set, from 110 to 111 the frame record is missing, from 111 to 112 the
  // three replay modes read -1, and from 112 to 113 the lamp keeps its own offset of (3, 4).
  const Case cases[] = {
      {99, 5, 1, 1, TPoint(0, 0), 2, 0},      {110, -1, 1, 1, TPoint(0, 0), 2, 0},
      {111, -1, 0, 1, TPoint(0, 0), 2, 0},    {112, -1, 0, -1, TPoint(0, 0), -1, -1},
      {113, -1, 0, -1, TPoint(3, 4), -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    TNarravelleGame game;
    // The capture has to exist before the load, because the warnings are logged while loading.
    TLogCapture log;
    ASSERT_TRUE(LoadFull(game, Every(c.version)));
    // The invalid part is converted by a step above all five versions, so every row expects its
    // warning once.
    EXPECT_EQ(log.Warnings(), FixtureWarnings());
    EXPECT_EQ(Get(game, kTableFonts, kFontWithA).GetInt(kFontFieldSpaceWidth), c.fontSpaceWidth);
    const TNarravelleObject lampAnimation = Get(game, kTableAnimations, kLampAnimation);
    EXPECT_EQ(size_t(lampAnimation.GetListCount(kAnimationFieldFrameRecords)), c.lampFrameRecords);
    EXPECT_EQ(lampAnimation.GetPoint(kAnimationFieldOffset), c.lampOffset);
    EXPECT_EQ(lampAnimation.GetInt(kAnimationFieldReplayMode), c.lampReplayMode);
    EXPECT_EQ(Get(game, kTableAnimations, kRandomAnimation).GetInt(kAnimationFieldReplayMode), c.randomReplayMode);
    EXPECT_EQ(Get(game, kTableAnimations, kForwardAnimation).GetInt(kAnimationFieldReplayMode), c.forwardReplayMode);
    // One-picture walk animations become standing ones below 111.
    EXPECT_EQ(Get(game, kTableAnimations, kWalkRight).IsEmpty(), c.version < 111);
  }
}

TEST_F(OldProjectUpdate, Version99ProjectLoadsAsThePlayerLoadsIt) {
  const std::string document = Every(99);
  WriteFuzzSeed("every_step_99.ned", document);
  WriteFuzzSeed("every_step_110.ned", Every(110));
  TNarravelleGame game;
  TLogCapture log;
  // The player's load must reach the same results as a full load. The font width, the name of the
  // sub-part and the parent field at the end repeat values that other tests here check after
  // LoadFull.
  ASSERT_TRUE(LoadAsThePlayer(game, document));
  // Nothing reads or writes a field the old or the new layout lacks.
  EXPECT_EQ(log.Warnings(), FixtureWarnings());
  // And the later steps have run.
  EXPECT_EQ(Get(game, kTableActionParts, kModePart).GetInt(kActionPartFieldInt1), 3);
  EXPECT_EQ(Get(game, kTablePoints, kWayPoint).GetListCount(kPointFieldNeighbours), 1);
  EXPECT_TRUE(Get(game, kTableAnimations, kTempAnimation).IsEmpty());
  EXPECT_TRUE(Get(game, kTableAnimationFrames, kStrayFrame).IsEmpty());
  EXPECT_EQ(Get(game, kTableParticles, kParticle).GetInt(kParticleFieldSourceX), 12);
  EXPECT_EQ(Get(game, kTableParticles, kParticle).GetInt(kParticleFieldSourceY), -3);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(Get(game, kTableFonts, kFontWithA).GetInt(kFontFieldSpaceWidth), 5);
  EXPECT_EQ(Get(game, kTableDialogParts, kSubPart).GetName(), "2.1. ");
  EXPECT_EQ(Get(game, kTableActions, kGreetingAction).GetParentFieldId(), kDialogPartFieldSecondAction);
  ExpectLinkRecordsMatchLinks(game);
}

// Saved as a tool saves a loaded project (the player's every-load rebuild of
// mirrored animations is left out, as for every full load).
TEST_F(OldProjectUpdate, ConvertedProjectSavesWithoutTheOldLayout) {
  TNarravelleGame game;
  ASSERT_TRUE(LoadFull(game, Every(99)));

  EXPECT_FALSE(game.GetGameObject().GetDataGroup()->HasObsoleteValues());
  // One leftover value in a single record fails the test, and the message names the table it was
  // found in.
  for (const TTable* table : game.GetOrderedTables()) {
    TObjectList records;
    game.GetObjects(table->GetTableId(), records, false);
    for (const auto& record : records) {
      EXPECT_FALSE(record->GetDataGroup()->HasObsoleteValues()) << game.GetTablePluralName(table->GetTableId());
    }
  }
  const std::string saved = SaveDocument(game, false);
  // The patterns look for the old fields both as attributes and as elements. The blank or bracket
  // in front and the blank or equals sign behind keep T153 from matching inside a longer name such
  // as T1530.
  for (const char* oldField :
       {" T153=", " T387=", " T219=", "<T239 ", "<T360 ", " T366=", " T185=", " T186=", " T397=", " T398="}) {
    EXPECT_EQ(saved.find(oldField), std::string::npos) << oldField;
  }
  TNarravelleGame reloaded;
  TLogCapture log;
  // The first load warns about the invalid part, the second must not: the part was converted
  // before saving, and the saved document no longer asks for that step.
  ASSERT_TRUE(LoadFull(reloaded, saved));
  EXPECT_TRUE(log.Warnings().empty());
  ExpectSameContents(game, reloaded, false);
}

}  // namespace
