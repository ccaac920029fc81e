#include "mmedialib/sound_audiere.h"

#include "common/audio_encoder.h"
#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/memory_buffer.h"
#include "mmedialib/audio_decoder.h"
#include "mmedialib/ffmpeg_log.h"
#include "mmedialib/video_media.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

namespace {

constexpr int32_t kRate = 44100;
// Frames rendered between two pumps: 10 ms, as the pump thread runs.
constexpr int32_t kChunk = 441;

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The sound files of these tests, made once: a 441 Hz sine at half scale.
struct TSoundFiles {
  TTempDir dir;
  std::vector<uint8_t> ogg;

  TSoundFiles() {
    std::vector<int16_t> tone = MakeSineSamples(441.0, 0.5, kRate, 0.5);
    ogg = EncodeSound(tone, kRate, TEncodedSoundFormat::eOggVorbis);
    WriteFile(dir.File("tone.ogg"), ogg);
    WriteFile(dir.File("TONE2.OGG"), ogg);
    WriteFile(dir.File("tone.snd"), ogg);
    WriteFile(dir.File("tone.mp3"), EncodeSound(tone, kRate, TEncodedSoundFormat::eMp3));
    WriteFile(dir.File("tone.wav"), EncodeSound(tone, kRate, TEncodedSoundFormat::eWav));
    WriteFile(dir.File("tone.mod"), MakeTrackerModule(8));
    std::vector<int16_t> shortTone = MakeSineSamples(441.0, 0.2, kRate, 0.5);
    WriteFile(dir.File("short.wav"), EncodeSound(shortTone, kRate, TEncodedSoundFormat::eWav));
    // A sine packs so well that a 2 s tone is needed for a cut that keeps
    // the headers and some sound: the first 80% of it hold about 1 s.
    std::vector<uint8_t> longOgg =
        EncodeSound(MakeSineSamples(441.0, 2.0, kRate, 0.5), kRate, TEncodedSoundFormat::eOggVorbis);
    std::vector<uint8_t> truncated(longOgg.begin(), longOgg.begin() + longOgg.size() * 8 / 10);
    WriteFile(dir.File("truncated.ogg"), truncated);
    std::vector<uint8_t> corrupt(3000);
    for (size_t i = 0; i < corrupt.size(); ++i) {
      corrupt[i] = uint8_t((i * 7919 + 13) % 251);
    }
    WriteFile(dir.File("corrupt.ogg"), corrupt);
  }

