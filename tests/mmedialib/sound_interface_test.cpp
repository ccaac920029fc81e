/*
 * Checks the rules by which PlaySound accepts, refuses or reuses sounds of each kind, how volumes
 * scale, and how HandleSignal turns messages into the same operations. Music is special because
 * the system remembers a current one, which later play, stop and keep calls are compared with or
 * act on. Effects and speech have no such memory, and buffered sounds can be reused once stopped.
 * The tests read item copies for what a sound became and the logged play requests for what was
 * really started.
 */
#include "mmedialib/sound_interface.h"

#include "support/manual_clock.h"
#include "support/recording_sound.h"

#include <climits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Names come in list order, oldest first, and without the container suffix.
std::vector<std::string> Names(TRecordingSound& sound) {
  std::vector<std::string> names;
  for (const TRecordedSound& recorded : sound.GetSounds()) {
    names.push_back(recorded.name.utf8_string());
  }
  return names;
}

// Returns the single sound a test expects. An ASSERT cannot be used in a function that returns a
// value, so the empty list is handled by returning a default record and not by reading sounds[0].
TRecordedSound Only(TRecordingSound& sound) {
  std::vector<TRecordedSound> sounds = sound.GetSounds();
  EXPECT_EQ(sounds.size(), 1u);
  return sounds.empty() ? TRecordedSound() : sounds[0];
}

}  // namespace

TEST(SoundMusic, SameMusicFromAnotherContainerIsKeptWithFadeAndUntouchedWithout) {
  for (bool fade : {true, false}) {
    SCOPED_TRACE(fade ? "with fade" : "without fade");
    TRecordingSound sound;
    ASSERT_TRUE(sound.PlaySound(wxFileName("music/theme.ogg#o#-01#00002#"), 70, 0, false, eMusicVolume, false));
    // Only the container part differs, so this is the same music and the request is refused. Its
    // volume 40 and balance 10 are dropped with it, and the fade flag decides whether the running
    // music is marked to be kept.
    EXPECT_FALSE(sound.PlaySound(wxFileName("music/theme.ogg#s#003#00007#"), 40, 10, true, eMusicVolume, fade));

    TRecordedSound music = Only(sound);
    EXPECT_EQ(music.fadeState, fade ? kFadeStateKeep : eFadeNo);
    EXPECT_TRUE(music.streamPlaying);
    EXPECT_EQ(music.volume, 70);
    // Music loops whatever the request says.
    EXPECT_TRUE(music.loop);
    // The refused request never got as far as starting a sound, so the log holds just the first.
    EXPECT_EQ(sound.GetPlayRequests().size(), 1u);
  }
}

// PlaySound compares music names with case, so both spellings are listed. Stop ignores case and
// takes the first match, so even the second name, which fits the second item exactly, removes the
// first.
TEST(SoundMusic, CaseMakesNewMusicButStopFindsTheOldestIgnoringCase) {
  for (const char* stopName : {"Music/Theme.ogg", "music/theme.ogg#o#-01#00001#"}) {
    SCOPED_TRACE(stopName);
    TRecordingSound sound;
    ASSERT_TRUE(sound.PlaySound(wxFileName("Music/Theme.ogg"), 100, 0, true, eMusicVolume, false));
    ASSERT_TRUE(sound.PlaySound(wxFileName("music/theme.ogg"), 100, 0, true, eMusicVolume, false));
    EXPECT_EQ(Names(sound), (std::vector<std::string>{"Music/Theme.ogg", "music/theme.ogg"}));

    sound.Stop(wxFileName(stopName));
    EXPECT_EQ(Names(sound), std::vector<std::string>{"music/theme.ogg"});
  }
}

