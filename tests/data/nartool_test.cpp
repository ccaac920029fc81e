/*
 * Drives the nartool program as a child process and judges it by its exit codes, its printed text
 * and the files it leaves behind. The tests build containers with the tool, then list and extract
 * them, and in the round trip also open the result with TComposedFile, so that the tool and the
 * reader check each other. RunTool merges both output streams into one string, and ParseListing
 * turns a printed listing back into numbers. The help test uses RunProgram instead, because there
 * it matters which stream was written.
 */
#include "data/composed_file.h"
#include "support/container_bytes.h"
#include "support/run_program.h"
#include "support/test_environment.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

// Runs nartool with the arguments; gives its exit code and what it printed
// on standard output and standard error together.
int RunTool(const std::vector<std::string>& args, std::string& output) {
  std::string command = NARTOOL_PATH;
  for (const std::string& arg : args) {
    // Single quotes keep the shell from splitting or expanding an argument. An argument must
    // therefore hold no single quote itself, since that would end the quoting.
    command += " '" + arg + "'";
  }
  // A pipe opened for reading carries only standard output, so error messages reach the string
  // through this redirection.
  command += " 2>&1";
  output.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return -1;
  }
  char chunk[4096];
  size_t got;
  // The pipe is drained to its end before pclose, which waits for the child. A child with more
  // output than the pipe holds could not finish otherwise.
  while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
    output.append(chunk, got);
  }
  int status = pclose(pipe);
  // pclose gives a wait status rather than the exit code. A child ended by a signal has no exit
  // code and counts as -1, which no test here expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TListedEntry {
  int index;
  unsigned long long offset;
  uint32_t stored;
  uint32_t original;
  uint32_t flags;
};

// Text after the fifth column is ignored. A row with fewer than five columns makes std::stoul
// throw, which fails the test.
std::vector<TListedEntry> ParseListing(const std::string& listing) {
  std::vector<TListedEntry> entries;
  std::istringstream lines(listing);
  std::string line;
  std::getline(lines, line);  // the column heads
  while (std::getline(lines, line)) {
    TListedEntry e{};
    std::istringstream fields(line);
    std::string flags;
    fields >> e.index >> e.offset >> e.stored >> e.original >> flags;
    // The flags are read as text first because a decimal read of "0x12" would stop after the 0. In
    // base 16 the prefix is accepted and gives 18.
    e.flags = uint32_t(std::stoul(flags, nullptr, 16));
    entries.push_back(e);
  }
  return entries;
}

}  // namespace

TEST(NarTool, BuildListAndExtractRoundTrip) {
  TTempDir dir;
  const std::string password = "T00L-PASSWORD";
  struct Source {
    std::string name;
    TBytes bytes;
    uint32_t flags;
  } sources[] = {
      {"scene.xml", MakeBytes(3 * 1024 * 1024, 20), 0x12},
      {"theme.ogg", MakeBytes(100000, 21), 0x03},
      {"hero.png", MakePNGBytes(320, 200, 2000), 0x08},
  };
  // With these options the tool adds the index as three digits to the given name, so out.qs
  // becomes out.qs002.
  std::vector<std::string> build = {"build", dir.File("out.qs"), "-k", "s", "-i", "2"};
  for (const Source& s : sources) {
    WriteFileBytes(dir.File(s.name), s.bytes);
    char flags[8];
    std::snprintf(flags, sizeof(flags), "0x%02x", s.flags);
    // The -f option stands before the file it applies to, so each source gets its own flags.
    build.insert(build.end(), {"-f", flags, dir.File(s.name)});
  }

  std::string output;
  // The child inherits the environment, so this must come before the run. The later commands pass
  // the password as --password and -p, which covers all three ways.
  setenv("NAR_PASSWORD", password.c_str(), 1);
  ASSERT_EQ(RunTool(build, output), 0) << output;
  unsetenv("NAR_PASSWORD");
  EXPECT_EQ(output,
            "    0 scene.xml#s#002#00000#\n"
            "    1 theme.ogg#s#002#00001#\n"
            "    2 hero.png#s#002#00002#\n");
  std::string container = dir.File("out.qs002");

  ASSERT_EQ(RunTool({"list", container, "--password", password}, output), 0) << output;
  std::vector<TListedEntry> listed = ParseListing(output);
  TComposedFile read;
  ASSERT_TRUE(read.Open(wxFileName(container), password, -1));
  // Checked with ASSERT because the loop indexes listed up to 2.
  ASSERT_EQ(listed.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(sources[i].name);
    const TComposedFileEntry* entry = read.GetEntry(i);
    EXPECT_EQ(listed[i].index, i);
    EXPECT_EQ(listed[i].offset, entry->offset);
    EXPECT_EQ(listed[i].stored, entry->storedSize);
    EXPECT_EQ(listed[i].original, sources[i].bytes.size());
    EXPECT_EQ(listed[i].flags, sources[i].flags);

    std::string extracted = dir.File("entry" + std::to_string(i));
    // Extraction writes the bytes as stored, not the decoded ones. The test decodes them itself
    // with the listed flags and size, so a wrong listing fails here too.
    ASSERT_EQ(RunTool({"extract", container, std::to_string(i), extracted, "-p", password}, output), 0) << output;
    TBytes stored = ReadFileBytes(extracted);
    EXPECT_EQ(stored.size(), listed[i].stored);
    TBytes decoded;
    ASSERT_TRUE(DecodeEntry(stored, listed[i].flags, password, listed[i].original, "hero", decoded));
    EXPECT_EQ(decoded, sources[i].bytes);
  }
}

