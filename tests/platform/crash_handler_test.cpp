/*
 * Crashes child processes on purpose and checks the dump file, the log lines and the signal each
 * child dies of. A child installs the handler, chooses where its output goes and then faults; the
 * parent waits for it and compares the files it left with the expected text. Parent and child
 * share only the paths worked out before the fork, so each expectation rests on what reached the
 * disk or standard error.
 */
#include "platform/crash_handler.h"

#include "platform/build_info.h"
#include "support/test_environment.h"

#include <climits>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

// Each crash runs in a child process (a death test) that installs the handler
// itself; the parent then reads what the child left behind. The sanitizers'
// own fault handlers are replaced by the handler's sigaction in the child.

namespace {

volatile bool g_neverTrue = false;
// The pointer itself is volatile, so it has to be loaded at run time. With a known null the
// compiler could drop the store or replace it with a trap that raises another signal.
int* volatile g_null = nullptr;

// The undefined-behaviour sanitizer would stop at the store before it faults.
__attribute__((noinline, no_sanitize("undefined"))) void WriteThroughNull() { *g_null = 1; }

// An exception that leaves a thread's function calls std::terminate, which aborts. Thrown on the
// test's own thread, it would be caught by the death test macro instead.
void ThrowWithoutCatch() {
  std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
}

// Each call takes over 4096 bytes of stack, so 8 MiB are gone after about 2000 calls. Adding
// buffer[0] after the call keeps it from becoming a tail call, which would reuse the frame and
// never overflow.
__attribute__((noinline)) int Recurse(int depth) {
  volatile char buffer[4096];
  buffer[depth % sizeof(buffer)] = char(depth);
  if (g_neverTrue) return 0;
  return Recurse(depth + 1) + buffer[0];
}

void OverflowTheStack() { Recurse(0); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string ExecutableLine() {
  return std::string("Executable: Narravelle ") + kBuildVersionText + " (Build date: " + kBuildDate + ", Build " +
         std::to_string(kBuildNumber) + ")";
}

// In the child: the handler with its report in directory (when not null) and
// its log lines in logPath.
void InstallInChild(const char* directory, const std::string& logPath) {
  int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  InstallCrashHandler("nrplayer");
  if (directory != nullptr) SetDumpDirectory(directory);
  SetCrashLogDescriptor(fd);
}

}  // namespace

TEST(CrashHandlerDeathTest, CrashesLeaveAReportAndDieOfTheirSignal) {
  // The fast style forks without running the program again, so the child uses the very paths the
  // parent reads afterwards.
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Case {
    const char* name;
    void (*crash)();
    int signal;
    const char* signalLine;
  };
  // Only the null write has a known address. The abort has no address line, so the executable
  // follows directly, and the stack overflow is checked up to the 0x.
  const Case cases[] = {
      {"null write", WriteThroughNull, SIGSEGV, "Signal: SIGSEGV (11)\nFault address: 0x0000000000000000\n"},
      {"uncaught exception", ThrowWithoutCatch, SIGABRT, "Signal: SIGABRT (6)\nExecutable: "},
      {"stack overflow", OverflowTheStack, SIGSEGV, "Signal: SIGSEGV (11)\nFault address: 0x"},
  };
  for (const Case& c : cases) {
    TTempDir dir;
    std::string directory = dir.Path() + "/";
    std::string logPath = dir.File("messages.log");
    EXPECT_EXIT(
        {
          InstallInChild(directory.c_str(), logPath);
          c.crash();
        },
        testing::KilledBySignal(c.signal), "")
        << c.name;

    std::string report = ReadFile(dir.File("nrplayer.dmp"));
    EXPECT_EQ(report.rfind(c.signalLine, 0), 0u) << c.name << ":\n" << report;
    EXPECT_NE(report.find(ExecutableLine() + "\nBacktrace:\n"), std::string::npos) << c.name << ":\n" << report;
    size_t frames = 0;
    // Counts from the backtrace heading on, so that addresses above it are not taken for frames.
    for (size_t pos = report.find("\nBacktrace:\n"); (pos = report.find("[0x", pos + 1)) != std::string::npos;) {
      ++frames;
    }
    EXPECT_GE(frames, 3u) << c.name << ":\n" << report;
    EXPECT_EQ(ReadFile(logPath), "Abnormal program termination. Saved dump file to '" + dir.File("nrplayer.dmp") +
                                     "'\n" + ExecutableLine() + "\n")
        << c.name;
  }
}

TEST(CrashHandlerDeathTest, WithoutADirectoryTheReportGoesToTheWorkingDirectory) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TTempDir dir;
  std::string logPath = dir.File("messages.log");
  EXPECT_EXIT(
      {
        if (chdir(dir.Path().c_str()) != 0) _exit(2);
        InstallInChild(nullptr, logPath);
        // Installed once: a second call changes nothing.
        if (InstallCrashHandler("other")) _exit(3);
        WriteThroughNull();
      },
      testing::KilledBySignal(SIGSEGV), "");
  EXPECT_FALSE(ReadFile(dir.File("nrplayer.dmp")).empty());
  EXPECT_FALSE(FileExists(dir.File("other.dmp")));
  EXPECT_EQ(ReadFile(logPath),
            "Abnormal program termination. Saved dump file to 'nrplayer.dmp'\n" + ExecutableLine() + "\n");
}

