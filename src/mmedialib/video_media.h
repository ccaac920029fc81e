// The thread-free steps of video playback on FFmpeg: demultiplexer, stream choice, decoders and converters.
#pragma once

#include "mmedialib/video_byte_source.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;
struct SwsContext;

// The thread-free steps of video playback on FFmpeg: the demultiplexer over a
// byte source, the stream choice, decoders, and the conversion of pictures and
// sound. The pipeline's threads call them; so do the fuzz target and the
// benchmark, without threads.

// The demultiplexer of one video, reading through a borrowed byte source.
class TVideoInput {
 public:
  TVideoInput() = default;
  ~TVideoInput();
  TVideoInput(const TVideoInput&) = delete;
  TVideoInput& operator=(const TVideoInput&) = delete;

  // Opens the container, its format detected from the data. interrupt (may
  // be null) is asked during blocking reads; true ends them.
  bool Open(TVideoByteSource* source, int (*interrupt)(void*) = nullptr, void* opaque = nullptr);
  bool FindStreamInfo();
  void Close();

  AVFormatContext* GetContext() const { return m_context; }
  // True when the byte source reported a read error (not the end).
  bool HasIoError() const;
  // True when the byte source has been read to its end.
  bool AtEnd() const;

 private:
  static int ReadPacket(void* opaque, uint8_t* buffer, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);

  TVideoByteSource* m_source = nullptr;
  AVIOContext* m_io = nullptr;
  AVFormatContext* m_context = nullptr;
  bool m_ioError = false;
};

// Stream indexes chosen for playback; -1 where none is.
struct TVideoStreamChoice {
  int video = -1;
  int audio = -1;
  int subtitle = -1;
};

// The best video stream and the best audio stream related to it; then, when
// a language is configured, the last audio stream and the last subtitle
// stream whose language tag names it. Without a subtitle language no
// subtitle stream is chosen.
TVideoStreamChoice ChooseVideoStreams(AVFormatContext* context, const std::string& audioLanguage,
                                      const std::string& subtitleLanguage);

// A decoder for the stream with default options; null when there is none or
// it cannot be opened. Audio decoders that report no sample rate or channel
// count are refused with "Invalid sample rate or channel count".
AVCodecContext* OpenStreamDecoder(AVFormatContext* context, int streamIndex);

// The channel count the sound of a decoder is played with: at most 2, and 2
// when the stream gives none.
int GetOutputChannels(const AVCodecContext* codec);

// Sends one packet (null to drain the decoder) and hands every frame it
// completes to onFrame, which answers false to stop. The end after draining
// is no error. Returns false on a decoding error or a stop.
bool DecodeFrames(AVCodecContext* codec, const AVPacket* packet, AVFrame* frame,
                  const std::function<bool(AVFrame*)>& onFrame);

// Converts decoded pictures to packed 24-bit RGB of the same size (stride
// width x 3) with a cached conversion context (fast bilinear).
class TPictureConverter {
 public:
  TPictureConverter() = default;
  ~TPictureConverter();
  TPictureConverter(const TPictureConverter&) = delete;
  TPictureConverter& operator=(const TPictureConverter&) = delete;

  // False when no conversion context can be made for the picture.
  bool Convert(const AVFrame* frame, uint8_t* rgb);

 private:
  SwsContext* m_context = nullptr;
  int m_width = 0;
  int m_height = 0;
  int m_format = -1;
};

// Converts decoded sound to interleaved signed 16-bit samples at a given
// channel count and rate; the resampler is made again when the input changes.
class TSoundConverter {
 public:
  TSoundConverter() = default;
  ~TSoundConverter();
  TSoundConverter(const TSoundConverter&) = delete;
  TSoundConverter& operator=(const TSoundConverter&) = delete;

  // Writes at most maxBytes bytes (whole sample frames) to out; the bytes
  // written, -1 when no resampler can be made for the frame.
  int64_t Convert(const AVFrame* frame, int channels, int rate, uint8_t* out, size_t maxBytes);

 private:
  SwrContext* m_context = nullptr;
  int m_inFormat = -1;
  int m_inRate = 0;
  int m_inChannels = 0;
  uint64_t m_inLayoutMask = 0;
  int m_outChannels = 0;
  int m_outRate = 0;
};
