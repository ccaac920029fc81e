// What a project or savegame document makes of the container: the round
// trip of every value and link form, savegame updates, older versions, the
// document errors and the damaged forms the reader must survive.
#include "data/data_group.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "support/container_documents.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/test_environment.h"
#include "test_documents.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace test_container;

namespace {

// Goes in front of the documents the tests write by hand. Text that comes from SaveDocument is
// loaded as it is.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Writes the text to a file and loads that file in full, passing on what Load returns. Project and
// savegame get different file names, so a test can load both from one directory, but a second
// document of the same kind overwrites the first. The version pointer may stay null when a test
// does not ask which version the file had.
bool LoadText(TNarravelle& container, const TTempDir& dir, const std::string& text, bool savegame,
              int32_t* version = nullptr) {
  std::string path = WriteDocument(dir.File(savegame ? "state.xml" : "project.ned"), text);
  return container.Load(wxFileName(path), "", savegame, kLoadFull, version, nullptr, nullptr);
}

}  // namespace

TEST(ProjectParseState, SavedProjectLoadsBackEqual) {
  TTempDir dir;
  TTestContainer saved;
  FillExampleProject(saved);
  const std::string text = SaveDocument(saved, false);

  // Nothing moves this clock forward, so the timing messages below can be compared as exact text
  // with 0 ms.
  TManualClock clock;
  TTestContainer loaded;
  TLogCapture log;
  // Starts at a value no document here carries, so the check below proves that Load has written
  // the version.
  int32_t version = -1;
  ASSERT_TRUE(LoadText(loaded, dir, text, false, &version));
  EXPECT_EQ(version, kCurrentVersion);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_TRUE(log.Warnings().empty());
  // Comparing the whole list also fixes the order of the three steps and rules out further
  // messages.
  EXPECT_EQ(log.Messages(), std::vector<std::string>({"Serialization finished. Needed time: 0 ms",
                                                      "SetupParents finished. Needed time: 0 ms",
                                                      "SortLinks finished. Needed time: 0 ms"}));
  ExpectSameContents(saved, loaded, false);
  ExpectLinkRecordsMatchLinks(loaded);
  // The document the loaded container writes is the one it was read from,
  // but for the game record's name, which a load leaves empty.
  EXPECT_EQ(loaded.GetGameObject().GetName(), "");
  std::string expected = text;
  const std::string gameRecord = "<T116 T12=\"Unnamed\"";
  // The text must be found before it is replaced: std::string::replace throws when its start
  // position is npos.
  ASSERT_NE(expected.find(gameRecord), std::string::npos);
  expected.replace(expected.find(gameRecord), gameRecord.size(), "<T116 T12=\"\"");
  // The comparison is made inside EXPECT_TRUE, so a mismatch reports only false and does not print
  // two whole documents.
  EXPECT_TRUE(SaveDocument(loaded, false) == expected);
}

