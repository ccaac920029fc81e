#pragma once

#include <cstddef>

// Records the largest single heap allocation made by any thread while it is
// alive, through the sanitizer runtime's allocation hooks. Without a
// sanitizer runtime nothing is recorded and IsAvailable is false; tests then
// check only what else they can.
class TAllocationWatch {
 public:
  TAllocationWatch();
  ~TAllocationWatch();
  TAllocationWatch(const TAllocationWatch&) = delete;
  TAllocationWatch& operator=(const TAllocationWatch&) = delete;

  static bool IsAvailable();
  size_t GetLargest() const;
};
