// The game's millisecond stopwatch and the global game stopwatch.
#pragma once

#include <cstdint>

// Millisecond stopwatch of the game: game time, text display, running actions
// and animations, sound fades and loading are all timed with it. Each stopwatch
// belongs to one object and is used on one thread.
class TStopwatch {
 public:
  TStopwatch();

  // Starts again from now and returns the new start in milliseconds.
  int64_t Restart();
  // Moves the start by n ms: a positive n makes the elapsed time smaller.
  void ShiftStart(int64_t n);
  // Milliseconds since the start, in 64 bits: a process may run for longer
  // than 32 bits of milliseconds (24.8 days) hold.
  int64_t GetElapsed() const;

  // The current time in milliseconds of the stopwatch clock.
  static int64_t Now();

  // Replaces the clock for tests (null restores the monotonic clock); the
  // function returns milliseconds.
  using TClockFunction = int64_t (*)();
  static void SetClockForTesting(TClockFunction clock);

 private:
  int64_t m_start;
};
