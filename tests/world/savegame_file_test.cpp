// Savegame and bookmark files: the store's directory and names, the listing,
// the slot title, writing a savegame with its snapshot, and the slot view's
// reading back of its title and snapshot from sound, damaged and foreign
// files.
#include "world/savegame_file.h"

#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/file.h"
#include "data/memory_buffer.h"
#include "data/player_settings.h"
#include "data/xml_writer.h"
#include "graphics/picture_io.h"
#include "harness/project_builder.h"
#include "harness/world_test_game.h"
#include "platform/user_environment.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "support/container_bytes.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/savegame_slot_view.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Red is the lowest byte and blue the third, the order in which MakeCapture splits a colour into
// the bytes for WritePixel.
constexpr uint32_t kRed = 0x000000FF;
constexpr uint32_t kBlue = 0x00FF0000;

wxString Wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// Counts files and directories alike, names with a leading dot included, so an unfinished copy
// shows up. The directory has to exist, because the iterator's constructor throws otherwise.
size_t EntryCount(const std::string& directory) {
  return size_t(std::distance(std::filesystem::directory_iterator(directory), {}));
}

// The process's private temporary directory, where snapshots are written
// before they go into the container.
std::string TempDirectory() {
  // The probe file serves to learn the directory from its path. It is deleted before the path is
  // returned, so that it does not count as an entry itself.
  const wxFileName probe = MakeTempFileName("probe", "txt");
  DeleteTempFiles();
  return std::string(probe.GetPath().utf8_str());
}

// A picture of the screen as the renderer would capture it: red on the left
// half, blue on the right; or noise, which a PNG cannot pack.
std::unique_ptr<TPictureIO> MakeCapture(int32_t width, int32_t height, bool noise = false) {
  auto picture = std::make_unique<TPictureIO>();
  picture->SetSize(width, height);
  EXPECT_TRUE(picture->AllocatePixels(false));
  // A fixed start gives the same noise on each run, so file sizes derived from it do not vary
  // between two captures of one size.
  uint32_t state = 12345;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* pixel = picture->GetRow(y);
    for (int32_t x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      // The shift drops the lowest byte of the state, whose values repeat every 256 steps in such
      // a generator and would give the packer a pattern. Without noise, a 64 pixel wide picture is
      // red in columns 0 to 31 and blue from 32 on.
      const uint32_t colour = noise ? state >> 8 : x < width / 2 ? kRed : kBlue;
      pixel = picture->WritePixel(pixel, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 255);
    }
  }
  return picture;
}

// A game with a savegame directory of its own and a captured screen; the
// savegame documents it writes carry a title.
class SavegameFile : public testing::Test {
 protected:
  // Sets the directory's path without creating it, so a test that places files there by hand
  // creates it first. The capture is 64x48, twice the 32x24 at which Save stores its snapshot.
  void SetUp() override {
    SetSavegameDirNextToGame(wxFileName(Wx(m_gameDir.File("game.ned"))));
    m_game.Renderer().SetCapturedPicture(MakeCapture(64, 48));
  }

  std::string SavegameDir() const { return m_gameDir.File("Savegames"); }

  // The running state with the title, as a finished savegame document.
  std::unique_ptr<TXMLStringWriter> Document(const wxString& title) {
    // The document takes its title from the game object, so the title has to be set before
    // writing. It stays there until the next call replaces it.
    m_game.Game().GetGameObject().SetString(kGameFieldSavegameTitle, title, kSetModeQuiet);
    auto writer = std::make_unique<TXMLStringWriter>();
    EXPECT_TRUE(m_game.Game().WriteSaveGame(*writer));
    return writer;
  }

  // Uses a view of its own that was not shown before. Document checks its own result, so false
  // from here means that SaveGame failed.
  bool Save(bool bookmark, int32_t slot, const wxString& title) {
    TSavegameSlotView file(bookmark, slot, 32, 24);
    return file.SaveGame(*Document(title));
  }

