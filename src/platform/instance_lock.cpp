// The lock file of the single-instance guard: its place, acquiring it with flock and releasing it.
#include "platform/instance_lock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <wx/log.h>
#include <wx/string.h>

TInstanceLock::~TInstanceLock() { Release(); }

std::string TInstanceLock::GetLockPath(const TUserEnvironment& env, const std::string& guardName) {
  // A relative value is passed over: the lock file would then depend on the working directory, and
  // two copies could lock different files.
  if (!env.xdgRuntimeDir.empty() && env.xdgRuntimeDir[0] == '/') {
    return env.xdgRuntimeDir + "/" + guardName + ".lock";
  }
  if (!env.home.empty() && env.home[0] == '/') {
    return env.home + "/." + guardName + ".lock";
  }
  return std::string();
}

TInstanceLock::TResult TInstanceLock::Acquire(const TUserEnvironment& env, const std::string& guardName) {
  // An flock belongs to the open file description, so a second open in this process would collide
  // with its own lock and report kHeldElsewhere. The old lock is therefore dropped first, and
  // stays dropped when this call fails.
  Release();
  std::string path = GetLockPath(env, guardName);
  if (path.empty()) {
    wxLogError("Could not create the single-instance lock: no runtime or home directory is known");
    return TResult::kFailed;
  }
  // O_CLOEXEC keeps the descriptor, and with it the lock, from living on in a program started by
  // exec.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    int error = errno;
    wxLogError("Could not open the single-instance lock '%s': %s", wxString::FromUTF8(path),
               wxString::FromUTF8(std::strerror(error)));
    return TResult::kFailed;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved first because close may overwrite errno.
    int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      return TResult::kHeldElsewhere;
    }
    wxLogError("Could not lock the single-instance lock '%s': %s", wxString::FromUTF8(path),
               wxString::FromUTF8(std::strerror(error)));
    return TResult::kFailed;
  }
  // Stored only once the lock is held, since IsHeld judges by the descriptor alone.
  m_fd = fd;
  return TResult::kAcquired;
}

void TInstanceLock::Release() {
  if (m_fd >= 0) {
    // Closing the descriptor is what gives up the lock.
    close(m_fd);
    m_fd = -1;
  }
}
