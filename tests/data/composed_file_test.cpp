/*
 * Checks the container format itself by building files with TComposedFile and comparing bytes,
 * directory entries and log messages after reading them back. A built container goes through Init,
 * then AddFile or AddBuffer, then Write; a reading one goes through Open and then the entry calls.
 * The layout relied on is 8 bytes of magic and count, 16 bytes per entry, 6 bytes of markers and
 * then the data. Forged headers come from MakeContainerBytes, and DecodeEntry undoes the entry
 * flags, since OpenEntry hands out the bytes as they are stored.
 */
#include "data/composed_file.h"

#include "data/composed_file_manager.h"
#include "data/file.h"
#include "data/memory_buffer.h"
#include "support/container_bytes.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Returns an entry's bytes without undoing any flag, so they can be compared with the format or
// passed to DecodeEntry.
TBytes ReadStored(const TComposedFile& container, int index) {
  TFile file;
  EXPECT_TRUE(container.OpenEntry(file, wxFileName("x"), index));
  // A negative window length becomes 0; cast to size_t as it is, it would ask for an enormous
  // vector.
  TBytes stored(size_t(std::max<int64_t>(file.GetWindowLength(), 0)));
  EXPECT_EQ(file.Read(stored.data(), stored.size()), stored.size());
  return stored;
}

// Writes a savegame of one entry of the given size while the process may not
// write past limit bytes into any file: the disk is "full". A buffer entry
// takes the flags 0x01 and 0x02; other flags need a file entry, whose source
// is written before the limit is set.
bool WriteWithFileSizeLimit(const std::string& path, const std::string& source, size_t size, rlim_t limit,
                            uint32_t flags) {
  // Meant for a child process, since the lowered limit stays in force for the rest of the process.
  // The result is that of Write, so false is the outcome hoped for.
  TBytes bytes = MakeBytes(size, 11);
  TMemoryBuffer buffer;
  TComposedFile built;
  built.Init(-1, kContainerSavegame, true);
  wxFileName code;
  // Flags 0x00 and 0x02 take the buffer route, 0x10 and 0x12 contain a bit outside the mask and
  // take the file route.
  if ((flags & ~(kEntryFlagCompressed | kEntryFlagScrambled)) != 0) {
    WriteFileBytes(source, bytes);
    built.AddFile(wxFileName(source), code, flags, false);
  } else {
    buffer.Append(bytes.data(), uint32_t(bytes.size()));
    built.AddBuffer(buffer, wxFileName("ntp_savedata.xml"), code, flags);
  }
  // The default action of SIGXFSZ ends the process. Ignored, it lets the write past the limit fail
  // with an error that Write can handle.
  signal(SIGXFSZ, SIG_IGN);
  // Soft and hard limit are both lowered.
  rlimit fileSize{limit, limit};
  setrlimit(RLIMIT_FSIZE, &fileSize);
  return built.Write(wxFileName(path), "pw");
}

// Counts whatever lies directly in the directory, so a leftover file shows up whatever its name
// is.
size_t FileCount(const std::string& dir) { return size_t(std::distance(std::filesystem::directory_iterator(dir), {})); }

}  // namespace

TEST(ComposedFile, EmptyContainerIsFourteenBytes) {
  TTempDir dir;
  // Run once without and once with a password, because an empty password leaves the markers
  // readable.
  for (const wxString password : {"", "QX7"}) {
    std::string path = dir.File("empty.dat");
    TComposedFile built;
    built.Init(-1, kContainerSavegame, true);
    ASSERT_TRUE(built.Write(wxFileName(path), password));
    TBytes expected = {'N', 'A', 'R', '3', 0, 0, 0, 0, 'H', 'D', 'R', 'E', 'N', 'D'};
    if (!password.empty()) {
      std::string key = ScrambleKey(password);
      // Magic and count stay plain; scrambling starts at byte 8, with the key starting at its own
      // byte 0. The six marker bytes therefore meet key[0] to key[5].
      for (size_t i = 0; i < 6; ++i) expected[8 + i] ^= uint8_t(key[i]);
    }
    EXPECT_EQ(ReadFileBytes(path), expected);

    TComposedFile read;
    ASSERT_TRUE(read.Open(wxFileName(path), password, -1));
    EXPECT_EQ(read.GetEntryCount(), 0);
    TFile file;
    // With no entries, even index 0 is out of range.
    EXPECT_FALSE(read.OpenEntry(file, wxFileName("a.png#g#-01#00000#"), 0));
  }
}

