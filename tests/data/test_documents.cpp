#include "test_documents.h"

#include "data/data_group.h"
#include "data/narravelle_object.h"
#include "data/xml_writer.h"
#include "support/container_bytes.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace test_container {

namespace {

constexpr int32_t kOpen = -1;

TTableDescription& LoadingsDescription() {
  static TTableDescription description(kLoadingRecord, kLoadingsTable, kOpen, kOpen);
  return description;
}

TTableDescription& TextsDescription() {
  static TTableDescription description(kTextRecord, kTextsTable, eStorageSavegame, kOpen, kOpen, kOpen, kOpen);
  return description;
}

// Whether a document of the kind holds the field of a table of the description.
bool IsHeld(const TTableDescription& description, const TFieldDescription& field, bool savegame) {
  return IsStorageFor(description.GetStorageKind(), savegame) && field.IsStoredIn(savegame) && !field.IsObsolete() &&
         field.IsInFileVersion();
}

void ExpectSameValues(const TNarravelleObject& expected, const TNarravelleObject& actual, bool savegame) {
  const TTableDescription& description = *expected.GetTableDescription();
  for (size_t i = 0; i < description.GetFieldCount(); ++i) {
    const TFieldDescription& field = description.GetFieldAt(i);
    if (!IsHeld(description, field, savegame)) continue;
    void* a = expected.GetDataGroup()->GetValueAddress(field);
    void* b = actual.GetDataGroup()->GetValueAddress(field);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    if (field.GetValueType() == eValueLinkList) {
      // In stored order, not only as the same set.
      EXPECT_TRUE(GetLinkListValue(a) == GetLinkListValue(b)) << "field " << field.GetFieldId();
    } else {
      EXPECT_EQ(CompareValues(field.GetValueType(), a, b), 0) << "field " << field.GetFieldId();
    }
  }
}

std::vector<TLinkRecord> Sorted(std::vector<TLinkRecord> records) {
  std::sort(records.begin(), records.end());
  return records;
}

}  // namespace

TReaderContainer::TReaderContainer() {
  SetTableCount(kTextsTable + 1);
  AddTable(kLoadingsElement, kLoadingsTable, "eLoadings", "Loading", "Loadings", &LoadingsDescription(), -1);
  AddTable(kTextsElement, kTextsTable, "eActiveTexts", "ActiveText", "ActiveTexts", &TextsDescription(),
           kTextFieldItem);
  SetupTableDescriptions(kCurrentVersion);
  Reset();
}

bool TReaderContainer::SetupTableDescriptions(int32_t fileVersion) {
  TTestContainer::SetupTableDescriptions(fileVersion);
  TTableDescription& loadings = LoadingsDescription();
  loadings.Reset(fileVersion, kCurrentVersion);
  loadings.AddField(TFieldDescription(kLoadingFieldPicture, eValuePath, kOpen, kOpen));
  loadings.AddField(TFieldDescription(kLoadingFieldOldCaption, eValueString, eStorageBoth, 1, 50, 1, 50));
  loadings.AddField(TFieldDescription(kLoadingFieldRooms, eValueLinkList, eStorageBoth, kOpen, kOpen, kOpen, kOpen));
  TTableDescription& texts = TextsDescription();
  texts.Reset(fileVersion, kCurrentVersion);
  texts.AddField(TFieldDescription(kTextFieldItem, eValueLink, eStorageSavegame, kOpen, kOpen, kOpen, kOpen));
  texts.AddField(TFieldDescription(kTextFieldShown, eValueInt, eStorageSavegame, kOpen, kOpen, kOpen, kOpen));
  return true;
}

