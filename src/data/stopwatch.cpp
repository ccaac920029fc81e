// The millisecond stopwatch and the clock it reads, which tests may replace.
#include "data/stopwatch.h"

#include <atomic>
#include <chrono>

namespace {
// Null selects steady_clock, which does not jump back when the system time is set. The release
// store in SetClockForTesting pairs with the acquire load in Now, so whatever was prepared before
// installing a clock is visible to the caller.
std::atomic<TStopwatch::TClockFunction> g_clock{nullptr};
}  // namespace

TStopwatch::TStopwatch() : m_start(Now()) {}

int64_t TStopwatch::Now() {
  TClockFunction clock = g_clock.load(std::memory_order_acquire);
  if (clock != nullptr) {
    return clock();
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TStopwatch::SetClockForTesting(TClockFunction clock) { g_clock.store(clock, std::memory_order_release); }

int64_t TStopwatch::Restart() {
  m_start = Now();
  return m_start;
}

void TStopwatch::ShiftStart(int64_t n) { m_start += n; }

int64_t TStopwatch::GetElapsed() const { return Now() - m_start; }