// Mixes file and buffer entries with the flags alone and combined, so that one entry's size or
// encoding could disturb the offsets of the later ones. An entry of 0 bytes sits in the middle for
// the same reason.
TEST(ComposedFile, RoundTripOfManyEntriesWithEveryFlag) {
  TTempDir dir;
  const wxString password = "K9WQ2PLM";
  struct Source {
    const char* name;  // a file entry, or a buffer entry when buffer is set
    size_t size;
    uint32_t flags;
    bool buffer;
  } sources[] = {
      {"plain.bin", 3000, 0x00, false},     {"packed.xml", 90000, 0x01, false},
      {"secret.txt", 1000, 0x02, false},    {"both.xml", 50000, 0x03, false},
      {"start.ogg", 2000, 0x04, false},     {"hero.png", 500, 0x08, false},
      {"chunks.xml", 2500000, 0x10, false}, {"project.xml", 3000000, 0x12, false},
      {"empty.bin", 0, 0x00, false},        {"state.xml", 4000, 0x02, true},
      {"note.txt", 700, 0x00, true},        {"packed_state.xml", 20000, 0x03, true},
  };
  const int count = int(std::size(sources));

  std::vector<TBytes> contents;
  // The container works on these buffers during Write, so they must keep their addresses and live
  // until it returns.
  std::vector<std::unique_ptr<TMemoryBuffer>> buffers;
  TComposedFile built;
  built.Init(-1, kContainerSavegame, true);
  for (int i = 0; i < count; ++i) {
    const Source& s = sources[i];
    // The entry with flag 0x08 needs a real PNG start. The others are generated from their index,
    // so that swapped entries do not compare equal.
    TBytes bytes = std::string(s.name) == "hero.png" ? MakePNGBytes(640, 480, s.size) : MakeBytes(s.size, i);
    contents.push_back(bytes);
    wxFileName pathCode;
    if (s.buffer) {
      buffers.push_back(std::make_unique<TMemoryBuffer>());
      buffers.back()->Append(bytes.data(), uint32_t(bytes.size()));
      ASSERT_TRUE(built.AddBuffer(*buffers.back(), wxFileName(dir.File(s.name)), pathCode, s.flags));
    } else {
      WriteFileBytes(dir.File(s.name), bytes);
      ASSERT_TRUE(built.AddFile(wxFileName(dir.File(s.name)), pathCode, s.flags, false));
    }
    wxString ext = wxFileName(s.name).GetExt();
    // The code carries the entry's position in order of adding: hero.png is sixth and becomes
    // hero.png#g#-01#00005#. The directory of the source is not part of it.
    EXPECT_EQ(pathCode.GetFullName(), wxString::Format("%s.%s#g#-01#%05d#", wxFileName(s.name).GetName(), ext, i));
  }
  ASSERT_TRUE(built.Write(wxFileName(dir.File("all.dat")), password));
  // buffers[0] belongs to state.xml, source 9, and buffers[1] to note.txt, source 10. After Write
  // a scrambled buffer no longer holds its original text, so a caller that still needs it must
  // keep a copy; an unflagged buffer is left alone.
  EXPECT_NE(*buffers[0]->GetData(), contents[9][0]) << "a 0x02 buffer is scrambled in place";
  EXPECT_EQ(TBytes(buffers[1]->GetData(), buffers[1]->GetData() + 700), contents[10]);

  TComposedFile read;
  ASSERT_TRUE(read.Open(wxFileName(dir.File("all.dat")), password, -1));
  ASSERT_EQ(read.GetEntryCount(), count);
  // Twelve entries give 8 + 16 * 12 + 6 = 206 as the offset of the first data byte. Offsets read
  // back count from the start of the file.
  uint64_t expectedOffset = 8 + 16 * count + 6;
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(sources[i].name);
    const TComposedFileEntry* entry = read.GetEntry(i);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->offset, expectedOffset);
    EXPECT_EQ(entry->flags, sources[i].flags);
    EXPECT_EQ(entry->originalSize, contents[i].size());
    // Entries follow each other without gaps, so the next offset is the sum of the stored sizes,
    // which for packed entries differ from the original sizes.
    expectedOffset += entry->storedSize;

    TFile file;
    // The same name is passed for each i although its code says entry 5. The index argument
    // selects the entry, and the name is just remembered.
    ASSERT_TRUE(read.OpenEntry(file, wxFileName("pictures/hero.png#g#-01#00005#"), i));
    EXPECT_EQ(file.GetFlags(), sources[i].flags);
    EXPECT_EQ(file.GetOriginalSize(), contents[i].size());
    EXPECT_EQ(file.GetPassword(), password);
    EXPECT_EQ(file.GetRequestedName().GetFullName(), "hero.png#g#-01#00005#");

    TBytes stored = ReadStored(read, i);
    ASSERT_EQ(stored.size(), entry->storedSize);
    if (sources[i].flags == 0) {
      EXPECT_EQ(stored, contents[i]);
    }
    TBytes decoded;
    // The name "hero" matters for flag 0x08 alone, whose key is made from the file name; the
    // password serves the other scrambled entries.
    ASSERT_TRUE(DecodeEntry(stored, sources[i].flags, password, entry->originalSize, "hero", decoded));
    EXPECT_EQ(decoded, contents[i]);
  }
  // The last entry ends where the file ends, so nothing is written after the data.
  EXPECT_EQ(expectedOffset, std::filesystem::file_size(dir.File("all.dat")));
}

