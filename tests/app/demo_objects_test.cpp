// The demo game's garden objects built from its project file: dropping the
// key on the chest, or using the key with it, opens its lid; the shown garden
// orders its objects and is lit by its brightness map.
#include "app/game_control.h"
#include "harness/element_test_control.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/command_request.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_scene.h"
#include "world/g_text.h"
#include "world/m_object.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(DemoObjects, TheKeyDroppedOnTheChestOpensItsLid) {
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  TElementTestGame game;
  TLogCapture log;
  ASSERT_TRUE(game.LoadProject("demo.ned")) << (log.Errors().empty() ? std::string() : log.Errors().front());
  TNarravelleObject garden;
  ASSERT_TRUE(game.Game().GetObjectByName("Garden", kTableScenes, garden));
  game.Game().GetGameObject().SetLink(kGameFieldCurrentScene, garden, false);
  TNarravelleObject key;
  ASSERT_TRUE(game.Game().GetObjectByName("Key", kTableObjects, key));
  EXPECT_TRUE(key.GetBool(kObjectFieldIsItem));
  TObjectList items;
  game.Game().GetGameObject().GetLinkedObjects(kGameFieldObjects, kSortStored, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], key);

  TObjectList rows;
  garden.GetLinkedObjects(kSceneFieldObjects, kSortStored, rows);
  std::vector<std::unique_ptr<THObject>> objects;
  THObject* chest = nullptr;
  THObject* lid = nullptr;
  for (const auto& row : rows) {
    objects.push_back(std::make_unique<THObject>(*row));
    if (row->GetName() == "Chest") {
      chest = objects.back().get();
    } else if (row->GetName() == "Open lid") {
      lid = objects.back().get();
    }
  }
  ASSERT_NE(chest, nullptr);
  ASSERT_NE(lid, nullptr);
  EXPECT_TRUE(chest->IsVisible());
  EXPECT_FALSE(lid->IsVisible());
  TCommandTargetFilter filter;
  filter.objects = true;
  EXPECT_TRUE(chest->IsHit(TPoint(150, 390), filter));

  TCommandRequest request;
  request.kind = eRequestLeftClick;
  request.item = TTObject(&key);
  request.dragged = true;
  chest->ExecuteCommand(request);
  game.RunFrame(16);
  EXPECT_TRUE(lid->IsVisible());
  EXPECT_TRUE(log.Errors().empty());
}

TEST(DemoObjects, TheGardenMergesItsSwayingTreeAmongItsObjectsAndIsLitByItsMap) {
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  TElementTestGame game;
  TLogCapture log;
  ASSERT_TRUE(game.LoadProject("demo.ned")) << (log.Errors().empty() ? std::string() : log.Errors().front());
  TNarravelleObject garden;
  ASSERT_TRUE(game.Game().GetObjectByName("Garden", kTableScenes, garden));
  THScene& scene = game.Control().GetScene();
  scene.ShowScene(garden, false);
  // The unmarked objects keep their list order (the rows' reverse), whatever
  // their keys (the lid's 11 before the chest's 10, the door's 0 last); the
  // marked tree (10) goes before the first of them whose key is not lower.
  std::vector<std::string> order;
  for (const TManagedObject* element : scene.GetDrawList()) {
    order.push_back(element->GetName().ToStdString());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Bush", "Tree", "Open lid", "Chest", "Door"}));
  // The garden dims itself with its first beginning-of-scene action, which
  // the set-up ran; its part writes the shown scene's brightness.
  TObjectList actions;
  garden.GetLinkedObjects(kSceneFieldActions, kSortStored, actions);
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].GetInt(kActionFieldExecutionType), 31);
  TObjectList parts;
  actions[0].GetLinkedObjects(kActionFieldParts, kSortStored, parts);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].GetInt(kActionPartFieldCommand), 115);
  EXPECT_TRUE(parts[0].GetLinkedObject(kActionPartFieldObject1).IsEmpty());
  EXPECT_EQ(garden.GetInt(kSceneFieldBrightness), parts[0].GetInt(kActionPartFieldInt1));
  // Brightness 90 scales the map: the path's light and the shade under the
  // tree on the left.
  EXPECT_FLOAT_EQ(scene.GetBrightness(), 0.9f);
  EXPECT_EQ(scene.GetLightColour(TPoint(330, 420)), 0x00CADCE5u);
  EXPECT_EQ(scene.GetLightColour(TPoint(85, 300)), 0x00554C43u);
  EXPECT_TRUE(log.Errors().empty());
}

