/*
 * Checks how TFile reads, stores, extracts and replaces data, using real files in temporary
 * directories. A test writes known bytes, runs the operation and then reads the result back by a
 * separate route, so that an error in TFile cannot hide itself. Window tests mix two kinds of
 * offset: seeks count within the window, while GetFilePosition counts from the start of the whole
 * file. Where a target is replaced, the directory entries are counted too, because a leftover
 * temporary file would not show in the target's bytes. The last two tests cover version ranges,
 * which depend on whether the file is open for writing, and modification times.
 */
#include "data/file.h"

#include "data/memory_buffer.h"
#include "support/container_bytes.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

// The caller must keep from + n within the size of bytes, because the iterators are not checked.
TBytes Slice(const TBytes& bytes, size_t from, size_t n) {
  return TBytes(bytes.begin() + from, bytes.begin() + from + n);
}

TBytes BufferBytes(const TMemoryBuffer& buffer) {
  return TBytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

}  // namespace

TEST(FileWindow, ReadsSeeksAndBuffersStopAtTheWindowEnd) {
  TTempDir dir;
  TBytes bytes = MakeBytes(2000, 1);
  // File offsets 1020 to 1023 are offsets 20 to 23 of the window that starts at 1000. Read
  // big-endian, 00 00 01 00 is 256; read little-endian it would be 65536.
  bytes[1020] = 0;
  bytes[1021] = 0;
  bytes[1022] = 1;
  bytes[1023] = 0;
  WriteFileBytes(dir.File("big.bin"), bytes);

  TFile file;
  ASSERT_TRUE(file.OpenWindow(wxFileName(dir.File("big.bin")), "pw", 1000, 100));
  EXPECT_EQ(file.GetPassword(), "pw");
  EXPECT_EQ(file.GetFilePosition(), 1000u);

  ASSERT_TRUE(file.Seek(20, 0));
  uint32_t value = 0;
  ASSERT_TRUE(file.ReadUInt32BE(value));
  EXPECT_EQ(value, 256u);

  ASSERT_TRUE(file.Seek(50, 0));
  TBytes read(200);
  // Offset 50 is file position 1050 and the window ends at 1100, so a request for 200 bytes gets
  // 50 although the file goes on to 2000. The next read then returns 0, as at the end of a file.
  ASSERT_EQ(file.Read(read.data(), 200), 50u);
  EXPECT_EQ(Slice(read, 0, 50), Slice(bytes, 1050, 50));
  EXPECT_EQ(file.Read(read.data(), 200), 0u);
  uint8_t byte;
  EXPECT_FALSE(file.ReadByte(byte));

  TMemoryBuffer buffer;
  ASSERT_TRUE(file.Seek(50, 0));
  // A length of 0 asks for all that is left in the window. The second call below replaces the
  // earlier contents instead of appending to them: 30 bytes, not 80.
  EXPECT_EQ(file.ReadToBuffer(buffer, 0), 50u);
  EXPECT_EQ(BufferBytes(buffer), Slice(bytes, 1050, 50));
  ASSERT_TRUE(file.Seek(0, 0));
  EXPECT_EQ(file.ReadToBuffer(buffer, 30), 30u);
  EXPECT_EQ(BufferBytes(buffer), Slice(bytes, 1000, 30));

  // With origin 2 a positive offset goes back from the window's end, 1100 - 10 = 1090, the
  // opposite sign to fseek. Origin 1 is relative to the position, 1090 - 20 = 1070. A seek before
  // the window's start fails and leaves the position alone.
  ASSERT_TRUE(file.Seek(10, 2));
  EXPECT_EQ(file.GetFilePosition(), 1090u);
  ASSERT_TRUE(file.Seek(-20, 1));
  EXPECT_EQ(file.GetFilePosition(), 1070u);
  EXPECT_FALSE(file.Seek(-1, 0));
  EXPECT_EQ(file.GetFilePosition(), 1070u);
}

TEST(FileWindow, WindowIsClampedToTheBytesPresent) {
  TTempDir dir;
  TBytes bytes = MakeBytes(2000, 2);
  WriteFileBytes(dir.File("small.bin"), bytes);
  // The window is cut to what the file holds after the offset: from 1900 only 100 of 2000 bytes
  // remain. An offset at or past the end still opens, with a window of 0.
  struct Case {
    uint64_t offset;
    uint64_t length;
    int64_t window;
  } cases[] = {{1900, 1000000000, 100}, {0, 0xFFFFFFFF, 2000}, {2000, 50, 0}, {5000, 50, 0}, {10, 20, 20}};
  for (const Case& c : cases) {
    TFile file;
    ASSERT_TRUE(file.OpenWindow(wxFileName(dir.File("small.bin")), "", c.offset, c.length)) << c.offset;
    EXPECT_EQ(file.GetWindowLength(), c.window) << c.offset;
    // A new buffer for each case, since a block kept from a larger case would spoil the capacity
    // check.
    TMemoryBuffer buffer;
    EXPECT_EQ(file.ReadToBuffer(buffer, 0), uint32_t(c.window)) << c.offset;
    EXPECT_EQ(buffer.GetCapacity(), uint32_t(c.window)) << "allocated for a forged size";
  }
}

