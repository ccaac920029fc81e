#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/file.h"
#include "data/player_settings.h"
#include "data/signal_slot.h"
#include "harness/recording_renderer.h"
#include "mmedialib/movie_ffmpeg.h"
#include "mmedialib/video_state.h"
#include "mmedialib/video_subtitle_text.h"
#include "platform/game_path.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "video_test_files.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

constexpr TSize kRenderSize{1024, 768};

// One picture the renderer was given.
struct TDrawnFrame {
  double shownAt;
  // Seconds of sound the disk audio driver had written when it came (0
  // without a sound file).
  double soundAt;
  uint64_t hash;
  // The centre pixel, 0xRRGGBB.
  uint32_t colour;
  int32_t width;
  int32_t height;
};

struct TVideoTextureCall {
  int32_t width;
  int32_t height;
  bool fit;
};

// A renderer that keeps the video calls in order and, for each picture, when
// it came, a hash of its pixels and its centre colour. onEndFrame runs on the
// player's thread after each frame with the number of pictures so far.
class TVideoRecordingRenderer : public TRecordingRenderer {
 public:
  TVideoRecordingRenderer() {
    TRect viewport;
    Initialize(kRenderSize, kRenderSize, viewport);
  }

  void CreateVideoTexture(int32_t width, int32_t height, bool fit) override {
    calls.push_back("CreateVideoTexture");
    textures.push_back({width, height, fit});
    m_width = width;
    m_height = height;
  }
  void DeleteVideoTexture() override {
    calls.push_back("DeleteVideoTexture");
    m_width = 0;
    m_height = 0;
  }
  void BeginFrame() override { calls.push_back("BeginFrame"); }
  void EndFrame() override {
    calls.push_back("EndFrame");
    if (onEndFrame) {
      onEndFrame(frames.size());
    }
  }
  void DrawVideoFrame(const uint8_t* rgb) override {
    calls.push_back("DrawVideoFrame");
    const size_t bytes = size_t(m_width) * size_t(m_height) * 3;
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < bytes; ++i) {
      hash = (hash ^ rgb[i]) * 1099511628211ull;
    }
    const size_t centre = (size_t(m_height / 2) * size_t(m_width) + size_t(m_width / 2)) * 3;
    const uint32_t colour =
        bytes == 0 ? 0 : (uint32_t(rgb[centre]) << 16) | (uint32_t(rgb[centre + 1]) << 8) | rgb[centre + 2];
    frames.push_back({TVideoState::Now(), SoundWritten(), hash, colour, m_width, m_height});
  }

  // Seconds of 44.1 kHz mono 16-bit sound in the disk audio driver's file.
  double SoundWritten() const {
    struct stat info {};
    if (soundFile.empty() || stat(soundFile.c_str(), &info) != 0) {
      return 0.0;
    }
    return double(info.st_size) / (44100.0 * 2.0);
  }

  std::vector<std::string> calls;
  std::vector<TVideoTextureCall> textures;
  std::vector<TDrawnFrame> frames;
  std::function<void(size_t)> onEndFrame;
  // The disk audio driver's output, when the test plays sound through it.
  std::string soundFile;

 private:
  int32_t m_width = 0;
  int32_t m_height = 0;
};

struct TPauseMessage {
  double time;
  int32_t paused;
};

// Answers as the sound system does: the music volume and its paused flag,
// which 4098 sets. 4097 also comes from SDL's audio thread.
class TSoundReceiver : public TSignalSlot {
 public:
  explicit TSoundReceiver(int32_t musicVolume) : m_volume(musicVolume) {}

  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    reply.id = 0;
    switch (message.id) {
      case eSigSoundMusicVolume:
        reply.id = eSigSoundMusicVolume;
        reply.param0 = m_volume;
        break;
      case eSigSoundIsPaused:
        reply.id = eSigSoundIsPaused;
        reply.param0 = m_paused ? 1 : 0;
        break;
      case eSigSoundSetPaused: {
        m_paused = message.param0 != 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pauseMessages.push_back({TVideoState::Now(), message.param0});
        break;
      }
      default:
        break;
    }
  }

  void SetPaused(bool paused) { m_paused = paused; }
  std::vector<TPauseMessage> PauseMessages() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pauseMessages;
  }

 private:
  int32_t m_volume;
  std::atomic<bool> m_paused{false};
  std::mutex m_mutex;
  std::vector<TPauseMessage> m_pauseMessages;
};

