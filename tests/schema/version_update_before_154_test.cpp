/*
 * Builds small projects of versions 113 to 154, loads them and checks what the update steps of
 * that range make of their records. Each test writes the records its step touches, lets LoadFull
 * or LoadAsThePlayer read and update them, and looks the results up by id or through links from a
 * known record. Several tests load versions on both sides of a step's number, because a step runs
 * below that number and leaves the file's value alone from there on. Later steps run in the same
 * load, so the expected values are final ones.
 */
#include "data/data_group.h"
#include "data/geometry.h"
#include "data/narravelle_object.h"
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
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

namespace {

// Puts the table first, against the order of TObjectId's own constructor, so ids read like the
// calls of Add and Get.
TObjectId Id(int32_t tableId, int32_t objectId) { return TObjectId(objectId, tableId); }

class NewerProjectUpdate : public TProjectUpdateTest {
 protected:
  // An id without a record gives an empty object and no failure, which is what the checks for
  // removed records ask for.
  static TNarravelleObject Get(const TNarravelleGame& game, int32_t tableId, int32_t objectId) {
    TNarravelleObject object;
    game.GetObject(Id(tableId, objectId), object, false);
    return object;
  }

  // Classes are compared by name because the load creates them, so the tests cannot know their
  // ids.
  static std::string ClassName(const TNarravelleObject& interfaceClass) {
    return interfaceClass.GetString(kInterfaceClassFieldName).ToStdString();
  }
};

// Character 1 owns interfaces 1, 2 and 3 (in that sorted order, listed out of
// order). Interface 2 owns buttons 1 and 2, condition 1 and value 1;
// interface 1 owns button 3, its standard command; interface 3's standard
// command is button 2. Button 9 belongs to no interface: its group lists
// buttons 2 and 9 and its condition is condition 1. Every kind of reference
// points into them.
std::string CharacterInterfaces() {
  // 113 is the last version below the step that creates interface classes and hands the interfaces
  // to the game.
  TOldProject project(113);
  project.Game().Links(kGameFieldCharacters, {Id(kTableCharacters, 1)}, true);
  // The list is written as 3, 1, 2 while the sort indices give 1, 2, 3. An update that counted
  // places in stored order would give the interfaces the wrong classes.
  project.Add(kTableCharacters, 1, "Hero")
      .Links(kCharacterFieldInterfaces, {Id(kTableInterfaces, 3), Id(kTableInterfaces, 1), Id(kTableInterfaces, 2)},
             true);
  project.Add(kTableInterfaces, 1, "Main", 0)
      .Links(kInterfaceFieldButtons, {Id(kTableButtons, 3)}, true)
      .Link(kInterfaceFieldStandardCommand, Id(kTableButtons, 3), false);
  project.Add(kTableInterfaces, 2, "Inventory", 1)
      .Links(kInterfaceFieldButtons, {Id(kTableButtons, 2), Id(kTableButtons, 1)}, true)
      .Links(kInterfaceFieldConditions, {Id(kTableConditions, 1)}, true)
      .Links(kInterfaceFieldValues, {Id(kTableValues, 1)}, true);
  // The button belongs to interface 2, so this link runs from one copied interface into another.
  // It has to be matched against the copies of all interfaces, not just those made for interface
  // 3.
  project.Add(kTableInterfaces, 3, "Options", 2).Link(kInterfaceFieldStandardCommand, Id(kTableButtons, 2), false);
  project.Add(kTableButtons, 1, "Look", 0);
  project.Add(kTableButtons, 2, "Take", 1);
  project.Add(kTableButtons, 3, "Walk", 0);
  // Button 9 is not copied and keeps its id, so its group mixes a link that must change, to button
  // 2, with one that must not, to itself.
  project.Add(kTableButtons, 9, "Loose")
      .Links(kButtonFieldGroupButtons, {Id(kTableButtons, 2), Id(kTableButtons, 9)}, false)
      .Link(kButtonFieldCondition, Id(kTableConditions, 1), false);
  project.Add(kTableConditions, 1, "Open");
  project.Add(kTableValues, 1, "Count");
  project.Add(kTableObjects, 1, "Door").Link(kObjectFieldCondition, Id(kTableConditions, 1), false);
  project.Add(kTableActions, 1, "Use").Link(kActionFieldCommand, Id(kTableButtons, 1), false);
  struct Part {
    int32_t command;
    TObjectId target1;
    TObjectId target2;
    int32_t int1;
  };
  const TObjectId none;
  const Part parts[] = {
      {45, Id(kTableButtons, 2), none, 5},                        // 1: a button command
      {56, Id(kTableInterfaces, 2), none, 5},                     // 2: shows interface 2
      {112, Id(kTableInterfaces, 1), none, 5},                    // 3: fades interface 1
      {56, none, none, 2},                                        // 4: shows by position 2
      {56, none, none, 7},                                        // 5: shows by position 7
      {90, Id(kTableInterfaces, 3), Id(kTableConditions, 1), 5},  // 6: an interface's state
      {0, Id(kTableConditions, 1), Id(kTableValues, 1), 5},       // 7: a condition and a value
      {0, Id(kTableButtons, 1), none, 5},                         // 8: no button command
  };
  // Ids follow the order of the array, so the numbers in its comments are the part ids that the
  // test looks up. The second and third numbers are 6 and 7 in all parts, which makes a shift
  // between the fields visible.
  int32_t id = 1;
  for (const Part& part : parts) {
    TOldRecord& record = project.Add(kTableActionParts, id++)
                             .Int(kActionPartFieldCommand, part.command)
                             .Int(kActionPartFieldInt1, part.int1)
                             .Int(kActionPartFieldInt2, 6)
                             .Int(kActionPartFieldInt3, 7);
    // A part without a target carries no link at all, and the update then goes by its first
    // number, as for parts 4 and 5.
    if (!part.target1.IsNone()) {
      record.Link(kActionPartFieldObject1, part.target1, false);
    }
    if (!part.target2.IsNone()) {
      record.Link(kActionPartFieldObject2, part.target2, false);
    }
  }
  return project.Document();
}

TEST_F(NewerProjectUpdate, CharacterInterfacesMoveToTheGameWithEveryReference) {
  const std::string document = CharacterInterfaces();
  WriteFuzzSeed("interfaces_113.ned", document);
  TNarravelleGame game;
  ASSERT_TRUE(LoadFull(game, document));
  const TNarravelleObject gameObject = game.GetGameObject();

  TObjectList classes;
  gameObject.GetSortedLinkedObjects(kGameFieldInterfaceClasses, classes);
  std::vector<std::string> classNames;
  for (const auto& interfaceClass : classes) {
    classNames.push_back(ClassName(*interfaceClass));
  }
  // The document holds no classes, so all five are made by the load. Their order counts, because
  // the expected parts below pick classes by index.
  EXPECT_EQ(classNames, (std::vector<std::string>{"MainInterface", "Inventory", "SecondaryInterface",
                                                  "OptionsInterface", "Miscellaneous"}));

  TObjectList copies;
  // The character keeps its list, which now names the copies. Stored order is read on purpose: it
  // was 3, 1, 2 in the document and must now be the sorted order.
  Get(game, kTableCharacters, 1).GetLinkedObjects(kCharacterFieldInterfaces, kSortStored, copies);
  ASSERT_EQ(copies.size(), 3u);
  const char* const names[] = {"Main", "Inventory", "Options"};
  // The class follows from the place in the character's list and not from the name: place 1 gives
  // MainInterface, place 2 Inventory, and the interface called Options at place 3 gets
  // Miscellaneous although a class OptionsInterface exists.
  const char* const classOfCopy[] = {"MainInterface", "Inventory", "Miscellaneous"};
  for (size_t i = 0; i < copies.size(); ++i) {
    EXPECT_EQ(copies[i].GetName(), names[i]);
    EXPECT_EQ(copies[i].GetParentId(), kGameObjectId);
    EXPECT_EQ(copies[i].GetParentFieldId(), kGameFieldInterfaces);
    EXPECT_EQ(ClassName(copies[i].GetLinkedObject(kInterfaceFieldInterfaceClass)), classOfCopy[i]);
  }
  // The copies have ids of their own, so nothing may remain under the old ones, neither the
  // interfaces nor the buttons, condition and value they owned.
  for (const int32_t original : {1, 2, 3}) {
    EXPECT_TRUE(Get(game, kTableInterfaces, original).IsEmpty()) << original;
  }
  for (const TObjectId original : {Id(kTableButtons, 1), Id(kTableButtons, 2), Id(kTableButtons, 3),
                                   Id(kTableConditions, 1), Id(kTableValues, 1)}) {
    EXPECT_EQ(game.FindObject(original), nullptr);
  }

  // From here on records are reached through the copies, since their new ids are not known in
  // advance.
  const TNarravelleObject& main = copies[0];
  const TNarravelleObject& inventory = copies[1];
  const TNarravelleObject& options = copies[2];
  TObjectList buttons;
  inventory.GetSortedLinkedObjects(kInterfaceFieldButtons, buttons);
  ASSERT_EQ(buttons.size(), 2u);
  const TNarravelleObject look = buttons[0];
  const TNarravelleObject take = buttons[1];
  EXPECT_EQ(take.GetName(), "Take");
  TObjectList mainButtons;
  main.GetSortedLinkedObjects(kInterfaceFieldButtons, mainButtons);
  ASSERT_EQ(mainButtons.size(), 1u);
  TObjectList conditions;
  TObjectList values;
  inventory.GetSortedLinkedObjects(kInterfaceFieldConditions, conditions);
  inventory.GetSortedLinkedObjects(kInterfaceFieldValues, values);
  ASSERT_EQ(conditions.size(), 1u);
  ASSERT_EQ(values.size(), 1u);
  const TNarravelleObject condition = conditions[0];

  // The standard command of Main leads to a button of its own copy, that of Options to a button of
  // Inventory. A link left at an old id would come back empty and fail here.
  EXPECT_EQ(main.GetLinkedObject(kInterfaceFieldStandardCommand), mainButtons[0]);
  EXPECT_EQ(options.GetLinkedObject(kInterfaceFieldStandardCommand), take);
  EXPECT_EQ(Get(game, kTableActions, 1).GetLinkedObject(kActionFieldCommand), look);
  EXPECT_EQ(Get(game, kTableObjects, 1).GetLinkedObject(kObjectFieldCondition), condition);
  // This button was outside the interfaces, so it is still found by its old id, and the second
  // entry of its group must still be the button itself.
  const TNarravelleObject loose = Get(game, kTableButtons, 9);
  EXPECT_EQ(loose.GetLinkedObject(kButtonFieldCondition), condition);
  TObjectList group;
  loose.GetLinkedObjects(kButtonFieldGroupButtons, kSortStored, group);
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0], take);
  EXPECT_EQ(group[1], loose);

  struct Expected {
    int32_t part;
    TNarravelleObject object1;
    TNarravelleObject object2;
    int32_t int1, int2, int3;
  };
  // Part 2 names interface 2 and part 4 gives position 2, and both end at the Inventory class. A
  // show part moves its second number to the front and clears the rest, so 5, 6, 7 becomes 6, 0,
  // 0. The fade part 3 moves two numbers and ends with 6, 7, 0. Position 7 in part 5 gives
  // Miscellaneous, the last class.
  const Expected expected[] = {
      {1, take, TNarravelleObject(), 5, 6, 7},
      {2, classes[1], TNarravelleObject(), 6, 0, 0},
      {3, classes[0], TNarravelleObject(), 6, 7, 0},
      {4, classes[1], TNarravelleObject(), 6, 0, 0},
      {5, classes[4], TNarravelleObject(), 6, 0, 0},
      {6, options, TNarravelleObject(), 0, 6, 7},
      {7, condition, values[0], 5, 6, 7},
      {8, TNarravelleObject(), TNarravelleObject(), 5, 6, 7},
  };
  // Part 6 loses its second link and its first number becomes 0. Parts 7 and 8 share command 0,
  // yet part 7 keeps its condition and value while part 8 loses its button, which part 1 keeps
  // under command 45.
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.part);
    const TNarravelleObject part = Get(game, kTableActionParts, e.part);
    EXPECT_EQ(part.GetLinkedObject(kActionPartFieldObject1), e.object1);
    EXPECT_EQ(part.GetLinkedObject(kActionPartFieldObject2), e.object2);
    EXPECT_EQ(part.GetInt(kActionPartFieldInt1), e.int1);
    EXPECT_EQ(part.GetInt(kActionPartFieldInt2), e.int2);
    EXPECT_EQ(part.GetInt(kActionPartFieldInt3), e.int3);
  }
  ExpectLinkRecordsMatchLinks(game);
}

