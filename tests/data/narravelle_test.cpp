/*
 * Checks the container that holds the tables, their rows and the links between rows. Alongside the
 * links themselves the container keeps a sorted list of link records, so that it can find the
 * holders of a target when the target goes. The tests therefore change links by many routes and
 * then compare that list with one gathered afresh by ScanPlainLinks. Handlers record the change
 * events, which show which operations notify and in what order. The last tests copy one container
 * into another and compare the two as saved documents and as one text line per row, which also
 * covers the rows that no document contains.
 */
#include "data/narravelle.h"

#include "data/data_group.h"
#include "data/memory_buffer.h"
#include "data/table.h"
#include "data/xml_writer.h"
#include "support/log_capture.h"
#include "test_container.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace test_container;

namespace {

using TLines = std::vector<std::string>;

}  // namespace

TEST(Narravelle, TablesAndTheirNames) {
  TTestContainer container;
  TLogCapture log;
  // The table id alone decides: a new element id and new names do not help when the id is taken.
  // The message gives the name of the refused table and the id it collided with, and the existing
  // table stays as it was.
  EXPECT_FALSE(container.AddTable(999, kRoomsTable, "eDuplicate", "Duplicate", "Duplicates", nullptr, -1));
  EXPECT_EQ(log.Errors(), (TLines{"TNarravelle::AddTable: table 'eDuplicate' (id: 0) already exists"}));
  TTable* rooms = nullptr;
  ASSERT_TRUE(container.GetTable(kRoomsTable, rooms));
  EXPECT_EQ(rooms->GetEName(), "eRooms");
  EXPECT_FALSE(container.GetTable(-1, rooms));
  EXPECT_FALSE(container.GetTable(kTableCount, rooms));
  EXPECT_EQ(container.GetOrderedTables().size(), size_t(kTableCount));

  log.Clear();
  // Two negative results mean different things: -1 is the game object, which has no table, and -2
  // is an unknown name. Lookups compare case, so "items" is unknown.
  EXPECT_EQ(container.GetTableIdByPluralName("Game", true), -1);
  EXPECT_EQ(container.GetTableIdByPluralName("Items", true), kItemsTable);
  EXPECT_EQ(container.GetTableIdByPluralName("Duplicates", false), -2);
  EXPECT_EQ(container.GetTableIdByPluralName("items", true), -2);
  EXPECT_EQ(container.GetTableIdByElementId(kRunsElement, true), kRunsTable);
  EXPECT_EQ(container.GetTableIdByElementId(999, true), -2);
  EXPECT_EQ(container.GetTableEnumName(-1, true), "eGame");
  EXPECT_EQ(container.GetTableSingularName(-1, true), "Game");
  EXPECT_EQ(container.GetTablePluralName(-1), "Game");
  EXPECT_EQ(container.GetTableSingularName(kNotesTable, true), "Note");
  EXPECT_EQ(container.GetTableEnumName(99, false), "");
  EXPECT_EQ(container.GetTableEnumName(99, true), "");
  EXPECT_EQ(container.GetObjectCount(99), -1);
  // Only the three failed lookups that passed true are here; those that passed false, and
  // GetObjectCount, stay silent.
  EXPECT_EQ(log.Warnings(),
            (TLines{"Invalid table name (plural): items", "Invalid table description: 999", "Invalid identifier: 99"}));
}