struct TDrawnText {
  std::string text;
  int32_t x;
  int32_t y;
};

// Records the texts the font manager is asked to draw.
class TFontReceiver : public TSignalSlot {
 public:
  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    reply.id = 0;
    if (message.id == eSigDrawLines) {
      reply.id = eSigDrawLines;
      texts.push_back({std::string(message.text.utf8_str()), message.param0, message.param1});
    }
  }

  std::vector<TDrawnText> texts;
};

const char kSubtitleText[] = "Hello big world\nline two";

void PushKey(SDLKey key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
}

std::vector<uint64_t> Hashes(const std::vector<TDrawnFrame>& frames) {
  std::vector<uint64_t> hashes;
  for (const TDrawnFrame& frame : frames) {
    hashes.push_back(frame.hash);
  }
  return hashes;
}

std::vector<double> Intervals(const std::vector<TDrawnFrame>& frames) {
  std::vector<double> intervals;
  for (size_t i = 1; i < frames.size(); ++i) {
    intervals.push_back(frames[i].shownAt - frames[i - 1].shownAt);
  }
  return intervals;
}

// What a playback leaves behind: the texture gone, one empty frame, no
// receivers.
void ExpectCleanedUp(const TVideoRecordingRenderer& renderer) {
  ASSERT_GE(renderer.calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(renderer.calls.end() - 3, renderer.calls.end()),
            (std::vector<std::string>{"DeleteVideoTexture", "BeginFrame", "EndFrame"}));
  EXPECT_EQ(GetVideoPlayerSettings().soundReceiver, nullptr);
  EXPECT_EQ(GetVideoPlayerSettings().fontReceiver, nullptr);
}

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class VideoPlayer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(StartSdlForVideoTests()) << SDL_GetError();
    Files();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void TearDown() override { SetVideoFocusQuery(nullptr); }

  // Plays as the master control does, with the same language for sound and
  // subtitles; the seconds it took.
  static double Play(const wxFileName& file, TSignalSlot* sound, TSignalSlot* font, int32_t x, int32_t y,
                     const wxString& language, bool scrambled = false) {
    PrepareVideoPlayer();
    const double start = TVideoState::Now();
    EXPECT_TRUE(RunVideoPlayer(file, sound, font, x, y, language, language, scrambled, true, false));
    return TVideoState::Now() - start;
  }
};

TEST_F(VideoPlayer, PlaysPicturesSoundAndSubtitlesThenClearsTheScreen) {
  TTempDir dir;
  const std::string output = dir.File("sound.raw");
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "23", 1);
  TVideoRecordingRenderer renderer;
  renderer.soundFile = output;
  TSoundReceiver sound(50);
  TFontReceiver font;
  const double seconds = Play(wxFileName(Files().main), &sound, &font, -1, -1, "German");
  const double soundSeconds = renderer.SoundWritten();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  // Pictures: red for a second, then blue, one every 100 ms.
  const std::vector<TDrawnFrame>& frames = renderer.frames;
  ASSERT_GE(frames.size(), 18u);
  EXPECT_LE(frames.size(), 22u);
  EXPECT_TRUE(NearColour(frames.front().colour, kRed));
  EXPECT_TRUE(NearColour(frames.back().colour, kBlue));
  EXPECT_NEAR(Median(Intervals(frames)), 0.1, 0.02);
  // The pictures follow the sound clock, so their spread and the length of
  // the playback are bounded in the sound the driver wrote meanwhile, not in
  // wall time: on a busy machine a starved sound thread stretches both alike.
  // A picture pace off by a sixth, or a player that plays on after the end
  // with its sound open, still falls outside. It never ends before the video
  // has played.
  EXPECT_NEAR(frames.back().soundAt - frames.front().soundAt, 1.9, 0.3);
  EXPECT_LT(soundSeconds, 2.5);
  EXPECT_GT(seconds, 1.5);
  ASSERT_EQ(renderer.textures.size(), 1u);
  EXPECT_EQ(renderer.textures[0].width, 64);
  EXPECT_EQ(renderer.textures[0].height, 48);
  EXPECT_TRUE(renderer.textures[0].fit);
  ExpectCleanedUp(renderer);

  // The German subtitle, at the default position of a 1024 x 768 game.
  ASSERT_FALSE(font.texts.empty());
  for (const TDrawnText& text : font.texts) {
    EXPECT_EQ(text.text, kSubtitleText);
    EXPECT_EQ(text.x, 512);
    EXPECT_EQ(text.y, 668);
  }

  // The German track (880 Hz) at music volume 50: half of SDL's mixing
  // volume, so the half-scale sine peaks at a quarter of full scale.
  EXPECT_EQ(GetVideoPlayerSettings().audioMixVolume, 64);
  std::vector<uint8_t> bytes = ReadFile(output);
  std::vector<int16_t> samples(bytes.size() / 2);
  memcpy(samples.data(), bytes.data(), samples.size() * 2);
  auto first = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
  ASSERT_NE(first, samples.end());
  auto last = std::find_if(samples.rbegin(), samples.rend(), [](int16_t s) { return s != 0; }).base();
  int crossings = 0;
  int peak = 0;
  for (auto it = first + 1; it < last; ++it) {
    crossings += (*(it - 1) < 0 && *it >= 0) ? 1 : 0;
    peak = std::max(peak, std::abs(int(*it)));
  }
  const double trackSeconds = double(last - first) / 44100.0;
  EXPECT_NEAR(trackSeconds, 2.0, 0.1);
  EXPECT_NEAR(crossings / trackSeconds, 880.0, 10.0);
  EXPECT_NEAR(peak, 16383 * 64 / 128, 200);
}

