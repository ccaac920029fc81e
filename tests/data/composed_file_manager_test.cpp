/*
 * Packs small containers into temporary directories, registers them with TComposedFileManager and
 * reads them back through path codes such as x.txt#c#001#00000#, so that writing, naming, lookup
 * and reading are exercised together. A packed entry holds its container's tag and its own number,
 * so the text that comes back shows which container and entry answered. The manager is used
 * through static methods and keeps its containers between calls and between tests. A test
 * therefore opens the main or savegame container it needs first, and registers side containers
 * after the main one.
 */
#include "data/composed_file_manager.h"

#include "data/composed_file.h"
#include "data/file.h"
#include "data/memory_buffer.h"
#include "platform/game_path.h"
#include "support/container_bytes.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Writes a container of the given kind and index whose entry i holds the
// text "<tag>:<i>"; returns the file written.
std::string WriteContainer(const TTempDir& dir, const std::string& name, int kind, int index, const wxString& password,
                           const std::string& tag, int entries) {
  TComposedFile built;
  built.Init(index, kind, true);
  // Holding pointers keeps a buffer's address fixed while the vector grows, and all buffers
  // outlive the call to Write.
  std::vector<std::unique_ptr<TMemoryBuffer>> buffers;
  for (int i = 0; i < entries; ++i) {
    buffers.push_back(std::make_unique<TMemoryBuffer>());
    *buffers.back() << wxString::Format("%s:%d", tag, i);
    wxFileName code;
    // Flags 0 store the text unchanged, which lets ReadThroughManager return the raw bytes. The
    // entries share one name, so the number alone tells them apart.
    built.AddBuffer(*buffers.back(), wxFileName("entry.txt"), code, 0);
  }
  // A numbered side container gets its index appended on the disk: two.qc with index 1 becomes
  // two.qc001. The returned name stays two.qc, which is the form InitContainers takes for a whole
  // series.
  EXPECT_TRUE(built.Write(wxFileName(dir.File(name)), password));
  return dir.File(name);
}

// The text of the entry a path code names, read through the manager.
std::string ReadThroughManager(const std::string& pathCode) {
  TFile file;
  if (!TComposedFileManager::Open(file, wxFileName(pathCode))) {
    return "<none>";
  }
  TMemoryBuffer buffer;
  file.ReadToBuffer(buffer, 0);
  return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

const wxString kPassword = "GAME2024";

// Has to run before InitContainers, which registers nothing unless the main container is open. The
// function returns void because ASSERT_TRUE needs that; a failure leaves this helper but not the
// calling test.
void OpenMainContainer(const TTempDir& dir) {
  std::string main = WriteContainer(dir, "game.nar", kContainerMain, -1, kPassword, "main", 3);
  ASSERT_TRUE(TComposedFileManager::InitMainContainer(wxFileName(main), kPassword));
}

}  // namespace

