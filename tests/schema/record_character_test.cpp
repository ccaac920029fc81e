/*
 * Checks how a character's item list changes through AddItem, AddItems and RemoveItem, and how
 * adding an item moves the item offset of the interfaces linked to that character. The fixture
 * builds a game with a scene, a hero and twelve objects; a test then links interfaces and gives
 * items as it needs them. Results are read back from the records, as the linked items in stored
 * order and the offset field of an interface. A counter registered on the hero shows how often a
 * change of the item field was reported.
 */
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/game_records.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

namespace {

// A character with a stock of items in a scene and interfaces it uses.
class CharacterItemsTest : public testing::Test {
 protected:
  CharacterItemsTest() {
    for (int i = 0; i < 12; ++i) {
      // The largest case gives eight items and then adds m_things[8], so twelve are enough. Give
      // and the tests index this list without a range check.
      m_things.push_back(AddRecord(m_game, kTableObjects, m_scene, kSceneFieldObjects, wxString::Format("item%d", i)));
    }
  }

  // An interface of the hero with slots item slots and one command button.
  TNarravelleObject AddInterface(const wxString& name, int slots, int32_t step, int32_t offset) {
    TNarravelleObject interface = AddRecord(m_game, kTableInterfaces, m_root, kGameFieldInterfaces, name);
    TNarravelleObject command = AddRecord(m_game, kTableButtons, interface, kInterfaceFieldButtons, "use");
    // A command must not count as an item slot. If it did, nine items by steps of two would
    // already fit at offset 4 (4 + 5 = 9) and the first scroll case would not reach 6.
    command.SetInt(kButtonFieldKind, 3, kSetModeChanged);
    for (int i = 0; i < slots; ++i) {
      TNarravelleObject slot = AddRecord(m_game, kTableButtons, interface, kInterfaceFieldButtons, "slot");
      slot.SetInt(kButtonFieldKind, 0, kSetModeChanged);
    }
    interface.SetInt(kInterfaceFieldScrollStep, step, kSetModeChanged);
    interface.SetInt(kInterfaceFieldItemOffset, offset, kSetModeChanged);
    m_hero.SetLink(kCharacterFieldInterfaces, interface, false);
    return interface;
  }

  std::vector<std::string> ItemNames() const {
    TObjectList items;
    m_hero.GetLinkedObjects(kCharacterFieldItems, kSortStored, items);
    std::vector<std::string> names;
    for (const auto& item : items) {
      names.push_back(item->GetName().ToStdString());
    }
    return names;
  }

  void Give(int count) {
    for (int i = 0; i < count; ++i) {
      // On failure the ASSERT leaves this helper alone; the calling test carries on.
      ASSERT_TRUE(TTCharacter(&m_hero).AddItem(m_things[i], false));
    }
  }

  // Declared first because the members below are initialised from it in this order: m_root needs
  // the game, and m_scene and m_hero need m_root.
  TNarravelleGame m_game;
  TNarravelleObject m_root = m_game.GetGameObject();
  TNarravelleObject m_scene = AddRecord(m_game, kTableScenes, m_root, kGameFieldScenes, "Hall");
  TNarravelleObject m_hero = AddRecord(m_game, kTableCharacters, m_root, kGameFieldCharacters, "Hero");
  std::vector<TNarravelleObject> m_things;
};

}  // namespace

TEST_F(CharacterItemsTest, AddItemRefusesDuplicatesAndNotifiesOnce) {
  TFieldChangeCounter counter(kCharacterFieldItems);
  m_hero.RegisterEventHandler(&counter, kEventFieldChanged);
  TNarravelleObject bag = AddInterface("Bag", 2, 1, 0);
  TTCharacter hero(&m_hero);

  EXPECT_TRUE(hero.AddItem(m_things[0], false));
  EXPECT_TRUE(hero.AddItem(m_things[1], true));
  EXPECT_EQ(counter.m_count, 2);
  EXPECT_FALSE(hero.AddItem(m_things[0], true));
  EXPECT_FALSE(hero.AddItem(TNarravelleObject(), true));
  EXPECT_EQ(ItemNames(), (std::vector<std::string>{"item0", "item1"}));
  EXPECT_EQ(counter.m_count, 2);
  // Two items fit the two slots, so the offset stays at 0 although scrolling was asked for.
  EXPECT_EQ(bag.GetInt(kInterfaceFieldItemOffset), 0);
  // The counter is local while m_hero belongs to the fixture and lives longer, so it has to be
  // taken off before it goes out of scope.
  m_hero.UnregisterEventHandler(&counter);
}

