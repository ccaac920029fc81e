/*
 * Makes test tones and tracker modules and turns PCM samples into complete sound files, all in
 * memory. EncodeSound holds the codec, frame and packet pointers and hands Encode to MuxToMemory
 * as the callback that fills the container. Encode opens the encoder, writes the header, cuts the
 * samples into frames for SendAndWrite, flushes and writes the trailer, in that order. Its early
 * returns free nothing, since EncodeSound releases everything afterwards. MakeTrackerModule builds
 * its bytes by hand, without FFmpeg.
 */
#include "common/audio_encoder.h"

#include "common/memory_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

struct TEncoderSetup {
  const char* encoder;
  const char* muxer;
};

// EncodeSound takes the muxer from here and Encode the encoder, so both halves of a pair must suit
// each other.
TEncoderSetup GetSetup(TEncodedSoundFormat format) {
  switch (format) {
    case TEncodedSoundFormat::eWav:
      return {"pcm_s16le", "wav"};
    case TEncodedSoundFormat::eOggVorbis:
      return {"libvorbis", "ogg"};
    case TEncodedSoundFormat::eMp3:
    default:
      return {"libmp3lame", "mp3"};
  }
}

// Sends one frame (null flushes) and writes every packet that comes out.
bool SendAndWrite(AVCodecContext* codec, AVFormatContext* container, AVStream* stream, AVFrame* frame,
                  AVPacket* packet) {
  if (avcodec_send_frame(codec, frame) < 0) {
    return false;
  }
  // One frame may yield no packet or several. EAGAIN means the encoder wants more input and EOF
  // that a flush is complete, so both end the loop as success.
  for (;;) {
    int result = avcodec_receive_packet(codec, packet);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
      return true;
    }
    if (result < 0) {
      return false;
    }
    // The muxer may have chosen its own time base while writing the header. At 44100 Hz, timestamp
    // 22050 becomes 500 in a stream that counts milliseconds.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(container, packet) < 0) {
      return false;
    }
  }
}

// The codec, frame and packet come back by reference so that the caller can free whatever was
// allocated before a failure. The stream belongs to the container.
bool Encode(const std::vector<int16_t>& samples, int32_t rate, TEncodedSoundFormat format, AVFormatContext* container,
            AVCodecContext*& codec, AVFrame*& frame, AVPacket*& packet) {
  TEncoderSetup setup = GetSetup(format);
  const AVCodec* encoder = avcodec_find_encoder_by_name(setup.encoder);
  if (encoder == nullptr) {
    return false;
  }
  AVStream* stream = avformat_new_stream(container, nullptr);
  codec = avcodec_alloc_context3(encoder);
  if (stream == nullptr || codec == nullptr) {
    return false;
  }
  codec->sample_rate = rate;
  av_channel_layout_default(&codec->ch_layout, 1);
  codec->sample_fmt = encoder->sample_fmts != nullptr ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  codec->bit_rate = format == TEncodedSoundFormat::eMp3 ? 128000 : 0;
  // One tick is one sample, which lets a frame's pts be its sample index.
  codec->time_base = AVRational{1, rate};
  // Has to be set before avcodec_open2: such containers keep the codec headers in the stream
  // parameters, which are copied from the opened codec.
  if (container->oformat->flags & AVFMT_GLOBALHEADER) {
    codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  if (avcodec_open2(codec, encoder, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
    return false;
  }
  stream->time_base = codec->time_base;
  if (avformat_write_header(container, nullptr) < 0) {
    return false;
  }

  frame = av_frame_alloc();
  packet = av_packet_alloc();
  if (frame == nullptr || packet == nullptr) {
    return false;
  }
  // A frame size of 0 means the encoder takes any length, as PCM does; 1024 is then just the chunk
  // size.
  int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
  AVSampleFormat sampleFormat = codec->sample_fmt;
  // With a frame size of 1152, 2500 samples give frames starting at 0, 1152 and 2304, the last
  // with 196 real samples. Empty input skips the loop but still gets a header and trailer.
  for (size_t start = 0; start < samples.size(); start += size_t(frameSize)) {
    int count = int(std::min(samples.size() - start, size_t(frameSize)));
    // Encoders with a fixed frame size take a short last frame only when
    // they say so; pad it with silence otherwise.
    int frameSamples =
        (codec->frame_size > 0 && !(encoder->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) ? frameSize : count;
    frame->nb_samples = frameSamples;
    frame->format = sampleFormat;
    frame->sample_rate = rate;
    av_channel_layout_default(&frame->ch_layout, 1);
    if (av_frame_get_buffer(frame, 0) < 0) {
      return false;
    }
    for (int i = 0; i < frameSamples; ++i) {
      int16_t value = i < count ? samples[start + size_t(i)] : 0;
      // With one channel, planar and packed formats both keep all samples in data[0]. A value of
      // 16384 becomes 0.5 as float and 16384 * 65536 as 32-bit.
      switch (sampleFormat) {
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_FLTP:
          reinterpret_cast<float*>(frame->data[0])[i] = value / 32768.0f;
          break;
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S32P:
          reinterpret_cast<int32_t*>(frame->data[0])[i] = int32_t(value) << 16;
          break;
        default:
          reinterpret_cast<int16_t*>(frame->data[0])[i] = value;
          break;
      }
    }
    frame->pts = int64_t(start);
    bool sent = SendAndWrite(codec, container, stream, frame, packet);
    // Drops the frame's buffer and resets its fields, which is why each pass sets them anew. It
    // comes before the check so that a failed send releases the buffer too.
    av_frame_unref(frame);
    if (!sent) {
      return false;
    }
  }
  // Encoders can hold back samples, so the flush must write their last packets before the trailer
  // closes the file.
  if (!SendAndWrite(codec, container, stream, nullptr, packet)) {
    return false;
  }
  return av_write_trailer(container) >= 0;
}

}  // namespace

// An amplitude of 1 peaks at 32767. The count is rounded down, and a negative duration gives no
// samples.
std::vector<int16_t> MakeSineSamples(double frequency, double seconds, int32_t rate, double amplitude) {
  size_t count = size_t(std::max(0.0, seconds * rate));
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    samples[i] = int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * double(i) / rate)));
  }
  return samples;
}

