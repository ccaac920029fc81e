/*
 * Checks how objects hold on to each other through link fields. An owning link makes the holder
 * the parent and the target dies with it, while a plain link only points and is let go when its
 * target dies. The container keeps a record for plain links so that it can find the holders of a
 * dying object. The tests change links, copy, move and delete objects, then compare those records
 * with ScanPlainLinks, which derives them afresh from the fields. Inside a link batch the records
 * are merged only at EndLinkBatch, so that comparison waits until the batch has ended.
 */
#include "data/data_group.h"
#include "data/narravelle.h"
#include "support/log_capture.h"
#include "test_container.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace test_container;

namespace {

using TLines = std::vector<std::string>;

std::vector<std::string> Names(const TObjectList& list) {
  std::vector<std::string> names;
  for (const auto& object : list) {
    names.push_back(object->GetName().ToStdString());
  }
  return names;
}

std::vector<int32_t> SortIndices(const TObjectList& list) {
  std::vector<int32_t> indices;
  for (const auto& object : list) {
    indices.push_back(object->GetSortIndex());
  }
  return indices;
}

// The target of a link field, or of one element of a link list (chosen by
// choice), or none.
TObjectId LinkedTarget(const TNarravelleObject& holder, int32_t fieldId, int32_t choice) {
  if (holder.GetFieldType(fieldId) == eValueLink) {
    return GetLinkValue(holder.GetValue(fieldId, eValueLink)).GetTarget();
  }
  const TLinkList& links = GetLinkListValue(holder.GetValue(fieldId, eValueLinkList));
  // The empty case comes first because a remainder by zero is undefined. Otherwise any choice
  // fits: 3 on a list of two gives element 1.
  return links.empty() ? kNoObjectId : links[size_t(choice) % links.size()].GetTarget();
}

// The parameter is a handle taken by value, yet the name reaches the object in the container.
// Callers may therefore drop the returned handle.
TNarravelleObject Named(TNarravelleObject object, const char* name) {
  object.SetName(name);
  return object;
}

}  // namespace

TEST(ObjectStructure, CopyValuesCopiesFieldsButNeverOwningLinks) {
  TTestContainer container;
  TNarravelleObject source = Named(container.CreateRoom(), "Source");
  TNarravelleObject copy = Named(container.CreateRoom(), "Copy");
  TNarravelleObject exit = container.CreateRoom();
  FillRoomValues(source);
  source.SetLink(kRoomFieldExit, exit, false);
  source.SetLink(kRoomFieldNeighbours, exit, false);
  container.CreateItem(source);
  TNarravelleObject keptHotspot = container.CreateItem(copy, kRoomFieldHotspot);

  // Cleared so that the flag seen afterwards can come only from CopyValues.
  container.SetModified(false);
  // With false as the second argument the copy keeps its own name.
  EXPECT_TRUE(copy.CopyValues(source, false));
  EXPECT_TRUE(container.IsModified());
  EXPECT_EQ(copy.GetName(), "Copy");
  EXPECT_EQ(copy.GetString(kRoomFieldTitle), source.GetString(kRoomFieldTitle));
  EXPECT_EQ(copy.GetRect(kRoomFieldBounds), source.GetRect(kRoomFieldBounds));
  EXPECT_EQ(copy.GetSprite(kRoomFieldPicture), source.GetSprite(kRoomFieldPicture));
  EXPECT_EQ(copy.GetListCount(kRoomFieldTags), 2);
  EXPECT_EQ(copy.GetLinkedObject(kRoomFieldExit), exit);
  EXPECT_EQ(copy.GetListCount(kRoomFieldNeighbours), 1);
  // The source's owned item is not shared, and the copy's own hotspot is
  // neither replaced by the source's empty one nor left without its owner.
  EXPECT_EQ(copy.GetListCount(kRoomFieldItems), 0);
  EXPECT_EQ(copy.GetLinkedObject(kRoomFieldHotspot), keptHotspot);
  // The plain links that were copied need records of their own, or the copy would not be found
  // when their target dies.
  EXPECT_EQ(ScanPlainLinks(container), container.GetLinkRecordList());
  // Deleting the owned object also empties the field that owned it, which shows that the copy was
  // still its proper holder.
  EXPECT_TRUE(keptHotspot.Delete());
  EXPECT_TRUE(copy.GetLinkedObject(kRoomFieldHotspot).IsEmpty());

  // Only the listed fields, and the name on request, findable under it.
  source.SetInt(kRoomFieldScore, 77, kSetModeQuiet);
  // This field is changed in the source but not listed below, so the copy must still show the 3 it
  // received from the first, full copy.
  source.SetInt(kRoomFieldState, 9, kSetModeQuiet);
  const std::vector<int32_t> only = {kRoomFieldScore};
  EXPECT_TRUE(copy.CopyValues(source, true, &only));
  EXPECT_EQ(copy.GetInt(kRoomFieldScore), 77);
  EXPECT_EQ(copy.GetInt(kRoomFieldState), 3);
  TNarravelleObject found;
  ASSERT_TRUE(container.GetObjectByName("Source", kRoomsTable, found));
  EXPECT_TRUE(container.GetObjectByName("Source", kRoomsTable, found));
  EXPECT_EQ(copy.GetName(), "Source");

  // Slots are matched by table: an item's values never land in a room.
  TNarravelleObject item = Named(container.CreateItem(exit), "Lamp");
  TLogCapture log;
  // The warning names the lamp as id 2, the third item created after 0 and 1. The id of the
  // deleted hotspot was not handed out again.
  EXPECT_FALSE(copy.CopyValues(item, true));
  EXPECT_EQ(log.Warnings(), (TLines{"TNarravelleObject::CopyValues: 'Lamp' (id: 2, table: 1) is not of the table of "
                                    "'Source' (id: 1, table: 0)"}));
  EXPECT_EQ(copy.GetName(), "Source");
  // An empty handle has no object to copy into and gives false.
  EXPECT_FALSE(TNarravelleObject().CopyValues(source, true));
}