// Each kind of damage has one fixed message: a short file or wrong magic is no container at all,
// an impossible count stops before the directory is read, and a directory that does not end in its
// markers has an invalid header.
TEST(ComposedFile, DamagedHeadersAreRefusedWithTheirMessages) {
  TTempDir dir;
  const wxString password = "PW1";
  struct Case {
    const char* what;
    TBytes bytes;
    const char* message;  // %s stands for the container's path
  };
  // A valid empty container, from which the loop below makes four broken ones.
  TBytes wrongMagic = MakeContainerBytes(0, {}, password);
  // 100000 is one more than the five digits of a path code can address. 0x80000001 would be
  // negative as a signed int and slip under a plain upper bound. In the cut-short case the count
  // says 2 while one entry follows.
  std::vector<Case> cases = {
      {"short file", {'N', 'A', 'R', '3', 0}, "The file %s is not a composed file."},
      {"count above the limit", MakeContainerBytes(100000, {}, password),
       "Failed to initialize the composed file '%s'."},
      {"count with the top bit", MakeContainerBytes(0x80000001, {}, password),
       "Failed to initialize the composed file '%s'."},
      {"directory cut short", MakeContainerBytes(2, {{0, 0, 0, 0}}, password),
       "Failed to initialize the composed file '%s'. Invalid header."},
      {"wrong password", MakeContainerBytes(1, {{0, 0, 0, 0}}, "OTHER"),
       "Failed to initialize the composed file '%s'. Invalid header."},
      {"missing END", MakeContainerBytes(1, {{0, 0, 0, 0}}, password, {}, "EMD"),
       "Failed to initialize the composed file '%s'. Invalid header."},
  };
  // Changes one magic byte at a time, 'N' to 'n' for example, so that a comparison that skips a
  // byte would be noticed.
  for (size_t i = 0; i < 4; ++i) {
    TBytes bytes = wrongMagic;
    bytes[i] ^= 0x20;
    cases.push_back({"wrong magic", bytes, "The file %s is not a composed file."});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.File("broken.qs");
    WriteFileBytes(path, c.bytes);
    TLogCapture log;
    TComposedFile container;
    EXPECT_FALSE(container.Open(wxFileName(path), password, -1));
    // A refused container reports no entries, so nothing from the damaged directory can be used.
    EXPECT_EQ(container.GetEntryCount(), 0);
    // Comparing the whole list also proves that a failure is reported once.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{wxString::Format(c.message, path).ToStdString()});
  }

  TLogCapture log;
  TComposedFile missing;
  EXPECT_FALSE(missing.Open(wxFileName(dir.File("missing.nar")), password, -1));
  EXPECT_TRUE(log.Contains("Failed to initialize the composed file '" + dir.File("missing.nar") + "'."));
}

