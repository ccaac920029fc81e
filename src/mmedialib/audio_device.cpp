// The audio layer over OpenAL Soft: the default and loopback devices, the pump thread, and streams that refill their
// buffer queues and report their ends.
#include "mmedialib/audio_device.h"

#include "mmedialib/audio_decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace {

// Plays decoded sounds through OpenAL by keeping a short queue of buffers filled for the streams
// that play. OpenStream prepares the decoder or the decoded samples together with the OpenAL
// names, while Play and Stop mainly set flags. Pump does the lasting work: Service takes played
// buffers back through Refill, FillBuffer decodes, pans and queues the next ones, and stops and
// ends become events. The lock in TAudioCore guards the context and the stream state, and events
// go out after it is released. Device and streams share the core, so it lives as long as its last
// user.
constexpr int kBuffersPerStream = 4;
// About 46 ms per buffer at 44.1 kHz: four of them ride out a late pump.
constexpr size_t kFramesPerBuffer = 2048;
constexpr auto kPumpInterval = std::chrono::milliseconds(10);

// The gain must lie in 0..1, which keeps the product within 16 bits. Halves round away from zero:
// 101 at gain 0.5 is 50.5 and gives 51.
int16_t ScaleSample(int16_t sample, float gain) { return static_cast<int16_t>(std::lround(sample * gain)); }

}  // namespace

// The OpenAL device and context, the registered streams and the stop
// callback, shared by the device and its streams so a stream that outlives
// its device finds it closed instead of freed.
struct TAudioCore {
  std::mutex lock;
  // Guarded by lock.
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  bool directChannels = false;
  // Raw pointers: a stream takes itself out in CloseLocked, which its destructor reaches through
  // Close.
  std::vector<TAudioStream*> streams;
  std::shared_ptr<TAudioStopCallback> callback;

  // Holds the lock with the context current on this thread only, so devices
  // on several threads never see each other's context.
  class TLock {
   public:
    explicit TLock(TAudioCore& core) : m_guard(core.lock) {
      if (core.context != nullptr) {
        alcSetThreadContext(core.context);
      }
    }
    // Runs before m_guard is destroyed, so the context leaves this thread while the lock is still
    // held.
    ~TLock() { alcSetThreadContext(nullptr); }

   private:
    std::lock_guard<std::mutex> m_guard;
  };

  void CloseDevice() {
    TLock guard(*this);
    for (TAudioStream* stream : streams) {
      stream->CloseLocked();
    }
    streams.clear();
    callback.reset();
    // A context must not be current when it is destroyed, and it has to go before the device it
    // belongs to.
    alcSetThreadContext(nullptr);
    if (context != nullptr) {
      alcDestroyContext(context);
      context = nullptr;
    }
    if (device != nullptr) {
      alcCloseDevice(device);
      device = nullptr;
    }
  }

  // On failure the device may already be stored here, so the caller must run CloseDevice, which
  // copes with a missing context or device.
  bool Init(ALCdevice* opened, const ALCint* attributes) {
    device = opened;
    if (device == nullptr) {
      return false;
    }
    // TLock depends on alcSetThreadContext, which comes with this extension.
    if (!alcIsExtensionPresent(device, "ALC_EXT_thread_local_context")) {
      return false;
    }
    context = alcCreateContext(device, attributes);
    if (context == nullptr) {
      return false;
    }
    // The extension query below asks the current context, so the lock object must make it current
    // first.
    TLock guard(*this);
    directChannels = alIsExtensionPresent("AL_SOFT_direct_channels");
    return true;
  }
};

// The OpenAL objects and the sample source of one stream.
struct TAudioStream::TSource {
  ALuint source = 0;
  ALuint buffers[kBuffersPerStream] = {};
  // A buffer name is either in this list or queued on the source; Refill and SetPosition move
  // names back here.
  std::vector<ALuint> freeBuffers;
  int32_t channels = 0;
  int32_t rate = 0;
  // Streamed: the decoder over the caller's bytes; buffered: all frames.
  std::unique_ptr<TAudioDecoder> decoder;
  std::vector<int16_t> frames;
  // Counts single values in frames, not frames: reading 2048 stereo frames advances it by 4096.
  size_t framePosition = 0;
  std::vector<int16_t> scratch;
  std::vector<int16_t> stereo;
};

std::unique_ptr<TAudioDevice> TAudioDevice::OpenDefault() {
  auto core = std::make_shared<TAudioCore>();
  if (!core->Init(alcOpenDevice(nullptr), nullptr)) {
    core->CloseDevice();
    return nullptr;
  }
  std::unique_ptr<TAudioDevice> device(new TAudioDevice(core));
  device->StartPumpThread();
  return device;
}