TEST(ObjectStructure, SetLinkedObjectsReplacesTheListAndNotifiesOnce) {
  TTestContainer container;
  TNarravelleObject hall = container.CreateRoom();
  TNarravelleObject a = container.CreateRoom();
  TNarravelleObject b = container.CreateRoom();
  hall.SetLink(kRoomFieldNeighbours, a, false);
  TChangeRecorder handler;
  hall.RegisterEventHandler(&handler, kEventFieldChanged);

  // The empty handle is skipped, while order and duplicates are kept: b, none, a, b becomes b, a,
  // b.
  TObjectList list;
  list.Append(b);
  list.Append(TNarravelleObject());
  list.Append(a);
  list.Append(b);
  EXPECT_TRUE(hall.SetLinkedObjects(kRoomFieldNeighbours, list, true));
  // One entry for the whole replacement, although three links were stored.
  EXPECT_EQ(handler.calls, (TLines{"1:339"}));
  TObjectList linked;
  hall.GetLinkedObjects(kRoomFieldNeighbours, kSortStored, linked);
  EXPECT_EQ(Names(linked), (std::vector<std::string>{"Unnamed", "Unnamed", "Unnamed"}));
  EXPECT_EQ(linked[0], b);
  EXPECT_EQ(linked[1], a);
  EXPECT_EQ(linked[2], b);
  EXPECT_EQ(ScanPlainLinks(container), container.GetLinkRecordList());

  // One record stands for both links to b; it stays until the last goes.
  EXPECT_TRUE(hall.RemoveLink(kRoomFieldNeighbours, b.GetId(), false));
  // Only one of the two links to b is gone, so its record must still be there. Without it the
  // deletion of b below would leave a dangling link in the list.
  EXPECT_EQ(ScanPlainLinks(container), container.GetLinkRecordList());
  EXPECT_TRUE(b.Delete());
  EXPECT_EQ(hall.GetListCount(kRoomFieldNeighbours), 1);

  // Replacing an owning list deletes what it owned.
  TNarravelleObject owned = container.CreateItem(hall);
  handler.calls.clear();
  EXPECT_TRUE(hall.SetLinkedObjects(kRoomFieldItems, TObjectList(), false));
  // A handle reads as empty once its object is deleted, so owned serves to watch the object's
  // life.
  EXPECT_TRUE(owned.IsEmpty());
  EXPECT_TRUE(handler.calls.empty());
  EXPECT_FALSE(TNarravelleObject().SetLinkedObjects(kRoomFieldItems, list, true));
  // The handler is destroyed before the container, so its registration has to end first.
  hall.UnregisterEventHandler(&handler);
}

