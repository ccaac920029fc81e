// The thread-free steps of video playback on FFmpeg: the demultiplexer over a byte source, the stream choice, decoders
// and the picture and sound converters.
#include "mmedialib/video_media.h"

#include "mmedialib/ffmpeg_log.h"
#include "mmedialib/video_languages.h"

#include <algorithm>
#include <cstring>

#include <wx/log.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Turns the bytes of a source into decoded RGB pictures and 16-bit sound. TVideoInput feeds
// FFmpeg's demultiplexer through its ReadPacket and Seek callbacks, and Open must succeed before
// FindStreamInfo can. Its context goes to ChooseVideoStreams, whose indexes OpenStreamDecoder
// takes; DecodeFrames then hands frames to a callback, where the converters can use them. Each
// converter keeps one FFmpeg context and makes it again when its input changes. Nothing here
// locks, so threads must not share an object without their own ordering.
constexpr int kIoBufferSize = 32768;
// More channels than any real file has: the resampler refuses the rest.
constexpr int kMaxInputChannels = 64;

// Flags of 0 make FFmpeg match the whole key without regard to case. A stream without the tag
// matches no language.
bool LanguageOf(const AVStream* stream, const std::string& language) {
  const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "language", nullptr, 0);
  return tag != nullptr && LanguageTagNames(tag->value, language);
}

}  // namespace

TVideoInput::~TVideoInput() { Close(); }

// Translates the source's answer for FFmpeg: a negative count becomes EIO and zero becomes
// AVERROR_EOF, since a read callback must not report the end as 0 bytes.
int TVideoInput::ReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<TVideoInput*>(opaque);
  int64_t got = self->m_source->Read(buffer, size);
  if (got < 0) {
    // Stays set until the next Open, so that a caller can still tell a failed read from the end of
    // the data after FFmpeg has returned its own error.
    self->m_ioError = true;
    return AVERROR(EIO);
  }
  if (got == 0) {
    return AVERROR_EOF;
  }
  return int(std::min<int64_t>(got, size));
}

int64_t TVideoInput::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<TVideoInput*>(opaque);
  const int64_t size = self->m_source->GetSize();
  // A question for the size, not a move: the source's position stays as it is. A negative size
  // means that it is unknown.
  if (whence & AVSEEK_SIZE) {
    return size >= 0 ? size : AVERROR(ENOSYS);
  }
  int64_t target;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_END:
      if (size < 0) {
        return AVERROR(ENOSYS);
      }
      // The offset counts from the end and is normally negative: with a size of 1000, an offset of
      // -128 gives 872.
      target = size + offset;
      break;
    default:
      // FFmpeg's I/O layer turns SEEK_CUR into SEEK_SET itself.
      return AVERROR(EINVAL);
  }
  if (!self->m_source->Seek(target)) {
    return AVERROR(EINVAL);
  }
  return target;
}

// The source is borrowed and must stay valid until Close, as FFmpeg reads through it whenever the
// demultiplexer needs data. This object's address is given to the callbacks too, so it must not
// move while open. A failed Open leaves nothing allocated.
bool TVideoInput::Open(TVideoByteSource* source, int (*interrupt)(void*), void* opaque) {
  Close();
  SetUpFfmpeg();
  m_source = source;
  m_ioError = false;
  // FFmpeg may free or replace this buffer itself, so it has to come from av_malloc. Until the I/O
  // context exists it belongs to this method, which frees it if that step fails.
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (buffer == nullptr) {
    return false;
  }
  m_io = avio_alloc_context(buffer, kIoBufferSize, 0, this, &TVideoInput::ReadPacket, nullptr, &TVideoInput::Seek);
  if (m_io == nullptr) {
    av_free(buffer);
    return false;
  }
  m_context = avformat_alloc_context();
  if (m_context == nullptr) {
    Close();
    return false;
  }
  m_context->pb = m_io;
  // Tells FFmpeg that the I/O context is ours, so closing the input leaves it for Close to free.
  m_context->flags |= AVFMT_FLAG_CUSTOM_IO;
  m_context->interrupt_callback.callback = interrupt;
  m_context->interrupt_callback.opaque = opaque;
  // On failure avformat_open_input frees the context (not our I/O).
  if (avformat_open_input(&m_context, nullptr, nullptr, nullptr) < 0) {
    m_context = nullptr;
    Close();
    return false;
  }
  return true;
}

