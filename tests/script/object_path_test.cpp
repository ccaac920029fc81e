/*
 * Resolves object paths from a known starting handle and checks the answer, the handle afterwards
 * and the exact log lines. A path starts with a table name or an id pair and may then step through
 * link fields, so a case can fail at either stage. The field walk is also called alone, where the
 * handle after a failure differs from that of a whole path. The last test covers the lookup of
 * table and field descriptions by id.
 */
#include "script/object_path.h"

#include "data/table.h"
#include "data/table_description.h"
#include "lua_fixture.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAreArray;
using testing::IsEmpty;

class ObjectPath : public TLuaObjectTest {
 protected:
  // What a handle stands for: the object's name, "empty" or "game".
  std::string Describe(const TNarravelleObject& object) const {
    if (object.IsEmpty()) {
      return "empty";
    }
    // Compared by equality, so the game is told apart from an object that merely has its name.
    return object == m_game.GetGameObject() ? "game" : object.GetName().ToStdString();
  }
};

TEST_F(ObjectPath, ResolvesOrLogsWhatIsWrong) {
  const std::string door = "(6," + std::to_string(m_door.GetId().objectId) + ")";
  struct TCase {
    std::string path;
    bool resolved;
    std::string object;  // "Hall" where the handle, which starts on the scene, is left as it was
    std::vector<std::string> log;
    bool logOnlyWithWarnings;  // warn off logs nothing
  };
  // A true answer may come with an empty handle: following the unset link Game.T469 succeeds, and
  // only a further step fails. The pairs (-1,-1) and () succeed but leave the handle alone, while
  // an empty path leaves it alone and fails. Names and field ids must match exactly, so door is
  // not Door and T0136 is not T136.
  const TCase cases[] = {
      {"Game", true, "game", {}, false},
      {"Game[x]", false, "empty", {"E: Table \"Game\" must not be indexed. There is only one game-object."}, false},
      {"Game.T469", true, "empty", {}, false},  // an empty link
      {"Game.T469.T136[Door]", false, "empty", {"E: Unknown data-field \"T136\"."}, false},
      {"(-1,-1)", true, "Hall", {}, false},
      {"()", true, "Hall", {}, false},
      {"", false, "Hall", {}, false},
      {"(-1,5)", true, "game", {}, false},
      {door, true, "Door", {}, false},
      {"(6, " + std::to_string(m_door.GetId().objectId) + ")", true, "Door", {}, false},
      {"(6 ," + std::to_string(m_door.GetId().objectId) + ")",
       false,
       "empty",
       {"W: Error: can't find object -1 in table T107"},
       true},
      {"(99999999999,1)", false, "empty", {}, false},
      {"scenes[Hall]",
       false,
       "empty",
       {"W: Invalid table name (plural): scenes", "E: Path must start with a valid table-name."},
       false},
      {"Scenes.Hall",
       false,
       "empty",
       {"E: Table is missing \"index\". You must give an object-name or a number in square-brackets."},
       false},
      {"Scenes[Hall", false, "empty", {"E: Missing closing bracket."}, false},
      {"Scenes[Hall]T136", false, "empty", {"E: Expecting '.' before next field-name in path."}, false},
      {"Scenes[Hall].T9999", false, "empty", {"E: Unknown data-field \"T9999\"."}, false},
      {"Scenes[Hall].T0136", false, "empty", {"E: Unknown data-field \"T0136\"."}, false},
      {"Scenes[Hall].T136[Door].T176[Blink]", true, "Blink", {}, false},
      {"Scenes[Hall].T136[Door].T329", false, "empty", {"E: Field \"T329\" is not a link-field."}, false},
      {"Scenes[Hall].T364[Text]", false, "empty", {"E: Field \"T364\" must not be indexed."}, false},
      {"Scenes[Hall].T136",
       false,
       "empty",
       {"E: Field is missing \"index\". You must give an object-name or a number in square-brackets."},
       false},
      {"Scenes[Hall].T136[Door", false, "empty", {"E: Missing closing bracket."}, false},
      {"Scenes[Hall].T136[door]", false, "empty", {"W: Can't find object \"door\" in field \"T136\"."}, true},
      {"Scenes[Nope]", false, "empty", {"W: Can't find object \"Nope\" in table \"Scenes\"."}, true},
  };
  // The cases run twice because warn may change the log alone, not the answer or the handle. It
  // silences the lines about objects that can't be found; the warning about the table name scenes
  // stays.
  for (const bool warn : {true, false}) {
    for (const TCase& c : cases) {
      m_log.Clear();
      TNarravelleObject object = m_scene;
      EXPECT_EQ(ResolveObjectPath(wxString::FromUTF8(c.path), object, warn), c.resolved) << c.path;
      EXPECT_EQ(Describe(object), c.object) << c.path;
      if (c.logOnlyWithWarnings && !warn) {
        EXPECT_THAT(LogLines(), IsEmpty()) << c.path;
      } else {
        EXPECT_THAT(LogLines(), ElementsAreArray(c.log)) << c.path << (warn ? " (warn)" : " (quiet)");
      }
    }
  }
}

// The walk moves the handle in place, one field at a time: T136[Door] succeeds, T329 is no link,
// and the handle stays on Door. The same fields behind Scenes[Hall] in ResolveObjectPath give an
// empty handle.
TEST_F(ObjectPath, FieldWalkStopsWhereItFailed) {
  TNarravelleObject object = m_scene;
  EXPECT_FALSE(ResolveFieldPath(".T136[Door].T329", object, true));
  EXPECT_EQ(Describe(object), "Door");
  // No fields is success without a move, unlike the empty path in ResolveObjectPath.
  EXPECT_TRUE(ResolveFieldPath("", object, true));
  EXPECT_EQ(Describe(object), "Door");
}

TEST_F(ObjectPath, DescriptionsFollowTheTableIds) {
  for (int32_t tableId = 0; tableId < kGameTableCount; ++tableId) {
    TTable* table = nullptr;
    ASSERT_TRUE(m_game.GetTable(tableId, table));
    EXPECT_EQ(GetTableDescriptionById(tableId), table->GetDescription()) << tableId;
  }
  EXPECT_EQ(GetTableDescriptionById(kTableGame), m_game.GetGameDescription());
  EXPECT_EQ(GetTableDescriptionById(-2), nullptr);
  EXPECT_EQ(GetTableDescriptionById(kGameTableCount), nullptr);

  const TFieldDescription* field = FindFieldDescription(GetTableDescriptionById(kTableObjects), kObjectFieldAnimations);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetValueType(), eValueLinkList);
  m_log.Clear();
  // A scene field asked of the objects' table gives null without a log line, so a caller can use
  // the lookup as a test.
  EXPECT_EQ(FindFieldDescription(GetTableDescriptionById(kTableObjects), kSceneFieldObjects), nullptr);
  EXPECT_THAT(LogLines(), IsEmpty());
}

}  // namespace
