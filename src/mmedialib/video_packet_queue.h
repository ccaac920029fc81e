// The queue of one stream's packets from the video reader thread to its decoder.
#pragma once

#include <cstdint>
#include <limits>

class TVideoWakeup;
struct AVPacket;
struct SDL_cond;
struct SDL_mutex;

// Packets of one stream passed from the video reader thread to the stream's
// decoder. Opening a stream puts the flush marker first, whose arrival makes
// a decoder drop its state. Every member is guarded by the queue's mutex; the
// condition wakes a waiting reader of the queue on a new packet or the abort.
// The queue is full above its packet or byte limit; the writer, which waits
// while its queues are full or until they are empty, is woken by the take
// that ends either.
class TVideoPacketQueue {
 public:
  // Each packet counts its data size plus this in the byte total.
  static constexpr int64_t kPacketOverhead = 80;

  // writerWakeup (may be null) is borrowed and must outlive the queue.
  explicit TVideoPacketQueue(int32_t maxPackets = std::numeric_limits<int32_t>::max(),
                             int64_t maxBytes = std::numeric_limits<int64_t>::max(),
                             TVideoWakeup* writerWakeup = nullptr);
  ~TVideoPacketQueue();
  TVideoPacketQueue(const TVideoPacketQueue&) = delete;
  TVideoPacketQueue& operator=(const TVideoPacketQueue&) = delete;

  // Takes the packet's data (the packet is left blank); an empty packet
  // tells a decoder to give out the pictures it still holds.
  bool Put(AVPacket* packet);
  bool PutFlush();
  // Moves the next packet into packet, waiting for one when block is set;
  // flush is set for the flush marker. 1 with a packet, 0 when the queue is
  // empty and block is not set, -1 once the queue is aborted.
  int Get(AVPacket* packet, bool& flush, bool block = true);
  void Flush();
  void Abort();

  int32_t GetCount() const;
  int64_t GetSize() const;
  // More packets or bytes than the limits.
  bool IsFull() const;

 private:
  struct TNode {
    AVPacket* packet;  // null for the flush marker
    TNode* next;
  };

  bool Append(AVPacket* packet);
  bool IsFullLocked() const { return m_count > m_maxPackets || m_size > m_maxBytes; }

  TNode* m_first = nullptr;
  TNode* m_last = nullptr;
  int32_t m_count = 0;
  int64_t m_size = 0;
  bool m_abort = false;
  const int32_t m_maxPackets;
  const int64_t m_maxBytes;
  TVideoWakeup* const m_writerWakeup;
  SDL_mutex* m_mutex;
  SDL_cond* m_cond;
};