bool TVideoInput::FindStreamInfo() {
  return m_context != nullptr && avformat_find_stream_info(m_context, nullptr) >= 0;
}

// The demultiplexer goes first because it still refers to the I/O context. The buffer is freed
// through m_io, since FFmpeg may have replaced the one made in Open, and avio_context_free does
// not free it. Both pointers end up null, so a second call does nothing.
void TVideoInput::Close() {
  if (m_context != nullptr) {
    avformat_close_input(&m_context);
  }
  if (m_io != nullptr) {
    av_freep(&m_io->buffer);
    avio_context_free(&m_io);
  }
}

bool TVideoInput::HasIoError() const { return m_ioError; }

bool TVideoInput::AtEnd() const { return m_io != nullptr && avio_feof(m_io); }

TVideoStreamChoice ChooseVideoStreams(AVFormatContext* context, const std::string& audioLanguage,
                                      const std::string& subtitleLanguage) {
  TVideoStreamChoice choice;
  // FFmpeg reports a missing stream as a negative error code; the maximum turns each such code
  // into -1.
  choice.video = std::max(-1, av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0));
  choice.audio = std::max(-1, av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, choice.video, nullptr, 0));
  // A later match replaces an earlier one: with "German" configured and streams 1 and 3 both
  // tagged "ger", audio becomes 3. Without a match the best audio stream found above stays.
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVStream* stream = context->streams[i];
    const AVMediaType type = stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_AUDIO && LanguageOf(stream, audioLanguage)) {
      choice.audio = int(i);
    } else if (type == AVMEDIA_TYPE_SUBTITLE && LanguageOf(stream, subtitleLanguage)) {
      choice.subtitle = int(i);
    }
  }
  return choice;
}

// The caller owns the decoder returned and frees it with avcodec_free_context. The failure paths
// after the allocation free it here.
AVCodecContext* OpenStreamDecoder(AVFormatContext* context, int streamIndex) {
  if (streamIndex < 0 || unsigned(streamIndex) >= context->nb_streams) {
    return nullptr;
  }
  AVStream* stream = context->streams[streamIndex];
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (decoder == nullptr) {
    return nullptr;
  }
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  if (codec == nullptr) {
    return nullptr;
  }
  if (avcodec_parameters_to_context(codec, stream->codecpar) < 0) {
    avcodec_free_context(&codec);
    return nullptr;
  }
  // Tells the decoder the unit of the packets' time stamps; it must be set before the decoder is
  // opened.
  codec->pkt_timebase = stream->time_base;
  if (avcodec_open2(codec, decoder, nullptr) < 0) {
    avcodec_free_context(&codec);
    return nullptr;
  }
  // Checked after opening, because a decoder may set the rate and layout itself while it opens.
  if (codec->codec_type == AVMEDIA_TYPE_AUDIO && (codec->sample_rate < 1 || codec->ch_layout.nb_channels < 1 ||
                                                  codec->ch_layout.nb_channels > kMaxInputChannels)) {
    wxLogError("Invalid sample rate or channel count");
    avcodec_free_context(&codec);
    return nullptr;
  }
  return codec;
}

// Six channels give 2, one gives 1, and a count of 0 gives 2.
int GetOutputChannels(const AVCodecContext* codec) {
  const int channels = codec->ch_layout.nb_channels;
  return channels < 1 ? 2 : std::min(channels, 2);
}

// Alternates between sending and receiving until the packet is accepted and the decoder has no
// more frames ready. The frame is reused for each picture or block of sound and stays the caller's
// to free.
bool DecodeFrames(AVCodecContext* codec, const AVPacket* packet, AVFrame* frame,
                  const std::function<bool(AVFrame*)>& onFrame) {
  bool sent = false;
  while (true) {
    if (!sent) {
      int result = avcodec_send_packet(codec, packet);
      if (result == AVERROR_EOF) {
        // Already drained: nothing more comes out of this decoder.
        return true;
      }
      if (result >= 0) {
        sent = true;
      } else if (result != AVERROR(EAGAIN)) {
        return false;
      }
    }
    // Take what the decoder holds; after an EAGAIN that makes room for the
    // packet, which the next pass sends.
    while (true) {
      int result = avcodec_receive_frame(codec, frame);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
        // EAGAIN after a successful send means the decoder wants the next packet, so this one is
        // done. Before that it only means the decoder has been emptied, and the outer loop sends
        // the same packet again.
        if (sent || result == AVERROR_EOF) {
          return true;
        }
        break;
      }
      if (result < 0) {
        return false;
      }
      bool go = onFrame(frame);
      // The frame's data is released once onFrame returns, so a callback that needs it longer must
      // copy it or take its own reference.
      av_frame_unref(frame);
      if (!go) {
        return false;
      }
    }
  }
}

