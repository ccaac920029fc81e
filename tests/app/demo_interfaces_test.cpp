// The demo game's interfaces built from its project file: the Wanderer's
// command bar starts with Walk active, his inventory shows the first three of
// his items with the arrow that scrolls on, and he comments on commands that
// do nothing.
#include "app/game_control.h"
#include "harness/element_test_control.h"
#include "harness/project_builder.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/command_request.h"
#include "world/command_state.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/m_button.h"
#include "world/m_object.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class DemoInterfacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.LoadProject("demo.ned")) << (log.Errors().empty() ? std::string() : log.Errors().front());
    // The texts are read in the game's language, as the player selects it.
    TTText::SetCurrentLanguage(game.Game().GetGameObject().GetLinkedObject(kGameFieldLanguage));
    ASSERT_TRUE(game.Game().GetObjectByName("Wanderer", kTableCharacters, row));
    ASSERT_TRUE(game.Game().GetObjectByName("Workshop", kTableScenes, workshop));
    auto character = std::make_unique<THCharacter>(row, workshop);
    wanderer = character.get();
    game.Control().AddCharacter(std::move(character));
    wanderer->ApplyData();
    // The game's interfaces, and the Wanderer's shown as the current
    // character's.
    TObjectList rows;
    game.Game().GetGameObject().GetSortedLinkedObjects(kGameFieldInterfaces, rows);
    for (const auto& interface : rows) {
      game.Control().AddInterface(std::make_unique<THInterface>(*interface));
    }
    wanderer->UpdateInterfaces();
    game.Elements().SetCurrentCharacter(wanderer);
    game.Control().SetShownInterfaces(wanderer->GetInterfaces());
  }
  TGInterface* Interface(const wxString& name) const {
    for (TGInterface* interface : wanderer->GetInterfaces()) {
      if (interface->GetName() == name) {
        return interface;
      }
    }
    return nullptr;
  }

  TWorkingDirectory inGameDirectory{NAR_DEMO_DIR};
  TElementTestGame game;
  TLogCapture log;
  TNarravelleObject row, workshop;
  THCharacter* wanderer = nullptr;
};

TEST_F(DemoInterfacesTest, TheInventoryShowsTheFirstThreeItemsAndTheBarStartsWithWalk) {
  TGInterface* bar = Interface("Command bar");
  TGInterface* inventory = Interface("Inventory");
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(inventory, nullptr);
  // The inventory comes first, so that it lies on top of the bar.
  EXPECT_EQ(wanderer->GetInterfaces(), (std::vector<TGInterface*>{inventory, bar}));

  // Walk is the standard command, active with its active picture.
  TNarravelleObject walk;
  ASSERT_TRUE(game.Game().GetObjectByName("Walk", kTableButtons, walk));
  EXPECT_EQ(bar->GetLinkedObject(kInterfaceFieldActiveCommand), walk);
  ASSERT_NE(bar->GetActiveCommandButton(), nullptr);
  EXPECT_EQ(*bar->GetActiveCommandButton(), walk);
  EXPECT_EQ(bar->GetActiveCommandButton()->GetCurrentPicture(), &bar->GetActiveCommandButton()->GetActivePicture());
  EXPECT_EQ(bar->GetCommands().size(), 4u);
  EXPECT_TRUE(bar->GetBool(kInterfaceFieldShowActionText));

  // The key of the garden and three more items.
  TNarravelleObject key;
  ASSERT_TRUE(game.Game().GetObjectByName("Key", kTableObjects, key));
  TProjectBuilder build(game.Game(), game.Directory().Path());
  TObjectList items;
  items.Append(key);
  for (const char* name : {"Coin", "Rope", "Apple"}) {
    items.Append(build.Object(workshop, name));
  }
  TTCharacter(&row).AddItems(items);
  ASSERT_EQ(inventory->GetPlaceholders().size(), 3u);
  ASSERT_EQ(inventory->GetItemCount(), 4u);
  for (size_t slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(inventory->GetPlaceholderOfItem(inventory->GetItem(slot)), inventory->GetPlaceholders()[slot]);
  }
  EXPECT_FALSE(inventory->GetItem(3)->IsVisible());
  ASSERT_NE(inventory->GetScrollUpButton(), nullptr);
  ASSERT_NE(inventory->GetScrollDownButton(), nullptr);
  EXPECT_FALSE(inventory->GetScrollUpButton()->IsVisible());
  EXPECT_TRUE(inventory->GetScrollDownButton()->IsVisible());

  // One click on the arrow shows the last item in the third slot.
  TCommandRequest click;
  click.kind = eRequestLeftClick;
  inventory->GetScrollDownButton()->ExecuteCommand(click);
  EXPECT_EQ(inventory->GetPlaceholderOfItem(inventory->GetItem(3)), inventory->GetPlaceholders()[2]);
  EXPECT_TRUE(inventory->GetScrollUpButton()->IsVisible());
  EXPECT_FALSE(inventory->GetScrollDownButton()->IsVisible());
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(DemoInterfacesTest, TheWandererCommentsOnLookingAndOnAnythingElse) {
  struct TCase {
    const char* command;
    const char* comment;
  };
  const TCase cases[] = {{"Look", "Nothing special about it."}, {"Use", "That won't work."}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.command);
    TNarravelleObject command;
    ASSERT_TRUE(game.Game().GetObjectByName(c.command, kTableButtons, command));
    wanderer->SayComment(TTButton(&command));
    const TNarravelleObject shown = game.Game().GetGameObject().GetLinkedObject(kGameFieldBlockingText);
    ASSERT_FALSE(shown.IsEmpty());
    const TNarravelleObject text = shown.GetLinkedObject(kActiveTextFieldText);
    EXPECT_EQ(TTText(&text).GetText(), c.comment);
  }
}

