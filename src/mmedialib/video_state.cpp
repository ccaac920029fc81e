// The state of one video playback: starting and stopping its threads, the reader's loop, opening streams, the picture
// queue, the video clock and the events for the main thread.
#include "mmedialib/video_state.h"

#include "data/signal_slot.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <wx/log.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
}

namespace {

constexpr size_t kMaxFileNameBytes = 1023;
// A demultiplexer that fails this many reads in a row without reaching the
// end of its data is treated as ended: damaged data must not keep playback
// waiting forever.
constexpr int kMaxReadFailures = 20;

}  // namespace

TVideoState::TVideoState(const std::string& fileName, std::unique_ptr<TVideoByteSource> source, TVideoSettings settings)
    : m_fileName(fileName.substr(0, kMaxFileNameBytes)),
      m_source(std::move(source)),
      m_settings(std::move(settings)),
      m_pictureMutex(SDL_CreateMutex()),
      m_pictureCond(SDL_CreateCond()),
      m_subpictureMutex(SDL_CreateMutex()),
      m_subpictureCond(SDL_CreateCond()) {}

TVideoState::~TVideoState() {
  Stop();
  for (TVideoSubpicture& subpicture : m_subpictures) {
    if (subpicture.subtitle != nullptr) {
      avsubtitle_free(subpicture.subtitle);
      av_freep(&subpicture.subtitle);
    }
  }
  SDL_DestroyCond(m_subpictureCond);
  SDL_DestroyMutex(m_subpictureMutex);
  SDL_DestroyCond(m_pictureCond);
  SDL_DestroyMutex(m_pictureMutex);
}

double TVideoState::Now() { return double(av_gettime_relative()) / 1000000.0; }

bool TVideoState::Start() {
  if (m_readerThread != nullptr) {
    return false;
  }
  m_readerThread = SDL_CreateThread(&TVideoState::ReaderMain, this);
  return m_readerThread != nullptr;
}

void TVideoState::Stop() {
  RequestAbort();
  if (m_readerThread != nullptr) {
    SDL_WaitThread(m_readerThread, nullptr);
    m_readerThread = nullptr;
  }
  // What the pipeline's threads logged is held until the main thread
  // flushes it.
  wxLog::FlushActive();
}

void TVideoState::RequestAbort() {
  m_abort = true;
  // Wake every wait: the decoders on the slot and the ring, readers of the
  // queues.
  SDL_LockMutex(m_pictureMutex);
  SDL_CondBroadcast(m_pictureCond);
  SDL_UnlockMutex(m_pictureMutex);
  SDL_LockMutex(m_subpictureMutex);
  SDL_CondBroadcast(m_subpictureCond);
  SDL_UnlockMutex(m_subpictureMutex);
  m_readerWakeup.Notify();
  m_audioQueue.Abort();
  m_videoQueue.Abort();
  m_subtitleQueue.Abort();
}

void TVideoState::SleepMs(uint32_t ms) const { SDL_Delay(ms); }

SDL_Event TVideoState::MakeEvent(int type) {
  SDL_Event event{};
  event.type = Uint8(type);
  event.user.type = Uint8(type);
  event.user.data1 = this;
  return event;
}

void TVideoState::PushEvent(int type) {
  SDL_Event event = MakeEvent(type);
  // SDL's queue holds 128 events; a lost allocation or quit event would
  // leave the player waiting, so a full queue is tried again.
  while (SDL_PushEvent(&event) < 0) {
    if (m_abort) {
      return;
    }
    SleepMs(10);
  }
  m_eventWakeup.Notify();
}

void TVideoState::PushQuit() { PushEvent(kVideoQuitEvent); }

int TVideoState::InterruptCheck(void* opaque) { return static_cast<TVideoState*>(opaque)->m_abort ? 1 : 0; }

// --- Main thread ---

