/*
 * Steps fades through time by hand and checks the volume, state and presence of each sound at
 * chosen moments. The usual path is to play old and new music so that they are marked for the
 * fade, call StartFade, set the manual clock to an absolute time and let UpdateFade work out the
 * volumes from it. Results are read from copies of the item list, so they have to be fetched again
 * after each step.
 */
#include "mmedialib/sound_base.h"
#include "support/manual_clock.h"
#include "support/recording_sound.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The container suffix is dropped when the sound is listed, so the tests look this one up as
// "music/old.ogg".
const wxFileName kOldMusic("music/old.ogg#o#-01#00001#");
const wxFileName kNewMusic("music/new.ogg");
// A start far from zero matters: a fade that measured time from 0 and not from StartFade would be
// over at its first update.
const int64_t kStart = 1000000;

// Returns a copy of the first item with exactly this name, or nullopt. Some callers dereference
// the result directly, so they must be sure the sound is listed at that point.
std::optional<TRecordedSound> FindRecorded(TRecordingSound& sound, const wxString& name) {
  for (const TRecordedSound& recorded : sound.GetSounds()) {
    if (recorded.name == name) {
      return recorded;
    }
  }
  return std::nullopt;
}

// Old music playing and marked to fade out (state 2), new music waiting for
// the fade (state 1), both at full volume.
void PlayOldThenNewWithFade(TRecordingSound& sound) {
  ASSERT_TRUE(sound.PlaySound(kOldMusic, 100, 0, true, eMusicVolume, false));
  // The true flag marks the music already playing to fade out and holds this one back, so the
  // order of the two calls matters. A failed ASSERT here leaves this helper but not the test that
  // called it.
  ASSERT_TRUE(sound.PlaySound(kNewMusic, 100, 0, true, eMusicVolume, true));
}

}  // namespace