// Use and Give take the item clicked in the inventory in hand for the next
// click, and reach the Gardener as well as objects: the Wanderer uses the
// key with him or gives it to him, but never to himself.
TEST_F(DemoInterfacesTest, UseAndGiveTakeTheKeyInHandAndReachTheGardener) {
  TNarravelleObject key, gardenerRow;
  ASSERT_TRUE(game.Game().GetObjectByName("Key", kTableObjects, key));
  ASSERT_TRUE(game.Game().GetObjectByName("Gardener", kTableCharacters, gardenerRow));
  auto character = std::make_unique<THCharacter>(gardenerRow, workshop);
  THCharacter* gardener = character.get();
  game.Control().AddCharacter(std::move(character));
  gardener->ApplyData();
  TObjectList items;
  items.Append(key);
  TTCharacter(&row).AddItems(items);
  TGInterface* inventory = Interface("Inventory");
  ASSERT_NE(inventory, nullptr);
  ASSERT_EQ(inventory->GetItemCount(), 1u);
  TGItem* item = inventory->GetItem(0);
  TNarravelleObject gameRecord = game.Game().GetGameObject();
  TCommandState& state = game.Control().GetCommandState();

  struct TCase {
    const char* command;
    const char* overTheGardener;
    const char* withTheKey;
  };
  const TCase cases[] = {{"Use", "Use gardener", "Use key with gardener"},
                         {"Give", "Give gardener", "Give key to gardener"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.command);
    TNarravelleObject command;
    ASSERT_TRUE(game.Game().GetObjectByName(c.command, kTableButtons, command));
    gameRecord.SetLink(kGameFieldActiveCommand, command, false);
    gameRecord.SetLink(kGameFieldItemInUse, TNarravelleObject(), false);
    TCommandTargetFilter filter;
    state.GetTargetFilter(filter);
    EXPECT_TRUE(filter.objects);
    EXPECT_TRUE(filter.characters);
    EXPECT_EQ(filter.excludedCharacter, row);
    state.SetHoveredObject(gardener);
    EXPECT_EQ(state.BuildActionText(), wxString(c.overTheGardener));

    state.SetHoveredObject(item);
    state.ApplyCommand(eRequestLeftClick);
    EXPECT_EQ(gameRecord.GetLinkedObject(kGameFieldItemInUse), key);
    state.SetHoveredObject(gardener);
    EXPECT_EQ(state.BuildActionText(), wxString(c.withTheKey));
    state.ClearHoveredObject();
  }
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