TEST(ProjectParseState, SavedGameLoadsBackOntoItsProject) {
  TTempDir dir;
  TReaderContainer saved;
  FillExampleProject(saved);
  // Saved before any play, so the changes made below can reach the second container only through
  // the savegame.
  const std::string project = SaveDocument(saved, false);

  // Play a little: savegame fields change and run-time rows appear.
  TObjectList rooms;
  saved.GetObjects(kRoomsTable, rooms, false);
  rooms[0].SetInt(kRoomFieldState, 8, kSetModeQuiet);
  rooms[1].SetPoint(kRoomFieldEntry, TPoint(-5, 6), kSetModeQuiet);
  TNarravelleObject game = saved.GetGameObject();
  game.SetInt(kGameFieldSavedCounter, 4, kSetModeQuiet);
  game.SetLink(kGameFieldCurrentRoom, rooms[2], false);
  TNarravelleObject loading;
  ASSERT_TRUE(saved.GetObject(TObjectId(1, kLoadingsTable), loading, false));
  // One link is taken away and another put in its place. If the savegame load only added its links
  // to those already there, a link to room 0 that came with the project would survive and the
  // containers would differ.
  loading.RemoveLink(kLoadingFieldRooms, rooms[0].GetId(), false);
  loading.SetLink(kLoadingFieldRooms, rooms[1], false);
  TObjectList items;
  saved.GetObjects(kItemsTable, items, false);
  // The runs are made for item 1 first and then for item 0, so their order is not that of the
  // items. The second run gets no value, which covers a row that holds little more than its link.
  saved.CreateRun(items[1]).SetInt(kRunFieldElapsed, 250, kSetModeQuiet);
  saved.CreateRun(items[0]);
  // The project text was written before this row and the runs above existed, so the savegame load
  // has to create them itself.
  saved.CreateSaveGameObject(kTextsTable, items[2]).SetInt(kTextFieldShown, 1, kSetModeQuiet);
  const std::string state = SaveDocument(saved, true);

  TReaderContainer loaded;
  ASSERT_TRUE(LoadText(loaded, dir, project, false));
  TLogCapture log;
  // A savegame is loaded on top of its project, so this must follow the project load into the same
  // container. The log starts only now and therefore speaks for the savegame alone.
  ASSERT_TRUE(LoadText(loaded, dir, state, true));
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_TRUE(log.Warnings().empty());
  // Both kinds of content are compared: the played state has to arrive, and the project part has
  // to come through the second load unchanged.
  ExpectSameContents(saved, loaded, true);
  ExpectSameContents(saved, loaded, false);
  ExpectLinkRecordsMatchLinks(loaded);
}

TEST(ProjectParseState, SavegameUpdatesOnlyWhatSavegamesHold) {
  TTempDir dir;
  TReaderContainer container;
  FillExampleProject(container);
  // The container reads back its own document. SaveDocument has finished before LoadText starts,
  // so the text is complete when the load begins to change the rows.
  ASSERT_TRUE(LoadText(container, dir, SaveDocument(container, false), false));
  // Fixes the count before the savegame load, so that the same count afterwards shows that room 77
  // was not added.
  ASSERT_EQ(container.GetObjectCount(kRoomsTable), 3);

  // Room 0 gets a savegame value (score) and two project-only ones (title,
  // background) that must not change; room 77 does not exist; the game
  // links to another room; older names stand for the texts table.
  const std::string state = kDeclaration +
                            "<T33 T17=\"154\">"
                            "<T116 T301=\"99\" T303=\"5\"><T302 T21=\"F\" T13=\"0\" T19=\"0\" T36=\"F\"/></T116>"
                            "<T310 T19=\"0\">"
                            "<T311 T12=\"Renamed\" T13=\"0\" T321=\"77\" T322=\"Changed\" T323=\"x.png\">"
                            "<T325><T22 T3=\"0\" T4=\"0\" T5=\"9\" T6=\"9\"/></T325></T311>"
                            "<T311 T13=\"77\" T321=\"5\"><T332 T1=\"1\" T2=\"2\"/></T311>"
                            "</T310>"
                            "<T360 T19=\"2\"><T361 T12=\"run\" T13=\"4\" T14=\"4\" T363=\"30\">"
                            "<T362 T21=\"F\" T13=\"1\" T19=\"1\" T36=\"F\"/></T361></T360>"
                            "<TextsSave T19=\"24\"><TextSave T13=\"2\" T393=\"6\"/></TextsSave>"
                            "</T33>";
  // In the state above T13 is an object's id and T19 a table's: the run's link with T13 1 and T19
  // 1 has to give item 1. Room 77 also carries a nested element, which has to be passed over with
  // its row for the tables behind it to be read.
  TLogCapture log;
  ASSERT_TRUE(LoadText(container, dir, state, true));
  // Only errors are ruled out here. Whether the load warns, for example about the missing room, is
  // left open.
  EXPECT_TRUE(log.Errors().empty());

  TNarravelleObject room;
  ASSERT_TRUE(container.GetObject(TObjectId(0, kRoomsTable), room, false));
  EXPECT_EQ(room.GetInt(kRoomFieldScore), 77);
  // The name of a row that already exists is not taken from the savegame, although the document
  // says "Renamed". The run further down does get its name from there.
  EXPECT_EQ(room.GetName(), "Hall & <Tower>");
  EXPECT_EQ(room.GetString(kRoomFieldTitle), "Hall & \"Tower\"");
  EXPECT_EQ(room.GetPath(kRoomFieldBackground).GetFullPath(), "pics/hall.png");
  // The document lists a single walk area. Two remain, so the list was neither replaced nor
  // extended.
  EXPECT_EQ(room.GetListCount(kRoomFieldWalkAreas), 2);
  EXPECT_EQ(container.GetObjectCount(kRoomsTable), 3);

  TNarravelleObject game = container.GetGameObject();
  EXPECT_EQ(game.GetInt(kGameFieldCounter), 99);
  EXPECT_EQ(game.GetInt(kGameFieldSavedCounter), 5);
  // The link in the document has T13 0 and T19 0, which is room 0.
  EXPECT_EQ(game.GetLinkedObject(kGameFieldCurrentRoom).GetId(), TObjectId(0, kRoomsTable));

  TNarravelleObject run;
  ASSERT_TRUE(container.GetObject(TObjectId(4, kRunsTable), run, false));
  EXPECT_EQ(run.GetName(), "run");
  EXPECT_EQ(run.GetInt(kRunFieldElapsed), 30);
  EXPECT_EQ(run.GetLinkedObject(kRunFieldItem).GetId(), TObjectId(1, kItemsTable));
  TNarravelleObject text;
  ASSERT_TRUE(container.GetObject(TObjectId(2, kTextsTable), text, false));
  // This value sits under the older tag names TextsSave and TextSave, so it arrives only if they
  // are still mapped to the texts table.
  EXPECT_EQ(text.GetInt(kTextFieldShown), 6);
  ExpectLinkRecordsMatchLinks(container);
}