TEST(Narravelle, GameObjectAndModifiedFlag) {
  TTestContainer container;
  EXPECT_FALSE(container.IsModified());
  TNarravelleObject game;
  ASSERT_TRUE(container.GetObject(kGameObjectId, game, true));
  EXPECT_EQ(game, container.GetGameObject());
  EXPECT_EQ(game.GetTableDescription(), &GameDescription());
  // The game object belongs to the container and cannot be deleted, even through a valid handle.
  EXPECT_FALSE(game.Delete());
  EXPECT_FALSE(container.GetGameObject().IsEmpty());

  // Cleared so that the flag below can only come from creating the room.
  container.SetModified(false);
  container.CreateRoom();
  EXPECT_TRUE(container.IsModified());
  // The game record's values go too, those a savegame stores with them,
  // as in a new container.
  game.SetString(kGameFieldTitle, "Title", kSetModeQuiet);
  game.SetInt(kGameFieldSavedCounter, 6, kSetModeQuiet);
  container.Reset();
  EXPECT_FALSE(container.IsModified());
  EXPECT_EQ(container.GetObjectCount(kRoomsTable), 0);
  // Reset puts the values back but keeps the object, so a handle taken before still points to the
  // same one.
  EXPECT_EQ(container.GetGameObject(), game);
  // The expected values come from a new container and not from constants, so the test still holds
  // when the defaults change.
  const TTestContainer fresh;
  EXPECT_EQ(game.GetString(kGameFieldTitle), fresh.GetGameObject().GetString(kGameFieldTitle));
  EXPECT_EQ(game.GetInt(kGameFieldSavedCounter), fresh.GetGameObject().GetInt(kGameFieldSavedCounter));
  EXPECT_NE(TTestContainer().GetInstanceNumber(), container.GetInstanceNumber());
}

TEST(Narravelle, LinkRecordsStayInOrder) {
  TTestContainer container;
  const TObjectId a(1, kRoomsTable);
  const TObjectId b(2, kRoomsTable);
  const TObjectId target(5, kItemsTable);
  // Entered out of order and with one duplicate. The record of room 1 has to come out before that
  // of room 2, and the repeated one just once.
  container.AddLinkRecord(b, target, kRoomFieldNeighbours, true);
  container.AddLinkRecord(a, target, kRoomFieldNeighbours, true);
  container.AddLinkRecord(a, target, kRoomFieldNeighbours, true);
  container.AddLinkRecord(a, TObjectId(0, kItemsTable), kRoomFieldExit, true);
  std::vector<TLinkRecord> records;
  container.GetLinkRecords(target, records);
  // The fourth record has another target, item 0, so it is not among these.
  EXPECT_EQ(records, (std::vector<TLinkRecord>{{a, target, kRoomFieldNeighbours}, {b, target, kRoomFieldNeighbours}}));

  // Appended while reading: out of reach of removal until sorted.
  container.BeginUnsortedLinkRecords();
  // Passing false appends at the end without sorting. Removal looks only in the sorted part, so
  // this record is not found until SortLinks, while the older ones can still be removed.
  container.AddLinkRecord(b, TObjectId(0, kRoomsTable), kRoomFieldExit, false);
  EXPECT_FALSE(container.RemoveLinkRecord(b, TObjectId(0, kRoomsTable), kRoomFieldExit));
  EXPECT_TRUE(container.RemoveLinkRecord(b, target, kRoomFieldNeighbours));
  container.SortLinks();
  EXPECT_TRUE(container.RemoveLinkRecord(b, TObjectId(0, kRoomsTable), kRoomFieldExit));
  EXPECT_FALSE(container.RemoveLinkRecord(b, target, kRoomFieldNeighbours));
  // Three distinct records and the appended one make four; two were removed.
  EXPECT_EQ(container.GetLinkRecordList().size(), 2u);
}

