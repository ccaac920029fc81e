// The largest unmapped run of the address space, read from /proc/self/maps.
#include "platform/memory_info.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>

namespace {
// The user part of the x86_64 address space ends here.
constexpr uint64_t kUserSpaceEnd = 0x7FFFFFFFF000ULL;
}  // namespace

uint64_t GetLargestFreeMemoryBlock() {
  // The mapped regions are listed in ascending order; the gaps between them are free.
  std::ifstream maps("/proc/self/maps");
  if (!maps) {
    return 0;
  }
  uint64_t best = 0;
  uint64_t previousEnd = 0;
  std::string line;
  while (std::getline(maps, line)) {
    uint64_t start = 0;
    uint64_t end = 0;
    if (std::sscanf(line.c_str(), "%" SCNx64 "-%" SCNx64, &start, &end) != 2) {
      continue;
    }
    if (start >= kUserSpaceEnd) {
      break;
    }
    if (start > previousEnd && start - previousEnd > best) {
      best = start - previousEnd;
    }
    if (end > previousEnd) {
      previousEnd = end;
    }
  }
  if (kUserSpaceEnd > previousEnd && kUserSpaceEnd - previousEnd > best) {
    best = kUserSpaceEnd - previousEnd;
  }
  return best;
}
