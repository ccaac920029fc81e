// The decoding threads of video playback: pictures, subtitles, and SDL's
// audio callback.
#include "data/signal_slot.h"
#include "mmedialib/video_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>
#include <wx/log.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// The last-frame time stamp after a flush: so far back that the next delay
// falls back to the last delay.
constexpr double kMissingTimeStamp = -1e300;
// Larger pictures are refused rather than allocated: no game video comes near.
constexpr int32_t kMaxPictureSide = 8192;
// Length of the silent piece used when no sound could be decoded; m_audioBuffer must hold at least
// this much. At 44100 Hz in stereo with 2 bytes a sample it lasts about 5.8 ms, after which
// decoding is tried again.
constexpr size_t kSilenceBytes = 1024;

// True at the first rectangle with a non-empty text or ass string. RunSubtitleDecoder uses it to
// drop text subtitles with nothing to show before they take a place in the ring.
bool CarriesText(const AVSubtitle& subtitle) {
  for (unsigned i = 0; i < subtitle.num_rects; ++i) {
    const AVSubtitleRect* rect = subtitle.rects[i];
    if ((rect->text != nullptr && rect->text[0] != '\0') || (rect->ass != nullptr && rect->ass[0] != '\0')) {
      return true;
    }
  }
  return false;
}

}  // namespace

// --- Video decoder thread ---

int TVideoState::VideoDecoderMain(void* opaque) {
  static_cast<TVideoState*>(opaque)->RunVideoDecoder();
  return 0;
}

void TVideoState::ResetVideoTiming() {
  // This stamp makes ComputeTargetClock fall back to m_lastFrameDelay, which is 0 here, so the
  // first picture afterwards is due at the m_frameTimer set below. RunVideoDecoder calls this with
  // m_pictureMutex held, as the timing fields are also used when pictures are promoted.
  m_lastFrameTimeStamp = kMissingTimeStamp;
  m_lastFrameDelay = 0.0;
  m_frameTimer = Now();
  m_skipRatio = 1.0f;
}

void TVideoState::RunVideoDecoder() {
  // Each round waits out a pause, takes one packet and treats it as a flush, a drain or data.
  // QueuePicture blocks while the ring is full, which limits how far decoding runs ahead. A
  // negative result from the queue, a refused picture or m_abort ends the loop.
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool drained = false;
  while (packet != nullptr && frame != nullptr) {
    SDL_LockMutex(m_pictureMutex);
    while (m_paused && !m_abort && !m_videoClosing) {
      SDL_CondWait(m_pictureCond, m_pictureMutex);
    }
    SDL_UnlockMutex(m_pictureMutex);
    bool flush = false;
    if (m_videoQueue.Get(packet, flush) < 0) {
      break;
    }
    if (flush) {
      avcodec_flush_buffers(m_videoCodec);
      SDL_LockMutex(m_pictureMutex);
      // Pictures from before the flush must be gone before the timing is reset, or promoting one
      // of them would set the fresh timing fields from an old time stamp.
      while ((m_picture.full || m_aheadCount > 0) && !m_abort && !m_videoClosing) {
        SDL_CondWait(m_pictureCond, m_pictureMutex);
      }
      ResetVideoTiming();
      SDL_UnlockMutex(m_pictureMutex);
      m_skipCounter = 0.0f;
      drained = false;
      m_videoDrained = false;
      continue;
    }
    // An empty packet asks the decoder for the pictures it still holds, which is done by passing
    // it null. Further empty packets are skipped until a flush clears drained.
    const bool drain = packet->data == nullptr && packet->size == 0;
    if (drain && drained) {
      continue;
    }
    bool stopped = false;
    DecodeFrames(m_videoCodec, drain ? nullptr : packet, frame, [&](AVFrame* picture) {
      const int64_t stamp = picture->best_effort_timestamp;
      // A missing time stamp becomes 0.0, which QueuePicture replaces with its predicted clock.
      const double timeStamp = stamp == AV_NOPTS_VALUE ? 0.0 : double(stamp) * m_videoTimeBase;
      m_skipCounter += 1.0f;
      SDL_LockMutex(m_pictureMutex);
      const float ratio = m_skipRatio;
      SDL_UnlockMutex(m_pictureMutex);
      // With a ratio of 1.5 the counter reaches 1.0 and the picture is skipped, then 2.0 and 1.5,
      // which are shown and leave 0.5 and 0, so two of three pictures pass. Below a ratio of 1 a
      // whole 1.0 is still taken off, so the counter cannot pile up.
      if (m_skipCounter < ratio) {
        return true;
      }
      m_skipCounter -= std::max(ratio, 1.0f);
      if (!QueuePicture(picture, timeStamp)) {
        stopped = true;
        return false;
      }
      return true;
    });
    av_packet_unref(packet);
    if (stopped || m_abort) {
      break;
    }
    if (drain) {
      // Every picture is out; the file has ended once the last one is shown.
      drained = true;
      SDL_LockMutex(m_pictureMutex);
      while ((m_picture.full || m_aheadCount > 0) && !m_abort && !m_videoClosing) {
        SDL_CondWait(m_pictureCond, m_pictureMutex);
      }
      SDL_UnlockMutex(m_pictureMutex);
      m_videoDrained = true;
      m_readerWakeup.Notify();
    }
  }
  // Reached also when one of the two allocations failed; both calls accept a null pointer.
  av_frame_free(&frame);
  av_packet_free(&packet);
}