TEST(SoundMusic, FadedMusicChangeMarksOldOutAndNewWaiting) {
  TRecordingSound sound;
  // With the fade flag set this music waits in eFadeIn even though nothing was playing before it.
  ASSERT_TRUE(sound.PlaySound(wxFileName("music/a.ogg"), 100, 0, true, eMusicVolume, true));
  ASSERT_TRUE(sound.PlaySound(wxFileName("music/b.ogg"), 60, -20, false, eMusicVolume, true));
  std::vector<TRecordedSound> sounds = sound.GetSounds();
  ASSERT_EQ(sounds.size(), 2u);
  // The first music never had a fade: it still waits, so it is not marked out.
  EXPECT_EQ(sounds[0].fadeState, eFadeIn);
  EXPECT_EQ(sounds[1].fadeState, eFadeIn);
  EXPECT_FALSE(sounds[1].streamPlaying);
  EXPECT_FLOAT_EQ(sounds[1].streamVolume, 0.0f);

  // StartFade with eFadeNo completes the waiting at once, which puts b, the current music, into a
  // state that the next faded change can mark as going out. The item for a stays listed.
  sound.StartFade(eFadeNo, 0, false);
  ASSERT_TRUE(sound.PlaySound(wxFileName("music/c.ogg"), 100, 0, true, eMusicVolume, true));
  sounds = sound.GetSounds();
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_EQ(sounds[1].fadeState, eFadeOut);
  EXPECT_EQ(sounds[2].fadeState, eFadeIn);
  TPlayRequest request = sound.GetPlayRequests().back();
  EXPECT_TRUE(request.loop);
  EXPECT_TRUE(request.fadeIn);
  EXPECT_FALSE(request.buffered);
}

TEST(SoundMusic, StopMusicEndsTheCurrentMusicAndClearsIt) {
  TManualClock clock;
  TRecordingSound sound;
  const wxFileName theme("music/theme.ogg");

  ASSERT_TRUE(sound.PlaySound(theme, 100, 0, true, eMusicVolume, false));
  sound.StopMusic(false);
  EXPECT_TRUE(sound.GetSounds().empty());
  // This succeeds because StopMusic also forgot the current music. Had it still been current, the
  // same name would have been refused.
  EXPECT_TRUE(sound.PlaySound(theme, 100, 0, true, eMusicVolume, false));

  // With a fade, StopMusic just marks the music, which stays listed until a fade runs. eFadeIn has
  // no fading-out part, so StartFade removes the marked music immediately.
  sound.StopMusic(true);
  EXPECT_EQ(Only(sound).fadeState, eFadeOut);
  sound.StartFade(eFadeIn, 100, false);
  EXPECT_TRUE(sound.GetSounds().empty());
  // Nothing is current any more, so neither stop nor keep acts.
  ASSERT_TRUE(sound.PlaySound(wxFileName("sfx/theme.ogg"), 100, 0, false, eSoundVolume, false));
  sound.StopMusic(false);
  sound.KeepMusic();
  EXPECT_EQ(Only(sound).fadeState, eFadeNo);
}

// Stop removes the item but not the memory of which music is current, unlike StopMusic. To hear
// the same music again, a caller has to use StopMusic first.
TEST(SoundMusic, StopOfTheCurrentMusicLeavesItCurrent) {
  TRecordingSound sound;
  const wxFileName theme("music/theme.ogg");
  ASSERT_TRUE(sound.PlaySound(theme, 100, 0, true, eMusicVolume, false));
  sound.Stop(theme);
  EXPECT_TRUE(sound.GetSounds().empty());
  // Callers rely on this: asking for the same music again plays nothing.
  EXPECT_FALSE(sound.PlaySound(theme, 100, 0, true, eMusicVolume, false));
  EXPECT_TRUE(sound.GetSounds().empty());
}

TEST(SoundMusic, KeepMusicIfCurrentComparesWithCaseWithoutContainer) {
  struct TCase {
    const char* file;
    int32_t fadeState;
  };
  // The container suffix is ignored, but "THEME" is a different name here, although Stop would
  // accept it.
  const TCase cases[] = {
      {"music/theme.ogg#s#002#00009#", kFadeStateKeep},
      {"music/theme.ogg", kFadeStateKeep},
      {"music/THEME.ogg", eFadeNo},
      {"music/other.ogg", eFadeNo},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    TRecordingSound sound;
    ASSERT_TRUE(sound.PlaySound(wxFileName("music/theme.ogg#o#-01#00002#"), 100, 0, true, eMusicVolume, false));
    sound.KeepMusicIfCurrent(wxFileName(c.file));
    EXPECT_EQ(Only(sound).fadeState, c.fadeState);
  }
}

