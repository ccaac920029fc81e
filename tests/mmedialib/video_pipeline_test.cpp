/*
 * Plays test videos through TVideoState and checks what its threads deliver. The pipeline reports
 * through SDL events and shares its picture and subtitle rings; RunPlayer answers those events on
 * the test's thread and returns what it saw as a TPlayback. The tests then compare pictures, due
 * times, subtitles, queue peaks and log lines with what each file holds. SDL's event queue is
 * shared by successive playbacks, so events are matched to their TVideoState by address and
 * leftovers are drained after each test.
 */
#include "data/signal_slot.h"
#include "mmedialib/video_state.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "video_test_files.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>

#include <SDL.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Answers message 4097 as the sound system does.
class TPausedAnswer : public TSignalSlot {
 public:
  explicit TPausedAnswer(bool paused) : m_paused(paused) {}
  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    // Reset first, so that an id left in the reply is not taken for an answer to a message this
    // class does not handle.
    reply.id = 0;
    if (message.id == eSigSoundIsPaused) {
      reply.id = eSigSoundIsPaused;
      reply.param0 = m_paused ? 1 : 0;
    }
  }

 private:
  // Never changes after construction, so other threads can read it without a lock.
  bool m_paused;
};

// timeStamp counts seconds of the video, while targetClock and shownAt are on the clock of
// TVideoState::Now, so only differences can be compared between the two.
struct TShownPicture {
  double timeStamp;
  // When the pipeline made it due, and when the loop showed it.
  double targetClock;
  double shownAt;
  // The sound clock when the loop showed it.
  double audioClock;
  // The centre pixel as 0xRRGGBB.
  uint32_t colour;
  int32_t width;
  int32_t height;
};

struct TPlayback {
  std::vector<TShownPicture> pictures;
  std::vector<std::string> subtitles;
  int allocations = 0;
  // Stays false when the loop ended by its time limit or by the guard time.
  bool quit = false;
  bool sound = false;
  // The largest queue counters seen while the loop ran.
  int32_t maxVideoPackets = 0;
  int32_t maxSubtitlePackets = 0;
  int64_t maxAudioBytes = 0;
};

