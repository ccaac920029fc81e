// Real-time playback of a 1280x720 clip through the video pipeline (reader,
// decoder threads, picture slot, SDL's dummy audio output, and a main loop
// that shows each picture when it is due), against the reference of the same
// work in a plain FFmpeg loop: decoding the pictures and converting them to
// RGB, and decoding the sound and resampling it to the 16-bit samples the
// playback hands to its audio output. Both count the process's CPU time; the
// playback reports the ratio to the reference, run once after each playback
// so that both meet the same load of the machine, as "cpu_ratio", and how
// late the loop showed the pictures on average as "late_ms". A third loop
// decodes and converts in one thread but sleeps until each picture's time:
// its ratio to the same reference is the part of the playback's that showing
// pictures on time costs by itself on this machine (a wake-up per picture,
// caches gone cold in between).
#include "common/video_encoder.h"
#include "mmedialib/ffmpeg_log.h"
#include "mmedialib/video_byte_source.h"
#include "mmedialib/video_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kFramesPerSecond = 25;
constexpr int32_t kFrames = 50;

const std::vector<uint8_t>& Clip() {
  static const std::vector<uint8_t> clip = [] {
    TVideoDescription description;
    description.width = kWidth;
    description.height = kHeight;
    description.framesPerSecond = kFramesPerSecond;
    description.frames = kFrames;
    // A moving pattern, so that every picture costs the decoder real work.
    description.paint = [](int32_t frame, uint8_t* rgb, int32_t width, int32_t height) {
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          uint8_t* pixel = rgb + (size_t(y) * size_t(width) + size_t(x)) * 3;
          pixel[0] = uint8_t(x + 4 * frame);
          pixel[1] = uint8_t(y + 2 * frame);
          pixel[2] = uint8_t((x ^ y) + frame);
        }
      }
    };
    description.audio = {{440.0, "eng"}};
    return EncodeVideo(description);
  }();
  return clip;
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct TMemoryInput {
  const std::vector<uint8_t>* bytes;
  size_t position = 0;
  static int Read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<TMemoryInput*>(opaque);
    size_t n = std::min(size_t(size), self->bytes->size() - self->position);
    if (n == 0) {
      return AVERROR_EOF;
    }
    memcpy(buffer, self->bytes->data() + self->position, n);
    self->position += n;
    return int(n);
  }
};

// Decodes every picture of the clip and converts it to RGB, when paced not
// before the picture's time in the clip, and decodes its sound into 16-bit
// samples of at most two channels at the sound's own rate; the pictures
// converted.
int DecodeAndConvert(bool paced = false) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  TMemoryInput input{&Clip()};
  AVIOContext* io = avio_alloc_context(static_cast<uint8_t*>(av_malloc(32768)), 32768, 0, &input, &TMemoryInput::Read,
                                       nullptr, nullptr);
  AVFormatContext* container = avformat_alloc_context();
  container->pb = io;
  int pictures = 0;
  if (avformat_open_input(&container, nullptr, nullptr, nullptr) == 0 &&
      avformat_find_stream_info(container, nullptr) >= 0) {
    const AVCodec* decoder = nullptr;
    int index = av_find_best_stream(container, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, container->streams[index]->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    const AVCodec* soundDecoder = nullptr;
    const int soundIndex = av_find_best_stream(container, AVMEDIA_TYPE_AUDIO, -1, -1, &soundDecoder, 0);
    AVCodecContext* sound = nullptr;
    SwrContext* resampler = nullptr;
    std::vector<uint8_t> samples;
    if (soundIndex >= 0) {
      sound = avcodec_alloc_context3(soundDecoder);
      avcodec_parameters_to_context(sound, container->streams[soundIndex]->codecpar);
      avcodec_open2(sound, soundDecoder, nullptr);
    }
    AVFrame* soundFrame = av_frame_alloc();
    auto receiveSound = [&] {
      while (avcodec_receive_frame(sound, soundFrame) >= 0) {
        if (resampler == nullptr) {
          AVChannelLayout out{};
          av_channel_layout_default(&out, std::min(soundFrame->ch_layout.nb_channels, 2));
          swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, soundFrame->sample_rate, &soundFrame->ch_layout,
                              AVSampleFormat(soundFrame->format), soundFrame->sample_rate, 0, nullptr);
          swr_init(resampler);
        }
        const int capacity = swr_get_out_samples(resampler, soundFrame->nb_samples);
        samples.resize(size_t(capacity) * 4);
        uint8_t* out = samples.data();
        benchmark::DoNotOptimize(swr_convert(
            resampler, &out, capacity, const_cast<const uint8_t**>(soundFrame->extended_data), soundFrame->nb_samples));
        av_frame_unref(soundFrame);
      }
    };
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto receive = [&] {
      while (avcodec_receive_frame(codec, frame) >= 0) {
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                      frame->height, AV_PIX_FMT_RGB24, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* planes[4] = {rgb.data()};
        int strides[4] = {frame->width * 3};
        if (paced) {
          const int64_t due = int64_t(start.tv_nsec) + int64_t(pictures) * 1000000000 / kFramesPerSecond;
          const timespec until{start.tv_sec + time_t(due / 1000000000), long(due % 1000000000)};
          clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        }
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        ++pictures;
      }
    };
    while (av_read_frame(container, packet) >= 0) {
      if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0) {
        receive();
      } else if (sound != nullptr && packet->stream_index == soundIndex && avcodec_send_packet(sound, packet) >= 0) {
        receiveSound();
      }
      av_packet_unref(packet);
    }
    avcodec_send_packet(codec, nullptr);
    receive();
    if (sound != nullptr) {
      avcodec_send_packet(sound, nullptr);
      receiveSound();
    }
    swr_free(&resampler);
    avcodec_free_context(&sound);
    av_frame_free(&soundFrame);
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(scaler);
    avcodec_free_context(&codec);
  }
  avformat_close_input(&container);
  av_freep(&io->buffer);
  avio_context_free(&io);
  return pictures;
}