TEST(File, PasteFileStoresWhatTheFlagsSay) {
  TTempDir dir;
  const wxString password = "S3CRET";
  // 5 MiB splits into 2 MiB + 2 MiB + 1 MiB. An empty list means that the decoder reports no
  // chunks, which also holds for 0x10 with an empty source.
  struct Case {
    size_t size;
    uint32_t flags;
    std::vector<uint32_t> chunks;  // raw sizes of the chunks of 0x10
  } cases[] = {
      {70000, 0x01, {}},
      {70000, 0x03, {}},
      {5 * 1024 * 1024, 0x10, {2097152, 2097152, 1048576}},
      {5 * 1024 * 1024, 0x12, {2097152, 2097152, 1048576}},
      {0, 0x10, {}},
      {100, 0x04, {}},
      {1024 * 1024, 0x04, {}},
      {1024 * 1024 + 7, 0x02, {}},
      {1000, 0x00, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", size " << c.size);
    std::string source = dir.File("source" + std::to_string(n));
    std::string target = dir.File("target" + std::to_string(n++));
    TBytes bytes = MakeBytes(c.size, uint32_t(c.size));
    WriteFileBytes(source, bytes);

    TFile file;
    ASSERT_TRUE(file.Create(wxFileName(target)));
    // A value that no case produces, so PasteFile has to set it and cannot leave it alone or add
    // to it.
    uint32_t storedSize = 12345;
    ASSERT_TRUE(file.PasteFile(wxFileName(source), password, c.flags, storedSize));
    EXPECT_EQ(file.GetFilePosition(), storedSize);
    ASSERT_TRUE(file.Close());

    TBytes stored = ReadFileBytes(target);
    EXPECT_EQ(stored.size(), storedSize);
    TBytes decoded;
    std::vector<uint32_t> chunks;
    ASSERT_TRUE(DecodeEntry(stored, c.flags, password, uint32_t(c.size), "", decoded, &chunks));
    EXPECT_EQ(decoded, bytes);
    EXPECT_EQ(chunks, c.chunks);
    if (c.flags == 0x10 && c.size == 0) {
      // An empty source still stores these eight bytes, so the stored size is 8 and not 0.
      EXPECT_EQ(stored, (TBytes{0xFF, 0xEE, 0xFF, 0xEE, 0, 0, 0, 0}));
    }
    if (c.flags == 0x04) {
      // At most the first 300 bytes change. The 100-byte source changes throughout its length; the
      // 1 MiB source keeps its last 1048276 bytes as they were.
      size_t scrambled = std::min<size_t>(c.size, 300);
      EXPECT_NE(Slice(stored, 0, scrambled), Slice(bytes, 0, scrambled));
      EXPECT_EQ(Slice(stored, scrambled, c.size - scrambled), Slice(bytes, scrambled, c.size - scrambled));
    }
    if (c.flags == 0) {
      EXPECT_EQ(stored, bytes);
    }
  }
}

TEST(File, PasteOfAMissingSourceWritesNothing) {
  TTempDir dir;
  TLogCapture log;
  TFile file;
  ASSERT_TRUE(file.Create(wxFileName(dir.File("out"))));
  uint32_t storedSize = 0;
  EXPECT_FALSE(file.PasteFile(wxFileName(dir.File("missing")), "", 0x01, storedSize));
  // The source has to be opened before anything goes to the output, or a failed paste would leave
  // part of an entry behind.
  EXPECT_EQ(file.GetFilePosition(), 0u);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(std::filesystem::file_size(dir.File("out")), 0u);
}

TEST(File, ExtractToCopiesExactlyTheWindow) {
  TTempDir dir;
  TBytes bytes = MakeBytes(3 * 512 * 1024 + 100, 3);
  WriteFileBytes(dir.File("container"), bytes);
  TFile file;
  // The window is 9 bytes longer than a multiple of 512 KiB and starts at 17, so a copy in blocks
  // of that size must cut its last block short and not run on into the bytes after the window.
  ASSERT_TRUE(file.OpenWindow(wxFileName(dir.File("container")), "", 17, 2 * 512 * 1024 + 9));
  // Extraction starts at the window's first byte wherever the position stands; without this seek a
  // copy from the current position would pass too.
  ASSERT_TRUE(file.Seek(100, 0));
  ASSERT_TRUE(file.ExtractTo(wxFileName(dir.File("entry"))));
  EXPECT_EQ(ReadFileBytes(dir.File("entry")), Slice(bytes, 17, 2 * 512 * 1024 + 9));

  TLogCapture log;
  EXPECT_FALSE(file.ExtractTo(wxFileName(dir.File("no/such/dir/entry"))));
}