TEST(ObjectStructure, FindLinkedObjectByExactName) {
  TTestContainer container;
  TNarravelleObject hall = container.CreateRoom();
  TNarravelleObject first = Named(container.CreateItem(hall), "Lamp");
  Named(container.CreateItem(hall), "lamp");
  Named(container.CreateItem(hall), "Lamp");

  TNarravelleObject out;
  // Two items are called "Lamp" and the first in the list is found. The comparison respects case,
  // so "lamp" is a different name.
  EXPECT_TRUE(hall.FindLinkedObject("Lamp", kRoomFieldItems, out));
  EXPECT_EQ(out, first);
  // Preset to a real object to show that a failed search does not write to the result.
  TNarravelleObject untouched = hall;
  EXPECT_FALSE(hall.FindLinkedObject("LAMP", kRoomFieldItems, untouched));
  EXPECT_EQ(untouched, hall);
  EXPECT_FALSE(TNarravelleObject().FindLinkedObject("Lamp", kRoomFieldItems, out));
}

TEST(ObjectStructure, OwnedObjectsAndQualifiedNames) {
  TTestContainer container;
  TNarravelleObject hall = Named(container.CreateRoom(), "Hall");
  TNarravelleObject lamp = Named(container.CreateItem(hall), "Lamp");
  TNarravelleObject wick = Named(container.CreateItem(lamp, kItemFieldParts), "Wick");
  TNarravelleObject door = Named(container.CreateItem(hall), "Door");
  TNarravelleObject hotspot = Named(container.CreateItem(hall, kRoomFieldHotspot), "Spot");
  TNarravelleObject other = Named(container.CreateRoom(), "Other");
  hall.SetLink(kRoomFieldNeighbours, other, false);
  hall.SetLink(kRoomFieldExit, other, false);

  TObjectList owned;
  owned.Append(other);
  // The owned objects are appended after what the list already holds. Only direct ones count: Wick
  // belongs to Lamp and is left out, and the plain links to Other add no second entry.
  hall.GetOwnedObjects(owned);
  EXPECT_EQ(Names(owned), (std::vector<std::string>{"Other", "Lamp", "Door", "Spot"}));
  EXPECT_EQ(lamp.GetParent(), hall);
  EXPECT_EQ(wick.GetParentFieldId(), kItemFieldParts);

  struct Case {
    int32_t levels;
    const char* name;
  };
  // The level count is the number of ancestors put in front. Counting stops at the topmost one, so
  // 9 gives the same as 2, and a negative count acts like 0.
  for (const Case& c : {Case{0, "Wick"}, Case{1, "Lamp: Wick"}, Case{2, "Hall: Lamp: Wick"},
                        Case{9, "Hall: Lamp: Wick"}, Case{-1, "Wick"}}) {
    EXPECT_EQ(wick.GetQualifiedName(c.levels), c.name) << c.levels;
  }
  // The game object never appears in a qualified name.
  TNarravelleObject current =
      Named(container.CreateObject(kRoomsTable, container.GetGameObject(), kGameFieldCurrentRoom), "Current");
  EXPECT_EQ(current.GetParent(), container.GetGameObject());
  EXPECT_EQ(current.GetQualifiedName(3), "Current");
  EXPECT_EQ(TNarravelleObject().GetQualifiedName(3), "");
}

TEST(ObjectStructure, MoveReordersSiblingsBySortIndex) {
  TTestContainer container;
  TNarravelleObject hall = container.CreateRoom();
  std::vector<TNarravelleObject> items;
  for (const char* name : {"A", "B", "C", "D"}) {
    items.push_back(Named(container.CreateItem(hall), name));
  }
  // Reads the names back through the sort index, since moving an item changes that order.
  auto order = [&] {
    TObjectList list;
    hall.GetLinkedObjects(kRoomFieldItems, kSortBySortIndex, list);
    std::string text;
    for (const auto& item : list) {
      text += item->GetName().ToStdString();
    }
    return text;
  };

  // The cases build on each other, each starting from the order the last one left. From ABCD, C to
  // the front gives CABD, D up gives CADB, A to the back gives CDBA, and B down gives CDAB. An
  // item already at that end, or a direction outside the known ones, changes nothing.
  struct Case {
    int32_t item;
    int32_t direction;
    bool moved;
    const char* order;
  };
  const Case cases[] = {
      {2, kMoveToFront, true, "CABD"}, {2, kMoveUp, false, "CABD"},         {3, kMoveUp, true, "CADB"},
      {0, kMoveToBack, true, "CDBA"},  {0, kMoveDown, false, "CDBA"},       {1, kMoveDown, true, "CDAB"},
      {1, kMoveToBack, false, "CDAB"}, {2, kMoveToBack + 1, false, "CDAB"}, {2, -1, false, "CDAB"},
  };
  for (const Case& c : cases) {
    // Cleared before each case so that a refused move can be seen to leave the container
    // unmodified.
    container.SetModified(false);
    EXPECT_EQ(items[size_t(c.item)].Move(c.direction), c.moved) << c.order;
    EXPECT_EQ(container.IsModified(), c.moved) << c.order;
    EXPECT_EQ(order(), c.order);
  }
  EXPECT_FALSE(hall.Move(kMoveUp));
  EXPECT_FALSE(TNarravelleObject().Move(kMoveUp));
}