  wxFileName File(const std::string& name) const { return wxFileName(dir.File(name)); }
};

const TSoundFiles& Files() {
  static TSoundFiles files;
  return files;
}

std::unique_ptr<TSoundAudiere> MakeLoopbackSound() {
  return std::make_unique<TSoundAudiere>([] { return TAudioDevice::OpenLoopback(kRate); });
}

// Renders the given time in 10 ms steps, pumping before each step.
std::vector<int16_t> Render(TSoundAudiere& sound, double seconds) {
  std::vector<int16_t> out;
  int32_t chunks = int32_t(std::lround(seconds * kRate / kChunk));
  std::vector<int16_t> chunk(size_t(kChunk) * 2);
  for (int32_t i = 0; i < chunks; ++i) {
    sound.GetDevice()->Pump();
    EXPECT_TRUE(sound.GetDevice()->RenderSamples(chunk.data(), kChunk));
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

// One channel (0 left, 1 right) of stereo frames, from frame first on.
std::vector<int16_t> Channel(const std::vector<int16_t>& frames, int channel, size_t first = 0) {
  std::vector<int16_t> out;
  for (size_t i = first * 2 + size_t(channel); i < frames.size(); i += 2) {
    out.push_back(frames[i]);
  }
  return out;
}

double Rms(const std::vector<int16_t>& samples) {
  if (samples.empty()) {
    return 0.0;
  }
  double sum = 0.0;
  for (int16_t s : samples) {
    sum += double(s) * s;
  }
  return std::sqrt(sum / double(samples.size()));
}

double RisingCrossingsPerSecond(const std::vector<int16_t>& samples) {
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      ++crossings;
    }
  }
  return crossings * double(kRate) / double(samples.size());
}

// Frames whose left sample is audible.
size_t AudibleFrames(const std::vector<int16_t>& frames) {
  size_t count = 0;
  for (size_t i = 0; i + 1 < frames.size(); i += 2) {
    if (std::abs(frames[i]) > 200 || std::abs(frames[i + 1]) > 200) {
      ++count;
    }
  }
  return count;
}

// Words that read as a channel layout of custom order with a map at a bogus
// address, as a layout variable left without a value may hold.
constexpr uint64_t kDirtyWord = 0x0000000200000002u;

// One frame of about bytes bytes filled with the dirty words.
template <size_t bytes>
[[gnu::noinline]] void DirtyFrame() {
  volatile uint64_t words[bytes / sizeof(uint64_t)];
  for (volatile uint64_t& word : words) {
    word = kDirtyWord;
  }
}

template <size_t bytes>
void DirtyFrames(size_t total) {
  for (size_t done = 0; done < total; done += bytes) {
    DirtyFrame<bytes>();
  }
}

// Leaves the dirty words where the next calls keep their variables: on the
// stack below the caller and, where the address sanitizer keeps frames apart
// from the stack and hands them out in turn, in every frame of every size.
void DirtyTheStack() {
  constexpr size_t kTotal = size_t(4) << 20;
  DirtyFrames<32>(kTotal);
  DirtyFrames<64>(kTotal);
  DirtyFrames<128>(kTotal);
  DirtyFrames<256>(kTotal);
  DirtyFrames<512>(kTotal);
  DirtyFrames<1024>(kTotal);
  DirtyFrames<2048>(kTotal);
  DirtyFrames<4096>(kTotal);
  DirtyFrames<8192>(kTotal);
  DirtyFrames<16384>(kTotal);
  DirtyFrames<32768>(kTotal);
  DirtyFrames<65536>(kTotal);
}

}  // namespace

