/*
 * Adds two tables to the test container and fills a container with a small linked project.
 * TReaderContainer builds on the finished base container: it enlarges the table count, registers
 * its tables, then repeats setup and reset for the larger schema. FillExampleProject creates the
 * objects first and links them afterwards, and it skips tables the given container does not have.
 */
#include "test_documents.h"

#include "data/narravelle_object.h"

namespace test_container {

namespace {

constexpr int32_t kOpen = -1;

TTableDescription& LoadingsDescription() {
  static TTableDescription& description = MakeLastingTableDescription(kLoadingRecord, kLoadingsTable, kOpen, kOpen);
  return description;
}

TTableDescription& TextsDescription() {
  static TTableDescription& description =
      MakeLastingTableDescription(kTextRecord, kTextsTable, eStorageSavegame, kOpen, kOpen, kOpen, kOpen);
  return description;
}

}  // namespace

TReaderContainer::TReaderContainer() {
  // Table ids start at 0, so the highest id plus one is the count.
  SetTableCount(kTextsTable + 1);
  AddTable(kLoadingsElement, kLoadingsTable, "eLoadings", "Loading", "Loadings", &LoadingsDescription(), -1);
  AddTable(kTextsElement, kTextsTable, "eActiveTexts", "ActiveText", "ActiveTexts", &TextsDescription(),
           kTextFieldItem);
  // The base constructor ran its own version of the setup, which knows nothing of these two
  // tables.
  SetupTableDescriptions(kCurrentVersion);
  Reset();
}

bool TReaderContainer::SetupTableDescriptions(int32_t fileVersion) {
  // Must come first: it clears the field index, which would otherwise lose the fields added below.
  TTestContainer::SetupTableDescriptions(fileVersion);
  TTableDescription& loadings = LoadingsDescription();
  loadings.Reset(fileVersion, kCurrentVersion);
  loadings.AddField(TFieldDescription(kLoadingFieldPicture, eValuePath, kOpen, kOpen));
  // Both pairs of limits are 1 and 50, so the current version, 154, lies outside them.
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
  // 300 values from -1000 up to 299 * 7 - 1000 = 1093, a long list with both signs.
  for (int32_t i = 0; i < 300; ++i) codes.push_back(i * 7 - 1000);
  cellar.SetIntList(kRoomFieldCodes, codes, kSetModeQuiet);

  TNarravelleObject lamp = container.CreateItem(hall);
  lamp.SetName("Lamp");
  lamp.SetString(kItemFieldLabel, "bright", kSetModeQuiet);
  TNarravelleObject key = container.CreateItem(hall);
  key.SetName("Key");
  // Owned by the lamp and not by a room, which gives a second level of ownership.
  TNarravelleObject wick = container.CreateItem(lamp, kItemFieldParts);
  wick.SetName("Wick");
  TNarravelleObject door = container.CreateItem(yard, kRoomFieldHotspot);
  door.SetName("Door");
  // Left without a name or label, so the project also has an item with start values alone.
  container.CreateItem(cellar);

  // Hall and yard point at each other. Whatever order the rooms are read in, one link names a room
  // that comes later.
  hall.SetLink(kRoomFieldExit, yard, false);
  yard.SetLink(kRoomFieldExit, hall, false);
  hall.SetLink(kRoomFieldNeighbours, yard, false);
  hall.SetLink(kRoomFieldNeighbours, cellar, false);
  cellar.SetLink(kRoomFieldNeighbours, hall, false);
  key.SetLink(kItemFieldTarget, lamp, false);
  // A link to any item, with no particular target.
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
  // A plain TTestContainer has no such table, and this part is then left out.
  if (container.GetTable(kLoadingsTable, loadings)) {
    for (const char* picture : {"load/one.png", "load/two.png"}) {
      TNarravelleObject loading = container.CreateObject(kLoadingsTable, TNarravelleObject(), -1);
      loading.SetPath(kLoadingFieldPicture, wxFileName(picture), kSetModeQuiet);
      loading.SetLink(kLoadingFieldRooms, hall, false);
      loading.SetLink(kLoadingFieldRooms, cellar, false);
    }
  }
}

}  // namespace test_container
