// The game control's side of savegames: the directory the pre-load sets up
// from the game record, and the existence test and deletion that actions use.
#include "app/game_control.h"
#include "platform/game_path.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/container_bytes.h"
#include "support/container_documents.h"
#include "support/game_records.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/m_savegame.h"
#include "world/savegame_file.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <wx/filefn.h>

namespace {

// Decodes as UTF-8 whatever the locale is. Bytes that are not valid UTF-8 give an empty string.
wxString Wx(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// Points $XDG_DATA_HOME at a directory while it lives.
class TDataHome {
 public:
  explicit TDataHome(const std::string& path) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
      // Copied into a string of its own, because the setenv below may invalidate the pointer that
      // getenv returned.
      m_old = old;
    }
    setenv("XDG_DATA_HOME", path.c_str(), 1);
  }
  ~TDataHome() {
    // A variable that was unset is removed again rather than set to an empty string, so later
    // tests see the same environment as before.
    if (m_old) {
      setenv("XDG_DATA_HOME", m_old->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }

 private:
  std::optional<std::string> m_old;
};

class Savegames : public testing::Test {
 protected:
  void SetUp() override { m_cwd = wxGetCwd(); }
  // The working directory and the game directory belong to the whole process, so without this
  // reset one test's values would carry over into the next.
  void TearDown() override {
    wxSetWorkingDirectory(m_cwd);
    SetGameDirectory(wxString());
  }

  // Pre-loads a plain project whose game strings 700 and 701 are given.
  static void PreLoad(THGameControl& control, const std::string& path, const char* first, const char* second,
                      bool useLocalDirectory = true) {
    TNarravelleGame game;
    game.InitNewProject();
    game.GetGameObject().SetString(kGameFieldSavegameDirectoryFirst, first, kSetModeQuiet);
    game.GetGameObject().SetString(kGameFieldSavegameDirectorySecond, second, kSetModeQuiet);
    // The two strings reach the control only by way of the written file, since this game object
    // ends with the helper.
    WriteDocument(path, SaveDocument(game, false));
    wxString gameFile = Wx(path);
    wxString password;
    // A failure here returns from this helper only; the calling test carries on with a control
    // that has no game loaded.
    ASSERT_TRUE(control.PreLoad(gameFile, password, useLocalDirectory));
  }

  wxString m_cwd;
  TLogCapture m_log;
};

}  // namespace

TEST_F(Savegames, PreLoadPutsThemPerUserOnlyForAGameWithATitle) {
  TTempDir dir;
  TDataHome home(dir.File("home"));
  struct Case {
    const char* first;
    const char* second;
    std::string directory;
  };
  // The second string decides. When it is empty the directory lies next to the game file, even if
  // the first is given. Otherwise it lies under the data home, with the first string as an outer
  // directory unless that is empty.
  const Case cases[] = {
      {"Narravelle", "", dir.File("game/Savegames")},
      {"", "", dir.File("game/Savegames")},
      {"", "Lamplight", dir.File("home/Lamplight/Savegames")},
      {"Narravelle", "Lamplight", dir.File("home/Narravelle/Lamplight/Savegames")},
  };
  // This directory must exist because PreLoad writes game.ned into it. The others are only
  // compared as paths.
  std::filesystem::create_directory(dir.File("game"));
  // Local and roaming are one directory here: the choice changes nothing.
  for (const bool useLocalDirectory : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.first) + " / " + c.second + (useLocalDirectory ? ", local" : ", roaming"));
      // Starts each case from a directory that no case expects. The first two cases expect the
      // same path, so a value left over from one could otherwise pass for the other.
      SetSavegameDirNextToGame(wxFileName(Wx(dir.File("elsewhere/game.ned"))));
      THGameControl control;
      PreLoad(control, dir.File("game/game.ned"), c.first, c.second, useLocalDirectory);
      EXPECT_EQ(GetSavegameDirectory(), Wx(c.directory));
    }
  }
}