TEST(NarTool, RefusesBadArgumentsAndWrongPasswords) {
  TTempDir dir;
  WriteFileBytes(dir.File("a.txt"), MakeBytes(100, 22));
  std::string output;
  ASSERT_EQ(RunTool({"build", dir.File("box.dat"), "-p", "RIGHT", dir.File("a.txt")}, output), 0) << output;

  // Code 2 stands for arguments the tool refuses, such as an index "x" or an unknown command. Code
  // 1 stands for well-formed commands that fail on their data: a wrong or absent password, a
  // missing file, or index 1 in a container whose one entry is 0.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{"list", dir.File("box.dat"), "-p", "WRONG"}, 1},
      {{"list", dir.File("box.dat")}, 1},
      {{"extract", dir.File("box.dat"), "1", dir.File("out"), "-p", "RIGHT"}, 1},
      {{"extract", dir.File("box.dat"), "x", dir.File("out"), "-p", "RIGHT"}, 2},
      {{"build", dir.File("new.dat"), "-f", "0x40", dir.File("a.txt")}, 2},
      {{"build", dir.File("new.dat"), "-k", "m", dir.File("a.txt")}, 2},
      {{"build", dir.File("new.dat"), dir.File("missing.txt")}, 1},
      {{"pack", dir.File("box.dat")}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTool(c.args, output), c.exitCode) << c.args[0] << " " << c.args.back() << ": " << output;
    EXPECT_EQ(output.find("WRONG"), std::string::npos) << "no password is printed";
  }
}

TEST(NarTool, TruncatedContainerIsMarkedAndNotExtracted) {
  TTempDir dir;
  WriteFileBytes(dir.File("a.txt"), MakeBytes(100, 23));
  WriteFileBytes(dir.File("b.txt"), MakeBytes(300, 24));
  std::string output;
  ASSERT_EQ(RunTool({"build", dir.File("box.dat"), "-p", "PW", dir.File("a.txt"), dir.File("b.txt")}, output), 0)
      << output;
  // The download stopped 120 bytes early, inside the second entry.
  TBytes bytes = ReadFileBytes(dir.File("box.dat"));
  // The second entry has 300 bytes and comes last, so 180 of them remain and the first entry stays
  // whole.
  bytes.resize(bytes.size() - 120);
  WriteFileBytes(dir.File("box.dat"), bytes);

  ASSERT_EQ(RunTool({"list", dir.File("box.dat"), "-p", "PW"}, output), 1);
  EXPECT_NE(output.find("  0x00  truncated: 120 bytes missing\n"), std::string::npos) << output;
  EXPECT_NE(output.find("nartool: 1 entries reach past the end of the file"), std::string::npos) << output;
  // Equal first and last positions mean a single occurrence, as the check above has already ruled
  // out none.
  EXPECT_EQ(output.find("truncated"), output.rfind("truncated")) << "only the second entry is marked";

  const TBytes old = MakeBytes(10, 25);
  // The output file exists beforehand, so the test can see that a refused extraction leaves its
  // content alone.
  WriteFileBytes(dir.File("out"), old);
  EXPECT_EQ(RunTool({"extract", dir.File("box.dat"), "1", dir.File("out"), "-p", "PW"}, output), 1);
  EXPECT_NE(output.find("lacks 120 of its 300 bytes"), std::string::npos) << output;
  EXPECT_EQ(ReadFileBytes(dir.File("out")), old);
  EXPECT_EQ(RunTool({"extract", dir.File("box.dat"), "0", dir.File("out"), "-p", "PW"}, output), 0) << output;
  EXPECT_EQ(ReadFileBytes(dir.File("out")), MakeBytes(100, 23));
}

TEST(NarTool, AnswersHelpOnStdoutAndRefusesUnknownOptionsOnStderr) {
  struct TCase {
    std::vector<std::string> args;
    int exitCode;
    bool usageOnStdout;
  };
  // This test creates no box.dat, so help and the unknown option must be settled without reading
  // the container.
  const TCase cases[] = {
      {{"-h"}, 0, true},
      {{"--help"}, 0, true},
      {{"list", "box.dat", "--help"}, 0, true},
      {{"list", "box.dat", "--bogus"}, 2, false},
      {{"--bogus"}, 2, false},
      {{}, 2, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args.back());
    const TProgramRun run = RunProgram(NARTOOL_PATH, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    const std::string& usage = c.usageOnStdout ? run.out : run.err;
    EXPECT_NE(usage.find("usage:\n  nartool list CONTAINER"), std::string::npos) << usage;
    if (c.usageOnStdout) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.out, "");
    }
  }
}