TEST_F(VideoPlayer, SpacePausesWithoutDroppingAndTheFocusPausesTheSound) {
  TVideoRecordingRenderer renderer;
  TSoundReceiver sound(100);
  TFontReceiver font;
  bool focused = true;
  std::optional<double> pausedAt;
  bool resumed = false;
  renderer.onEndFrame = [&](size_t frames) {
    if (frames == 3) {
      focused = false;
    } else if (frames == 5) {
      focused = true;
    } else if (frames == 8 && !pausedAt) {
      PushKey(SDLK_SPACE);
      pausedAt = TVideoState::Now();
    }
  };
  // Asked at every refresh, also while paused.
  SetVideoFocusQuery([&] {
    if (pausedAt && !resumed && TVideoState::Now() - *pausedAt >= 1.0) {
      PushKey(SDLK_SPACE);
      resumed = true;
    }
    return focused;
  });
  const double seconds = Play(wxFileName(Files().silent), &sound, &font, -1, 50, "German");

  const std::vector<TDrawnFrame>& frames = renderer.frames;
  EXPECT_TRUE(resumed);
  ASSERT_GE(frames.size(), 18u);
  EXPECT_LE(frames.size(), 20u);
  EXPECT_NEAR(seconds, 3.0, 0.5);
  // One gap holds the pause (less the picture or two decoded before it took
  // hold, which show at their time); the rest keep their 100 ms.
  std::vector<double> intervals = Intervals(frames);
  std::sort(intervals.begin(), intervals.end());
  EXPECT_GT(intervals.back(), 0.75);
  EXPECT_LT(intervals.back(), 1.15);
  EXPECT_LT(intervals[intervals.size() - 2], 0.2);
  EXPECT_NEAR(Median(intervals), 0.1, 0.02);
  EXPECT_NEAR(frames.back().shownAt - frames.front().shownAt, 2.9, 0.3);

  // The sound follows the focus at the refresh after each change.
  const std::vector<TPauseMessage> messages = sound.PauseMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].paused, 1);
  EXPECT_GT(messages[0].time, frames[2].shownAt);
  EXPECT_LT(messages[0].time, frames[3].shownAt);
  EXPECT_EQ(messages[1].paused, 0);
  EXPECT_GT(messages[1].time, frames[4].shownAt);
  EXPECT_LT(messages[1].time, frames[5].shownAt);

  // A position given is used as it is.
  ASSERT_FALSE(font.texts.empty());
  for (const TDrawnText& text : font.texts) {
    EXPECT_EQ(text.text, kSubtitleText);
    EXPECT_EQ(text.x, -1);
    EXPECT_EQ(text.y, 50);
  }
}

