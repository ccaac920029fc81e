// The import process: fork, import in the child, stream the scene back.
// The player has other threads (preloading, video, sound), so the child may
// only rely on what survives a fork: it makes no log entries, starts no
// threads and leaves through _exit without running exit handlers.
#include "graphics/model_import_process.h"

#include "graphics/model_scene_stream.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/log.h>

namespace {

// Exit codes of the child.
constexpr int kChildScene = 0;
constexpr int kChildNoScene = 3;
constexpr int kChildWriteFailed = 4;
constexpr int kChildException = 5;

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

const TModelImportLimits* g_testLimits = nullptr;
void (*g_childHook)(int) = nullptr;

// The address space of this process in bytes; 0 when it cannot be read.
uint64_t AddressSpaceInUse() {
  // The first number in statm is the total program size in pages: 50000 pages of 4096 bytes give
  // 204800000 bytes.
  FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) {
    return 0;
  }
  unsigned long long pages = 0;
  const bool read = std::fscanf(file, "%llu", &pages) == 1;
  std::fclose(file);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return read && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

// A pipe may take part of a block, so data and size advance by what was written until nothing is
// left; a write interrupted by a signal is repeated.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data += written;
    size -= size_t(written);
  }
  return true;
}

// Sets the soft limit and leaves the hard one alone; a value above a finite hard limit is cut down
// to it, since setrlimit would refuse it.
void SetLimit(int resource, rlim_t value) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0) {
    return;
  }
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? value : std::min(value, limit.rlim_max);
  setrlimit(resource, &limit);
}

[[noreturn]] void RunChild(int fd, const std::function<const aiScene*()>& import, uint64_t addressSpace,
                           int32_t timeMs) {
  // A fault in the importer ends the child alone, without the player's
  // crash report and without a core file.
  for (int sig : kFaultSignals) {
    std::signal(sig, SIG_DFL);
  }
  std::signal(SIGPIPE, SIG_DFL);
  SetLimit(RLIMIT_CORE, 0);
  if (addressSpace > 0) {
    SetLimit(RLIMIT_AS, rlim_t(addressSpace));
  }
  // The limit counts whole seconds, so 20000 ms gives 21 s and 1500 ms gives 2 s. It ends a busy
  // child even when the player is no longer there to stop it.
  SetLimit(RLIMIT_CPU, rlim_t(timeMs / 1000 + 1));
  wxLog::EnableLogging(false);
  if (g_childHook != nullptr) {
    g_childHook(fd);
  }
  int code = kChildNoScene;
  try {
    // The scene is not released: the process ends with it.
    if (const aiScene* scene = import()) {
      const bool written =
          WriteModelSceneStream(*scene, [fd](const uint8_t* data, size_t size) { return WriteAll(fd, data, size); });
      code = written ? kChildScene : kChildWriteFailed;
    }
  } catch (...) {
    code = kChildException;
  }
  // Ending the process closes the writing end, which the parent sees as the end of the stream; the
  // code tells it what that stream is worth.
  _exit(code);
}

enum class TReadResult { eComplete, eTimedOut, eTooLarge, eFailed };

// Reads until the child closes its end, the deadline passes or the stream
// grows past its limit.
TReadResult ReadFromChild(int fd, std::chrono::steady_clock::time_point deadline, std::vector<uint8_t>& bytes) {
  uint8_t chunk[64 * 1024];
  for (;;) {
    // Worked out anew on each pass, so interrupted calls do not extend the wait; less than one
    // whole millisecond counts as time run out.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      return TReadResult::eTimedOut;
    }
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, int(std::min<long long>(left, 60000)));
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      return TReadResult::eFailed;
    }
    if (ready == 0) {
      continue;
    }
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        continue;
      }
      return TReadResult::eFailed;
    }
    if (got == 0) {
      return TReadResult::eComplete;
    }
    // Subtracting from the limit cannot wrap, because bytes never grows past it. The check comes
    // before the insert, so an oversized chunk is not stored.
    if (size_t(got) > kMaxModelSceneStreamSize - bytes.size()) {
      return TReadResult::eTooLarge;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

}  // namespace

void SetModelImportLimitsForTests(const TModelImportLimits* limits) { g_testLimits = limits; }
void SetModelImportChildHookForTests(void (*hook)(int)) { g_childHook = hook; }

const aiScene* ImportModelInChild(const wxString& modelName, const std::function<const aiScene*()>& import) {
  const TModelImportLimits limits = g_testLimits != nullptr ? *g_testLimits : TModelImportLimits();
  // RLIMIT_AS counts the whole address space, including what the child inherits, so the allowance
  // is added to the present use: 1 GiB in use and 2 GiB allowed give 3 GiB. If the use cannot be
  // read, no limit is set.
  const uint64_t inUse = limits.memoryBytes > 0 ? AddressSpaceInUse() : 0;
  const uint64_t addressSpace = inUse > 0 ? inUse + limits.memoryBytes : 0;
  int fds[2];
  // Close-on-exec keeps programs started by other threads from holding the writing end open, which
  // would put off the end of the stream.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    wxLogWarning("The import of model \"%s\" could not be started: %s.", modelName, std::strerror(errno));
    return nullptr;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.timeMs);
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(fds[0]);
    close(fds[1]);
    wxLogWarning("The import of model \"%s\" could not be started: %s.", modelName, std::strerror(error));
    return nullptr;
  }
  if (child == 0) {
    close(fds[0]);
    RunChild(fds[1], import, addressSpace, limits.timeMs);
  }
  // While the parent held its own writing end, read would never report the end of the stream.
  close(fds[1]);
  std::vector<uint8_t> bytes;
  // Read before waiting: a pipe holds little, so a child with a large scene would block in write
  // while the parent blocked in waitpid.
  const TReadResult read = ReadFromChild(fds[0], deadline, bytes);
  close(fds[0]);
  if (read != TReadResult::eComplete) {
    kill(child, SIGKILL);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      wxLogWarning("The import of model \"%s\" was lost: %s.", modelName, std::strerror(errno));
      return nullptr;
    }
  }
  // The read result is judged before the status, or a child killed above would be reported as a
  // crash with signal SIGKILL.
  switch (read) {
    case TReadResult::eTimedOut:
      wxLogWarning("The import of model \"%s\" took longer than %d ms and was stopped.", modelName, int(limits.timeMs));
      return nullptr;
    case TReadResult::eTooLarge:
      wxLogWarning("The import of model \"%s\" gave more than %d MiB and was stopped.", modelName,
                   int(kMaxModelSceneStreamSize >> 20));
      return nullptr;
    case TReadResult::eFailed:
      wxLogWarning("The import of model \"%s\" could not be read back.", modelName);
      return nullptr;
    case TReadResult::eComplete:
      break;
  }
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    // SIGXCPU comes from the processor time limit set in RunChild, so it is reported as a timeout.
    if (sig == SIGXCPU) {
      wxLogWarning("The import of model \"%s\" took longer than %d ms and was stopped.", modelName, int(limits.timeMs));
    } else {
      wxLogWarning("The import of model \"%s\" crashed (signal %d, %s).", modelName, sig, strsignal(sig));
    }
    return nullptr;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == kChildNoScene) {
    return nullptr;
  }
  if (code != kChildScene) {
    wxLogWarning("The import of model \"%s\" failed (exit code %d).", modelName, code);
    return nullptr;
  }
  return ReadModelSceneStream(bytes.data(), bytes.size(), modelName);
}
