// The preload queue and its worker threads: requests, hurrying a picture, decoded pictures handed back for upload.
#include "graphics/preload_queue.h"

#include "graphics/picture_io.h"

#include <algorithm>
#include <chrono>

#include <wx/log.h>

namespace {

// Moves pictures through the queued, decoding, decoded, taken and finished states between the main
// thread and the workers. AddRequests fills m_requests, a worker pops its front, decodes with its
// single load buffer and appends to m_done, and the main thread takes that queue for upload. The
// worker then sleeps on its semaphore until ReleasePicture posts it, so a decoded picture that is
// neither uploaded nor cancelled holds its worker up. PopRequest and PushDone change the state
// under their queue's lock, which the cancelling methods rely on.
void SleepMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

TPicturePreloader::TPicturePreloader(TPreloadQueue& queue, uint64_t loadBufferSize) : m_queue(queue) {
  m_loadBufferMemory.reset(new (std::nothrow) uint8_t[loadBufferSize]);
  if (m_loadBufferMemory != nullptr) {
    m_loadBuffer.data = m_loadBufferMemory.get();
    m_loadBuffer.size = loadBufferSize;
  } else {
    wxLogError("Could not reserve the preload buffer of %llu KB.", (unsigned long long)(loadBufferSize / 1024));
  }
}

TPicturePreloader::~TPicturePreloader() {
  // The flag must be set before the post, so that a worker woken by it, idle or waiting for its
  // buffer, leaves the loop.
  m_stop = true;
  m_semaphore.release();
  if (m_thread.joinable()) {
    m_thread.join();
  }
}

void TPicturePreloader::Start() {
  m_thread = std::thread([this] { Entry(); });
}

void TPicturePreloader::Entry() {
  while (!m_stop) {
    TPictureIO* picture = m_queue.PopRequest();
    if (picture == nullptr) {
      // Nothing posts the semaphore while the worker is idle but the stop, so
      // waiting on it ends an idle worker at once.
      (void)m_semaphore.try_acquire_for(std::chrono::milliseconds(TPreloadQueue::kIdlePollMs));
      continue;
    }
    picture->SetExternalBuffer(&m_loadBuffer);
    // Set before PushDone, because ReleasePicture finds the worker to wake through the picture.
    picture->SetPreloader(this);
    // A failed decode still passes through the done queue, without pixels.
    picture->Load(picture->GetPath(), eLoadDecodeOnly);
    m_queue.PushDone(picture);
    // The picture may still need m_loadBuffer, so the next request has to wait until the main
    // thread gives it back.
    m_semaphore.acquire();
  }
}

TPreloadQueue::~TPreloadQueue() {
  // Each worker's destructor stops and joins it.
  m_workers.clear();
}

void TPreloadQueue::StartThreads(int32_t count, uint64_t loadBufferSize) {
  for (int32_t i = 0; i < count; ++i) {
    // The thread keeps the worker's address, which stays the same behind the pointer when the
    // vector grows.
    m_workers.push_back(std::make_unique<TPicturePreloader>(*this, loadBufferSize));
    m_workers.back()->Start();
  }
}

void TPreloadQueue::AddRequests(const std::vector<TPictureIO*>& pictures) {
  std::lock_guard<std::mutex> lock(m_requestLock);
  for (TPictureIO* picture : pictures) {
    if (picture == nullptr || picture->GetTextures() != nullptr || picture->TakeFromCache()) {
      continue;
    }
    const int32_t state = picture->GetLoadState();
    if (state != eLoadIdle && state != eLoadFinished) {
      continue;
    }
    // Marked under the lock, so a picture listed twice is queued once: the second time its state
    // is eLoadQueued.
    picture->SetLoadState(eLoadQueued);
    m_requests.push_back(picture);
  }
}

void TPreloadQueue::Hurry(TPictureIO* picture) {
  std::lock_guard<std::mutex> lock(m_requestLock);
  auto found = std::find(m_requests.begin(), m_requests.end(), picture);
  if (found != m_requests.end()) {
    m_requests.erase(found);
    m_requests.push_front(picture);
  }
}

TPictureIO* TPreloadQueue::PopRequest() {
  std::lock_guard<std::mutex> lock(m_requestLock);
  if (m_requests.empty()) {
    return nullptr;
  }
  TPictureIO* picture = m_requests.front();
  m_requests.pop_front();
  picture->SetLoadState(eLoadDecoding);
  // Counted under the same lock as the pop, so IsIdle cannot find the picture in neither place.
  ++m_decoding;
  return picture;
}

void TPreloadQueue::PushDone(TPictureIO* picture) {
  std::lock_guard<std::mutex> lock(m_doneLock);
  // CancelRequest can see this state before the push below; it then takes m_doneLock and so waits
  // until the picture is in m_done.
  picture->SetLoadState(eLoadDecoded);
  m_done.push_back(picture);
  --m_decoding;
}

bool TPreloadQueue::IsIdle() {
  // Requests first: a picture moves from the requests through decoding to
  // the done queue, so looking in that order cannot miss one on its way.
  {
    std::lock_guard<std::mutex> lock(m_requestLock);
    if (!m_requests.empty() || m_decoding.load() != 0) {
      return false;
    }
  }
  std::lock_guard<std::mutex> lock(m_doneLock);
  return m_done.empty();
}

void TPreloadQueue::TakeDone(std::deque<TPictureIO*>& taken) {
  {
    std::lock_guard<std::mutex> lock(m_doneLock);
    for (TPictureIO* picture : m_done) {
      picture->SetLoadState(eLoadTaken);
      taken.push_back(picture);
    }
    m_done.clear();
  }
  // Messages the workers logged are held until the main thread flushes them.
  wxLog::FlushActive();
}

void TPreloadQueue::ReleasePicture(TPictureIO* picture) {
  if (TPicturePreloader* preloader = picture->GetPreloader()) {
    // Cleared first, so a second call posts nothing; a surplus post would let the worker reuse its
    // buffer while a later picture still needs it.
    picture->SetPreloader(nullptr);
    preloader->Release();
  }
  picture->SetLoadState(eLoadFinished);
}

void TPreloadQueue::CancelRequest(TPictureIO* picture) {
  int32_t state = picture->GetLoadState();
  if (state == eLoadQueued) {
    std::lock_guard<std::mutex> lock(m_requestLock);
    // The worker may have popped it meanwhile.
    auto found = std::find(m_requests.begin(), m_requests.end(), picture);
    if (found != m_requests.end()) {
      m_requests.erase(found);
      picture->SetLoadState(eLoadFinished);
      return;
    }
    // PopRequest changed the state under this lock, so the new value is eLoadDecoding or
    // eLoadDecoded and the code below deals with it.
    state = picture->GetLoadState();
  }
  if (state != eLoadDecoding && state != eLoadDecoded) {
    return;
  }
  // No lock may be held here: PushDone needs m_doneLock before it can end this state.
  while (picture->GetLoadState() == eLoadDecoding) {
    SleepMs(kMainPollMs);
  }
  std::lock_guard<std::mutex> lock(m_doneLock);
  if (picture->GetLoadState() == eLoadDecoded) {
    m_done.erase(std::remove(m_done.begin(), m_done.end(), picture), m_done.end());
    // The picture must let go of the worker's buffer before ReleasePicture wakes the worker, which
    // may overwrite it at once.
    picture->FreePixels();
    picture->SetExternalBuffer(nullptr);
    ReleasePicture(picture);
  }
}

void TPreloadQueue::CancelRequests(const std::vector<TPictureIO*>& pictures) {
  auto anyIn = [&pictures](int32_t state) {
    return std::any_of(pictures.begin(), pictures.end(),
                       [state](TPictureIO* picture) { return picture != nullptr && picture->GetLoadState() == state; });
  };
  {
    std::lock_guard<std::mutex> lock(m_requestLock);
    if (!anyIn(eLoadQueued) && !anyIn(eLoadDecoding) && !anyIn(eLoadDecoded)) {
      return;
    }
    // Queued pictures go first, so no worker can start another of them and the wait below covers
    // only decodes already begun.
    for (TPictureIO* picture : pictures) {
      if (picture != nullptr && picture->GetLoadState() == eLoadQueued) {
        m_requests.erase(std::remove(m_requests.begin(), m_requests.end(), picture), m_requests.end());
        picture->SetLoadState(eLoadFinished);
      }
    }
  }
  while (anyIn(eLoadDecoding)) {
    SleepMs(kMainPollMs);
  }
  std::lock_guard<std::mutex> lock(m_doneLock);
  for (TPictureIO* picture : pictures) {
    if (picture != nullptr && picture->GetLoadState() == eLoadDecoded) {
      m_done.erase(std::remove(m_done.begin(), m_done.end(), picture), m_done.end());
      picture->FreePixels();
      picture->SetExternalBuffer(nullptr);
      ReleasePicture(picture);
    }
  }
}

void TPreloadQueue::UploadDone() {
  // Uploading from a local queue leaves m_doneLock free, so workers can hand over pictures
  // meanwhile.
  std::deque<TPictureIO*> taken;
  TakeDone(taken);
  for (TPictureIO* picture : taken) {
    picture->UploadTexture(false);
  }
}

void TPreloadQueue::PullThrough(TPictureIO* picture) {
  Hurry(picture);
  // Other decoded pictures are uploaded too, because their workers are blocked until then: if all
  // of them were, nobody would pop this one.
  while (picture->GetLoadState() != eLoadFinished) {
    UploadDone();
    if (picture->GetLoadState() != eLoadFinished) {
      SleepMs(kMainPollMs);
    }
  }
}
