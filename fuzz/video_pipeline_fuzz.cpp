// libFuzzer target: a video file from arbitrary bytes, read as the video
// pipeline reads it but without threads: the byte source and demultiplexer,
// the stream choice by language, the decoders of the chosen streams, and the
// conversion of pictures to RGB and of sound to 16-bit samples.
#include "mmedialib/video_byte_source.h"
#include "mmedialib/video_media.h"
#include "mmedialib/video_state.h"

#include <vector>

#include <wx/log.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Bounds a damaged file may not pass: packets read, failed reads in a row,
// pictures converted.
constexpr int kMaxPackets = 400;
constexpr int kMaxFailures = 20;
constexpr int kMaxPictures = 30;
constexpr int kMaxPictureSide = 2048;
// Pictures larger than this are refused by the decoder itself: a damaged
// header may claim pictures of many millions of pixels, whose buffers took
// most of a run to clear while only the library's own code ran on them.
constexpr int64_t kMaxDecodedPixels = 256 * 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static wxLogNull noLog;
  if (size > 256 * 1024) {
    return 0;
  }
  TVideoMemorySource source(data, size);
  TVideoInput input;
  if (!input.Open(&source) || !input.FindStreamInfo()) {
    return 0;
  }
  AVFormatContext* context = input.GetContext();
  const TVideoStreamChoice choice = ChooseVideoStreams(context, "German", "English");
  AVCodecContext* video = OpenStreamDecoder(context, choice.video);
  if (video != nullptr) {
    video->max_pixels = kMaxDecodedPixels;
  }
  AVCodecContext* audio = OpenStreamDecoder(context, choice.audio);
  AVCodecContext* subtitles = OpenStreamDecoder(context, choice.subtitle);
  TPictureConverter pictures;
  TSoundConverter sound;
  std::vector<uint8_t> rgb;
  // Made once: clearing the player's sound buffer for every input took a
  // tenth of a run; its bytes are only ever written.
  static std::vector<uint8_t> samples(TVideoState::kAudioBufferBytes);
  int converted = 0;
  auto onPicture = [&](AVFrame* frame) {
    if (frame->width > 0 && frame->height > 0 && frame->width <= kMaxPictureSide && frame->height <= kMaxPictureSide &&
        converted < kMaxPictures) {
      rgb.resize(size_t(frame->width) * size_t(frame->height) * 3);
      pictures.Convert(frame, rgb.data());
      ++converted;
    }
    return true;
  };
  const int channels = audio != nullptr ? GetOutputChannels(audio) : 2;
  const int rate = audio != nullptr ? audio->sample_rate : 44100;
  auto onSound = [&](AVFrame* frame) {
    sound.Convert(frame, channels, rate, samples.data(), samples.size());
    return true;
  };

  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int failures = 0;
  for (int read = 0; read < kMaxPackets && failures < kMaxFailures;) {
    if (av_read_frame(context, packet) < 0) {
      if (input.AtEnd() || input.HasIoError()) {
        break;
      }
      ++failures;
      continue;
    }
    ++read;
    failures = 0;
    if (video != nullptr && packet->stream_index == choice.video) {
      DecodeFrames(video, packet, frame, onPicture);
    } else if (audio != nullptr && packet->stream_index == choice.audio) {
      DecodeFrames(audio, packet, frame, onSound);
    } else if (subtitles != nullptr && packet->stream_index == choice.subtitle) {
      AVSubtitle subtitle{};
      int got = 0;
      if (avcodec_decode_subtitle2(subtitles, &subtitle, &got, packet) >= 0 && got != 0) {
        avsubtitle_free(&subtitle);
      }
    }
    av_packet_unref(packet);
  }
  if (video != nullptr) {
    DecodeFrames(video, nullptr, frame, onPicture);
    // Draining twice is no error.
    DecodeFrames(video, nullptr, frame, onPicture);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&video);
  avcodec_free_context(&audio);
  avcodec_free_context(&subtitles);
  return 0;
}
