// The command state's fields of the game record: the used item, the pending
// command, the target filter and the acting character.
#include "world/command_state.h"

#include "harness/project_builder.h"
#include "harness/world_test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "world/g_character.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Sets up a scene shown as the current one, two objects, a command button and a current character.
// The tests write the game record's fields directly, call the command state and read the same
// fields back, so the record is where both sides meet.
class CommandStateTest : public ::testing::Test {
 protected:
  CommandStateTest()
      : build(game.Game(), game.Directory().Path()),
        scene(build.Scene("Hall")),
        key(build.Object(scene, "Key")),
        coin(build.Object(scene, "Coin")),
        verbs(build.Interface("Verbs")),
        use(build.Button(verbs, "Use")),
        heroRow(build.Character("Hero")),
        hero(heroRow, scene) {
    Game().SetLink(kGameFieldCurrentScene, scene, false);
    game.Control().currentCharacter = &hero;
  }
  // The hero is declared last and therefore destroyed first, while the game lives on. Without the
  // reset its control would still point to a destroyed character.
  ~CommandStateTest() override { game.Control().currentCharacter = nullptr; }

  // The row is returned by value, but copies refer to the same record: what is set through one
  // call is read through the next.
  TNarravelleObject Game() { return game.Game().GetGameObject(); }
  TCommandState& State() { return game.Control().GetCommandState(); }
  // Brings the record into a starting state without the command state's own methods, so a fault in
  // them cannot falsify the setup. An empty item clears the link.
  void Use(const TNarravelleObject& item, bool dragged) {
    if (item.IsEmpty()) {
      Game().ClearLink(kGameFieldItemInUse, false);
    } else {
      Game().SetLink(kGameFieldItemInUse, item, false);
    }
    Game().SetBool(kGameFieldItemDragged, dragged, kSetModeQuiet);
  }
  TNarravelleObject UsedItem() { return Game().GetLinkedObject(kGameFieldItemInUse); }
  bool Dragged() { return Game().GetBool(kGameFieldItemDragged); }

  // The order of declaration is the order of construction: the builder needs the game, the rows
  // need the builder, and the hero needs its row and the scene.
  TWorldTestGame game;
  TProjectBuilder build;
  TNarravelleObject scene, key, coin, verbs, use, heroRow;
  TGCharacter hero;
};

TEST(CommandRequest, ClickCodesGiveRequestKinds) {
  // Codes 0, 1, 3 and 4 give the kinds 1 to 4. Code 2 lies between them but gives 0, as do the
  // values 5 and -1.
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 3}, {4, 4}, {5, 0}, {-1, 0}};
  for (const auto& [code, kind] : cases) {
    EXPECT_EQ(GetClickRequestKind(code), kind) << code;
  }
}

TEST_F(CommandStateTest, TheUsedItemIsSetDroppedAndCleared) {
  enum TOperation { kSet, kSetDragged, kDropAny, kDropDragged, kDropIfKey, kClear };
  struct TCase {
    const char* description;
    // The first two fields are the state before the operation, the operand is its argument, and
    // the last two are the state expected afterwards.
    TNarravelleObject used;
    bool dragged;
    TOperation operation;
    TNarravelleObject operand;
    TNarravelleObject usedAfter;
    bool draggedAfter;
  };
  const TNarravelleObject none;
  // An empty row set as dragged leaves the drag flag false, since nothing is there to drag.
  // Wherever the item goes, the flag goes with it; where the item stays, the flag stays too.
  const TCase cases[] = {
      {"set an empty row dragged", key, false, kSetDragged, none, none, false},
      {"set dragged", none, false, kSetDragged, coin, coin, true},
      {"set held", key, true, kSet, coin, coin, false},
      {"drop any", key, false, kDropAny, none, none, false},
      {"drop when dragged keeps a held item", key, false, kDropDragged, none, key, false},
      {"drop when dragged", key, true, kDropDragged, none, none, false},
      {"drop if used: another row", key, true, kDropIfKey, coin, key, true},
      {"drop if used: the row", key, true, kDropIfKey, key, none, false},
      {"clear", key, true, kClear, none, none, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    // Both fields are written for each row, so no row depends on what the one before it left.
    Use(c.used, c.dragged);
    switch (c.operation) {
      case kSet:
        State().SetUsedItem(c.operand, false);
        break;
      case kSetDragged:
        State().SetUsedItem(c.operand, true);
        break;
      case kDropAny:
        State().DropUsedItem(false);
        break;
      case kDropDragged:
        // With true only a dragged item is dropped: the held key stays and the dragged key goes.
        State().DropUsedItem(true);
        break;
      // Despite its name the operation compares with the operand, which is the coin in one row:
      // the key in use then stays, still dragged.
      case kDropIfKey:
        State().DropItemIfUsed(c.operand);
        break;
      case kClear:
        State().ClearUsedItem();
        break;
    }
    EXPECT_EQ(UsedItem(), c.usedAfter);
    EXPECT_EQ(Dragged(), c.draggedAfter);
  }
}

TEST_F(CommandStateTest, APendingCommandKeepsCommandItemDragAndKind) {
  Game().SetLink(kGameFieldActiveCommand, use, false);
  Use(key, true);
  // The command, the item and the drag flag are taken from the record at this moment; only the
  // request kind is passed in.
  State().StorePendingCommand(3);
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldPendingCommand), use);
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldPendingItem), key);
  EXPECT_TRUE(Game().GetBool(kGameFieldPendingItemDragged));
  EXPECT_EQ(Game().GetInt(kGameFieldPendingRequestKind), 3);

  // The second store has nothing to keep. It must overwrite all four fields, or the Use command
  // and the key of the first one would be left pending.
  Game().ClearLink(kGameFieldActiveCommand, false);
  Use(TNarravelleObject(), false);
  State().StorePendingCommand(1);
  EXPECT_TRUE(Game().GetLinkedObject(kGameFieldPendingCommand).IsEmpty());
  EXPECT_TRUE(Game().GetLinkedObject(kGameFieldPendingItem).IsEmpty());
  EXPECT_FALSE(Game().GetBool(kGameFieldPendingItemDragged));
  EXPECT_EQ(Game().GetInt(kGameFieldPendingRequestKind), 1);
}

