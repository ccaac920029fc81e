// The state of one video playback shared by its threads (TVideoState), its settings and its events for the main thread.
#pragma once

#include "mmedialib/video_byte_source.h"
#include "mmedialib/video_media.h"
#include "mmedialib/video_packet_queue.h"
#include "mmedialib/video_wakeup.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class TSignalSlot;
struct AVCodecContext;
struct AVFrame;
struct AVSubtitle;
struct SDL_Thread;
union SDL_Event;

// SDL user events of video playback for the player's main thread, with the
// state in data1: the decoder asks for a picture buffer (24), the player's
// wait announces a refresh (25), the reader ends playback (26).
constexpr int kVideoAllocateEvent = 24;
constexpr int kVideoRefreshEvent = 25;
constexpr int kVideoQuitEvent = 26;

// What the player configures for one playback; read-only once it started.
struct TVideoSettings {
  // English language names (UTF-8); empty chooses no stream by language,
  // and no subtitles at all.
  std::string audioLanguage;
  std::string subtitleLanguage;
  // SDL's mixing volume of the video's sound, 0 to 128.
  int32_t audioMixVolume = 128;
  // Late pictures may be dropped.
  bool frameDropping = true;
  // Asked whether the game's sound is paused (silence) from SDL's audio
  // thread; may be null.
  TSignalSlot* soundReceiver = nullptr;
  // Debug hook: told the chosen streams on the reader thread.
  std::function<void(const TVideoStreamChoice&)> streamChoiceHook;
};

// The one-picture slot between the video decoder and the player. Guarded by
// the slot's mutex; the player reads the pixels only while it is full. The
// decoder fills pictures ahead of it (see TVideoState): one moves in, its
// buffer swapped with the slot's, when the slot empties.
struct TVideoPicture {
  // The picture buffer: packed RGB of width x height, one of the buffers the
  // player makes at each new size (null before), passed around with the
  // pictures ahead.
  uint8_t* pixels = nullptr;
  bool hasFrame = false;
  int32_t width = 0;
  int32_t height = 0;
  int32_t sourceFormat = -1;
  // Set once the player answered the allocation request.
  bool allocated = false;
  // The size and format the decoder asks the player to allocate.
  int32_t wantedWidth = 0;
  int32_t wantedHeight = 0;
  int32_t wantedFormat = -1;
  bool full = false;
  double timeStamp = 0.0;
  // When the picture is due, in seconds of av_gettime_relative.
  double targetClock = 0.0;
  // The decoder's video clock after this picture: the stream time at which
  // the next one is due.
  double videoClock = 0.0;
};

// One decoded subtitle with its time stamp in seconds.
struct TVideoSubpicture {
  AVSubtitle* subtitle = nullptr;
  double timeStamp = 0.0;
};

// The state of one playback: created by the player, which starts it, answers
// its allocation requests, shows its pictures and stops it; the reader thread
// it starts owns the demultiplexer and starts the decoders and SDL's audio
// output. The player's own wait (WaitEvent) times the refresh events: no
// thread wakes only to look at the clock. The picture decoder converts a few
// pictures ahead of the slot in one go and sleeps until the player has taken
// all but the last of them: a wake per picture would find the decoder's data
// gone from the caches each time. A picture gets its due time when it moves
// into the slot, as the slot empties, so the pictures ahead change nothing
// of when pictures show. Destroying the state stops it first.
class TVideoState {
 public:
  static constexpr int kSubpictureCount = 4;
  // Reading pauses while the queues hold more than these.
  static constexpr int64_t kMaxQueueBytes = 15 * 1024 * 1024;
  static constexpr int64_t kMaxAudioQueueBytes = 320 * 1024;
  static constexpr int32_t kMaxQueuePackets = 5;
  // Pictures converted ahead of the slot: at most this many, and no more
  // than fit in kAheadBytes (at least one).
  static constexpr int32_t kAheadPictures = 4;
  static constexpr size_t kAheadBytes = 16 * 1024 * 1024;
  // The decode buffer of the sound, in bytes.
  static constexpr size_t kAudioBufferBytes = 288000;
  // The player reads the window's input at least this often (milliseconds)
  // while it waits for the pipeline.
  static constexpr int32_t kInputPollMs = 50;
  // Without a picture coming due, a refresh still comes this often
  // (seconds), so the player follows the window focus and looks again at a
  // picture it left in the slot.
  static constexpr double kIdleRefreshSeconds = 0.05;

  // fileName is the UTF-8 name used in messages (cut to 1023 bytes); source
  // is read from, or, when null, the plain file of that name.
  TVideoState(const std::string& fileName, std::unique_ptr<TVideoByteSource> source, TVideoSettings settings);
  ~TVideoState();
  TVideoState(const TVideoState&) = delete;
  TVideoState& operator=(const TVideoState&) = delete;