TEST(SoundFade, EveryKindMovesVolumesListAndKindOverTime) {
  // Fades over d = 1000 ms; for eFadeInAndOut each half is 500 ms.
  struct TStep {
    int32_t kind;
    // Milliseconds since StartFade, not since the previous row.
    int64_t t;
    bool oldListed;
    float oldVolume;
    bool newPlaying;
    float newVolume;
    int32_t newState;
    int32_t fadeKind;
  };
  // At 250 ms the first half of eFadeInAndOut leaves the old music at 1 - 250 / 500 = 0.5, and at
  // 750 ms the new one has (750 - 500) / 500 = 0.5. The oldVolume of a row whose old music is no
  // longer listed is not compared.
  const TStep steps[] = {
      {eFadeNo, 0, false, 0, true, 1.0f, eFadeNo, eFadeNo},
      {eFadeNo, 500, false, 0, true, 1.0f, eFadeNo, eFadeNo},
      {eFadeNo, 1000, false, 0, true, 1.0f, eFadeNo, eFadeNo},
      {eFadeNo, 1500, false, 0, true, 1.0f, eFadeNo, eFadeNo},

      {eFadeIn, 0, false, 0, true, 0.0f, eFadeIn, eFadeIn},
      {eFadeIn, 500, false, 0, true, 0.5f, eFadeIn, eFadeIn},
      {eFadeIn, 1000, false, 0, true, 1.0f, eFadeNo, eFadeNo},
      {eFadeIn, 1500, false, 0, true, 1.0f, eFadeNo, eFadeNo},

      {eFadeOut, 0, true, 1.0f, false, 0.0f, eFadeIn, eFadeOut},
      {eFadeOut, 500, true, 0.5f, false, 0.0f, eFadeIn, eFadeOut},
      {eFadeOut, 1000, false, 0, true, 1.0f, eFadeNo, eFadeNo},
      {eFadeOut, 1500, false, 0, true, 1.0f, eFadeNo, eFadeNo},

      {eFadeInAndOut, 0, true, 1.0f, false, 0.0f, eFadeIn, eFadeInAndOut},
      {eFadeInAndOut, 250, true, 0.5f, false, 0.0f, eFadeIn, eFadeInAndOut},
      {eFadeInAndOut, 500, false, 0, true, 0.0f, eFadeIn, eFadeIn},
      {eFadeInAndOut, 750, false, 0, true, 0.5f, eFadeIn, eFadeIn},
      {eFadeInAndOut, 1000, false, 0, true, 1.0f, eFadeNo, eFadeNo},
      {eFadeInAndOut, 1500, false, 0, true, 1.0f, eFadeNo, eFadeNo},

      {eFadeToNew, 0, true, 1.0f, true, 0.0f, eFadeIn, eFadeToNew},
      {eFadeToNew, 500, true, 0.5f, true, 0.5f, eFadeIn, eFadeToNew},
      {eFadeToNew, 1000, false, 0, true, 1.0f, eFadeNo, eFadeNo},
      {eFadeToNew, 1500, false, 0, true, 1.0f, eFadeNo, eFadeNo},
  };

  TManualClock clock(kStart);
  std::unique_ptr<TRecordingSound> sound;
  int32_t currentKind = -1;
  for (const TStep& step : steps) {
    SCOPED_TRACE(testing::Message() << "kind " << step.kind << " at t = " << step.t);
    // Rows of one kind share a sound, so they must stay together and in rising time. The initial
    // -1 matches no kind, which makes the first row build its sound. The clock goes back before
    // StartFade, which takes its start time from it.
    if (step.kind != currentKind) {
      currentKind = step.kind;
      clock.Set(kStart);
      sound = std::make_unique<TRecordingSound>();
      PlayOldThenNewWithFade(*sound);
      sound->StartFade(step.kind, 1000, false);
    }
    clock.Set(kStart + step.t);
    // The rows at 0 check that an update with no time passed keeps the starting volumes, and those
    // at 1500 that an update after the end changes nothing.
    sound->UpdateFade(false);

    std::optional<TRecordedSound> oldMusic = FindRecorded(*sound, "music/old.ogg");
    std::optional<TRecordedSound> newMusic = FindRecorded(*sound, "music/new.ogg");
    ASSERT_EQ(oldMusic.has_value(), step.oldListed);
    if (oldMusic) {
      EXPECT_TRUE(oldMusic->streamPlaying);
      EXPECT_EQ(oldMusic->fadeState, eFadeOut);
      EXPECT_FLOAT_EQ(oldMusic->streamVolume, step.oldVolume);
    }
    ASSERT_TRUE(newMusic.has_value());
    EXPECT_EQ(newMusic->streamPlaying, step.newPlaying);
    EXPECT_FLOAT_EQ(newMusic->streamVolume, step.newVolume);
    EXPECT_EQ(newMusic->fadeState, step.newState);
    EXPECT_EQ(sound->GetFadeKind(), step.fadeKind);
    EXPECT_EQ(sound->GetSounds().size(), step.oldListed ? 2u : 1u);
  }
}

TEST(SoundFade, InAndOutSplitsAnOddDurationIntoEqualHalves) {
  TManualClock clock(kStart);
  TRecordingSound sound;
  PlayOldThenNewWithFade(sound);
  sound.StartFade(eFadeInAndOut, 3001, false);
  // 3001 / 2 is cut to 1500, so the two halves last 3000 ms together and the odd millisecond is
  // lost. The reported duration is that of the current half.
  EXPECT_FLOAT_EQ(sound.GetFadeDuration(), 1500.0f);

  clock.Set(kStart + 1499);
  sound.UpdateFade(false);
  EXPECT_EQ(sound.GetFadeKind(), eFadeInAndOut);
  EXPECT_FLOAT_EQ(FindRecorded(sound, "music/old.ogg")->streamVolume, 1.0f - 1499.0f / 1500.0f);

  clock.Set(kStart + 1500);
  sound.UpdateFade(false);
  EXPECT_EQ(sound.GetFadeKind(), eFadeIn);
  EXPECT_FALSE(FindRecorded(sound, "music/old.ogg"));

  // 750 ms into the second half, 750 / 1500 gives 0.5.
  clock.Set(kStart + 2250);
  sound.UpdateFade(false);
  EXPECT_FLOAT_EQ(FindRecorded(sound, "music/new.ogg")->streamVolume, 0.5f);

  clock.Set(kStart + 3000);
  sound.UpdateFade(false);
  EXPECT_EQ(sound.GetFadeKind(), eFadeNo);
  EXPECT_FLOAT_EQ(FindRecorded(sound, "music/new.ogg")->streamVolume, 1.0f);
}

