// The largest free block of address space, for messages about failed large allocations.
#pragma once

#include <cstdint>

// The largest run of unmapped address space of this process, in bytes.
// Only reported in messages when a large allocation fails.
uint64_t GetLargestFreeMemoryBlock();