  // Starts the reader thread; false when it cannot be made.
  bool Start();
  // Sets the abort request and waits for the reader; every other thread
  // has ended when it returns. Main thread: it also flushes the messages the
  // pipeline's threads logged.
  void Stop();

  // --- Main thread (the player) ---
  // The next SDL event, as SDL_WaitEvent gives it, but asleep (instead of
  // polling) until a pipeline thread pushes an event, a refresh is due or
  // the input is due to be read again (kInputPollMs). While no refresh is
  // pending it pushes one when the picture in the slot comes due (once per
  // picture) or kIdleRefreshSeconds after the last. false on an error of
  // SDL's.
  bool WaitEvent(SDL_Event& event);
  // Answers the allocation event: makes the picture buffers (the slot's and
  // those ahead) at the size the decoder asks for, also when they replace
  // earlier ones, and wakes the decoder. width and height tell the player the size of its texture; false
  // when no allocation was asked for.
  bool AllocatePicture(int32_t& width, int32_t& height);
  // Runs fn on the slot under its mutex.
  void WithPicture(const std::function<void(TVideoPicture&)>& fn);
  // The picture in the slot becomes the current one: its time stamp and its
  // drift against now set the video clock.
  void SetCurrentPicture(double timeStamp, double now);
  // Empties the slot (the picture was shown or dropped): the next picture
  // ahead moves in, unless paused; wakes the decoder when few are left.
  void ReleasePicture();
  // Pauses or resumes, keeping the picture timing free of a jump.
  void TogglePause();
  // Runs fn on the subpicture ring under its mutex (read index, count).
  void WithSubpictures(
      const std::function<void(TVideoSubpicture* ring, int32_t& readIndex, int32_t& count, bool& changed)>& fn);
  // Removes the oldest subpicture and wakes the subtitle decoder.
  void PopSubpicture();
  // The player found a picture late: decode fewer pictures.
  void GrowSkipRatio();
  // The refresh event has been handled; WaitEvent may push the next one.
  void ClearRefreshPending();
  bool IsPaused() const { return m_paused; }
  // The video clock now: the current picture's time stamp while paused, else
  // its drift plus the time.
  double GetVideoClock(double now) const;
  // The audio clock: the stream time of the sound handed to SDL so far.
  double GetAudioClock() const { return m_audioClock; }
  bool HasVideo() const { return m_videoOpen; }
  bool HasAudio() const { return m_audioOpen; }
  const std::string& GetFileName() const { return m_fileName; }

  // Seconds of the one clock of playback (av_gettime_relative).
  static double Now();
  void RequestAbort();
  bool IsAborted() const { return m_abort; }

  // Queue counters, for checks of the reading limits.
  const TVideoPacketQueue& GetAudioQueue() const { return m_audioQueue; }
  const TVideoPacketQueue& GetVideoQueue() const { return m_videoQueue; }
  const TVideoPacketQueue& GetSubtitleQueue() const { return m_subtitleQueue; }

 private:
  enum class TReaderEnd { eFailure, eEndOfFile, eAbort, eIoError };

  static int ReaderMain(void* opaque);
  static int VideoDecoderMain(void* opaque);
  static int SubtitleDecoderMain(void* opaque);
  static void AudioCallback(void* opaque, uint8_t* stream, int length);
  static int InterruptCheck(void* opaque);

  TReaderEnd RunReader();
  TReaderEnd ReadLoop();
  bool QueuesFull(bool& overTotal) const;
  bool OpenStream(int streamIndex);
  void CloseStreams();
  void RunVideoDecoder();
  void RunSubtitleDecoder();
  bool QueuePicture(AVFrame* frame, double timeStamp);
  // Moves the oldest picture ahead into the empty slot and gives it its due
  // time; under the slot's mutex, while not paused.
  void PromoteLocked();
  double ComputeTargetClock(double timeStamp);
  double VideoClockLocked(double now) const;
  void ResetVideoTiming();
  int32_t DecodeAudio();
  SDL_Event MakeEvent(int type);
  // From the pipeline's threads, never the main thread: a full SDL queue is
  // tried again until the player drains it or the abort.
  void PushEvent(int type);
  void PushQuit();
  void SleepMs(uint32_t ms) const;

  std::string m_fileName;
  std::unique_ptr<TVideoByteSource> m_source;
  const TVideoSettings m_settings;

  // Owned by the reader thread.
  TVideoInput m_input;
  int m_videoStream = -1;
  int m_audioStream = -1;
  int m_subtitleStream = -1;
  // Whether the streams are open, for the other threads.
  std::atomic<bool> m_audioOpen{false};
  std::atomic<bool> m_videoOpen{false};
  bool m_lastPaused = false;
  std::atomic<bool> m_pauseFailed{false};

  // Wakes the reader when a queue has room again or is empty, the video
  // decoder has given out its last picture, the pause changes, or on abort.
  TVideoWakeup m_readerWakeup;
  // Wakes the player's event wait when a thread pushed an event or queued a
  // picture due before the wait would end by itself.
  TVideoWakeup m_eventWakeup;