bool TVideoState::WaitEvent(SDL_Event& event) {
  while (true) {
    // Read before looking, so that an event pushed or a picture queued after
    // the look cuts the sleep short.
    const uint64_t pushed = m_eventWakeup.GetCount();
    const double now = Now();
    double wakeAt = now + kInputPollMs / 1000.0;
    bool refresh = false;
    uint64_t announced = m_announcedPicture;
    SDL_LockMutex(m_pictureMutex);
    if (!m_refreshPending) {
      const bool fresh = m_picture.full && m_pictureSerial != m_announcedPicture;
      double due = m_lastRefresh + kIdleRefreshSeconds;
      if (fresh) {
        due = std::min(due, m_picture.targetClock);
      } else if (m_nextPictureGuess > now) {
        // Sleeping until the next picture is likely due spares a wake-up
        // when the decoder queues it; one due earlier still wakes the wait.
        due = std::min(due, m_nextPictureGuess);
      }
      if (now >= due) {
        refresh = true;
        if (fresh && now >= m_picture.targetClock) {
          announced = m_pictureSerial;
          m_nextPictureGuess = m_picture.targetClock + (m_picture.videoClock - m_picture.timeStamp);
        }
      } else {
        wakeAt = std::min(wakeAt, due);
      }
    }
    m_playerWakeAt = wakeAt;
    SDL_UnlockMutex(m_pictureMutex);
    // Pushed once: only this thread empties SDL's queue, so a full one is
    // left to drain and the refresh is tried again on the next call.
    SDL_Event refreshEvent = MakeEvent(kVideoRefreshEvent);
    if (refresh && SDL_PushEvent(&refreshEvent) == 0) {
      m_refreshPending = true;
      m_lastRefresh = now;
      m_announcedPicture = announced;
    }
    SDL_PumpEvents();
    const int got = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS);
    if (got != 0) {
      return got > 0;
    }
    m_eventWakeup.Wait(pushed, std::max(1, int32_t(std::ceil((wakeAt - now) * 1000.0))));
  }
}

bool TVideoState::AllocatePicture(int32_t& width, int32_t& height) {
  SDL_LockMutex(m_pictureMutex);
  const bool asked = !m_picture.allocated && m_picture.wantedWidth > 0 && m_picture.wantedHeight > 0;
  if (asked) {
    // Every buffer is made here, the ones ahead too, in one block: the
    // decoder asks only once none is in use. One block of the same size
    // each video is one the allocator can keep for the next, instead of new
    // pages to fault in each time; a picture is always converted into a
    // buffer before it is shown, so the block starts uninitialised.
    const size_t bytes = size_t(m_picture.wantedWidth) * size_t(m_picture.wantedHeight) * 3;
    m_aheadLimit = int32_t(std::clamp<size_t>(kAheadBytes / bytes, 1, kAheadPictures));
    m_aheadRefill = m_aheadLimit / 4;
    m_aheadRead = 0;
    m_pictureStore.reset();
    m_pictureStore.reset(new uint8_t[bytes * size_t(m_aheadLimit + 1)]);
    m_picture.pixels = m_pictureStore.get();
    for (int32_t i = 0; i < kAheadPictures; ++i) {
      m_ahead[i].pixels = i < m_aheadLimit ? m_pictureStore.get() + bytes * size_t(i + 1) : nullptr;
    }
    m_picture.width = m_picture.wantedWidth;
    m_picture.height = m_picture.wantedHeight;
    m_picture.sourceFormat = m_picture.wantedFormat;
    m_picture.hasFrame = true;
    m_picture.allocated = true;
    width = m_picture.width;
    height = m_picture.height;
  }
  SDL_UnlockMutex(m_pictureMutex);
  if (asked) {
    SDL_CondSignal(m_pictureCond);
  }
  return asked;
}

void TVideoState::WithPicture(const std::function<void(TVideoPicture&)>& fn) {
  SDL_LockMutex(m_pictureMutex);
  fn(m_picture);
  SDL_UnlockMutex(m_pictureMutex);
}

void TVideoState::SetCurrentPicture(double timeStamp, double now) {
  SDL_LockMutex(m_pictureMutex);
  m_currentTimeStamp = timeStamp;
  m_currentDrift = timeStamp - now;
  SDL_UnlockMutex(m_pictureMutex);
}

void TVideoState::ReleasePicture() {
  SDL_LockMutex(m_pictureMutex);
  m_picture.full = false;
  if (!m_paused && m_aheadCount > 0) {
    PromoteLocked();
  }
  const bool wakeDecoder = m_aheadCount <= m_aheadRefill;
  SDL_UnlockMutex(m_pictureMutex);
  // Outside the lock, so the decoder does not wake into a held mutex.
  if (wakeDecoder) {
    SDL_CondSignal(m_pictureCond);
  }
}

