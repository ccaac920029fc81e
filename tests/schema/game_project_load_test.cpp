/*
 * Saves an example project as text, changes its version or damages it where a case needs that, and
 * loads it back in various ways. The first fixture builds the project and its document, and the
 * second goes on to load it into a running game and write a savegame with active records. Table
 * descriptions are shared by the games of the process, so a load of an older file touches state
 * beyond its own game. For that reason many tests end by checking that the descriptions are back
 * at the current version, after failed loads too.
 */
#include "data/data_group.h"
#include "data/load_save_progress_event.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/table.h"
#include "data/table_description.h"
#include "project_files.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"
#include "support/container_documents.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/string.h>

namespace {

constexpr int32_t kCurrent = TNarravelleGame::kCurrentVersion;

// Every table's description and the game record's describe the current
// version, and the container holds no values of an older layout.
void ExpectCurrentLayout(const TNarravelleGame& game) {
  EXPECT_EQ(GetGameTableDescription().GetFileVersion(), kCurrent);
  // The plural name is printed on a failure, because the version number alone would not tell which
  // table was left behind.
  for (const TTable* table : game.GetOrderedTables()) {
    EXPECT_EQ(table->GetDescription()->GetFileVersion(), kCurrent) << game.GetTablePluralName(table->GetTableId());
  }
  EXPECT_FALSE(game.GetGameObject().GetDataGroup()->HasObsoleteValues());
  // A game whose load failed may hold no particles. The loop then checks nothing, and the
  // descriptions and the game record carry the test.
  TObjectList particles;
  game.GetObjects(kTableParticles, particles, false);
  for (const auto& particle : particles) {
    EXPECT_FALSE(particle->GetDataGroup()->HasObsoleteValues());
  }
}

// Records the names of the progress events queued to it.
class TProgressRecorder : public wxEvtHandler {
 public:
  // In wxWidgets the receiver of a queued event owns it. This override keeps the name and deletes
  // the event at once, so no event loop has to run and the names stand in the order of posting.
  void QueueEvent(wxEvent* event) override {
    // Events of other types are not recorded, but they are still deleted below.
    if (auto* progress = dynamic_cast<LoadSaveProgressEvent*>(event)) {
      names.push_back(progress->GetName().ToStdString());
    }
    delete event;
  }

  std::vector<std::string> names;
};

// Gives each test a fresh example project, its saved text and an empty game directory. The project
// itself stays in memory as the reference that loaded games are compared with.
class GameProjectLoad : public testing::Test {
 protected:
  void SetUp() override {
    BuildExampleProject(m_example);
    m_document = SaveDocument(m_example, false);
  }

  // Writes into the temporary directory. Tests pass the result on as the path of the file to load.
  std::string Write(const std::string& name, const std::string& text) { return WriteDocument(m_dir.File(name), text); }

