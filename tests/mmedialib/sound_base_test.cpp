/*
 * Plays sounds through a TRecordingSound, which logs the stream calls of each item, and compares
 * copies of its item list taken by GetSounds before and after an operation. The tests cover how
 * file operations pick an item, how pausing, stopping and ending streams differ, and what the
 * debug listing prints. PlaySound adds the items, so it comes before the operation under test. The
 * last test ends streams from a second thread while the main thread keeps changing the same list.
 */
#include "mmedialib/sound_base.h"

#include "support/manual_clock.h"
#include "support/recording_sound.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

const wxFileName kDoor("sfx/door.wav");
const wxFileName kClick("sfx/click.wav");

}  // namespace

// Two items share one file, and the operations name it in another case and with a container
// suffix, so a match on the exact name would find neither. The second item must keep just the
// calls from its own start.
TEST(SoundList, FileOperationsActOnTheFirstUnstoppedSoundIgnoringCase) {
  TRecordingSound sound;
  ASSERT_TRUE(sound.PlaySound(kDoor, 100, 0, false, eSoundVolume, false));
  ASSERT_TRUE(sound.PlaySound(kDoor, 100, 0, false, eSoundVolume, false));
  const wxFileName other("SFX/Door.wav#o#-01#00002#");
  sound.SetVolume(other, 30, -50, eSoundVolume);
  sound.SetPosition(other, 1234);
  sound.SoundHook(other);
  sound.KeepSound(other);

  std::vector<TRecordedSound> sounds = sound.GetSounds();
  ASSERT_EQ(sounds.size(), 2u);
  // PlaySound logs "position 0" and "play", then SetVolume, SetPosition and SoundHook add one
  // entry each. KeepSound touches no stream and shows up in fadeState alone. Volume 30 with the
  // effect volume at 100 gives 0.3.
  EXPECT_EQ(sounds[0].calls, (std::vector<std::string>{"position 0", "play", "volume", "position 1234", "hook"}));
  EXPECT_FLOAT_EQ(sounds[0].streamVolume, 0.3f);
  EXPECT_EQ(sounds[0].fadeState, kFadeStateKeep);
  EXPECT_EQ(sounds[1].calls, (std::vector<std::string>{"position 0", "play"}));
  EXPECT_TRUE(sound.IsSeekable(other));

  // A file with no sound answers false and changes nothing.
  const wxFileName missing("sfx/missing.wav");
  sound.SetVolume(missing, 30, 0, eSoundVolume);
  sound.SetPosition(missing, 5);
  sound.SoundHook(missing);
  sound.KeepSound(missing);
  sound.FadeOutSound(missing);
  sound.Stop(missing);
  EXPECT_FALSE(sound.IsSeekable(missing));
  EXPECT_FALSE(sound.IsPlaying(missing));
  std::vector<TRecordedSound> after = sound.GetSounds();
  ASSERT_EQ(after.size(), 2u);
  // The earlier copy in sounds is the baseline here, so even one extra stream call caused by the
  // missing file would fail.
  EXPECT_EQ(after[0].calls, sounds[0].calls);
  EXPECT_EQ(after[1].calls, sounds[1].calls);
}

TEST(SoundList, FadeOutSoundMarksOnlySoundsOutsideAFade) {
  struct TCase {
    int32_t before;
    int32_t after;
  };
  const TCase cases[] = {
      {eFadeNo, eFadeOut}, {eFadeIn, eFadeIn}, {eFadeOut, eFadeOut}, {kFadeStateKeep, kFadeStateKeep}};
  for (const TCase& c : cases) {
    TRecordingSound sound;
    ASSERT_TRUE(sound.PlaySound(kDoor, 100, 0, false, eSoundVolume, false));
    // PlaySound ignores the fade flag for effects, so a waiting effect has to be made through Play
    // itself. StopAll goes first, which leaves the new item at index 0, where the check below
    // looks.
    if (c.before == eFadeIn) {
      sound.StopAll();
      ASSERT_TRUE(sound.Play(kDoor, 100, 0, false, false, true, eSoundVolume));
    } else if (c.before == eFadeOut) {
      sound.FadeOutSound(kDoor);
    } else if (c.before == kFadeStateKeep) {
      sound.KeepSound(kDoor);
    }
    // For the eFadeOut case this is the second call in a row, so it also checks that marking a
    // sound twice changes nothing.
    sound.FadeOutSound(kDoor);
    EXPECT_EQ(sound.GetSounds()[0].fadeState, c.after) << "from state " << c.before;
  }
}

