// The new game state: characters at their start objects, the key-action
// table, and the game's definition scripts.
#include "app/game_control.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "support/log_capture.h"
#include "world/g_character.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Builds a small project in a test game and checks what the game control makes of it when play
// begins. Each test first writes its rows through the builder or the script helper, then calls the
// one control method that reads them, so rows must be complete before that call. Results are read
// back from the control, the game record or the captured log, which also shows what the Lua
// scripts printed.
class GameStart : public testing::Test {
 protected:
  GameStart() : build(game.Game(), game.Directory().Path()) {}

  // A Scripts row of the game at the given sort index.
  TNarravelleObject Script(const wxString& name, int32_t type, const wxString& text, int32_t sortIndex) {
    TNarravelleObject script = game.Game().CreateObject(kTableScripts, build.GameRecord(), kGameFieldScripts);
    script.SetName(name);
    script.SetInt(kScriptFieldType, type, kSetModeQuiet);
    script.SetString(kScriptFieldText, text, kSetModeQuiet);
    // The index is independent of the order of creation, so a test can list scripts in one order
    // and expect them to run in another.
    script.SetSortIndex(sortIndex);
    return script;
  }

  // Must stay above the builder, whose constructor takes this game's project and directory;
  // members are constructed in the order of declaration.
  TTestGame game;
  TProjectBuilder build;
  TLogCapture log;
};

}  // namespace

TEST_F(GameStart, CharactersStandAtTheirStartObjectsAndTheStartCharacterIsCurrent) {
  const TNarravelleObject hall = build.Scene("Hall");
  const TNarravelleObject yard = build.Scene("Yard");
  TNarravelleObject door = build.Object(hall, "Door");
  door.SetPoint(kObjectFieldPosition, TPoint(40, 50), kSetModeQuiet);
  door.SetInt(kObjectFieldDirection, 90, kSetModeQuiet);
  TNarravelleObject gate = build.Object(yard, "Gate");
  gate.SetPoint(kObjectFieldPosition, TPoint(7, 8), kSetModeQuiet);
  // -1 stands for no direction, so Bo is expected to face 270 below, while Ada takes the 90 of her
  // door.
  gate.SetInt(kObjectFieldDirection, -1, kSetModeQuiet);
  TNarravelleObject ada = build.Character("Ada");
  ada.SetLink(kCharacterFieldStartObject, door, false);
  TNarravelleObject bo = build.Character("Bo");
  bo.SetLink(kCharacterFieldStartObject, gate, false);
  const TNarravelleObject command = build.Button(build.Interface("Bar"), "Look");
  bo.SetLink(kCharacterFieldActiveCommand, command, false);
  TNarravelleObject record = build.GameRecord();
  // Bo is the second character created, so he cannot become current merely by being first in the
  // list.
  record.SetLink(kGameFieldFirstCharacter, bo, false);
  record.SetLink(kGameFieldStartScene, yard, false);

  ASSERT_TRUE(game.Control().InitGameState()) << testing::PrintToString(log.Errors());
  const std::vector<TGCharacter*>& characters = game.Control().GetCharacters();
  // Stops the test on a wrong count, as the loop below indexes the two expected entries by
  // character.
  ASSERT_EQ(characters.size(), 2u);
  const struct {
    const char* name;
    const TNarravelleObject& scene;
    TPoint position;
    int32_t direction;  // a start object without one faces the front
  } expected[] = {{"Ada", hall, TPoint(40, 50), 90}, {"Bo", yard, TPoint(7, 8), 270}};
  for (size_t i = 0; i < characters.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(characters[i]->GetName(), expected[i].name);
    EXPECT_EQ(characters[i]->GetLinkedObject(kCharacterFieldScene), expected[i].scene);
    EXPECT_EQ(characters[i]->GetPoint(kCharacterFieldPosition), expected[i].position);
    EXPECT_EQ(characters[i]->GetInt(kCharacterFieldDirection), expected[i].direction);
  }
  EXPECT_EQ(game.Control().GetCurrentCharacter(), characters[1]);
  EXPECT_EQ(record.GetLinkedObject(kGameFieldCurrentCharacter), bo);
  EXPECT_EQ(record.GetLinkedObject(kGameFieldFollowedCharacter), bo);
  // The command was linked on Bo's row only; the game record takes it from the character who
  // becomes current.
  EXPECT_EQ(record.GetLinkedObject(kGameFieldActiveCommand), command);
  EXPECT_EQ(record.GetLinkedObject(kGameFieldCurrentScene), yard);
  EXPECT_EQ(game.Control().GetLastMousePosition(), TPoint(-1, -1));
  EXPECT_TRUE(log.Errors().empty()) << testing::PrintToString(log.Errors());
}

