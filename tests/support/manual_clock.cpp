/*
 * Feeds the stopwatch from one process-wide atomic counter, which the test moves through the
 * TManualClock that is alive.
 */
#include "support/manual_clock.h"

#include "data/stopwatch.h"

#include <atomic>
#include <cassert>

namespace {
std::atomic<int64_t> g_now{0};
std::atomic<bool> g_active{false};
int64_t ReadManualClock() { return g_now.load(); }
}  // namespace

TManualClock::TManualClock(int64_t startMs) {
  // exchange sets the flag and returns the old value in one step, so two constructors cannot both
  // see false.
  bool wasActive = g_active.exchange(true);
  assert(!wasActive && "only one TManualClock at a time");
  (void)wasActive;
  // The start time is stored before the clock is installed, so no stopwatch reads a value left
  // from an earlier test.
  g_now.store(startMs);
  TStopwatch::SetClockForTesting(&ReadManualClock);
}

TManualClock::~TManualClock() {
  TStopwatch::SetClockForTesting(nullptr);
  g_active.store(false);
}

void TManualClock::Advance(int64_t ms) { g_now.fetch_add(ms); }
void TManualClock::Set(int64_t ms) { g_now.store(ms); }
int64_t TManualClock::Now() const { return g_now.load(); }