std::unique_ptr<TAudioDevice> TAudioDevice::OpenLoopback(int32_t rate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || rate <= 0) {
    return nullptr;
  }
  auto core = std::make_shared<TAudioCore>();
  core->loopback = true;
  // Pairs of key and value, ended by 0. The limiter is off so that it does not alter the mixed
  // samples.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                               ALC_SHORT_SOFT,           ALC_FREQUENCY,   rate,
                               ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,       0};
  if (!core->Init(alcLoopbackOpenDeviceSOFT(nullptr), attributes)) {
    core->CloseDevice();
    return nullptr;
  }
  return std::unique_ptr<TAudioDevice>(new TAudioDevice(core));
}

TAudioDevice::TAudioDevice(std::shared_ptr<TAudioCore> core) : m_core(std::move(core)) {}

TAudioDevice::~TAudioDevice() {
  // The pump thread uses this object and the core, so it must be joined before anything is closed.
  StopPumpThread();
  m_core->CloseDevice();
}

void TAudioDevice::StartPumpThread() {
  m_pumpThread = std::thread([this] {
    std::unique_lock<std::mutex> wait(m_pumpMutex);
    while (!m_pumpStop) {
      // Pump runs without m_pumpMutex, so StopPumpThread can set the flag during a round. The
      // predicate below sees a flag set before the wait began, so that wake-up is not lost.
      wait.unlock();
      Pump();
      wait.lock();
      m_pumpWake.wait_for(wait, kPumpInterval, [this] { return m_pumpStop; });
    }
  });
}

void TAudioDevice::StopPumpThread() {
  {
    std::lock_guard<std::mutex> guard(m_pumpMutex);
    m_pumpStop = true;
  }
  m_pumpWake.notify_all();
  // Nothing to join on a loopback device or on a second call, such as the destructor's after an
  // explicit stop.
  if (m_pumpThread.joinable()) {
    m_pumpThread.join();
  }
}