// Drives a playback as the player's main thread does: answers allocation
// requests, shows each picture once its target clock has come (reading the
// subtitles queued by then), and ends on the quit event. With showUntil set,
// pictures are taken only before that time and the loop ends then.
TPlayback RunPlayer(TVideoState& state, std::optional<double> showUntil = std::nullopt) {
  TPlayback playback;
  const double start = TVideoState::Now();
  SDL_Event event;
  // A pipeline that hangs ends the loop after the guard time with quit still false, which the
  // tests then report.
  while (TVideoState::Now() - start < kGuardSeconds) {
    if (showUntil && TVideoState::Now() - start >= *showUntil) {
      break;
    }
    // Sampled once per pass, so a short peak between two passes can be missed: the true maximum
    // may be higher, never lower.
    playback.maxVideoPackets = std::max(playback.maxVideoPackets, state.GetVideoQueue().GetCount());
    playback.maxSubtitlePackets = std::max(playback.maxSubtitlePackets, state.GetSubtitleQueue().GetCount());
    playback.maxAudioBytes = std::max(playback.maxAudioBytes, state.GetAudioQueue().GetSize());
    playback.sound = playback.sound || state.HasAudio();
    // The address in data1 names the playback an event belongs to. Events of another playback are
    // dropped here.
    if (!state.WaitEvent(event) || event.user.data1 != &state) {
      continue;
    }
    if (event.type == kVideoQuitEvent) {
      playback.quit = true;
      break;
    }
    if (event.type == kVideoAllocateEvent) {
      int32_t width = 0;
      int32_t height = 0;
      // Counts only successful allocations, so the tests can compare the number with the picture
      // sizes in a file: 1 for a constant size, 2 for the resizing file.
      if (state.AllocatePicture(width, height)) {
        ++playback.allocations;
      }
      continue;
    }
    if (event.type != kVideoRefreshEvent) {
      continue;
    }
    // Done for each refresh, also when no picture is due or the player is meant to block.
    state.ClearRefreshPending();
    // With a time limit no picture is taken at all. The decoded picture is never released, so the
    // pipeline behind it backs up, which is what the queue limit test needs.
    if (showUntil) {
      continue;
    }
    const double now = TVideoState::Now();
    std::optional<TShownPicture> shown;
    state.WithPicture([&](TVideoPicture& picture) {
      // A picture that is not due yet stays in place, and a later refresh event looks at it again.
      if (picture.full && now >= picture.targetClock) {
        // Offset of the first of three bytes of the centre pixel. For 64 x 48 it is (24 * 64 + 32)
        // * 3 = 4704.
        const size_t centre = (size_t(picture.height / 2) * size_t(picture.width) + size_t(picture.width / 2)) * 3;
        const uint32_t colour = (uint32_t(picture.pixels[centre]) << 16) | (uint32_t(picture.pixels[centre + 1]) << 8) |
                                picture.pixels[centre + 2];
        // The sound clock is read right after now, so shownAt and audioClock describe nearly the
        // same moment. Everything needed later is copied, as the pixels must not be used after the
        // release.
        shown = TShownPicture{picture.timeStamp, picture.targetClock, now, state.GetAudioClock(), colour,
                              picture.width,     picture.height};
      }
    });
    if (!shown) {
      continue;
    }
    playback.pictures.push_back(*shown);
    state.SetCurrentPicture(shown->timeStamp, now);
    state.WithSubpictures([&](TVideoSubpicture* ring, int32_t& readIndex, int32_t& count, bool&) {
      // The modulo wraps the walk at the end of the ring. Entries are recorded whatever their own
      // display time, so the list tells that a subtitle arrived, not when it was due.
      for (int32_t i = 0; i < count; ++i) {
        const AVSubtitle* subtitle = ring[(readIndex + i) % TVideoState::kSubpictureCount].subtitle;
        for (unsigned r = 0; r < subtitle->num_rects; ++r) {
          const AVSubtitleRect* rect = subtitle->rects[r];
          // The ASS form goes before plain text. A rectangle with neither is recorded as an empty
          // string, so it still counts.
          playback.subtitles.push_back(rect->ass != nullptr ? rect->ass : rect->text != nullptr ? rect->text : "");
        }
      }
    });
    // Empties the ring, or the next picture would record the same subtitles again. The count is
    // asked anew each round, and the pop happens outside the callback.
    while (true) {
      int32_t count = 0;
      state.WithSubpictures([&](TVideoSubpicture*, int32_t&, int32_t& queued, bool&) { count = queued; });
      if (count == 0) {
        break;
      }
      state.PopSubpicture();
    }
    // Comes last, because the slot may take the next picture from here on.
    state.ReleasePicture();
  }
  return playback;
}

class VideoPipeline : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(StartSdlForVideoTests()) << SDL_GetError();
    // The result is not needed here; the call gets the files ready before any test starts
    // measuring time.
    Files();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void TearDown() override {
    // Events of a finished playback must not reach the next one.
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
  }

  // Starts a playback that the caller owns. Without a source, the file at the path is played. A
  // failed start is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
  // value.
  static std::unique_ptr<TVideoState> Start(const std::string& path, TVideoSettings settings = {},
                                            std::unique_ptr<TVideoByteSource> source = nullptr) {
    auto state = std::make_unique<TVideoState>(path, std::move(source), std::move(settings));
    EXPECT_TRUE(state->Start());
    return state;
  }
};