// These interfaces belong to the game before the update, so they are not copied and can still be
// found by their old ids, unlike those that a character owns.
TEST_F(NewerProjectUpdate, SharedGameInterfaceStaysWithTheClassOfItsLastPlace) {
  TOldProject project(113);
  project.Game()
      .Links(kGameFieldCharacters, {Id(kTableCharacters, 1), Id(kTableCharacters, 2)}, true)
      .Links(kGameFieldInterfaces, {Id(kTableInterfaces, 1), Id(kTableInterfaces, 2)}, true);
  project.Add(kTableCharacters, 1, "A").Links(kCharacterFieldInterfaces, {Id(kTableInterfaces, 1)}, false);
  project.Add(kTableCharacters, 2, "B")
      .Links(kCharacterFieldInterfaces, {Id(kTableInterfaces, 1), Id(kTableInterfaces, 2)}, false);
  // Sort index 5 places this interface behind Other, which has 0, although the list of B names it
  // first. Its place in B is therefore 2.
  project.Add(kTableInterfaces, 1, "Shared", 5);
  project.Add(kTableInterfaces, 2, "Other", 0);
  TNarravelleGame game;
  ASSERT_TRUE(LoadFull(game, project.Document()));

  const TNarravelleObject shared = Get(game, kTableInterfaces, 1);
  ASSERT_FALSE(shared.IsEmpty());
  EXPECT_EQ(shared.GetParentId(), kGameObjectId);
  // First at place 1 of A, last at place 2 of B.
  EXPECT_EQ(ClassName(shared.GetLinkedObject(kInterfaceFieldInterfaceClass)), "Inventory");
  // Other appears in one list only and sorts first there, so it gets the class of place 1.
  EXPECT_EQ(ClassName(Get(game, kTableInterfaces, 2).GetLinkedObject(kInterfaceFieldInterfaceClass)), "MainInterface");
  for (const int32_t character : {1, 2}) {
    TObjectList interfaces;
    Get(game, kTableCharacters, character).GetLinkedObjects(kCharacterFieldInterfaces, kSortStored, interfaces);
    // Reading the last element below needs a list with at least one.
    ASSERT_FALSE(interfaces.empty());
    // B listed Shared before Other in the document. Finding Shared last in stored order shows that
    // the sorted order was written back to the list.
    EXPECT_EQ(interfaces[interfaces.size() - 1], shared) << character;
  }
}