// A path code ends in a kind letter, three characters of container index and five digits of entry
// index, each closed by '#'. The index -1 is spelled "-01", so "-1" is refused for its length, and
// 1000 or 100000 for being one digit too long. The letter is case sensitive, and signs, blanks or
// hex digits do not pass as digits.
TEST(PathCode, ParsesKindContainerAndEntry) {
  // The three numbers are compared just for codes that parse; in the other rows they are fillers.
  struct Case {
    const char* name;
    bool parses;
    int kind;
    int container;
    int entry;
  } cases[] = {
      {"a.png#q#-01#00003#", true, 0, -1, 3},
      {"pictures/a.png#q#-01#00003#", true, 0, -1, 3},
      {"dir/readme.#s#002#00010#", true, 1, 2, 10},
      {"ntp_savedata.xml#g#-01#00000#", true, 4, -1, 0},
      {"intro.avi#m#007#00000#", true, 3, 7, 0},
      {"x.ogg#c#999#99999#", true, 2, 999, 99999},
      {"x.ogg#i#000#00001#", true, 5, 0, 1},
      {"x.ogg#o#-01#00001#", true, 6, -1, 1},
      {"a.png#x#-01#00003#", false, 0, 0, 0},
      {"a.png#Q#-01#00003#", false, 0, 0, 0},
      {"a.png#q#-1#00003#", false, 0, 0, 0},
      {"a.png#s#1000#00003#", false, 0, 0, 0},
      {"a.png#q#-01#100000#", false, 0, 0, 0},
      {"a.png#q#0 1#00003#", false, 0, 0, 0},
      {"a.png#q#-01#0000a#", false, 0, 0, 0},
      {"a.png#q#-01#+0003#", false, 0, 0, 0},
      {"a.png#q#-01#00003", false, 0, 0, 0},
      {"a.png", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TPathCode parsed;
    EXPECT_EQ(TComposedFileManager::ParsePathCode(wxFileName(c.name), parsed), c.parses) << c.name;
    if (c.parses) {
      EXPECT_EQ(parsed.kind, c.kind) << c.name;
      EXPECT_EQ(parsed.containerIndex, c.container) << c.name;
      EXPECT_EQ(parsed.entryIndex, c.entry) << c.name;
    }
  }
}

// The number of registered containers of a kind decides how an index is read. With one side
// container the file has no suffix, and both -1 and 0 lead to it; with two, 0 and 1 pick a file
// and -1 picks none.
TEST(ComposedFileManager, GetContainerWithOneAndSeveralSideContainers) {
  TTempDir dir;
  OpenMainContainer(dir);
  EXPECT_TRUE(TComposedFileManager::IsPackedGame());
  EXPECT_EQ(TComposedFileManager::GetMainContainer().GetEntryCount(), 3);
  WriteContainer(dir, "one.qs", kContainerSideS, -1, kPassword, "s", 2);
  WriteContainer(dir, "two.qc", kContainerSideC, 0, kPassword, "c0", 2);
  WriteContainer(dir, "two.qc", kContainerSideC, 1, kPassword, "c1", 2);
  WriteContainer(dir, "only.qo", kContainerSideO, -1, kPassword, "o", 1);
  // After the password come pairs of count and path, in the order o, s, c, i, video. A count of 1
  // opens the path as it stands, a count of 2 opens two.qc000 and two.qc001.
  TComposedFileManager::InitContainers(kPassword, 1, wxFileName(dir.File("only.qo")), 1, wxFileName(dir.File("one.qs")),
                                       2, wxFileName(dir.File("two.qc")), 0, wxFileName(), 1,
                                       wxFileName(dir.File("videos/film.avi")));

  // The rows for kind o and for video show two exceptions: a single o container answers even to
  // index 4, and registered videos yield no container, because they are separate files. Kind 9
  // does not exist.
  struct Case {
    int kind;
    int index;
    const char* firstEntry;  // null: no container
  } cases[] = {
      {kContainerMain, -1, "main:0"}, {kContainerSideS, -1, "s:0"},   {kContainerSideS, 0, "s:0"},
      {kContainerSideS, 1, nullptr},  {kContainerSideC, -1, nullptr}, {kContainerSideC, 0, "c0:0"},
      {kContainerSideC, 1, "c1:0"},   {kContainerSideC, 2, nullptr},  {kContainerSideI, -1, nullptr},
      {kContainerSideO, 4, "o:0"},    {kContainerVideo, 0, nullptr},  {9, -1, nullptr},
  };
  TLogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", index " << c.index);
    TPathCode code;
    code.kind = c.kind;
    code.containerIndex = c.index;
    code.entryIndex = 0;
    TComposedFile* container = TComposedFileManager::GetContainer(code);
    EXPECT_EQ(container != nullptr, c.firstEntry != nullptr);
    // The same lookup is repeated in text form. "%03d" turns -1 into "-01" and 4 into "004",
    // exactly the three characters a path code needs.
    std::string pathCode =
        wxString::Format("x.txt#%c#%03d#00000#", GetContainerKindLetter(c.kind), c.index).ToStdString();
    EXPECT_EQ(ReadThroughManager(pathCode), c.firstEntry != nullptr ? c.firstEntry : "<none>");
  }
  EXPECT_EQ(ReadThroughManager("x.txt#c#001#00001#"), "c1:1");
  // Each c container holds entries 0 and 1, so 2 is the first number past the end.
  EXPECT_EQ(ReadThroughManager("x.txt#c#001#00002#"), "<none>");

  // Freeing drops the side containers but leaves the main container open, as the second read
  // shows.
  TComposedFileManager::FreeContainers();
  EXPECT_EQ(ReadThroughManager("x.txt#s#-01#00000#"), "<none>");
  EXPECT_EQ(ReadThroughManager("x.txt#q#-01#00002#"), "main:2");
}