TEST(ObjectStructure, MoveOwnedObjectKeepsTheObjectAndGivesItTheNewField) {
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  TNarravelleObject hotspot = Named(container.CreateItem(room, kRoomFieldHotspot), "Hotspot");
  TNarravelleObject part = container.CreateItem(hotspot, kItemFieldParts);
  TNarravelleObject other = container.CreateItem(room);
  other.SetLink(kItemFieldTarget, hotspot, false);
  TNarravelleObject exit = container.CreateRoom();
  // The destination already holds a plain link. The move replaces it, and the exit room lives on
  // because that link did not own it.
  room.SetLink(kRoomFieldExit, exit, false);
  TChangeRecorder recorder;
  room.RegisterEventHandler(&recorder, kEventFieldChanged);

  EXPECT_TRUE(room.MoveOwnedObject(kRoomFieldHotspot, kRoomFieldExit));

  EXPECT_TRUE(room.GetLinkedObject(kRoomFieldHotspot).IsEmpty());
  EXPECT_EQ(room.GetLinkedObject(kRoomFieldExit), hotspot);
  EXPECT_EQ(hotspot.GetName(), "Hotspot");
  EXPECT_EQ(hotspot.GetParent(), room);
  EXPECT_EQ(hotspot.GetParentFieldId(), kRoomFieldExit);
  EXPECT_EQ(part.GetParent(), hotspot);
  // The plain link of another item still leads to the hotspot, so the object was kept with its id
  // and not copied and deleted.
  EXPECT_EQ(other.GetLinkedObject(kItemFieldTarget), hotspot);
  EXPECT_FALSE(exit.IsEmpty());
  // The move sends no field-changed event to the room's handlers.
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(ScanPlainLinks(container), container.GetLinkRecordList());

  // A plain link, an empty field and a list field have nothing to move.
  EXPECT_FALSE(room.MoveOwnedObject(kRoomFieldHotspot, kRoomFieldExit));
  room.SetLink(kRoomFieldHotspot, exit, false);
  EXPECT_FALSE(room.MoveOwnedObject(kRoomFieldHotspot, kRoomFieldExit));
  EXPECT_FALSE(room.MoveOwnedObject(kRoomFieldExit, kRoomFieldItems));
  // The refused moves must leave both fields as they were.
  EXPECT_EQ(room.GetLinkedObject(kRoomFieldExit), hotspot);
  EXPECT_EQ(room.GetLinkedObject(kRoomFieldHotspot), exit);

  // The new owning link owns: the object dies with its new holder.
  EXPECT_TRUE(room.Delete());
  EXPECT_TRUE(hotspot.IsEmpty());
  // Deletion runs down the chain of owners: the room takes the hotspot, and the hotspot takes its
  // part.
  EXPECT_TRUE(part.IsEmpty());
  EXPECT_FALSE(exit.IsEmpty());
  EXPECT_EQ(ScanPlainLinks(container), container.GetLinkRecordList());
}