  // Members are destroyed in reverse order, so the directory outlives the game that may still have
  // files in it.
  TTempDir m_gameDir;
  TWorldTestGame m_game;
  TLogCapture m_log;
};

// Writes a savegame of slot 5 while the process may not write past limit
// bytes into any file (the disk is "full"), in a child process; it exits
// with 0 when the write failed with the warning.
int SaveWithFileSizeLimit(TSavegameSlotView& file, TBufferedProjectFileWriter& writer, rlim_t limit) {
  TLogCapture log;
  // Past the limit the system sends SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write returns an error instead, and SaveGame gets to handle it.
  signal(SIGXFSZ, SIG_IGN);
  // Sets the soft and the hard limit. An ordinary process cannot raise its hard limit again, which
  // is why this has to run in a child process.
  rlimit fileSize{limit, limit};
  setrlimit(RLIMIT_FSIZE, &fileSize);
  const bool written = file.SaveGame(writer);
  // The && binds before the ?:, so 0 needs both the failed save and the warning; a failure without
  // the warning gives 1.
  return !written && log.Contains("SaveGame: Write to disk failed") ? 0 : 1;
}

}  // namespace

TEST_F(SavegameFile, NamesCarryTheKindAndAtLeastTwoDigits) {
  struct Case {
    bool bookmark;
    int32_t slot;
    const char* name;
    const char* document;
    const char* snapshot;
  };
  // The file name pads the slot to two digits, the entry names do not: slot 5 gives savegame05.dat
  // but ntp_savedata5.xml. Three digits stay as they are. A bookmark also has a snapshot name,
  // though its file holds just the document.
  const Case cases[] = {
      {false, 5, "savegame05.dat", "ntp_savedata5.xml#g#-01#00000#", "ntp_savepic5.png#g#-01#00001#"},
      {true, 100, "bookmark100.dat", "ntp_savedata100.xml#g#-01#00000#", "ntp_savepic100.png#g#-01#00001#"},
      {false, 123, "savegame123.dat", "ntp_savedata123.xml#g#-01#00000#", "ntp_savepic123.png#g#-01#00001#"},
      {true, 0, "bookmark00.dat", "ntp_savedata0.xml#g#-01#00000#", "ntp_savepic0.png#g#-01#00001#"},
      {false, 10, "savegame10.dat", "ntp_savedata10.xml#g#-01#00000#", "ntp_savepic10.png#g#-01#00001#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSavegameFile file(c.bookmark, c.slot);
    EXPECT_EQ(file.GetFileName().GetFullPath(), Wx(SavegameDir() + "/" + c.name));
    EXPECT_EQ(file.GetDocumentPathCode().GetFullPath(), c.document);
    EXPECT_EQ(file.GetSnapshotPathCode().GetFullPath(), c.snapshot);
  }
}

TEST_F(SavegameFile, DirectoryIsNextToTheGameOrPerUser) {
  // The directory "sub" does not exist here: the path is worked out from the game's file name
  // alone, without touching the disk.
  SetSavegameDirNextToGame(wxFileName(Wx(m_gameDir.File("sub/game.nar"))));
  EXPECT_EQ(GetSavegameDirectory(), Wx(m_gameDir.File("sub/Savegames")));

  TUserEnvironment environment;
  environment.xdgDataHome = m_gameDir.File("data");
  struct Case {
    const char* first;
    const char* second;
    std::string directory;  // empty: refused, the directory stays
  };
  // An empty first name is left out of the path, while an empty second one is refused. A slash
  // inside a name becomes an underscore, so "../.." turns into the single directory ".._.." and
  // cannot climb out of the data directory; a name that is ".." as a whole is refused.
  const Case cases[] = {
      {"", "Lamplight", m_gameDir.File("data/Lamplight/Savegames")},
      {"Narravelle", "Lamplight", m_gameDir.File("data/Narravelle/Lamplight/Savegames")},
      {"../..", "a/b", m_gameDir.File("data/.._../a_b/Savegames")},
      {"Narravelle", "", ""},
      {"Narravelle", "..", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    // Set anew for each case, so that a refused one has to show this directory and not the one
    // from the case before.
    SetSavegameDirNextToGame(wxFileName(Wx(m_gameDir.File("game.ned"))));
    EXPECT_EQ(SetSavegameDirPerUser(environment, c.first, c.second), !c.directory.empty());
    EXPECT_EQ(GetSavegameDirectory(), Wx(c.directory.empty() ? SavegameDir() : c.directory));
  }
}

TEST_F(SavegameFile, ListingReadsSlotsFromDigitsOnly) {
  std::filesystem::create_directories(SavegameDir());
  EXPECT_FALSE(AnySavegameExists());
  // Starts with an entry in it, so the check below shows that a listing without result also
  // empties the list.
  std::vector<int32_t> numbers{7};
  EXPECT_FALSE(ListSavegames(numbers));
  EXPECT_TRUE(numbers.empty());

  std::filesystem::create_directory(SavegameDir() + "/savegame99.x");
  EXPECT_TRUE(AnySavegameExists()) << "a directory named like a savegame counts";
  // Of these names just 3 and 10 are listed: the prefix must match in case, digits alone may
  // follow, and there must be an extension. 4294967301 is 2^32 + 5 and would become slot 5 if it
  // wrapped around in 32 bits; 2147483648 is one more than an int32_t can hold.
  for (const char* name :
       {"savegame03.dat", "savegame10.dat", "savegame.dat", "savegame-old.dat", "savegame-5.dat", "savegame+5.dat",
        "savegame 5.dat", "savegame4294967301.dat", "savegame2147483648.dat", "bookmark01.dat", "Savegame07.dat",
        "SAVEGAME08.DAT", "savegame6", ".savegame05.dat.1a2b3c4d"}) {
    WriteFileBytes(SavegameDir() + "/" + name, {1, 2, 3});
  }
  ASSERT_TRUE(ListSavegames(numbers));
  // The order of a directory iteration is unspecified, so the ascending order must come from the
  // listing. The 99 is the directory made above, which also shows that the extension need not be
  // "dat".
  EXPECT_EQ(numbers, (std::vector<int32_t>{3, 10, 99}));

  // The largest slot an int32_t can hold is still accepted. It sorts to the end, where back()
  // finds it.
  WriteFileBytes(SavegameDir() + "/savegame2147483647.sav", {1});
  ASSERT_TRUE(ListSavegames(numbers));
  EXPECT_EQ(numbers.back(), 2147483647);

  SetSavegameDirNextToGame(wxFileName(Wx(m_gameDir.File("nowhere/game.ned"))));
  EXPECT_FALSE(ListSavegames(numbers));
  EXPECT_FALSE(AnySavegameExists());
  EXPECT_TRUE(m_log.GetEntries().empty());
}

TEST_F(SavegameFile, StaleCopiesOfAnEarlierRunAreRemovedAndNothingElse) {
  std::filesystem::create_directories(SavegameDir());
  struct TCase {
    const char* name;
    bool stale;
  };
  // A copy's name is a dot, the savegame's own file name and exactly eight lower-case hexadecimal
  // digits. The slot must be padded as in the file name, so 01 and 123 pass while 1 and 001 do
  // not. Seven or nine digits, a "g" or capitals also rule a name out.
  const TCase cases[] = {
      {".bookmark01.dat.0badf00d", true},   {".savegame05.dat.1a2b3c4d", true},  {".savegame123.dat.00000000", true},
      {".bookmark10.dat.ffffffff", true},   {"bookmark01.dat", false},           {"savegame05.dat", false},
      {".bookmark01.dat", false},           {".bookmark1.dat.0badf00d", false},  {".bookmark001.dat.0badf00d", false},
      {".bookmark01.dat.0BADF00D", false},  {".bookmark01.dat.0badf00", false},  {".bookmark01.dat.0badf00d1", false},
      {".bookmark01.dat.0badf00g", false},  {".Bookmark01.dat.0badf00d", false}, {".bookmark01.sav.0badf00d", false},
      {"x.bookmark01.dat.0badf00d", false}, {".bookmark-1.dat.0badf00d", false}, {".config.ini.0badf00d", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsSavegameCopyName(c.name), c.stale) << c.name;
    WriteFileBytes(SavegameDir() + "/" + c.name, {1, 2, 3});
  }
  // Only plain files go: a directory or a link of such a name is the user's.
  std::filesystem::create_directory(SavegameDir() + "/.savegame07.dat.abcdef01");
  // The link points to savegame05.dat, which is in the table as a file that has to survive, so
  // following the link when removing would show too.
  std::filesystem::create_symlink(SavegameDir() + "/savegame05.dat", SavegameDir() + "/.savegame08.dat.abcdef02");

  RemoveStaleSavegameCopies();
  for (const TCase& c : cases) {
    EXPECT_EQ(std::filesystem::exists(SavegameDir() + "/" + c.name), !c.stale) << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(SavegameDir() + "/.savegame07.dat.abcdef01"));
  EXPECT_TRUE(std::filesystem::is_symlink(SavegameDir() + "/.savegame08.dat.abcdef02"));
  // Each removal is told with the copy's name.
  for (const TCase& c : cases) {
    // The slash before and the quote after the name make the match exact: ".bookmark01.dat" is not
    // found in the warning about ".bookmark01.dat.0badf00d", because there a dot follows it
    // instead of the quote.
    const std::vector<std::string> warnings = m_log.Warnings();
    const bool told = std::any_of(warnings.begin(), warnings.end(), [&c](const std::string& warning) {
      return warning.find("Removed the unfinished savegame copy") != std::string::npos &&
             warning.find(std::string("/") + c.name + "'") != std::string::npos;
    });
    EXPECT_EQ(told, c.stale) << c.name;
  }

  // Without the directory there is nothing to do.
  SetSavegameDirNextToGame(wxFileName(Wx(m_gameDir.File("nowhere/game.ned"))));
  RemoveStaleSavegameCopies();
}

TEST_F(SavegameFile, TitleIsTheSceneNameWithTheLocalTime) {
  TProjectBuilder builder(m_game.Game(), m_gameDir.Path());
  TNarravelleObject scene = builder.Scene("Harbour");
  builder.Text(scene, kSceneFieldNameText, "Harbour");
  struct Case {
    TLocalTimeSource clock;
    const char* title;
  };
  // In std::tm months count from 0 and years from 1900, so month 2 and year 121 mean March 2021.
  // Minutes are padded to two digits, days, months and hours are not. A clock that returns false
  // has no time to give, and the title is the scene's name alone.
  const Case cases[] = {
      {[](std::tm& now) {
         now = std::tm{};
         now.tm_mday = 3, now.tm_mon = 2, now.tm_year = 121, now.tm_hour = 9, now.tm_min = 5;
         return true;
       },
       "Harbour 3.3.2021, 9:05h"},
      {[](std::tm& now) {
         now = std::tm{};
         now.tm_mday = 31, now.tm_mon = 11, now.tm_year = 99, now.tm_hour = 23, now.tm_min = 59;
         return true;
       },
       "Harbour 31.12.1999, 23:59h"},
      {[](std::tm&) { return false; }, "Harbour"},
  };
  for (const Case& c : cases) {
    SetSavegameClock(c.clock);
    EXPECT_EQ(BuildSavegameTitle(scene), c.title);
  }
  // The clock is set for the whole process, so the last case's clock must not stay behind for the
  // tests that follow.
  SetSavegameClock(nullptr);
}

TEST_F(SavegameFile, WithoutACaptureNothingIsWritten) {
  m_game.Renderer().SetCapturedPicture(nullptr);
  EXPECT_FALSE(Save(false, 5, "Harbour"));
  EXPECT_EQ(m_log.Warnings(), std::vector<std::string>{"SaveGame: Saving snapshot failed"});
  // Not even the directory is created, so a savegame that fails for want of a snapshot leaves no
  // trace on disk.
  EXPECT_FALSE(std::filesystem::exists(SavegameDir()));
  EXPECT_EQ(EntryCount(TempDirectory()), 0u);

  // A capture without pixels is none either; a bookmark needs no capture.
  m_game.Renderer().SetCapturedPicture(std::make_unique<TPictureIO>());
  EXPECT_FALSE(Save(false, 5, "Harbour"));
  EXPECT_TRUE(Save(true, 5, "Harbour"));
  EXPECT_TRUE(TSavegameFile(true, 5).FileExists());
}

TEST_F(SavegameFile, SavegameHoldsTheDocumentAndTheSnapshotBookmarkOnlyTheDocument) {
  ASSERT_TRUE(Save(false, 5, "Harbour 3.3.2021, 9:05h"));
  ASSERT_TRUE(Save(true, 5, "Bookmark"));
  EXPECT_EQ(EntryCount(TempDirectory()), 0u);
  EXPECT_EQ(EntryCount(SavegameDir()), 2u);

  struct Case {
    const char* name;
    int entries;
  };
  for (const Case& c : {Case{"savegame05.dat", 2}, Case{"bookmark05.dat", 1}}) {
    SCOPED_TRACE(c.name);
    TComposedFile container;
    ASSERT_TRUE(container.Open(wxFileName(Wx(SavegameDir() + "/" + c.name)), kDefaultSavegamePassword, -1));
    ASSERT_EQ(container.GetEntryCount(), c.entries);
    // The document comes first and is scrambled; the snapshot follows it as a plain entry.
    EXPECT_EQ(container.GetEntry(0)->flags, kEntryFlagScrambled);
    if (c.entries == 2) {
      EXPECT_EQ(container.GetEntry(1)->flags, 0u);
    }
  }

  // The snapshot decodes at the slot's size with the capture's picture.
  ASSERT_TRUE(TComposedFileManager::OpenSavegameContainer(wxFileName(Wx(SavegameDir() + "/savegame05.dat")),
                                                          kDefaultSavegamePassword));
  TPictureIO snapshot;
  // The path code names an entry and not a file on disk, so the container has to be opened through
  // the manager before this load.
  ASSERT_TRUE(snapshot.Load(wxFileName("ntp_savepic5.png#g#-01#00001#"), eLoadKeepPixels));
  EXPECT_EQ(snapshot.GetWidth(), 32);
  EXPECT_EQ(snapshot.GetHeight(), 24);
  // Halving the 64x48 capture moves the border between the colours to x = 16. The points at 4 and
  // 28 lie far enough from it that scaling cannot have mixed the two.
  EXPECT_EQ(snapshot.GetPixelColour(TPoint(4, 12), 1.0f), kRed);
  EXPECT_EQ(snapshot.GetPixelColour(TPoint(28, 12), 1.0f), kBlue);
  snapshot.Clear();

  // The slot shows the title and the picture; the bookmark shows nothing.
  TSavegameSlotView slot(false, 5, 32, 24);
  slot.Show(true);
  EXPECT_EQ(slot.GetTitle(), "Harbour 3.3.2021, 9:05h");
  EXPECT_TRUE(slot.EnsureSnapshot());
  EXPECT_EQ(slot.GetSnapshot().GetWidth(), 32);
  TSavegameSlotView bookmark(true, 5, 0, 0);
  bookmark.Show(true);
  EXPECT_EQ(bookmark.GetTitle(), "");
  EXPECT_FALSE(bookmark.EnsureSnapshot());
  EXPECT_TRUE(m_log.Errors().empty());
  EXPECT_TRUE(m_log.Warnings().empty());
}

TEST_F(SavegameFile, OverwritingAShownSlotShowsTheNewTitleAndSnapshot) {
  TSavegameSlotView slot(false, 2, 32, 24);
  ASSERT_TRUE(slot.SaveGame(*Document("First")));
  slot.Show(true);
  ASSERT_TRUE(slot.EnsureSnapshot());
  EXPECT_EQ(slot.GetTitle(), "First");

  // There is no Hide and Show in between: saving through a view that is shown has to replace the
  // title and snapshot it already read.
  ASSERT_TRUE(slot.SaveGame(*Document("Second")));
  EXPECT_EQ(slot.GetTitle(), "Second");
  EXPECT_TRUE(slot.EnsureSnapshot());
}

TEST_F(SavegameFile, AFailedWriteLeavesTheOldFileAsItWas) {
  ASSERT_TRUE(Save(false, 5, "Old"));
  ASSERT_TRUE(Save(true, 5, "Old"));
  // The limit on file sizes also holds for the snapshot's temporary file,
  // so each case sizes the snapshot and the document (a long title) for its
  // limit to fall where it should: in a bookmark's header, in a savegame's
  // document after a small snapshot was written, in a large snapshot.
  m_game.Renderer().SetCapturedPicture(MakeCapture(640, 480, true));
  const std::string snapshotPath = m_gameDir.File("snapshot.png");
  TPictureIO capture;
  // Captures and saves a snapshot of the size used in the last case, to learn how many bytes it
  // takes as a file.
  ASSERT_TRUE(TSavegameSlotView(false, 5, 320, 240).CaptureSnapshot(capture));
  ASSERT_TRUE(capture.SavePNG(wxFileName(Wx(snapshotPath))));
  const rlim_t snapshotSize = std::filesystem::file_size(snapshotPath);
  // One title character for each byte of the snapshot makes the document longer than the snapshot.
  // The last case's limit, header plus document plus half a snapshot, therefore leaves room for
  // the whole temporary snapshot file, and the write fails later, in the container.
  const wxString longTitle(wxUniChar('t'), size_t(snapshotSize));
  const rlim_t documentSize = Document(longTitle)->GetBuffer().GetLength();
  // Comes to 46 bytes, which the limits below count in front of the document.
  const rlim_t headerSize = 8 + 2 * 16 + 6;
  struct Case {
    const char* where;
    bool bookmark;
    int32_t width, height;
    rlim_t limit;
  };
  const Case cases[] = {
      {"header", true, 0, 0, 20},
      {"document", false, 8, 6, headerSize + documentSize / 2},
      {"snapshot", false, 320, 240, headerSize + documentSize + snapshotSize / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TSavegameSlotView file(c.bookmark, 5, c.width, c.height);
    const std::string path = file.GetFile().GetFileName().GetFullPath().ToStdString();
    const TBytes old = ReadFileBytes(path);
    // The document is finished in the parent, before the limit applies, so the child has nothing
    // to do but save it.
    auto writer = Document(longTitle);
    // EXPECT_EXIT runs its statement in a child process, and the limit ends with it. _exit skips
    // exit handlers and static destructors, so the child does not clean up things that the parent
    // still uses.
    EXPECT_EXIT(_exit(SaveWithFileSizeLimit(file, *writer, c.limit)), testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFileBytes(path), old);
    // The two are the savegame and the bookmark of slot 5 saved at the start; a third would be a
    // copy left over from the failed write.
    EXPECT_EQ(EntryCount(SavegameDir()), 2u) << "no unfinished file is left";
    EXPECT_EQ(EntryCount(TempDirectory()), 0u) << "no snapshot file is left";
  }
}

TEST_F(SavegameFile, MissingDirectoriesAreMade) {
  SetSavegameDirNextToGame(wxFileName(Wx(m_gameDir.File("a/b/c/game.ned"))));
  ASSERT_TRUE(Save(false, 1, "Deep"));
  EXPECT_TRUE(std::filesystem::is_regular_file(m_gameDir.File("a/b/c/Savegames/savegame01.dat")));

  // A directory that cannot be made: a file stands in its way.
  WriteFileBytes(m_gameDir.File("blocked"), {1});
  SetSavegameDirNextToGame(wxFileName(Wx(m_gameDir.File("blocked/game.ned"))));
  // Clears the log so that the message found below must come from this save. A directory that
  // cannot be made is reported in the same words as a full disk.
  m_log.Clear();
  EXPECT_FALSE(Save(false, 1, "Nowhere"));
  EXPECT_TRUE(m_log.Contains("SaveGame: Write to disk failed"));
}

TEST_F(SavegameFile, DeleteAndExistenceTellFilesFromDirectories) {
  ASSERT_TRUE(Save(true, 4, "Bookmark"));
  ASSERT_TRUE(Save(false, 4, "Savegame"));
  // Has the exact name of a bookmark file, so FileExists must look at the type as well as the
  // name.
  std::filesystem::create_directory(SavegameDir() + "/bookmark07.dat");
  EXPECT_TRUE(TSavegameFile(true, 4).FileExists());
  EXPECT_FALSE(TSavegameFile(true, 7).FileExists());
  EXPECT_FALSE(TSavegameFile(true, 8).FileExists());

  EXPECT_TRUE(TSavegameFile(true, 4).DeleteFile());
  EXPECT_FALSE(TSavegameFile(true, 4).FileExists());
  // Savegame and bookmark of one slot are separate files: deleting the bookmark leaves the
  // savegame, and deleting it again fails because nothing is there.
  EXPECT_TRUE(TSavegameFile(false, 4).FileExists());
  EXPECT_FALSE(TSavegameFile(true, 4).DeleteFile());
}

TEST_F(SavegameFile, FileWithoutPasswordShowsItsSnapshotButNoTitle) {
  ASSERT_TRUE(Save(false, 3, "Secret"));
  // The same entries in a container written without a password.
  const wxFileName snapshotCopy(Wx(m_gameDir.File("snap.png")));
  {
    TComposedFile read;
    ASSERT_TRUE(read.Open(wxFileName(Wx(SavegameDir() + "/savegame03.dat")), kDefaultSavegamePassword, -1));
    TMemoryFile stored;
    // Takes the snapshot, entry 1, out of the finished savegame, so that the rebuilt container
    // holds a picture of the size the slot expects.
    ASSERT_TRUE(read.ReadEntry(stored, wxFileName("x"), 1));
    WriteFileBytes(m_gameDir.File("snap.png"), TBytes(stored.GetBuffer(), stored.GetBuffer() + stored.GetLength()));
  }
  auto writer = Document("Secret");
  TComposedFile built;
  built.Init(-1, kContainerSavegame, true);
  wxFileName code;
  // The order matters: document first, snapshot second, as in a savegame written by SaveGame. The
  // names differ from the usual ones, "snap.png" for one, and the slot still finds its picture, so
  // it goes by an entry's place and not by its name.
  built.AddBuffer(writer->GetBuffer(), wxFileName("ntp_savedata.xml"), code, kEntryFlagScrambled);
  built.AddFile(snapshotCopy, code, 0, false);
  ASSERT_TRUE(built.Write(wxFileName(Wx(SavegameDir() + "/savegame03.dat")), ""));

  TSavegameSlotView slot(false, 3, 32, 24);
  slot.Show(true);
  EXPECT_EQ(slot.GetTitle(), "");
  EXPECT_TRUE(slot.EnsureSnapshot());
  EXPECT_EQ(slot.GetSnapshot().GetWidth(), 32);
}

TEST_F(SavegameFile, DamagedFilesShowNothingAndAreTriedOncePerPassword) {
  ASSERT_TRUE(Save(false, 0, "Whole"));
  const TBytes whole = ReadFileBytes(SavegameDir() + "/savegame00.dat");
  TBytes truncatedInSnapshot = whole;
  // The snapshot is the last entry, so cutting 40 bytes off the end damages it and leaves the
  // document whole. That is why this case still expects its title.
  truncatedInSnapshot.resize(whole.size() - 40);
  TBytes truncatedInHeader = whole;
  truncatedInHeader.resize(20);
  TBytes wrongPassword;
  {
    TComposedFile built;
    built.Init(-1, kContainerSavegame, true);
    auto writer = Document("Other");
    wxFileName code;
    built.AddBuffer(writer->GetBuffer(), wxFileName("ntp_savedata.xml"), code, kEntryFlagScrambled);
    ASSERT_TRUE(built.Write(wxFileName(Wx(m_gameDir.File("other.dat"))), "another password"));
    wrongPassword = ReadFileBytes(m_gameDir.File("other.dat"));
  }
  struct Case {
    const char* name;
    TBytes bytes;
    const char* title;
    int errorsAfterShow;  // each open or load that fails logs once
    int errorsAfterDraws;
  };
  // With the damage in the snapshot, Show logs one error and the draws add none. The other three
  // log one error in Show and a second in the first draw that tries again; the remaining draws
  // must stay silent, so the count ends at 2 and not at 4.
  const Case cases[] = {
      {"truncated in the snapshot", truncatedInSnapshot, "Whole", 1, 1},
      {"truncated in the header", truncatedInHeader, "", 1, 2},
      {"wrong password", wrongPassword, "", 1, 2},
      {"garbage", MakeBytes(3000, 3), "", 1, 2},
  };
  TTText::SetCurrentLanguage(m_game.Game().GetGameObject().GetLinkedObject(kGameFieldLanguage));
  const int32_t language = TTText::GetCurrentLanguageId();
  // Seeds, notes the first number and seeds again. The rand() at the end gives that number just
  // when nothing in between drew from the sequence or seeded it, which binds the test's own code
  // too.
  std::srand(11);
  const int expectedRandom = std::rand();
  std::srand(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(SavegameDir() + "/savegame00.dat", c.bytes);
    m_log.Clear();
    TSavegameSlotView slot(false, 0, 32, 24);
    slot.Show(true);
    EXPECT_EQ(slot.GetTitle(), c.title);
    EXPECT_EQ(int(m_log.Errors().size()), c.errorsAfterShow);
    for (int draw = 0; draw < 3; ++draw) {
      EXPECT_FALSE(slot.EnsureSnapshot());
    }
    EXPECT_EQ(int(m_log.Errors().size()), c.errorsAfterDraws);
    // Hiding must not make the view forget its failed attempts: shown again, it gives no snapshot
    // and the error count stays where it was.
    slot.Hide();
    slot.Show(true);
    EXPECT_FALSE(slot.EnsureSnapshot());
    EXPECT_EQ(int(m_log.Errors().size()), c.errorsAfterDraws) << "no password is tried again";
  }

  // A document that does not load gives no title; the picture still shows.
  TBytes garbledDocument = whole;
  // Bytes 60 to 199 lie behind the header and inside the document, and the XOR changes each of
  // them. The container still opens and the snapshot after the document is untouched, so just the
  // title is lost.
  for (size_t i = 60; i < 200; ++i) {
    garbledDocument[i] ^= 0x5A;
  }
  WriteFileBytes(SavegameDir() + "/savegame00.dat", garbledDocument);
  TSavegameSlotView garbled(false, 0, 32, 24);
  garbled.Show(true);
  EXPECT_EQ(garbled.GetTitle(), "");
  EXPECT_TRUE(m_log.Contains("The title of the savegame '" + SavegameDir() + "/savegame00.dat' could not be read."));
  EXPECT_TRUE(garbled.EnsureSnapshot());

  WriteFileBytes(SavegameDir() + "/savegame00.dat", whole);
  // A new view on the restored file reads title and snapshot again, so the earlier failures are
  // tied to the views that met them and not to the file's path.
  TSavegameSlotView slot(false, 0, 32, 24);
  slot.Show(true);
  EXPECT_EQ(slot.GetTitle(), "Whole");
  EXPECT_TRUE(slot.EnsureSnapshot());

  EXPECT_EQ(std::rand(), expectedRandom) << "reading titles leaves the game's random sequence alone";
  EXPECT_EQ(TTText::GetCurrentLanguageId(), language);
}
