/*
 * Encodes painted pictures, sine tones and subtitle cues into one Matroska file held in memory.
 * EncodeVideo checks the description and passes Encode to MuxToMemory, which supplies the
 * container. Encode adds the streams, writes the header and then goes picture by picture: first
 * the sound and cues due by that picture's time, then the picture itself, painted as RGB,
 * converted and compressed by a TPictureEncoder. The streams have to exist before the header is
 * written, and the encoder has to be drained before the trailer. A failure travels up as false and
 * ends in an empty vector.
 */
#include "common/video_encoder.h"

#include "common/audio_encoder.h"
#include "common/memory_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int32_t kAudioRate = 44100;
// At 44100 Hz a full packet lasts about 23 ms, shorter than a picture at common frame rates.
constexpr int32_t kAudioPacketSamples = 1024;

// One video encoder at one picture size.
struct TPictureEncoder {
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  std::vector<uint8_t> rgb;

  // Also cleans up after an Open that failed halfway: the three calls accept pointers that are
  // still null.
  ~TPictureEncoder() {
    av_frame_free(&frame);
    sws_freeContext(scaler);
    avcodec_free_context(&codec);
  }

  // Call it once per object, since it overwrites the owned pointers without freeing them. The size
  // is fixed from then on; Encode makes a new object for another size.
  bool Open(const TVideoDescription& description, int32_t width, int32_t height, bool globalHeader) {
    const bool mjpeg = description.codec == TEncodedVideoCodec::eMjpeg;
    const AVCodec* encoder = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (encoder == nullptr || (codec = avcodec_alloc_context3(encoder)) == nullptr) {
      return false;
    }
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    // One tick is one picture, so the frame index serves directly as the timestamp.
    codec->time_base = AVRational{1, description.framesPerSecond};
    codec->framerate = AVRational{description.framesPerSecond, 1};
    codec->gop_size = description.framesPerSecond;
    // Without B-frames the packets leave the encoder in display order.
    codec->max_b_frames = 0;
    // Asks for a constant quantiser of 3 instead of a target bit rate; global_quality is given in
    // lambda units, hence the factor.
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    codec->global_quality = FF_QP2LAMBDA * 3;
    // Has to be set before avcodec_open2, which then puts the codec headers into extradata for the
    // container's header.
    if (globalHeader) {
      codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(codec, encoder, nullptr) < 0) {
      return false;
    }
    scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, codec->pix_fmt, SWS_BICUBIC, nullptr,
                            nullptr, nullptr);
    frame = av_frame_alloc();
    rgb.assign(size_t(width) * size_t(height) * 3, 0);
    if (scaler == nullptr || frame == nullptr) {
      return false;
    }
    frame->width = width;
    frame->height = height;
    frame->format = codec->pix_fmt;
    return av_frame_get_buffer(frame, 0) >= 0;
  }
};

// Sends one picture and writes every packet the encoder has ready, which may be none. A null frame
// drains the encoder instead, after which it takes no more pictures.
bool WritePackets(AVCodecContext* codec, AVFormatContext* container, AVStream* stream, AVFrame* frame) {
  if (avcodec_send_frame(codec, frame) < 0) {
    return false;
  }
  AVPacket* packet = av_packet_alloc();
  bool ok = packet != nullptr;
  while (ok) {
    int result = avcodec_receive_packet(codec, packet);
    // EAGAIN means the encoder wants another picture first, EOF that draining is complete; both
    // are a normal end.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
      break;
    }
    if (result < 0) {
      ok = false;
      break;
    }
    // The muxer may have changed the stream's time base when the header was written. With a base
    // of 1/1000, picture 7 at 10 frames per second goes from 7 to 700.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, so the loop can reuse
    // it.
    ok = av_interleaved_write_frame(container, packet) >= 0;
  }
  av_packet_free(&packet);
  return ok;
}

