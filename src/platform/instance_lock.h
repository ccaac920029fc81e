// The single-instance guard that refuses a second running copy of a game.
#pragma once

#include "platform/user_environment.h"

#include <string>

// Refuses a second running copy: an exclusive flock on a lock file named after
// the guard name, kept in $XDG_RUNTIME_DIR (when absolute) or else the home
// directory, never in a directory that other users can write. The kernel drops
// the lock when the process ends in any way, so a crashed copy never blocks the
// next start. The file itself stays; removing it would race with a new copy.
class TInstanceLock {
 public:
  enum class TResult {
    kAcquired,       // this process holds the lock now
    kHeldElsewhere,  // another process holds it
    kFailed,         // no lock file could be opened; the reason is logged
  };

  TInstanceLock() = default;
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // The lock file for a guard name: in the runtime directory the name plus
  // ".lock", in the home directory a hidden "." + name + ".lock". Empty when
  // neither directory is known.
  static std::string GetLockPath(const TUserEnvironment& env, const std::string& guardName);

  TResult Acquire(const TUserEnvironment& env, const std::string& guardName);
  void Release();
  bool IsHeld() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};