// One field of a record that a step below `before` sets, whatever the file
// held. (The run-time fields those steps also set, the tint colour and the
// object text mode, start from their reset values on every project load.)
struct TSettingCase {
  // The limit itself is excluded: 118 means that a file of version 117 is changed and one of 118
  // is not.
  int32_t before;
  int32_t tableId;  // kTableGame for the game record
  int32_t field;
  // The two values of a row must differ, or the row could not tell whether the step ran.
  int32_t fileValue;
  int32_t newValue;
};

// A file of version 118, for example, keeps its picture cache size of 77, but its next field still
// becomes 0, because that step runs below 119.
const TSettingCase kSettingCases[] = {
    {118, kTableGame, kGameFieldPictureCacheSize, 77, 40},
    {119, kTableGame, kGameFieldIContainerCount, 77, 0},
    {121, kTableGame, kGameFieldOContainerCount, 77, 0},
    {134, kTableGame, kGameFieldVideosScrambled, 0, 1},
    {144, kTableOutfits, kOutfitFieldAmbientColour, 77, 0x7F7F66},
    {147, kTableGame, kGameField731, 77, 3},
    {147, kTableGame, kGameFieldPreloadBufferSize, 77, 16384},
    {147, kTableGame, kGameFieldPictureBufferSize, 77, 40000},
};