TEST_F(VideoPipeline, ChoosesStreamsByLanguage) {
  struct TCase {
    const char* name;
    std::string file;
    std::string audioLanguage;
    std::string subtitleLanguage;
    // Stream indices, with -1 for a kind that is not played. An unmatched sound language falls
    // back to the first sound track, but an unmatched subtitle language chooses nothing: Klingon
    // gives {0, 1, -1}.
    TVideoStreamChoice expected;
  };
  // Streams: 0 video, then the audio tracks, then the subtitles.
  const TCase cases[] = {
      {"no languages", Files().main, "", "", {0, 1, -1}},
      {"German", Files().main, "German", "German", {0, 2, 3}},
      {"subtitles only", Files().main, "", "German", {0, 1, 3}},
      {"English", Files().main, "English", "English", {0, 1, -1}},
      {"unknown language", Files().main, "Klingon", "Klingon", {0, 1, -1}},
      {"two German tracks", Files().twoGerman, "German", "", {0, 2, -1}},
      {"no sound", Files().silent, "German", "German", {0, -1, 1}},
  };
  for (const TCase& c : cases) {
    // Carries the choice from whichever thread runs the hook. It is declared before the state and
    // so destroyed after it, which keeps the hook's reference valid.
    std::promise<TVideoStreamChoice> chosen;
    TVideoSettings settings;
    settings.audioLanguage = c.audioLanguage;
    settings.subtitleLanguage = c.subtitleLanguage;
    settings.streamChoiceHook = [&chosen](const TVideoStreamChoice& choice) { chosen.set_value(choice); };
    std::future<TVideoStreamChoice> result = chosen.get_future();
    auto state = Start(c.file, std::move(settings));
    // The bounded wait turns a choice that never comes into a failure instead of a hang.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(int(kGuardSeconds))), std::future_status::ready) << c.name;
    TVideoStreamChoice choice = result.get();
    EXPECT_EQ(choice.video, c.expected.video) << c.name;
    EXPECT_EQ(choice.audio, c.expected.audio) << c.name;
    EXPECT_EQ(choice.subtitle, c.expected.subtitle) << c.name;
    state->Stop();
  }
}

TEST_F(VideoPipeline, ShowsEveryPictureOnTimeToTheLastOne) {
  struct TCase {
    const char* name;
    std::string file;
    std::string language;
    bool sound;
  };
  const TCase cases[] = {
      {"with sound", Files().main, "German", true},
      {"without sound", Files().silent, "German", false},
  };
  for (const TCase& c : cases) {
    TLogCapture log;
    TVideoSettings settings;
    settings.audioLanguage = c.language;
    settings.subtitleLanguage = c.language;
    auto state = Start(c.file, std::move(settings));
    TPlayback playback = RunPlayer(*state);
    state->Stop();
    EXPECT_EQ(playback.sound, c.sound) << c.name;

    EXPECT_TRUE(playback.quit) << c.name;
    EXPECT_TRUE(log.Errors().empty() && log.Warnings().empty()) << c.name;
    EXPECT_EQ(playback.allocations, 1) << c.name;
    // Twenty pictures 0.1 s apart have their last one at 19 * 0.1 = 1.9 s; the range allows two
    // more or fewer. This is an ASSERT because front() and back() need a list that is not empty.
    ASSERT_GE(playback.pictures.size(), 18u) << c.name;
    EXPECT_LE(playback.pictures.size(), 22u) << c.name;
    EXPECT_TRUE(NearColour(playback.pictures.front().colour, kRed)) << c.name;
    EXPECT_TRUE(NearColour(playback.pictures.back().colour, kBlue)) << c.name;
    // The file's last picture is shown before playback ends.
    EXPECT_NEAR(playback.pictures.back().timeStamp, 1.9, 0.001) << c.name;

    // The pictures' due times come from the pipeline alone; when the loop
    // shows them depends on how busy the machine is, so only their order is
    // checked.
    std::vector<double> intervals;
    for (size_t i = 1; i < playback.pictures.size(); ++i) {
      const TShownPicture& previous = playback.pictures[i - 1];
      const TShownPicture& picture = playback.pictures[i];
      intervals.push_back(picture.targetClock - previous.targetClock);
      // Without sound there is no other clock to follow, so due times must be spaced exactly as
      // the time stamps are.
      if (!c.sound) {
        EXPECT_NEAR(picture.targetClock - previous.targetClock, picture.timeStamp - previous.timeStamp, 0.001)
            << c.name << " picture " << i;
      }
      EXPECT_GE(picture.shownAt, picture.targetClock) << c.name;
    }
    // The median is not moved by a few stretched intervals, as a mean would be.
    EXPECT_NEAR(Median(intervals), 0.1, 0.02) << c.name;
    if (c.sound) {
      // With sound the pictures follow the sound clock, so the bound is on
      // the sound played by the time each picture shows, not on the wall
      // clock: a sound thread starved on a busy machine stretches the due
      // times of both alike. A picture pace off by a sixth drifts past this
      // by the last picture.
      for (const TShownPicture& picture : playback.pictures) {
        // A pace off by a sixth is 1.9 / 6, about 0.32 s, away at the last picture, just past this
        // bound.
        EXPECT_NEAR(picture.audioClock, picture.timeStamp, 0.3) << c.name << " picture at " << picture.timeStamp;
      }
    } else {
      EXPECT_NEAR(playback.pictures.back().targetClock - playback.pictures.front().targetClock, 1.9, 0.3) << c.name;
    }
    ASSERT_EQ(playback.subtitles.size(), 1u) << c.name;
    // Override tags and the \N break arrive unconverted. The text is searched for and not compared
    // whole, because other event fields may surround it.
    EXPECT_NE(playback.subtitles[0].find("Hello {\\i1}big{\\i0} world\\Nline two"), std::string::npos)
        << playback.subtitles[0];
  }
}

