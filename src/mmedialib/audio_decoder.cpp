// Decoding a sound file held in memory with FFmpeg: custom input, stream choice, resampling to 16-bit frames, reading
// and rewinding.
#include "mmedialib/audio_decoder.h"

#include "mmedialib/ffmpeg_log.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <wx/log.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// Turns a compressed sound file in memory into interleaved 16-bit frames, mono or stereo, at the
// file's own rate. FFmpeg reads the bytes through two callbacks that share a read position, then
// demuxes, decodes and converts them. Read hands out converted samples from a buffer and decodes
// the next frame whenever that buffer runs empty. The file bytes are borrowed, so they must stay
// valid until the decoder is closed, and Rewind needs them again. A successful Open must come
// before reading.
constexpr int kIoBufferSize = 4096;
constexpr int kMaxRate = 384000;

// A null result, as for eAudioFormatDetect, leaves FFmpeg to find the format from the content.
const char* DemuxerName(int32_t format) {
  switch (format) {
    case eAudioFormatWav:
      return "wav";
    case eAudioFormatOggVorbis:
      return "ogg";
    case eAudioFormatMp3:
      return "mp3";
    case eAudioFormatModule:
      return "libopenmpt";
    default:
      return nullptr;
  }
}

}  // namespace

// The I/O context keeps a pointer to this object, so it must not move while open; the owner holds
// it by unique_ptr.
struct TAudioDecoder::TImpl {
  // The borrowed file and the read position of the custom I/O.
  const uint8_t* data = nullptr;
  size_t size = 0;
  int64_t position = 0;
  int32_t format = eAudioFormatDetect;

  AVIOContext* io = nullptr;
  AVFormatContext* container = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int streamIndex = -1;
  int32_t channels = 0;
  int32_t rate = 0;
  // What the resampler was set up for.
  int32_t inputChannels = 0;
  int inputSampleFormat = -1;
  // Two stages of the end: first the packets run out, then the decoder gives up the frames it
  // still holds.
  bool demuxerDone = false;
  bool decoderDone = false;

  // Converted frames not yet handed out.
  std::vector<int16_t> pending;
  // Counted in samples, not frames, so it advances by the channel count for each frame.
  size_t pendingOffset = 0;

  static int ReadPacket(void* opaque, uint8_t* buffer, int bufferSize) {
    TImpl* self = static_cast<TImpl*>(opaque);
    int64_t left = int64_t(self->size) - self->position;
    // The end is reported as AVERROR_EOF, since FFmpeg does not take a return of 0 as the end.
    if (left <= 0 || bufferSize <= 0) {
      return AVERROR_EOF;
    }
    int n = static_cast<int>(std::min<int64_t>(left, bufferSize));
    memcpy(buffer, self->data + self->position, size_t(n));
    self->position += n;
    return n;
  }