TEST_F(NewerProjectUpdate, SettingsGetTheirValuesBelowTheirVersions) {
  // Versions directly below and at a limit, such as 117 and 118 or 143 and 144, show that no step
  // runs one version too long or stops one too early.
  for (const int32_t version : {114, 117, 118, 120, 121, 133, 134, 136, 137, 143, 144, 146, 147, 148, 149}) {
    SCOPED_TRACE(version);
    TOldProject project(version);
    project.Game().Links(kGameFieldCharacters, {Id(kTableCharacters, 1)}, true);
    TOldRecord& character =
        project.Add(kTableCharacters, 1, "Hero").Links(kCharacterFieldOutfits, {Id(kTableOutfits, 1)}, true);
    character.Point(kCharacterFieldInteractionPoint, TPoint(7, 8));
    TOldRecord& outfit = project.Add(kTableOutfits, 1, "Clothes");
    for (const TSettingCase& c : kSettingCases) {
      // The game record is reached through Game(), the others by their table, where the project
      // has a single record with id 1. The reading loop below makes the same choice.
      TOldRecord& record = c.tableId == kTableGame ? project.Game() : (c.tableId == kTableOutfits ? outfit : character);
      // This is the one boolean row. It needs the boolean calls for writing and reading and is
      // compared as 0 or 1.
      if (c.field == kGameFieldVideosScrambled) {
        record.Bool(c.field, c.fileValue != 0);
      } else {
        record.Int(c.field, c.fileValue);
      }
    }
    TNarravelleGame game;
    TLogCapture log;
    ASSERT_TRUE(LoadFull(game, project.Document()));
    EXPECT_TRUE(log.Warnings().empty());
    for (const TSettingCase& c : kSettingCases) {
      SCOPED_TRACE(c.field);
      const TNarravelleObject record = c.tableId == kTableGame ? game.GetGameObject() : Get(game, c.tableId, 1);
      const int32_t value =
          c.field == kGameFieldVideosScrambled ? int32_t(record.GetBool(c.field)) : record.GetInt(c.field);
      EXPECT_EQ(value, version < c.before ? c.newValue : c.fileValue);
    }
    // A point does not fit the table of whole numbers, so it is checked apart: (-1, -1) below 149,
    // the file's (7, 8) from there on.
    EXPECT_EQ(Get(game, kTableCharacters, 1).GetPoint(kCharacterFieldInteractionPoint),
              version < 149 ? TPoint(-1, -1) : TPoint(7, 8));
  }
}