TEST_F(GameStart, KeyActionsKnowWhetherTheySkipTheText) {
  struct TCase {
    const char* name;
    int32_t key;
    std::vector<std::pair<int32_t, int32_t>> parts;  // command, first int argument
    bool skipsText;
  };
  // The argument counts as well as the command: 153 skips the text with 1, but not with 0 or 2.
  const TCase cases[] = {
      {"skip", 32, {{20, 0}, {107, 0}}, true},
      {"skip or not, skipping", 10027, {{153, 1}}, true},
      {"skip or not, not skipping", 27, {{153, 0}}, false},
      {"other parts", 13, {{20, 1}, {153, 2}}, false},
      {"no parts", 9, {}, false},
  };
  TNarravelleObject record = build.GameRecord();
  for (const TCase& c : cases) {
    const TNarravelleObject action = build.Action(record, c.name, c.key);
    for (const auto& part : c.parts) {
      build.Part(action, part.first, {.int1 = part.second});
    }
  }
  game.Control().BuildKeyActions();
  const std::vector<TKeyAction>& keyActions = game.Control().GetKeyActions();
  // The action without parts gets an entry too. Entries are then compared by index, so they must
  // keep the order in which the actions were created.
  ASSERT_EQ(keyActions.size(), std::size(cases));
  for (size_t i = 0; i < keyActions.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(keyActions[i].keyCode, cases[i].key);
    EXPECT_EQ(keyActions[i].skipsText, cases[i].skipsText);
    EXPECT_EQ(keyActions[i].action.GetName(), cases[i].name);
  }
}

TEST_F(GameStart, DefinitionScriptsRunBySortIndexWithTheirLineBreaks) {
  game.StartScripts();
  // Listed in another order than their sort indices.
  Script("Second", 1, "order = order .. 'b'<br/>print('second ' .. order)", 20);
  // Has the lowest sort index but type 0, not 1: its print must be missing from the log.
  Script("Run at an action", 0, "print('execution')", 5);
  // Each br tag has to become a real line break, or the Lua comment would swallow the print after
  // it.
  Script("First", 1, "order = 'a'<br/>-- a comment ends at its line<br/>print('first ' .. order)", 10);
  // Fails between First and Second, which shows that one broken script does not stop the later
  // ones.
  Script("Broken", 1, "this is not lua", 15);
  Script("Third", 1, "order = order .. 'c'<br/>print('third ' .. order)", 30);
  game.Control().RunDefinitionScripts();
  // The scripts share the global: 'a' at index 10, 'ab' at 20, 'abc' at 30. Run as listed, Second
  // would join nil to a string and fail.
  EXPECT_EQ(log.Texts(wxLOG_Info), (std::vector<std::string>{"first a", "second ab", "third abc"}));
  // The one broken script logs two errors, the failure and then its source text.
  ASSERT_EQ(log.Errors().size(), 2u);
  EXPECT_NE(log.Errors()[0].find("Failed to run string in Lua:"), std::string::npos) << log.Errors()[0];
  EXPECT_EQ(log.Errors()[1], "String content: this is not lua");
}