TEST(CrashHandlerDeathTest, AReportThatCannotBeCreatedIsLoggedWithItsError) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TTempDir dir;
  const std::string missing = dir.Path() + "/missing/";
  // One byte more than a path may have, with the name and extension.
  const std::string tooLong = dir.Path() + "/" + std::string(PATH_MAX - dir.Path().size() - 14, 'a') + "/";
  struct Case {
    std::string directory;
    std::string expected;
  };
  // Error 2 is ENOENT and 36 is ENAMETOOLONG on Linux. The 14 taken off above covers two slashes
  // and the 12 characters of nrplayer.dmp, so the full path has PATH_MAX characters and its
  // terminating null is one too many.
  const Case cases[] = {
      {missing, "Abnormal program termination. Failed to create dump file '" + missing + "nrplayer.dmp' (error 2)\n"},
      {tooLong, "' (error 36)\n"},
  };
  for (const Case& c : cases) {
    std::string logPath = dir.File("messages.log");
    // Both cases use the same log, which is opened for appending, so the first one's lines have to
    // go.
    unlink(logPath.c_str());
    EXPECT_EXIT(
        {
          InstallInChild(c.directory.c_str(), logPath);
          WriteThroughNull();
        },
        testing::KilledBySignal(SIGSEGV), "");
    std::string log = ReadFile(logPath);
    EXPECT_EQ(log.rfind("Abnormal program termination. Failed to create dump file '", 0), 0u) << log;
    // Without a newline, npos + 1 wraps to 0 and the first line is empty. The size check below
    // then fails the test before the subtraction can wrap.
    size_t firstLineEnd = log.find('\n') + 1;
    std::string firstLine = log.substr(0, firstLineEnd);
    EXPECT_TRUE(firstLine.size() >= c.expected.size() &&
                firstLine.compare(firstLine.size() - c.expected.size(), c.expected.size(), c.expected) == 0)
        << log;
    EXPECT_EQ(log.substr(firstLineEnd), ExecutableLine() + "\n");
  }
}

TEST(CrashHandlerDeathTest, BeforeALogIsRegisteredTheLinesGoToStandardError) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TTempDir dir;
  std::string directory = dir.Path() + "/";
  EXPECT_EXIT(
      {
        InstallCrashHandler("nrplayer");
        SetDumpDirectory(directory.c_str());
        WriteThroughNull();
      },
      testing::KilledBySignal(SIGSEGV),
      "Abnormal program termination\\. Saved dump file to '.*/nrplayer\\.dmp'\nExecutable: Narravelle ");
}

TEST(CrashHandlerDeathTest, TerminationRequestsKeepTheirDefaultAction) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TTempDir dir;
  std::string directory = dir.Path() + "/";
  EXPECT_EXIT(
      {
        InstallCrashHandler("nrplayer");
        SetDumpDirectory(directory.c_str());
        for (int sig : {SIGTERM, SIGINT}) {
          struct sigaction action {};
          // With a null new action this only reads the current one, so the handler's setup stays
          // untouched.
          sigaction(sig, nullptr, &action);
          if (action.sa_handler != SIG_DFL) _exit(3);
        }
        raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(FileExists(dir.File("nrplayer.dmp")));
}
