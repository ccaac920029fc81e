// The wakeup that lets the video pipeline's threads sleep instead of polling.
#pragma once

#include <cstdint>

struct SDL_cond;
struct SDL_mutex;

// Wakes one of the video pipeline's threads when something it waits for may
// have changed, so that it sleeps instead of polling. Notify counts and
// wakes; a waiter reads the count before it checks what it waits for and
// sleeps only while the count is unchanged, so a notification between the
// check and the sleep is never lost. The count is guarded by the mutex.
class TVideoWakeup {
 public:
  TVideoWakeup();
  ~TVideoWakeup();
  TVideoWakeup(const TVideoWakeup&) = delete;
  TVideoWakeup& operator=(const TVideoWakeup&) = delete;

  uint64_t GetCount() const;
  void Notify();
  // Sleeps until the count differs from seen, or at most timeoutMs
  // milliseconds when that is not negative.
  void Wait(uint64_t seen, int32_t timeoutMs = -1);

 private:
  SDL_mutex* m_mutex;
  SDL_cond* m_cond;
  uint64_t m_count = 0;
};