TEST(SoundBackEnd, EveryFormatPlaysTheTone) {
  struct TCase {
    const char* file;
    double minRms;
  };
  // The module's sample is quieter and its mixer adds its own headroom.
  const TCase cases[] = {{"tone.ogg", 8000}, {"TONE2.OGG", 8000}, {"tone.mp3", 8000},
                         {"tone.wav", 8000}, {"tone.mod", 1000},  {"tone.snd", 8000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    TLogCapture log;
    auto sound = MakeLoopbackSound();
    ASSERT_TRUE(sound->PlaySound(Files().File(c.file), 100, 0, false, eSoundVolume, false));
    std::vector<int16_t> frames = Render(*sound, 0.4);
    // Skip the first 50 ms: encoders start with a little silence.
    std::vector<int16_t> left = Channel(frames, 0, kRate / 20);
    std::vector<int16_t> right = Channel(frames, 1, kRate / 20);
    EXPECT_GT(Rms(left), c.minRms);
    EXPECT_GT(Rms(right), c.minRms);
    EXPECT_NEAR(RisingCrossingsPerSecond(left), 441.0, 12.0);
    EXPECT_TRUE(log.Errors().empty());
  }
  EXPECT_EQ(TSoundAudiere::GetFileFormat("OGG"), eAudioFormatOggVorbis);
  EXPECT_EQ(TSoundAudiere::GetFileFormat("It"), eAudioFormatModule);
  EXPECT_EQ(TSoundAudiere::GetFileFormat("flac"), eAudioFormatDetect);
}

// The resamplers' channel layouts are built from nothing, whatever the stack
// held before: a layout copied into one left without a value freed the map
// that the old stack bytes pointed at.
TEST(SoundBackEnd, ResamplersAreMadeWhateverTheStackHeldBefore) {
  struct TCase {
    const char* name;
    std::function<void()> run;
  };
  const TCase cases[] = {
      {"the decoder of a sound file",
       [] {
         TAudioDecoder decoder;
         DirtyTheStack();
         ASSERT_TRUE(decoder.Open(Files().ogg.data(), Files().ogg.size(), eAudioFormatOggVorbis));
         std::vector<int16_t> out(size_t(kChunk) * size_t(decoder.GetChannels()));
         EXPECT_EQ(decoder.Read(out.data(), kChunk), size_t(kChunk));
       }},
      {"the sound converter of a video",
       [] {
         constexpr int kSamples = 64;
         AVFrame* frame = av_frame_alloc();
         ASSERT_NE(frame, nullptr);
         frame->format = AV_SAMPLE_FMT_S16;
         frame->sample_rate = kRate;
         frame->nb_samples = kSamples;
         av_channel_layout_default(&frame->ch_layout, 2);
         ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
         av_samples_set_silence(frame->extended_data, 0, kSamples, 2, AV_SAMPLE_FMT_S16);
         TSoundConverter converter;
         std::vector<uint8_t> out(size_t(kSamples) * 4);
         DirtyTheStack();
         EXPECT_EQ(converter.Convert(frame, 2, kRate, out.data(), out.size()), int64_t(out.size()));
         av_frame_free(&frame);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
  }
}

TEST(SoundBackEnd, DamagedFilesFailWithTheMessageOrEndEarly) {
  auto sound = MakeLoopbackSound();
  {
    TLogCapture log;
    EXPECT_FALSE(sound->PlaySound(Files().File("corrupt.ogg"), 100, 0, false, eSoundVolume, false));
    std::string name = Files().dir.File("corrupt.ogg");
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Failed to open soundfile '" + name +
                                                     "'. Audio format is probably not supported or file is corrupt."});
  }
  {
    TLogCapture log;
    EXPECT_FALSE(sound->PlaySound(Files().File("missing.ogg"), 100, 0, false, eSoundVolume, false));
    std::vector<std::string> errors = log.Errors();
    // The loader's own messages come first.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors.back(), "Failed to open soundfile '" + Files().dir.File("missing.ogg") +
                                 "'. Audio format is probably not supported or file is corrupt.");
  }
  ASSERT_TRUE(sound->PlaySound(Files().File("truncated.ogg"), 100, 0, false, eSoundVolume, false));
  std::vector<int16_t> frames = Render(*sound, 1.3);
  EXPECT_GT(AudibleFrames(frames), size_t(kRate / 2));
  wxArrayString lines;
  sound->GetDebugInfo(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "No Loaded Sounds");
}

namespace {

// A wave file whose info list claims more than the file holds and whose
// last info entry claims 2 GiB: FFmpeg allocated and cleared that much
// before it found the file's end.
std::vector<uint8_t> WaveClaimingAHugeInfoEntry() {
  std::vector<uint8_t> bytes;
  const auto text = [&bytes](const char* four) { bytes.insert(bytes.end(), four, four + 4); };
  const auto le32 = [&bytes](uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(v >> shift));
  };
  const auto le16 = [&bytes](uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  };
  text("RIFF");
  le32(0x686);
  text("WAVE");
  text("fmt ");
  le32(16);
  le16(1);
  le16(1);
  le32(8000);
  le32(16000);
  le16(2);
  le16(16);
  text("LIST");
  le32(0xD300001A);
  text("INFO");
  text("ISFT");
  le32(14);
  const char software[] = "Lavf59.27.100";
  bytes.insert(bytes.end(), software, software + sizeof software);
  text("data");
  le32(0x7F030640);
  for (int i = 0; i < 40; ++i) bytes.push_back(uint8_t(i * 37));
  return bytes;
}

}  // namespace

TEST(SoundBackEnd, FfmpegAllocatesNoBlockAboveTheLimit) {
  const std::vector<uint8_t> wave = WaveClaimingAHugeInfoEntry();
  TAudioDecoder decoder;
  std::vector<int16_t> out(4096 * 2);
  if (decoder.Open(wave.data(), wave.size(), eAudioFormatDetect)) {
    while (decoder.Read(out.data(), 4096) > 0) {
    }
  }
  // Set up by the decoder for the whole process.
  void* huge = av_malloc(kMaxFfmpegBlockBytes + 1);
  EXPECT_EQ(huge, nullptr);
  av_free(huge);
  void* large = av_malloc(size_t(64) << 20);
  EXPECT_NE(large, nullptr);
  av_free(large);
}