TPictureConverter::~TPictureConverter() { sws_freeContext(m_context); }

bool TPictureConverter::Convert(const AVFrame* frame, uint8_t* rgb) {
  const int width = frame->width;
  const int height = frame->height;
  if (width <= 0 || height <= 0 || frame->format < 0) {
    return false;
  }
  // Our own key: the library's cache compares the formats it rewrites
  // internally (full-range YUV) and would make a context per picture.
  if (m_context == nullptr || width != m_width || height != m_height || frame->format != m_format) {
    // Freeing a null context does nothing, so the first picture takes the same path. If the new
    // context cannot be made, the pointer stays null and the next call tries again.
    sws_freeContext(m_context);
    m_context = sws_getContext(width, height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_RGB24,
                               SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    m_width = width;
    m_height = height;
    m_format = frame->format;
  }
  if (m_context == nullptr) {
    return false;
  }
  uint8_t* planes[4] = {rgb, nullptr, nullptr, nullptr};
  // Rows follow each other without padding: 640 x 480 has a stride of 1920 and needs 921600 bytes
  // at rgb, which the caller must provide.
  int strides[4] = {width * 3, 0, 0, 0};
  return sws_scale(m_context, frame->data, frame->linesize, 0, height, planes, strides) > 0;
}

TSoundConverter::~TSoundConverter() { swr_free(&m_context); }

int64_t TSoundConverter::Convert(const AVFrame* frame, int channels, int rate, uint8_t* out, size_t maxBytes) {
  const int inChannels = frame->ch_layout.nb_channels;
  if (channels < 1 || rate < 1 || frame->sample_rate < 1 || inChannels < 1 || inChannels > kMaxInputChannels) {
    return -1;
  }
  // The mask is only meaningful for the native channel order; for other orders the union holds
  // something else, so 0 stands in the key.
  const uint64_t inMask = frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
  if (m_context == nullptr || frame->format != m_inFormat || frame->sample_rate != m_inRate ||
      inChannels != m_inChannels || inMask != m_inLayoutMask || channels != m_outChannels || rate != m_outRate) {
    swr_free(&m_context);
    // Copying into a layout frees what it held, so both start empty.
    AVChannelLayout inLayout{};
    // A frame that gives only a channel count gets FFmpeg's default layout for that count.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_default(&inLayout, inChannels);
    } else if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0) {
      return -1;
    }
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, channels);
    int made = swr_alloc_set_opts2(&m_context, &outLayout, AV_SAMPLE_FMT_S16, rate, &inLayout,
                                   AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (made < 0 || swr_init(m_context) < 0) {
      swr_free(&m_context);
      return -1;
    }
    m_inFormat = frame->format;
    m_inRate = frame->sample_rate;
    m_inChannels = inChannels;
    m_inLayoutMask = inMask;
    m_outChannels = channels;
    m_outRate = rate;
  }
  const int frameBytes = 2 * channels;
  // Room in whole sample frames: 4096 bytes at 2 channels are 4096 / 4 = 1024. The cap of 1 << 24
  // keeps the value within an int however large maxBytes is.
  const int capacity = int(std::min<size_t>(maxBytes / size_t(frameBytes), 1 << 24));
  // extended_data reaches every plane of planar sound, while data holds just the first eight. The
  // result counts samples per channel, not bytes.
  int converted =
      swr_convert(m_context, &out, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  if (converted < 0) {
    return -1;
  }
  // What did not fit stays in the resampler; a stream that keeps claiming
  // more than fits must not grow it without bound.
  if (swr_get_out_samples(m_context, 0) > capacity) {
    // Drops the sound still held. The null context makes the next call build a new resampler, even
    // for an unchanged format.
    swr_free(&m_context);
  }
  return int64_t(converted) * frameBytes;
}