bool TVideoState::QueuePicture(AVFrame* frame, double timeStamp) {
  if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxPictureSide || frame->height > kMaxPictureSide) {
    // Not a picture anyone can show; the next one may be.
    return true;
  }
  SDL_LockMutex(m_pictureMutex);
  if (m_picture.full && !m_refreshPending) {
    // Lowers the ratio by 5 percent, down to 0.95 at the least, so fewer pictures are skipped: 1.2
    // becomes 1.14, then 1.083.
    m_skipRatio = std::max(m_skipRatio * 0.95f, 0.95f);
  }
  // A full ring is refilled only once the player has taken all but the last
  // pictures, so the decoder wakes once per batch.
  if (m_aheadCount >= m_aheadLimit) {
    while (m_aheadCount > m_aheadRefill && !m_abort && !m_videoClosing) {
      SDL_CondWait(m_pictureCond, m_pictureMutex);
    }
  }
  // A new picture size asks the player for a new buffer, also midway
  // through a video, once every picture of the old size has been shown.
  if (!m_abort && !m_videoClosing &&
      (!m_picture.hasFrame || m_picture.width != frame->width || m_picture.height != frame->height)) {
    while ((m_picture.full || m_aheadCount > 0) && !m_abort && !m_videoClosing) {
      SDL_CondWait(m_pictureCond, m_pictureMutex);
    }
    // The flag must be cleared before the event goes out, or the wait below would pass on the old
    // buffer. The mutex is released around PushEvent and taken again for the wait, which ends when
    // allocated is set or playback closes.
    m_picture.allocated = false;
    m_picture.wantedWidth = frame->width;
    m_picture.wantedHeight = frame->height;
    m_picture.wantedFormat = frame->format;
    SDL_UnlockMutex(m_pictureMutex);
    PushEvent(kVideoAllocateEvent);
    SDL_LockMutex(m_pictureMutex);
    while (!m_picture.allocated && !m_abort && !m_videoClosing) {
      SDL_CondWait(m_pictureCond, m_pictureMutex);
    }
  }
  // The first free entry lies behind the waiting ones, wrapping round: with a limit of 4, read
  // index 3 and count 2 it is entry 1.
  TAheadPicture& ahead = m_ahead[(m_aheadRead + m_aheadCount) % m_aheadLimit];
  // The waits above also end on abort or closing, so the state is checked again. False makes
  // RunVideoDecoder leave its loop.
  const bool ready = !m_abort && !m_videoClosing && m_picture.allocated && ahead.pixels != nullptr;
  SDL_UnlockMutex(m_pictureMutex);
  if (!ready) {
    return false;
  }

  // Only this thread touches the entry until the count takes it in.
  if (!m_pictureConverter.Convert(frame, ahead.pixels)) {
    wxLogError("Cannot initialize the conversion context!");
    RequestAbort();
    PushQuit();
    return false;
  }

  // A real stamp corrects the running clock; a picture without one takes the time predicted from
  // the picture before it.
  if (timeStamp != 0.0) {
    m_videoDecoderClock = timeStamp;
  } else {
    timeStamp = m_videoDecoderClock;
  }
  // Each repeat adds half a frame: at 0.04 s a frame and repeat_pict 1 the clock moves on by 0.06
  // s. videoClock is therefore the expected end of this picture, not its start.
  m_videoDecoderClock += m_videoFrameDuration + frame->repeat_pict * m_videoFrameDuration * 0.5;
  ahead.timeStamp = timeStamp;
  ahead.videoClock = m_videoDecoderClock;

  SDL_LockMutex(m_pictureMutex);
  ++m_aheadCount;
  bool wakePlayer = false;
  // An empty display place is filled at once, as no earlier picture is waiting there.
  if (!m_picture.full && !m_paused) {
    PromoteLocked();
    // The player sleeps until its next refresh or input; a picture due
    // earlier wakes it.
    wakePlayer = m_picture.targetClock < m_playerWakeAt;
  }
  SDL_UnlockMutex(m_pictureMutex);
  if (wakePlayer) {
    m_eventWakeup.Notify();
  }
  return true;
}