TEST(ComposedFile, EntriesReachingPastTheFileEndAreRefusedWithTheBytesMissing) {
  TTempDir dir;
  std::string path = dir.File("forged.qs");
  // The offsets in the table below count from the start of these 100 bytes.
  TBytes data = MakeBytes(100, 4);
  // A whole entry, one that claims almost 4 GiB from inside the data, one
  // that starts past the end, and an empty one at the very end.
  WriteFileBytes(
      path, MakeContainerBytes(4, {{0, 100, 100, 0}, {50, 0xFFFFFFF0, 0xFFFFFFF0, 0}, {400, 10, 10, 0}, {100, 0, 0, 0}},
                               "", data));
  TComposedFile container;
  // Opening succeeds although two entries are bad. Ranges are checked when an entry is used, which
  // keeps the intact entries reachable.
  ASSERT_TRUE(container.Open(wxFileName(path), "", -1));
  // The second entry starts at 50 and finds 50 bytes, so 4294967280 - 50 = 4294967230 are missing.
  // The third starts past the end and lacks all its 10. The fourth starts at 100, exactly the end,
  // and needs nothing.
  const uint64_t missing[] = {0, 0xFFFFFFF0 - 50, 10, 0};
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(container.GetMissingBytes(index), missing[index]);
    const std::vector<std::string> expected =
        missing[index] == 0
            ? std::vector<std::string>{}
            : std::vector<std::string>{wxString::Format("Entry %d of the composed file '%s' lacks %llu of its %u "
                                                        "bytes: the file ends before it.",
                                                        index, path, static_cast<unsigned long long>(missing[index]),
                                                        container.GetEntry(index)->storedSize)
                                           .ToStdString()};
    TLogCapture log;
    TMemoryFile memory;
    // ReadEntry, OpenEntry and ExtractEntry have to refuse the same entries with the same message;
    // the log is cleared between them so that each one is seen to report for itself.
    EXPECT_EQ(container.ReadEntry(memory, wxFileName("a.ogg"), index), missing[index] == 0);
    EXPECT_EQ(log.Errors(), expected);
    if (missing[index] != 0) {
      EXPECT_EQ(memory.GetLength(), 0u) << "nothing is reserved for it";
    }
    log.Clear();
    TFile file;
    EXPECT_EQ(container.OpenEntry(file, wxFileName("a.ogg"), index), missing[index] == 0);
    EXPECT_EQ(log.Errors(), expected);
    log.Clear();
    wxFileName extracted;
    EXPECT_EQ(container.ExtractEntry(index, extracted, "entry", "bin"), missing[index] == 0);
    EXPECT_EQ(log.Errors(), expected);
  }
  TMemoryFile memory;
  EXPECT_FALSE(container.ReadEntry(memory, wxFileName("c.ogg"), 4));
  // An index past the last entry also gives 0 missing bytes. A result of 0 therefore does not say
  // that the entry exists, and ReadEntry has to check the index itself.
  EXPECT_EQ(container.GetMissingBytes(4), 0u);
}