  // Must be declared before the working directory member, whose initializer reads its path.
  // Members are destroyed in reverse order, so the directory is left before it is removed.
  TTempDir m_dir;
  // Loads open a project by its name in the working directory, the game's
  // directory as the player's start-up makes it.
  TWorkingDirectory m_inGameDirectory{m_dir.Path()};
  TNarravelleGame m_example;
  std::string m_document;
};

TEST_F(GameProjectLoad, RoundTripAsThePlayerLoadsAndInOneGo) {
  Write("example.ned", m_document);
  {
    SCOPED_TRACE("load kind 0, then 1");
    TNarravelleGame game;
    // Starts at a value no project has, so that the comparison below proves the load has filled it
    // in.
    int32_t version = -1;
    ASSERT_TRUE(game.Load(wxFileName("example.ned"), "", false, kLoadQuick, &version, nullptr, nullptr));
    EXPECT_EQ(version, kCurrent);
    // The quick load reports the version but brings no scenes yet. The second load, of the rest,
    // adds them to the same game.
    EXPECT_EQ(game.GetObjectCount(kTableScenes), 0);
    ASSERT_TRUE(game.LoadProject(wxFileName(m_dir.File("example.ned")), "", kLoadRest, false, nullptr, nullptr));
    ExpectSameContents(m_example, game, false);
    ExpectLinkRecordsMatchLinks(game);
    // Loading must not count as a change, or an untouched project would seem to need saving.
    EXPECT_FALSE(game.IsModified());
  }
  {
    SCOPED_TRACE("load kind 2");
    TNarravelleGame game;
    TLogCapture log;
    // A name without a directory stands in the working directory.
    ASSERT_TRUE(game.LoadProject(wxFileName("example.ned"), "", kLoadFull, true, nullptr, nullptr));
    EXPECT_TRUE(log.Errors().empty());
    ExpectSameContents(m_example, game, false);
    EXPECT_FALSE(game.IsModified());
  }
}

TEST_F(GameProjectLoad, PostsProgressAroundTheVersionUpdate) {
  Write("example.ned", m_document);
  TNarravelleGame game;
  TProgressRecorder recorder;
  ASSERT_TRUE(game.LoadProject(wxFileName(m_dir.File("example.ned")), "", kLoadFull, true, nullptr, &recorder));
  // Must hold before the iterators below step back two places from the end. Three entries also
  // keep the first event apart from the last two.
  ASSERT_GE(recorder.names.size(), 3u);
  EXPECT_EQ(recorder.names.front(), "ProgressLoad");
  // Just the first and the last two events are fixed. How many come between them is left open.
  EXPECT_EQ(std::vector<std::string>(recorder.names.end() - 2, recorder.names.end()),
            (std::vector<std::string>{"ProgressUpdateVersion", "ProgressLoadFinalizing"}));
}

TEST_F(GameProjectLoad, FailuresGiveFalse) {
  TNarravelleGame savegameSource;
  BuildExampleProject(savegameSource);
  struct Case {
    const char* name;
    std::string file;
    bool changeDirectory;
    std::string error;
  };
  const std::string failedLoad = "Failed to load ned file ";
  // The files are written while this table is built, before the first load. An empty error text
  // means that nothing at all may be logged. The expected message for the savegame holds the bare
  // name "state.ned", not the path in the temporary directory, since these loads change into the
  // file's directory. Version 98 is the last one below the supported range.
  const Case cases[] = {
      {"missing file", m_dir.File("missing.ned"), true, ""},
      {"savegame", Write("state.ned", SaveDocument(savegameSource, true)), true,
       failedLoad + wxFileName("state.ned").GetFullPath().ToStdString()},
      {"version 98", Write("old.ned", WithVersion(m_document, 98)), true,
       "only games in Version >= 99 are supported... (please convert your game from 2.x to 3.0 with the converter "
       "tool)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNarravelleGame game;
    TLogCapture log;
    EXPECT_FALSE(game.LoadProject(wxFileName(c.file), "", kLoadFull, c.changeDirectory, nullptr, nullptr));
    if (c.error.empty()) {
      // Comparing with an empty list prints the logged lines on a failure.
      EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    } else {
      // Reading the last entry of an empty list would be undefined, so the test stops here if
      // nothing was logged. Earlier entries are not compared.
      ASSERT_FALSE(log.Errors().empty());
      EXPECT_EQ(log.Errors().back(), c.error);
    }
    ExpectCurrentLayout(game);
  }
}

TEST_F(GameProjectLoad, OlderProjectIsUpdatedToTheCurrentLayout) {
  // The contents are those of the example, and only the version is set to 120, so the update steps
  // for later versions have to run on the load.
  Write("old.ned", WithVersion(m_document, 120));
  TNarravelleGame game;
  TLogCapture log;
  ASSERT_TRUE(game.LoadProject(wxFileName(m_dir.File("old.ned")), "", kLoadFull, true, nullptr, nullptr));
  EXPECT_TRUE(log.Warnings().empty());
  ExpectCurrentLayout(game);
  // The update to the current version must not mark the project as modified either.
  EXPECT_FALSE(game.IsModified());
  EXPECT_EQ(game.GetObjectCount(kTableObjects), m_example.GetObjectCount(kTableObjects));
}

TEST_F(GameProjectLoad, FailedLoadOfAnOlderFileLeavesTheCurrentLayout) {
  // The file's version is read, and its layout set up, before the damage.
  std::string damaged = WithVersion(m_document, 120);
  // The second half, with the closing tag of the root element, is lost, so the text is no longer
  // well-formed XML.
  damaged.resize(damaged.size() / 2);
  Write("damaged.ned", damaged);
  TNarravelleGame game;
  TLogCapture log;
  EXPECT_FALSE(game.LoadProject(wxFileName(m_dir.File("damaged.ned")), "", kLoadFull, true, nullptr, nullptr));
  ExpectCurrentLayout(game);
}

// A savegame of the running game in which an active text and an active
// animation are written as a savegame of version 123 writes them.
class SavegameLoad : public GameProjectLoad {
 protected:
  // The base set-up must run first, because it makes the document written here. If the load fails,
  // the assertion ends the set-up and GoogleTest does not run the test body.
  void SetUp() override {
    GameProjectLoad::SetUp();
    Write("example.ned", m_document);
    ASSERT_TRUE(m_running.LoadProject(wxFileName(m_dir.File("example.ned")), "", kLoadFull, true, nullptr, nullptr));
    m_speaker = m_running.GetGameObject().GetLinkedObject(kGameFieldFirstCharacter);
    TObjectList texts;
    TObjectList animations;
    m_running.GetObjects(kTableTexts, texts, false);
    m_running.GetObjects(kTableAnimations, animations, false);
    // The active text gets the first character as its owner. The tests look for this same record
    // after a savegame is loaded.
    m_running.CreateSaveGameObject(kTableActiveTexts, texts[0]).SetLink(kActiveTextFieldOwner, m_speaker, false);
    m_running.CreateSaveGameObject(kTableActiveAnimations, animations[0]);
    m_state = SaveDocument(m_running, true);
  }

  // The state as a savegame of that version: before 125 the owner of an
  // active text was stored in an older field.
  std::string StateOfVersion(int32_t version) {
    std::string state = WithVersion(m_state, version);
    const std::string owner = "<T684 ";
    // Both tags are six characters long, and the space at the end keeps a longer id from matching.
    // Only the first match is replaced, which is enough for the one active text. If the tag were
    // absent, replace would throw. Versions from 125 on keep the state as it was saved.
    if (version < 125) {
      state.replace(state.find(owner), owner.size(), "<T528 ");
    }
    return Write("state" + std::to_string(version) + ".xml", state);
  }

  TNarravelleGame m_running;
  TNarravelleObject m_speaker;
  std::string m_state;
};

TEST_F(SavegameLoad, OlderSavegameGetsTheFieldsItDidNotHave) {
  struct Case {
    int32_t version;
    bool startedOnRequest;
  };
  // The field is set nowhere in the set-up, so the current savegame gives false, while a savegame
  // of version 123 must come out as true. Both are loaded into the same running game, one after
  // the other.
  for (const Case& c : {Case{123, true}, Case{kCurrent, false}}) {
    SCOPED_TRACE(c.version);
    const std::string file = StateOfVersion(c.version);
    ASSERT_TRUE(m_running.LoadSavegame(wxFileName(file), ""));
    TObjectList texts;
    TObjectList animations;
    m_running.GetObjects(kTableActiveTexts, texts, false);
    m_running.GetObjects(kTableActiveAnimations, animations, false);
    // The running game already holds one active record of each kind before the load, so a count of
    // one shows that loading replaces them and does not add to them.
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(animations.size(), 1u);
    EXPECT_EQ(texts[0].GetLinkedObject(kActiveTextFieldOwner), m_speaker);
    EXPECT_EQ(animations[0].GetBool(kActiveAnimationFieldStartedOnRequest), c.startedOnRequest);
    ExpectCurrentLayout(m_running);
    ExpectLinkRecordsMatchLinks(m_running);
  }
}

TEST_F(SavegameLoad, OlderSavegameInATemporaryInstanceLeavesTheRunningGameAtTheCurrentVersion) {
  const std::string file = StateOfVersion(123);
  // Taken as a project, not as a savegame, to compare the running game's own records before and
  // after.
  const std::string before = SaveDocument(m_running, false);
  {
    // A menu's savegame slot reads the savegame only for its title.
    TNarravelleGame slot;
    TLogCapture log;
    // The slot has no project loaded, yet reading the savegame must succeed.
    EXPECT_TRUE(slot.LoadSavegame(wxFileName(file), ""));
    ExpectCurrentLayout(slot);
  }
  // The slot is destroyed by now, so this covers its end as well as its load.
  ExpectCurrentLayout(m_running);
  EXPECT_EQ(SaveDocument(m_running, false), before);
  // A current savegame loaded afterwards is read with the current layout.
  ASSERT_TRUE(m_running.LoadSavegame(wxFileName(StateOfVersion(kCurrent)), ""));
  TObjectList texts;
  m_running.GetObjects(kTableActiveTexts, texts, false);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].GetLinkedObject(kActiveTextFieldOwner), m_speaker);
}

}  // namespace
