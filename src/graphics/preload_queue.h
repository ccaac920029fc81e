// The background decoding of pictures: the preload queue and its worker threads.
#pragma once

#include "graphics/picture_mem.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

class TPictureIO;
class TPreloadQueue;

// One worker thread that decodes queued pictures into its own load buffer and
// hands them to the main thread, then waits until the main thread has
// uploaded (or cancelled) the picture and gives the buffer back. Owned by the
// preload queue.
class TPicturePreloader {
 public:
  TPicturePreloader(TPreloadQueue& queue, uint64_t loadBufferSize);
  // Stops the thread and waits for it to end.
  ~TPicturePreloader();
  TPicturePreloader(const TPicturePreloader&) = delete;
  TPicturePreloader& operator=(const TPicturePreloader&) = delete;

  void Start();
  // The main thread gives the load buffer back.
  void Release() { m_semaphore.release(); }

 private:
  void Entry();

  TPreloadQueue& m_queue;
  std::atomic<bool> m_stop{false};
  std::unique_ptr<uint8_t[]> m_loadBufferMemory;
  // Touched by the worker between PopRequest and PushDone, by the main thread
  // only between TakeDone and Release.
  TMemoryBlock m_loadBuffer;
  std::counting_semaphore<> m_semaphore{0};
  std::thread m_thread;
};

// The requests of pictures to decode in the background and the decoded
// pictures waiting for upload, with the workers that serve them. Owned by the
// renderer. The queues borrow the pictures. Lock order: a queue lock may be
// held while a picture's lock is taken, never the reverse; the two queue
// locks are never held together.
class TPreloadQueue {
 public:
  // Waits between looks while the main thread waits for a worker.
  static constexpr int kMainPollMs = 5;
  // A worker without requests looks again after this.
  static constexpr int kIdlePollMs = 50;

  TPreloadQueue() = default;
  // Stops and joins every worker.
  ~TPreloadQueue();
  TPreloadQueue(const TPreloadQueue&) = delete;
  TPreloadQueue& operator=(const TPreloadQueue&) = delete;

  void StartThreads(int32_t count, uint64_t loadBufferSize);

  // Main thread. A picture whose textures are cached takes them and is not
  // queued; so is one holding textures or already in the machinery.
  void AddRequests(const std::vector<TPictureIO*>& pictures);
  // Moves a queued picture to the front; nothing otherwise.
  void Hurry(TPictureIO* picture);
  // Worker: the front request in state 2, or null.
  TPictureIO* PopRequest();
  // Worker: state 3, appended to the done queue.
  void PushDone(TPictureIO* picture);
  // Main thread: the whole done queue, each picture in state 4.
  void TakeDone(std::deque<TPictureIO*>& taken);
  // Main thread: lets the picture's worker go on; state 5.
  void ReleasePicture(TPictureIO* picture);
  // Main thread: withdraws a queued or decoded picture (state 5), waiting
  // while it is being decoded.
  void CancelRequest(TPictureIO* picture);
  void CancelRequests(const std::vector<TPictureIO*>& pictures);
  // Main thread: hurries the picture and uploads whatever is decoded until
  // the picture is finished.
  void PullThrough(TPictureIO* picture);
  // Main thread, once per frame: uploads every decoded picture.
  void UploadDone();

  // Main thread: nothing queued, being decoded or decoded and not yet
  // uploaded, so the next frame draws every requested picture that exists.
  bool IsIdle();

 private:
  // Guarded by m_requestLock.
  std::deque<TPictureIO*> m_requests;
  std::mutex m_requestLock;
  // Guarded by m_doneLock.
  std::deque<TPictureIO*> m_done;
  std::mutex m_doneLock;
  // Pictures a worker took and has not handed to the done queue yet;
  // guarded by m_requestLock for the increment, lowered under m_doneLock.
  std::atomic<int32_t> m_decoding{0};
  std::vector<std::unique_ptr<TPicturePreloader>> m_workers;
};
