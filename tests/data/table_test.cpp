/*
 * Tests one data table: numbering, name lookup, moves, active objects, filing by id, listing and
 * clearing. Each test builds a TTestContainer of its own and creates its objects there; where it
 * needs the table itself, it gets it through Table(). Handles stay in use across the changes, so
 * the tests also see what a handle reports once its object is gone. Where warnings matter, a
 * TLogCapture is opened first and the whole list of messages is compared, so an additional warning
 * fails as well.
 */
#include "data/table.h"

#include "data/data_group.h"
#include "data/narravelle_object.h"
#include "support/log_capture.h"
#include "test_container.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace test_container;

namespace {

using TLines = std::vector<std::string>;

// tableId must be one of the container's tables, because the pointer is dereferenced whatever
// GetTable returns.
TTable& Table(TTestContainer& container, int32_t tableId) {
  TTable* table = nullptr;
  container.GetTable(tableId, table);
  return *table;
}

// Lists the children in stored order, not by sort index. A move therefore shows up as changed
// numbers at unchanged places.
std::vector<int32_t> SortIndices(const TNarravelleObject& parent, int32_t fieldId) {
  TObjectList children;
  parent.GetLinkedObjects(fieldId, kSortStored, children);
  std::vector<int32_t> indices;
  for (const auto& child : children) {
    indices.push_back(child->GetSortIndex());
  }
  return indices;
}

}  // namespace

TEST(Table, CreateObjectNumbersAndSortsChildren) {
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  TNarravelleObject first = container.CreateItem(room);
  first.SetSortIndex(7);
  TNarravelleObject second = container.CreateItem(room);
  // 7 + 1: the new child follows its sibling's sort index. Its id, or the number of children
  // before it, would give 1.
  EXPECT_EQ(second.GetSortIndex(), 8);
  EXPECT_EQ(second.GetId(), TObjectId(1, kItemsTable));
  EXPECT_EQ(second.GetParentId(), room.GetId());
  EXPECT_EQ(second.GetParentFieldId(), kRoomFieldItems);
  EXPECT_EQ(second.GetParent(), room);
  EXPECT_EQ(second.GetInt(kItemFieldCount), kNewItemCount);
  // Under a single link the sort index is the id.
  TNarravelleObject hotspot = container.CreateItem(room, kRoomFieldHotspot);
  EXPECT_EQ(hotspot.GetSortIndex(), 2);
  EXPECT_EQ(room.GetLinkedObject(kRoomFieldHotspot), hotspot);
  // Without parent, too.
  EXPECT_EQ(container.CreateRoom().GetSortIndex(), 1);
  // The items got ids 0, 1 and 2. The rooms are numbered in their own table and do not count here.
  EXPECT_EQ(Table(container, kItemsTable).GetNextObjectId(), 3);
}

TEST(Table, NameIndexIsBuiltOnFirstUseAndMergesNewObjects) {
  TTestContainer container;
  TTable& rooms = Table(container, kRoomsTable);
  const char* names[] = {"Kitchen", "Attic", "Hall"};
  // Ids follow creation order, so Kitchen is 0, Attic 1 and Hall 2, which differs from
  // alphabetical order.
  for (const char* name : names) {
    container.CreateRoom().SetName(name);
  }
  TNarravelleObject found;
  ASSERT_TRUE(rooms.GetObjectByName("Hall", found));
  EXPECT_EQ(found.GetId().objectId, 2);
  // Created after the index exists: pending until the next lookup.
  TNarravelleObject late = container.CreateRoom();
  late.SetName("Bathroom");
  TNarravelleObject second = container.CreateRoom();
  second.SetName("Attic");
  int32_t position = -1;
  // FindObjectByName looks in the index as it stands and so misses the new room. The
  // GetObjectByName call after it takes the pending rooms in, after which FindObjectByName finds
  // the second Attic too.
  EXPECT_FALSE(rooms.FindObjectByName("Bathroom", late.GetId().objectId, position));
  ASSERT_TRUE(rooms.GetObjectByName("Bathroom", found));
  EXPECT_EQ(found, late);
  // Two objects of one name: each is found by its id.
  ASSERT_TRUE(rooms.FindObjectByName("Attic", second.GetId().objectId, position));
  int32_t firstPosition = -1;
  ASSERT_TRUE(rooms.FindObjectByName("Attic", 1, firstPosition));
  EXPECT_NE(position, firstPosition);
  // A matching name is not enough: no room has id 99.
  EXPECT_FALSE(rooms.FindObjectByName("Attic", 99, position));
  // Removing an object takes it out of the index.
  rooms.RemoveObject(late);
  EXPECT_FALSE(rooms.GetObjectByName("Bathroom", found));
  ASSERT_TRUE(rooms.GetObjectByName("Kitchen", found));
  EXPECT_EQ(found.GetId().objectId, 0);
}