void TVideoState::TogglePause() {
  SDL_LockMutex(m_pictureMutex);
  const double now = Now();
  if (m_paused) {
    m_frameTimer += now + m_currentDrift - m_currentTimeStamp;
    if (!m_pauseFailed) {
      m_currentTimeStamp = now + m_currentDrift;
    }
    m_currentDrift = m_currentTimeStamp - now;
  }
  m_paused = !m_paused;
  // The pictures ahead wait for the end of the pause.
  if (!m_paused && !m_picture.full && m_aheadCount > 0) {
    PromoteLocked();
  }
  // The decoders sleep while paused; the reader pauses the input.
  SDL_CondBroadcast(m_pictureCond);
  SDL_UnlockMutex(m_pictureMutex);
  SDL_LockMutex(m_subpictureMutex);
  SDL_CondBroadcast(m_subpictureCond);
  SDL_UnlockMutex(m_subpictureMutex);
  m_readerWakeup.Notify();
}

void TVideoState::WithSubpictures(
    const std::function<void(TVideoSubpicture* ring, int32_t& readIndex, int32_t& count, bool& changed)>& fn) {
  SDL_LockMutex(m_subpictureMutex);
  fn(m_subpictures, m_subpictureRead, m_subpictureCount, m_subtitleChanged);
  SDL_UnlockMutex(m_subpictureMutex);
}

void TVideoState::PopSubpicture() {
  SDL_LockMutex(m_subpictureMutex);
  if (m_subpictureCount > 0) {
    TVideoSubpicture& oldest = m_subpictures[m_subpictureRead];
    if (oldest.subtitle != nullptr) {
      avsubtitle_free(oldest.subtitle);
      av_freep(&oldest.subtitle);
    }
    m_subpictureRead = (m_subpictureRead + 1) % kSubpictureCount;
    --m_subpictureCount;
    SDL_CondSignal(m_subpictureCond);
  }
  SDL_UnlockMutex(m_subpictureMutex);
}

void TVideoState::GrowSkipRatio() {
  SDL_LockMutex(m_pictureMutex);
  m_skipRatio *= 1.05f;
  SDL_UnlockMutex(m_pictureMutex);
}

double TVideoState::VideoClockLocked(double now) const { return m_paused ? m_currentTimeStamp : m_currentDrift + now; }

double TVideoState::GetVideoClock(double now) const {
  SDL_LockMutex(m_pictureMutex);
  double clock = VideoClockLocked(now);
  SDL_UnlockMutex(m_pictureMutex);
  return clock;
}

// --- Reader thread ---

int TVideoState::ReaderMain(void* opaque) {
  auto* self = static_cast<TVideoState*>(opaque);
  TReaderEnd end = self->RunReader();
  self->CloseStreams();
  self->m_input.Close();
  if (end == TReaderEnd::eFailure || end == TReaderEnd::eEndOfFile) {
    self->PushQuit();
  }
  return 0;
}

TVideoState::TReaderEnd TVideoState::RunReader() {
  TVideoFileSource fileSource;
  TVideoByteSource* source = m_source.get();
  if (source == nullptr) {
    source = fileSource.Open(m_fileName) ? &fileSource : nullptr;
  }
  if (source == nullptr || !m_input.Open(source, &TVideoState::InterruptCheck, this)) {
    if (m_abort) {
      return TReaderEnd::eAbort;
    }
    wxLogWarning("Could not open video file '%s'", wxString::FromUTF8(m_fileName));
    return TReaderEnd::eFailure;
  }
  if (!m_input.FindStreamInfo()) {
    if (m_abort) {
      return TReaderEnd::eAbort;
    }
    wxLogWarning("Could not find codec parameters '%s'", wxString::FromUTF8(m_fileName));
    return TReaderEnd::eFailure;
  }

  const TVideoStreamChoice choice =
      ChooseVideoStreams(m_input.GetContext(), m_settings.audioLanguage, m_settings.subtitleLanguage);
  if (m_settings.streamChoiceHook) {
    m_settings.streamChoiceHook(choice);
  }
  OpenStream(choice.audio);
  OpenStream(choice.video);
  OpenStream(choice.subtitle);
  if (m_abort) {
    return TReaderEnd::eAbort;
  }
  if (m_videoStream < 0 && !m_audioOpen) {
    wxLogError("%s: could not open codecs", wxString::FromUTF8(m_fileName));
    return TReaderEnd::eFailure;
  }
  // The loop may end by the file's end, which it checks as the queues
  // drain; when a file has fed the pictures' decoder nothing, that one has
  // nothing left to give.
  if (m_videoStream < 0) {
    m_videoDrained = true;
  }
  return ReadLoop();
}