TEST(ObjectStructure, CopyObjectCopiesTheWholeSubtree) {
  TTestContainer container;
  TNarravelleObject hall = Named(container.CreateRoom(), "Hall");
  FillRoomValues(hall);
  TNarravelleObject lamp = Named(container.CreateItem(hall), "Lamp");
  TNarravelleObject door = Named(container.CreateItem(hall), "Door");
  TNarravelleObject wick = Named(container.CreateItem(lamp, kItemFieldParts), "Wick");
  TNarravelleObject spot = Named(container.CreateItem(hall, kRoomFieldHotspot), "Spot");
  // Lamp was created first but is to sort last, so the copy's order below can only come from the
  // copied sort indices.
  lamp.SetSortIndex(20);
  door.SetSortIndex(10);
  // Outside belongs to another room and so lies beyond the copied subtree. The copied wick must
  // link to this same object, not to a copy.
  TNarravelleObject outside = Named(container.CreateItem(container.CreateRoom()), "Outside");
  wick.SetLink(kItemFieldTarget, outside, false);
  wick.SetInt(kItemFieldCount, 5, kSetModeQuiet);
  const int32_t itemsBefore = container.GetObjectCount(kItemsTable);

  container.SetModified(false);
  TNarravelleObject copy;
  // An empty parent with field -1 makes a copy that no object owns.
  container.CopyObject(copy, hall, TNarravelleObject(), -1);
  ASSERT_FALSE(copy.IsEmpty());
  EXPECT_NE(copy, hall);
  EXPECT_TRUE(container.IsModified());
  EXPECT_EQ(copy.GetName(), "Hall");
  // The top copy takes its sort index from its own new id, while the owned objects below it keep
  // the 10 and 20 of their originals.
  EXPECT_EQ(copy.GetSortIndex(), copy.GetId().objectId);
  EXPECT_EQ(copy.GetString(kRoomFieldTitle), hall.GetString(kRoomFieldTitle));
  // Lamp, Door, Wick and Spot are copied, which makes four.
  EXPECT_EQ(container.GetObjectCount(kItemsTable), itemsBefore + 4);

  TObjectList items;
  copy.GetLinkedObjects(kRoomFieldItems, kSortBySortIndex, items);
  EXPECT_EQ(Names(items), (std::vector<std::string>{"Door", "Lamp"}));
  EXPECT_EQ(SortIndices(items), (std::vector<int32_t>{10, 20}));
  EXPECT_NE(items[1], lamp);
  EXPECT_EQ(items[1].GetParent(), copy);
  TObjectList parts;
  items[1].GetLinkedObjects(kItemFieldParts, kSortStored, parts);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_NE(parts[0], wick);
  // The name is built by walking up the parents, so it also shows that the copies are nested like
  // the originals.
  EXPECT_EQ(parts[0].GetQualifiedName(2), "Hall: Lamp: Wick");
  EXPECT_EQ(parts[0].GetInt(kItemFieldCount), 5);
  EXPECT_EQ(parts[0].GetLinkedObject(kItemFieldTarget), outside);
  EXPECT_EQ(copy.GetLinkedObject(kRoomFieldHotspot).GetName(), "Spot");
  EXPECT_NE(copy.GetLinkedObject(kRoomFieldHotspot), spot);
  EXPECT_EQ(ScanPlainLinks(container), container.GetLinkRecordList());

  // The copies die with their new owner; the originals stay.
  EXPECT_TRUE(copy.Delete());
  EXPECT_EQ(container.GetObjectCount(kItemsTable), itemsBefore);
  EXPECT_FALSE(wick.IsEmpty());

  // Copied into its own subtree: the subtree as it was before the call.
  TNarravelleObject inner;
  // Were the new copy taken as part of its own source, the copying would not end. Lamp now owns
  // Wick and the copy, the copy owns just its own Wick, and two items have been added.
  container.CopyObject(inner, lamp, lamp, kItemFieldParts);
  EXPECT_EQ(inner.GetParent(), lamp);
  EXPECT_EQ(inner.GetListCount(kItemFieldParts), 1);
  EXPECT_EQ(lamp.GetListCount(kItemFieldParts), 2);
  EXPECT_EQ(container.GetObjectCount(kItemsTable), itemsBefore + 2);

  // Preset to hall to show that an empty source leaves the result empty and does not keep the old
  // handle.
  TNarravelleObject none = hall;
  container.CopyObject(none, TNarravelleObject(), hall, kRoomFieldItems);
  EXPECT_TRUE(none.IsEmpty());
}