TEST(SoundFade, FinishingTheFirstHalfOfInAndOutStartsAFullSecondHalf) {
  TManualClock clock(kStart);
  TRecordingSound sound;
  PlayOldThenNewWithFade(sound);
  sound.StartFade(eFadeInAndOut, 3000, false);

  clock.Set(kStart + 400);
  // The finish flag ends just the current half. The second half then starts at 400 ms, not at the
  // planned 1500 ms, and still runs its full 1500 ms, so the fade ends at 1900 ms.
  sound.UpdateFade(true);
  EXPECT_EQ(sound.GetFadeKind(), eFadeIn);
  EXPECT_FALSE(FindRecorded(sound, "music/old.ogg"));
  TRecordedSound newMusic = *FindRecorded(sound, "music/new.ogg");
  EXPECT_TRUE(newMusic.streamPlaying);
  EXPECT_FLOAT_EQ(newMusic.streamVolume, 0.0f);
  EXPECT_EQ(newMusic.fadeState, eFadeIn);

  // (1150 - 400) / 1500 = 0.5. Counted from the original StartFade it would be a different volume.
  clock.Set(kStart + 400 + 750);
  sound.UpdateFade(false);
  EXPECT_FLOAT_EQ(FindRecorded(sound, "music/new.ogg")->streamVolume, 0.5f);

  clock.Set(kStart + 400 + 1499);
  sound.UpdateFade(false);
  EXPECT_EQ(sound.GetFadeKind(), eFadeIn);

  clock.Set(kStart + 400 + 1500);
  sound.UpdateFade(false);
  EXPECT_EQ(sound.GetFadeKind(), eFadeNo);
  EXPECT_FLOAT_EQ(FindRecorded(sound, "music/new.ogg")->streamVolume, 1.0f);
}

TEST(SoundFade, FinishFadeCompletesEveryKindAtAnyPoint) {
  struct TCase {
    int32_t kind;
    int64_t t;
  };
  // 250 ms is in the first half of eFadeInAndOut over 1000 ms, 600 in its
  // second half.
  const TCase cases[] = {{eFadeNo, 0},         {eFadeIn, 0},         {eFadeIn, 250},  {eFadeOut, 0},    {eFadeOut, 250},
                         {eFadeInAndOut, 250}, {eFadeInAndOut, 600}, {eFadeToNew, 0}, {eFadeToNew, 250}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at t = " << c.t);
    TManualClock clock(kStart);
    TRecordingSound sound;
    PlayOldThenNewWithFade(sound);
    sound.StartFade(c.kind, 1000, false);
    // Cases at 0 skip the update, so FinishFade must also work straight after StartFade.
    if (c.t > 0) {
      clock.Set(kStart + c.t);
      sound.UpdateFade(false);
    }
    // Unlike UpdateFade(true), FinishFade must carry eFadeInAndOut through both halves, which the
    // case at 250 ms checks.
    sound.FinishFade();

    EXPECT_EQ(sound.GetFadeKind(), eFadeNo);
    std::vector<TRecordedSound> sounds = sound.GetSounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, "music/new.ogg");
    EXPECT_TRUE(sounds[0].streamPlaying);
    EXPECT_FLOAT_EQ(sounds[0].streamVolume, 1.0f);
    EXPECT_EQ(sounds[0].fadeState, eFadeNo);
  }
}