TEST_F(VideoPipeline, PlaysTheChosenTrackOrSilenceWhenTheGameIsPaused) {
  TTempDir dir;
  const std::string output = dir.File("sound.raw");
  const char* previousDriver = getenv("SDL_AUDIODRIVER");
  // Copied at once, because the setenv calls below may invalidate the pointer from getenv.
  const std::string restoreDriver = previousDriver != nullptr ? previousDriver : "dummy";
  // SDL picks its audio driver when the subsystem starts, so it has to be stopped before the
  // variables can take effect.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "23", 1);
  struct TCase {
    bool paused;
    double crossingsPerSecond;
  };
  // The German track is a tone of 880 Hz, and a tone crosses zero upwards once per period, so the
  // rate tells which track was played.
  for (const TCase c : {TCase{false, 880.0}, TCase{true, 0.0}}) {
    TPausedAnswer receiver(c.paused);
    TVideoSettings settings;
    settings.audioLanguage = "German";
    settings.soundReceiver = &receiver;
    auto state = Start(Files().main, std::move(settings));
    TPlayback playback = RunPlayer(*state);
    state->Stop();
    // Closes the output file, so that it is complete when read below and the next case starts a
    // new one.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    EXPECT_TRUE(playback.quit);

    std::vector<uint8_t> bytes = ReadFile(output);
    std::vector<int16_t> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.data(), samples.size() * 2);
    // More than a second of 16-bit mono samples must exist in the paused case too, so that silence
    // means zeros written and not an empty file.
    ASSERT_GT(samples.size(), 44100u) << "paused " << c.paused;
    auto first = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
    if (c.paused) {
      EXPECT_EQ(first, samples.end());
      continue;
    }
    ASSERT_NE(first, samples.end());
    // base() of the reverse iterator points just past the last sample that is not zero, so the
    // range from first to last leaves out the silence around the tone.
    auto last = std::find_if(samples.rbegin(), samples.rend(), [](int16_t s) { return s != 0; }).base();
    int crossings = 0;
    for (auto it = first + 1; it < last; ++it) {
      // Zero counts as positive, so the samples -5, 0, 5 make one crossing and not two.
      crossings += (*(it - 1) < 0 && *it >= 0) ? 1 : 0;
    }
    const double seconds = double(last - first) / 44100.0;
    EXPECT_NEAR(seconds, 2.0, 0.1);
    EXPECT_NEAR(crossings / seconds, c.crossingsPerSecond, 10.0);
  }
  setenv("SDL_AUDIODRIVER", restoreDriver.c_str(), 1);
}