// Set to objects among which is one that dies as the field lets go of what
// it owned (that object or one of its own), a link field links only to the
// living ones, in and outside a link batch.
TEST(ObjectStructure, LinksSetToObjectsTheFieldOwnedKeepOnlyTheLivingOnes) {
  for (const bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "in a link batch" : "without a batch");
    TTestContainer container;
    TNarravelleObject hall = container.CreateRoom();
    TNarravelleObject lamp = container.CreateItem(hall);
    TNarravelleObject wick = container.CreateItem(lamp, kItemFieldParts);
    TNarravelleObject door = container.CreateItem(hall);
    TNarravelleObject spot = container.CreateItem(hall, kRoomFieldHotspot);
    TNarravelleObject mark = container.CreateItem(spot, kItemFieldParts);
    // The ids are taken while the objects live, because the handles will be empty by the time they
    // are looked up.
    const TObjectId wickId = wick.GetId();
    const TObjectId markId = mark.GetId();
    if (batched) {
      container.BeginLinkBatch();
    }
    TObjectList list;
    list.Append(wick);
    list.Append(door);
    // The field owns wick and is set to plain links to wick and door. Letting go of the old
    // content deletes wick, so a link to it would lead nowhere and only door remains.
    EXPECT_TRUE(lamp.SetLinkedObjects(kItemFieldParts, list, false));
    // Here the target dies indirectly. The field owns spot, spot owns mark, and replacing spot
    // deletes both, so the field ends up with no target.
    hall.SetLink(kRoomFieldHotspot, mark, false);
    if (batched) {
      // The batch ends before the checks, since the records are complete only after the merge.
      container.EndLinkBatch();
    }
    EXPECT_EQ(container.FindObject(wickId), nullptr);
    EXPECT_EQ(container.FindObject(markId), nullptr);
    EXPECT_EQ(GetLinkListValue(lamp.GetValue(kItemFieldParts, eValueLinkList)),
              (TLinkList{TLink(door.GetId(), kItemFieldParts, false)}));
    EXPECT_TRUE(GetLinkValue(hall.GetValue(kRoomFieldHotspot, eValueLink)).GetTarget().IsNone());
    EXPECT_EQ(ScanPlainLinks(container), container.GetLinkRecordList());
  }
}

// Random link, copy and delete operations; after each one the reverse-link
// map must be exactly the records a scan of every plain link gives, every
// owning link must lead to a live object whose parent is its holder, and
// every object with a parent must be owned by it.
TEST(ObjectStructure, LinkBatchFindsHoldersOfDyingObjectsAndMergesAtItsEnd) {
  TTestContainer container;
  TNarravelleObject hall = container.CreateRoom();
  TNarravelleObject cellar = container.CreateRoom();
  TNarravelleObject attic = container.CreateRoom();
  TNarravelleObject tower = container.CreateRoom();
  // These two links exist before the batch, so their records are already merged when it begins.
  hall.SetLink(kRoomFieldExit, attic, false);
  tower.SetLink(kRoomFieldNeighbours, hall, false);

  container.BeginLinkBatch();
  // Linked during the batch, then the target dies: the holder lets go.
  cellar.SetLink(kRoomFieldExit, tower, false);
  hall.SetLink(kRoomFieldNeighbours, tower, false);
  // Unlinked during the batch: the dying target's old holder is left alone.
  hall.ClearLink(kRoomFieldExit, false);
  cellar.SetLink(kRoomFieldNeighbours, attic, false);
  // Both holders of tower were linked inside the batch, so the deletion has to look among the
  // unmerged changes as well. Its own older link to hall must lose its record too.
  EXPECT_TRUE(tower.Delete());
  EXPECT_TRUE(attic.Delete());
  // Removed and added again within the batch.
  hall.SetLink(kRoomFieldExit, cellar, false);
  hall.ClearLink(kRoomFieldExit, false);
  // Set, cleared and set again, the link must leave one record after the merge, neither none nor
  // two.
  hall.SetLink(kRoomFieldExit, cellar, false);
  container.EndLinkBatch();

  EXPECT_TRUE(cellar.GetLinkedObject(kRoomFieldExit).IsEmpty());
  EXPECT_EQ(hall.GetListCount(kRoomFieldNeighbours), 0);
  EXPECT_EQ(cellar.GetListCount(kRoomFieldNeighbours), 0);
  EXPECT_EQ(hall.GetLinkedObject(kRoomFieldExit), cellar);
  EXPECT_EQ(ScanPlainLinks(container), container.GetLinkRecordList());
  // Only the link from hall to cellar is left, as every other one lost its holder or target or was
  // cleared.
  EXPECT_EQ(container.GetLinkRecordList().size(), 1u);
}

