// Sixteen Ogg Vorbis streams played at once through the audio device's
// loopback output, against the reference of decoding and resampling the same
// files with plain FFmpeg calls. The files are at 32 kHz and the output at
// 44.1 kHz, so both sides resample.
#include "common/audio_encoder.h"
#include "mmedialib/audio_decoder.h"
#include "mmedialib/audio_device.h"

#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kStreams = 16;
constexpr int32_t kFileRate = 32000;
constexpr int32_t kOutputRate = 44100;
constexpr double kSeconds = 2.0;

// The static is filled on the first call and shared by both benchmarks, so they work on identical
// bytes. The buffers stay valid until exit, which lets callers keep pointers into them.
const std::vector<std::vector<uint8_t>>& Files() {
  static const std::vector<std::vector<uint8_t>> files = [] {
    std::vector<std::vector<uint8_t>> made;
    for (int i = 0; i < kStreams; ++i) {
      // The first argument runs from 220 for i = 0 to 520 for i = 15, so the files differ.
      made.push_back(EncodeSound(MakeSineSamples(220.0 + 20.0 * i, kSeconds, kFileRate, 0.05), kFileRate,
                                 TEncodedSoundFormat::eOggVorbis));
    }
    return made;
  }();
  return files;
}

void BM_LoopbackStreams(benchmark::State& state) {
  // Ten milliseconds of output: 44100 / 100 = 441 frames, hence 882 interleaved stereo samples in
  // the buffer.
  const int32_t chunk = kOutputRate / 100;
  std::vector<int16_t> out(size_t(chunk) * 2);
  for (auto _ : state) {
    std::unique_ptr<TAudioDevice> device = TAudioDevice::OpenLoopback(kOutputRate);
    if (!device) {
      state.SkipWithError("no loopback device");
      return;
    }
    // Declared after the device, so the stream handles are released before it at the end of each
    // iteration.
    std::vector<std::shared_ptr<TAudioStream>> streams;
    for (const auto& file : Files()) {
      streams.push_back(device->OpenStream(file.data(), file.size(), eAudioFormatOggVorbis, false));
      streams.back()->Play();
    }
    // 200 rounds of 441 frames make 88200 frames, the two seconds that each file lasts.
    for (int i = 0; i < int(kSeconds * 100); ++i) {
      device->Pump();
      device->RenderSamples(out.data(), chunk);
    }
    benchmark::DoNotOptimize(out.data());
  }
}

// Feeds FFmpeg from a borrowed vector, which must outlive the reads. The position only moves
// forward and never passes the end.
struct TMemoryInput {
  const std::vector<uint8_t>* bytes;
  size_t position = 0;
  static int Read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<TMemoryInput*>(opaque);
    // With 100 bytes left and 4096 asked for, this copies 100; the next call finds none and
    // reports the end by AVERROR_EOF, since FFmpeg does not take 0 as end of file.
    size_t n = std::min(size_t(size), self->bytes->size() - self->position);
    if (n == 0) {
      return AVERROR_EOF;
    }
    memcpy(buffer, self->bytes->data() + self->position, n);
    self->position += n;
    return int(n);
  }
};

// Decodes one file and resamples it to stereo 16-bit at the output rate.
int64_t DecodeWithFfmpeg(const std::vector<uint8_t>& file) {
  TMemoryInput input{&file};
  // The buffer must come from av_malloc because FFmpeg may free and replace it.
  AVIOContext* io = avio_alloc_context(static_cast<uint8_t*>(av_malloc(4096)), 4096, 0, &input, &TMemoryInput::Read,
                                       nullptr, nullptr);
  AVFormatContext* container = avformat_alloc_context();
  container->pb = io;
  int64_t frames = 0;
  // A failed open frees the context and nulls the pointer, so the close below is then harmless and
  // the result is 0.
  if (avformat_open_input(&container, nullptr, av_find_input_format("ogg"), nullptr) == 0 &&
      avformat_find_stream_info(container, nullptr) >= 0) {
    const AVCodec* decoder = nullptr;
    int index = av_find_best_stream(container, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, container->streams[index]->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    SwrContext* resampler = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kOutputRate, &codec->ch_layout, codec->sample_fmt,
                        codec->sample_rate, 0, nullptr);
    swr_init(resampler);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<int16_t> out;
    while (av_read_frame(container, packet) >= 0) {
      if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0) {
        // One packet can give no frame or several, so the decoder is drained before the next
        // packet.
        while (avcodec_receive_frame(codec, frame) >= 0) {
          // An upper bound that includes samples the resampler still holds; swr_convert returns
          // the number really written per channel, and that is what is counted.
          int capacity = swr_get_out_samples(resampler, frame->nb_samples);
          out.resize(size_t(capacity) * 2);
          uint8_t* target = reinterpret_cast<uint8_t*>(out.data());
          frames += swr_convert(resampler, &target, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
        }
      }
      av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    avcodec_free_context(&codec);
  }
  avformat_close_input(&container);
  // Closing the container leaves a caller-supplied AVIOContext alone. The buffer is freed through
  // io because the original pointer may be stale.
  av_freep(&io->buffer);
  avio_context_free(&io);
  return frames;
}

void BM_PlainFfmpegDecodeReference(benchmark::State& state) {
  for (auto _ : state) {
    int64_t frames = 0;
    for (const auto& file : Files()) {
      frames += DecodeWithFfmpeg(file);
    }
    benchmark::DoNotOptimize(frames);
  }
}

}  // namespace

BENCHMARK(BM_PlainFfmpegDecodeReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopbackStreams)->Unit(benchmark::kMillisecond);