TEST(SoundFade, KeptSoundSurvivesAFadeOfAllAtFullVolume) {
  TManualClock clock(kStart);
  TRecordingSound sound;
  ASSERT_TRUE(sound.PlaySound(kOldMusic, 100, 0, true, eMusicVolume, false));
  ASSERT_TRUE(sound.PlaySound(wxFileName("sfx/rain.ogg"), 100, 0, true, eSoundVolume, false));
  sound.KeepSound(wxFileName("SFX/Rain.ogg#o#-01#00004#"));
  // The true argument takes in all sounds, so the old music is marked out though no new music
  // followed it. The rain would go too without its keep mark.
  sound.StartFade(eFadeOut, 1000, true);
  EXPECT_EQ(FindRecorded(sound, "music/old.ogg")->fadeState, eFadeOut);
  EXPECT_EQ(FindRecorded(sound, "sfx/rain.ogg")->fadeState, kFadeStateKeep);

  clock.Set(kStart + 500);
  sound.UpdateFade(false);
  EXPECT_FLOAT_EQ(FindRecorded(sound, "music/old.ogg")->streamVolume, 0.5f);
  EXPECT_FLOAT_EQ(FindRecorded(sound, "sfx/rain.ogg")->streamVolume, 1.0f);

  clock.Set(kStart + 1000);
  sound.UpdateFade(false);
  std::vector<TRecordedSound> sounds = sound.GetSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].name, "sfx/rain.ogg");
  EXPECT_TRUE(sounds[0].streamPlaying);
  EXPECT_FLOAT_EQ(sounds[0].streamVolume, 1.0f);
  // The keep mark lasts for one fade. It is cleared when the fade ends, so a sound has to be kept
  // again before the next one.
  EXPECT_EQ(sounds[0].fadeState, eFadeNo);
}

TEST(SoundFade, PausedFadeChangesNoVolumeAndEndsWithFadeInsMuted) {
  // eFadeOut starts its fade-in sounds only when it ends, eFadeToNew at once.
  for (int32_t kind : {eFadeOut, eFadeToNew}) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    TManualClock clock(kStart);
    TRecordingSound sound;
    PlayOldThenNewWithFade(sound);
    sound.StartFade(kind, 1000, false);
    clock.Set(kStart + 100);
    sound.UpdateFade(false);
    sound.SetPaused(true);
    // Copied after SetPaused, so the calls made by muting are already in the baseline and any
    // later call would come from the fade step.
    std::vector<TRecordedSound> beforeSteps = sound.GetSounds();

    clock.Set(kStart + 500);
    sound.UpdateFade(false);
    std::vector<TRecordedSound> afterStep = sound.GetSounds();
    ASSERT_EQ(afterStep.size(), beforeSteps.size());
    for (size_t i = 0; i < afterStep.size(); ++i) {
      EXPECT_EQ(afterStep[i].calls, beforeSteps[i].calls);
      EXPECT_FLOAT_EQ(afterStep[i].streamVolume, 0.0f);
    }

    // The clock counts on for the fade during a pause, so it ends at 1000 ms as usual, with the
    // new music playing but muted.
    clock.Set(kStart + 1000);
    sound.UpdateFade(false);
    EXPECT_EQ(sound.GetFadeKind(), eFadeNo);
    TRecordedSound newMusic = *FindRecorded(sound, "music/new.ogg");
    EXPECT_FALSE(FindRecorded(sound, "music/old.ogg"));
    EXPECT_TRUE(newMusic.streamPlaying);
    EXPECT_EQ(newMusic.fadeState, eFadeNo);
    EXPECT_TRUE(newMusic.muted);
    EXPECT_FLOAT_EQ(newMusic.streamVolume, 0.0f);

    // The fade is already over, so the new music comes back at its full 1.0 and not at the level
    // it had when the pause began.
    sound.SetPaused(false);
    newMusic = *FindRecorded(sound, "music/new.ogg");
    EXPECT_FALSE(newMusic.muted);
    EXPECT_FLOAT_EQ(newMusic.streamVolume, 1.0f);
  }
}