void FillExampleProject(TTestContainer& container) {
  TNarravelleObject hall = container.CreateRoom();
  FillRoomValues(hall);
  hall.SetName("Hall & <Tower>");
  TNarravelleObject yard = container.CreateRoom();
  yard.SetName("Yard");
  TNarravelleObject cellar = container.CreateRoom();
  cellar.SetName("Cellar \"deep\"");
  TIntList codes;
  for (int32_t i = 0; i < 300; ++i) codes.push_back(i * 7 - 1000);
  cellar.SetIntList(kRoomFieldCodes, codes, kSetModeQuiet);

  TNarravelleObject lamp = container.CreateItem(hall);
  lamp.SetName("Lamp");
  lamp.SetString(kItemFieldLabel, "bright", kSetModeQuiet);
  TNarravelleObject key = container.CreateItem(hall);
  key.SetName("Key");
  TNarravelleObject wick = container.CreateItem(lamp, kItemFieldParts);
  wick.SetName("Wick");
  TNarravelleObject door = container.CreateItem(yard, kRoomFieldHotspot);
  door.SetName("Door");
  container.CreateItem(cellar);

  hall.SetLink(kRoomFieldExit, yard, false);
  yard.SetLink(kRoomFieldExit, hall, false);
  hall.SetLink(kRoomFieldNeighbours, yard, false);
  hall.SetLink(kRoomFieldNeighbours, cellar, false);
  cellar.SetLink(kRoomFieldNeighbours, hall, false);
  key.SetLink(kItemFieldTarget, lamp, false);
  wick.SetLinkAny(kItemFieldTarget, false);

  TNarravelleObject game = container.GetGameObject();
  game.SetString(kGameFieldTitle, "The Quest", kSetModeQuiet);
  game.SetInt(kGameFieldCounter, 12, kSetModeQuiet);
  game.SetLink(kGameFieldCurrentRoom, yard, false);

  TTable* notes = nullptr;
  if (container.GetTable(kNotesTable, notes)) {
    container.CreateObject(kNotesTable, TNarravelleObject(), -1).SetName("first note");
  }
  TTable* loadings = nullptr;
  if (container.GetTable(kLoadingsTable, loadings)) {
    for (const char* picture : {"load/one.png", "load/two.png"}) {
      TNarravelleObject loading = container.CreateObject(kLoadingsTable, TNarravelleObject(), -1);
      loading.SetPath(kLoadingFieldPicture, wxFileName(picture), kSetModeQuiet);
      loading.SetLink(kLoadingFieldRooms, hall, false);
      loading.SetLink(kLoadingFieldRooms, cellar, false);
    }
  }
}

std::string SaveDocument(TNarravelle& container, bool savegame) {
  TXMLStringWriter writer;
  EXPECT_TRUE(container.Save(savegame, writer, nullptr));
  const TMemoryBuffer& buffer = writer.GetBuffer();
  return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

std::string WriteDocument(const std::string& path, const std::string& text) {
  WriteFileBytes(path, TBytes(text.begin(), text.end()));
  return path;
}

void ExpectSameContents(const TNarravelle& expected, const TNarravelle& actual, bool savegame) {
  {
    SCOPED_TRACE("game record");
    ExpectSameValues(expected.GetGameObject(), actual.GetGameObject(), savegame);
  }
  if (!savegame) {
    EXPECT_EQ(actual.GetRootValue53(), expected.GetRootValue53());
    EXPECT_EQ(actual.GetRootValue54(), expected.GetRootValue54());
  }
  for (const TTable* table : expected.GetOrderedTables()) {
    if (!IsStorageFor(table->GetDescription()->GetStorageKind(), savegame)) continue;
    TTable* other = nullptr;
    ASSERT_TRUE(actual.GetTable(table->GetTableId(), other));
    if (!savegame) {
      EXPECT_EQ(other->GetStoredMark(), table->GetStoredMark());
    }
    TObjectList objects;
    table->GetObjects(objects, false);
    if (!savegame || table->IsRuntimeTable()) {
      EXPECT_EQ(other->GetObjectCount(), table->GetObjectCount());
    }
    for (const auto& object : objects) {
      SCOPED_TRACE(testing::Message() << "table " << table->GetTableId() << ", object " << object->GetId().objectId);
      TNarravelleObject read;
      ASSERT_TRUE(other->GetObject(object->GetId().objectId, read, true));
      EXPECT_EQ(read.GetName(), object->GetName());
      EXPECT_EQ(read.GetSortIndex(), object->GetSortIndex());
      EXPECT_EQ(read.GetParentId(), object->GetParentId());
      EXPECT_EQ(read.GetParentFieldId(), object->GetParentFieldId());
      ExpectSameValues(*object, read, savegame);
    }
  }
  EXPECT_TRUE(Sorted(actual.GetLinkRecordList()) == Sorted(expected.GetLinkRecordList()));
}

void ExpectLinkRecordsMatchLinks(const TNarravelle& container) {
  std::vector<TLinkRecord> scanned;
  auto scan = [&scanned](const TNarravelleObject& object) {
    const TTableDescription& description = *object.GetTableDescription();
    for (size_t i = 0; i < description.GetFieldCount(); ++i) {
      const TFieldDescription& field = description.GetFieldAt(i);
      void* slot = object.GetDataGroup()->GetValueAddress(field);
      if (slot == nullptr) continue;
      TLinkList links;
      if (field.GetValueType() == eValueLink) links.push_back(GetLinkValue(slot));
      if (field.GetValueType() == eValueLinkList) links = GetLinkListValue(slot);
      for (const TLink& link : links) {
        if (!link.IsOwning() && !link.IsAny() && !link.GetTarget().IsNone()) {
          scanned.push_back({object.GetId(), link.GetTarget(), field.GetFieldId()});
        }
      }
    }
  };
  scan(container.GetGameObject());
  for (const TTable* table : container.GetOrderedTables()) {
    TObjectList objects;
    table->GetObjects(objects, false);
    for (const auto& object : objects) scan(*object);
  }
  EXPECT_TRUE(Sorted(scanned) == container.GetLinkRecordList());
}

}  // namespace test_container
