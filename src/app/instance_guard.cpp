// The name of the single-instance guard of the game and taking it for a user.
#include "app/instance_guard.h"

std::string GetInstanceGuardName(const std::string& login) { return "Hollowmere: Sieben Laternen-" + login; }

TInstanceLock::TResult AcquireInstanceGuard(TInstanceLock& lock, const TUserEnvironment& env) {
  return lock.Acquire(env, GetInstanceGuardName(env.login));
}