TEST_F(VideoPlayer, EscapeEndsPlaybackAtOnceAndCleansUp) {
  TVideoRecordingRenderer renderer;
  TSoundReceiver sound(100);
  TFontReceiver font;
  std::optional<double> firstFrame;
  std::optional<double> escapeAt;
  renderer.onEndFrame = [&](size_t) {
    const double now = TVideoState::Now();
    firstFrame = firstFrame.value_or(now);
    if (!escapeAt && now - *firstFrame >= 0.5) {
      PushKey(SDLK_ESCAPE);
      escapeAt = now;
    }
  };
  // Without a language no subtitle stream is chosen: its cue from 0.2 s on
  // is never drawn.
  Play(wxFileName(Files().main), &sound, &font, -1, -1, "");
  const double returnedAt = TVideoState::Now();

  ASSERT_TRUE(escapeAt.has_value());
  EXPECT_LT(returnedAt - *escapeAt, 0.5);
  EXPECT_LT(renderer.frames.size(), 10u);
  EXPECT_TRUE(font.texts.empty());
  ExpectCleanedUp(renderer);
}

TEST_F(VideoPlayer, AQuitBeforeOrWhileItPlaysEndsTheVideoAndReachesTheCaller) {
  const Uint8 windowEvents = SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY);
  struct TCase {
    const char* name;
    bool before;  // else at the first frame
  };
  for (const TCase& c : {TCase{"waiting before", true}, TCase{"while it plays", false}}) {
    SCOPED_TRACE(c.name);
    TakeVideoPlayerQuit();
    TVideoRecordingRenderer renderer;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    if (c.before) {
      ASSERT_EQ(SDL_PushEvent(&quit), 0);
    } else {
      renderer.onEndFrame = [&](size_t frames) {
        if (frames == 1 && quit.type != SDL_NOEVENT) {
          SDL_PushEvent(&quit);
          quit.type = SDL_NOEVENT;
        }
      };
    }
    Play(wxFileName(Files().main), nullptr, nullptr, -1, -1, "");
    EXPECT_TRUE(TakeVideoPlayerQuit());
    EXPECT_LT(renderer.frames.size(), 10u);
    ExpectCleanedUp(renderer);
    // The event types it ignores while it plays come back as they were.
    EXPECT_EQ(SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY), windowEvents);
  }
}

TEST_F(VideoPlayer, MixVolumeIsTheMusicVolumeScaledTo128) {
  struct TCase {
    int32_t musicVolume;
    int32_t mixVolume;
  };
  const TCase cases[] = {{0, 0}, {1, 1}, {7, 8}, {50, 64}, {99, 126}, {100, 128}};
  for (const TCase& c : cases) {
    TLogCapture log;
    TVideoRecordingRenderer renderer;
    TSoundReceiver sound(c.musicVolume);
    Play(wxFileName(Files().dir.File("missing.mkv")), &sound, nullptr, -1, -1, "");
    EXPECT_EQ(GetVideoPlayerSettings().audioMixVolume, c.mixVolume) << c.musicVolume;
    ExpectCleanedUp(renderer);
  }
}

TEST_F(VideoPlayer, PictureSizeChangeShowsBothSizes) {
  TVideoRecordingRenderer renderer;
  Play(wxFileName(Files().resizing), nullptr, nullptr, -1, -1, "");

  ASSERT_EQ(renderer.textures.size(), 2u);
  EXPECT_EQ(renderer.textures[0].width, 64);
  EXPECT_EQ(renderer.textures[0].height, 48);
  EXPECT_EQ(renderer.textures[1].width, 32);
  EXPECT_EQ(renderer.textures[1].height, 24);
  ASSERT_FALSE(renderer.frames.empty());
  EXPECT_EQ(renderer.frames.front().width, 64);
  EXPECT_TRUE(NearColour(renderer.frames.front().colour, kRed));
  EXPECT_EQ(renderer.frames.back().width, 32);
  EXPECT_TRUE(NearColour(renderer.frames.back().colour, kBlue));
}

TEST_F(VideoPlayer, LateRendererDropsPicturesAndEndsWithTheVideo) {
  TVideoRecordingRenderer renderer;
  renderer.onEndFrame = [](size_t) { SDL_Delay(600); };
  const double seconds = Play(wxFileName(Files().main), nullptr, nullptr, -1, -1, "");

  ASSERT_FALSE(renderer.frames.empty());
  EXPECT_LE(renderer.frames.size(), 6u);
  EXPECT_TRUE(NearColour(renderer.frames.front().colour, kRed));
  // Ends with the video: its 2 s, the last late picture, and room for a busy
  // machine; showing all 20 pictures late would take 12 s.
  EXPECT_LT(seconds, 2.0 + 0.6 + 1.5);
}

