/*
 * Builds the schemas, tables and sample values that the data tests share. The constructor
 * registers the tables, has SetupTableDescriptions fill their descriptions for a file version, and
 * then resets the container. The descriptions are function-local statics, one set for the whole
 * process, so each setup refills the same objects and the latest file version applies to every
 * container alive. The helpers at the end turn changes, lists and links into plain values that a
 * test can compare.
 */
#include "test_container.h"

#include "data/data_group.h"
#include "data/narravelle_object.h"

#include <algorithm>

namespace test_container {

namespace {

// Stands for "no limit" in the version arguments of the descriptions below.
constexpr int32_t kOpen = -1;

// Create callback: SetupRooms registers it, so a new room starts with these values and not with
// blank fields. FillRoomValues later picks others, for example 42 against the score of 10 given
// here.
void InitNewRoom(TNarravelleObject& room) {
  room.SetInt(kRoomFieldScore, kNewRoomScore, kSetModeQuiet);
  room.SetString(kRoomFieldTitle, "Room", kSetModeQuiet);
}

void InitNewItem(TNarravelleObject& item) { item.SetInt(kItemFieldCount, kNewItemCount, kSetModeQuiet); }

void InitNewRun(TNarravelleObject& run) { run.SetInt(kRunFieldElapsed, 0, kSetModeQuiet); }

void SetupGame(int32_t fileVersion) {
  TTableDescription& d = GameDescription();
  // The description outlives the containers and may hold the fields of an earlier setup, so it is
  // reset before any field is added.
  d.Reset(fileVersion, kCurrentVersion);
  d.AddField(TFieldDescription(kGameFieldTitle, eValueString, eStorageBoth, kOpen, kOpen, kOpen, kOpen));
  d.AddField(TFieldDescription(kGameFieldCounter, eValueInt, eStorageBoth, kOpen, kOpen, kOpen, kOpen));
  d.AddField(TFieldDescription(kGameFieldCurrentRoom, eValueLink, eStorageBoth, kOpen, kOpen, kOpen, kOpen));
  d.AddField(TFieldDescription(kGameFieldSavedCounter, eValueInt, eStorageSavegame, kOpen, kOpen, kOpen, kOpen));
}

void SetupRooms(int32_t fileVersion) {
  TTableDescription& d = RoomsDescription();
  d.Reset(fileVersion, kCurrentVersion);
  d.AddField(TFieldDescription(kRoomFieldVisible, eValueBool, eStorageBoth, kOpen, kOpen, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldScore, eValueInt, eStorageBoth, kOpen, kOpen, kOpen, kOpen));
  // This short form names no storage and takes one pair of version limits. The form with a storage
  // kind takes two pairs.
  d.AddField(TFieldDescription(kRoomFieldTitle, eValueString, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldBackground, eValuePath, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldScale, eValueFloat, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldWalkAreas, eValueRectList, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldFrames, eValueSpriteList, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldWayPoints, eValuePointList, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldTags, eValueStringList, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldCodes, eValueIntList, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldSounds, eValuePathList, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldWeights, eValueFloatList, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldEntry, eValuePoint, eStorageBoth, kOpen, kOpen, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldBounds, eValueRect, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldPicture, eValueSprite, eStorageBoth, kOpen, kOpen, kOpen, kOpen));
  // Link fields name the table their targets live in, here the items. The game's
  // kGameFieldCurrentRoom names none.
  d.AddField(TFieldDescription(kRoomFieldItems, eValueLinkList, kItemsTable, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldExit, eValueLink, kRoomsTable, kOpen, kOpen));
  // The one room field with closed limits: 1 and 50, where the others pass kOpen.
  d.AddField(TFieldDescription(kRoomFieldOldName, eValueString, 1, kOldNameUntil));
  d.AddField(TFieldDescription(kRoomFieldState, eValueInt, eStorageBoth, kOpen, kOpen, kOpen, kOpen));
  d.AddField(TFieldDescription(kRoomFieldNeighbours, eValueLinkList, kRoomsTable, kOpen, kOpen));
  // Defined just like the plain kItemFieldTarget. The definition does not say whether a link owns
  // its target; that is asked of each link, as ScanPlainLinks does with IsOwning().
  d.AddField(TFieldDescription(kRoomFieldHotspot, eValueLink, kItemsTable, kOpen, kOpen));
  d.SetCreateCallback(InitNewRoom);
}

void SetupItems(int32_t fileVersion) {
  TTableDescription& d = ItemsDescription();
  d.Reset(fileVersion, kCurrentVersion);
  d.AddField(TFieldDescription(kItemFieldCount, eValueInt, eStorageBoth, kOpen, kOpen, kOpen, kOpen));
  d.AddField(TFieldDescription(kItemFieldLabel, eValueString, kOpen, kOpen));
  // Parts are items themselves, so items can nest to any depth.
  d.AddField(TFieldDescription(kItemFieldParts, eValueLinkList, kItemsTable, kOpen, kOpen));
  d.AddField(TFieldDescription(kItemFieldTarget, eValueLink, kItemsTable, kOpen, kOpen));
  d.SetCreateCallback(InitNewItem);
}

void SetupRuns(int32_t fileVersion) {
  TTableDescription& d = RunsDescription();
  d.Reset(fileVersion, kCurrentVersion);
  d.AddField(TFieldDescription(kRunFieldItem, eValueLink, eStorageSavegame, kOpen, kOpen, kOpen, kOpen));
  d.AddField(TFieldDescription(kRunFieldElapsed, eValueInt, eStorageSavegame, kOpen, kOpen, kOpen, kOpen));
  d.SetCreateCallback(InitNewRun);
}

// The reset is the whole setup, as this table has no fields.
void SetupNotes(int32_t fileVersion) { NotesDescription().Reset(fileVersion, kCurrentVersion); }

}  // namespace

TTableDescription& GameDescription() {
  // Made once, on the first call; later calls return the same object, so pointers given to a
  // container stay valid. The -1 takes the place of a table id, since the game record sits in no
  // table.
  static TTableDescription& description = MakeLastingTableDescription(kGameRecord, -1, kOpen, kOpen);
  return description;
}

TTableDescription& RoomsDescription() {
  static TTableDescription& description = MakeLastingTableDescription(kRoomRecord, kRoomsTable, kOpen, kOpen);
  return description;
}

TTableDescription& ItemsDescription() {
  static TTableDescription& description = MakeLastingTableDescription(kItemRecord, kItemsTable, kOpen, kOpen);
  return description;
}

TTableDescription& RunsDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(kRunRecord, kRunsTable, eStorageSavegame, kOpen, kOpen, kOpen, kOpen);
  return description;
}