TEST(ProjectParseState, OlderVersionKeepsObsoleteValuesUntilDropped) {
  TTempDir dir;
  TReaderContainer container;
  // Version 40 is what makes T337 readable: the field still belongs to that version but no longer
  // to the current one, so its value goes to the obsolete part of the row.
  const std::string project = kDeclaration +
                              "<T100 T17=\"40\">"
                              "<T310 T19=\"0\"><T311 T12=\"hall\" T13=\"0\" T337=\"Old Hall\"/></T310>"
                              "</T100>";
  int32_t version = -1;
  TLogCapture log;
  ASSERT_TRUE(LoadText(container, dir, project, false, &version));
  EXPECT_EQ(version, 40);
  TNarravelleObject room;
  ASSERT_TRUE(container.GetObject(TObjectId(0, kRoomsTable), room, false));
  EXPECT_EQ(room.GetString(kRoomFieldOldName), "Old Hall");
  EXPECT_TRUE(log.Warnings().empty());

  // After the update the schema is the current one and the old values go.
  container.SetupTableDescriptions(kCurrentVersion);
  // Needs the descriptions of the current version, set up on the line before.
  container.DeleteObsoleteValues();
  // The room object was fetched before the values were dropped and is asked again here, so it has
  // to see the container's present state. A caller must expect null for a field whose value is
  // gone.
  EXPECT_EQ(room.GetValue(kRoomFieldOldName, eValueString), nullptr);
  // The log was still empty after the load, so the warning stems from the steps since then.
  EXPECT_FALSE(log.Warnings().empty());
}