TEST(Table, MovesChangeOnlySortIndices) {
  struct Case {
    const char* what;
    bool (TTable::*move)(const TNarravelleObject&);
    // Zero-based place in creation order, so 2 is the third child.
    size_t child;
    bool moved;
    std::vector<int32_t> indices;
  };
  // Each case starts from 10, 20, 30, 40. Third to the front: the child with 30 takes 10 and the
  // two before it go on to 20 and 30, which gives 20, 30, 10, 40. Up and down swap the numbers of
  // two neighbours. A child already at the end it is moved towards yields false and changes
  // nothing.
  const Case cases[] = {
      {"third to the front", &TTable::MoveObjectToFront, 2, true, {20, 30, 10, 40}},
      {"second to the back", &TTable::MoveObjectToBack, 1, true, {10, 40, 20, 30}},
      {"third up", &TTable::MoveObjectUp, 2, true, {10, 30, 20, 40}},
      {"second down", &TTable::MoveObjectDown, 1, true, {10, 30, 20, 40}},
      {"first up", &TTable::MoveObjectUp, 0, false, {10, 20, 30, 40}},
      {"first to the front", &TTable::MoveObjectToFront, 0, false, {10, 20, 30, 40}},
      {"last down", &TTable::MoveObjectDown, 3, false, {10, 20, 30, 40}},
      {"last to the back", &TTable::MoveObjectToBack, 3, false, {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh container for each case, since a move changes the indices the next case has to start
    // from.
    TTestContainer container;
    TNarravelleObject room = container.CreateRoom();
    std::vector<TNarravelleObject> children;
    for (int32_t sortIndex : {10, 20, 30, 40}) {
      children.push_back(container.CreateItem(room));
      children.back().SetSortIndex(sortIndex);
    }
    EXPECT_EQ((Table(container, kItemsTable).*c.move)(children[c.child]), c.moved);
    EXPECT_EQ(SortIndices(room, kRoomFieldItems), c.indices);
  }

  // An object without parent, or under a single link, has no siblings.
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  TNarravelleObject hotspot = container.CreateItem(room, kRoomFieldHotspot);
  TLogCapture log;
  EXPECT_FALSE(Table(container, kRoomsTable).MoveObjectDown(room));
  EXPECT_FALSE(Table(container, kItemsTable).MoveObjectDown(hotspot));
  // Having no siblings is an ordinary reason for false, so it leaves no log entry.
  EXPECT_TRUE(log.GetEntries().empty());
}

TEST(Table, ActiveObjectsOfRuntimeTables) {
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  TNarravelleObject item = container.CreateItem(room);
  TNarravelleObject other = container.CreateItem(room);
  TNarravelleObject run = container.CreateRun(item);
  EXPECT_EQ(run.GetLinkedObject(kRunFieldItem), item);
  EXPECT_EQ(run.GetInt(kRunFieldElapsed), 0);
  // The lookup goes from the data object to the run whose kRunFieldItem links to it. The other
  // item has no run and gives an empty object.
  EXPECT_EQ(container.GetActiveObject(kRunsTable, item), run);
  EXPECT_TRUE(container.GetActiveObject(kRunsTable, other).IsEmpty());
  EXPECT_TRUE(Table(container, kRunsTable).IsRuntimeTable());

  TLogCapture log;
  // An empty data object does not stop the creation: a row comes back, together with the first
  // warning below.
  TNarravelleObject unlinked = container.CreateRun(TNarravelleObject());
  EXPECT_FALSE(unlinked.IsEmpty());
  // A row whose link is empty belongs to no data object.
  EXPECT_TRUE(container.GetActiveObject(kRunsTable, TNarravelleObject()).IsEmpty());
  // Rooms are registered with -1 in place of an active-object field, hence the empty result and
  // the second warning.
  EXPECT_TRUE(container.GetActiveObject(kRoomsTable, item).IsEmpty());
  EXPECT_EQ(log.Warnings(), (TLines{"TTable::CreateSaveGameObject: table T360 (id: 360) does not store savegame "
                                    "objects",
                                    "TTable::GetActiveObject: table T310 (id: 310) does not store active objects"}));

  // Deleting the data object drops the run's plain link to it.
  item.Delete();
  EXPECT_TRUE(run.GetLinkedObject(kRunFieldItem).IsEmpty());
  container.ClearRuntimeTables();
  EXPECT_TRUE(run.IsEmpty());
  // Both runs are gone, the unlinked one too, while the item that was not deleted stays in its
  // data table.
  EXPECT_EQ(container.GetObjectCount(kRunsTable), 0);
  EXPECT_EQ(container.GetObjectCount(kItemsTable), 1);
}

TEST(Table, ReadObjectsAreFiledByIdWhateverTheFileOrder) {
  TTestContainer container;
  TTable& items = Table(container, kItemsTable);
  TLogCapture log;
  // The second 2 and the -3 are refused with a null result and a warning. The 7 after them shows
  // that a refusal does not spoil later reads.
  const std::pair<int32_t, bool> reads[] = {{5, true}, {2, true}, {9, true}, {2, false}, {-3, false}, {7, true}};
  for (const auto& [id, accepted] : reads) {
    EXPECT_EQ(items.AddReadObject(id) != nullptr, accepted) << id;
  }
  EXPECT_EQ(log.Warnings(), (TLines{"TTable::AddReadObject: duplicate object id 2 in table T350",
                                    "TTable::AddReadObject: invalid object id -3 in table T350"}));
  TObjectList all;
  items.GetObjects(all, false);
  EXPECT_EQ(ObjectIds(all), (std::vector<int32_t>{2, 5, 7, 9}));
  EXPECT_EQ(items.GetNextObjectId(), 10);
  for (int32_t id : {2, 5, 7, 9}) {
    EXPECT_NE(items.FindObject(id), nullptr) << id;
  }
  // 6 lies in the gap between 5 and 7; a lookup must not settle for a neighbour.
  EXPECT_EQ(items.FindObject(6), nullptr);
  // New objects follow the highest id.
  EXPECT_EQ(container.CreateItem(container.CreateRoom()).GetId().objectId, 10);
}

TEST(Table, GetObjectsAndMissingObjects) {
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  // Ids 0, 1 and 2 get sort indices 3, 1 and 2, so the sorted listing is 1, 2, 0.
  for (int32_t sortIndex : {3, 1, 2}) {
    container.CreateItem(room).SetSortIndex(sortIndex);
  }
  TObjectList list;
  ASSERT_TRUE(container.GetObjects(kItemsTable, list, true));
  EXPECT_EQ(ObjectIds(list), (std::vector<int32_t>{1, 2, 0}));
  // The list still holds the three entries of the call before. Three are expected again, not six,
  // so GetObjects replaces the content.
  ASSERT_TRUE(container.GetObjects(kItemsTable, list, false));
  EXPECT_EQ(ObjectIds(list), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_FALSE(container.GetObjects(17, list, false));

  TLogCapture log;
  // Starts as an existing room, so that the emptiness checked below must come from the failed
  // lookup.
  TNarravelleObject out = room;
  EXPECT_FALSE(container.GetObject(TObjectId(8, kItemsTable), out, true));
  EXPECT_TRUE(out.IsEmpty());
  // The two lookups of object 8 differ in the last argument, and one of them warns. The unknown
  // table 17 adds no message.
  EXPECT_FALSE(container.GetObject(TObjectId(8, kItemsTable), out, false));
  EXPECT_FALSE(container.GetObject(TObjectId(0, 17), out, true));
  EXPECT_EQ(log.Warnings(), (TLines{"Error: can't find object 8 in table T350"}));
}

TEST(Table, ClearEmptiesTheTable) {
  TTestContainer container;
  TTable& rooms = Table(container, kRoomsTable);
  TNarravelleObject room = container.CreateRoom();
  TNarravelleObject found;
  room.SetName("Hall");
  // Builds the name index before the clear, so the failing lookup further down shows that the
  // index was emptied as well.
  rooms.GetObjectByName("Hall", found);
  rooms.SetStoredMark(12);
  rooms.Clear();
  EXPECT_EQ(rooms.GetStoredMark(), -1);
  EXPECT_EQ(rooms.GetNextObjectId(), 0);
  EXPECT_EQ(rooms.GetObjectCount(), 0);
  EXPECT_TRUE(room.IsEmpty());
  EXPECT_TRUE(found.IsEmpty());
  EXPECT_FALSE(rooms.GetObjectByName("Hall", found));
  EXPECT_EQ(container.CreateRoom().GetId().objectId, 0);
}

// Masters live in the table's record store: a pointer kept past the removal
// of its object still reads freed memory in the eyes of AddressSanitizer.
TEST(TableDeathTest, StaleMasterOfARemovedObjectIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  // The statement runs in a child process, so the abort does not end the test run. The pointer is
  // fetched while the room exists; the read after RemoveObject is the one to be reported, and
  // printing the value keeps that read from being optimised away.
  EXPECT_DEATH(
      {
        TTestContainer container;
        TNarravelleObject room = container.CreateRoom();
        const TNarravelleObject* master = room.GetMaster();
        Table(container, kRoomsTable).RemoveObject(room);
        std::printf("%d\n", master->GetSortIndex());
      },
      "use-after-poison");
#else
  GTEST_SKIP() << "needs AddressSanitizer";
#endif
}