TTableDescription& NotesDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(kNoteRecord, kNotesTable, eStorageProject, kOpen, kOpen, kOpen, kOpen);
  return description;
}

// The base class receives the game description while its fields may still be missing; the setup
// call in the body fills it in.
TTestContainer::TTestContainer() : TNarravelle(&GameDescription(), kCurrentVersion) {
  SetTableCount(kTableCount);
  AddTable(kRoomsElement, kRoomsTable, "eRooms", "Room", "Rooms", &RoomsDescription(), -1);
  AddTable(kItemsElement, kItemsTable, "eItems", "Item", "Items", &ItemsDescription(), -1);
  // The last argument is the field that links a run to its data object, and GetActiveObject
  // searches by it. The other tables pass -1 and have no active objects.
  AddTable(kRunsElement, kRunsTable, "eRuns", "Run", "Runs", &RunsDescription(), kRunFieldItem);
  AddTable(kNotesElement, kNotesTable, "eNotes", "Note", "Notes", &NotesDescription(), -1);
  // Within a constructor a virtual call reaches this class's version, even when a derived
  // container is being built. A derived class with more tables must therefore run its own setup
  // again.
  SetupTableDescriptions(kCurrentVersion);
  // Comes after the schemas, so that the fresh game object is made with its fields defined.
  Reset();
}

TTestContainer::~TTestContainer() = default;

bool TTestContainer::SetupTableDescriptions(int32_t fileVersion) {
  // Cleared before the refill, because every setup adds the same field ids again.
  ClearFieldIndex();
  SetupGame(fileVersion);
  SetupRooms(fileVersion);
  SetupItems(fileVersion);
  SetupRuns(fileVersion);
  SetupNotes(fileVersion);
  return true;
}

// An empty parent and field -1 make an object that stands on its own, without siblings.
TNarravelleObject TTestContainer::CreateRoom() { return CreateObject(kRoomsTable, TNarravelleObject(), -1); }

// The parent field decides the kind of ownership: kRoomFieldItems and kItemFieldParts are lists,
// kRoomFieldHotspot holds a single item.
TNarravelleObject TTestContainer::CreateItem(const TNarravelleObject& parent, int32_t parentFieldId) {
  return CreateObject(kItemsTable, parent, parentFieldId);
}

TNarravelleObject TTestContainer::CreateRun(const TNarravelleObject& item) {
  return CreateSaveGameObject(kRunsTable, item);
}

