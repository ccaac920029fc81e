/*
 * Checks the handles through which callers reach the objects of a container. Handles attach to a
 * master object, and copies, assignments and list entries attach to the same one. When the table
 * removes the object, the handles empty themselves and from then on give fallback values instead
 * of touching freed data. A handle without a master can also stand for "any", a state that differs
 * from empty in comparisons. The later tests read and write values through handles, look up
 * renamed objects and work on handle lists.
 */
#include "data/narravelle_object.h"

#include "data/data_group.h"
#include "support/log_capture.h"
#include "test_container.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace test_container;

namespace {
using TLines = std::vector<std::string>;
}

TEST(NarravelleObject, HandlesBecomeEmptyWhenTheirMasterDies) {
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  room.SetInt(kRoomFieldScore, 7, kSetModeQuiet);
  TNarravelleObject copy(room);
  TNarravelleObject assigned;
  assigned = copy;
  TObjectList list;
  // The list keeps a handle of its own, so four handles now hang on one master.
  list.Append(room);
  EXPECT_EQ(assigned.GetInt(kRoomFieldScore), 7);
  EXPECT_EQ(assigned.GetId(), room.GetId());

  TTable* rooms = nullptr;
  ASSERT_TRUE(container.GetTable(kRoomsTable, rooms));
  // Removal goes through the table, so the handles are not told by any call on themselves; the
  // dying master has to reach each one.
  ASSERT_TRUE(rooms->RemoveObject(room));
  for (const TNarravelleObject* handle : {&room, &copy, &assigned, &list[0]}) {
    EXPECT_TRUE(handle->IsEmpty());
    EXPECT_EQ(handle->GetId(), kNoObjectId);
    // The fallback of -1, not the 7 stored before. A caller cannot tell it from a stored -1
    // without asking IsEmpty.
    EXPECT_EQ(handle->GetInt(kRoomFieldScore), -1);
    EXPECT_EQ(handle->GetOwner(), nullptr);
  }
  // Even the mode that writes always has nothing to write to, and says so by returning false.
  EXPECT_FALSE(room.SetInt(kRoomFieldScore, 1, kSetModeAlways));
  EXPECT_FALSE(room.SetName("x"));
  EXPECT_EQ(room.GetFieldType(kRoomFieldScore), -1);
  // Handles that go after their master are fine, and so is a second release.
  list.Clear();
  copy.Release(true);
}

TEST(NarravelleObject, EmptyObjectsAnswerFallbacks) {
  TNarravelleObject empty;
  TLogCapture log;
  EXPECT_FALSE(empty.GetBool(kRoomFieldVisible));
  EXPECT_EQ(empty.GetInt(kRoomFieldScore), -1);
  EXPECT_EQ(empty.GetFloat(kRoomFieldScale), -1.0f);
  EXPECT_EQ(empty.GetString(kRoomFieldTitle), "");
  EXPECT_TRUE(empty.GetPath(kRoomFieldBackground).GetFullPath().empty());
  EXPECT_EQ(empty.GetPoint(kRoomFieldEntry), TPoint(0, 0));
  EXPECT_EQ(empty.GetRect(kRoomFieldBounds), TRect(0, 0, 0, 0));
  EXPECT_EQ(empty.GetSprite(kRoomFieldPicture), TSprite());
  // Filled beforehand to show that a getter without an object returns 0 and leaves the caller's
  // list as it is, so old entries stay in it.
  TIntList ints{1, 2};
  EXPECT_EQ(empty.GetIntList(kRoomFieldCodes, ints), 0);
  EXPECT_EQ(ints, (TIntList{1, 2}));
  EXPECT_EQ(empty.GetListCount(kRoomFieldCodes), 0);
  EXPECT_EQ(empty.GetValue(kRoomFieldScore, eValueInt), nullptr);
  EXPECT_EQ(empty.GetName(), "");
  EXPECT_FALSE(empty.SetInt(kRoomFieldScore, 1, kSetModeAlways));
  EXPECT_TRUE(empty.GetLinkedObject(kRoomFieldExit).IsEmpty());
  // 0 here, whereas a real object with an empty link list answers -1.
  EXPECT_EQ(empty.GetMaxSortIndex(kRoomFieldItems), 0);
  EXPECT_FALSE(empty.Delete());
  // The fallbacks are silent: reading from an empty handle is ordinary use and must not fill the
  // log.
  EXPECT_TRUE(log.GetEntries().empty());
}