  // The tracker-module demuxer asks for the size (AVSEEK_SIZE) to read the
  // whole file at once.
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    TImpl* self = static_cast<TImpl*>(opaque);
    int64_t size = int64_t(self->size);
    // A size query answers without moving the read position.
    if (whence & AVSEEK_SIZE) {
      return size;
    }
    int64_t base;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        base = 0;
        break;
      case SEEK_CUR:
        base = self->position;
        break;
      case SEEK_END:
        base = size;
        break;
      default:
        return AVERROR(EINVAL);
    }
    // The first test keeps the sum from overflowing. A position equal to the size is allowed; the
    // next read then reports the end.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0 || base + offset > size) {
      return AVERROR(EINVAL);
    }
    self->position = base + offset;
    return self->position;
  }

  void Close() {
    // The container goes first because it still uses the I/O context, which it does not free when
    // the I/O is custom. Null members are skipped or accepted, so closing twice or after a
    // half-finished Open works.
    if (container != nullptr) {
      avformat_close_input(&container);
    }
    if (io != nullptr) {
      // Freed through the context, because FFmpeg may have replaced the buffer allocated in Open.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    avcodec_free_context(&codec);
    swr_free(&resampler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    streamIndex = -1;
    channels = 0;
    rate = 0;
    demuxerDone = false;
    decoderDone = false;
    pending.clear();
    pendingOffset = 0;
  }

  // Returns at the first failure and leaves what was made so far in the members;
  // TAudioDecoder::Open then calls Close to free it.
  bool Open() {
    SetUpFfmpeg();
    position = 0;
    if (size == 0 || size > size_t(INT32_MAX)) {
      return false;
    }
    const AVInputFormat* demuxer = nullptr;
    if (const char* name = DemuxerName(format)) {
      demuxer = av_find_input_format(name);
      if (demuxer == nullptr) {
        return false;
      }
    }
    // Must come from av_malloc, since FFmpeg may free or reallocate it. It belongs to this method
    // until the I/O context takes it over.
    uint8_t* ioBuffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (ioBuffer == nullptr) {
      return false;
    }
    io = avio_alloc_context(ioBuffer, kIoBufferSize, 0, this, &ReadPacket, nullptr, &Seek);
    if (io == nullptr) {
      av_free(ioBuffer);
      return false;
    }
    container = avformat_alloc_context();
    if (container == nullptr) {
      return false;
    }
    container->pb = io;
    container->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&container, nullptr, demuxer, nullptr) < 0) {
      // avformat_open_input freed the context on failure.
      container = nullptr;
      return false;
    }
    if (avformat_find_stream_info(container, nullptr) < 0) {
      return false;
    }
    const AVCodec* decoder = nullptr;
    streamIndex = av_find_best_stream(container, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || decoder == nullptr) {
      return false;
    }
    codec = avcodec_alloc_context3(decoder);
    if (codec == nullptr || avcodec_parameters_to_context(codec, container->streams[streamIndex]->codecpar) < 0 ||
        avcodec_open2(codec, decoder, nullptr) < 0) {
      return false;
    }
    inputChannels = codec->ch_layout.nb_channels;
    inputSampleFormat = codec->sample_fmt;
    if (inputChannels <= 0 || codec->sample_rate <= 0 || codec->sample_rate > kMaxRate) {
      return false;
    }
    // Mono stays mono and anything wider is mixed to stereo, so six channels become two.
    channels = std::min(inputChannels, 2);
    rate = codec->sample_rate;
    // Copying into a layout frees what it held, so both start empty.
    AVChannelLayout outputLayout{};
    av_channel_layout_default(&outputLayout, channels);
    AVChannelLayout inputLayout{};
    // Such a stream gives only a channel count, so the usual layout for that count is assumed.
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_default(&inputLayout, inputChannels);
    } else if (av_channel_layout_copy(&inputLayout, &codec->ch_layout) < 0) {
      return false;
    }
    // Input and output rate are equal: only the sample format and the channels are converted.
    int result = swr_alloc_set_opts2(&resampler, &outputLayout, AV_SAMPLE_FMT_S16, rate, &inputLayout,
                                     codec->sample_fmt, rate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    av_channel_layout_uninit(&outputLayout);
    if (result < 0 || swr_init(resampler) < 0) {
      return false;
    }
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    return packet != nullptr && frame != nullptr;
  }

  // Converts the decoded frame into pending; false when it cannot be.
  bool ConvertFrame() {
    if (frame->nb_samples <= 0 || frame->ch_layout.nb_channels != inputChannels || frame->format != inputSampleFormat ||
        frame->sample_rate != rate) {
      // A stream that changes its layout midway is treated as damaged.
      return false;
    }
    // An upper bound that includes samples held in the resampler. The buffer gets this size and is
    // cut to the converted count afterwards.
    int outSamples = swr_get_out_samples(resampler, frame->nb_samples);
    if (outSamples <= 0) {
      return outSamples == 0;
    }
    pending.resize(size_t(outSamples) * size_t(channels));
    uint8_t* out = reinterpret_cast<uint8_t*>(pending.data());
    int converted =
        swr_convert(resampler, &out, outSamples, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted < 0) {
      pending.clear();
      return false;
    }
    pending.resize(size_t(converted) * size_t(channels));
    pendingOffset = 0;
    return true;
  }

  // Fills pending with the next decoded frame; false at the end.
  bool DecodeMore() {
    while (!decoderDone) {
      // Frames are fetched before new packets are sent, and a packet is read only when the decoder
      // asks for more input.
      int received = avcodec_receive_frame(codec, frame);
      if (received == 0) {
        bool ok = ConvertFrame();
        av_frame_unref(frame);
        if (!ok) {
          decoderDone = true;
          return false;
        }
        if (!pending.empty()) {
          return true;
        }
        continue;
      }
      if (received != AVERROR(EAGAIN)) {
        decoderDone = true;
        return false;
      }
      if (demuxerDone) {
        decoderDone = true;
        return false;
      }
      // The end and a read error are treated alike. The null packet makes the decoder drain, so
      // its last frames come out in the following rounds.
      if (av_read_frame(container, packet) < 0) {
        demuxerDone = true;
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      if (packet->stream_index == streamIndex) {
        // A packet the decoder rejects is skipped; the demuxer always moves on.
        avcodec_send_packet(codec, packet);
      }
      // Needed for packets of other streams too, because each read fills the packet with a new
      // reference.
      av_packet_unref(packet);
    }
    return false;
  }
};

TAudioDecoder::TAudioDecoder() : m_impl(std::make_unique<TImpl>()) {}

TAudioDecoder::~TAudioDecoder() { Close(); }

// Closes what was open before. On failure the decoder ends up closed, so Read returns 0.
bool TAudioDecoder::Open(const uint8_t* data, size_t size, int32_t format) {
  Close();
  m_impl->data = data;
  m_impl->size = size;
  m_impl->format = format;
  if (data == nullptr || !m_impl->Open()) {
    Close();
    return false;
  }
  return true;
}

void TAudioDecoder::Close() { m_impl->Close(); }

// Sizes are in frames: `out` needs room for maxFrames times the channel count. Fewer frames come
// back only at the end or when decoding fails.
size_t TAudioDecoder::Read(int16_t* out, size_t maxFrames) {
  // This also protects the division below, since the channel count is 0 while closed.
  if (m_impl->codec == nullptr) {
    return 0;
  }
  size_t channels = size_t(m_impl->channels);
  size_t done = 0;
  while (done < maxFrames) {
    size_t available = (m_impl->pending.size() - m_impl->pendingOffset) / channels;
    if (available == 0) {
      if (!m_impl->DecodeMore()) {
        break;
      }
      continue;
    }
    size_t n = std::min(available, maxFrames - done);
    // In stereo, with 100 frames done, writing continues at sample 200.
    memcpy(out + done * channels, m_impl->pending.data() + m_impl->pendingOffset, n * channels * sizeof(int16_t));
    m_impl->pendingOffset += n * channels;
    done += n;
  }
  return done;
}

// Starts over by opening the same bytes again, which repeats the whole setup. If that fails, the
// decoder is left closed.
bool TAudioDecoder::Rewind() {
  if (m_impl->codec == nullptr) {
    return false;
  }
  const uint8_t* data = m_impl->data;
  size_t size = m_impl->size;
  int32_t format = m_impl->format;
  return Open(data, size, format);
}

// 1 or 2 while open, 0 when closed.
int32_t TAudioDecoder::GetChannels() const { return m_impl->channels; }

int32_t TAudioDecoder::GetRate() const { return m_impl->rate; }