bool TVideoState::QueuesFull(bool& overTotal) const {
  overTotal = m_audioQueue.GetSize() + m_videoQueue.GetSize() + m_subtitleQueue.GetSize() > kMaxQueueBytes;
  if (overTotal) {
    return true;
  }
  const bool audioFull = m_audioStream < 0 || m_audioQueue.IsFull();
  const bool videoFull = m_videoStream < 0 || m_videoQueue.IsFull();
  const bool subtitleFull = m_subtitleStream < 0 || m_subtitleQueue.IsFull();
  return audioFull && videoFull && subtitleFull;
}

TVideoState::TReaderEnd TVideoState::ReadLoop() {
  AVFormatContext* context = m_input.GetContext();
  AVPacket* packet = av_packet_alloc();
  if (packet == nullptr) {
    return TReaderEnd::eFailure;
  }
  bool endOfInput = false;
  bool drainQueued = false;
  int failures = 0;
  TReaderEnd end = TReaderEnd::eAbort;
  while (!m_abort) {
    // Read before checking, so that what changes after the check cuts the
    // wait below short.
    const uint64_t wakeups = m_readerWakeup.GetCount();
    const bool paused = m_paused;
    if (paused != m_lastPaused) {
      m_lastPaused = paused;
      if (paused) {
        m_pauseFailed = av_read_pause(context) == AVERROR(ENOSYS);
      } else {
        av_read_play(context);
      }
    }
    bool overTotal = false;
    if (QueuesFull(overTotal)) {
      // A take that gives a queue room wakes the reader; the total of all
      // queues has no one queue to tell when it drops, so it is looked at
      // again every 10 ms.
      m_readerWakeup.Wait(wakeups, overTotal ? 10 : -1);
      continue;
    }
    if (endOfInput) {
      // One empty packet makes the decoder give out the pictures it holds.
      if (m_videoStream >= 0 && !drainQueued) {
        m_videoQueue.Put(packet);
        drainQueued = true;
      }
      if (m_audioQueue.GetCount() == 0 && m_videoQueue.GetCount() == 0 && m_subtitleQueue.GetCount() == 0 &&
          m_videoDrained) {
        end = TReaderEnd::eEndOfFile;
        break;
      }
      // The take that empties a queue and the decoder's last picture wake
      // the reader.
      m_readerWakeup.Wait(wakeups);
      continue;
    }
    const int result = av_read_frame(context, packet);
    if (result < 0) {
      if (m_input.HasIoError()) {
        while (true) {
          const uint64_t seen = m_readerWakeup.GetCount();
          if (m_abort) {
            break;
          }
          m_readerWakeup.Wait(seen);
        }
        end = TReaderEnd::eIoError;
        break;
      }
      if (result == AVERROR_EOF || m_input.AtEnd() || ++failures >= kMaxReadFailures) {
        endOfInput = true;
      } else if (!m_abort) {
        SleepMs(100);
      }
      continue;
    }
    failures = 0;
    if (packet->stream_index == m_audioStream) {
      m_audioQueue.Put(packet);
    } else if (packet->stream_index == m_videoStream) {
      m_videoQueue.Put(packet);
    } else if (packet->stream_index == m_subtitleStream) {
      m_subtitleQueue.Put(packet);
    } else {
      av_packet_unref(packet);
    }
  }
  av_packet_free(&packet);
  return end;
}