TEST(ProjectParseState, FieldWithoutSlotIsPassedOver) {
  TTempDir dir;
  TReaderContainer container;
  FillExampleProject(container);
  ASSERT_TRUE(LoadText(container, dir, SaveDocument(container, false), false));
  // The schema still describes an older version (as after loading an old
  // savegame), but the loaded rows have no block for its obsolete fields.
  container.SetupTableDescriptions(40);
  // T383 has no place in the loaded row, and the link list comes after it. The list can arrive
  // only if the reader drops the one value and goes on with the same record: T13 1 and T19 0 give
  // room 1.
  const std::string state = kDeclaration +
                            "<T33 T17=\"154\"><T380 T19=\"21\"><T381 T13=\"0\" T383=\"Old\">"
                            "<T384><T15 T21=\"F\" T13=\"1\" T19=\"0\" T36=\"F\"/></T384>"
                            "</T381></T380></T33>";
  ASSERT_TRUE(LoadText(container, dir, state, true));
  TNarravelleObject loading;
  ASSERT_TRUE(container.GetObject(TObjectId(0, kLoadingsTable), loading, false));
  TObjectList rooms;
  loading.GetLinkedObjects(kLoadingFieldRooms, kSortStored, rooms);
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0].GetId(), TObjectId(1, kRoomsTable));
}

TEST(ProjectParseState, DamagedAndOlderFormsAreReadSafely) {
  TTempDir dir;
  TTestContainer container;
  // A sprite without its position ends its field, so the exit link after it
  // is read as a field. List items in both forms: "int" and T27 for ints,
  // T26 and T7 for paths; an item without its value adds -1 or nothing.
  const std::string project = kDeclaration +
                              "<T100 T17=\"154\"><T310 T19=\"0\"><T311 T12=\"hall\" T13=\"0\">"
                              "<T334 T7=\"pics\\a.png\" T50=\"1\" T51=\"255\"></T334>"
                              "<T336 T21=\"F\" T13=\"0\" T19=\"0\" T36=\"F\"/>"
                              "<T329><T27 int=\"5\"/><T27 T27=\"6\"/><T27/></T329>"
                              "<T330><T7 T26=\"snd\\a.ogg\"/><T7 T7=\"snd/b.ogg\"/><T7/></T330>"
                              "<T333 T3=\"20\" T4=\"10\" T5=\"19\" T6=\"10\"/>"
                              "<T325><T22 T3=\"0\" T4=\"10\" T5=\"5\" T6=\"10\"/></T325>"
                              "</T311></T310></T100>";
  TLogCapture log;
  ASSERT_TRUE(LoadText(container, dir, project, false));
  EXPECT_TRUE(log.Errors().empty());
  TNarravelleObject room;
  ASSERT_TRUE(container.GetObject(TObjectId(0, kRoomsTable), room, false));
  // Path and transparency are attributes of the sprite's own tag, so they are kept although the
  // position element never comes. The path's backslash is read as a separator.
  const TSprite& picture = room.GetSprite(kRoomFieldPicture);
  EXPECT_EQ(picture.GetPath().GetFullPath(), "pics/a.png");
  EXPECT_EQ(picture.GetTransparency(), eTransparencyColorKey);
  // The link follows the broken sprite and points to the room that holds it, id 0 in table 0. If
  // the sprite field had stayed open, this element would have been taken for a part of it.
  EXPECT_EQ(room.GetLinkedObject(kRoomFieldExit).GetId(), TObjectId(0, kRoomsTable));
  TIntList codes;
  room.GetIntList(kRoomFieldCodes, codes);
  // The three items in turn: 5 from the "int" form, 6 from the T27 form and -1 for the item
  // without a value. Positions in the list are therefore kept.
  EXPECT_EQ(codes, TIntList({5, 6, -1}));
  TPathList sounds;
  room.GetPathList(kRoomFieldSounds, sounds);
  // Unlike the integers, a path item without a value adds nothing, so three items give two paths.
  // The size is asserted first because the lines below index the list.
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].GetFullPath(), "snd/a.ogg");
  EXPECT_EQ(sounds[1].GetFullPath(), "snd/b.ogg");
  // Equal edges give no width: the rectangle keeps its start width, a list
  // item gets 0.
  EXPECT_EQ(room.GetRect(kRoomFieldBounds), TRect(10, 20, 0, 0));
  TRectList areas;
  room.GetRectList(kRoomFieldWalkAreas, areas);
  // T3 and T5 are the top and bottom edge, T4 and T6 the left and right one. The height counts
  // both edges: 5 - 0 + 1 is 6, and for the bounds above 19 - 20 + 1 is 0.
  EXPECT_EQ(areas, TRectList({TRect(10, 0, 0, 6)}));
}