TEST_F(NewerProjectUpdate, OutfitModelSettingsGetTheirDefaults) {
  for (const int32_t version : {139, 140, 141, 142}) {
    SCOPED_TRACE(version);
    TOldProject project(version);
    // Four fields are written and the rest are absent. An absent number reads as -1 and an absent
    // flag as false, which explains those expected values where no step has run.
    project.Add(kTableOutfits, 1, "Clothes")
        .Int(kOutfitFieldCameraHeightOffset, 7)
        .Float(kOutfitFieldLightX, "0.5")
        .Int(kOutfitFieldModelScale, 7)
        .Bool(kOutfitFieldShadow, false);
    TNarravelleGame game;
    ASSERT_TRUE(LoadFull(game, project.Document()));
    const TNarravelleObject outfit = Get(game, kTableOutfits, 1);
    // Two steps are told apart. At 139 both run, at 140 and 141 just the second, at 142 neither. A
    // file of version 140 therefore keeps its camera height offset of 7 while its model scale of 7
    // becomes 100.
    const bool before140 = version < 140;
    const bool before142 = version < 142;
    EXPECT_EQ(outfit.GetInt(kOutfitFieldCameraHeightOffset), before140 ? 0 : 7);
    EXPECT_EQ(outfit.GetInt(kOutfitFieldCameraPitch), before140 ? 0 : -1);
    EXPECT_EQ(outfit.GetFloat(kOutfitFieldLightX), before140 ? 1.0f : 0.5f);
    EXPECT_EQ(outfit.GetFloat(kOutfitFieldLightZ), before140 ? 1.0f : -1.0f);
    EXPECT_EQ(outfit.GetInt(kOutfitFieldDiffuseColour), before140 ? 0x99998E : -1);
    EXPECT_EQ(outfit.GetInt(kOutfitFieldModelScale), before142 ? 100 : 7);
    EXPECT_EQ(outfit.GetBool(kOutfitFieldShadow), before142);
    EXPECT_EQ(outfit.GetInt(kOutfitFieldShadowTranslucency), before142 ? 20 : -1);
    // The result is the same at all four versions, so this line shows just that no step turns the
    // flag on.
    EXPECT_EQ(outfit.GetBool(kOutfitFieldToonShading), false);
    EXPECT_EQ(outfit.GetInt(kOutfitFieldToonLevels), before142 ? 3 : -1);
    EXPECT_EQ(outfit.GetBool(kOutfitFieldContour), before142);
    EXPECT_EQ(outfit.GetInt(kOutfitFieldContourColour), before142 ? 0 : -1);
    EXPECT_EQ(outfit.GetInt(kOutfitFieldContourWidth), before142 ? 20 : -1);
  }
}

