// libFuzzer target: the sound decoder on arbitrary bytes, opened with every
// format code (forced demuxers and detection) and read to the end.
#include "mmedialib/audio_decoder.h"

#include <vector>

#include <wx/log.h>

namespace {
// About 0.7 s of sound per format: the decoder's own code takes the same
// paths frame after frame, and a tracker module rendered for 45 s took most
// of a run.
constexpr size_t kMaxFrames = size_t(1) << 15;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static wxLogNull noLog;
  static std::vector<int16_t> frames(4096 * 2);
  for (int32_t format :
       {eAudioFormatDetect, eAudioFormatWav, eAudioFormatOggVorbis, eAudioFormatMp3, eAudioFormatModule}) {
    TAudioDecoder decoder;
    if (!decoder.Open(data, size, format)) {
      continue;
    }
    size_t total = 0;
    while (total < kMaxFrames) {
      size_t got = decoder.Read(frames.data(), 4096);
      if (got == 0) {
        break;
      }
      total += got;
    }
  }
  return 0;
}