TEST(SoundEffects, EveryEffectRequestMakesASoundAndKind3IsBufferedAndReused) {
  TRecordingSound sound;
  const wxFileName door("sfx/door.wav");
  const wxFileName click("sfx/click.wav");

  // Effects and speech ignore the fade flag and play at once, each request anew.
  ASSERT_TRUE(sound.PlaySound(door, 100, 0, false, eSoundVolume, true));
  ASSERT_TRUE(sound.PlaySound(door, 50, 0, false, eSoundVolume, false));
  std::vector<TRecordedSound> sounds = sound.GetSounds();
  ASSERT_EQ(sounds.size(), 2u);
  // Both items have the same name, so the serial is what tells them apart. It shows below that
  // Stop removed the older one and left the second alone.
  EXPECT_NE(sounds[0].serial, sounds[1].serial);
  EXPECT_TRUE(sounds[0].streamPlaying && sounds[1].streamPlaying);
  EXPECT_EQ(sounds[0].fadeState, eFadeNo);
  sound.Stop(door);
  ASSERT_EQ(sound.GetSounds().size(), 1u);
  EXPECT_EQ(Only(sound).serial, sounds[1].serial);
  sound.StopAll();

  ASSERT_TRUE(sound.PlaySound(click, 80, 0, false, kSoundKindBuffered, false));
  TPlayRequest request = sound.GetPlayRequests().back();
  EXPECT_TRUE(request.buffered);
  EXPECT_FALSE(request.fadeIn);
  EXPECT_EQ(request.kind, kSoundKindBuffered);
  int32_t first = Only(sound).serial;

  // For a buffered sound Stop ends the stream but leaves the item in the list, marked stopped, so
  // that a later request can take it up again.
  sound.Stop(click);
  TRecordedSound stopped = Only(sound);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_FALSE(stopped.streamPlaying);
  EXPECT_FALSE(sound.IsPlaying(click));

  // The same serial proves that the stopped item was reused and no new one made. Its position is
  // back at 0, so it plays from the beginning.
  ASSERT_TRUE(sound.PlaySound(click, 80, 0, false, kSoundKindBuffered, false));
  TRecordedSound reused = Only(sound);
  EXPECT_EQ(reused.serial, first);
  EXPECT_FALSE(reused.stopped);
  EXPECT_TRUE(reused.streamPlaying);
  EXPECT_EQ(reused.position, 0);

  // Playing it again without a stop makes a second item.
  ASSERT_TRUE(sound.PlaySound(click, 80, 0, false, kSoundKindBuffered, false));
  EXPECT_EQ(sound.GetSounds().size(), 2u);
}

TEST(SoundEffects, DisabledSystemPlaysNothingButStillStops) {
  TRecordingSound sound;
  ASSERT_TRUE(sound.PlaySound(wxFileName("sfx/door.wav"), 100, 0, false, eSoundVolume, false));
  sound.SetDisabled(true);
  // The casts give the list a single element type, which the loop needs in order to deduce it.
  for (int32_t kind : {int32_t(eMusicVolume), int32_t(eSoundVolume), int32_t(eSpeechVolume), kSoundKindBuffered}) {
    EXPECT_FALSE(sound.PlaySound(wxFileName("sfx/other.wav"), 100, 0, false, kind, true));
  }
  // The one logged request is the door from before the system was disabled. Stop still works, so a
  // sound that was already playing can be ended.
  EXPECT_EQ(sound.GetPlayRequests().size(), 1u);
  sound.Stop(wxFileName("sfx/door.wav"));
  EXPECT_TRUE(sound.GetSounds().empty());
}

