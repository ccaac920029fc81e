/*
 * Produces the video files the tests play and hands out one shared set of them. The constructor
 * encodes the regular videos and writes them to their paths, then adds a cut copy, plain noise and
 * two files muxed directly through libavformat, whose codec parameters need no encoder. One
 * description is changed and reused between encodings, so the order of those steps matters. Small
 * helpers compare results and start SDL and FFmpeg.
 */
#include "video_test_files.h"

#include "mmedialib/ffmpeg_log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

extern "C" {
#include <SDL.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TVideoDescription RedThenBlue() {
  TVideoDescription description;
  description.paint = SolidColourPainter([](int32_t frame) { return frame < 10 ? kRed : kBlue; });
  return description;
}

namespace {

// A file of one stream, written with the NUT muxer, whose codec parameters
// the test sets freely (codecs without a decoder, pixel formats nothing
// converts).
std::vector<uint8_t> MakeSingleStreamFile(const std::string& path, const std::function<void(AVCodecParameters*)>& setup,
                                          size_t packetBytes, int packets) {
  AVFormatContext* container = nullptr;
  if (avformat_alloc_output_context2(&container, nullptr, "nut", path.c_str()) < 0) {
    return {};
  }
  AVStream* stream = avformat_new_stream(container, nullptr);
  setup(stream->codecpar);
  stream->time_base = AVRational{1, 10};
  // The header needs an opened file, so && stops at the first failure. A false ok then skips the
  // packets and the trailer, while the cleanup below still runs.
  bool ok =
      avio_open(&container->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(container, nullptr) >= 0;
  for (int i = 0; ok && i < packets; ++i) {
    AVPacket* packet = av_packet_alloc();
    ok = av_new_packet(packet, int(packetBytes)) >= 0;
    if (ok) {
      memset(packet->data, 0x80, packetBytes);
      packet->pts = packet->dts = i;
      packet->flags |= AV_PKT_FLAG_KEY;
      ok = av_write_frame(container, packet) >= 0;
    }
    av_packet_free(&packet);
  }
  ok = ok && av_write_trailer(container) >= 0;
  // Closing flushes the buffered output, so it has to come before the file is read back.
  avio_closep(&container->pb);
  avformat_free_context(container);
  return ok ? ReadFile(path) : std::vector<uint8_t>();
}

}  // namespace

TVideoFiles::TVideoFiles() {
  TVideoDescription description = RedThenBlue();
  description.subtitleLanguage = "ger";
  description.subtitles = {{0.2, 1.5, "Hello <i>big</i> world\nline two"}};
  // Has to be encoded before the sound tracks are added to the same description.
  std::vector<uint8_t> silentBytes = EncodeVideo(description);
  WriteFile(silent, silentBytes);
  description.audio = {{440.0, "eng"}, {880.0, "ger"}};
  mainBytes = EncodeVideo(description);
  WriteFile(main, mainBytes);
  // Cut inside the pictures of the second second.
  WriteFile(truncated, std::vector<uint8_t>(mainBytes.begin(), mainBytes.begin() + mainBytes.size() * 6 / 10));

  TVideoDescription longer = RedThenBlue();
  longer.frames = 100;
  longer.audio = description.audio;
  WriteFile(long10s, EncodeVideo(longer));

  TVideoDescription german = RedThenBlue();
  german.audio = {{440.0, "ger"}, {880.0, "ger"}};
  WriteFile(twoGerman, EncodeVideo(german));

  TVideoDescription resized = RedThenBlue();
  resized.codec = TEncodedVideoCodec::eMjpeg;
  resized.frameSize = [](int32_t frame, int32_t& width, int32_t& height) {
    width = frame < 10 ? 64 : 32;
    height = frame < 10 ? 48 : 24;
  };
  WriteFile(resizing, EncodeVideo(resized));

  std::vector<uint8_t> noise(64 * 1024);
  // The fixed seed gives the same noise in every run. The state wraps modulo 2^32 and only its top
  // byte is used, as the low bits of such a generator repeat quickly. The first state is 87628868,
  // which gives the byte 5.
  uint32_t seed = 12345;
  for (uint8_t& byte : noise) {
    seed = seed * 1664525u + 1013904223u;
    byte = uint8_t(seed >> 24);
  }
  WriteFile(random, noise);

  MakeSingleStreamFile(
      noDecoder,
      [](AVCodecParameters* parameters) {
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = AV_CODEC_ID_NONE;
        parameters->codec_tag = MKTAG('Z', 'Z', 'Z', 'Z');
        parameters->width = 8;
        parameters->height = 2;
      },
      16, 5);
  // Raw pictures in a layout the picture converter does not read.
  MakeSingleStreamFile(
      unconvertible,
      [](AVCodecParameters* parameters) {
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = AV_CODEC_ID_RAWVIDEO;
        parameters->format = AV_PIX_FMT_UYYVYY411;
        // The tag tells a reader the layout of the raw pictures. At 12 bits a pixel, 8 x 2 pixels
        // fill the 24 bytes passed below as the packet size.
        parameters->codec_tag = avcodec_pix_fmt_to_codec_tag(AV_PIX_FMT_UYYVYY411);
        parameters->width = 8;
        parameters->height = 2;
      },
      24, 5);

  // The fuzz target's seeds, when asked for.
  if (const char* seeds = getenv("NAR_FUZZ_SEED_DIR")) {
    // Keeps the part after the last slash, so the seeds have the same file names. The seed
    // directory must already exist.
    for (const std::string& file : {main, silent, resizing, truncated, noDecoder}) {
      WriteFile(std::string(seeds) + "/" + file.substr(file.rfind('/') + 1), ReadFile(file));
    }
  }
}

const TVideoFiles& Files() {
  static TVideoFiles files;
  return files;
}

bool NearColour(uint32_t colour, uint32_t expected) {
  for (int shift : {16, 8, 0}) {
    // A channel may be off by 24 at most: 0xE7 passes for 0xFF, 0xE6 does not. The casts to int
    // let the difference go negative.
    if (std::abs(int((colour >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 24) {
      return false;
    }
  }
  return true;
}

// Takes a copy because it sorts. An even count gives the upper middle value, 3 for 1, 2, 3, 4; no
// values give 0.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

bool StartSdlForVideoTests() {
  // Set before SDL_Init, which picks the video driver. The last argument 0 keeps a value that is
  // already set.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) {
    return false;
  }
  SetUpFfmpeg();
  return true;
}
