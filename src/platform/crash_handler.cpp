// The crash handler: the report text prepared beforehand, the alternate signal stack, and the signal handler that
// writes the report with async-signal-safe calls and lets the process die.
#include "platform/crash_handler.h"

#include "platform/build_info.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAltStackSize = 128 * 1024;
constexpr int kMaxFrames = 128;
constexpr char kDumpExtension[] = ".dmp";

// Everything below is written before a crash and only read by the handler.
char g_appName[256];
char g_dumpPath[PATH_MAX];
bool g_dumpPathTooLong = false;
char g_executableLine[512];
std::atomic<int> g_logFd{STDERR_FILENO};
std::atomic<bool> g_installed{false};
// Set by the first thread that enters the handler; others wait for the end.
std::atomic<bool> g_handling{false};
alignas(16) char g_altStack[kAltStackSize];

// A fixed buffer that the handler fills without allocating.
class TSignalSafeText {
 public:
  void Append(const char* text) {
    while (*text != '\0' && m_length + 1 < sizeof(m_text)) m_text[m_length++] = *text++;
    m_text[m_length] = '\0';
  }
  void AppendDecimal(long value) {
    char digits[24];
    int count = 0;
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
      digits[count++] = char('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) Append("-");
    char reversed[24];
    for (int i = 0; i < count; ++i) reversed[i] = digits[count - 1 - i];
    reversed[count] = '\0';
    Append(reversed);
  }
  void AppendHex(uintptr_t value) {
    char digits[2 + 2 * sizeof(uintptr_t) + 1];
    const char* hex = "0123456789abcdef";
    int n = 0;
    digits[n++] = '0';
    digits[n++] = 'x';
    for (int shift = int(8 * sizeof(uintptr_t)) - 4; shift >= 0; shift -= 4) digits[n++] = hex[(value >> shift) & 0xF];
    digits[n] = '\0';
    Append(digits);
  }
  const char* Text() const { return m_text; }
  size_t Length() const { return m_length; }
  void Clear() {
    m_length = 0;
    m_text[0] = '\0';
  }

 private:
  char m_text[PATH_MAX + 256] = {};
  size_t m_length = 0;
};

TSignalSafeText g_text;

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "signal";
  }
}

// Writes everything or fails with errno set.
bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data += written;
    length -= size_t(written);
  }
  return true;
}

// The report file; returns 0 when it was saved, else the errno of the failed
// step, with created telling whether the file exists.
int WriteReport(int sig, const siginfo_t* info, bool& created) {
  created = false;
  if (g_dumpPathTooLong) return ENAMETOOLONG;
  int fd = open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  created = true;

  g_text.Clear();
  g_text.Append("Signal: ");
  g_text.Append(SignalName(sig));
  g_text.Append(" (");
  g_text.AppendDecimal(sig);
  g_text.Append(")\n");
  if (sig != SIGABRT && info != nullptr) {
    g_text.Append("Fault address: ");
    g_text.AppendHex(reinterpret_cast<uintptr_t>(info->si_addr));
    g_text.Append("\n");
  }
  g_text.Append(g_executableLine);
  g_text.Append("\nBacktrace:\n");
  int error = 0;
  if (!WriteAll(fd, g_text.Text(), g_text.Length())) {
    error = errno;
  } else {
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    if (fsync(fd) != 0 && errno != EINVAL) error = errno;
  }
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error;
}

void CrashSignalHandler(int sig, siginfo_t* info, void*) {
  if (g_handling.exchange(true)) {
    // Another thread is writing the report and will end the process.
    for (;;) pause();
  }
  int savedErrno = errno;
  bool created = false;
  int error = WriteReport(sig, info, created);

  g_text.Clear();
  if (error == 0) {
    g_text.Append("Abnormal program termination. Saved dump file to '");
    g_text.Append(g_dumpPath);
    g_text.Append("'\n");
  } else {
    g_text.Append(created ? "Abnormal program termination. Failed to save dump file to '"
                          : "Abnormal program termination. Failed to create dump file '");
    g_text.Append(g_dumpPath);
    g_text.Append("' (error ");
    g_text.AppendDecimal(error);
    g_text.Append(")\n");
  }
  int logFd = g_logFd.load();
  WriteAll(logFd, g_text.Text(), g_text.Length());
  WriteAll(logFd, g_executableLine, strlen(g_executableLine));
  WriteAll(logFd, "\n", 1);

  // SA_RESETHAND restored the default action; the signal is blocked until the
  // handler returns, so the process then dies of it.
  errno = savedErrno;
  raise(sig);
}

}  // namespace

bool InstallCrashHandler(const char* applicationName) {
  if (g_installed.exchange(true)) {
    return false;
  }
  snprintf(g_appName, sizeof(g_appName), "%s", applicationName != nullptr ? applicationName : "Application");
  snprintf(g_executableLine, sizeof(g_executableLine), "Executable: Narravelle %s (Build date: %s, Build %d)",
           kBuildVersionText, kBuildDate, kBuildNumber);
  SetDumpDirectory("");

  // The first backtrace loads the unwinder, which allocates; do it now.
  void* frame[1];
  backtrace(frame, 1);

  stack_t altStack{};
  altStack.ss_sp = g_altStack;
  altStack.ss_size = sizeof(g_altStack);
  altStack.ss_flags = 0;
  sigaltstack(&altStack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = CrashSignalHandler;
  action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // A second fault inside the handler then ends the process at once.
  for (int sig : kCrashSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kCrashSignals) sigaction(sig, &action, nullptr);
  return true;
}

void SetDumpDirectory(const char* directory) {
  if (directory == nullptr) directory = "";
  size_t dirLength = strlen(directory);
  size_t nameLength = strlen(g_appName);
  size_t total = dirLength + nameLength + sizeof(kDumpExtension);  // with the terminator
  g_dumpPathTooLong = total > sizeof(g_dumpPath);
  // Too long: keep what fits of the directory, for the failure message.
  snprintf(g_dumpPath, sizeof(g_dumpPath), "%s%s%s", directory, g_appName, kDumpExtension);
}

void SetCrashLogDescriptor(int fd) { g_logFd.store(fd); }

void WriteEmergencyLine(const char* text) {
  const size_t length = strlen(text);
  const int logFd = g_logFd.load();
  WriteAll(logFd, text, length);
  WriteAll(logFd, "\n", 1);
  if (logFd != STDERR_FILENO) {
    WriteAll(STDERR_FILENO, text, length);
    WriteAll(STDERR_FILENO, "\n", 1);
  }
}
