#pragma once

#include <cstdint>

// Replaces the stopwatch clock while alive: time stands still until the test
// advances it. Only one may exist at a time.
class TManualClock {
 public:
  explicit TManualClock(int64_t startMs = 1000000);
  ~TManualClock();
  TManualClock(const TManualClock&) = delete;
  TManualClock& operator=(const TManualClock&) = delete;

  void Advance(int64_t ms);
  void Set(int64_t ms);
  int64_t Now() const;
};