TEST_F(NewerProjectUpdate, ModeCommandCountsFromOne) {
  struct Case {
    int32_t version;
    int32_t mode;
    int32_t newMode;
  };
  // Below 123 a mode other than 0 goes up by one, so 5 becomes 6 at version 122 and stays 5 at
  // 123. At 121 an earlier step changes 5 first, and the result is 3. Zero stays zero, and the
  // largest value stays as it is, because adding one would overflow a signed integer.
  const Case cases[] = {{121, 5, 3}, {121, 0, 0},
                        {122, 5, 6}, {122, 0, 0},
                        {123, 5, 5}, {122, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << ": " << c.mode);
    TOldProject project(c.version);
    project.Add(kTableActionParts, 1).Int(kActionPartFieldCommand, 123).Int(kActionPartFieldInt1, c.mode);
    TNarravelleGame game;
    ASSERT_TRUE(LoadFull(game, project.Document()));
    EXPECT_EQ(Get(game, kTableActionParts, 1).GetInt(kActionPartFieldInt1), c.newMode);
  }
}

TEST_F(NewerProjectUpdate, IfCurrentObjectTakesOneValue) {
  struct Case {
    int32_t a;
    int32_t b;
    int32_t value;
    bool warned;
  };
  // With a first number of 0 or 1, a second number from 1 to 3 gives that number plus one, so {0,
  // 2} becomes 3. With 2 in front, 0 gives 1 and the values 1 to 3 are invalid. An invalid pair
  // becomes -1 with a warning, while {-1, 1} already holds -1 and must cause none. {1, 7} gives 0,
  // and {5, 2} keeps its 5.
  const Case cases[] = {
      {0, 1, 2, false}, {0, 2, 3, false}, {0, 3, 4, false}, {0, 0, -1, true}, {0, 4, -1, true},
      {1, 1, 2, false}, {1, 2, 3, false}, {1, 3, 4, false}, {1, 7, 0, false}, {2, 1, -1, true},
      {2, 2, -1, true}, {2, 3, -1, true}, {2, 0, 1, false}, {5, 2, 5, false}, {-1, 1, -1, false},
  };
  TOldProject project(123);
  // The warning says where the action is stored, so the action needs an owner with a name. This
  // chain makes the object Door that owner.
  project.Game().Links(kGameFieldScenes, {Id(kTableScenes, 1)}, true);
  project.Add(kTableScenes, 1, "Hall").Links(kSceneFieldObjects, {Id(kTableObjects, 1)}, true);
  project.Add(kTableObjects, 1, "Door").Links(kObjectFieldActions, {Id(kTableActions, 1)}, true);
  std::vector<TObjectId> parts;
  for (size_t i = 0; i < std::size(cases); ++i) {
    parts.push_back(Id(kTableActionParts, int32_t(i) + 1));
  }
  project.Add(kTableActions, 1, "Open").Links(kActionFieldParts, parts, true);
  // A part of an action without a parent.
  project.Add(kTableActions, 2, "Lost").Links(kActionFieldParts, {Id(kTableActionParts, 100)}, true);
  // The pair 2, 2 is invalid in the cases above too, so this part must also be warned about, even
  // though no owner can be named.
  project.Add(kTableActionParts, 100)
      .Int(kActionPartFieldCommand, 103)
      .Int(kActionPartFieldInt1, 2)
      .Int(kActionPartFieldInt2, 2);
  int32_t id = 1;
  for (const Case& c : cases) {
    project.Add(kTableActionParts, id++)
        .Int(kActionPartFieldCommand, 103)
        .Int(kActionPartFieldInt1, c.a)
        .Int(kActionPartFieldInt2, c.b);
  }
  TNarravelleGame game;
  TLogCapture log;
  ASSERT_TRUE(LoadFull(game, project.Document()));

  std::vector<std::string> expectedWarnings;
  id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    const TNarravelleObject part = Get(game, kTableActionParts, id);
    EXPECT_EQ(part.GetInt(kActionPartFieldInt1), c.value);
    // The second number is used up in all cases, even where the first one does not change: {5, 2}
    // ends as 5 and 0.
    EXPECT_EQ(part.GetInt(kActionPartFieldInt2), 0);
    if (c.warned) {
      expectedWarnings.push_back("IF_CURRENT_OBJECT action part (id: " + std::to_string(id) +
                                 ") of action 'Open' (id: 1) contains invalid settings. Action is stored in 'Door' "
                                 "(id 1, table: Object). Please correct this settings.");
    }
    ++id;
  }
  // This warning comes last, although part 100 was added to the project before the others. An
  // action without a parent is reported with empty names and the id -1.
  expectedWarnings.push_back(
      "IF_CURRENT_OBJECT action part (id: 100) of action 'Lost' (id: 2) contains invalid "
      "settings. Action is stored in '' (id -1, table: ). Please correct this settings.");
  EXPECT_EQ(log.Warnings(), expectedWarnings);
}