TEST(SoundBackEnd, VolumeBalanceAndPauseShapeTheOutput) {
  auto full = MakeLoopbackSound();
  ASSERT_TRUE(full->PlaySound(Files().File("tone.wav"), 100, 0, true, eSoundVolume, false));
  double fullRms = Rms(Channel(Render(*full, 0.3), 0, kRate / 10));

  auto quarter = MakeLoopbackSound();
  quarter->SetVolumes(-1, 50, -1);
  ASSERT_TRUE(quarter->PlaySound(Files().File("tone.wav"), 50, 0, true, eSoundVolume, false));
  double quarterRms = Rms(Channel(Render(*quarter, 0.3), 0, kRate / 10));
  EXPECT_NEAR(quarterRms / fullRms, 0.25, 0.02);

  // The gain stops at full; the listing shows the volume asked for.
  auto loud = MakeLoopbackSound();
  ASSERT_TRUE(loud->PlaySound(Files().File("tone.wav"), 250, 0, true, eSoundVolume, false));
  EXPECT_NEAR(Rms(Channel(Render(*loud, 0.3), 0, kRate / 10)) / fullRms, 1.0, 0.02);
  wxArrayString lines;
  loud->GetDebugInfo(lines);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Volume: 250, Balance: 0");

  auto left = MakeLoopbackSound();
  ASSERT_TRUE(left->PlaySound(Files().File("tone.wav"), 100, -100, true, eSoundVolume, false));
  std::vector<int16_t> frames = Render(*left, 0.3);
  EXPECT_NEAR(Rms(Channel(frames, 0, kRate / 10)) / fullRms, 1.0, 0.05);
  EXPECT_LT(Rms(Channel(frames, 1, kRate / 10)), 1.0);
}

TEST(SoundBackEnd, PausedSoundsAreSilentAndKeepTheirPlace) {
  const wxFileName tone = Files().File("tone.wav");
  // Muted by the paused system the sound runs on: of its 0.5 s, 0.1 s is
  // heard before and 0.2 s after 0.2 s of silence.
  auto muted = MakeLoopbackSound();
  ASSERT_TRUE(muted->PlaySound(tone, 100, 0, false, eSoundVolume, false));
  size_t before = AudibleFrames(Render(*muted, 0.1));
  muted->SetPaused(true);
  size_t during = AudibleFrames(Render(*muted, 0.2));
  EXPECT_TRUE(muted->IsPlaying(tone));
  muted->SetPaused(false);
  size_t after = AudibleFrames(Render(*muted, 0.5));
  EXPECT_NEAR(double(before), 0.1 * kRate, 0.01 * kRate);
  // Gain changes glide over a few milliseconds instead of clicking.
  EXPECT_LT(during, size_t(kRate / 50));
  EXPECT_NEAR(double(after), 0.2 * kRate, 0.02 * kRate);

  // Paused sounds halt: all 0.4 s left are heard after the resume.
  auto halted = MakeLoopbackSound();
  ASSERT_TRUE(halted->PlaySound(tone, 100, 0, false, eSoundVolume, false));
  before = AudibleFrames(Render(*halted, 0.1));
  halted->PauseAll();
  during = AudibleFrames(Render(*halted, 0.2));
  halted->ResumeAll();
  after = AudibleFrames(Render(*halted, 0.6));
  EXPECT_LT(during, size_t(kRate / 50));
  EXPECT_NEAR(double(before + after), 0.5 * kRate, 0.02 * kRate);
}