TEST(File, ExtractOfAWindowCutShortKeepsTheOldTarget) {
  TTempDir dir;
  // The target gets its own directory, so the count of 1 below means the target and nothing else.
  TTempDir out;
  TBytes bytes = MakeBytes(1000, 4);
  WriteFileBytes(dir.File("container"), bytes);
  const TBytes old = MakeBytes(30, 5);
  WriteFileBytes(out.File("entry"), old);

  TFile file;
  // 0xFFFFFFF0 is 4294967280 and 100 bytes follow offset 900, which leaves the 4294967180 missing
  // bytes of the message. The message names the requested name, not the container file.
  ASSERT_TRUE(file.OpenWindow(wxFileName(dir.File("container")), "", 900, 0xFFFFFFF0));
  file.SetRequestedName(wxFileName("intro.ogv"));
  TLogCapture log;
  EXPECT_FALSE(file.ExtractTo(wxFileName(out.File("entry"))));
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Could not extract 'intro.ogv': 4294967180 of its bytes lie past "
                                                   "the end of the file."});
  EXPECT_EQ(ReadFileBytes(out.File("entry")), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 1);

  // A whole window replaces the old file.
  ASSERT_TRUE(file.OpenWindow(wxFileName(dir.File("container")), "", 900, 100));
  EXPECT_TRUE(file.ExtractTo(wxFileName(out.File("entry"))));
  EXPECT_EQ(ReadFileBytes(out.File("entry")), Slice(bytes, 900, 100));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 1);
}

TEST(File, UncommittedFileLeavesTheTargetUntouched) {
  TTempDir dir;
  std::string target = dir.File("save.dat");
  WriteFileBytes(target, TBytes{1, 2, 3});
  chmod(target.c_str(), 0600);
  {
    // The file object goes out of scope without CommitTo, and its destructor has to remove the
    // temporary file.
    TFile file;
    ASSERT_TRUE(file.CreateBeside(wxFileName(target)));
    ASSERT_EQ(file.Write("abcdef", 6), 6u);
  }
  EXPECT_EQ(ReadFileBytes(target), (TBytes{1, 2, 3}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file is left";

  TFile file;
  ASSERT_TRUE(file.CreateBeside(wxFileName(target)));
  ASSERT_EQ(file.Write("abcdef", 6), 6u);
  ASSERT_TRUE(file.CommitTo(wxFileName(target)));
  EXPECT_EQ(ReadFileBytes(target), (TBytes{'a', 'b', 'c', 'd', 'e', 'f'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "a replaced file keeps its permissions";
}

TEST(NedFile, VersionRangeUsesTheVersionOfTheDirection) {
  TTempDir dir;
  TNedFile file;
  // The lower bound is inclusive and the upper exclusive: 100 is outside 0..100, 99 inside. An
  // upper bound of -1 means no limit, but version -1 still lies below 0.
  struct Case {
    int version;
    int from;
    int to;
    bool inRange;
  } cases[] = {{99, 99, -1, true},   {154, 99, -1, true}, {98, 99, -1, false},
               {100, 0, 100, false}, {99, 0, 100, true},  {-1, 0, -1, false}};
  for (const Case& c : cases) {
    // The file is not open for writing here, so the first version counts. Using the 7 instead
    // would put 99 outside 99..-1.
    file.SetVersions(c.version, 7);
    EXPECT_EQ(file.IsVersionInRange(c.from, c.to), c.inRange) << c.version << " in " << c.from << ".." << c.to;
  }
  file.SetVersions(50, 154);
  ASSERT_TRUE(file.Create(wxFileName(dir.File("project.ned"))));
  // Once created for writing, the file goes by 154; after Close it goes by 50 again, which is
  // below 100.
  EXPECT_TRUE(file.IsVersionInRange(100, -1));
  file.Close();
  EXPECT_FALSE(file.IsVersionInRange(100, -1));
}

TEST(File, ModificationTimeInMilliseconds) {
  TTempDir dir;
  WriteFileBytes(dir.File("a"), TBytes{1});
  // The second member of utimbuf is the modification time. The access time is 123 seconds earlier,
  // so mixing up the two would show.
  utimbuf times{1600000000, 1600000123};
  ASSERT_EQ(utime(dir.File("a").c_str(), &times), 0);
  EXPECT_EQ(GetFileModificationTime(wxFileName(dir.File("a"))), 1600000123000LL);
  EXPECT_EQ(GetFileModificationTime(wxFileName(dir.File("missing"))), -1);
}