TEST_F(CharacterItemsTest, AddItemScrollsEveryInventorySoTheNewItemShows) {
  struct Case {
    const char* name;
    int slots;
    int32_t step, offset;
    int itemsBefore;
    int32_t expectedOffset;
  };
  const Case cases[] = {
      // Nine items in four slots, by steps of two: the offset reaches 6, so
      // that the ninth item is in the last slot.
      {"by steps of two", 4, 2, 0, 8, 6}, {"the step's sign is ignored", 4, -2, 0, 8, 6},
      {"by single steps", 3, 1, 1, 6, 4}, {"already visible", 4, 1, 0, 3, 0},
      {"no step", 4, 0, 0, 8, 0},         {"no item slots", 0, 1, 0, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying both links lets a case start without items and with just its own two interfaces.
    // The objects stay in the scene and are given again.
    m_hero.SetLinkedObjects(kCharacterFieldItems, TObjectList(), false);
    m_hero.SetLinkedObjects(kCharacterFieldInterfaces, TObjectList(), false);
    TNarravelleObject first = AddInterface("first", c.slots, c.step, c.offset);
    TNarravelleObject second = AddInterface("second", c.slots, c.step, c.offset);
    Give(c.itemsBefore);
    // The first object not given yet. In "by single steps" it is the seventh item: from offset 1
    // with three slots the view has to move to 4, since 4 + 3 = 7.
    ASSERT_TRUE(TTCharacter(&m_hero).AddItem(m_things[c.itemsBefore], true));
    EXPECT_EQ(first.GetInt(kInterfaceFieldItemOffset), c.expectedOffset);
    EXPECT_EQ(second.GetInt(kInterfaceFieldItemOffset), c.expectedOffset);
  }

  // Without scroll nothing moves.
  m_hero.SetLinkedObjects(kCharacterFieldItems, TObjectList(), false);
  TNarravelleObject bag = AddInterface("bag", 2, 1, 0);
  // Five items in two slots would need offset 3 if Give asked for scrolling.
  Give(5);
  EXPECT_EQ(bag.GetInt(kInterfaceFieldItemOffset), 0);
}

TEST_F(CharacterItemsTest, AddItemsAndRemoveItem) {
  TFieldChangeCounter counter(kCharacterFieldItems);
  m_hero.RegisterEventHandler(&counter, kEventFieldChanged);
  TTCharacter hero(&m_hero);
  Give(1);

  TObjectList more;
  more.Append(m_things[2]);
  more.Append(m_things[0]);
  more.Append(m_things[3]);
  more.Append(m_things[2]);
  // One of the four is already held and one is listed twice, so two items are added. They cause a
  // single notification, which with the one from Give makes 2.
  hero.AddItems(more);
  EXPECT_EQ(ItemNames(), (std::vector<std::string>{"item0", "item2", "item3"}));
  EXPECT_EQ(counter.m_count, 2);

  EXPECT_TRUE(hero.RemoveItem(m_things[2]));
  EXPECT_EQ(ItemNames(), (std::vector<std::string>{"item0", "item3"}));
  EXPECT_EQ(counter.m_count, 3);
  EXPECT_FALSE(hero.RemoveItem(m_things[2]));
  EXPECT_FALSE(hero.RemoveItem(TNarravelleObject()));
  EXPECT_EQ(counter.m_count, 3);
  // The item itself stays in its scene.
  EXPECT_FALSE(m_things[2].IsEmpty());
  m_hero.UnregisterEventHandler(&counter);
}