std::shared_ptr<TAudioStream> TAudioDevice::OpenStream(const uint8_t* data, size_t size, int32_t format,
                                                       bool buffered) {
  // Decoding happens before the lock: opening a file must not hold up the
  // streams that play.
  auto source = std::make_unique<TAudioStream::TSource>();
  source->decoder = std::make_unique<TAudioDecoder>();
  if (!source->decoder->Open(data, size, format)) {
    return nullptr;
  }
  source->channels = source->decoder->GetChannels();
  source->rate = source->decoder->GetRate();
  if (buffered) {
    const size_t maxValues = kMaxBufferedBytes / sizeof(int16_t);
    const size_t chunkFrames = 4096;
    size_t channels = size_t(source->channels);
    for (;;) {
      size_t used = source->frames.size();
      // The limit is 33554432 values, and room for a whole chunk (8192 values in stereo) is
      // required before each Read, including the last one that returns 0.
      if (used + chunkFrames * channels > maxValues) {
        // Larger than a buffered sound may be.
        return nullptr;
      }
      source->frames.resize(used + chunkFrames * channels);
      size_t got = source->decoder->Read(source->frames.data() + used, chunkFrames);
      // Cuts the chunk back to what was really read, so a short read leaves no silence between
      // chunks.
      source->frames.resize(used + got * channels);
      if (got == 0) {
        break;
      }
    }
    source->decoder.reset();
  }

  std::shared_ptr<TAudioStream> stream(new TAudioStream());
  stream->m_core = m_core;
  // Declared after stream on purpose: on an early return the guard is released first, and the
  // stream's destructor can then take the same lock in Close without a deadlock.
  TAudioCore::TLock guard(*m_core);
  if (m_core->context == nullptr) {
    return nullptr;
  }
  // Clears any older error, so that the check below speaks for alGenSources alone.
  alGetError();
  alGenSources(1, &source->source);
  if (alGetError() != AL_NO_ERROR) {
    return nullptr;
  }
  alGenBuffers(kBuffersPerStream, source->buffers);
  if (alGetError() != AL_NO_ERROR) {
    // The stream does not own the source yet, so CloseLocked would not delete it.
    alDeleteSources(1, &source->source);
    return nullptr;
  }
  source->freeBuffers.assign(source->buffers, source->buffers + kBuffersPerStream);
  // Relative to the listener at distance zero, so the position adds neither attenuation nor
  // panning.
  alSourcei(source->source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  if (m_core->directChannels) {
    alSourcei(source->source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  }
  stream->m_source = std::move(source);
  m_core->streams.push_back(stream.get());
  return stream;
}

void TAudioDevice::SetStopCallback(std::shared_ptr<TAudioStopCallback> callback) {
  TAudioCore::TLock guard(*m_core);
  m_core->callback = std::move(callback);
}

void TAudioDevice::Pump() {
  std::vector<TAudioStopEvent> events;
  std::shared_ptr<TAudioStopCallback> callback;
  {
    TAudioCore::TLock guard(*m_core);
    for (TAudioStream* stream : m_core->streams) {
      stream->Service(events);
    }
    // The copy keeps the callback alive through delivery, even if SetStopCallback replaces it
    // meanwhile; that round still goes to the old one.
    callback = m_core->callback;
  }
  if (callback) {
    for (const TAudioStopEvent& event : events) {
      callback->StreamStopped(event);
    }
  }
  // The last references of streams may go here, outside the lock.
  events.clear();
}

bool TAudioDevice::RenderSamples(int16_t* out, int32_t frames) {
  TAudioCore::TLock guard(*m_core);
  if (!m_core->loopback || m_core->device == nullptr || frames < 0) {
    return false;
  }
  alcRenderSamplesSOFT(m_core->device, out, frames);
  return true;
}

TAudioStream::~TAudioStream() { Close(); }

void TAudioStream::Close() {
  if (!m_core) {
    return;
  }
  TAudioCore::TLock guard(*m_core);
  CloseLocked();
}

void TAudioStream::CloseLocked() {
  if (m_closed) {
    return;
  }
  m_closed = true;
  m_playing = false;
  auto& streams = m_core->streams;
  streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
  if (m_source && m_core->context != nullptr) {
    alSourceStop(m_source->source);
    // Detaches the whole queue, because OpenAL refuses to delete buffers that a source still uses.
    alSourcei(m_source->source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source->source);
    alDeleteBuffers(kBuffersPerStream, m_source->buffers);
  }
  m_source.reset();
}

bool TAudioStream::ReadFrames(int16_t* out, size_t maxFrames, size_t& frames) {
  TSource& source = *m_source;
  if (source.decoder) {
    frames = source.decoder->Read(out, maxFrames);
    return true;
  }
  size_t channels = size_t(source.channels);
  // With 10000 stereo values and the position at 8192, (10000 - 8192) / 2 leaves 904 frames.
  size_t left = (source.frames.size() - source.framePosition) / channels;
  frames = std::min(left, maxFrames);
  std::copy_n(source.frames.data() + source.framePosition, frames * channels, out);
  source.framePosition += frames * channels;
  return true;
}

// Queues the next frames into the buffer; false when the sound has no more.
bool TAudioStream::FillBuffer(uint32_t buffer) {
  TSource& source = *m_source;
  size_t channels = size_t(source.channels);
  source.scratch.resize(kFramesPerBuffer * channels);
  if (m_rewindPending) {
    m_rewindPending = false;
    // SetPosition sets the pending flag only for a stream with a decoder, so the pointer is valid
    // here.
    if (!source.decoder->Rewind()) {
      m_sourceDone = true;
      return false;
    }
  }
  size_t frames = 0;
  ReadFrames(source.scratch.data(), kFramesPerBuffer, frames);
  // One rewind and one more read per call: a sound without any frames still gives 0 and ends
  // instead of looping forever.
  if (frames == 0 && m_repeat) {
    if (source.decoder) {
      source.decoder->Rewind();
    } else {
      source.framePosition = 0;
    }
    ReadFrames(source.scratch.data(), kFramesPerBuffer, frames);
  }
  if (frames == 0) {
    m_sourceDone = true;
    return false;
  }
  m_atStart = false;
  // A pan of 0.25 gives left 0.75 and right 1, so a left sample of 1000 becomes 750. The clamp in
  // SetPan keeps both gains within 0..1.
  float leftGain = std::min(1.0f, 1.0f - m_pan);
  float rightGain = std::min(1.0f, 1.0f + m_pan);
  source.stereo.resize(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    int16_t left = source.scratch[i * channels];
    int16_t right = channels > 1 ? source.scratch[i * channels + 1] : left;
    source.stereo[i * 2] = ScaleSample(left, leftGain);
    source.stereo[i * 2 + 1] = ScaleSample(right, rightGain);
  }
  // Mono is queued as two channels too, since the pan lies in the samples. OpenAL copies the data,
  // so stereo can be reused for the next buffer.
  alBufferData(buffer, AL_FORMAT_STEREO16, source.stereo.data(), ALsizei(frames * 2 * sizeof(int16_t)), source.rate);
  ALuint name = buffer;
  alSourceQueueBuffers(source.source, 1, &name);
  return true;
}

void TAudioStream::Refill() {
  TSource& source = *m_source;
  ALint processed = 0;
  alGetSourcei(source.source, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source.source, 1, &buffer);
    source.freeBuffers.push_back(buffer);
  }
  while (!source.freeBuffers.empty() && !m_sourceDone) {
    // The name leaves the free list only once it is queued; a failed fill keeps it for a later
    // rewind.
    if (!FillBuffer(source.freeBuffers.back())) {
      break;
    }
    source.freeBuffers.pop_back();
  }
}

void TAudioStream::Service(std::vector<TAudioStopEvent>& events) {
  if (m_closed) {
    return;
  }
  // Comes before the m_playing check, because Stop has already cleared that flag.
  if (m_stopRequested) {
    m_stopRequested = false;
    // Null when the last owner is gone and the destructor is waiting for the lock; then no event
    // is sent.
    if (auto self = weak_from_this().lock()) {
      events.push_back({std::move(self), eAudioStopRequested});
    }
  }
  if (!m_playing) {
    return;
  }
  Refill();
  ALint state = 0;
  ALint queued = 0;
  alGetSourcei(m_source->source, AL_SOURCE_STATE, &state);
  alGetSourcei(m_source->source, AL_BUFFERS_QUEUED, &queued);
  if (state == AL_PLAYING) {
    return;
  }
  if (queued > 0) {
    // Starved or just started: the output runs again on what is queued.
    alSourcePlay(m_source->source);
    return;
  }
  // The source runs dry ahead of the output: up to 4 x 2048 = 8192 frames, about 186 ms at 44.1
  // kHz, may still be queued. So the end is reported only with an empty queue.
  if (m_sourceDone) {
    m_playing = false;
    m_ended = true;
    if (auto self = weak_from_this().lock()) {
      events.push_back({std::move(self), eAudioStopEnded});
    }
  }
}

void TAudioStream::Play() {
  TAudioCore::TLock guard(*m_core);
  if (m_closed || m_playing || m_ended) {
    return;
  }
  // The pump decodes and starts the output; only what is queued plays now.
  m_playing = true;
  ALint queued = 0;
  alGetSourcei(m_source->source, AL_BUFFERS_QUEUED, &queued);
  if (queued > 0) {
    alSourcePlay(m_source->source);
  }
}

void TAudioStream::Stop() {
  TAudioCore::TLock guard(*m_core);
  if (m_closed || !m_playing) {
    return;
  }
  m_playing = false;
  // The event goes out with the next Pump; a Stop, Play, Stop before it yields a single event.
  m_stopRequested = true;
  alSourcePause(m_source->source);
}

bool TAudioStream::IsPlaying() const {
  TAudioCore::TLock guard(*m_core);
  return m_playing;
}

void TAudioStream::SetRepeat(bool repeat) {
  TAudioCore::TLock guard(*m_core);
  m_repeat = repeat;
}

void TAudioStream::SetVolume(float volume) {
  TAudioCore::TLock guard(*m_core);
  // Written as a negation so that NaN becomes silence as well.
  if (!(volume >= 0.0f)) {
    volume = 0.0f;
  }
  m_volume = std::min(volume, 1.0f);
  if (!m_closed) {
    alSourcef(m_source->source, AL_GAIN, m_volume);
  }
}

void TAudioStream::SetPan(float pan) {
  TAudioCore::TLock guard(*m_core);
  // Takes effect in FillBuffer, so buffers already queued keep the old balance.
  m_pan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
}

void TAudioStream::SetPosition(int32_t position) {
  TAudioCore::TLock guard(*m_core);
  // Nothing to undo while no frame has been queued, unless an empty sound has already ended: its
  // flags still need the reset below.
  if (m_closed || position != 0 || (m_atStart && !m_sourceDone)) {
    return;
  }
  TSource& source = *m_source;
  alSourceStop(source.source);
  // Empties the queue, so every buffer is free again. If m_playing is set, the next Service
  // refills and restarts the source.
  alSourcei(source.source, AL_BUFFER, 0);
  source.freeBuffers.assign(source.buffers, source.buffers + kBuffersPerStream);
  if (source.decoder) {
    m_rewindPending = true;
  } else {
    source.framePosition = 0;
  }
  m_sourceDone = false;
  m_ended = false;
  m_atStart = true;
}

bool TAudioStream::IsSeekable() const {
  TAudioCore::TLock guard(*m_core);
  return !m_closed;
}