// By default a source that cannot be read costs its own entry and no more. Write returns false,
// yet the new file is complete and in place, so false does not mean that nothing was written.
TEST(ComposedFile, MissingSourceIsListedEmptyAndLaterEntriesStayReadable) {
  TTempDir dir;
  TBytes first = MakeBytes(300, 5);
  TBytes last = MakeBytes(400, 6);
  WriteFileBytes(dir.File("a.txt"), first);
  WriteFileBytes(dir.File("b.txt"), MakeBytes(5000, 7));
  WriteFileBytes(dir.File("c.txt"), last);
  TComposedFile built;
  built.Init(-1, kContainerSavegame, true);
  wxFileName code;
  ASSERT_TRUE(built.AddFile(wxFileName(dir.File("a.txt")), code, 0x02, false));
  ASSERT_TRUE(built.AddFile(wxFileName(dir.File("b.txt")), code, 0x01, false));
  ASSERT_TRUE(built.AddFile(wxFileName(dir.File("c.txt")), code, 0x00, false));
  // Removed after AddFile has accepted it, so the failure happens while writing.
  std::filesystem::remove(dir.File("b.txt"));

  TLogCapture log;
  EXPECT_FALSE(built.Write(wxFileName(dir.File("save.dat")), "pw"));
  EXPECT_TRUE(log.Contains("Failed to paste file '" + dir.File("b.txt") + "' into composed file '" +
                           dir.File("save.dat") + "'."));

  TComposedFile read;
  ASSERT_TRUE(read.Open(wxFileName(dir.File("save.dat")), "pw", -1));
  ASSERT_EQ(read.GetEntryCount(), 3);
  // The lost entry keeps its place with both sizes 0. Dropping it would shift c.txt from 2 to 1
  // and break path codes already handed out.
  EXPECT_EQ(read.GetEntry(1)->storedSize, 0u);
  EXPECT_EQ(read.GetEntry(1)->originalSize, 0u);
  EXPECT_EQ(read.GetEntry(2)->originalSize, 400u);
  // The data of c.txt is found at its recorded offset, so the failed entry has not moved it.
  EXPECT_EQ(ReadStored(read, 2), last);
  TBytes decoded;
  ASSERT_TRUE(DecodeEntry(ReadStored(read, 0), 0x02, "pw", 300, "", decoded));
  EXPECT_EQ(decoded, first);
}

TEST(ComposedFile, AFailedEntryLeavesTheTargetAsItWasWhenAsked) {
  // The sources have a directory of their own, so FileCount sees the target and its possible
  // leftovers alone.
  TTempDir sources;
  WriteFileBytes(sources.File("a.txt"), MakeBytes(300, 5));
  WriteFileBytes(sources.File("b.txt"), MakeBytes(500, 7));
  // The old file stays byte for byte, and a target that did not exist is
  // not made; no new file is left beside it either way.
  for (bool oldFileExists : {true, false}) {
    SCOPED_TRACE(oldFileExists ? "over an old file" : "no old file");
    TTempDir dir;
    const std::string path = dir.File("savegame05.dat");
    const TBytes old = MakeBytes(77, 10);
    if (oldFileExists) {
      WriteFileBytes(path, old);
    }
    TComposedFile built;
    built.Init(-1, kContainerSavegame, true);
    wxFileName code;
    ASSERT_TRUE(built.AddFile(wxFileName(sources.File("a.txt")), code, 0x02, false));
    ASSERT_TRUE(built.AddFile(wxFileName(sources.File("b.txt")), code, 0x00, false));
    // Moved away instead of deleted, so that the second round can have it back. The first entry is
    // intact, which means the failure comes when part of the container has already been produced.
    std::filesystem::rename(sources.File("b.txt"), sources.File("gone.txt"));

    // With kKeepTarget one failed entry makes the whole write count as failed, in contrast to the
    // default, which stores it empty.
    EXPECT_FALSE(built.Write(wxFileName(path), "pw", TComposedFile::TEntryFailure::kKeepTarget));
    if (oldFileExists) {
      EXPECT_EQ(ReadFileBytes(path), old);
    }
    EXPECT_EQ(FileCount(dir.Path()), oldFileExists ? 1u : 0u);
    std::filesystem::rename(sources.File("gone.txt"), sources.File("b.txt"));
  }
}