// The Wanderer uses the key with the chest from across the lawn: the action
// text names what the click will do, the click sends the Wanderer to the
// chest, and the Use command replayed on arrival opens the lid; his line
// about what he found ends with its speech.
TEST(DemoObjects, TheKeyUsedWithTheChestIsNamedAndOpensIt) {
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  TElementTestGame game;
  TLogCapture log;
  ASSERT_TRUE(game.LoadProject("demo.ned")) << (log.Errors().empty() ? std::string() : log.Errors().front());
  TNarravelleObject gameRecord = game.Game().GetGameObject();
  EXPECT_EQ(gameRecord.GetInt(kGameFieldActionTextMode), 1);
  // The texts are read in the game's language, as the player selects it.
  TTText::SetCurrentLanguage(gameRecord.GetLinkedObject(kGameFieldLanguage));
  TNarravelleObject garden, key, use, wandererRow;
  ASSERT_TRUE(game.Game().GetObjectByName("Garden", kTableScenes, garden));
  ASSERT_TRUE(game.Game().GetObjectByName("Key", kTableObjects, key));
  ASSERT_TRUE(game.Game().GetObjectByName("Use", kTableButtons, use));
  ASSERT_TRUE(game.Game().GetObjectByName("Wanderer", kTableCharacters, wandererRow));
  TObjectList interfaces;
  wandererRow.GetLinkedObjects(kCharacterFieldInterfaces, kSortStored, interfaces);
  // The inventory, which lies on top, then the command bar.
  ASSERT_EQ(interfaces.size(), 2u);
  EXPECT_EQ(use.GetParent(), interfaces[1]);
  gameRecord.SetLink(kGameFieldCurrentScene, garden, false);

  TNarravelleObject chestRow, lidRow;
  ASSERT_TRUE(garden.FindLinkedObject("Chest", kSceneFieldObjects, chestRow));
  ASSERT_TRUE(garden.FindLinkedObject("Open lid", kSceneFieldObjects, lidRow));
  THObject chest(chestRow);
  THObject lid(lidRow);
  TGCharacter wanderer(wandererRow, garden);
  wanderer.SetPosition(TPoint(500, 460));
  game.Elements().SetCurrentCharacter(&wanderer);
  game.Elements().sceneObjects = {&chest, &lid};

  gameRecord.SetLink(kGameFieldActiveCommand, use, false);
  gameRecord.SetLink(kGameFieldItemInUse, key, false);
  TCommandState& state = game.Control().GetCommandState();
  state.SetHoveredObject(&chest);
  EXPECT_EQ(state.BuildActionText(), wxString("Use key with chest"));

  state.ApplyCommand(eRequestLeftClick);
  game.RunFrame(16);
  EXPECT_FALSE(lid.IsVisible());
  EXPECT_EQ(wandererRow.GetLinkedObject(kCharacterFieldWalkTarget), chestRow);

  wanderer.SetPosition(chestRow.GetPoint(kObjectFieldPosition));
  state.OnCharacterReachedObject(wandererRow, chestRow);
  game.RunFrame(16);
  EXPECT_TRUE(lid.IsVisible());
  // After the video the Wanderer says what he found, for as long as his
  // speech plays.
  const THText* line = game.Control().GetBlockingText();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetSpeakingCharacter(), &wanderer);
  game.RunFrame(20000);
  EXPECT_EQ(game.Control().GetBlockingText(), line);
  EXPECT_TRUE(game.Sound().EndStream("speech/wanderer_just_an_old_reel_of_film.ogg"));
  game.RunFrame(16);
  EXPECT_EQ(game.Control().GetBlockingText(), nullptr);
  EXPECT_TRUE(GetRunningActions().empty());
  EXPECT_TRUE(log.Errors().empty());
  game.Elements().sceneObjects.clear();
  game.Elements().SetCurrentCharacter(nullptr);
}

}  // namespace