void TVideoState::PromoteLocked() {
  // Needs m_pictureMutex held and at least one waiting picture. The pixel buffers are swapped, not
  // copied, so the ring entry receives the previously shown buffer for a later picture to
  // overwrite. The due time is computed here rather than at decoding, so it uses the audio clock
  // of this moment.
  TAheadPicture& next = m_ahead[m_aheadRead];
  std::swap(m_picture.pixels, next.pixels);
  m_picture.timeStamp = next.timeStamp;
  m_picture.targetClock = ComputeTargetClock(next.timeStamp);
  m_picture.videoClock = next.videoClock;
  m_picture.full = true;
  ++m_pictureSerial;
  m_aheadRead = (m_aheadRead + 1) % m_aheadLimit;
  --m_aheadCount;
}

double TVideoState::ComputeTargetClock(double timeStamp) {
  // The delay is the gap between two time stamps: 1.00 after 0.96 gives 0.04 s. A gap of zero or
  // less, or of 10 s and more, counts as a jump, and the last usable delay is taken instead.
  double delay = timeStamp - m_lastFrameTimeStamp;
  if (!(delay > 0.0 && delay < 10.0)) {
    delay = m_lastFrameDelay;
  } else {
    m_lastFrameDelay = delay;
  }
  m_lastFrameTimeStamp = timeStamp;
  if (m_audioOpen) {
    const double diff = VideoClockLocked(Now()) - m_audioClock;
    // Corrects only a drift of at least one delay, and at least 10 ms. With a delay of 0.04, a
    // picture clock 0.05 s behind the sound makes the delay 0, and one 0.05 s ahead makes it 0.08.
    // A difference of 10 s or more is left uncorrected.
    const double threshold = std::max(0.01, delay);
    if (std::fabs(diff) < 10.0) {
      if (diff <= -threshold) {
        delay = 0.0;
      } else if (diff >= threshold) {
        delay *= 2.0;
      }
    }
  }
  // Due times add up from the delays and not from the time of the call, so a late call does not
  // shift the pictures after it.
  m_frameTimer += delay;
  return m_frameTimer;
}

// --- Subtitle decoder thread ---

int TVideoState::SubtitleDecoderMain(void* opaque) {
  static_cast<TVideoState*>(opaque)->RunSubtitleDecoder();
  return 0;
}

