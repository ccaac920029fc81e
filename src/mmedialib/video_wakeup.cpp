// The counted wakeup of the video pipeline's threads over an SDL mutex and condition.
#include "mmedialib/video_wakeup.h"

#include <SDL.h>

TVideoWakeup::TVideoWakeup() : m_mutex(SDL_CreateMutex()), m_cond(SDL_CreateCond()) {}

TVideoWakeup::~TVideoWakeup() {
  SDL_DestroyCond(m_cond);
  SDL_DestroyMutex(m_mutex);
}

uint64_t TVideoWakeup::GetCount() const {
  SDL_LockMutex(m_mutex);
  const uint64_t count = m_count;
  SDL_UnlockMutex(m_mutex);
  return count;
}

void TVideoWakeup::Notify() {
  SDL_LockMutex(m_mutex);
  ++m_count;
  SDL_UnlockMutex(m_mutex);
  // Outside the lock, so the woken thread does not block on it at once. A
  // waiter that has not slept yet sees the new count instead.
  SDL_CondBroadcast(m_cond);
}

void TVideoWakeup::Wait(uint64_t seen, int32_t timeoutMs) {
  SDL_LockMutex(m_mutex);
  if (m_count == seen) {
    if (timeoutMs < 0) {
      // A spurious return only makes the caller check again.
      SDL_CondWait(m_cond, m_mutex);
    } else if (timeoutMs > 0) {
      SDL_CondWaitTimeout(m_cond, m_mutex, Uint32(timeoutMs));
    }
  }
  SDL_UnlockMutex(m_mutex);
}
