/*
 * Takes the guard with three locks in one runtime directory: the second is refused while the first
 * holds the same login's lock, and the third succeeds because the login is part of the guard name
 * and so of the lock file's name.
 */
#include "app/instance_guard.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

TEST(InstanceGuard, OneCopyPerUser) {
  TTempDir runtime;
  TUserEnvironment alice;
  alice.xdgRuntimeDir = runtime.Path();
  alice.login = "alice";
  TUserEnvironment bob = alice;
  bob.login = "bob";

  TInstanceLock first;
  TInstanceLock second;
  TInstanceLock other;
  EXPECT_EQ(AcquireInstanceGuard(first, alice), TInstanceLock::TResult::kAcquired);
  EXPECT_EQ(AcquireInstanceGuard(second, alice), TInstanceLock::TResult::kHeldElsewhere);
  EXPECT_EQ(AcquireInstanceGuard(other, bob), TInstanceLock::TResult::kAcquired);
  EXPECT_EQ(GetInstanceGuardName("alice"), "Hollowmere: Sieben Laternen-alice");
  EXPECT_EQ(TInstanceLock::GetLockPath(alice, GetInstanceGuardName("alice")),
            runtime.Path() + "/Hollowmere: Sieben Laternen-alice.lock");
}