// Three characters can address the indexes 0 to 999, so 1000 containers of a kind are the most
// that could be reached.
TEST(ComposedFileManager, SideContainerCountsAreBoundedToWhatPathCodesAddress) {
  TTempDir dir;
  OpenMainContainer(dir);
  for (int i = 0; i < 3; ++i) {
    WriteContainer(dir, "many.qi", kContainerSideI, i, kPassword, "i" + std::to_string(i), 1);
  }
  TLogCapture log;
  // -1 is the start value of every count: like any count below 1 it means
  // "no container" and is not worth a word; only a count past 999 is.
  TComposedFileManager::InitContainers(kPassword, -1, wxFileName(), -4, wxFileName(dir.File("none.qs")), -1,
                                       wxFileName(dir.File("none.qc")), 5000, wxFileName(dir.File("many.qi")), -1,
                                       wxFileName());
  EXPECT_EQ(log.Warnings(), (std::vector<std::string>{
                                "Container count 5000 of kind 'i' is outside 0 to 1000; 1000 are used.",
                            }));
  // Cutting 5000 down to 1000 leaves the containers that do exist readable.
  EXPECT_EQ(ReadThroughManager("x.txt#i#002#00000#"), "i2:0");
  // The fields are filled in the order entry, container, kind. Only many.qi000 to many.qi002 were
  // written, yet the last slot has a container object with the path it would be read from, so a
  // non-null result does not prove that the file exists.
  TPathCode code{0, 999, kContainerSideI};
  EXPECT_NE(TComposedFileManager::GetContainer(code), nullptr);
  EXPECT_EQ(TComposedFileManager::GetContainer(code)->GetPath().GetFullName(), "many.qi999");
  // With more than one container registered, -1 names none of them.
  code.containerIndex = -1;
  EXPECT_EQ(TComposedFileManager::GetContainer(code), nullptr);
}

TEST(ComposedFileManager, PlainProjectRegistersNoContainers) {
  TTempDir dir;
  std::ofstream(dir.File("game.ned")) << "<?xml version=\"1.0\"?>";
  WriteContainer(dir, "one.qs", kContainerSideS, -1, kPassword, "s", 1);
  TLogCapture log;
  // An XML project is a normal way to start a game: the call returns false and the manager reports
  // an unpacked game.
  EXPECT_FALSE(TComposedFileManager::InitMainContainer(wxFileName(dir.File("game.ned")), kPassword));
  EXPECT_FALSE(TComposedFileManager::IsPackedGame());
  TComposedFileManager::InitContainers(kPassword, 0, wxFileName(), 1, wxFileName(dir.File("one.qs")), 0, wxFileName(),
                                       0, wxFileName(), 0, wxFileName());
  EXPECT_EQ(ReadThroughManager("x.txt#s#-01#00000#"), "<none>");
  // The answer depends on what is in the file; a missing file counts as no container.
  EXPECT_FALSE(TComposedFileManager::IsComposedFile(wxFileName(dir.File("game.ned"))));
  EXPECT_FALSE(TComposedFileManager::IsComposedFile(wxFileName(dir.File("missing.nar"))));
  EXPECT_TRUE(TComposedFileManager::IsComposedFile(wxFileName(dir.File("one.qs"))));
}