  TVideoPacketQueue m_audioQueue{std::numeric_limits<int32_t>::max(), kMaxAudioQueueBytes, &m_readerWakeup};
  TVideoPacketQueue m_videoQueue{kMaxQueuePackets, std::numeric_limits<int64_t>::max(), &m_readerWakeup};
  TVideoPacketQueue m_subtitleQueue{kMaxQueuePackets, std::numeric_limits<int64_t>::max(), &m_readerWakeup};

  std::atomic<bool> m_abort{false};
  std::atomic<bool> m_paused{false};
  std::atomic<bool> m_refreshPending{false};
  // Main thread only: when the last refresh was pushed, the serial of the
  // last picture announced, and when the next one is likely due (one frame
  // after it).
  double m_lastRefresh = 0.0;
  uint64_t m_announcedPicture = 0;
  double m_nextPictureGuess = 0.0;
  // Set by the video decoder once it gave out every picture after the last
  // packet (or has no more to give), so the reader ends no earlier.
  std::atomic<bool> m_videoDrained{false};
  // Set when the reader closes a stream, so that its decoder stops waiting
  // for the player (it may be gone at the end of the file).
  std::atomic<bool> m_videoClosing{false};
  std::atomic<bool> m_subtitleClosing{false};

  // Stream timing, fixed when the stream opens (seconds per tick, per frame).
  double m_videoTimeBase = 0.0;
  double m_videoFrameDuration = 0.0;
  double m_audioTimeBase = 0.0;

  // Decoders; each belongs to its own thread while the stream is open.
  AVCodecContext* m_videoCodec = nullptr;
  AVCodecContext* m_audioCodec = nullptr;
  AVCodecContext* m_subtitleCodec = nullptr;

  // Audio output (SDL's audio thread).
  std::vector<uint8_t> m_audioBuffer;
  size_t m_audioBufferSize = 0;
  size_t m_audioBufferIndex = 0;
  TSoundConverter m_soundConverter;
  AVPacket* m_audioPacket = nullptr;
  AVFrame* m_audioFrame = nullptr;
  bool m_audioPacketPending = false;
  int32_t m_audioChannels = 0;
  int32_t m_audioRate = 0;
  // Time stamp of the end of the decode buffer; audio thread only.
  double m_audioEndClock = 0.0;
  bool m_audioSilence = false;
  // The audio clock: what SDL has been handed so far, in seconds of the
  // stream. Written by the audio thread, read by the video decoder.
  std::atomic<double> m_audioClock{0.0};

  // Video timing: the decoder's clock belongs to the decoder thread; the
  // rest is guarded by the picture slot's mutex.
  double m_videoDecoderClock = 0.0;
  double m_frameTimer = 0.0;
  double m_lastFrameTimeStamp = 0.0;
  double m_lastFrameDelay = 0.0;
  double m_currentTimeStamp = 0.0;
  double m_currentDrift = 0.0;
  float m_skipRatio = 1.0f;
  // Video decoder thread only.
  float m_skipCounter = 0.0f;
  TPictureConverter m_pictureConverter;

  TVideoPicture m_picture;
  // The pictures ahead of the slot, a ring guarded by the slot's mutex; the
  // decoder converts into the entry after the last one outside the lock,
  // which no one else touches until the count takes it in. The decoder sleeps
  // once the ring holds m_aheadLimit until it is down to m_aheadRefill.
  struct TAheadPicture {
    uint8_t* pixels = nullptr;
    double timeStamp = 0.0;
    double videoClock = 0.0;
  };
  TAheadPicture m_ahead[kAheadPictures];
  int32_t m_aheadRead = 0;
  int32_t m_aheadCount = 0;
  int32_t m_aheadLimit = 1;
  int32_t m_aheadRefill = 0;
  // The slot's buffer and those ahead, made by AllocatePicture.
  std::unique_ptr<uint8_t[]> m_pictureStore;
  // Counts the pictures put into the slot (under the slot's mutex), so each
  // is announced once when it comes due.
  uint64_t m_pictureSerial = 0;
  // When the player's wait ends by itself, in seconds of Now() (under the
  // slot's mutex); a picture due earlier wakes it.
  double m_playerWakeAt = 0.0;
  SDL_mutex* m_pictureMutex;
  SDL_cond* m_pictureCond;

  TVideoSubpicture m_subpictures[kSubpictureCount];
  int32_t m_subpictureRead = 0;
  int32_t m_subpictureWrite = 0;
  int32_t m_subpictureCount = 0;
  bool m_subtitleChanged = false;
  SDL_mutex* m_subpictureMutex;
  SDL_cond* m_subpictureCond;

  SDL_Thread* m_readerThread = nullptr;
  SDL_Thread* m_videoThread = nullptr;
  SDL_Thread* m_subtitleThread = nullptr;
};
