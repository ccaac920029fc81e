// The sound system's messages, volume scaling per kind and the current music.
#include "mmedialib/sound_interface.h"

// Turns sound messages into calls on the sound operations, scales volumes by kind and decides what
// becomes of the current music. A play message reaches PlaySound with fading on, and PlaySound
// chooses between Play, KeepSound and FadeOutSound of the derived class. The music methods share
// m_currentMusic: PlaySound sets it, StopMusic clears it, and the keep methods do nothing while it
// is empty.
wxString GetSoundFadeName(int32_t fade) {
  switch (fade) {
    case eFadeNo:
      return "No Fade";
    case eFadeIn:
      return "Fade In";
    case eFadeOut:
      return "Fade Out";
    case eFadeInAndOut:
      return "Fade InAndOut";
    case eFadeToNew:
      return "Fade To New";
    case kFadeStateKeep:
      return "Keep";
    default:
      return wxString();
  }
}

void TSoundInterface::HandleSignal(const TSignalMessage& message, TSignalMessage& reply) {
  reply.id = 0;
  switch (message.id) {
    case eSigSoundIsPlaying:
      reply.id = message.id;
      reply.param0 = IsPlaying(message.fileName) ? 1 : 0;
      break;
    case eSigSoundIsPaused:
      reply.id = message.id;
      reply.param0 = IsPaused() ? 1 : 0;
      break;
    case eSigSoundSetPaused:
      SetPaused(message.param0 != 0);
      break;
    case eSigSoundIsDisabled:
      reply.id = message.id;
      reply.param0 = IsDisabled() ? 1 : 0;
      break;
    case eSigSoundMusicVolume:
      reply.id = message.id;
      reply.param0 = GetMusicVolume();
      break;
    case eSigSoundSpeechVolume:
      reply.id = message.id;
      reply.param0 = GetSpeechVolume();
      break;
    case eSigSoundPlay:
      // The parameters carry volume, balance, loop flag and kind in that order. Whether the sound
      // started is not reported back, and reply.id stays 0.
      PlaySound(message.fileName, message.param0, message.param1, message.param2 != 0, message.param3, true);
      break;
    case eSigSoundStop:
      Stop(message.fileName);
      break;
    case eSigSoundUpdateFade:
      UpdateFade(message.param0 != 0);
      break;
    default:
      break;
  }
}

int32_t TSoundInterface::ScaleVolume(int32_t volume, int32_t kind) const {
  int64_t kindVolume;
  switch (kind) {
    case eMusicVolume:
      kindVolume = GetMusicVolume();
      break;
    case eSoundVolume:
    case kSoundKindBuffered:
      kindVolume = GetSoundVolume();
      break;
    case eSpeechVolume:
      kindVolume = GetSpeechVolume();
      break;
    default:
      return 0;
  }
  // The division drops the fraction: volume 33 at a kind volume of 50 gives 16.
  return static_cast<int32_t>(int64_t(volume) * kindVolume / 100);
}

void TSoundInterface::SetVolumes(int32_t music, int32_t sound, int32_t speech) {
  // Hands back -1 for a rejected value, which ApplyVolumes takes as leaving that kind alone:
  // SetVolumes(70, 150, 0) ends in ApplyVolumes(70, -1, 0).
  auto store = [](std::atomic<int32_t>& target, int32_t value) {
    if (value < 0 || value > 100) {
      return -1;
    }
    target.store(value);
    return value;
  };
  int32_t appliedMusic = store(m_musicVolume, music);
  int32_t appliedSound = store(m_soundVolume, sound);
  int32_t appliedSpeech = store(m_speechVolume, speech);
  ApplyVolumes(appliedMusic, appliedSound, appliedSpeech);
}

bool TSoundInterface::IsCurrentMusic(const wxFileName& file) const {
  return GetSignalFileKey(file) == GetSignalFileKey(m_currentMusic);
}

bool TSoundInterface::PlaySound(const wxFileName& file, int32_t volume, int32_t balance, bool loop, int32_t kind,
                                bool fade) {
  if (IsDisabled()) {
    return false;
  }
  if (kind != eMusicVolume) {
    return Play(file, volume, balance, loop, kind == kSoundKindBuffered, false, kind);
  }
  if (IsCurrentMusic(file)) {
    // The same file plays on without a restart. With fade it must be marked as kept, or the coming
    // fade could end it; the answer is still false, as nothing was started.
    if (fade) {
      KeepSound(m_currentMusic);
    }
    return false;
  }
  // Without fade the previous music plays on until a fade or StopMusic ends it.
  if (fade && !m_currentMusic.GetFullPath().empty()) {
    FadeOutSound(m_currentMusic);
  }
  // The old music has to be marked before this line, which overwrites the only record of which
  // file it was.
  m_currentMusic = file;
  return Play(m_currentMusic, volume, balance, true, false, fade, eMusicVolume);
}

void TSoundInterface::StopMusic(bool fade) {
  if (m_currentMusic.GetFullPath().empty()) {
    return;
  }
  if (fade) {
    FadeOutSound(m_currentMusic);
  } else {
    Stop(m_currentMusic);
  }
  // Cleared last, since the calls above still need the name. Afterwards PlaySound no longer takes
  // the same file for the current one and starts it anew.
  m_currentMusic.Clear();
}

void TSoundInterface::KeepMusic() {
  if (!m_currentMusic.GetFullPath().empty()) {
    KeepSound(m_currentMusic);
  }
}

void TSoundInterface::KeepMusicIfCurrent(const wxFileName& file) {
  // An empty file matches when no music is current; KeepMusic's own check then makes the call do
  // nothing.
  if (IsCurrentMusic(file)) {
    KeepMusic();
  }
}