TEST(ProjectParseState, DocumentErrorsStopTheLoadWithTheirMessage) {
  TTempDir dir;
  struct TCase {
    const char* name;
    bool savegame;
    std::string document;
    // Only the part that differs between the cases; the loop adds the common prefix and the line
    // that names the file.
    std::string error;
  };
  // Leaves T310 and T311 open. A case that uses it adds the contents of room 0 and closes both
  // tags itself.
  const std::string rooms = "<T310 T19=\"0\"><T311 T13=\"0\">";
  // Each document has one defect that must end the load. A sprite that is a field of its own may
  // lack its position, as the test above shows, but a sprite that is a list item may not: the list
  // still waits for T8 when T29 ends.
  const TCase cases[] = {
      {"savegame read as project", false, "<T33 T17=\"154\"></T33>", "Expected tag T100 but found T33"},
      {"project read as savegame", true, "<T100 T17=\"154\"></T100>", "Expected tag T33 but found T100"},
      {"missing version", false, "<T100 T53=\"1\"></T100>", "Missing file version."},
      {"table id mismatch", false, "<T100 T17=\"154\"><T350 T19=\"0\"></T350></T100>",
       "Table eItems has invalid identifier. Expected identifier 0 but found 1."},
      {"unknown table", false, "<T100 T17=\"154\"><T399 T19=\"0\"></T399></T100>",
       "Failed to get table T399 (identifier -2)."},
      {"unknown tag", false, "<T100 T17=\"154\">" + rooms + "<Bogus/></T311></T310></T100>",
       "Found unknown tag: Bogus."},
      {"non-position element in a sprite", false,
       "<T100 T17=\"154\">" + rooms + "<T334 T7=\"a.png\"><T1/></T334></T311></T310></T100>",
       "Failed to read sprite. Expected tag T8 but found T1."},
      {"sprite list item without its position", false,
       "<T100 T17=\"154\">" + rooms + "<T326><T29 T7=\"a.png\"></T29></T326></T311></T310></T100>",
       "Found invalid end tag. Excepted T8 (id: 8) or T326 (id: 326) but found T29 (id: 29)."},
      // A record tag inside a link list item is one more item: its end must
      // not end the record and leave the list open into the next record.
      {"record tag inside a field", false,
       "<T100 T17=\"154\">" + rooms + "<T339><T15 T21=\"F\" T13=\"0\" T19=\"0\" T36=\"F\"><T311 T13=\"5\"></T311>" +
           "<T311 T13=\"0\"><T339><T15 T21=\"F\" T13=\"0\" T19=\"0\" T36=\"F\"/></T339></T311>" +
           "</T15></T339></T311></T310></T100>",
       "Found invalid end tag. Excepted T310 (id: 310) but found T15 (id: 15)."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh container for each case, so that whatever a stopped load leaves behind cannot
    // influence the next one.
    TTestContainer container;
    // Load is called directly and not through LoadText because the path is needed again for the
    // expected message. Each case overwrites the same file.
    std::string path = WriteDocument(dir.File("document.xml"), kDeclaration + c.document);
    TLogCapture log;
    EXPECT_FALSE(container.Load(wxFileName(path), "", c.savegame, kLoadFull, nullptr, nullptr, nullptr));
    // Exactly two errors in this order: first the reason, then the file that failed to load. Any
    // follow-up error would break the comparison.
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>({"Error reading project file. " + c.error, "Failed to load ned file " + path}));
  }
}