TEST_F(Savegames, ExistenceAndDeletionOfBookmarkSlots) {
  TTempDir dir;
  THGameControl control;
  PreLoad(control, dir.File("game.ned"), "", "");
  const std::string savegames = dir.File("Savegames");
  // Slot -3 asks whether there is any savegame at all. It is false for a missing directory and for
  // an empty one, and an entry with another extension than .dat is enough to make it true.
  EXPECT_FALSE(control.SavegameExists(-3)) << "no directory yet";
  std::filesystem::create_directory(savegames);
  EXPECT_FALSE(control.SavegameExists(-3));
  std::filesystem::create_directory(savegames + "/savegame99.x");
  EXPECT_TRUE(control.SavegameExists(-3)) << "a directory named like a savegame counts";

  // Slot 4 has both a bookmark and a savegame, slot 5 only a savegame. Asking for 5 must therefore
  // give false: positive numbers look for bookmark files.
  WriteFileBytes(savegames + "/bookmark04.dat", {1});
  WriteFileBytes(savegames + "/savegame04.dat", {2});
  WriteFileBytes(savegames + "/savegame05.dat", {3});
  struct Case {
    int32_t slot;
    bool exists;
  };
  // -1 and -2 name the menu scene's slots; no menu scene is shown here.
  for (const Case& c : {Case{4, true}, Case{5, false}, Case{0, false}, Case{-1, false}, Case{-2, false},
                        Case{-4, false}, Case{INT32_MIN, false}}) {
    // Zero and the numbers below -3 name no slot and must give false, down to INT32_MIN, which
    // cannot be negated without overflow.
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(control.SavegameExists(c.slot), c.exists);
  }

  EXPECT_TRUE(control.DeleteSavegame(4));
  EXPECT_FALSE(std::filesystem::exists(savegames + "/bookmark04.dat"));
  EXPECT_TRUE(std::filesystem::exists(savegames + "/savegame04.dat")) << "a savegame is never a bookmark";
  EXPECT_FALSE(control.SavegameExists(4));
  // The result tells whether a file was deleted, so a second call for the same slot gives false.
  // Such failures must not log an error either, as the last check of this test shows.
  EXPECT_FALSE(control.DeleteSavegame(4));
  EXPECT_FALSE(control.DeleteSavegame(-1));
  EXPECT_TRUE(std::filesystem::exists(savegames + "/savegame05.dat"));
  EXPECT_TRUE(m_log.Errors().empty());
}

TEST_F(Savegames, TheMenuScenesSelectedSlotAndTheSlotUnderTheMouse) {
  TTempDir dir;
  THGameControl control;
  PreLoad(control, dir.File("game.ned"), "", "");
  const std::string savegames = dir.File("Savegames");
  std::filesystem::create_directory(savegames);
  // The bookmark shares its number with the first savegame. It must neither take up an area nor go
  // when slot 2 is deleted.
  for (const char* name : {"savegame02.dat", "savegame05.dat", "bookmark02.dat"}) {
    WriteFileBytes(savegames + "/" + name, {1});
  }
  // A reference to the control's own loaded game, so the scene added below is not in the file on
  // disk.
  TNarravelleGame& game = *control.GetGame();
  TNarravelleObject menu = AddRecord(game, kTableScenes, game.GetGameObject(), kGameFieldScenes, "Journal");
  menu.SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
  // Two savegames for three areas: slot 2 falls on the first, slot 5 on the second, and the third
  // stays empty. The areas cover x from 0 to 31, 40 to 71 and 80 to 111, so 45 hits the second, 85
  // the third and 200 none.
  menu.SetRectList(kSceneFieldSavegameAreas, {TRect(0, 0, 32, 24), TRect(40, 0, 32, 24), TRect(80, 0, 32, 24)},
                   kSetModeQuiet);
  EXPECT_FALSE(control.SavegameExists(-2)) << "no mouse position yet";
  control.GetScene().ShowScene(menu, false);

  struct Case {
    TPoint mouse;  // moved to, then clicked
    bool underMouse;
    bool selected;
  };
  // On the second area, on the empty third, then beside the areas, where the
  // selection stays on the empty area.
  for (const Case& c : {Case{{45, 5}, true, true}, Case{{85, 5}, false, false}, Case{{200, 5}, false, false}}) {
    SCOPED_TRACE(c.mouse.x);
    // The move determines slot -2 and the selection slot -1, so both calls are needed.
    control.OnMouseMove(c.mouse);
    control.GetScene().SelectSavegameAt(c.mouse);
    EXPECT_EQ(control.SavegameExists(-2), c.underMouse);
    EXPECT_EQ(control.SavegameExists(-1), c.selected);
  }
  EXPECT_FALSE(control.DeleteSavegame(-1)) << "the empty area's slot has no file";
  EXPECT_EQ(control.GetScene().GetSavegameSlots().size(), 2u);

  // Selects the first area, so that -1 now stands for slot 2.
  control.GetScene().SelectSavegameAt(TPoint(5, 5));
  EXPECT_TRUE(control.DeleteSavegame(-1));
  EXPECT_FALSE(std::filesystem::exists(savegames + "/savegame02.dat"));
  EXPECT_TRUE(std::filesystem::exists(savegames + "/bookmark02.dat"));
  // Stops the test if the list is wrong, because the next line dereferences the slot found in the
  // first area.
  ASSERT_EQ(control.GetScene().GetSavegameSlots().size(), 1u);
  EXPECT_EQ(control.GetScene().GetSavegameAt(TPoint(5, 5))->GetSlot(), 5) << "the slot behind moved up";
  // The selection is a position, not a slot number: the first area stays selected and now stands
  // for slot 5.
  EXPECT_TRUE(control.SavegameExists(-1)) << "the selection keeps its place";

  // The selected slot's file went some other way: nothing to delete, and
  // the slot stays.
  std::filesystem::remove(savegames + "/savegame05.dat");
  // Existence is checked against the file, not the scene's list, which still holds the slot.
  EXPECT_FALSE(control.SavegameExists(-1));
  EXPECT_FALSE(control.DeleteSavegame(-1));
  EXPECT_EQ(control.GetScene().GetSavegameSlots().size(), 1u);
}