bool TVideoState::OpenStream(int streamIndex) {
  if (streamIndex < 0 || m_abort) {
    return false;
  }
  AVFormatContext* context = m_input.GetContext();
  AVCodecContext* codec = OpenStreamDecoder(context, streamIndex);
  if (codec == nullptr) {
    return false;
  }
  AVStream* stream = context->streams[streamIndex];
  switch (codec->codec_type) {
    case AVMEDIA_TYPE_AUDIO: {
      m_audioTimeBase = av_q2d(stream->time_base);
      SDL_AudioSpec wanted{};
      SDL_AudioSpec obtained{};
      wanted.freq = codec->sample_rate;
      wanted.format = AUDIO_S16SYS;
      wanted.channels = Uint8(GetOutputChannels(codec));
      wanted.silence = 0;
      wanted.samples = 1024;
      wanted.callback = &TVideoState::AudioCallback;
      wanted.userdata = this;
      m_audioCodec = codec;
      m_audioStream = streamIndex;
      m_audioPacket = av_packet_alloc();
      m_audioFrame = av_frame_alloc();
      m_audioBuffer.assign(kAudioBufferBytes, 0);
      m_audioQueue.PutFlush();
      if (m_audioPacket == nullptr || m_audioFrame == nullptr || SDL_OpenAudio(&wanted, &obtained) < 0) {
        wxLogError("SDL_OpenAudio: %s", wxString::FromUTF8(SDL_GetError()));
        m_audioStream = -1;
        m_audioQueue.Flush();
        av_packet_free(&m_audioPacket);
        av_frame_free(&m_audioFrame);
        avcodec_free_context(&m_audioCodec);
        return false;
      }
      // SDL's audio thread exists already; its lock orders these writes
      // before its first call.
      SDL_LockAudio();
      m_audioChannels = obtained.channels;
      m_audioRate = obtained.freq;
      SDL_UnlockAudio();
      m_audioOpen = true;
      SDL_PauseAudio(0);
      return true;
    }
    case AVMEDIA_TYPE_VIDEO: {
      m_videoTimeBase = av_q2d(stream->time_base);
      const AVRational rate = av_guess_frame_rate(context, stream, nullptr);
      m_videoFrameDuration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0.0;
      m_videoCodec = codec;
      m_videoStream = streamIndex;
      m_videoQueue.PutFlush();
      m_videoThread = SDL_CreateThread(&TVideoState::VideoDecoderMain, this);
      m_videoOpen = m_videoThread != nullptr;
      break;
    }
    case AVMEDIA_TYPE_SUBTITLE:
      m_subtitleCodec = codec;
      m_subtitleStream = streamIndex;
      m_subtitleQueue.PutFlush();
      m_subtitleThread = SDL_CreateThread(&TVideoState::SubtitleDecoderMain, this);
      break;
    default:
      avcodec_free_context(&codec);
      return false;
  }
  if ((codec->codec_type == AVMEDIA_TYPE_VIDEO && m_videoThread == nullptr) ||
      (codec->codec_type == AVMEDIA_TYPE_SUBTITLE && m_subtitleThread == nullptr)) {
    (codec->codec_type == AVMEDIA_TYPE_VIDEO ? m_videoStream : m_subtitleStream) = -1;
    (codec->codec_type == AVMEDIA_TYPE_VIDEO ? m_videoQueue : m_subtitleQueue).Flush();
    avcodec_free_context(codec->codec_type == AVMEDIA_TYPE_VIDEO ? &m_videoCodec : &m_subtitleCodec);
    return false;
  }
  return true;
}

void TVideoState::CloseStreams() {
  if (m_audioStream >= 0) {
    m_audioQueue.Abort();
    // SDL's audio thread must be done with the queue and the decoder before
    // they go.
    SDL_CloseAudio();
    m_audioOpen = false;
    m_audioQueue.Flush();
    av_packet_free(&m_audioPacket);
    av_frame_free(&m_audioFrame);
    avcodec_free_context(&m_audioCodec);
    m_audioStream = -1;
  }
  if (m_videoStream >= 0) {
    m_videoQueue.Abort();
    SDL_LockMutex(m_pictureMutex);
    m_videoClosing = true;
    SDL_CondBroadcast(m_pictureCond);
    SDL_UnlockMutex(m_pictureMutex);
    SDL_WaitThread(m_videoThread, nullptr);
    m_videoThread = nullptr;
    m_videoQueue.Flush();
    avcodec_free_context(&m_videoCodec);
    m_videoStream = -1;
    m_videoOpen = false;
  }
  if (m_subtitleStream >= 0) {
    m_subtitleQueue.Abort();
    SDL_LockMutex(m_subpictureMutex);
    m_subtitleChanged = true;
    m_subtitleClosing = true;
    SDL_CondBroadcast(m_subpictureCond);
    SDL_UnlockMutex(m_subpictureMutex);
    SDL_WaitThread(m_subtitleThread, nullptr);
    m_subtitleThread = nullptr;
    m_subtitleQueue.Flush();
    avcodec_free_context(&m_subtitleCodec);
    m_subtitleStream = -1;
  }
}

void TVideoState::ClearRefreshPending() { m_refreshPending = false; }