TEST(Narravelle, SingleLinksSetReplaceAndNotify) {
  TTestContainer container;
  TNarravelleObject hall = container.CreateRoom();
  TNarravelleObject cellar = container.CreateRoom();
  TChangeRecorder handler;
  hall.RegisterEventHandler(&handler, kEventFieldChanged);

  EXPECT_TRUE(hall.SetLink(kRoomFieldExit, cellar, true));
  // Setting the target it already has succeeds, but adds neither an event nor a second record.
  EXPECT_TRUE(hall.SetLink(kRoomFieldExit, cellar, true));
  // The last part of an entry is the id of the related object as the handler found it, or "empty"
  // when there was none.
  EXPECT_EQ(handler.calls, (TLines{"1:336:empty"}));
  EXPECT_EQ(hall.GetLinkedObject(kRoomFieldExit), cellar);
  EXPECT_EQ(container.GetLinkRecordList().size(), 1u);

  // An owning link replaced by a plain one: the owned item dies with its part,
  // and the handler hears of the removal (the item still there) and then of
  // the assignment (the item gone).
  TNarravelleObject hotspot = container.CreateItem(hall, kRoomFieldHotspot);
  TNarravelleObject part = container.CreateItem(hotspot, kItemFieldParts);
  TNarravelleObject spare = container.CreateItem(cellar);
  // A link that starts inside the owned tree. Its record has to go when the part dies with the
  // hotspot.
  part.SetLink(kItemFieldTarget, spare, false);
  handler.calls.clear();
  EXPECT_TRUE(hall.SetLink(kRoomFieldHotspot, spare, true));
  EXPECT_EQ(handler.calls, (TLines{"1:340:0", "1:340:empty"}));
  EXPECT_TRUE(hotspot.IsEmpty());
  EXPECT_TRUE(part.IsEmpty());
  // Only the spare is left, which belongs to the cellar: the plain link from the hall does not own
  // it.
  EXPECT_EQ(container.GetObjectCount(kItemsTable), 1);
  // The kept records must match the links actually stored in the rows, whichever route changed
  // them.
  EXPECT_EQ(ScanPlainLinks(container), container.GetLinkRecordList());

  // Any-links notify each time, with an empty related object.
  handler.calls.clear();
  // Cleared so that the flag below comes from the any-links alone.
  container.SetModified(false);
  EXPECT_TRUE(hall.SetLinkAny(kRoomFieldExit, true));
  EXPECT_TRUE(hall.SetLinkAny(kRoomFieldExit, true));
  EXPECT_TRUE(container.IsModified());
  EXPECT_EQ(handler.calls, (TLines{"1:336:empty", "1:336:empty"}));
  EXPECT_TRUE(hall.GetLinkedObject(kRoomFieldExit).IsAny());
  // A list field cannot be set to any; only single links can.
  EXPECT_FALSE(hall.SetLinkAny(kRoomFieldNeighbours, true));

  // Removing a target the link does not hold changes nothing.
  handler.calls.clear();
  // The last argument decides about the event. With false this assignment is silent, so the only
  // call expected below is the removal.
  EXPECT_TRUE(hall.SetLink(kRoomFieldExit, cellar, false));
  EXPECT_FALSE(hall.RemoveLink(kRoomFieldExit, hall.GetId(), true));
  EXPECT_EQ(hall.GetLinkedObject(kRoomFieldExit), cellar);
  EXPECT_TRUE(hall.RemoveLink(kRoomFieldExit, cellar.GetId(), true));
  EXPECT_TRUE(hall.GetLinkedObject(kRoomFieldExit).IsEmpty());
  EXPECT_EQ(handler.calls, (TLines{"1:336:1"}));
  EXPECT_EQ(ScanPlainLinks(container), container.GetLinkRecordList());
  // The handler is a local declared after the container and is destroyed before it, so it has to
  // be unregistered while it still exists.
  hall.UnregisterEventHandler(&handler);
}

