// The packet queue between the video reader and a decoder: putting, taking, flushing and aborting.
#include "mmedialib/video_packet_queue.h"

#include "mmedialib/video_wakeup.h"

#include <SDL.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

// Passes packets in order from a writer to a decoder through a linked list under one mutex. Put
// and PutFlush both add through Append, and Get takes from the front, sleeping on the condition
// while the list is empty. The limits do not block Put: the writer asks IsFull itself and waits on
// its own wakeup, which Get notifies.
TVideoPacketQueue::TVideoPacketQueue(int32_t maxPackets, int64_t maxBytes, TVideoWakeup* writerWakeup)
    : m_maxPackets(maxPackets),
      m_maxBytes(maxBytes),
      m_writerWakeup(writerWakeup),
      m_mutex(SDL_CreateMutex()),
      m_cond(SDL_CreateCond()) {}

// The mutex is destroyed here, so no thread may still be inside a method.
TVideoPacketQueue::~TVideoPacketQueue() {
  Flush();
  SDL_DestroyCond(m_cond);
  SDL_DestroyMutex(m_mutex);
}

bool TVideoPacketQueue::Append(AVPacket* packet) {
  auto* node = new TNode{packet, nullptr};
  SDL_LockMutex(m_mutex);
  if (m_last == nullptr) {
    m_first = node;
  } else {
    m_last->next = node;
  }
  m_last = node;
  ++m_count;
  // A packet of 1000 bytes adds 1080 and a flush marker adds 80. Get must subtract the same
  // amount, or the total drifts.
  m_size += (packet != nullptr ? packet->size : 0) + kPacketOverhead;
  SDL_CondSignal(m_cond);
  SDL_UnlockMutex(m_mutex);
  return true;
}

bool TVideoPacketQueue::Put(AVPacket* packet) {
  AVPacket* copy = av_packet_alloc();
  if (copy == nullptr) {
    // The caller's packet is left blank on failure too, so it can be reused either way.
    av_packet_unref(packet);
    return false;
  }
  av_packet_move_ref(copy, packet);
  return Append(copy);
}

bool TVideoPacketQueue::PutFlush() { return Append(nullptr); }

int TVideoPacketQueue::Get(AVPacket* packet, bool& flush, bool block) {
  SDL_LockMutex(m_mutex);
  // Checked again after each wake-up, as a condition wait may end without a signal.
  while (block && !m_abort && m_first == nullptr) {
    SDL_CondWait(m_cond, m_mutex);
  }
  if (m_abort || m_first == nullptr) {
    // The abort wins over packets still queued; those stay until Flush.
    const int result = m_abort ? -1 : 0;
    SDL_UnlockMutex(m_mutex);
    return result;
  }
  const bool wasFull = IsFullLocked();
  TNode* node = m_first;
  m_first = node->next;
  if (m_first == nullptr) {
    m_last = nullptr;
  }
  --m_count;
  m_size -= (node->packet != nullptr ? node->packet->size : 0) + kPacketOverhead;
  // Wakes the writer on a change, not on every take. With a limit of 25 packets, the take from 26
  // to 25 wakes it, the next ones do not, and the one that empties the queue does again.
  const bool wakeWriter = m_first == nullptr || (wasFull && !IsFullLocked());
  SDL_UnlockMutex(m_mutex);
  if (wakeWriter && m_writerWakeup != nullptr) {
    m_writerWakeup->Notify();
  }

  flush = node->packet == nullptr;
  // Moving a reference overwrites its target, so old data must be released first. For a flush
  // marker the packet comes back blank.
  av_packet_unref(packet);
  if (node->packet != nullptr) {
    av_packet_move_ref(packet, node->packet);
    av_packet_free(&node->packet);
  }
  delete node;
  return 1;
}

void TVideoPacketQueue::Flush() {
  SDL_LockMutex(m_mutex);
  TNode* node = m_first;
  m_first = nullptr;
  m_last = nullptr;
  m_count = 0;
  m_size = 0;
  SDL_UnlockMutex(m_mutex);
  // The list is already detached, so it is freed without holding up the other thread.
  while (node != nullptr) {
    TNode* next = node->next;
    av_packet_free(&node->packet);
    delete node;
    node = next;
  }
}

void TVideoPacketQueue::Abort() {
  SDL_LockMutex(m_mutex);
  // Set under the mutex, so a Get between its check and its wait cannot miss the signal.
  m_abort = true;
  SDL_CondSignal(m_cond);
  SDL_UnlockMutex(m_mutex);
}

int32_t TVideoPacketQueue::GetCount() const {
  SDL_LockMutex(m_mutex);
  int32_t count = m_count;
  SDL_UnlockMutex(m_mutex);
  return count;
}

bool TVideoPacketQueue::IsFull() const {
  SDL_LockMutex(m_mutex);
  const bool full = IsFullLocked();
  SDL_UnlockMutex(m_mutex);
  return full;
}

int64_t TVideoPacketQueue::GetSize() const {
  SDL_LockMutex(m_mutex);
  int64_t size = m_size;
  SDL_UnlockMutex(m_mutex);
  return size;
}