TEST(NarravelleObject, EqualityOfEmptyAnyAndRealObjects) {
  TTestContainer container;
  TNarravelleObject a = container.CreateRoom();
  TNarravelleObject b = container.CreateRoom();
  TNarravelleObject aAgain(a);
  TNarravelleObject empty;
  TNarravelleObject otherEmpty;
  // A handle for "any" has no master either, so comparing masters alone would make it equal to an
  // empty one.
  TNarravelleObject any(true);
  TNarravelleObject otherAny(true);
  struct Case {
    const char* what;
    const TNarravelleObject* left;
    const TNarravelleObject* right;
    bool equal;
  };
  const Case cases[] = {
      {"two handles on one object", &a, &aAgain, true},
      {"two objects", &a, &b, false},
      {"two empty", &empty, &otherEmpty, true},
      {"empty and any", &empty, &any, false},
      {"two any", &any, &otherAny, true},
      {"object and empty", &a, &empty, false},
      {"object and any", &a, &any, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(*c.left == *c.right, c.equal) << c.what;
    // Both orders are tried, as the operator could treat its left side differently.
    EXPECT_EQ(*c.right == *c.left, c.equal) << c.what;
  }
}

TEST(NarravelleObject, AttachingToTheSameMasterChangesNothing) {
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  TNarravelleObject handle(room);
  TNarravelleObject other(room);
  handle = other;
  // An assignment that released the old master before looking at the new one would empty the
  // handle here.
  handle = handle;
  // Attaching again must not enter the handle a second time in its master, or the release at the
  // end of this test would reach it twice.
  handle.Attach(room.GetMaster());
  EXPECT_EQ(handle, room);
  // A master is never re-attached: assigning to it leaves it what it is.
  TNarravelleObject second = container.CreateRoom();
  *room.GetMaster() = second;
  EXPECT_EQ(room.GetMaster()->GetId(), room.GetId());
  // Had the assignment re-attached the master, room would now show the second object.
  EXPECT_NE(room, second);
  // Releasing through the master empties each handle once.
  TTable* rooms = nullptr;
  ASSERT_TRUE(container.GetTable(kRoomsTable, rooms));
  rooms->RemoveObject(room);
  EXPECT_TRUE(handle.IsEmpty());
  EXPECT_TRUE(other.IsEmpty());
}

TEST(NarravelleObject, ReleasedAnyObjectIsNoLongerAny) {
  TNarravelleObject any(true);
  // Copying carries the "any" state along, although there is no master to share.
  TNarravelleObject copy(any);
  EXPECT_TRUE(copy.IsAny());
  any.Release(true);
  EXPECT_FALSE(any.IsAny());
  EXPECT_EQ(any, TNarravelleObject());
  // Attaching to nothing clears the state just as Release does.
  copy.Attach(nullptr);
  EXPECT_FALSE(copy.IsAny());

  TTestContainer container;
  TNarravelleObject item = container.CreateItem(container.CreateRoom());
  item.SetLinkAny(kItemFieldTarget, false);
  TNarravelleObject target = item.GetLinkedObject(kItemFieldTarget);
  // A link to any object yields a handle that is both any and empty, so callers have to ask IsAny
  // before they treat an empty target as no target.
  EXPECT_TRUE(target.IsAny());
  EXPECT_TRUE(target.IsEmpty());
  target.Release(true);
  EXPECT_FALSE(target.IsAny());
}

TEST(NarravelleObject, ValuesOfEveryTypeRoundTrip) {
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  // The values of a new room, read before FillRoomValues overwrites them.
  EXPECT_EQ(room.GetInt(kRoomFieldScore), kNewRoomScore);
  EXPECT_EQ(room.GetString(kRoomFieldTitle), "Room");
  // The numbers expected below are those that FillRoomValues sets; change the two together.
  FillRoomValues(room);
  EXPECT_TRUE(room.GetBool(kRoomFieldVisible));
  EXPECT_EQ(room.GetInt(kRoomFieldScore), 42);
  EXPECT_EQ(room.GetString(kRoomFieldTitle), "Hall & \"Tower\"");
  EXPECT_EQ(room.GetPath(kRoomFieldBackground).GetFullPath(), "pics/hall.png");
  EXPECT_EQ(room.GetFloat(kRoomFieldScale), 0.75f);
  EXPECT_EQ(room.GetPoint(kRoomFieldEntry), TPoint(100, 200));
  EXPECT_EQ(room.GetRect(kRoomFieldBounds), TRect(10, 20, 30, 40));
  EXPECT_EQ(room.GetSprite(kRoomFieldPicture).GetTransparency(), eTransparencyAlpha);
  TRectList rects;
  TSpriteList sprites;
  TPointList points;
  TIntList ints;
  TPathList paths;
  TFloatList floats;
  // The list getters return the number of entries as well as filling the list.
  EXPECT_EQ(room.GetRectList(kRoomFieldWalkAreas, rects), 2);
  EXPECT_EQ(rects[0], TRect(10, 20, 5, 3));
  EXPECT_EQ(room.GetSpriteList(kRoomFieldFrames, sprites), 1);
  EXPECT_EQ(sprites[0].GetPause(), 120);
  EXPECT_EQ(room.GetPointList(kRoomFieldWayPoints, points), 2);
  EXPECT_EQ(room.GetIntList(kRoomFieldCodes, ints), 3);
  EXPECT_EQ(ints, (TIntList{7, -8, 9}));
  EXPECT_EQ(room.GetPathList(kRoomFieldSounds, paths), 2);
  EXPECT_EQ(room.GetFloatList(kRoomFieldWeights, floats), 2);
  // The list getters copy: changing the copy leaves the object alone.
  ints.push_back(1);
  EXPECT_EQ(room.GetListCount(kRoomFieldCodes), 3);
  EXPECT_EQ(room.GetListCount(kRoomFieldSounds), 2);
  EXPECT_EQ(room.GetListCount(kRoomFieldTags), 2);
  // A field that is not a list counts as 0 entries.
  EXPECT_EQ(room.GetListCount(kRoomFieldScore), 0);
  // Creating a child also enters it in its parent's link list, so the count goes from 0 to 1.
  container.CreateItem(room);
  EXPECT_EQ(room.GetListCount(kRoomFieldItems), 1);
}

TEST(NarravelleObject, RenameRefilesTheNameIndex) {
  TTestContainer container;
  TNarravelleObject hall = container.CreateRoom();
  TNarravelleObject cellar = container.CreateRoom();
  hall.SetName("Hall");
  cellar.SetName("Cellar");
  TNarravelleObject found;
  ASSERT_TRUE(container.GetObjectByName("Hall", kRoomsTable, found));
  EXPECT_EQ(found, hall);

  // Cleared first, so that the flag shows what the renames below do and not what creating the
  // rooms did.
  container.SetModified(false);
  // Setting the name it already has is no change: the result is false and the container stays
  // unmodified.
  EXPECT_FALSE(hall.SetName("Hall"));
  EXPECT_FALSE(container.IsModified());
  EXPECT_TRUE(hall.SetName("Attic"));
  EXPECT_TRUE(container.IsModified());
  EXPECT_FALSE(container.GetObjectByName("Hall", kRoomsTable, found));
  // A failed lookup empties the handle passed in, which still pointed to the hall from the search
  // above.
  EXPECT_TRUE(found.IsEmpty());
  ASSERT_TRUE(container.GetObjectByName("Attic", kRoomsTable, found));
  EXPECT_EQ(found, hall);
  // Names compare case-sensitively.
  EXPECT_FALSE(container.GetObjectByName("attic", kRoomsTable, found));
  // The game object has no table; its name still changes.
  TNarravelleObject game = container.GetGameObject();
  EXPECT_TRUE(game.SetName("Quest"));
  EXPECT_EQ(game.GetName(), "Quest");
}

TEST(NarravelleObject, ObjectListOperations) {
  TTestContainer container;
  TNarravelleObject a = container.CreateRoom();
  TNarravelleObject b = container.CreateRoom();
  // The names run against the order of creation, so sorting by name has to swap the two.
  a.SetName("b");
  b.SetName("a");
  TObjectList list;
  list.Append(a);
  list.Append(b);
  list.Append(TNarravelleObject(true));
  TObjectList copy;
  copy.Assign(list);
  ASSERT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy[0], a);
  EXPECT_TRUE(copy[2].IsAny());
  // Takes off the entry for any object, leaving the two rooms to sort.
  copy.PopBack();
  copy.Sort(LessByName);
  EXPECT_EQ(copy[0], b);
  auto next = copy.Erase(copy.begin());
  // Erase returns the position after the removed entry. Two stars are needed, the first for the
  // iterator and the second for the entry it stands on.
  EXPECT_EQ(**next, a);
  EXPECT_EQ(copy.size(), 1u);
  copy.Clear();
  // Removing from an empty list must do nothing.
  copy.PopBack();
  EXPECT_TRUE(copy.empty());
  // Assign copied the entries, so emptying the copy leaves the first list whole.
  EXPECT_EQ(list.size(), 3u);
}