void TChangeRecorder::OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* related) {
  std::string line = std::to_string(eventType) + ":" + std::to_string(fieldId);
  if (related != nullptr) {
    // Event 2 on field 335 with related object 4 gives "2:335:4". An empty object is passed by
    // pointer too, so it is told apart from a null pointer, which adds nothing.
    line += related->IsEmpty() ? ":empty" : ":" + std::to_string(related->GetId().objectId);
  }
  calls.push_back(line);
}

std::vector<int32_t> ObjectIds(const TObjectList& list) {
  std::vector<int32_t> ids;
  for (const auto& object : list) {
    ids.push_back(object->GetId().objectId);
  }
  return ids;
}

std::vector<TLinkRecord> ScanPlainLinks(const TNarravelle& container) {
  std::vector<TLinkRecord> records;
  // Reads the links from the holder's own field values and not from the container's records, which
  // makes the result an independent check on them.
  auto scan = [&](const TNarravelleObject& holder) {
    const TTableDescription* description = holder.GetTableDescription();
    for (size_t i = 0; i < description->GetFieldCount(); ++i) {
      const TFieldDescription& field = description->GetFieldAt(i);
      TLinkList links;
      // Asked for every field, whatever its value type; links is new for each one, so no entry
      // carries over to the next field.
      holder.GetDataGroup()->GetLinks(field, links);
      for (const TLink& link : links) {
        if (!link.IsOwning() && !link.GetTarget().IsNone()) {
          records.push_back({holder.GetId(), link.GetTarget(), field.GetFieldId()});
        }
      }
    }
  };
  // The game object is in no table, so the loop below would miss its links.
  scan(container.GetGameObject());
  for (int32_t tableId = 0; tableId < container.GetTableCount(); ++tableId) {
    TObjectList objects;
    container.GetObjects(tableId, objects, false);
    for (const auto& object : objects) {
      scan(*object);
    }
  }
  std::sort(records.begin(), records.end());
  // std::unique drops equal neighbours only, hence the sort before it. A room that lists the same
  // neighbour twice yields one record.
  records.erase(std::unique(records.begin(), records.end()), records.end());
  return records;
}

void FillRoomValues(TNarravelleObject& room) {
  TSprite frame(wxFileName("pics/frame1.png"));
  frame.SetName("frame");
  frame.SetPosition(TPoint(3, 4));
  frame.SetTransparency(eTransparencyColorKey, 0xFF00FF);
  frame.SetPause(120);
  TSprite picture(wxFileName("pics/hall.png"));
  picture.SetTransparency(eTransparencyAlpha);
  TStringList tags;
  tags.push_back("dark");
  // Characters that have to be escaped in XML, as in the title below, so that writing and reading
  // them back is put to the test.
  tags.push_back("R&D <1>");

  room.SetBool(kRoomFieldVisible, true, kSetModeQuiet);
  room.SetInt(kRoomFieldScore, 42, kSetModeQuiet);
  room.SetString(kRoomFieldTitle, "Hall & \"Tower\"", kSetModeQuiet);
  room.SetPath(kRoomFieldBackground, wxFileName("pics/hall.png"), kSetModeQuiet);
  room.SetFloat(kRoomFieldScale, 0.75f, kSetModeQuiet);
  room.SetRectList(kRoomFieldWalkAreas, {TRect(10, 20, 5, 3), TRect(0, 0, 640, 480)}, kSetModeQuiet);
  room.SetSpriteList(kRoomFieldFrames, {frame}, kSetModeQuiet);
  room.SetPointList(kRoomFieldWayPoints, {TPoint(1, 2), TPoint(-3, 4)}, kSetModeQuiet);
  // Tags and sounds are assigned through the reference to the stored value, so no set mode is
  // involved.
  GetStringListValue(room.GetValue(kRoomFieldTags, eValueStringList)) = tags;
  room.SetIntList(kRoomFieldCodes, {7, -8, 9}, kSetModeQuiet);
  GetPathListValue(room.GetValue(kRoomFieldSounds, eValuePathList)) = {wxFileName("snd/a.ogg"),
                                                                       wxFileName("snd/b.ogg")};
  // 0.5, -1.25 and the scale of 0.75 are exact in binary, so they can be compared without a
  // tolerance.
  room.SetFloatList(kRoomFieldWeights, {0.5f, -1.25f}, kSetModeQuiet);
  room.SetPoint(kRoomFieldEntry, TPoint(100, 200), kSetModeQuiet);
  room.SetRect(kRoomFieldBounds, TRect(10, 20, 30, 40), kSetModeQuiet);
  room.SetSprite(kRoomFieldPicture, picture, kSetModeQuiet);
  room.SetInt(kRoomFieldState, 3, kSetModeQuiet);
}

}  // namespace test_container
