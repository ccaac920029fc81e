#include "schema/narravelle_game.h"

#include "data/narravelle.h"
#include "data/table.h"
#include "data/value.h"
#include "data/xml_names.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"
#include "support/log_capture.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

TEST(NarravelleGame, InitXMLNamesRegistersEveryIdOnce) {
  FreeXMLNames();
  TNarravelleGame::InitXMLNames();
  EXPECT_EQ(GetXMLNameCount(), 744);
  EXPECT_EQ(GetXMLName(1), "T1");
  EXPECT_EQ(GetXMLName(100), "T100");
  EXPECT_EQ(GetXMLName(744), "T744");
  EXPECT_EQ(GetXMLNameId("T129"), 129);

  // A second call finds the names and registers nothing; registering an id
  // again would end the process.
  TNarravelleGame::InitXMLNames();
  EXPECT_EQ(GetXMLNameCount(), 744);
}

TEST(NarravelleGame, SecondInstanceRegistersNoNamesAndRebuildsNothing) {
  FreeXMLNames();
  TNarravelleGame first;
  EXPECT_EQ(GetXMLNameCount(), 744);
  EXPECT_FALSE(first.GetGameObject().IsEmpty());
  EXPECT_EQ(GetCharactersTableDescription().GetFileVersion(), TNarravelleGame::kCurrentVersion);

  // Descriptions set up for an older file stay as they are while another
  // instance is built.
  first.SetupTableDescriptions(40);
  {
    TNarravelleGame second;
    EXPECT_EQ(GetXMLNameCount(), 744);
    EXPECT_EQ(GetXMLName(744), "T744");
    EXPECT_EQ(GetCharactersTableDescription().GetFileVersion(), 40);
    EXPECT_FALSE(second.GetGameObject().IsEmpty());
  }
  first.SetupTableDescriptions(TNarravelleGame::kCurrentVersion);
}

// The player frees the data model's process-wide tables when it shuts down;
// a game made afterwards in the same process, by a player started again,
// still reads and writes its fields.
TEST(NarravelleGame, AGameMadeAfterTheGlobalsWereFreedFindsItsFields) {
  { TNarravelleGame first; }
  FreeDataModelGlobals();
  TLogCapture log;
  TNarravelleGame game;
  EXPECT_EQ(GetXMLNameCount(), 744);
  TNarravelleObject record = game.GetGameObject();
  record.SetInt(kGameFieldScrollSpeed, 7, kSetModeQuiet);
  EXPECT_EQ(record.GetInt(kGameFieldScrollSpeed), 7);
  EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
}

TEST(NarravelleGame, AScratchProjectLeavesTheRandomSequenceAlone) {
  // The sequence after srand(7) tells whether making a project reseeded it.
  std::srand(7);
  const int expected = std::rand();
  std::srand(7);
  {
    TNarravelleGame scratch(TNarravelleGame::TInstance::kScratch);
    EXPECT_FALSE(scratch.GetGameObject().IsEmpty());
    EXPECT_EQ(scratch.GetGameObject().GetString(kGameFieldProjectNumber), "");
  }
  EXPECT_EQ(std::rand(), expected);
}