TEST(ComposedFile, AddFileOfAMissingFileIsRefused) {
  TTempDir dir;
  TLogCapture log;
  TComposedFile built;
  built.Init(-1, kContainerSavegame, true);
  wxFileName code;
  EXPECT_FALSE(built.AddFile(wxFileName(dir.File("gone.png")), code, 0, true));
  // No number is used up by the refused file, so the next one added still gets entry 0.
  EXPECT_EQ(built.GetEntryCount(), 0);
  EXPECT_EQ(log.Warnings(),
            std::vector<std::string>{"Failed to load file '" + dir.File("gone.png") + "'. File was not added."});
}

// Flag 0x08 hides the picture size of a PNG. It falls away when the file is too short or when
// another flag is set too; the entry is still stored, the directory shows the flags really
// applied, and Write still returns true.
TEST(ComposedFile, PNGSizeBytesAreScrambledWithTheFileName) {
  TTempDir dir;
  TBytes png = MakePNGBytes(0x00000280, 0x000001E0, 64);
  // The size fields end at byte 24, so a file of 20 bytes does not contain them.
  TBytes tiny = MakeBytes(20, 8);
  WriteFileBytes(dir.File("hero.png"), png);
  WriteFileBytes(dir.File("tiny.png"), tiny);
  TComposedFile built;
  built.Init(-1, kContainerSavegame, true);
  wxFileName code;
  ASSERT_TRUE(built.AddFile(wxFileName(dir.File("hero.png")), code, 0x08, false));
  ASSERT_TRUE(built.AddFile(wxFileName(dir.File("tiny.png")), code, 0x08, false));
  // Without reuse the same source becomes a second entry, here with 0x08 and 0x01 together; just
  // 0x01 remains.
  ASSERT_TRUE(built.AddFile(wxFileName(dir.File("hero.png")), code, 0x09, false));

  TLogCapture log;
  EXPECT_TRUE(built.Write(wxFileName(dir.File("pics.dat")), "pw"));
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Failed to read png file '" + dir.File("tiny.png") +
                                                   "'. Cannot encrypt header of png file in container."});
  EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Flag 0x08 of '" + dir.File("hero.png") +
                                                     "' ignored: it applies only to PNG files stored without "
                                                     "other flags."});

  TComposedFile read;
  ASSERT_TRUE(read.Open(wxFileName(dir.File("pics.dat")), "pw", -1));
  TBytes stored = ReadStored(read, 0);
  TBytes expected = png;
  // The key is made from the file name without its extension, not from the password, so a reader
  // must know the entry's name to restore it. A PNG has 8 signature bytes, 4 of chunk length and 4
  // of chunk type before width and height, which puts the 8 scrambled bytes at 16 to 23.
  std::string key = ScrambleKey("hero", 8);
  for (size_t i = 0; i < 8; ++i) expected[16 + i] ^= uint8_t(key[i]);
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(read.GetEntry(0)->flags, 0x08u);
  EXPECT_EQ(ReadStored(read, 1), tiny);
  EXPECT_EQ(read.GetEntry(1)->flags, 0u);
  EXPECT_EQ(read.GetEntry(2)->flags, 0x01u);
  TBytes decoded;
  ASSERT_TRUE(DecodeEntry(ReadStored(read, 2), 0x01, "pw", 64, "", decoded));
  EXPECT_EQ(decoded, png);
}