TEST(SoundVolumes, SetVolumesStoresOnlyValidValuesAndAppliesThoseKinds) {
  struct TCase {
    int32_t music, sound, speech;
    std::array<int32_t, 3> stored;
    std::array<int32_t, 3> applied;
    // Effective volumes of music, effect, buffered effect and speech played
    // at volume 80.
    std::array<float, 4> effective;
  };
  // Values outside 0 to 100 leave the stored volume alone and are passed on as -1. In the second
  // row 101 and -5 are refused and speech becomes 80 * 30 / 100 = 24, or 0.24. Both effect kinds
  // follow the sound volume.
  const TCase cases[] = {
      {-1, 50, -1, {100, 50, 100}, {-1, 50, -1}, {0.8f, 0.4f, 0.4f, 0.8f}},
      {101, -5, 30, {100, 100, 30}, {-1, -1, 30}, {0.8f, 0.8f, 0.8f, 0.24f}},
      {0, 100, 100, {0, 100, 100}, {0, 100, 100}, {0.0f, 0.8f, 0.8f, 0.8f}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.music << ", " << c.sound << ", " << c.speech);
    TRecordingSound sound;
    const int32_t kinds[] = {eMusicVolume, eSoundVolume, kSoundKindBuffered, eSpeechVolume};
    for (int32_t kind : kinds) {
      // The sounds are playing before SetVolumes is called, so the test covers changing live
      // sounds. They are listed in the order of kinds, which lets one index serve both arrays
      // below.
      ASSERT_TRUE(sound.PlaySound(wxFileName(wxString::Format("file%d.ogg", kind)), 80, 0, false, kind, false));
    }
    sound.SetVolumes(c.music, c.sound, c.speech);

    EXPECT_EQ(sound.GetMusicVolume(), c.stored[0]);
    EXPECT_EQ(sound.GetSoundVolume(), c.stored[1]);
    EXPECT_EQ(sound.GetSpeechVolume(), c.stored[2]);
    // All three volumes go out in a single call, not one call for each kind.
    ASSERT_EQ(sound.GetApplyVolumesCalls().size(), 1u);
    EXPECT_EQ(sound.GetApplyVolumesCalls()[0], c.applied);
    std::vector<TRecordedSound> sounds = sound.GetSounds();
    ASSERT_EQ(sounds.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(sounds[i].streamVolume, c.effective[i]) << "kind " << kinds[i];
    }
  }
}

TEST(SoundVolumes, ScaleVolumeUsesTheKindsVolumeWithoutOverflow) {
  struct TCase {
    int32_t volume;
    int32_t kind;
    int32_t scaled;
  };
  // Music 100, sound 50, speech 25.
  const TCase cases[] = {
      {80, eMusicVolume, 80},
      {80, eSoundVolume, 40},
      {80, kSoundKindBuffered, 40},
      {80, eSpeechVolume, 20},
      {80, 4, 0},
      {80, -1, 0},
      {INT32_MAX, eMusicVolume, INT32_MAX},
      {INT32_MAX, eSoundVolume, INT32_MAX / 2},
      {INT32_MIN, eMusicVolume, INT32_MIN},
  };
  TRecordingSound sound;
  sound.SetVolumes(100, 50, 25);
  for (const TCase& c : cases) {
    EXPECT_EQ(sound.ScaleVolume(c.volume, c.kind), c.scaled) << c.volume << " kind " << c.kind;
  }
}