TEST_F(NewerProjectUpdate, RecordsThatOldFilesLeftBehindGo) {
  // The three clean-ups have separate limits, 127, 131 and 135, and each is tried one version
  // below and at its limit. At 127 and 130, for example, the way points stay as they are while the
  // temporary animation still goes.
  for (const int32_t version : {126, 127, 130, 131, 134, 135}) {
    SCOPED_TRACE(version);
    TOldProject project(version);
    // Way points: 1 lists 2 twice, a scene and 3; 4 owns 5 through a clean list.
    project.Add(kTableScenes, 1, "Hall");
    // Below 127 the entries 2, 2, scene 1, 3 end as 2, 3. The repeated point and the entry from
    // another table go, and the others keep their order.
    project.Add(kTablePoints, 1)
        .Links(kPointFieldNeighbours,
               {Id(kTablePoints, 2), Id(kTablePoints, 2), Id(kTableScenes, 1), Id(kTablePoints, 3)}, false);
    project.Add(kTablePoints, 2);
    project.Add(kTablePoints, 3);
    project.Add(kTablePoints, 4).Links(kPointFieldNeighbours, {Id(kTablePoints, 5)}, true);
    project.Add(kTablePoints, 5);
    project.Add(kTableAnimations, 1, "<TempMirroredAnimation>");
    // The blank at the end makes this a different name. The match must be exact, so this animation
    // stays at all versions.
    project.Add(kTableAnimations, 2, "<TempMirroredAnimation> ");
    project.Add(kTableAnimations, 3, "Blink")
        .Sprites(kAnimationFieldFrames, {{"a.png", TPoint(0, 0)}, {"b.png", TPoint(0, 0)}, {"c.png", TPoint(0, 0)}})
        .Links(kAnimationFieldFrameRecords,
               {Id(kTableAnimationFrames, 1), Id(kTableAnimationFrames, 2), Id(kTableAnimationFrames, 3)}, true);
    // Three frames allow the indices 0, 1 and 2. The records with -1 and 3 lie just outside on
    // either side, and the one with 2 is the last valid one.
    project.Add(kTableAnimationFrames, 1).Int(kAnimationFrameFieldIndex, -1);
    project.Add(kTableAnimationFrames, 2).Int(kAnimationFrameFieldIndex, 3);
    project.Add(kTableAnimationFrames, 3).Int(kAnimationFrameFieldIndex, 2);
    TNarravelleGame game;
    ASSERT_TRUE(LoadFull(game, project.Document()));

    TObjectList neighbours;
    Get(game, kTablePoints, 1).GetLinkedObjects(kPointFieldNeighbours, kSortStored, neighbours);
    std::vector<TObjectId> ids;
    for (const auto& neighbour : neighbours) {
      ids.push_back(neighbour->GetId());
    }
    const std::vector<TObjectId> cleaned = {Id(kTablePoints, 2), Id(kTablePoints, 3)};
    if (version < 127) {
      EXPECT_EQ(ids, cleaned);
    } else {
      // From 127 on nothing is cleaned, so the repeat and the scene are still counted.
      EXPECT_EQ(ids.size(), 4u);
    }
    // A clean list is not written again: what it owns stays.
    EXPECT_FALSE(Get(game, kTablePoints, 5).IsEmpty());
    EXPECT_EQ(Get(game, kTableAnimations, 1).IsEmpty(), version < 131);
    EXPECT_FALSE(Get(game, kTableAnimations, 2).IsEmpty());
    EXPECT_EQ(Get(game, kTableAnimationFrames, 1).IsEmpty(), version < 135);
    EXPECT_EQ(Get(game, kTableAnimationFrames, 2).IsEmpty(), version < 135);
    EXPECT_FALSE(Get(game, kTableAnimationFrames, 3).IsEmpty());
  }
}

