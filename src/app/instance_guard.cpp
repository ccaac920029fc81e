#include "app/instance_guard.h"

std::string GetInstanceGuardName(const std::string& login) { return "Hollowmere: Sieben Laternen-" + login; }

TInstanceLock::TResult AcquireInstanceGuard(TInstanceLock& lock, const TUserEnvironment& env) {
  return lock.Acquire(env, GetInstanceGuardName(env.login));
}