TEST(NarravelleGame, AddsTheTablesInOrderWithTheirNames) {
  struct Case {
    int32_t tableId;
    int32_t elementId;
    const char* singular;
    const char* plural;
    int32_t activeField;
  };
  const Case cases[] = {
      {kTableLoadings, 351, "Loading", "Loadings", -1},
      {kTableCharacters, 105, "Character", "Characters", -1},
      {kTableInterfaces, 102, "Interface", "Interfaces", -1},
      {kTableButtons, 106, "Button", "Buttons", -1},
      {kTableFonts, 103, "Font", "Fonts", -1},
      {kTableScenes, 101, "Scene", "Scenes", -1},
      {kTablePoints, 104, "Point", "Points", -1},
      {kTableObjects, 107, "Object", "Objects", -1},
      {kTableActions, 108, "Action", "Actions", -1},
      {kTableActionParts, 109, "ActionPart", "ActionParts", -1},
      {kTableAnimations, 110, "Animation", "Animations", -1},
      {kTableConditions, 111, "Condition", "Conditions", -1},
      {kTableDialogs, 112, "Dialog", "Dialogs", -1},
      {kTableDialogParts, 113, "DialogPart", "DialogParts", -1},
      {kTableSprites, 114, "Sprite", "Sprites", -1},
      {kTableTexts, 115, "Text", "Texts", -1},
      {kTableCursors, 225, "Cursor", "Cursors", -1},
      {kTableCommentSets, 262, "CommentSet", "CommentSets", -1},
      {kTableOutfits, 265, "Outfit", "Outfits", -1},
      {kTableLanguages, 260, "Language", "Languages", -1},
      {kTableTextLanguages, 254, "TextLanguage", "TextLanguages", -1},
      {kTableValues, 326, "Value", "Values", -1},
      {kTableParticles, 390, "Particle", "Particles", -1},
      {kTableParticleContainers, 449, "ParticleContainer", "ParticleContainers", -1},
      {kTableActiveTexts, 532, "ActiveText", "ActiveTexts", 624},
      {kTableActiveActions, 534, "ActiveAction", "ActiveActions", 625},
      {kTableActiveAnimations, 536, "ActiveAnimation", "ActiveAnimations", 626},
      {kTableCommentSetEntries, 557, "CommentSetEntry", "CommentSetEntries", -1},
      {kTableAnimationFrames, 569, "AnimationFrame", "AnimationFrames", -1},
      {kTableWaySystems, 636, "WaySystem", "WaySystems", -1},
      {kTableScripts, 649, "Script", "Scripts", -1},
      {kTableInterfaceClasses, 657, "InterfaceClass", "InterfaceClasses", -1},
      {kTableActionAreas, 672, "ActionArea", "ActionAreas", -1},
      {kTableAreaActions, 676, "AreaAction", "AreaActions", -1},
      {kTableScriptVariables, 692, "ScriptVariable", "ScriptVariables", -1},
      {kTableModels, 704, "Model", "Models", -1},
  };
  TNarravelleGame game;
  const std::vector<TTable*>& tables = game.GetOrderedTables();
  ASSERT_EQ(tables.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const TTable& table = *tables[i];
    EXPECT_EQ(table.GetTableId(), c.tableId) << c.plural;
    EXPECT_EQ(table.GetElementId(), c.elementId) << c.plural;
    EXPECT_EQ(table.GetEName(), wxString("e") + c.plural);
    EXPECT_EQ(game.GetTableSingularName(c.tableId, false), c.singular);
    EXPECT_EQ(game.GetTableIdByPluralName(c.plural, false), c.tableId);
    EXPECT_EQ(table.GetActiveObjectField(), c.activeField) << c.plural;
    // Every table but ScriptVariables has a description with its own id.
    int32_t descriptionTableId = c.tableId == kTableScriptVariables ? kTableScripts : c.tableId;
    EXPECT_EQ(table.GetDescription()->GetTableId(), descriptionTableId) << c.plural;
  }
}

TEST(NarravelleGame, ScriptVariableRowsFindTheirFields) {
  TNarravelleGame game;
  TLogCapture log;
  TNarravelleObject variable = game.CreateSaveGameObject(kTableScriptVariables, TNarravelleObject());
  ASSERT_FALSE(variable.IsEmpty());
  EXPECT_EQ(variable.GetFieldType(kScriptVariableFieldValue), eValueString);
  EXPECT_TRUE(variable.SetString(kScriptVariableFieldValue, "42", 1));
  EXPECT_EQ(variable.GetString(kScriptVariableFieldValue), "42");
  EXPECT_TRUE(log.Warnings().empty());
}

// A program's static that holds games is made before the first game makes
// the table descriptions, so it is destroyed after them at the exit: the
// games it destroys then still read their descriptions.
TEST(NarravelleGameLifetime, GamesDestroyedAtTheExitAfterTheDescriptionsEndCleanly) {
  // A new process, so that no description exists before the static.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static std::vector<std::unique_ptr<TNarravelleGame>> games;
        games.push_back(std::make_unique<TNarravelleGame>());
        games.back()->CreateObject(kTableScenes, games.back()->GetGameObject(), kGameFieldScenes);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}
