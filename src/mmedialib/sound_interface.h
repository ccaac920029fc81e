// The sound system as the game sees it (TSoundInterface), its sound kinds and fade kinds.
#pragma once

#include "data/signal_slot.h"
#include "data/stopwatch.h"
#include "schema/field_values.h"

#include <atomic>
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/filename.h>

// Sound kinds (TSoundVolumeKind and kSoundKindBuffered) and the fade kinds
// of the whole system (eFadeNo to eFadeToNew of TSceneChangeEffect) are field
// values. The same numbers 0 to 2 are fade states of single sounds;
// kFadeStateKeep excludes a sound from the coming fade.
constexpr int32_t kFadeStateKeep = 10;

// The name the debug listing prints for a fade kind or fade state; empty for
// any other value.
wxString GetSoundFadeName(int32_t fade);

// The sound system as the running game, running texts, screen transitions and
// the video player see it: three volumes, the current music, the paused and
// disabled flags, the fade kind and the message answers. The list of sounds and
// its lock live in TSoundBase; the back end plays files. One instance, owned by
// the master control. File arguments are compared without their container
// coordinates (the part from the first '#' on).
class TSoundInterface : public TSignalSlot {
 public:
  TSoundInterface() = default;
  TSoundInterface(const TSoundInterface&) = delete;
  TSoundInterface& operator=(const TSoundInterface&) = delete;

  // Answers 4096, 4097, 4099, 4100 and 4101; performs 4098, 4104, 4111 and
  // 4112; leaves reply.id at 0 for everything else.
  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override;
  virtual ~TSoundInterface() = default;

  // Mutes (true) or restores every sound; muted sounds keep playing.
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsSeekable(const wxFileName& file) = 0;
  virtual void ResumeAll() = 0;
  virtual void PauseAll() = 0;
  virtual void StopAll() = 0;
  // A fade-in sound is made muted and not started: the next fade starts it.
  virtual bool Play(const wxFileName& file, int32_t volume, int32_t balance, bool loop, bool buffered, bool fadeIn,
                    int32_t kind) = 0;
  // A buffered sound stays listed, stopped, for reuse; any other goes.
  virtual void Stop(const wxFileName& file) = 0;
  virtual void SetVolume(const wxFileName& file, int32_t volume, int32_t balance, int32_t kind) = 0;
  virtual void SoundHook(const wxFileName& file) = 0;
  // Position in the stream's own units.
  virtual void SetPosition(const wxFileName& file, int32_t position) = 0;
  // False for a missing, paused or stopped sound.
  virtual bool IsPlaying(const wxFileName& file) = 0;
  virtual void FinishFade() = 0;
  // Duration in ms (of each half for eFadeInAndOut); fadeOutAll marks every
  // sound that is not part of a fade to fade out.
  virtual void StartFade(int32_t kind, int32_t durationMs, bool fadeOutAll) = 0;
  // Advances the running fade; finish ends it (only the first half of
  // eFadeInAndOut).
  virtual void UpdateFade(bool finish) = 0;
  virtual void GetDebugInfo(wxArrayString& lines) = 0;
  // The sound survives the coming fade.
  virtual void KeepSound(const wxFileName& file) = 0;
  virtual void FadeOutSound(const wxFileName& file) = 0;
  // Recomputes the playing sounds of each kind whose volume is not -1.
  virtual void ApplyVolumes(int32_t music, int32_t sound, int32_t speech) = 0;

  // Start-up switches sound off for the whole run ("nosounds").
  void SetDisabled(bool disabled) { m_disabled.store(disabled); }
  int32_t GetMusicVolume() const { return m_musicVolume.load(); }
  int32_t GetSoundVolume() const { return m_soundVolume.load(); }
  int32_t GetSpeechVolume() const { return m_speechVolume.load(); }

  // volume x the volume of the kind / 100 (kinds 1 and 3 use the sound
  // volume); 0 for an unknown kind. The volume comes from game data, so the
  // product is taken in 64 bits; the result lies between 0 and the volume.
  int32_t ScaleVolume(int32_t volume, int32_t kind) const;
  // Stores each value from 0 to 100 as that kind's volume and leaves the kind
  // for any other value; then the playing sounds of the stored kinds follow.
  void SetVolumes(int32_t music, int32_t sound, int32_t speech);
  // Music (kind 0) replaces the current music unless it is the same file, and
  // always loops; with fade the old music is marked to fade out and the new one
  // waits for the fade. Other kinds play at once, kind 3 buffered. False when
  // nothing was started or reused, and always while sound is disabled.
  bool PlaySound(const wxFileName& file, int32_t volume, int32_t balance, bool loop, int32_t kind, bool fade);
  void StopMusic(bool fade);
  void KeepMusic();
  void KeepMusicIfCurrent(const wxFileName& file);

 protected:
  bool IsDisabled() const { return m_disabled.load(); }
  bool IsPaused() const { return m_paused.load(); }
  void SetPausedFlag(bool paused) { m_paused.store(paused); }

  // The fade fields are guarded by the sound list's lock (TSoundBase).
  int32_t m_fadeKind = eFadeNo;
  TStopwatch m_fadeClock;
  float m_fadeDuration = 0.0f;

 private:
  // The current music compares with case, unlike finding a sound by file.
  bool IsCurrentMusic(const wxFileName& file) const;

  // Read without a lock from any thread (the video's audio thread asks for
  // the paused flag).
  std::atomic<bool> m_disabled{false};
  std::atomic<bool> m_paused{false};
  std::atomic<int32_t> m_soundVolume{100};
  std::atomic<int32_t> m_musicVolume{100};
  std::atomic<int32_t> m_speechVolume{100};
  // The file as requested, with any '#' part; main thread only.
  wxFileName m_currentMusic;
};