TEST(SoundList, IsPlayingIsFalseForPausedStoppedAndEndedSounds) {
  TRecordingSound sound;
  ASSERT_TRUE(sound.PlaySound(kDoor, 100, 0, true, eSoundVolume, false));
  ASSERT_TRUE(sound.PlaySound(kClick, 100, 0, false, kSoundKindBuffered, false));
  EXPECT_TRUE(sound.IsPlaying(kDoor));
  EXPECT_TRUE(sound.IsPlaying(kClick));

  // Muted by the paused system still counts as playing.
  sound.SetPaused(true);
  EXPECT_TRUE(sound.IsPlaying(kDoor));
  sound.SetPaused(false);

  // PauseAll pauses each sound, and then IsPlaying turns false. SetPaused above mutes the system
  // and leaves the sounds counted as playing.
  sound.PauseAll();
  EXPECT_FALSE(sound.IsPlaying(kDoor));
  EXPECT_FALSE(sound.IsPlaying(kClick));
  sound.ResumeAll();
  EXPECT_TRUE(sound.IsPlaying(kDoor));

  // A stopped buffered sound stays in the list, so the false answer must come from its stopped
  // flag and not from a failed search.
  sound.Stop(kClick);
  EXPECT_FALSE(sound.IsPlaying(kClick));
}

TEST(SoundList, EndedStreamsGoUnlessBuffered) {
  TRecordingSound sound;
  ASSERT_TRUE(sound.PlaySound(kDoor, 100, 0, false, eSoundVolume, false));
  ASSERT_TRUE(sound.PlaySound(kClick, 100, 0, false, kSoundKindBuffered, false));
  // Streams are ended by listed name, without a container. The third call names none and returns
  // false because both streams have already ended.
  EXPECT_TRUE(sound.EndStream("sfx/door.wav"));
  EXPECT_TRUE(sound.EndStream("sfx/click.wav"));
  EXPECT_FALSE(sound.EndStream());

  // The ended buffered sound stays listed and unstopped, so it is found but
  // does not play, and the next request makes a new item.
  std::vector<TRecordedSound> sounds = sound.GetSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].name, "sfx/click.wav");
  EXPECT_FALSE(sounds[0].stopped);
  EXPECT_FALSE(sound.IsPlaying(kClick));
  ASSERT_TRUE(sound.PlaySound(kClick, 100, 0, false, kSoundKindBuffered, false));
  EXPECT_EQ(sound.GetSounds().size(), 2u);
}

TEST(SoundList, ResumeAllRestartsPausedSoundsButNotStoppedBufferedOnes) {
  TRecordingSound sound;
  ASSERT_TRUE(sound.PlaySound(kDoor, 100, 0, true, eSoundVolume, false));
  ASSERT_TRUE(sound.PlaySound(kClick, 100, 0, false, kSoundKindBuffered, false));
  sound.PauseAll();
  sound.Stop(kClick);
  sound.SetPaused(true);
  std::vector<TRecordedSound> before = sound.GetSounds();
  // Stop after PauseAll leaves the pause flag set, so the click is paused and stopped at once.
  // That is the state in which ResumeAll could wrongly restart it.
  EXPECT_TRUE(before[0].paused && before[1].paused);

  sound.ResumeAll();
  std::vector<TRecordedSound> after = sound.GetSounds();
  ASSERT_EQ(after.size(), 2u);
  // While paused the door is muted before it plays again.
  EXPECT_FALSE(after[0].paused);
  EXPECT_TRUE(after[0].streamPlaying);
  EXPECT_TRUE(after[0].muted);
  // Only the last two calls matter. With "play" before "mute" the door would be heard for a moment
  // although the system is paused.
  std::vector<std::string> doorTail(after[0].calls.end() - 2, after[0].calls.end());
  EXPECT_EQ(doorTail, (std::vector<std::string>{"mute", "play"}));
  // The stopped click loses its pause flag and stays silent.
  EXPECT_FALSE(after[1].paused);
  EXPECT_TRUE(after[1].stopped);
  EXPECT_FALSE(after[1].streamPlaying);
  // An equal number of calls shows that the click's stream was not touched at all, not even muted.
  EXPECT_EQ(after[1].calls.size(), before[1].calls.size());
}

TEST(SoundList, DebugInfoListsEverySoundInOrder) {
  TRecordingSound sound;
  EXPECT_EQ(sound.GetDebugLines(), std::vector<std::string>{"No Loaded Sounds"});
  // A running fade adds no line while the list is empty. FinishFade then clears it, because a fade
  // still in progress would put its own line at the top of the next listing.
  sound.StartFade(eFadeOut, 1000, false);
  EXPECT_EQ(sound.GetDebugLines(), std::vector<std::string>{"No Loaded Sounds"});
  sound.FinishFade();

  // The listing shows scaled volumes. With effects at 50 the click gives 50 * 50 / 100 = 25 and
  // the door 100 * 50 / 100 = 50, while -1 leaves music at 100 and the theme at 80.
  sound.SetVolumes(-1, 50, -1);
  ASSERT_TRUE(sound.PlaySound(wxFileName("music/theme.ogg#o#-01#00002#"), 80, -30, true, eMusicVolume, false));
  sound.KeepMusic();
  ASSERT_TRUE(sound.PlaySound(kClick, 50, 100, false, kSoundKindBuffered, false));
  // The door is played after PauseAll, so it is the one item listed as not paused.
  sound.PauseAll();
  sound.Stop(kClick);
  ASSERT_TRUE(sound.PlaySound(kDoor, 100, 0, false, eSoundVolume, false));
  sound.FadeOutSound(kDoor);
  EXPECT_EQ(sound.GetDebugLines(), (std::vector<std::string>{
                                       "Loaded Sounds:",
                                       "Sound File: music/theme.ogg",
                                       "Volume: 80, Balance: -30",
                                       "Paused: True, Streamed: True, Stopped: False",
                                       "Sound Fade: Keep",
                                       "",
                                       "Sound File: sfx/click.wav",
                                       "Volume: 25, Balance: 100",
                                       "Paused: True, Streamed: False, Stopped: True",
                                       "Sound Fade: No Fade",
                                       "",
                                       "Sound File: sfx/door.wav",
                                       "Volume: 50, Balance: 0",
                                       "Paused: False, Streamed: True, Stopped: False",
                                       "Sound Fade: Fade Out",
                                       "",
                                   }));

  sound.StartFade(eFadeInAndOut, 1000, false);
  wxArrayString lines;
  lines.Add("kept");
  // GetDebugInfo appends to the array it is given, so the line already there must stay first.
  sound.GetDebugInfo(lines);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "kept");
  EXPECT_EQ(lines[1], "Current Sound Fade: Fade InAndOut");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Loaded Sounds:");
}