TEST(SoundBackEnd, AFadeInTuneStaysSilentUntilItsFadeRaisesIt) {
  const wxFileName tone = Files().File("tone.wav");
  struct Case {
    const char* name;
    std::function<void(TSoundAudiere&)> meanwhile;  // while the tune waits for its fade
  };
  const Case cases[] = {
      {"nothing", [](TSoundAudiere&) {}},
      {"pause and resume",
       [](TSoundAudiere& sound) {
         sound.SetPaused(true);
         sound.SetPaused(false);
       }},
      {"music volume", [](TSoundAudiere& sound) { sound.SetVolumes(80, -1, -1); }},
      {"its own volume", [&tone](TSoundAudiere& sound) { sound.SetVolume(tone, 90, 0, eMusicVolume); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sound = MakeLoopbackSound();
    ASSERT_TRUE(sound->PlaySound(tone, 100, 0, true, eMusicVolume, true));
    c.meanwhile(*sound);
    EXPECT_EQ(AudibleFrames(Render(*sound, 0.05)), 0u);
    // The fade starts the tune from silence; only its steps raise it.
    sound->StartFade(eFadeIn, 1000, false);
    EXPECT_EQ(AudibleFrames(Render(*sound, 0.05)), 0u);
    sound->UpdateFade(true);
    EXPECT_GT(AudibleFrames(Render(*sound, 0.2)), size_t(kRate / 10));
  }
}

TEST(SoundBackEnd, EndedStreamsGoBufferedStayAndLoopsRunOn) {
  auto sound = MakeLoopbackSound();
  const wxFileName shortTone = Files().File("short.wav");
  ASSERT_TRUE(sound->PlaySound(shortTone, 100, 0, false, eSoundVolume, false));
  ASSERT_TRUE(sound->PlaySound(Files().File("tone.ogg"), 100, 0, true, eMusicVolume, false));
  ASSERT_TRUE(sound->PlaySound(shortTone, 100, 0, false, kSoundKindBuffered, false));
  Render(*sound, 1.2);

  wxArrayString lines;
  sound->GetDebugInfo(lines);
  std::vector<std::string> text;
  for (const wxString& line : lines) {
    text.push_back(line.utf8_string());
  }
  std::string dir = Files().dir.Path();
  EXPECT_EQ(text,
            (std::vector<std::string>{"Loaded Sounds:", "Sound File: " + dir + "/tone.ogg", "Volume: 100, Balance: 0",
                                      "Paused: False, Streamed: True, Stopped: False", "Sound Fade: No Fade", "",
                                      "Sound File: " + dir + "/short.wav", "Volume: 100, Balance: 0",
                                      "Paused: False, Streamed: False, Stopped: False", "Sound Fade: No Fade", ""}));
  EXPECT_TRUE(sound->IsPlaying(Files().File("tone.ogg")));
  EXPECT_FALSE(sound->IsPlaying(shortTone));
}

TEST(SoundBackEnd, BufferedSoundIsReusedFromTheStartAfterStop) {
  auto sound = MakeLoopbackSound();
  const wxFileName shortTone = Files().File("short.wav");
  ASSERT_TRUE(sound->PlaySound(shortTone, 100, 0, false, kSoundKindBuffered, false));
  Render(*sound, 0.1);
  sound->Stop(shortTone);
  ASSERT_TRUE(sound->PlaySound(shortTone, 100, 0, false, kSoundKindBuffered, false));
  size_t heard = AudibleFrames(Render(*sound, 0.4));
  EXPECT_NEAR(double(heard), 0.2 * kRate, 0.01 * kRate);
  wxArrayString lines;
  sound->GetDebugInfo(lines);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "Paused: False, Streamed: False, Stopped: False");

  ASSERT_TRUE(sound->PlaySound(shortTone, 100, 0, false, kSoundKindBuffered, false));
  ASSERT_TRUE(sound->PlaySound(shortTone, 100, 0, false, kSoundKindBuffered, false));
  lines.clear();
  sound->GetDebugInfo(lines);
  EXPECT_EQ(lines.size(), 16u);

  sound->SetVolume(shortTone, 250, -300, eSoundVolume);
  lines.clear();
  sound->GetDebugInfo(lines);
  EXPECT_EQ(lines[2], "Volume: 100, Balance: -100");
}

TEST(SoundBackEnd, OversizedSoundsFailWithTheLoadersMessageThenOurs) {
  TTempDir dir;
  // A file above the memory-file limit.
  std::vector<uint8_t> big(size_t(TMemoryFile::kMaxSize) + 1, 0);
  WriteFile(dir.File("big.wav"), big);
  // A module that plays for over 20 minutes: far more than a buffered sound
  // may decode (64 MiB), though it plays streamed.
  WriteFile(dir.File("long.mod"), MakeTrackerModule(64, 40, 31));

  auto sound = MakeLoopbackSound();
  struct TCase {
    const char* file;
    bool buffered;
    bool plays;
  };
  const TCase cases[] = {{"big.wav", false, false}, {"long.mod", true, false}, {"long.mod", false, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    TLogCapture log;
    EXPECT_EQ(sound->PlaySound(wxFileName(dir.File(c.file)), 100, 0, false,
                               c.buffered ? kSoundKindBuffered : eSoundVolume, false),
              c.plays);
    std::vector<std::string> errors = log.Errors();
    if (c.plays) {
      EXPECT_TRUE(errors.empty());
      continue;
    }
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "Failed to open soundfile '" + dir.File(c.file) +
                                 "'. Audio format is probably not supported or file is corrupt.");
    // Only the file loader explains an oversized file.
    EXPECT_EQ(errors.size(), std::string(c.file) == "big.wav" ? 2u : 1u);
  }
}

TEST(SoundBackEnd, WithoutADeviceOnlyTheStartIsLogged) {
  TLogCapture log;
  TSoundAudiere sound([] { return std::unique_ptr<TAudioDevice>(); });
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Unable to open Sound Device!"});
  log.Clear();
  EXPECT_FALSE(sound.PlaySound(Files().File("tone.ogg"), 100, 0, false, eSoundVolume, false));
  EXPECT_TRUE(log.GetEntries().empty());
}

TEST(SoundBackEnd, PlaysAnEntryOfAContainer) {
  TTempDir dir;
  TComposedFile built;
  built.Init(-1, kContainerMain, true);
  TMemoryBuffer buffer;
  buffer.Append(Files().ogg.data(), uint32_t(Files().ogg.size()));
  wxFileName code;
  ASSERT_TRUE(built.AddBuffer(buffer, wxFileName("music/tone.ogg"), code, 0));
  ASSERT_TRUE(built.Write(wxFileName(dir.File("game.nar")), "sound"));
  ASSERT_TRUE(TComposedFileManager::InitMainContainer(wxFileName(dir.File("game.nar")), "sound"));

  auto sound = MakeLoopbackSound();
  ASSERT_TRUE(sound->PlaySound(code, 100, 0, false, eMusicVolume, false));
  std::vector<int16_t> left = Channel(Render(*sound, 0.3), 0, kRate / 20);
  EXPECT_GT(Rms(left), 8000);
  EXPECT_NEAR(RisingCrossingsPerSecond(left), 441.0, 12.0);
  wxArrayString lines;
  sound->GetDebugInfo(lines);
  EXPECT_EQ(lines[1], "Sound File: music/tone.ogg");
}

TEST(SoundBackEnd, DefaultDeviceOpensOnTheNullDriver) {
  TLogCapture log;
  TSoundAudiere sound;
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_TRUE(sound.PlaySound(Files().File("short.wav"), 100, 0, false, eSoundVolume, false));
}

// Many short sounds played, stopped and stopped all while another thread
// pumps and renders: no deadlock, no race (ASan and TSan builds).
TEST(SoundBackEnd, PumpThreadEndsStreamsWhileTheMainThreadPlays) {
  auto sound = MakeLoopbackSound();
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<int16_t> chunk(size_t(kChunk) * 2);
    while (!done.load()) {
      sound->GetDevice()->Pump();
      sound->GetDevice()->RenderSamples(chunk.data(), kChunk);
    }
  });
  const wxFileName files[] = {Files().File("short.wav"), Files().File("tone.ogg")};
  for (int i = 0; i < 150; ++i) {
    const wxFileName& file = files[i % 2];
    sound->PlaySound(file, 100, 0, i % 5 == 0, i % 3 == 0 ? kSoundKindBuffered : eSoundVolume, false);
    if (i % 4 == 0) {
      sound->Stop(file);
    }
    sound->IsPlaying(file);
    if (i % 25 == 0) {
      sound->StopAll();
    }
  }
  done.store(true);
  audio.join();
  sound->StopAll();
  wxArrayString lines;
  sound->GetDebugInfo(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "No Loaded Sounds");
}