TEST_F(VideoPipeline, DamagedFilesEndPlaybackWithTheirMessage) {
  struct TCase {
    const char* name;
    std::string file;
    std::string warning;
    std::string error;
  };
  // An empty text means no line of that level. A file that cannot be opened gives a warning, one
  // whose content cannot be decoded or converted an error, and a truncated one ends quietly. The
  // quit event is expected in each case.
  const TCase cases[] = {
      {"random bytes", Files().random, "Could not open video file '" + Files().random + "'", ""},
      {"missing file", Files().dir.File("missing.mkv"),
       "Could not open video file '" + Files().dir.File("missing.mkv") + "'", ""},
      {"truncated", Files().truncated, "", ""},
      {"no decoder", Files().noDecoder, "", Files().noDecoder + ": could not open codecs"},
      {"no conversion", Files().unconvertible, "", "Cannot initialize the conversion context!"},
  };
  for (const TCase& c : cases) {
    TLogCapture log;
    auto state = Start(c.file);
    TPlayback playback = RunPlayer(*state);
    state->Stop();
    EXPECT_TRUE(playback.quit) << c.name;
    EXPECT_EQ(log.Warnings(), c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
        << c.name;
    EXPECT_EQ(log.Errors(), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error}) << c.name;
  }
}

TEST_F(VideoPipeline, TruncatedFileShowsThePicturesItHolds) {
  auto state = Start(Files().truncated);
  TPlayback playback = RunPlayer(*state);
  state->Stop();
  ASSERT_TRUE(playback.quit);
  ASSERT_FALSE(playback.pictures.empty());
  EXPECT_TRUE(NearColour(playback.pictures.front().colour, kRed));
  EXPECT_LT(playback.pictures.size(), 20u);
}

TEST_F(VideoPipeline, NewPictureSizeAsksForANewAllocation) {
  auto state = Start(Files().resizing);
  TPlayback playback = RunPlayer(*state);
  state->Stop();
  EXPECT_TRUE(playback.quit);
  EXPECT_EQ(playback.allocations, 2);
  ASSERT_FALSE(playback.pictures.empty());
  EXPECT_EQ(playback.pictures.front().width, 64);
  EXPECT_EQ(playback.pictures.front().height, 48);
  EXPECT_EQ(playback.pictures.back().width, 32);
  EXPECT_EQ(playback.pictures.back().height, 24);
  EXPECT_TRUE(NearColour(playback.pictures.back().colour, kBlue));
}

TEST_F(VideoPipeline, BlockedPlayerKeepsQueuesWithinLimitsAndStopEndsEveryThread) {
  // Reading pauses once every chosen stream's queue is full enough: with
  // pictures alone at 6 packets, with sound (10 s of it) at 320 KiB of sound.
  struct TCase {
    const char* name;
    std::string file;
    int32_t maxVideoPackets;
    int64_t maxAudioBytes;
  };
  // One packet of 1024 two-byte samples with the queue's own cost. The bounds below let a queue
  // pass its limit by the one packet that crosses it.
  const int64_t audioPacket = 1024 * 2 + TVideoPacketQueue::kPacketOverhead;
  const TCase cases[] = {
      {"pictures only", Files().silent, TVideoState::kMaxQueuePackets + 1, 0},
      {"with sound", Files().long10s, 100, TVideoState::kMaxAudioQueueBytes + audioPacket},
  };
  for (const TCase& c : cases) {
    auto state = Start(c.file);
    TPlayback playback = RunPlayer(*state, 2.0);
    // The blocked pipeline must still be waiting, so that Stop is measured on threads that have
    // not ended by themselves.
    EXPECT_FALSE(playback.quit) << c.name;
    EXPECT_LE(playback.maxVideoPackets, c.maxVideoPackets) << c.name;
    EXPECT_LE(playback.maxAudioBytes, c.maxAudioBytes) << c.name;
    // No language is set, so no subtitle stream is chosen and nothing may reach this queue.
    EXPECT_EQ(playback.maxSubtitlePackets, 0) << c.name;
    const double before = TVideoState::Now();
    state->Stop();
    const double stopSeconds = TVideoState::Now() - before;
    RecordProperty(std::string("stop_ms_") + (c.maxAudioBytes > 0 ? "sound" : "pictures"),
                   std::to_string(int(stopSeconds * 1000.0)));
    EXPECT_TRUE(state->IsAborted());
    // Every thread's wait ends on the abort, the longest sleep being 100 ms,
    // so the abort returns within 200 ms; the bound leaves a loaded machine
    // five times that and still catches a thread that waits on regardless.
    EXPECT_LT(stopSeconds, 1.0) << c.name;
  }
}

