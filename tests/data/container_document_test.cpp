/*
 * Builds containers in memory and checks the documents they save and the state that beginning and
 * finishing a load leaves behind. FillProject sets up one fixed project, which the save tests
 * write through a string writer and compare with committed files, with a second document or by tag
 * position. The load tests parse no document: they add link and parent records by hand between
 * BeginLoad and FinishLoad, then look at the records, the log and the objects. Table preparation
 * is switched outside the container, so a test that turns it off has to turn it on again.
 */
#include "data/data_group.h"
#include "data/load_save_progress_event.h"
#include "data/narravelle.h"
#include "data/utilities.h"
#include "data/xml_writer.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "test_container.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

using namespace test_container;

namespace {

using TLines = std::vector<std::string>;

// Takes the length from the buffer, so the bytes need no terminating zero and a zero inside them
// would be kept.
std::string Text(const TMemoryBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// Compares a document with a committed file; NAR_UPDATE_GOLDEN=1 rewrites
// the file instead (then check the difference by eye before committing).
void ExpectGolden(const std::string& document, const std::string& fileName) {
  const std::string path = std::string(NAR_TEST_DATA_DIR) + "/" + fileName;
  // Only the presence of the variable counts, so setting it to 0 rewrites the file as well.
  if (std::getenv("NAR_UPDATE_GOLDEN") != nullptr) {
    // The temporary stream is closed at the end of this statement, so the new content is on disk
    // before the file is opened again below. Binary mode keeps the writer's line ends unchanged.
    std::ofstream(path, std::ios::binary) << document;
  }
  std::ifstream file(path, std::ios::binary);
  // ASSERT_TRUE leaves only this helper; the calling test goes on after the failure.
  ASSERT_TRUE(file.is_open()) << path;
  std::stringstream golden;
  golden << file.rdbuf();
  EXPECT_EQ(document, golden.str()) << fileName;
}

// Returns the object so that a create call can be wrapped and its result still kept, linked or
// deleted in the same expression.
TNarravelleObject Named(TNarravelleObject object, const char* name) {
  object.SetName(name);
  return object;
}

// A small project that uses every value type, owning and plain links, an
// any-link, a deleted object, a run-time table and a table without fields.
void FillProject(TTestContainer& container) {
  // These two appear as T53 and T54 in the root tag. Values other than -1, which the container
  // without a game object writes there, show that they are really taken over.
  container.SetRootValue53(7);
  container.SetRootValue54(8);
  TNarravelleObject game = container.GetGameObject();
  game.SetName("Demo");
  // The ampersand makes the document depend on the writer's escaping.
  game.SetString(kGameFieldTitle, "Demo & Test", kSetModeQuiet);
  game.SetInt(kGameFieldCounter, 5, kSetModeQuiet);
  game.SetInt(kGameFieldSavedCounter, 9, kSetModeQuiet);

  TNarravelleObject hall = Named(container.CreateRoom(), "Hall");
  FillRoomValues(hall);
  TNarravelleObject cellar = Named(container.CreateRoom(), "Cellar");
  Named(container.CreateRoom(), "Gone").Delete();
  // Two different fields point at the same room, so the document has to keep links apart by field
  // and not just by target.
  hall.SetLink(kRoomFieldExit, cellar, false);
  hall.SetLink(kRoomFieldNeighbours, cellar, false);
  game.SetLink(kGameFieldCurrentRoom, hall, false);
  TNarravelleObject lamp = Named(container.CreateItem(hall), "Lamp");
  // The lamp belongs to the hall and the wick to the lamp, which gives a chain of owners two steps
  // deep.
  Named(container.CreateItem(lamp, kItemFieldParts), "Wick");
  Named(container.CreateItem(hall, kRoomFieldHotspot), "Spot");
  lamp.SetLinkAny(kItemFieldTarget, false);

  Named(container.CreateRun(lamp), "Running");
  TNarravelleObject hidden = Named(container.CreateRun(cellar), "Hidden");
  // One run-time object carries this flag and the other does not, so the committed documents cover
  // both cases.
  hidden.SetExcludedFromSave(true);
  Named(container.CreateObject(kNotesTable, TNarravelleObject(), -1), "Note");
}

// Turns each progress event into one text line, so that a test can compare the order and content
// of a whole save at once.
class TProgressRecorder : public wxEvtHandler {
 public:
  TProgressRecorder() { Bind(EVT_LOAD_SAVE_PROGRESS, &TProgressRecorder::OnProgress, this); }
  void OnProgress(LoadSaveProgressEvent& event) {
    // The line holds name, step and marker, as in "ProgressSave%s 3 1". The placeholder stays in
    // the name because nothing fills it in here.
    events.push_back(event.GetName().ToStdString() + " " + std::to_string(event.GetStep()) + " " +
                     std::to_string(event.GetMarker()));
  }
  TLines events;
};

// A container that was never reset, so it has no game object.
class TWithoutGameObject : public TNarravelle {
 public:
  TWithoutGameObject() : TNarravelle(&GameDescription(), kCurrentVersion) {}
  // Reports success without setting up a table, so the container is left with what the base
  // constructor gives it.
  bool SetupTableDescriptions(int32_t) override { return true; }
};

}  // namespace

TEST(ContainerSave, ProjectMatchesTheCommittedDocument) {
  TTestContainer container;
  FillProject(container);
  TXMLStringWriter writer;
  ASSERT_TRUE(container.Save(false, writer, nullptr));
  EXPECT_FALSE(writer.IsSavegame());
  EXPECT_EQ(writer.GetReadVersion(), kCurrentVersion);
  EXPECT_EQ(writer.GetWriteVersion(), kCurrentVersion);
  // Depth 0 means that each tag opened during the save was closed again.
  EXPECT_EQ(writer.GetDepth(), 0);
  ExpectGolden(Text(writer.GetBuffer()), "test_container_project.ned");

  // Saving again gives the same document: the field order is fixed per save.
  TXMLStringWriter again;
  ASSERT_TRUE(container.Save(false, again, nullptr));
  EXPECT_EQ(Text(again.GetBuffer()), Text(writer.GetBuffer()));
}

TEST(ContainerSave, SavegameMatchesTheCommittedDocumentAndIsFinished) {
  TTestContainer container;
  FillProject(container);
  TXMLStringWriter writer;
  ASSERT_TRUE(container.WriteSaveGame(writer));
  EXPECT_TRUE(writer.IsSavegame());
  ExpectGolden(Text(writer.GetBuffer()), "test_container_savegame.xml");

  // WriteSaveGame finishes the document as the file flags ask.
  TXMLStringWriter compressed;
  compressed.SetFlags(0x01);
  ASSERT_TRUE(container.WriteSaveGame(compressed));
  // Unpacking needs the size of the original text, which comes from the uncompressed document, so
  // that one has to be written first.
  ASSERT_TRUE(compressed.GetBuffer().Deompress(writer.GetBuffer().GetLength()));
  EXPECT_EQ(Text(compressed.GetBuffer()), Text(writer.GetBuffer()));
}

TEST(ContainerSave, WithoutGameObjectOnlyTheRootIsOpened) {
  TWithoutGameObject container;
  TXMLStringWriter writer;
  EXPECT_FALSE(container.Save(false, writer, nullptr));
  // The save fails only after the declaration and the root's start tag are in the buffer. A caller
  // that gets false therefore holds an unclosed document and cannot take a non-empty buffer as a
  // sign of success.
  EXPECT_EQ(Text(writer.GetBuffer()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<T100 T53=\"-1\" T54=\"-1\" T17=\"154\">\r\n");
  TXMLStringWriter savegame;
  EXPECT_FALSE(container.WriteSaveGame(savegame));
}

TEST(ContainerSave, ProgressEventsFollowTheSaveOrder) {
  TTestContainer container;
  TProgressRecorder recorder;
  TXMLStringWriter writer;
  ASSERT_TRUE(container.Save(true, writer, &recorder));
  // Queued, not sent: nothing arrives before the handler's queue is processed.
  EXPECT_TRUE(recorder.events.empty());
  // Each call handles one queued event.
  for (int i = 0; i < 10; ++i) {
    // Ten rounds for five expected events: a surplus event would also be handled and would show up
    // in the list below.
    recorder.ProcessPendingEvents();
  }
  // Step 3 comes ahead of 0, 1 and 2, so the step number is not a running count of the progress
  // made.
  EXPECT_EQ(recorder.events, (TLines{"ProgressSave%s -1 1", "ProgressSave%s 3 1", "ProgressSave%s 0 1",
                                     "ProgressSave%s 1 1", "ProgressSave%s 2 1"}));

  // A new event has step -2, which differs from the -1 that a save sends first.
  LoadSaveProgressEvent event(EVT_LOAD_SAVE_PROGRESS, 3);
  EXPECT_EQ(event.GetStep(), -2);
  EXPECT_EQ(event.GetMarker(), 0);
  event.SetName("ProgressLoad%s");
  event.SetStep(4);
  // wxWidgets clones an event that is posted for later handling, so a field missed by Clone would
  // be lost between the save and its handler. The caller owns the clone.
  std::unique_ptr<wxEvent> clone(event.Clone());
  auto* copy = dynamic_cast<LoadSaveProgressEvent*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetEventType(), EVT_LOAD_SAVE_PROGRESS);
  EXPECT_EQ(copy->GetId(), 3);
  EXPECT_EQ(copy->GetName(), "ProgressLoad%s");
  EXPECT_EQ(copy->GetStep(), 4);
}

TEST(ContainerSave, TablesAndFieldsKeepTheirOrderWhenPreparationIsOff) {
  TTestContainer container;
  FillProject(container);
  auto positions = [](const std::string& document) {
    // The space after each number limits the match to a start tag with attributes and exactly that
    // number.
    return std::vector<size_t>{document.find("<T310 "), document.find("<T350 "), document.find("<T370 ")};
  };

  SetPrepareTables(false);
  TXMLStringWriter plain;
  container.Save(false, plain, nullptr);
  // The switch outlives this container, so it is turned on again before the checks; otherwise the
  // second save here and later tests would run without preparation.
  SetPrepareTables(true);
  const std::vector<size_t> added = positions(Text(plain.GetBuffer()));
  EXPECT_LT(added[0], added[1]);
  EXPECT_LT(added[1], added[2]);
  // Registration order: the room's bool comes before its int.
  const std::string document = Text(plain.GetBuffer());
  EXPECT_LT(document.find(" T320=\"T\""), document.find(" T321=\"42\""));

  TXMLStringWriter prepared;
  container.Save(false, prepared, nullptr);
  const std::vector<size_t> fixed = positions(Text(prepared.GetBuffer()));
  // With preparation on, T370 moves from the last place to the first, while T310 still comes
  // before T350.
  EXPECT_LT(fixed[2], fixed[0]);
  EXPECT_LT(fixed[0], fixed[1]);
  std::vector<int32_t> order;
  // The container reports the same order after the save: the notes table first, then rooms, items
  // and runs.
  for (const TTable* table : container.GetOrderedTables()) {
    order.push_back(table->GetTableId());
  }
  EXPECT_EQ(order, (std::vector<int32_t>{kNotesTable, kRoomsTable, kItemsTable, kRunsTable}));
}

TEST(ContainerLoad, BeginLoadClearsWhatTheLoadKindReplaces) {
  struct Case {
    int32_t loadKind;
    bool savegame;
    int32_t rooms;
    int32_t runs;
  };
  // The container starts with two rooms and one run. kLoadRest removes nothing; the other two
  // kinds remove both rooms and runs for a project, but only the runs for a savegame.
  const Case cases[] = {{kLoadRest, false, 2, 1}, {kLoadQuick, false, 0, 0}, {kLoadFull, false, 0, 0},
                        {kLoadQuick, true, 2, 0}, {kLoadFull, true, 2, 0},   {kLoadRest, true, 2, 1}};
  for (const Case& c : cases) {
    // Gives each case its own number: the kind is doubled and the savegame flag fills the lowest
    // bit, so one kind yields two neighbouring numbers.
    SCOPED_TRACE(c.loadKind * 2 + c.savegame);
    TTestContainer container;
    TNarravelleObject hall = container.CreateRoom();
    // The inner calls run first: a second room, an item in it, then a run for that item.
    container.CreateRun(container.CreateItem(container.CreateRoom()));
    container.BeginLoad(wxFileName("games/demo.ned"), c.savegame, c.loadKind);
    EXPECT_EQ(container.GetObjectCount(kRoomsTable), c.rooms);
    EXPECT_EQ(container.GetObjectCount(kRunsTable), c.runs);
    EXPECT_EQ(container.GetCurrentFileName().GetFullPath(), "games/demo.ned");
    EXPECT_EQ(container.GetProjectFileName().GetFullPath(), "games/demo.ned");
  }

  // Only a valid name becomes the project file name; Reset forgets the current one.
  TTestContainer container;
  container.BeginLoad(wxFileName("first.ned"), false, kLoadFull);
  container.BeginLoad(wxFileName(), false, kLoadFull);
  EXPECT_EQ(container.GetProjectFileName().GetFullPath(), "first.ned");
  EXPECT_FALSE(container.GetCurrentFileName().IsOk());
  container.BeginLoad(wxFileName("second.ned"), false, kLoadFull);
  container.Reset();
  EXPECT_FALSE(container.GetCurrentFileName().IsOk());
  EXPECT_EQ(container.GetProjectFileName().GetFullPath(), "second.ned");
}

TEST(ContainerLoad, AFailedReadLeavesNoParentRecordsAndSortsItsLinks) {
  TTestContainer container;
  TNarravelleObject hall = container.CreateRoom();
  TNarravelleObject cellar = container.CreateRoom();
  TNarravelleObject lamp = container.CreateItem(cellar);
  container.BeginLoad(wxFileName("/games/broken.ned"), false, kLoadRest);
  container.BeginUnsortedLinkRecords();
  container.AddLinkRecord(hall.GetId(), cellar.GetId(), kRoomFieldExit, false);
  container.AddLinkRecord(cellar.GetId(), hall.GetId(), kRoomFieldExit, false);
  // The lamp already belongs to the cellar. This record would move it to the hall, so the lamp's
  // parent at the end tells whether the record was ever applied.
  container.AddParentRecord(hall.GetId(), lamp.GetId(), kRoomFieldItems);

  TLogCapture log;
  EXPECT_FALSE(container.FinishLoad(false, wxFileName("/games/broken.ned")));
  EXPECT_EQ(log.Errors(), (TLines{"Failed to load ned file /games/broken.ned"}));
  // The records read are in order now, so removals find them.
  EXPECT_TRUE(container.RemoveLinkRecord(cellar.GetId(), hall.GetId(), kRoomFieldExit));
  EXPECT_TRUE(container.RemoveLinkRecord(hall.GetId(), cellar.GetId(), kRoomFieldExit));
  // The failed FinishLoad neither applies the parent record nor drops it; the BeginLoad that
  // follows empties the list.
  EXPECT_EQ(container.GetParentRecords().size(), 1u);

  // The next load must not hand the broken read's parents to its own objects.
  container.BeginLoad(wxFileName("/games/good.ned"), false, kLoadRest);
  EXPECT_TRUE(container.GetParentRecords().empty());
  EXPECT_TRUE(container.FinishLoad(true, wxFileName("/games/good.ned")));
  // kLoadRest kept the existing objects, so the lamp is still there and still has its old parent.
  EXPECT_EQ(lamp.GetParent(), cellar);
}

TEST(ContainerLoad, ASuccessfulReadSetsUpParentsAndLogsEachPhase) {
  // Time stands still unless the test advances it, which makes the logged durations exact.
  TManualClock clock;
  TTestContainer container;
  TNarravelleObject hall = container.CreateRoom();
  TNarravelleObject orphan = container.CreateItem(TNarravelleObject(), -1);
  container.BeginLoad(wxFileName("demo.ned"), false, kLoadRest);
  container.AddParentRecord(hall.GetId(), orphan.GetId(), kRoomFieldItems);
  // The game object can be given a parent by a record like any other object.
  container.AddParentRecord(hall.GetId(), kGameObjectId, kRoomFieldExit);
  // This record names table 99 and the next one an item 50 that was never created. Neither keeps
  // FinishLoad from succeeding or adds a message.
  container.AddParentRecord(hall.GetId(), TObjectId(0, 99), kRoomFieldItems);
  container.AddParentRecord(hall.GetId(), TObjectId(50, kItemsTable), kRoomFieldItems);
  container.BeginUnsortedLinkRecords();
  container.AddLinkRecord(hall.GetId(), orphan.GetId(), kRoomFieldNeighbours, false);
  clock.Advance(25);

  TLogCapture log;
  EXPECT_TRUE(container.FinishLoad(true, wxFileName("demo.ned")));
  // Serialization is timed from BeginLoad and so includes the 25 ms. The two later phases run
  // inside FinishLoad, where the clock does not move, and report 0.
  EXPECT_EQ(log.Messages(),
            (TLines{"Serialization finished. Needed time: 25 ms", "SetupParents finished. Needed time: 0 ms",
                    "SortLinks finished. Needed time: 0 ms"}));
  EXPECT_EQ(orphan.GetParent(), hall);
  EXPECT_EQ(orphan.GetParentFieldId(), kRoomFieldItems);
  EXPECT_EQ(container.GetGameObject().GetParent(), hall);
  // Unlike a failed read, a successful one uses up the parent records at once.
  EXPECT_TRUE(container.GetParentRecords().empty());
  EXPECT_TRUE(container.RemoveLinkRecord(hall.GetId(), orphan.GetId(), kRoomFieldNeighbours));
}
