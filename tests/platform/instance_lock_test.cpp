/*
 * Checks where the single-instance lock file is placed, who gets the lock, when it comes free and
 * what a failure logs. The competing copy is a real process: a forked child takes the lock and
 * reports through a pipe before the test tries its own. Directories come from a hand-built
 * environment, so the tests that take a lock work in temporary directories and not in the user's
 * own.
 */
#include "platform/instance_lock.h"

#include "support/log_capture.h"
#include "support/test_environment.h"

#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kGuard[] = "Hollowmere: Sieben Laternen-tester";

TUserEnvironment Env(const std::string& runtimeDir, const std::string& home) {
  TUserEnvironment env;
  env.xdgRuntimeDir = runtimeDir;
  env.home = home;
  env.login = "tester";
  return env;
}

// A child process that takes the lock and keeps it until it is killed.
class TLockHolder {
 public:
  // Returns only once the child has answered, because the read blocks until then, so callers need
  // no delay before competing for the lock. The child never leaves this constructor: the endless
  // pause keeps its lock object alive and stops it from running the tests a second time.
  explicit TLockHolder(const TUserEnvironment& env) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    m_pid = fork();
    if (m_pid == 0) {
      close(fds[0]);
      TInstanceLock lock;
      char answer = lock.Acquire(env, kGuard) == TInstanceLock::TResult::kAcquired ? 'y' : 'n';
      (void)!write(fds[1], &answer, 1);
      for (;;) pause();
    }
    // With the parent's write end closed, a child that dies before answering ends the read with 0
    // bytes instead of blocking it forever.
    close(fds[1]);
    char answer = 0;
    EXPECT_EQ(read(fds[0], &answer, 1), 1);
    close(fds[0]);
    m_held = answer == 'y';
  }
  ~TLockHolder() { Kill(); }

  bool Held() const { return m_held; }
  // Waiting for the child matters: once it is reaped its descriptors are closed, so the lock is
  // free when this returns. Resetting m_pid makes the destructor's second call harmless; kill with
  // -1 would signal every process the user may reach.
  void Kill() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      int status = 0;
      waitpid(m_pid, &status, 0);
      m_pid = -1;
    }
  }

 private:
  pid_t m_pid = -1;
  bool m_held = false;
};

}  // namespace

TEST(InstanceLock, LockFileLivesInTheRuntimeDirectoryElseHome) {
  EXPECT_EQ(TInstanceLock::GetLockPath(Env("/run/user/7", "/home/u"), kGuard),
            "/run/user/7/Hollowmere: Sieben Laternen-tester.lock");
  EXPECT_EQ(TInstanceLock::GetLockPath(Env("", "/home/u"), kGuard), "/home/u/.Hollowmere: Sieben Laternen-tester.lock");
  // A relative runtime directory counts as unset, so the file goes to the home directory, where
  // its name gets a leading dot.
  EXPECT_EQ(TInstanceLock::GetLockPath(Env("relative", "/home/u"), kGuard),
            "/home/u/.Hollowmere: Sieben Laternen-tester.lock");
  EXPECT_EQ(TInstanceLock::GetLockPath(Env("", ""), kGuard), "");
}

TEST(InstanceLock, ASecondCopyIsRefusedUntilTheFirstDies) {
  TTempDir runtime;
  TUserEnvironment env = Env(runtime.Path(), "/nonexistent");
  TLockHolder holder(env);
  ASSERT_TRUE(holder.Held());

  TInstanceLock lock;
  EXPECT_EQ(lock.Acquire(env, kGuard), TInstanceLock::TResult::kHeldElsewhere);
  EXPECT_FALSE(lock.IsHeld());

  holder.Kill();  // SIGKILL: no clean-up runs, the kernel drops the lock
  // The same object that was refused before can try again.
  EXPECT_EQ(lock.Acquire(env, kGuard), TInstanceLock::TResult::kAcquired);
  EXPECT_TRUE(lock.IsHeld());
  lock.Release();
  EXPECT_FALSE(lock.IsHeld());
}

TEST(InstanceLock, OtherRuntimeAndHomeDirectoriesAreIndependent) {
  TTempDir runtimeA;
  TTempDir runtimeB;
  TTempDir homeA;
  TTempDir homeB;
  TLockHolder runtimeHolder(Env(runtimeA.Path(), homeA.Path()));
  TLockHolder homeHolder(Env("", homeA.Path()));
  ASSERT_TRUE(runtimeHolder.Held());
  ASSERT_TRUE(homeHolder.Held());

  TInstanceLock a;
  TInstanceLock b;
  EXPECT_EQ(a.Acquire(Env(runtimeB.Path(), homeA.Path()), kGuard), TInstanceLock::TResult::kAcquired);
  EXPECT_EQ(b.Acquire(Env("", homeB.Path()), kGuard), TInstanceLock::TResult::kAcquired);
  TInstanceLock c;
  EXPECT_EQ(c.Acquire(Env("", homeA.Path()), kGuard), TInstanceLock::TResult::kHeldElsewhere);
}

TEST(InstanceLock, TheLockIsNotInheritedByStartedPrograms) {
  TTempDir runtime;
  TUserEnvironment env = Env(runtime.Path(), "");
  TInstanceLock lock;
  ASSERT_EQ(lock.Acquire(env, kGuard), TInstanceLock::TResult::kAcquired);
  std::string lockPath = TInstanceLock::GetLockPath(env, kGuard);

  int found = 0;
  DIR* fds = opendir("/proc/self/fd");
  ASSERT_NE(fds, nullptr);
  while (dirent* entry = readdir(fds)) {
    std::string link = std::string("/proc/self/fd/") + entry->d_name;
    char target[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
    if (n > 0 && std::string(target, size_t(n)) == lockPath) {
      ++found;
      EXPECT_TRUE(fcntl(atoi(entry->d_name), F_GETFD) & FD_CLOEXEC);
    }
  }
  closedir(fds);
  // Without this count the test would pass even if no descriptor had matched the lock path.
  EXPECT_EQ(found, 1);
}

TEST(InstanceLock, AMissingDirectoryFailsWithAMessage) {
  TTempDir runtime;
  TLogCapture log;
  TInstanceLock lock;
  EXPECT_EQ(lock.Acquire(Env(runtime.Path() + "/missing", ""), kGuard), TInstanceLock::TResult::kFailed);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], "Could not open the single-instance lock '" + runtime.Path() +
                                 "/missing/Hollowmere: Sieben Laternen-tester.lock': No such file or directory");
}