void TVideoState::RunSubtitleDecoder() {
  AVPacket* packet = av_packet_alloc();
  while (packet != nullptr) {
    SDL_LockMutex(m_subpictureMutex);
    while (m_paused && !m_abort && !m_subtitleClosing) {
      SDL_CondWait(m_subpictureCond, m_subpictureMutex);
    }
    SDL_UnlockMutex(m_subpictureMutex);
    bool flush = false;
    if (m_subtitleQueue.Get(packet, flush) < 0) {
      break;
    }
    if (flush) {
      avcodec_flush_buffers(m_subtitleCodec);
      continue;
    }
    SDL_LockMutex(m_subpictureMutex);
    // Waits for a free place before decoding, so a finished subtitle can be stored without another
    // wait.
    while (m_subpictureCount > kSubpictureCount - 1 && !m_abort && !m_subtitleClosing) {
      SDL_CondWait(m_subpictureCond, m_subpictureMutex);
    }
    SDL_UnlockMutex(m_subpictureMutex);
    if (m_abort || m_subtitleClosing) {
      av_packet_unref(packet);
      break;
    }
    auto* subtitle = static_cast<AVSubtitle*>(av_mallocz(sizeof(AVSubtitle)));
    int got = 0;
    // Format 0 marks bitmap subtitles, which are kept without a text check.
    if (subtitle != nullptr && avcodec_decode_subtitle2(m_subtitleCodec, subtitle, &got, packet) >= 0 && got != 0 &&
        (subtitle->format == 0 || CarriesText(*subtitle))) {
      // The stamp is in AV_TIME_BASE units, millionths of a second: 2500000 becomes 2.5 s.
      const double timeStamp = subtitle->pts == AV_NOPTS_VALUE ? 0.0 : double(subtitle->pts) / AV_TIME_BASE;
      SDL_LockMutex(m_subpictureMutex);
      // The ring entry takes over the subtitle, so this thread must not free it on this path.
      m_subpictures[m_subpictureWrite] = TVideoSubpicture{subtitle, timeStamp};
      m_subpictureWrite = (m_subpictureWrite + 1) % kSubpictureCount;
      ++m_subpictureCount;
      SDL_UnlockMutex(m_subpictureMutex);
    } else if (subtitle != nullptr) {
      // The contents are released only if the decoder delivered some; the structure itself was
      // allocated here and is always freed.
      if (got != 0) {
        avsubtitle_free(subtitle);
      }
      av_free(subtitle);
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
}

// --- SDL's audio thread ---

int32_t TVideoState::DecodeAudio() {
  while (!m_paused && !m_abort) {
    // Frames are fetched before a new packet is sent, as one packet may hold several. The result
    // is the number of bytes placed in m_audioBuffer, or -1 when there is nothing to play.
    const int received = avcodec_receive_frame(m_audioCodec, m_audioFrame);
    if (received >= 0) {
      const int64_t stamp = m_audioFrame->pts;
      if (stamp != AV_NOPTS_VALUE) {
        m_audioEndClock = double(stamp) * m_audioTimeBase;
      }
      const int64_t bytes = m_soundConverter.Convert(m_audioFrame, m_audioChannels, m_audioRate, m_audioBuffer.data(),
                                                     m_audioBuffer.size());
      av_frame_unref(m_audioFrame);
      if (bytes <= 0) {
        continue;
      }
      // Moves the clock to the end of the converted piece: 17640 bytes in stereo at 44100 Hz with
      // 2 bytes a sample are 0.1 s. A frame without a stamp continues from the previous end.
      m_audioEndClock += double(bytes) / (2.0 * m_audioChannels * m_audioRate);
      return int32_t(bytes);
    }
    bool flush = false;
    // With no packet to be had the call gives up, and AudioCallback fills in silence.
    if (m_audioQueue.Get(m_audioPacket, flush, false) <= 0) {
      return -1;
    }
    if (flush) {
      avcodec_flush_buffers(m_audioCodec);
      continue;
    }
    avcodec_send_packet(m_audioCodec, m_audioPacket);
    av_packet_unref(m_audioPacket);
  }
  return -1;
}

void TVideoState::AudioCallback(void* opaque, uint8_t* stream, int length) {
  auto* self = static_cast<TVideoState*>(opaque);
  // Turns unplayed bytes into time for the audio clock: with the buffer ending at 5.0 s and 8820
  // bytes left at 176400 bytes a second, the clock reads 4.95 s.
  const double bytesPerSecond = 2.0 * self->m_audioChannels * self->m_audioRate;
  while (length > 0) {
    // Decodes only when the buffer is used up; what one callback leaves over is played first by
    // the next.
    if (self->m_audioBufferIndex >= self->m_audioBufferSize) {
      const int32_t decoded = self->DecodeAudio();
      self->m_audioSilence = decoded < 0;
      if (decoded < 0) {
        std::memset(self->m_audioBuffer.data(), 0, kSilenceBytes);
        self->m_audioBufferSize = kSilenceBytes;
      } else {
        self->m_audioBufferSize = size_t(decoded);
      }
      self->m_audioBufferIndex = 0;
    }
    const size_t piece = std::min(size_t(length), self->m_audioBufferSize - self->m_audioBufferIndex);
    // While the sound system is paused the piece is mixed at volume 0 but still used up, so the
    // audio clock, which ComputeTargetClock follows, keeps running.
    bool paused = false;
    if (self->m_settings.soundReceiver != nullptr) {
      TSignalMessage message(eSigSoundIsPaused);
      TSignalMessage reply;
      self->m_settings.soundReceiver->HandleSignal(message, reply);
      paused = reply.param0 != 0;
    }
    SDL_MixAudio(stream, self->m_audioBuffer.data() + self->m_audioBufferIndex, Uint32(piece),
                 paused ? 0 : std::clamp(self->m_settings.audioMixVolume, 0, SDL_MIX_MAXVOLUME));
    length -= int(piece);
    stream += piece;
    self->m_audioBufferIndex += piece;
    // Silence is no time of the stream.
    self->m_audioClock =
        self->m_audioSilence
            ? self->m_audioEndClock
            : self->m_audioEndClock - double(self->m_audioBufferSize - self->m_audioBufferIndex) / bytesPerSecond;
  }
}
