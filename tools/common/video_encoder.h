#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Video files for tests and benchmarks, made in memory as Matroska with
// FFmpeg's encoders and muxer.
enum class TEncodedVideoCodec { eMpeg4, eMjpeg };

// A mono sine track of 16-bit PCM at 44.1 kHz at half scale, tagged with a
// language code ("eng", "ger"; empty for none). The first track is marked as
// the default.
struct TVideoAudioTrack {
  double frequency = 440.0;
  std::string language;
};

// One SubRip cue: seconds from the start, text with SubRip markup.
struct TVideoSubtitleCue {
  double start = 0.0;
  double end = 0.0;
  std::string text;
};

struct TVideoDescription {
  TEncodedVideoCodec codec = TEncodedVideoCodec::eMpeg4;
  int32_t width = 64;
  int32_t height = 48;
  int32_t framesPerSecond = 10;
  int32_t frames = 20;
  // Paints frame n as packed RGB of the given size (stride width x 3).
  std::function<void(int32_t frame, uint8_t* rgb, int32_t width, int32_t height)> paint;
  // The size of frame n, when it changes inside the video (MJPEG only);
  // unset keeps width x height.
  std::function<void(int32_t frame, int32_t& width, int32_t& height)> frameSize;
  std::vector<TVideoAudioTrack> audio;
  // A SubRip track when it has cues, tagged with this language code.
  std::string subtitleLanguage;
  std::vector<TVideoSubtitleCue> subtitles;
};

// The Matroska file; empty on failure.
std::vector<uint8_t> EncodeVideo(const TVideoDescription& description);

// A painter that fills every frame with one colour picked per frame
// (0xRRGGBB).
std::function<void(int32_t, uint8_t*, int32_t, int32_t)> SolidColourPainter(
    std::function<uint32_t(int32_t frame)> colour);