struct TPlayed {
  int shown = 0;
  // Summed over the pictures shown: seconds past their target clock.
  double lateness = 0.0;
};

// Plays the clip in real time, as the player's main thread drives it.
TPlayed Play() {
  TPlayed played;
  TVideoState state("clip.mkv", std::make_unique<TVideoMemorySource>(Clip().data(), Clip().size()), {});
  if (!state.Start()) {
    return played;
  }
  SDL_Event event;
  while (state.WaitEvent(event)) {
    if (event.user.data1 != &state) {
      continue;
    }
    if (event.type == kVideoQuitEvent) {
      break;
    }
    if (event.type == kVideoAllocateEvent) {
      int32_t width = 0;
      int32_t height = 0;
      state.AllocatePicture(width, height);
    } else if (event.type == kVideoRefreshEvent) {
      state.ClearRefreshPending();
      const double now = TVideoState::Now();
      bool due = false;
      double timeStamp = 0.0;
      state.WithPicture([&](TVideoPicture& picture) {
        due = picture.full && now >= picture.targetClock;
        timeStamp = picture.timeStamp;
        if (due) {
          played.lateness += now - picture.targetClock;
          benchmark::DoNotOptimize(picture.pixels);
        }
      });
      if (due) {
        state.SetCurrentPicture(timeStamp, now);
        state.ReleasePicture();
        ++played.shown;
      }
    }
  }
  state.Stop();
  return played;
}

bool InitSdl() {
  static const bool ready = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetUpFfmpeg();
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) == 0;
  }();
  return ready;
}

void BM_PlainDecodeAndConvertReference(benchmark::State& state) {
  Clip();
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeAndConvert());
  }
}

void BM_PacedDecodeAndConvert(benchmark::State& state) {
  Clip();
  double pacedCpu = 0.0;
  double referenceCpu = 0.0;
  for (auto _ : state) {
    const double before = ProcessCpuSeconds();
    DecodeAndConvert(true);
    pacedCpu += ProcessCpuSeconds() - before;
    state.PauseTiming();
    const double referenceBefore = ProcessCpuSeconds();
    DecodeAndConvert();
    referenceCpu += ProcessCpuSeconds() - referenceBefore;
    state.ResumeTiming();
  }
  state.counters["cpu_ratio"] = referenceCpu > 0.0 ? pacedCpu / referenceCpu : 0.0;
}

void BM_RealTimePlayback(benchmark::State& state) {
  if (!InitSdl()) {
    state.SkipWithError("SDL could not start");
    return;
  }
  Clip();
  // Once untimed, as the reference's first run warms the same libraries and
  // allocations.
  Play();
  double playbackCpu = 0.0;
  double referenceCpu = 0.0;
  TPlayed played;
  for (auto _ : state) {
    const double before = ProcessCpuSeconds();
    played = Play();
    playbackCpu += ProcessCpuSeconds() - before;
    state.PauseTiming();
    const double referenceBefore = ProcessCpuSeconds();
    DecodeAndConvert();
    referenceCpu += ProcessCpuSeconds() - referenceBefore;
    state.ResumeTiming();
  }
  state.counters["pictures_shown"] = played.shown;
  state.counters["late_ms"] = played.shown > 0 ? played.lateness * 1000.0 / played.shown : 0.0;
  state.counters["cpu_ratio"] = referenceCpu > 0.0 ? playbackCpu / referenceCpu : 0.0;
  const double runs = double(std::max<int64_t>(state.iterations(), 1));
  state.counters["playback_cpu_ms"] = playbackCpu * 1000.0 / runs;
  state.counters["reference_cpu_ms"] = referenceCpu * 1000.0 / runs;
}

}  // namespace

BENCHMARK(BM_PlainDecodeAndConvertReference)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PacedDecodeAndConvert)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_RealTimePlayback)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);
