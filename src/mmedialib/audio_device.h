// The player's sound library: the output device, its streams and the stop events of streams.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The sound library of the player: an output device, the streams playing on
// it and the events that tell when a stream stopped. Decoding is FFmpeg's,
// output OpenAL Soft's; neither shows outside src/mmedialib's sources.
//
// Threads and locks: every stream operation and the pump take the device's
// one lock. The pump (its own thread about every 10 ms, or Pump() called by a
// test) decodes, refills the output queues, finds the ends of streams and
// delivers stop events after releasing that lock, so a callback may take its
// own lock (the sound system's) and then call streams. A caller holding its
// own lock takes it before the device's, never the other way round.

class TAudioStream;
struct TAudioCore;

enum TAudioStopReason : int32_t {
  eAudioStopRequested = 0,
  eAudioStopEnded = 1,
};

struct TAudioStopEvent {
  // Keeps the stream alive while the event is delivered, so comparing it
  // with streams a receiver holds is always safe.
  std::shared_ptr<TAudioStream> stream;
  int32_t reason = eAudioStopRequested;
};

// Receives stop events on the pump's thread, without the device's lock.
class TAudioStopCallback {
 public:
  virtual ~TAudioStopCallback() = default;
  virtual void StreamStopped(const TAudioStopEvent& event) = 0;
};

class TAudioDevice {
 public:
  // Output format of the loopback device.
  static constexpr int32_t kLoopbackChannels = 2;
  // A buffered stream decodes its whole file into memory up to this size.
  static constexpr size_t kMaxBufferedBytes = size_t(64) << 20;

  // The system's default output with its pump thread; null when there is
  // none (nothing is logged: the caller says what failed).
  static std::unique_ptr<TAudioDevice> OpenDefault();
  // A device that mixes only when RenderSamples asks, for tests: stereo signed
  // 16-bit at the given rate, without a pump thread (call Pump()).
  static std::unique_ptr<TAudioDevice> OpenLoopback(int32_t rate);

  ~TAudioDevice();
  TAudioDevice(const TAudioDevice&) = delete;
  TAudioDevice& operator=(const TAudioDevice&) = delete;

  // A stream over bytes that the caller keeps alive until the stream is
  // closed or gone. Streamed decodes while playing; buffered decodes the whole
  // file now (at most kMaxBufferedBytes) and plays it from memory. Null when
  // the data cannot be decoded.
  std::shared_ptr<TAudioStream> OpenStream(const uint8_t* data, size_t size, int32_t format, bool buffered);
  void SetStopCallback(std::shared_ptr<TAudioStopCallback> callback);

  // One round of decoding, refilling and ending streams, then the events.
  void Pump();
  // Loopback only: mixes the next frames into out (frames x 2 values).
  bool RenderSamples(int16_t* out, int32_t frames);
  // Ends the pump thread; events already taken are delivered first.
  void StopPumpThread();

 private:
  explicit TAudioDevice(std::shared_ptr<TAudioCore> core);
  void StartPumpThread();

  std::shared_ptr<TAudioCore> m_core;
  std::thread m_pumpThread;
  std::mutex m_pumpMutex;
  std::condition_variable m_pumpWake;
  // Guarded by m_pumpMutex.
  bool m_pumpStop = false;
};

// One sound on the device. Owned by shared pointers (the player's sound item
// and, while one is delivered, a stop event); its operations take the
// device's lock and do nothing once the stream is closed.
class TAudioStream : public std::enable_shared_from_this<TAudioStream> {
 public:
  ~TAudioStream();
  TAudioStream(const TAudioStream&) = delete;
  TAudioStream& operator=(const TAudioStream&) = delete;

  // Starts or resumes. A stream that reached its end stays there until
  // SetPosition(0).
  void Play();
  // Pauses, keeping the position.
  void Stop();
  // The stream's own flag: true from Play until Stop or the end, also while
  // the output waits for data.
  bool IsPlaying() const;
  // Set before Play: at the end the stream starts again from its beginning.
  void SetRepeat(bool repeat);
  // Gain 0..1 (clamped), at once.
  void SetVolume(float volume);
  // Balance -1 (left) .. 1 (right), applied to the samples as they are
  // queued: left x min(1, 1 - pan), right x min(1, 1 + pan), so the centre
  // keeps both channels whole and a side silences only the other one.
  void SetPan(float pan);
  // Only the beginning (0) is supported; other positions are ignored.
  void SetPosition(int32_t position);
  bool IsSeekable() const;
  // Frees the decoder and the output; no event follows.
  void Close();

 private:
  friend class TAudioDevice;
  friend struct TAudioCore;
  TAudioStream() = default;

  // With the device's lock held.
  bool ReadFrames(int16_t* out, size_t maxFrames, size_t& frames);
  bool FillBuffer(uint32_t buffer);
  void Refill();
  void Service(std::vector<TAudioStopEvent>& events);
  void CloseLocked();

  std::shared_ptr<TAudioCore> m_core;
  // Everything below is guarded by the device's lock.
  struct TSource;
  std::unique_ptr<TSource> m_source;
  bool m_closed = false;
  bool m_playing = false;
  bool m_repeat = false;
  bool m_sourceDone = false;
  bool m_ended = false;
  bool m_stopRequested = false;
  // Nothing read since the stream was opened or rewound.
  bool m_atStart = true;
  // The decoder goes back to the start on the pump, where FFmpeg runs.
  bool m_rewindPending = false;
  float m_volume = 1.0f;
  float m_pan = 0.0f;
};