// A source that fails with an I/O error after its first bytes.
class TFailingSource : public TVideoByteSource {
 public:
  // The flag is held by reference, so it has to outlive the playback that owns this source.
  TFailingSource(const std::vector<uint8_t>& bytes, int64_t failAt, std::atomic<bool>& failed)
      : m_inner(bytes.data(), bytes.size()), m_failAt(failAt), m_failed(failed) {}
  int64_t Read(uint8_t* buffer, int64_t size) override {
    if (m_position >= m_failAt) {
      // Atomic, because the test's loop polls it while the pipeline may be reading on another
      // thread.
      m_failed = true;
      return -1;
    }
    // Shortens a read that would cross the failing position. With failAt 1000 and position 900, a
    // request for 4096 bytes asks for 100, and the next read fails.
    int64_t got = m_inner.Read(buffer, std::min(size, m_failAt - m_position));
    m_position += got;
    return got;
  }
  // Failure depends on the position alone, so reads work again after a seek to before failAt,
  // while the flag stays set.
  bool Seek(int64_t position) override {
    m_position = position;
    return m_inner.Seek(position);
  }
  int64_t GetSize() override { return m_inner.GetSize(); }

 private:
  TVideoMemorySource m_inner;
  int64_t m_position = 0;
  int64_t m_failAt;
  std::atomic<bool>& m_failed;
};

TEST_F(VideoPipeline, ReadErrorWaitsForTheAbortWithoutQuitEvent) {
  std::atomic<bool> failed{false};
  const std::vector<uint8_t>& bytes = Files().mainBytes;
  // Failing halfway lets the file open and playback begin before the error comes.
  auto state = Start("failing.mkv", {}, std::make_unique<TFailingSource>(bytes, int64_t(bytes.size() / 2), failed));
  const double start = TVideoState::Now();
  bool quit = false;
  SDL_Event event;
  // Keep answering allocations and taking pictures until the source failed.
  while (!failed && TVideoState::Now() - start < kGuardSeconds) {
    if (state->WaitEvent(event) && event.user.data1 == state.get()) {
      quit = quit || event.type == kVideoQuitEvent;
      int32_t width = 0;
      int32_t height = 0;
      if (event.type == kVideoAllocateEvent) {
        state->AllocatePicture(width, height);
      } else if (event.type == kVideoRefreshEvent) {
        state->ClearRefreshPending();
        // Released without waiting for its due time, so that reading reaches the failing half
        // sooner.
        state->ReleasePicture();
      }
    }
  }
  ASSERT_TRUE(failed);
  state->Stop();
  while (SDL_PollEvent(&event) != 0) {
    // A quit event may still be queued after Stop, so the leftovers count too. The state is still
    // alive here, which keeps its address unique.
    quit = quit || (event.user.data1 == state.get() && event.type == kVideoQuitEvent);
  }
  EXPECT_FALSE(quit);
}

}  // namespace