TEST_F(CommandStateTest, TheTargetFilterFollowsTheCommandsUseOn) {
  struct TCase {
    bool command;
    int32_t useOn;
    bool includeCurrent;
    bool objects, characters, heroExcluded;
  };
  // Use on 0 allows objects and characters, 1 characters only, 2 objects only, and 7 nothing. The
  // current character is excluded only where characters are allowed and it is not included
  // explicitly, so the row with 2 excludes nobody.
  const TCase cases[] = {
      {false, 0, false, true, false, false}, {true, 0, false, true, true, true},  {true, 0, true, true, true, false},
      {true, 1, false, false, true, true},   {true, 1, true, false, true, false}, {true, 2, false, true, false, false},
      {true, 7, false, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "use on " << c.useOn << " command " << c.command);
    if (c.command) {
      Game().SetLink(kGameFieldActiveCommand, use, false);
    } else {
      Game().ClearLink(kGameFieldActiveCommand, false);
    }
    // The button's fields are written even when it is not active. The first row shows that they
    // are then ignored: 0 would allow characters, but without a command only objects remain.
    use.SetInt(kButtonFieldUseOn, c.useOn, kSetModeQuiet);
    use.SetBool(kButtonFieldIncludeCurrentCharacter, c.includeCurrent, kSetModeQuiet);
    EXPECT_EQ(State().GetActiveCommand(), c.command ? use : TNarravelleObject());
    TCommandTargetFilter filter;
    State().GetTargetFilter(filter);
    EXPECT_EQ(filter.objects, c.objects);
    EXPECT_EQ(filter.characters, c.characters);
    EXPECT_EQ(filter.excludedCharacter, c.heroExcluded ? heroRow : TNarravelleObject());
  }

  // Without a current character nobody is excluded.
  game.Control().currentCharacter = nullptr;
  // The last row left use on at 7, which excludes nobody anyway. With 0 and the flag off the hero
  // would be excluded, so the empty result is due to the missing character.
  Game().SetLink(kGameFieldActiveCommand, use, false);
  use.SetInt(kButtonFieldUseOn, 0, kSetModeQuiet);
  use.SetBool(kButtonFieldIncludeCurrentCharacter, false, kSetModeQuiet);
  TCommandTargetFilter filter;
  State().GetTargetFilter(filter);
  EXPECT_TRUE(filter.excludedCharacter.IsEmpty());
}

TEST_F(CommandStateTest, OnlyACharacterInTheShownSceneActs) {
  EXPECT_EQ(State().GetActingCharacter(), &hero);
  const TNarravelleObject garden = build.Scene("Garden");
  // The hero is still the current character but stays behind in Hall, so it cannot act in Garden.
  Game().SetLink(kGameFieldCurrentScene, garden, false);
  EXPECT_EQ(State().GetActingCharacter(), nullptr);
  // Changing the link in the hero's row is enough, so the scene is looked up at each call and not
  // remembered.
  hero.SetLink(kCharacterFieldScene, garden, false);
  EXPECT_EQ(State().GetActingCharacter(), &hero);
  game.Control().currentCharacter = nullptr;
  EXPECT_EQ(State().GetActingCharacter(), nullptr);
}

TEST_F(CommandStateTest, StandingStillMakesThePositionTheDestinationAndForgetsTheTarget) {
  hero.SetPosition(TPoint(12, 34));
  EXPECT_EQ(hero.GetPoint(kCharacterFieldPosition), TPoint(12, 34));
  // Destination, target and walk state get values that differ from the expected ones, so each
  // check below proves a change made by standing still.
  hero.SetPoint(kCharacterFieldDestination, TPoint(90, 90), kSetModeQuiet);
  hero.SetLink(kCharacterFieldWalkTarget, key, false);
  hero.SetInt(kCharacterFieldWalkState, 3, kSetModeQuiet);
  hero.SetStanding(false);
  EXPECT_FALSE(hero.IsWalking());
  EXPECT_EQ(hero.GetInt(kCharacterFieldWalkState), 2);
  EXPECT_EQ(hero.GetPoint(kCharacterFieldDestination), TPoint(12, 34));
  EXPECT_TRUE(hero.GetLinkedObject(kCharacterFieldWalkTarget).IsEmpty());
  // Only the walk is forgotten; the character stays in its scene.
  EXPECT_EQ(hero.GetLinkedObject(kCharacterFieldScene), scene);
}

}  // namespace