// Write replaces the extension according to the kind, and for some kinds appends the index in
// three digits. An o container and a savegame drop their index: o with 5 gives box.qo, the
// savegame with 3 gives box.dat.
TEST(ComposedFile, KindAndIndexNameTheContainerFile) {
  TTempDir dir;
  struct Case {
    int kind;
    int index;
    const char* written;
  } cases[] = {{kContainerMain, -1, "box.nar"},   {kContainerSideS, 0, "box.qs000"}, {kContainerSideC, 2, "box.qc002"},
               {kContainerSideI, -1, "box.qi"},   {kContainerSideO, 5, "box.qo"},    {kContainerVideo, 7, "box.qv007"},
               {kContainerSavegame, 3, "box.dat"}};
  for (const Case& c : cases) {
    TComposedFile built;
    built.Init(c.index, c.kind, true);
    // The same name is passed in for all the kinds, so the differences come from Init alone.
    ASSERT_TRUE(built.Write(wxFileName(dir.File("box.dat")), ""));
    EXPECT_TRUE(std::filesystem::exists(dir.File(c.written))) << c.written;
  }

  TComposedFile read;
  // Reading derives the name by the same rule as writing. The file box.qs000 exists from the
  // second case above, while a plain box.qs was not written, so index -1 finds nothing.
  EXPECT_TRUE(read.Open(wxFileName(dir.File("box.qs")), "", 0)) << "index 0 reads box.qs000";
  EXPECT_EQ(read.GetPath().GetFullName(), "box.qs000");
  TLogCapture log;
  EXPECT_FALSE(read.Open(wxFileName(dir.File("box.qs")), "", -1)) << "index -1 reads the path itself";
}

// With reuse, adding a path again returns the code of the entry already there; without it, the
// file is listed twice as 00000 and 00001. FindEntry gives the first of such duplicates. No Write
// is needed for any of this.
TEST(ComposedFile, AddFileWithReuseFindsTheEntryAgain) {
  TTempDir dir;
  WriteFileBytes(dir.File("face.png"), MakeBytes(50, 9));
  for (bool reuse : {true, false}) {
    TComposedFile built;
    built.Init(3, kContainerSideC, true);
    wxFileName first;
    wxFileName second;
    ASSERT_TRUE(built.AddFile(wxFileName(dir.File("face.png")), first, 0, reuse));
    ASSERT_TRUE(built.AddFile(wxFileName(dir.File("face.png")), second, 0, reuse));
    EXPECT_EQ(first.GetFullName(), "face.png#c#003#00000#");
    EXPECT_EQ(second.GetFullName(), reuse ? "face.png#c#003#00000#" : "face.png#c#003#00001#");
    EXPECT_EQ(built.GetEntryCount(), reuse ? 1 : 2);
    EXPECT_EQ(built.FindEntry(wxString(dir.File("face.png"))), 0);
  }
}

TEST(ComposedFile, WriteReplacesTheOldFileOnlyAfterACompleteWrite) {
  TTempDir dir;
  std::string path = dir.File("savegame01.dat");
  TBytes old = MakeBytes(77, 10);
  // Kept apart from the target, because entry.xml would otherwise be counted as a leftover.
  TTempDir sources;
  // A write that fails part way (write error) and one whose last flush and
  // close fail, for plain, scrambled and chunked entries. A failed close
  // leaves nothing to close again (which would free the stream twice).
  for (uint32_t flags : {0x00u, 0x02u, 0x10u, 0x12u}) {
    // Both sizes pass the limit of 60 bytes. Five MiB fail during the writing, while 100 bytes can
    // wait in the stream's buffer until it is flushed.
    for (size_t size : {size_t(5 * 1024 * 1024), size_t(100)}) {
      SCOPED_TRACE(testing::Message() << "flags " << flags << ", size " << size);
      WriteFileBytes(path, old);
      // The limit is set in the child, so the parent can go on writing files. Exit code 0 stands
      // for a Write that returned false. _exit skips exit handlers and static destructors, so the
      // child does not clean up what belongs to the parent.
      EXPECT_EXIT(_exit(WriteWithFileSizeLimit(path, sources.File("entry.xml"), size, 60, flags) ? 1 : 0),
                  testing::ExitedWithCode(0), "");
      EXPECT_EQ(ReadFileBytes(path), old);
      EXPECT_EQ(FileCount(dir.Path()), 1u) << "the unfinished file is removed";
    }
  }

  TMemoryBuffer buffer;
  buffer.Append("state", 5);
  TComposedFile built;
  built.Init(-1, kContainerSavegame, true);
  wxFileName code;
  built.AddBuffer(buffer, wxFileName("ntp_savedata.xml"), code, 0x02);
  ASSERT_TRUE(built.Write(wxFileName(path), "pw"));
  // 14 bytes of frame, 16 for one entry and 5 of data make 35, so scrambling adds no length and
  // nothing of the old 77 bytes remains.
  EXPECT_EQ(std::filesystem::file_size(path), 14u + 16 + 5);
  EXPECT_EQ(FileCount(dir.Path()), 1u);
}