TEST(ComposedFileManager, OpenReadsEntriesAndDiskFiles) {
  TTempDir dir;
  std::string save = WriteContainer(dir, "save.dat", kContainerSavegame, -1, "SAVEPW", "g", 2);
  // The savegame container has its own password and is opened without any main container being set
  // up here.
  ASSERT_TRUE(TComposedFileManager::OpenSavegameContainer(wxFileName(save), "SAVEPW"));
  std::ofstream(dir.File("plain.txt")) << "disk";

  TFile file;
  // The part before the first '#' does not take part in the lookup: the entry was packed as
  // entry.txt and is found by kind and number. The requested name is still kept in full in the
  // file object.
  ASSERT_TRUE(TComposedFileManager::Open(file, wxFileName("pics/ntp_savepic1.png#g#-01#00001#")));
  EXPECT_EQ(file.GetRequestedName().GetFullPath(), "pics/ntp_savepic1.png#g#-01#00001#");
  EXPECT_EQ(file.GetPassword(), "SAVEPW");
  // Puts leftover flags into the object, so that the next Open has something to reset. Flags
  // surviving from an entry would make a reader decode a plain disk file.
  file.SetFlags(0x12);
  ASSERT_TRUE(TComposedFileManager::Open(file, wxFileName(dir.File("plain.txt"))));
  EXPECT_EQ(file.GetFlags(), 0u) << "a disk file carries no entry flags";
  EXPECT_EQ(file.GetRequestedName().GetFullPath(), dir.File("plain.txt"));
  EXPECT_EQ(ReadThroughManager(dir.File("plain.txt")), "disk");

  TLogCapture log;
  EXPECT_FALSE(TComposedFileManager::Open(file, wxFileName("a.png#s#004#00000#")));
  // The savegame has the entries 0 and 1, so this fails on the entry, while the line before fails
  // on the container.
  EXPECT_FALSE(TComposedFileManager::Open(file, wxFileName("a.png#g#-01#00002#")));
  EXPECT_TRUE(log.GetEntries().empty()) << "a path code without its container fails silently";
}

TEST(ComposedFileManager, LoadMemoryFileFromEntriesAndDiskFiles) {
  TTempDir dir;
  std::string save = WriteContainer(dir, "save.dat", kContainerSavegame, -1, "", "g", 1);
  ASSERT_TRUE(TComposedFileManager::OpenSavegameContainer(wxFileName(save), ""));
  TBytes sound = MakeBytes(100000, 13);
  WriteFileBytes(dir.File("sound.ogg"), sound);
  WriteFileBytes(dir.File("huge.ogg"), {});
  // Growing an empty file gives it a length of 16 * 1024 * 1024 = 16777216 without writing that
  // much data. The load is refused because of this length.
  std::filesystem::resize_file(dir.File("huge.ogg"), 16 * 1024 * 1024);

  TMemoryFile memory;
  ASSERT_TRUE(TComposedFileManager::LoadMemoryFile(memory, wxFileName("a.ogg#g#-01#00000#")));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(memory.GetBuffer()), memory.GetLength()), "g:0");
  // The same object is loaded again without being released by hand, so the second load has to
  // replace the first buffer and its length.
  ASSERT_TRUE(TComposedFileManager::LoadMemoryFile(memory, wxFileName(dir.File("sound.ogg"))));
  EXPECT_EQ(TBytes(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength()), sound);

  TLogCapture log;
  EXPECT_FALSE(TComposedFileManager::LoadMemoryFile(memory, wxFileName(dir.File("huge.ogg"))));
  // A failed load also drops the earlier content: the 100000 bytes of sound.ogg are no longer
  // reported.
  EXPECT_EQ(memory.GetLength(), 0u);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Memory for memory file '" + dir.File("huge.ogg") +
                                                   "' with length 16777216 could not be reserved"});
  // Clearing between the steps keeps a message of one failure from satisfying the check of the
  // next.
  log.Clear();
  EXPECT_FALSE(TComposedFileManager::LoadMemoryFile(memory, wxFileName(dir.File("gone.ogg"))));
  EXPECT_TRUE(log.Contains("Could not open file '" + dir.File("gone.ogg") + "'"));
  log.Clear();
  // A missing disk file is an error worth logging, an unresolved path code is not.
  EXPECT_FALSE(TComposedFileManager::LoadMemoryFile(memory, wxFileName("a.ogg#s#000#00000#")));
  EXPECT_TRUE(log.GetEntries().empty());
}