// Writes data that needs no encoder, PCM samples or cue text, as one packet. pts and duration are
// in timeBase units; the data is copied, so the caller keeps its buffer.
bool WriteRawPacket(AVFormatContext* container, AVStream* stream, const void* data, size_t size, int64_t pts,
                    int64_t duration, AVRational timeBase) {
  AVPacket* packet = av_packet_alloc();
  if (packet == nullptr || av_new_packet(packet, int(size)) < 0) {
    av_packet_free(&packet);
    return false;
  }
  memcpy(packet->data, data, size);
  packet->pts = pts;
  packet->dts = pts;
  packet->duration = duration;
  // Each of these packets can be decoded on its own, so each counts as a key frame.
  packet->flags |= AV_PKT_FLAG_KEY;
  av_packet_rescale_ts(packet, timeBase, stream->time_base);
  packet->stream_index = stream->index;
  bool ok = av_interleaved_write_frame(container, packet) >= 0;
  av_packet_free(&packet);
  return ok;
}

bool Encode(const TVideoDescription& description, AVFormatContext* container) {
  const bool globalHeader = (container->oformat->flags & AVFMT_GLOBALHEADER) != 0;
  std::unique_ptr<TPictureEncoder> pictures = std::make_unique<TPictureEncoder>();
  if (!pictures->Open(description, description.width, description.height, globalHeader)) {
    return false;
  }
  AVStream* videoStream = avformat_new_stream(container, nullptr);
  // Copies the opened encoder's parameters, extradata included, so the stream doesn't depend on
  // this encoder when a size change replaces it.
  if (videoStream == nullptr || avcodec_parameters_from_context(videoStream->codecpar, pictures->codec) < 0) {
    return false;
  }
  videoStream->time_base = pictures->codec->time_base;
  videoStream->avg_frame_rate = AVRational{description.framesPerSecond, 1};

  std::vector<AVStream*> audioStreams;
  for (const TVideoAudioTrack& track : description.audio) {
    AVStream* stream = avformat_new_stream(container, nullptr);
    if (stream == nullptr) {
      return false;
    }
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    stream->codecpar->sample_rate = kAudioRate;
    stream->codecpar->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&stream->codecpar->ch_layout, 1);
    stream->codecpar->bits_per_coded_sample = 16;
    stream->codecpar->block_align = 2;
    stream->time_base = AVRational{1, kAudioRate};
    if (!track.language.empty()) {
      av_dict_set(&stream->metadata, "language", track.language.c_str(), 0);
    }
    // The first track is the default one, as players expect.
    stream->disposition = audioStreams.empty() ? AV_DISPOSITION_DEFAULT : 0;
    audioStreams.push_back(stream);
  }
  AVStream* subtitleStream = nullptr;
  if (!description.subtitles.empty()) {
    subtitleStream = avformat_new_stream(container, nullptr);
    if (subtitleStream == nullptr) {
      return false;
    }
    subtitleStream->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
    subtitleStream->codecpar->codec_id = AV_CODEC_ID_SUBRIP;
    subtitleStream->time_base = AVRational{1, 1000};
    if (!description.subtitleLanguage.empty()) {
      av_dict_set(&subtitleStream->metadata, "language", description.subtitleLanguage.c_str(), 0);
    }
  }
  if (avformat_write_header(container, nullptr) < 0) {
    return false;
  }

  const double seconds = double(description.frames) / description.framesPerSecond;
  std::vector<std::vector<int16_t>> tones;
  for (const TVideoAudioTrack& track : description.audio) {
    tones.push_back(MakeSineSamples(track.frequency, seconds, kAudioRate, 0.5));
  }
  // Samples written so far per track. One counter serves all the tracks, whose tones are made with
  // the same length and rate; the first tone's size stands for all.
  int64_t audioWritten = 0;
  size_t cuesWritten = 0;
  for (int32_t index = 0; index < description.frames; ++index) {
    const double time = double(index) / description.framesPerSecond;
    // Sound and subtitles up to this picture first, so the file interleaves.
    while (!tones.empty() && audioWritten < int64_t(tones[0].size()) && double(audioWritten) / kAudioRate <= time) {
      const int64_t count = std::min<int64_t>(kAudioPacketSamples, int64_t(tones[0].size()) - audioWritten);
      for (size_t track = 0; track < tones.size(); ++track) {
        if (!WriteRawPacket(container, audioStreams[track], tones[track].data() + audioWritten, size_t(count) * 2,
                            audioWritten, count, AVRational{1, kAudioRate})) {
          return false;
        }
      }
      audioWritten += count;
    }
    // Stops at the first cue that starts after this picture, so the cues have to be sorted by
    // start time.
    while (subtitleStream != nullptr && cuesWritten < description.subtitles.size() &&
           description.subtitles[cuesWritten].start <= time) {
      const TVideoSubtitleCue& cue = description.subtitles[cuesWritten];
      const int64_t start = std::llround(cue.start * 1000.0);
      const int64_t end = std::llround(cue.end * 1000.0);
      if (!WriteRawPacket(container, subtitleStream, cue.text.data(), cue.text.size(), start, end - start,
                          AVRational{1, 1000})) {
        return false;
      }
      ++cuesWritten;
    }

    int32_t width = description.width;
    int32_t height = description.height;
    if (description.frameSize) {
      description.frameSize(index, width, height);
    }
    // An encoder can't change its size, so the old one is drained before it is replaced; otherwise
    // packets it still holds would be lost. Timestamps run on, as they come from the index.
    if (width != pictures->codec->width || height != pictures->codec->height) {
      if (!WritePackets(pictures->codec, container, videoStream, nullptr)) {
        return false;
      }
      pictures = std::make_unique<TPictureEncoder>();
      if (!pictures->Open(description, width, height, globalHeader)) {
        return false;
      }
    }
    // The RGB buffer is kept between pictures of one size, so pixels the painter leaves alone
    // still show the previous picture.
    description.paint(index, pictures->rgb.data(), width, height);
    // The encoder may still hold a reference to the last picture's buffer. This gives the frame a
    // buffer of its own where needed, so it has to come before frame->data is used.
    if (av_frame_make_writable(pictures->frame) < 0) {
      return false;
    }
    const uint8_t* source[1] = {pictures->rgb.data()};
    const int sourceStride[1] = {width * 3};
    sws_scale(pictures->scaler, source, sourceStride, 0, height, pictures->frame->data, pictures->frame->linesize);
    pictures->frame->pts = index;
    if (!WritePackets(pictures->codec, container, videoStream, pictures->frame)) {
      return false;
    }
  }
  if (!WritePackets(pictures->codec, container, videoStream, nullptr)) {
    return false;
  }
  // Also writes out the packets the muxer still holds back for interleaving.
  return av_write_trailer(container) >= 0;
}

}  // namespace

std::vector<uint8_t> EncodeVideo(const TVideoDescription& description) {
  // The frame rate is a divisor in Encode, and paint is called without a further check.
  if (!description.paint || description.framesPerSecond <= 0 || description.frames <= 0) {
    return {};
  }
  return MuxToMemory("matroska", [&](AVFormatContext* container) { return Encode(description, container); });
}

// The painter keeps its own copy of colour and calls it once per picture. 0xFF8000 gives the bytes
// 255, 128, 0; bits above the lowest 24 are ignored.
std::function<void(int32_t, uint8_t*, int32_t, int32_t)> SolidColourPainter(
    std::function<uint32_t(int32_t frame)> colour) {
  return [colour](int32_t frame, uint8_t* rgb, int32_t width, int32_t height) {
    const uint32_t value = colour(frame);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
      rgb[i * 3] = uint8_t(value >> 16);
      rgb[i * 3 + 1] = uint8_t(value >> 8);
      rgb[i * 3 + 2] = uint8_t(value);
    }
  };
}