std::vector<uint8_t> EncodeSound(const std::vector<int16_t>& samples, int32_t rate, TEncodedSoundFormat format) {
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // The lambda fills the three pointers by reference. Those still null after an early failure are
  // fine for the free calls below.
  std::vector<uint8_t> bytes = MuxToMemory(GetSetup(format).muxer, [&](AVFormatContext* container) {
    return Encode(samples, rate, format, container, codec, frame, packet);
  });
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  return bytes;
}

std::vector<uint8_t> MakeTrackerModule(int32_t rows, int32_t orders, int32_t speed) {
  // The limits are the format's: 64 rows in a pattern, 128 entries in the order table, and speeds
  // below 32, because the same effect sets the tempo from 32 up.
  rows = std::clamp(rows, 1, 64);
  orders = std::clamp(orders, 1, 128);
  speed = std::clamp(speed, 1, 31);
  // The length is even because the header counts 16-bit words. A whole number of cycles, 40 of
  // 18.8 samples each, lets the loop join without a click.
  const int kSampleLength = 752;
  const int kCycles = 40;
  const int kPeriod = 428;
  // Header, one pattern of 64 rows x 4 channels x 4 bytes, the sample.
  std::vector<uint8_t> mod;
  mod.reserve(1084 + 64 * 4 * 4 + kSampleLength);
  auto put = [&mod](const void* data, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    mod.insert(mod.end(), bytes, bytes + n);
  };
  // Words are big-endian: 376, half the sample length, is stored as 0x01 0x78.
  auto putWord = [&mod](int value) {
    mod.push_back(uint8_t(value >> 8));
    mod.push_back(uint8_t(value));
  };

  char title[20] = "narravelle tone";
  put(title, sizeof(title));
  for (int sample = 0; sample < 31; ++sample) {
    char name[22] = {};
    if (sample == 0) {
      strcpy(name, "sine");
    }
    put(name, sizeof(name));
    putWord(sample == 0 ? kSampleLength / 2 : 0);
    mod.push_back(0);                     // finetune
    mod.push_back(sample == 0 ? 64 : 0);  // volume
    putWord(0);                           // loop start
    putWord(sample == 0 ? kSampleLength / 2 : 1);
  }
  mod.push_back(uint8_t(orders));  // song length
  mod.push_back(127);              // restart position
  // All zeros, so each order plays pattern 0.
  uint8_t orderTable[128] = {};
  put(orderTable, sizeof(orderTable));
  put("M.K.", 4);

  for (int row = 0; row < 64; ++row) {
    for (int channel = 0; channel < 4; ++channel) {
      // A cell packs the sample number's high half and the period's top four bits in byte 0, the
      // period's low byte in byte 1, the sample's low half and the effect in byte 2, and the
      // effect's value in byte 3. Period 428 is 0x1AC, stored as 0x01 0xAC.
      uint8_t cell[4] = {0, 0, 0, 0};
      if (row == 0 && channel < 2) {
        // Sample 1 at period 428 on the left and the right channel.
        cell[0] = uint8_t((kPeriod >> 8) & 0x0F);
        cell[1] = uint8_t(kPeriod & 0xFF);
        cell[2] = 0x10;
      }
      if (row == 0 && channel == 2) {
        cell[2] = 0x0F;  // set speed
        cell[3] = uint8_t(speed);
      }
      // The pattern is stored with 64 rows whatever its playing length. For 16 rows the break sits
      // in row 15; a full pattern ends by itself.
      if (row == rows - 1 && rows < 64 && channel == 3) {
        cell[2] = 0x0D;  // pattern break: on to the next order or the end
      }
      put(cell, 4);
    }
  }
  for (int i = 0; i < kSampleLength; ++i) {
    mod.push_back(uint8_t(int8_t(std::lround(100.0 * std::sin(2.0 * M_PI * kCycles * i / kSampleLength)))));
  }
  return mod;
}