TEST(SoundFadeNames, EveryKindAndStateHasItsListingName) {
  const std::pair<int32_t, const char*> names[] = {
      {eFadeNo, "No Fade"},
      {eFadeIn, "Fade In"},
      {eFadeOut, "Fade Out"},
      {eFadeInAndOut, "Fade InAndOut"},
      {eFadeToNew, "Fade To New"},
      {kFadeStateKeep, "Keep"},
      {5, ""},
      {-1, ""},
  };
  for (const auto& [value, name] : names) {
    EXPECT_EQ(GetSoundFadeName(value), name) << value;
  }
}

// Ends of streams arrive on the audio thread while the main thread plays,
// fades and stops; the lock keeps every item whole. Run under ASan and TSan.
TEST(SoundThreads, StreamsEndingOnAnotherThreadDoNotRaceTheMainThread) {
  // The clock is not passed to the sound, yet UpdateFade follows it. Declared first, it is also
  // destroyed last.
  TManualClock clock;
  TRecordingSound sound;
  std::atomic<bool> done{false};
  std::atomic<int> ended{0};
  std::thread audio([&] {
    while (!done.load()) {
      if (sound.EndStream()) {
        ended.fetch_add(1);
      }
      std::this_thread::yield();
    }
  });

  const wxFileName files[] = {wxFileName("music/a.ogg"), wxFileName("music/b.ogg#o#-01#00001#"), kDoor, kClick,
                              wxFileName("speech/line.ogg")};
  const int32_t kinds[] = {eMusicVolume, eMusicVolume, eSoundVolume, kSoundKindBuffered, eSpeechVolume};
  // The different periods shift against each other, so the calls meet in many combinations. A fade
  // of 20 ms gets seven steps of 3 ms, 21 ms in all, before the next StartFade, so it can run out
  // by time as well as by the finish flag.
  for (int i = 0; i < 3000; ++i) {
    int n = i % 5;
    sound.PlaySound(files[n], 100, 0, i % 2 == 0, kinds[n], i % 3 == 0);
    if (i % 7 == 0) {
      sound.StartFade(i % 5, 20, i % 2 == 0);
    }
    clock.Advance(3);
    sound.UpdateFade(i % 11 == 0);
    sound.IsPlaying(files[(n + 2) % 5]);
    sound.SetVolume(files[(n + 1) % 5], 60, 10, kinds[(n + 1) % 5]);
    if (i % 13 == 0) {
      sound.Stop(files[(n + 3) % 5]);
    }
    if (i % 17 == 0) {
      sound.SetPaused(i % 2 == 0);
      // i % 101 stays within the valid range 0 to 100, and -1 leaves the effect volume as it is.
      sound.SetVolumes(i % 101, -1, 50);
    }
    if (i % 19 == 0) {
      sound.PauseAll();
      sound.ResumeAll();
    }
    if (i % 29 == 0) {
      sound.StopMusic(i % 2 == 0);
    }
    if (i % 31 == 0) {
      wxArrayString lines;
      sound.GetDebugInfo(lines);
    }
    if (i % 53 == 0) {
      sound.StopAll();
    }
  }
  // Make sure the audio thread has ended at least one stream before it stops:
  // one more stream for it, waited for without a clock.
  sound.PlaySound(kDoor, 100, 0, false, eSoundVolume, false);
  while (ended.load() == 0) {
    std::this_thread::yield();
  }
  // The flag must be set before join, or the audio loop would never end. After join the checks
  // below run with no other thread changing the list.
  done.store(true);
  audio.join();

  sound.FinishFade();
  for (const TRecordedSound& recorded : sound.GetSounds()) {
    EXPECT_TRUE(recorded.fadeState == eFadeNo) << recorded.name;
  }
  // StopAll has to empty the list of buffered sounds too, which Stop would leave listed as
  // stopped.
  sound.StopAll();
  EXPECT_TRUE(sound.GetSounds().empty());
}
