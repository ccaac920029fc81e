#include "platform/memory_info.h"

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

TEST(MemoryInfo, ReportsTheFreeAddressSpaceOfA64BitProcess) {
  uint64_t before = GetLargestFreeMemoryBlock();
  // A 64-bit process has terabytes of free address space.
  EXPECT_GT(before, uint64_t(1) << 32);
}