TEST(SoundSignals, QueriesAreAnsweredAndUnknownCodesLeftAlone) {
  struct TCase {
    int32_t code;
    const char* file;
    int32_t replyId;
    int32_t replyParam0;
  };
  // The expected 40 and 70 are the volumes set in the loop, and the first row asks with a
  // container suffix the playing line was not given. An unanswered reply has id 0 and param0 -1.
  const TCase cases[] = {
      {eSigSoundIsPlaying, "speech/line1.ogg#s#-01#00003#", eSigSoundIsPlaying, 1},
      {eSigSoundIsPlaying, "speech/other.ogg", eSigSoundIsPlaying, 0},
      {eSigSoundIsPaused, "", eSigSoundIsPaused, 0},
      {eSigSoundIsDisabled, "", eSigSoundIsDisabled, 0},
      {eSigSoundMusicVolume, "", eSigSoundMusicVolume, 40},
      {eSigSoundSpeechVolume, "", eSigSoundSpeechVolume, 70},
      // Commands and codes of other receivers leave the reply unanswered.
      {eSigSoundSetPaused, "", 0, -1},
      {eSigSoundStop, "speech/none.ogg", 0, -1},
      {eSigSoundUpdateFade, "", 0, -1},
      {eSigLoadingProgress, "", 0, -1},
      {4102, "speech/line1.ogg", 0, -1},
      {eSigUpdate, "", 0, -1},
      {eSigDrawLines, "", 0, -1},
      {0, "", 0, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    TRecordingSound sound;
    sound.SetVolumes(40, 60, 70);
    ASSERT_TRUE(sound.PlaySound(wxFileName("speech/line1.ogg"), 100, 0, false, eSpeechVolume, false));
    std::vector<TRecordedSound> before = sound.GetSounds();

    TSignalMessage message(c.code);
    message.fileName = wxFileName(c.file);
    message.param0 = 0;
    TSignalMessage reply;
    // A leftover id shows that HandleSignal resets the reply itself. Otherwise the rows that
    // expect 0 would see 12345.
    reply.id = 12345;
    sound.HandleSignal(message, reply);
    EXPECT_EQ(reply.id, c.replyId);
    EXPECT_EQ(reply.param0, c.replyParam0);
    // SetPaused may touch the streams, so its calls are not compared. The other codes must leave
    // the playing line exactly as it was.
    if (c.code != eSigSoundSetPaused) {
      std::vector<TRecordedSound> after = sound.GetSounds();
      ASSERT_EQ(after.size(), before.size());
      EXPECT_EQ(after[0].calls, before[0].calls);
    }
  }
}

TEST(SoundSignals, CommandsActOnTheSoundSystem) {
  TManualClock clock(5000);
  TRecordingSound sound;
  // Fills one message and returns the reply, so a query can be checked in a single expression.
  // Parameters that a code does not use stay at -1.
  auto send = [&sound](int32_t code, const char* file, int32_t p0 = -1, int32_t p1 = -1, int32_t p2 = -1,
                       int32_t p3 = -1) {
    TSignalMessage message(code);
    message.fileName = wxFileName(file);
    message.param0 = p0;
    message.param1 = p1;
    message.param2 = p2;
    message.param3 = p3;
    TSignalMessage reply;
    sound.HandleSignal(message, reply);
    return reply;
  };

  // Play: volume, balance, loop and kind from the parameters, always with fade.
  send(eSigSoundPlay, "speech/line2.ogg#s#-01#00004#", 70, 0, 0, eSpeechVolume);
  send(eSigSoundPlay, "music/theme.ogg", 90, 5, 0, eMusicVolume);
  std::vector<TPlayRequest> requests = sound.GetPlayRequests();
  ASSERT_EQ(requests.size(), 2u);
  // The request keeps the full name with its container, while the query for the same line below
  // finds it without one.
  EXPECT_EQ(requests[0].file, "speech/line2.ogg#s#-01#00004#");
  EXPECT_EQ(requests[0].volume, 70);
  EXPECT_FALSE(requests[0].loop);
  // The signal asks for a fade, but speech ignores that and plays at once. The music further down
  // does wait for the fade, and it loops although its loop parameter was 0.
  EXPECT_FALSE(requests[0].fadeIn);
  EXPECT_EQ(requests[0].kind, eSpeechVolume);
  EXPECT_EQ(requests[1].balance, 5);
  EXPECT_TRUE(requests[1].loop);
  EXPECT_TRUE(requests[1].fadeIn);
  EXPECT_EQ(send(eSigSoundIsPlaying, "speech/line2.ogg").param0, 1);

  // Pause mutes everything and is answered by 4097.
  send(eSigSoundSetPaused, "", 1);
  EXPECT_EQ(send(eSigSoundIsPaused, "").param0, 1);
  for (const TRecordedSound& recorded : sound.GetSounds()) {
    EXPECT_TRUE(recorded.muted);
  }
  send(eSigSoundSetPaused, "", 0);
  EXPECT_EQ(send(eSigSoundIsPaused, "").param0, 0);
  EXPECT_FALSE(sound.GetSounds()[0].muted);

  // The fade the music waits for is advanced and finished by 4112.
  sound.StartFade(eFadeIn, 1000, false);
  clock.Advance(500);
  send(eSigSoundUpdateFade, "", 0);
  // Half of the 1000 ms fade has passed, so the music stands at half of its own volume of 0.9.
  // Param0 of 1 in the next signal finishes the fade without moving the clock.
  EXPECT_FLOAT_EQ(sound.GetSounds()[1].streamVolume, 0.5f * 0.9f);
  send(eSigSoundUpdateFade, "", 1);
  EXPECT_EQ(sound.GetFadeKind(), eFadeNo);
  EXPECT_FLOAT_EQ(sound.GetSounds()[1].streamVolume, 0.9f);

  send(eSigSoundStop, "SPEECH/LINE2.OGG");
  EXPECT_EQ(Names(sound), std::vector<std::string>{"music/theme.ogg"});

  sound.SetDisabled(true);
  EXPECT_EQ(send(eSigSoundIsDisabled, "").param0, 1);
  // The count below stays at 2, so a play signal obeys the disabled state just as a direct
  // PlaySound does.
  send(eSigSoundPlay, "speech/line3.ogg", 70, 0, 0, eSpeechVolume);
  EXPECT_EQ(sound.GetPlayRequests().size(), 2u);
}
