// The guard that lets one copy of the game run per user.
#pragma once

#include "platform/instance_lock.h"
#include "platform/user_environment.h"

#include <string>

// The name of the guard that lets one copy of the game run per user.
std::string GetInstanceGuardName(const std::string& login);

// Takes the guard for the environment's user; kHeldElsewhere means another
// copy runs and the player must end at once.
TInstanceLock::TResult AcquireInstanceGuard(TInstanceLock& lock, const TUserEnvironment& env);