// Follows a savegame from building to loading: the state comes from memory, the snapshot from a
// temporary file, and both are read back through the manager.
TEST(ComposedFile, SavegameIsReadBackThroughPathCodes) {
  TTempDir dir;
  const wxString password = "SAVEGAMEPW123";
  TBytes state = MakeBytes(5000, 12);
  TBytes snapshot = MakePNGBytes(160, 120, 300);
  TMemoryBuffer buffer;
  buffer.Append(state.data(), uint32_t(state.size()));
  wxFileName snapshotFile = MakeTempFileName("ntp_savepic1", "png");
  WriteFileBytes(snapshotFile.GetFullPath().ToStdString(), snapshot);

  TComposedFile built;
  built.Init(-1, kContainerSavegame, true);
  wxFileName stateCode;
  wxFileName snapshotCode;
  ASSERT_TRUE(built.AddBuffer(buffer, wxFileName("ntp_savedata1.xml"), stateCode, 0x02));
  ASSERT_TRUE(built.AddFile(snapshotFile, snapshotCode, 0, true));
  EXPECT_EQ(stateCode.GetFullName(), "ntp_savedata1.xml#g#-01#00000#");
  EXPECT_EQ(snapshotCode.GetFullName(), "ntp_savepic1.png#g#-01#00001#");
  ASSERT_TRUE(built.Write(wxFileName(dir.File("savegame01.dat")), password));
  // The snapshot is read from its file during Write, so the temporary files may go after that and
  // not before.
  DeleteTempFiles();
  EXPECT_FALSE(std::filesystem::exists(snapshotFile.GetFullPath().ToStdString()));

  ASSERT_TRUE(TComposedFileManager::OpenSavegameContainer(wxFileName(dir.File("savegame01.dat")), password));
  TFile file;
  // Saved as ntp_savedata1.xml and asked for as ntp_savedata.xml; the code at the end is what
  // finds the entry.
  ASSERT_TRUE(TComposedFileManager::Open(file, wxFileName("ntp_savedata.xml#g#-01#00000#")));
  EXPECT_TRUE(file.IsScrambled());
  TMemoryBuffer read;
  // The bytes arrive still scrambled, and undoing that is left to the caller, with the password
  // the file object took from its container. The result is compared with state because buffer
  // itself was scrambled by Write.
  ASSERT_EQ(file.ReadToBuffer(read, 0), state.size());
  read.Decrypt(file.GetPassword());
  EXPECT_EQ(TBytes(read.GetData(), read.GetData() + read.GetLength()), state);

  TMemoryFile memory;
  // The snapshot was stored with flags 0, so it can be used from memory without decoding.
  ASSERT_TRUE(TComposedFileManager::LoadMemoryFile(memory, wxFileName("ntp_savepic1.png#g#-01#00001#")));
  EXPECT_EQ(TBytes(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength()), snapshot);
}