TEST(Narravelle, LinkListsAppendQuietly) {
  TTestContainer container;
  TNarravelleObject hall = container.CreateRoom();
  std::vector<TNarravelleObject> rooms;
  // The hall has id 0, so these rooms get ids 1, 2 and 3. Their sort indexes do not follow that
  // order, which keeps the two sort modes apart below.
  for (int32_t sortIndex : {3, 7, 5}) {
    rooms.push_back(container.CreateRoom());
    rooms.back().SetSortIndex(sortIndex);
  }
  TChangeRecorder handler;
  hall.RegisterEventHandler(&handler, kEventFieldChanged);
  for (const TNarravelleObject& room : rooms) {
    // Although the event is asked for, appending to a list calls no handler; the check below finds
    // no calls at all.
    EXPECT_TRUE(hall.SetLink(kRoomFieldNeighbours, room, true));
  }
  // An empty target cannot be appended, and ClearLink works on single links, not on lists.
  EXPECT_FALSE(hall.SetLink(kRoomFieldNeighbours, TNarravelleObject(), true));
  EXPECT_FALSE(hall.ClearLink(kRoomFieldNeighbours, true));
  EXPECT_TRUE(handler.calls.empty());
  EXPECT_EQ(hall.GetMaxSortIndex(kRoomFieldNeighbours), 7);
  // -1 for an empty list, which leaves 0 as the next free index.
  EXPECT_EQ(hall.GetMaxSortIndex(kRoomFieldItems), -1);

  TObjectList list;
  EXPECT_TRUE(hall.GetLinkedObjects(kRoomFieldNeighbours, kSortStored, list));
  EXPECT_EQ(ObjectIds(list), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(hall.GetLinkedObjects(kRoomFieldNeighbours, kSortBySortIndex, list));
  // Sort indexes 3, 5 and 7 belong to rooms 1, 3 and 2.
  EXPECT_EQ(ObjectIds(list), (std::vector<int32_t>{1, 3, 2}));
  // For an empty list this returns false, and it also empties the result left from the call above.
  // GetSortedLinkedObjects returns true for the same field.
  EXPECT_FALSE(hall.GetLinkedObjects(kRoomFieldItems, kSortStored, list));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(hall.GetSortedLinkedObjects(kRoomFieldItems, list));

  EXPECT_FALSE(hall.RemoveLink(kRoomFieldNeighbours, hall.GetId(), true));
  EXPECT_TRUE(hall.RemoveLink(kRoomFieldNeighbours, rooms[0].GetId(), true));
  EXPECT_EQ(hall.GetListCount(kRoomFieldNeighbours), 2);
  EXPECT_TRUE(handler.calls.empty());
  EXPECT_EQ(ScanPlainLinks(container), container.GetLinkRecordList());

  // Emptying the list at the data group has to drop the link records as well, not just the
  // entries.
  hall.GetDataGroup()->ClearLinkList(kRoomFieldNeighbours);
  EXPECT_EQ(hall.GetListCount(kRoomFieldNeighbours), 0);
  EXPECT_TRUE(container.GetLinkRecordList().empty());
  hall.UnregisterEventHandler(&handler);
}

// The highest sort index of a list is kept between calls, so that appending
// thousands of children stays fast; every change that moves it otherwise must
// still be seen.
TEST(Narravelle, MaxSortIndexFollowsEveryChangeOfTheTargets) {
  TTestContainer container;
  TNarravelleObject hall = container.CreateRoom();
  TNarravelleObject other = container.CreateRoom();
  std::vector<TNarravelleObject> items;
  for (int i = 0; i < 4; ++i) {
    items.push_back(container.CreateObject(kItemsTable, hall, kRoomFieldItems));
  }
  // Without a parent this item is in no list, so its index of 100 counts only while it is linked
  // below.
  TNarravelleObject loose = container.CreateObject(kItemsTable, TNarravelleObject(), -1);
  loose.SetSortIndex(100);
  TNarravelleObject east = container.CreateRoom();
  east.SetSortIndex(9);
  TNarravelleObject west = container.CreateRoom();
  west.SetSortIndex(30);
  // The other room's list has a highest index of 30, which reaches the hall only when the values
  // are copied.
  other.SetLink(kRoomFieldNeighbours, west, false);
  // Works out the highest index from the targets themselves, starting at -1 so that an empty list
  // gives what GetMaxSortIndex gives.
  auto scan = [](const TNarravelleObject& holder, int32_t fieldId) {
    TObjectList targets;
    holder.GetLinkedObjects(fieldId, kSortStored, targets);
    int32_t highest = -1;
    for (const auto& target : targets) highest = std::max(highest, target->GetSortIndex());
    return highest;
  };
  struct TStep {
    const char* change;
    std::function<void()> run;
  };
  // The steps run in this order on the same objects and build on one another. The first changes
  // nothing, so that a highest index is already kept when the next one lowers it. Several steps
  // come in pairs, up and then down: a child raised to 50 is then deleted, and the loose item with
  // 100 is linked and then unlinked. A value that only ever rose would fail on the second of each
  // pair.
  const TStep steps[] = {
      {"nothing", [] {}},
      {"the highest child lowered", [&] { items[3].SetSortIndex(-4); }},
      {"a child raised", [&] { items[0].SetSortIndex(50); }},
      {"the highest child deleted", [&] { items[0].Delete(); }},
      {"a child destroyed behind its parent's back", [&] { container.DestroyObject(items[2]); }},
      {"a child appended", [&] { container.CreateObject(kItemsTable, hall, kRoomFieldItems); }},
      {"a plain link appended", [&] { hall.SetLink(kRoomFieldItems, loose, false); }},
      {"that link removed", [&] { hall.RemoveLink(kRoomFieldItems, loose.GetId(), false); }},
      {"a neighbour appended", [&] { hall.SetLink(kRoomFieldNeighbours, east, false); }},
      {"the neighbour deleted", [&] { east.Delete(); }},
      {"another list copied over",
       [&] {
         // Limited to one field, so the hall's items must keep their highest index while the
         // neighbours take over the other room's list.
         const std::vector<int32_t> fields{kRoomFieldNeighbours};
         hall.CopyValues(other, false, &fields);
       }},
      {"the list emptied", [&] { hall.GetDataGroup()->ClearLinkList(kRoomFieldNeighbours); }},
  };
  for (const TStep& step : steps) {
    step.run();
    // Both fields are checked after each step, since a change to one list must not disturb the
    // value kept for the other.
    for (int32_t field : {kRoomFieldItems, kRoomFieldNeighbours}) {
      EXPECT_EQ(hall.GetMaxSortIndex(field), scan(hall, field)) << step.change << ", field " << field;
    }
  }
}

TEST(Narravelle, DeletingAnObjectUnlinksItsHoldersQuietly) {
  TTestContainer container;
  TNarravelleObject hall = container.CreateRoom();
  TNarravelleObject cellar = container.CreateRoom();
  TNarravelleObject attic = container.CreateRoom();
  hall.SetLink(kRoomFieldExit, cellar, false);
  hall.SetLink(kRoomFieldNeighbours, cellar, false);
  hall.SetLink(kRoomFieldNeighbours, attic, false);
  // The cellar stands twice in the list, with the attic in between. Deleting it has to remove both
  // entries, not just the first one found.
  hall.SetLink(kRoomFieldNeighbours, cellar, false);
  container.GetGameObject().SetLink(kGameFieldCurrentRoom, cellar, false);
  // A link that leaves the deleted room. Its record must go too, although the attic stays.
  cellar.SetLink(kRoomFieldExit, attic, false);
  TChangeRecorder handler;
  hall.RegisterEventHandler(&handler, kEventFieldChanged);

  EXPECT_TRUE(cellar.Delete());
  EXPECT_TRUE(cellar.IsEmpty());
  EXPECT_TRUE(hall.GetLinkedObject(kRoomFieldExit).IsEmpty());
  TObjectList neighbours;
  hall.GetLinkedObjects(kRoomFieldNeighbours, kSortStored, neighbours);
  EXPECT_EQ(ObjectIds(neighbours), (std::vector<int32_t>{2}));
  EXPECT_EQ(hall.GetListCount(kRoomFieldNeighbours), 1);
  EXPECT_TRUE(container.GetGameObject().GetLinkedObject(kGameFieldCurrentRoom).IsEmpty());
  // The holders lose their links without an event, so code that shows links cannot count on a
  // handler to hear of a deleted target.
  EXPECT_TRUE(handler.calls.empty());
  EXPECT_EQ(ScanPlainLinks(container), container.GetLinkRecordList());
  hall.UnregisterEventHandler(&handler);
}

TEST(Narravelle, DeletingAnObjectDeletesWhatItOwns) {
  TTestContainer container;
  TNarravelleObject hall = container.CreateRoom();
  TNarravelleObject keep = container.CreateRoom();
  std::vector<TNarravelleObject> owned;
  // Each round builds a chain of an item, its part and that part's part: indexes 0 to 2, 3 to 5
  // and 6 to 8. The hotspot follows at 9.
  for (int i = 0; i < 3; ++i) {
    owned.push_back(container.CreateItem(hall));
    // The argument is evaluated and the item created before push_back can move the vector's
    // elements, so owned.back() is still valid here.
    owned.push_back(container.CreateItem(owned.back(), kItemFieldParts));
    owned.push_back(container.CreateItem(owned.back(), kItemFieldParts));
  }
  owned.push_back(container.CreateItem(hall, kRoomFieldHotspot));
  TNarravelleObject outside = container.CreateItem(keep);
  // Links cross the edge of the owned tree in both directions: from outside into the second chain,
  // and from the first chain to the outside. The run below points into the first chain as well.
  outside.SetLink(kItemFieldTarget, owned[4], false);
  owned[2].SetLink(kItemFieldTarget, outside, false);
  TNarravelleObject run = container.CreateRun(owned[1]);

  // An owned object goes through its parent's link.
  EXPECT_TRUE(owned[3].Delete());
  EXPECT_TRUE(owned[3].IsEmpty() && owned[4].IsEmpty() && owned[5].IsEmpty());
  // The list held the heads of three chains, and one is gone. The hotspot hangs on a field of its
  // own and is not counted.
  EXPECT_EQ(hall.GetListCount(kRoomFieldItems), 2);
  EXPECT_TRUE(outside.GetLinkedObject(kItemFieldTarget).IsEmpty());

  EXPECT_TRUE(hall.Delete());
  for (const TNarravelleObject& object : owned) {
    EXPECT_TRUE(object.IsEmpty());
  }
  // Ten owned items and the one outside were created; only the one in the other room is left.
  EXPECT_EQ(container.GetObjectCount(kItemsTable), 1);
  EXPECT_EQ(container.GetObjectCount(kRoomsTable), 1);
  EXPECT_TRUE(run.GetLinkedObject(kRunFieldItem).IsEmpty());
  // The three plain links each had at least one end in the deleted tree, so no record may remain.
  EXPECT_TRUE(container.GetLinkRecordList().empty());
  EXPECT_EQ(keep.GetListCount(kRoomFieldItems), 1);
}

namespace {

// The container as a project and as a savegame document, which together hold
// every stored value of every row.
std::string Documents(TNarravelle& container) {
  std::string text;
  for (const bool savegame : {false, true}) {
    TXMLStringWriter writer;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns a string.
    EXPECT_TRUE(container.Save(savegame, writer, nullptr));
    const TMemoryBuffer& buffer = writer.GetBuffer();
    // The length is passed because the buffer holds bytes and need not end in a zero.
    text.append(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
  }
  return text;
}

// One line per row of every table: id, sort index, parent, name and whether
// it is saved (a row excluded from saving is in no document).
std::vector<std::string> Rows(const TNarravelle& container) {
  std::vector<std::string> rows;
  for (const TTable* table : container.GetOrderedTables()) {
    TObjectList objects;
    table->GetObjects(objects, false);
    for (const auto& object : objects) {
      const TObjectId id = object->GetId();
      const TObjectId parent = object->GetParentId();
      // The parent's field is part of the line, so a child filed under the right parent but in the
      // wrong list still shows.
      rows.push_back(wxString::Format("%d/%d sort %d parent %d/%d:%d %s%s", id.tableId, id.objectId,
                                      object->GetSortIndex(), parent.tableId, parent.objectId,
                                      object->GetParentFieldId(), object->GetName(),
                                      object->IsExcludedFromSave() ? " excluded" : "")
                         .ToStdString());
    }
  }
  return rows;
}

// A project with rows in every table: rooms of every value, owned items and
// parts, a hotspot, plain, any and list links, a deleted row (so that the
// next id lies past the last row), run-time rows (one excluded from saving)
// and a note, and the game record's project and savegame values.
void FillEveryTable(TTestContainer& container) {
  TNarravelleObject game = container.GetGameObject();
  game.SetString(kGameFieldTitle, "Copied", kSetModeQuiet);
  game.SetInt(kGameFieldCounter, 7, kSetModeQuiet);
  game.SetInt(kGameFieldSavedCounter, 9, kSetModeQuiet);
  TNarravelleObject hall = container.CreateRoom();
  hall.SetName("Hall");
  FillRoomValues(hall);
  TNarravelleObject cellar = container.CreateRoom();
  cellar.SetName("Cellar");
  container.CreateRoom().Delete();
  hall.SetLink(kRoomFieldExit, cellar, false);
  hall.SetLink(kRoomFieldNeighbours, cellar, false);
  // The hall is its own neighbour, so deleting it meets a holder that is itself being deleted.
  hall.SetLink(kRoomFieldNeighbours, hall, false);
  game.SetLink(kGameFieldCurrentRoom, hall, false);
  TNarravelleObject lamp = container.CreateItem(hall);
  lamp.SetName("Lamp");
  TNarravelleObject wick = container.CreateItem(lamp, kItemFieldParts);
  // A part two levels below the hall links to the other room, which gives a record whose holder
  // dies with the hall and whose target does not.
  wick.SetLink(kItemFieldTarget, cellar, false);
  container.CreateItem(hall, kRoomFieldHotspot).SetName("Spot");
  container.CreateItem(cellar).SetLinkAny(kItemFieldTarget, false);
  container.CreateRun(lamp).SetInt(kRunFieldElapsed, 40, kSetModeQuiet);
  container.CreateRun(wick).SetExcludedFromSave(true);
  container.CreateObject(kNotesTable, TNarravelleObject(), -1).SetName("Note");
  lamp.SetSortIndex(12);
  // Created after the lamp was moved to 12, so the hall's items have an order other than that of
  // their creation, and the lamp has a sibling to move past.
  container.CreateItem(hall).SetName("Match");
  container.SetRootValue53(3);
  container.SetRootValue54(4);
}

}  // namespace

TEST(Narravelle, CopyContentsFromGivesEveryTableAndRowOfTheSource) {
  TTestContainer source;
  FillEveryTable(source);
  source.SetModified(true);
  // Every table has rows, so that a table the copy left out shows.
  for (const TTable* table : source.GetOrderedTables()) {
    ASSERT_GT(table->GetObjectCount(), 0u) << table->GetEName();
  }
  // Taken before the copy, so the comparison at the end also proves that copying did not alter the
  // source.
  const std::string documents = Documents(source);
  const std::vector<std::string> rows = Rows(source);

  // The copy's own rows go, and their handles with them; handles on its
  // game object stay and read the copied values.
  TTestContainer copy;
  // This room has the same table and id as the source's hall. Its handle has to become empty and
  // must not come to mean the hall.
  TNarravelleObject old = copy.CreateRoom();
  copy.CreateItem(old).SetLink(kItemFieldTarget, old, false);
  // With these the copy has more rooms than the source, so that leftover rows or a leftover id
  // count would show.
  copy.CreateRoom();
  copy.CreateRoom();
  copy.CreateRoom();
  // Taken before the copy to show that the game object is filled in place and not replaced.
  const TNarravelleObject copyGame = copy.GetGameObject();
  ASSERT_TRUE(copy.CopyContentsFrom(source));
  EXPECT_TRUE(old.IsEmpty());
  EXPECT_EQ(copyGame.GetString(kGameFieldTitle), "Copied");
  EXPECT_EQ(copyGame.GetInt(kGameFieldSavedCounter), 9);
  // Follows the copied link within the copy's own tables; the name shows that it finds the hall
  // there.
  EXPECT_EQ(copyGame.GetLinkedObject(kGameFieldCurrentRoom).GetName(), "Hall");
  EXPECT_TRUE(copy.IsModified());
  EXPECT_EQ(copy.GetRootValue53(), 3);
  EXPECT_EQ(copy.GetRootValue54(), 4);
  for (const TTable* table : source.GetOrderedTables()) {
    EXPECT_EQ(copy.GetObjectCount(table->GetTableId()), int32_t(table->GetObjectCount())) << table->GetEName();
  }
  EXPECT_EQ(Rows(copy), rows);
  EXPECT_EQ(Documents(copy), documents);
  EXPECT_EQ(copy.GetLinkRecordList(), source.GetLinkRecordList());
  // Equal lists are not enough, as both could be wrong in the same way; this checks the copy's
  // records against its own rows.
  EXPECT_EQ(ScanPlainLinks(copy), copy.GetLinkRecordList());
  // The source is left as it was.
  EXPECT_EQ(Documents(source), documents);
  EXPECT_EQ(Rows(source), rows);
}

TEST(Narravelle, CopyContentsFromBehavesAsTheSourceDoesAfterwards) {
  // The same changes on the source and on its copy give the same documents:
  // the copy finds rows by name, makes rows with the next ids, keeps its
  // parents and link records (a deleted room takes what it owns and leaves
  // its holders' links), and shares no value with the source.
  const struct {
    const char* name;
    std::function<void(TTestContainer&)> change;
  } cases[] = {
      {"new rows take the next ids",
       [](TTestContainer& c) {
         TNarravelleObject room = c.CreateRoom();
         c.CreateItem(room);
         c.CreateRun(room);
         c.CreateObject(kNotesTable, TNarravelleObject(), -1);
       }},
      {"a deleted room takes its items and leaves its holders",
       [](TTestContainer& c) {
         TNarravelleObject hall;
         // A fatal assertion in a lambda leaves only the lambda, so the comparisons after the call
         // still run.
         ASSERT_TRUE(c.GetObjectByName("Hall", kRoomsTable, hall));
         EXPECT_TRUE(hall.Delete());
       }},
      {"a deleted target is unlinked",
       [](TTestContainer& c) {
         TNarravelleObject cellar;
         // Other rows link to the cellar, so the copied records have to lead from the target back
         // to its holders.
         ASSERT_TRUE(c.GetObjectByName("Cellar", kRoomsTable, cellar));
         EXPECT_TRUE(cellar.Delete());
       }},
      {"values and names change on one side only",
       [](TTestContainer& c) {
         TNarravelleObject hall;
         ASSERT_TRUE(c.GetObjectByName("Hall", kRoomsTable, hall));
         // A list is replaced on one side, which would change both if the copy held the same list
         // as the source.
         hall.SetPointList(kRoomFieldWayPoints, {{1, 2}}, kSetModeQuiet);
         hall.SetName("Porch");
         TNarravelleObject porch;
         // The lookup shows that the copied name index is also kept up to date by later renames.
         EXPECT_TRUE(c.GetObjectByName("Porch", kRoomsTable, porch));
         c.GetGameObject().SetString(kGameFieldTitle, "Changed", kSetModeQuiet);
       }},
      {"a row moves among its siblings",
       [](TTestContainer& c) {
         TNarravelleObject lamp;
         ASSERT_TRUE(c.GetObjectByName("Lamp", kItemsTable, lamp));
         EXPECT_TRUE(lamp.Move(kMoveToBack));
       }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // New containers for each case, since the changes delete and rename rows that the next case
    // looks for.
    TTestContainer source;
    FillEveryTable(source);
    TTestContainer copy;
    ASSERT_TRUE(copy.CopyContentsFrom(source));
    const std::string before = Documents(source);
    // Only the copy changes at first, and the source must still give its old documents: that shows
    // nothing is shared. The same change on the source afterwards must make the two equal again,
    // which shows that ids, names, parents and records were all carried over.
    test.change(copy);
    EXPECT_EQ(Documents(source), before);
    EXPECT_EQ(ScanPlainLinks(copy), copy.GetLinkRecordList());
    test.change(source);
    EXPECT_EQ(Documents(copy), Documents(source));
    // Compared beside the documents because a run excluded from saving appears only here.
    EXPECT_EQ(Rows(copy), Rows(source));
    EXPECT_EQ(copy.GetLinkRecordList(), source.GetLinkRecordList());
  }
}

TEST(Narravelle, CopyContentsFromRefusesWhatItCannotCopy) {
  // A container of other tables: only the rooms.
  class TRoomsOnly : public TNarravelle {
   public:
    TRoomsOnly() : TNarravelle(&GameDescription(), kCurrentVersion) {
      SetTableCount(1);
      AddTable(kRoomsElement, kRoomsTable, "eRooms", "Room", "Rooms", &RoomsDescription(), -1);
      Reset();
    }
    // Nothing to do, since the constructor has already added the single table.
    bool SetupTableDescriptions(int32_t) override { return true; }
  };
  TTestContainer filled;
  FillEveryTable(filled);
  TRoomsOnly roomsOnly;
  TTestContainer batched;
  // Left open until the end of the test, so that the copy below meets a source in the middle of a
  // batch.
  batched.BeginLinkBatch();
  const struct {
    const char* name;
    // A reference, because the first case needs the very object that is also the target.
    const TNarravelle& source;
  } cases[] = {{"itself", filled}, {"other tables", roomsOnly}, {"an open link batch", batched}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string before = Documents(filled);
    EXPECT_FALSE(filled.CopyContentsFrom(test.source));
    // The refusal has to come before the target's rows are cleared, or a failed copy would cost
    // the caller the contents.
    EXPECT_EQ(Documents(filled), before);
  }
  TTestContainer copy;
  // An open batch on the receiving side is refused too, even though the source is one that can be
  // copied.
  copy.BeginLinkBatch();
  EXPECT_FALSE(copy.CopyContentsFrom(filled));
  copy.EndLinkBatch();
  batched.EndLinkBatch();
}