TEST_F(NewerProjectUpdate, ParticleSourcesBecomeWholePixels) {
  struct Case {
    const char* file;
    int32_t pixels;
  };
  // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. Values outside the range of
  // 32 bits, infinity included, end at the nearest limit, and nan becomes 0. These need handling
  // before the conversion, because C++ leaves the result of such a cast undefined.
  const Case cases[] = {{"2.9", 2},
                        {"-2.9", -2},
                        {"nan", 0},
                        {"1e20", std::numeric_limits<int32_t>::max()},
                        {"-1e20", std::numeric_limits<int32_t>::min()},
                        {"inf", std::numeric_limits<int32_t>::max()}};
  TOldProject project(151);
  int32_t id = 1;
  for (const Case& c : cases) {
    // The old coordinates are given as text, which allows values such as nan and inf. They are
    // read from the old fields and end in new whole-number ones. The second coordinate is -7.5 in
    // all cases and must become -7 even beside an extreme first one.
    project.Add(kTableParticles, id++).Float(kParticleFieldOldSourceX, c.file).Float(kParticleFieldOldSourceY, "-7.5");
  }
  TNarravelleGame game;
  ASSERT_TRUE(LoadFull(game, project.Document()));
  id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TNarravelleObject particle = Get(game, kTableParticles, id++);
    EXPECT_EQ(particle.GetInt(kParticleFieldSourceX), c.pixels);
    EXPECT_EQ(particle.GetInt(kParticleFieldSourceY), -7);
  }
}

std::string TexturePages(int32_t version) {
  TOldProject project(version);
  project.Game().Int(kGameFieldTexturePages, 9);
  // The two separate counts are written for versions 151 to 153 only. The single count of 9 is
  // always there, so a test can tell whether it was replaced.
  if (version >= 151 && version < 154) {
    project.Game().Int(kGameFieldTexturePagesFirst, 3).Int(kGameFieldTexturePagesSecond, 4);
  }
  return project.Document();
}

TEST_F(NewerProjectUpdate, TexturePagesOfVersions151To153AreAdded) {
  for (const int32_t version : {150, 151, 152, 153, 154}) {
    SCOPED_TRACE(version);
    TNarravelleGame game;
    TLogCapture log;
    ASSERT_TRUE(LoadFull(game, TexturePages(version)));
    EXPECT_TRUE(log.Warnings().empty());
    // Where the two counts exist, their sum 3 + 4 = 7 replaces the 9. At 150 and 154, directly
    // outside that range, the 9 stays.
    EXPECT_EQ(game.GetGameObject().GetInt(kGameFieldTexturePages), version >= 151 && version < 154 ? 7 : 9);
  }
  // The player reads the game record in its first pass only.
  const std::string document = TexturePages(151);
  WriteFuzzSeed("texture_pages_151.ned", document);
  TNarravelleGame game;
  ASSERT_TRUE(LoadAsThePlayer(game, document));
  EXPECT_EQ(game.GetGameObject().GetInt(kGameFieldTexturePages), 7);
  // The two old counts must not stay behind in the record after they have been added up.
  EXPECT_FALSE(game.GetGameObject().GetDataGroup()->HasObsoleteValues());
}

TEST_F(NewerProjectUpdate, DocumentsOfVersionsLoadedInTurnEachReadTheirOwnFields) {
  // A load reads with the descriptions of its document's version, then
  // updates with those of the current one: versions with and without the
  // old texture-page fields, loaded in turn and again, each read theirs.
  for (const int32_t version : {151, 150, 153, 151, 154, 150, 153}) {
    SCOPED_TRACE(version);
    const int32_t pages = version >= 151 && version < 154 ? 7 : 9;
    // Both games are new in every round, so an earlier result cannot be carried over inside them.
    // The full load and the player's load must agree on the count.
    TNarravelleGame full;
    ASSERT_TRUE(LoadFull(full, TexturePages(version)));
    EXPECT_EQ(full.GetGameObject().GetInt(kGameFieldTexturePages), pages);
    TNarravelleGame asPlayer;
    ASSERT_TRUE(LoadAsThePlayer(asPlayer, TexturePages(version)));
    EXPECT_EQ(asPlayer.GetGameObject().GetInt(kGameFieldTexturePages), pages);
    EXPECT_FALSE(asPlayer.GetGameObject().GetDataGroup()->HasObsoleteValues());
  }
}

}  // namespace
