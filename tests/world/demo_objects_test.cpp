// The demo game's garden objects built from its project file: dropping the
// key on the chest opens its lid.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/element_test_control.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/command_request.h"
#include "world/m_object.h"

namespace {

TEST(DemoObjects, TheKeyDroppedOnTheChestOpensItsLid) {
  // Makes the demo directory the current one, so that the bare file name below is found.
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
  // The key belongs to the game record and not to the garden, so it is looked up apart from the
  // scene's objects.
  game.Game().GetGameObject().GetLinkedObjects(kGameFieldObjects, kSortStored, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], key);

  TObjectList rows;
  garden.GetLinkedObjects(kSceneFieldObjects, kSortStored, rows);
  // The vector owns the objects through pointers, so chest and lid stay valid while it grows.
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
  // The lid must start hidden, or its visibility at the end would prove nothing.
  EXPECT_FALSE(lid->IsVisible());
  TCommandTargetFilter filter;
  filter.objects = true;
  EXPECT_TRUE(chest->IsHit(TPoint(150, 390), filter));

  TCommandRequest request;
  request.kind = eRequestLeftClick;
  // The item together with the drag flag turns the left click into a drop of the key.
  request.item = TTObject(&key);
  request.dragged = true;
  chest->ExecuteCommand(request);
  // What the drop has started gets one frame before the lid is checked.
  game.RunFrame(16);
  EXPECT_TRUE(lid->IsVisible());
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
