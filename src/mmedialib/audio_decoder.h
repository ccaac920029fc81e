// The decoder of one sound file in memory (TAudioDecoder) and the formats it can be told to expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Container formats a decoder can be told to expect; eAudioFormatDetect
// probes the data.
enum TAudioFormat : int32_t {
  eAudioFormatDetect = 0,
  eAudioFormatWav = 1,
  eAudioFormatOggVorbis = 2,
  eAudioFormatMp3 = 4,
  eAudioFormatModule = 5,
};

// Decodes one sound file held in memory to interleaved signed 16-bit frames,
// mono or stereo (more channels are mixed down to two), at the file's own
// rate. The bytes are borrowed and must outlive the decoder. Damaged data
// ends the sound early; it never throws or aborts. One thread at a time.
class TAudioDecoder {
 public:
  TAudioDecoder();
  ~TAudioDecoder();
  TAudioDecoder(const TAudioDecoder&) = delete;
  TAudioDecoder& operator=(const TAudioDecoder&) = delete;

  // False when the data is not a sound of that format (or of any format,
  // for eAudioFormatDetect).
  bool Open(const uint8_t* data, size_t size, int32_t format);
  void Close();
  // Decodes up to maxFrames frames into out (maxFrames x channels values);
  // 0 at the end of the sound or where the data is damaged.
  size_t Read(int16_t* out, size_t maxFrames);
  // Back to the first frame (the file is opened again); false when closed.
  bool Rewind();

  int32_t GetChannels() const;
  int32_t GetRate() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> m_impl;
};