// However late a busy machine shows it, a video's first picture is shown;
// later ones are dropped once they are more than half a second past the time
// the next one is due.
TEST(VideoPictureDrop, TheFirstPictureIsShownHoweverLate) {
  struct TCase {
    double now;
    double nextDue;
    bool shownBefore;
    bool dropped;
  };
  const TCase cases[] = {
      {10.0, 1.0, false, false},
      {1.4, 1.0, true, false},
      {1.6, 1.0, true, true},
      {10.0, 1.0, true, true},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsPictureDropped(c.now, c.nextDue, c.shownBefore), c.dropped)
        << c.now << " " << c.nextDue << " " << c.shownBefore;
  }
}

// A short video of six colours, its numbered copy with the scrambled start
// (read-only and dated an hour back) and a packed game that holds it.
struct TGameVideos {
  TTempDir dir;
  std::string plain = dir.File("film.mkv");
  std::string numbered = dir.File("film.qv000");
  std::string game = dir.File("game.nar");
  wxFileName entryCode;

  TGameVideos() {
    TVideoDescription description;
    description.frames = 6;
    description.paint = SolidColourPainter([](int32_t frame) {
      const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
      return colours[frame % 6];
    });
    const std::vector<uint8_t> bytes = EncodeVideo(description);
    WriteFile(plain, bytes);
    WriteFile(numbered, bytes);
    EXPECT_TRUE(ScrambleFileStart(wxFileName(numbered), kDefaultVideoPassword));
    chmod(numbered.c_str(), 0444);
    std::filesystem::last_write_time(numbered, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

    TComposedFile container;
    container.Init(-1, kContainerMain, true);
    EXPECT_TRUE(container.AddFile(wxFileName(plain), entryCode, 0, false));
    EXPECT_TRUE(container.Write(wxFileName(game), kDefaultPackedGamePassword));
    EXPECT_TRUE(TComposedFileManager::InitMainContainer(wxFileName(game), kDefaultPackedGamePassword));
    TComposedFileManager::InitContainers(kDefaultPackedGamePassword, 0, wxFileName(), 0, wxFileName(), 0, wxFileName(),
                                         0, wxFileName(), 1, wxFileName(dir.File("film")));
  }
};

TEST_F(VideoPlayer, GameVideosAreReadInPlaceAndNeverWritten) {
  TGameVideos videos;
  const std::vector<uint8_t> numberedBefore = ReadFile(videos.numbered);
  const int64_t modifiedBefore = GetFileModificationTime(wxFileName(videos.numbered));
  // Temporary files would land here.
  TTempDir temporary;
  const char* previousTemporary = getenv("TMPDIR");
  const std::string restoreTemporary = previousTemporary != nullptr ? previousTemporary : "";
  setenv("TMPDIR", temporary.Path().c_str(), 1);
  const std::string privateTemporary = std::string(MakeTempFileName("probe", "vid").GetPath().utf8_str());
  const std::vector<std::string> privateBefore = FilesIn(privateTemporary);

  struct TCase {
    const char* name;
    wxFileName file;
    bool scrambled;
  };
  const TCase cases[] = {
      {"plain file", wxFileName(videos.plain), false},
      {"scrambled numbered file", wxFileName("film.mkv#m#000#00000#"), true},
      {"container entry", videos.entryCode, false},
  };
  std::vector<uint64_t> plainHashes;
  for (const TCase& c : cases) {
    TLogCapture log;
    TVideoRecordingRenderer renderer;
    Play(c.file, nullptr, nullptr, -1, -1, "", c.scrambled);
    EXPECT_TRUE(log.Errors().empty() && log.Warnings().empty()) << c.name;
    ASSERT_GE(renderer.frames.size(), 5u) << c.name;
    if (plainHashes.empty()) {
      plainHashes = Hashes(renderer.frames);
    } else {
      EXPECT_EQ(Hashes(renderer.frames), plainHashes) << c.name;
    }
  }

  EXPECT_EQ(ReadFile(videos.numbered), numberedBefore);
  EXPECT_EQ(GetFileModificationTime(wxFileName(videos.numbered)), modifiedBefore);
  // Nothing but the process's own temporary directory, which holds what it
  // held before.
  std::vector<std::string> inTemporary = FilesIn(temporary.Path());
  std::erase(inTemporary, std::filesystem::path(privateTemporary).filename().string());
  EXPECT_TRUE(inTemporary.empty());
  EXPECT_EQ(FilesIn(privateTemporary), privateBefore);
  if (previousTemporary != nullptr) {
    setenv("TMPDIR", restoreTemporary.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

// Games made on systems whose file names ignore case name their numbered
// video files in any case: the file on the disk is found as every game file
// is, scrambled or not.
TEST_F(VideoPlayer, NumberedVideoFilesAreFoundInAnotherLetterCase) {
  TGameVideos videos;
  const std::vector<uint8_t> plain = ReadFile(videos.plain);
  const std::string onDisk = videos.dir.File("FILM.QV000");
  std::filesystem::rename(videos.numbered, onDisk);
  chmod(onDisk.c_str(), 0644);
  SetGameDirectory(wxString::FromUTF8(videos.dir.Path().c_str()));
  std::vector<uint64_t> plainHashes;
  {
    TVideoRecordingRenderer renderer;
    Play(wxFileName(videos.plain), nullptr, nullptr, -1, -1, "");
    plainHashes = Hashes(renderer.frames);
  }
  for (const bool scrambled : {true, false}) {
    SCOPED_TRACE(scrambled ? "scrambled" : "plain");
    WriteFile(onDisk, plain);
    if (scrambled) {
      ASSERT_TRUE(ScrambleFileStart(wxFileName(onDisk), kDefaultVideoPassword));
    }
    TLogCapture log;
    TVideoRecordingRenderer renderer;
    Play(wxFileName("film.mkv#m#000#00000#"), nullptr, nullptr, -1, -1, "", scrambled);
    EXPECT_TRUE(log.Errors().empty() && log.Warnings().empty());
    ASSERT_GE(renderer.frames.size(), 5u);
    EXPECT_EQ(Hashes(renderer.frames), plainHashes);
  }
  SetGameDirectory(wxString());
}

TEST(VideoSubtitleText, ConvertsBothEventFormsAndDropsOverrides) {
  struct TCase {
    const char* name;
    const char* ass;
    bool shown;
    const char* text;
  };
  const TCase cases[] = {
      {"decoder form", "0,0,Default,,0,0,0,,Hello {\\i1}big{\\i0} world\\Nline two", true, kSubtitleText},
      {"file form", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi\\nthere", true, "Hi\nthere"},
      {"two file lines", "Dialogue: 0,a,b,c,d,e,f,g,,One\r\nDialogue: 0,a,b,c,d,e,f,g,,Two\r\n", true, "One\nTwo"},
      {"commas in the text", "0,0,Default,,0,0,0,,a, b, c", true, "a, b, c"},
      {"too few decoder fields", "0,0,Default,,0,0,0", false, ""},
      {"too few file fields", "Dialogue: 0,1,2,3,4,5,6,7,text", false, ""},
      {"two tags on one line", "Dialogue: 0,a,b,c,d,e,f,g,,x Dialogue: 0,a,b,c,d,e,f,g,,y", true,
       "x Dialogue: 0,a,b,c,d,e,f,g,,y"},
      {"one short line hides all", "Dialogue: 0,a,b,c,d,e,f,g,,One\nDialogue: 0,a,b,text", false, ""},
      {"nested braces", "0,0,D,,0,0,0,,a{b{c}d}e", true, "ae"},
      {"stray closing brace", "0,0,D,,0,0,0,,a}b", true, "ab"},
      {"unclosed brace", "0,0,D,,0,0,0,,a{b", true, "a"},
      {"hard space", "0,0,D,,0,0,0,,a\\hb", true, "a b"},
      {"other escapes", "0,0,D,,0,0,0,,a\\ib\\\\c\\", true, "abc"},
      {"trailing breaks", "0,0,D,,0,0,0,,x\\N\r\n", true, "x"},
      {"empty text", "0,0,D,,0,0,0,,{\\an8}", true, ""},
      {"UTF-8",
       "0,0,D,,0,0,0,,Gr\xc3\xbc\xc3\x9f"
       "e",
       true,
       "Gr\xc3\xbc\xc3\x9f"
       "e"},
  };
  for (const TCase& c : cases) {
    std::string text = "left over";
    EXPECT_EQ(ConvertAssSubtitle(c.ass, text), c.shown) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

}  // namespace