TEST(ObjectStructure, ReverseLinkMapAlwaysMatchesTheLinks) {
  TTestContainer container;
  // The fixed seed repeats the same walk on each run, so a failing step number can be reached
  // again.
  std::mt19937 random(20240611);
  // Gives 0 to n - 1. The count must be above zero, as it is the divisor.
  auto pick = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
  // The game object comes first, then rooms, items and runs. The favoured picks further down rely
  // on this order, as they take from the front.
  auto allObjects = [&] {
    TObjectList all;
    all.Append(container.GetGameObject());
    for (int32_t tableId : {kRoomsTable, kItemsTable, kRunsTable}) {
      TObjectList objects;
      container.GetObjects(tableId, objects, false);
      for (const auto& object : objects) {
        all.Append(*object);
      }
    }
    return all;
  };
  // Table -1 is the game object, and the default case stands for the runs, the one table left. A
  // new link field has to be added here, or neither the random steps nor the checks will reach it.
  auto linkFields = [](const TNarravelleObject& object) -> std::vector<int32_t> {
    switch (object.GetId().tableId) {
      case -1:
        return {kGameFieldCurrentRoom};
      case kRoomsTable:
        return {kRoomFieldItems, kRoomFieldExit, kRoomFieldNeighbours, kRoomFieldHotspot};
      case kItemsTable:
        return {kItemFieldParts, kItemFieldTarget};
      default:
        return {kRunFieldItem};
    }
  };
  // An ASSERT leaves only the function it stands in, here the lambda. The main loop must therefore
  // ask for a fatal failure itself after each call.
  auto checkInvariants = [&](int step) {
    ASSERT_EQ(ScanPlainLinks(container), container.GetLinkRecordList()) << "step " << step;
    TObjectList all = allObjects();
    for (const auto& object : all) {
      for (int32_t fieldId : linkFields(*object)) {
        TLinkList links;
        if (object->GetFieldType(fieldId) == eValueLink) {
          links.push_back(GetLinkValue(object->GetValue(fieldId, eValueLink)));
        } else {
          links = GetLinkListValue(object->GetValue(fieldId, eValueLinkList));
        }
        for (const TLink& link : links) {
          if (!link.IsOwning()) {
            // A plain link never outlives its target.
            ASSERT_TRUE(link.IsAny() || link.GetTarget().IsNone() || container.FindObject(link.GetTarget()) != nullptr)
                << "step " << step << ": object " << object->GetId().objectId << " field " << fieldId
                << " links to the missing " << link.GetTarget().tableId << "/" << link.GetTarget().objectId;
            continue;
          }
          TNarravelleObject target;
          ASSERT_TRUE(container.GetObject(link.GetTarget(), target, false)) << "step " << step;
          // Ownership is stored twice, as the owning link in the holder and as parent id and field
          // in the target. This checks the way from link to target, and the block below checks the
          // way back.
          ASSERT_EQ(target.GetParentId(), object->GetId()) << "step " << step;
          ASSERT_EQ(target.GetParentFieldId(), fieldId) << "step " << step;
        }
      }
      if (!object->GetParentId().IsNone()) {
        TNarravelleObject parent = object->GetParent();
        ASSERT_FALSE(parent.IsEmpty()) << "step " << step;
        TLinkList links;
        if (parent.GetFieldType(object->GetParentFieldId()) == eValueLink) {
          links.push_back(GetLinkValue(parent.GetValue(object->GetParentFieldId(), eValueLink)));
        } else {
          links = GetLinkListValue(parent.GetValue(object->GetParentFieldId(), eValueLinkList));
        }
        // Exactly one owning link is allowed. None would leave an object that its parent does not
        // know, and two would own it twice.
        ASSERT_TRUE(std::count(links.begin(), links.end(), TLink(object->GetId(), object->GetParentFieldId(), true)) ==
                    1)
            << "step " << step;
      }
    }
  };

  for (int i = 0; i < 4; ++i) {
    TNarravelleObject room = container.CreateRoom();
    container.CreateItem(room);
  }
  // Every other stretch of steps runs in a link batch, whose merged records
  // are checked when it ends; holders of dying objects are found through the
  // batch meanwhile.
  constexpr int kStretch = 50;
  for (int step = 0; step < 4000; ++step) {
    // The stretches alternate, beginning without a batch: steps 0 to 49 run plainly, 50 to 99 in a
    // batch, 100 to 149 plainly again.
    const bool batched = step / kStretch % 2 == 1;
    if (batched && step % kStretch == 0) {
      container.BeginLinkBatch();
    }
    // Collected anew on each step, since the step before may have created or deleted objects.
    TObjectList all = allObjects();
    // Half the picks come from a few objects, so that lists often hold the
    // same target twice and objects die while others still link to them.
    auto pickObject = [&]() -> TNarravelleObject& {
      const int32_t n = pick(2) == 0 ? std::min(int32_t(all.size()), 6) : int32_t(all.size());
      return all[size_t(pick(n))];
    };
    // Both picks may give the same object, so links from an object to itself and copies onto
    // itself are tried too. The references stay valid because the list does not change during the
    // step.
    TNarravelleObject& holder = pickObject();
    TNarravelleObject& other = pickObject();
    const std::vector<int32_t> fields = linkFields(holder);
    const int32_t fieldId = fields[size_t(pick(int32_t(fields.size())))];
    const bool notify = pick(2) == 0;
    switch (pick(16)) {
      case 0:
      case 1:
      case 2:
        // One time in eight the target is an empty handle.
        holder.SetLink(fieldId, pick(8) == 0 ? TNarravelleObject() : other, notify);
        break;
      case 3:
      case 4:
        // A quarter of the removals name an arbitrary object that is often not linked at all. The
        // others take a target that the field really holds, so that records do get removed.
        holder.RemoveLink(fieldId, pick(4) == 0 ? other.GetId() : LinkedTarget(holder, fieldId, pick(4)), notify);
        break;
      case 5:
        holder.ClearLink(fieldId, notify);
        break;
      case 6:
        holder.SetLinkAny(fieldId, notify);
        break;
      case 7: {
        // Holds up to three objects, possibly none or the same one repeatedly.
        TObjectList list;
        for (int n = pick(4); n > 0; --n) {
          list.Append(pickObject());
        }
        holder.SetLinkedObjects(fieldId, list, notify);
        break;
      }
      case 8:
        // Goes straight to the data group and past the object's own methods. The field may also be
        // one that holds a single link.
        holder.GetDataGroup()->ClearLinkList(fieldId);
        break;
      case 9:
        other.Delete();
        break;
      case 10:
        if (holder.GetId().tableId == other.GetId().tableId) {
          // Half of the copies are limited to the chosen field, the others take all values.
          const std::vector<int32_t> some = {fieldId};
          holder.CopyValues(other, pick(2) == 0, pick(2) == 0 ? &some : nullptr);
        }
        break;
      case 11:
        // Only items are copied, into a room or another item. The holder may lie inside the copied
        // subtree, which tries the copy into itself. The limit is tested beforehand, so one large
        // subtree can still carry the count past 25.
        if (all.size() < 25 && other.GetId().tableId == kItemsTable && holder.GetId().tableId >= 0 &&
            holder.GetId().tableId != kRunsTable) {
          TNarravelleObject copy;
          container.CopyObject(copy, other, holder,
                               holder.GetId().tableId == kRoomsTable ? kRoomFieldItems : kItemFieldParts);
        }
        break;
      case 12:
      case 13:
        // Deletions also hit rooms, so they are refilled up to four to keep enough holders in
        // play.
        if (container.GetObjectCount(kRoomsTable) < 4) {
          container.CreateRoom();
        }
        if (all.size() < 25 && holder.GetId().tableId == kRoomsTable) {
          container.CreateItem(holder, pick(3) == 0 ? kRoomFieldHotspot : kRoomFieldItems);
        } else if (all.size() < 25 && holder.GetId().tableId == kItemsTable) {
          container.CreateItem(holder, kItemFieldParts);
        }
        break;
      case 14:
        if (container.GetObjectCount(kRunsTable) < 3) {
          container.CreateRun(other);
        }
        break;
      default:
        other.Move(pick(4));
        break;
    }
    // Within a batch the records are not merged yet, so the check waits for the last step of the
    // stretch.
    if (batched && step % kStretch != kStretch - 1) {
      continue;
    }
    // Step 99 closes the batch opened at step 50. Steps outside a batch come through here as well,
    // each followed by its own check.
    container.EndLinkBatch();
    checkInvariants(step);
    if (HasFatalFailure()) {
      return;
    }
  }
  // Makes sure that the walk ends with records in the map, as comparing two empty lists would show
  // little.
  EXPECT_GT(container.GetLinkRecordList().size(), 0u);
}