TEST(ComposedFileManager, TemporaryFilesLiveInAPrivateDirectory) {
  TTempDir dir;
  std::string save = WriteContainer(dir, "save.dat", kContainerSavegame, -1, "pw", "video", 1);
  ASSERT_TRUE(TComposedFileManager::OpenSavegameContainer(wxFileName(save), "pw"));

  wxFileName extracted;
  ASSERT_TRUE(
      TComposedFileManager::ExtractToTempFile(wxFileName("clip.avi#g#-01#00000#"), wxFileName("eqv.vid"), extracted));
  EXPECT_EQ(extracted.GetFullName(), "eqv.vid");
  std::string path = extracted.GetFullPath().ToStdString();
  // The extracted file holds exactly the seven bytes of "video:0", with no terminator.
  EXPECT_EQ(ReadFileBytes(path), (TBytes{'v', 'i', 'd', 'e', 'o', ':', '0'}));
  struct stat info;
  ASSERT_EQ(stat(extracted.GetPath().fn_str(), &info), 0);
  // The mask removes the file type bits; what remains must give access to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(extracted.GetPath(), MakeTempFileName("ntp_savepic3", "png").GetPath()) << "one directory per process";
  EXPECT_NE(extracted.GetPath(), wxFileName::GetTempDir());

  // Letter m names a video file outside any container, so there is nothing to extract.
  EXPECT_FALSE(
      TComposedFileManager::ExtractToTempFile(wxFileName("clip.avi#m#000#00000#"), wxFileName("eqv.vid"), extracted));
  DeleteTempFiles();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ComposedFileManager, PrivateTemporaryDirectoryIsRemovedAtExit) {
  // The child is a fresh process (a forked one shares this process's
  // directory and leaves it to its maker). It re-runs this test, so only the
  // first run makes the note file, and the child finds it through the
  // environment.
  std::optional<TTempDir> dir;
  // The first run finds no variable, makes the directory and exports the note's path. The child
  // inherits the variable, skips this block and leaves its own dir empty, so the note's directory
  // belongs to the parent.
  if (getenv("NAR_TEST_TEMPDIR_NOTE") == nullptr) {
    dir.emplace();
    setenv("NAR_TEST_TEMPDIR_NOTE", dir->File("tempdir.txt").c_str(), 1);
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child alone. Its streams are temporaries that are flushed and closed at
  // the end of their statements, and std::exit runs the exit handlers and static destructors that
  // the clean-up depends on; _exit would skip them.
  EXPECT_EXIT(
      {
        wxFileName name = MakeTempFileName("ntp_savepic1", "png");
        std::ofstream(name.GetFullPath().ToStdString()) << "snapshot";
        std::ofstream(getenv("NAR_TEST_TEMPDIR_NOTE")) << name.GetPath();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  // Without this, a repeated run in the same process would take itself for the child and use an
  // empty dir.
  unsetenv("NAR_TEST_TEMPDIR_NOTE");
  std::string tempDir;
  std::ifstream(dir->File("tempdir.txt")) >> tempDir;
  // An empty name does not exist either, so the last check would pass without proving anything.
  ASSERT_FALSE(tempDir.empty());
  EXPECT_FALSE(std::filesystem::exists(tempDir));
}

// A video path is built, not looked up: the extension of the registered path gives way to .qv and
// the three-digit index. No video file exists here, and index 7 is accepted although the count is
// 1.
TEST(ComposedFileManager, VideoPathCodesNameNumberedFiles) {
  TTempDir dir;
  OpenMainContainer(dir);
  TComposedFileManager::InitContainers(kPassword, 0, wxFileName(), 0, wxFileName(), 0, wxFileName(), 0, wxFileName(), 1,
                                       wxFileName("videos/film.avi"));
  wxFileName path("unchanged");
  ASSERT_TRUE(TComposedFileManager::GetVideoFileName(wxFileName("intro.avi#m#007#00000#"), path));
  EXPECT_EQ(path.GetFullPath(), "videos/film.qv007");
  path = wxFileName("unchanged");
  // The index -1, another kind's letter and a name without a code are all refused, and the output
  // argument keeps its old value.
  EXPECT_FALSE(TComposedFileManager::GetVideoFileName(wxFileName("intro.avi#m#-01#00000#"), path));
  EXPECT_FALSE(TComposedFileManager::GetVideoFileName(wxFileName("intro.avi#q#007#00000#"), path));
  EXPECT_FALSE(TComposedFileManager::GetVideoFileName(wxFileName("intro.avi"), path));
  EXPECT_EQ(path.GetFullPath(), "unchanged");
}

TEST(ScrambleFileStart, ScramblesTheFirst300BytesAndUndoesItself) {
  TTempDir dir;
  TBytes bytes = MakeBytes(1000, 14);
  TBytes shortBytes = MakeBytes(40, 15);
  WriteFileBytes(dir.File("film.qv000"), bytes);
  WriteFileBytes(dir.File("short.qv001"), shortBytes);
  WriteFileBytes(dir.File("empty.qv002"), {});

  ASSERT_TRUE(ScrambleFileStart(wxFileName(dir.File("film.qv000")), "VIDEOPW"));
  TBytes scrambled = ReadFileBytes(dir.File("film.qv000"));
  std::string key = ScrambleKey("VIDEOPW");
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The 16-byte key repeats, so the last scrambled byte, 299, uses key[299 % 16] = key[11]. From
    // byte 300 on the file must be unchanged.
    ASSERT_EQ(scrambled[i], i < 300 ? uint8_t(bytes[i] ^ key[i % 16]) : bytes[i]) << i;
  }
  // XOR with the same key restores the bytes, so one function serves both directions; calling it
  // twice by mistake would undo the work.
  ASSERT_TRUE(ScrambleFileStart(wxFileName(dir.File("film.qv000")), "VIDEOPW"));
  EXPECT_EQ(ReadFileBytes(dir.File("film.qv000")), bytes);

  // A file shorter than 300 bytes is scrambled as far as it goes and keeps its length. An empty
  // one gives false.
  ASSERT_TRUE(ScrambleFileStart(wxFileName(dir.File("short.qv001")), "VIDEOPW"));
  EXPECT_EQ(ReadFileBytes(dir.File("short.qv001")).size(), 40u);
  EXPECT_NE(ReadFileBytes(dir.File("short.qv001")), shortBytes);
  EXPECT_FALSE(ScrambleFileStart(wxFileName(dir.File("empty.qv002")), "VIDEOPW"));
  TLogCapture log;
  EXPECT_FALSE(ScrambleFileStart(wxFileName(dir.File("missing.qv003")), "VIDEOPW"));
}

TEST(ComposedFileManager, GameFilesAreFoundWhateverTheCaseOfTheirNames) {
  TTempDir dir;
  // A game as it came from a system whose file names ignore case: the
  // project names "game.nar", "game.qs" and "pictures/lamp.png".
  WriteContainer(dir, "Game.nar", kContainerMain, -1, kPassword, "main", 1);
  // The writer produces lower-case names, so the files are renamed afterwards. Both the base name
  // and the extension then differ from what the project asks for.
  for (int i = 0; i < 2; ++i) {
    WriteContainer(dir, "game.qs", kContainerSideS, i, kPassword, "s" + std::to_string(i), 1);
    std::filesystem::rename(dir.File("game.qs00" + std::to_string(i)), dir.File("Game.QS00" + std::to_string(i)));
  }
  std::filesystem::create_directory(dir.File("Pictures"));
  std::ofstream(dir.File("Pictures/Lamp.PNG")) << "lamp";

  TLogCapture log;
  ASSERT_TRUE(TComposedFileManager::InitMainContainer(wxFileName(dir.File("game.nar")), kPassword));
  TComposedFileManager::InitContainers(kPassword, 0, wxFileName(), 2, wxFileName(dir.File("game.qs")), 0, wxFileName(),
                                       0, wxFileName(), 0, wxFileName());
  // Finding a file under another spelling is not reported.
  EXPECT_TRUE(log.GetEntries().empty());
  EXPECT_EQ(ReadThroughManager("x.txt#q#-01#00000#"), "main:0");
  EXPECT_EQ(ReadThroughManager("x.txt#s#001#00000#"), "s1:0");
  // Here the directory and the file name both differ in case.
  EXPECT_EQ(ReadThroughManager(dir.File("pictures/lamp.png")), "lamp");
  TFile file;
  ASSERT_TRUE(file.Open(wxFileName(dir.File("PICTURES/LAMP.png"))));
  EXPECT_EQ(file.GetFileName().GetFullPath(), dir.File("Pictures/Lamp.PNG")) << "the file on the disk";

  // What the player writes keeps the exact name it was given.
  TFile written;
  // Creating does not look for another spelling: Game.QS000 stays, and an empty game.qs000 appears
  // beside it. This needs a file system that tells the two names apart.
  ASSERT_TRUE(written.Create(wxFileName(dir.File("game.qs000"))));
  ASSERT_TRUE(written.Close());
  EXPECT_TRUE(std::filesystem::exists(dir.File("Game.QS000")));
  EXPECT_EQ(std::filesystem::file_size(dir.File("game.qs000")), 0u);
  // Both settings outlive the test, so they are reset for the tests that follow.
  TComposedFileManager::FreeContainers();
  SetGameDirectory(wxString());
}
