// One loaded sound (TSoundItem) and the generic sound logic over the list of them (TSoundBase).
#pragma once

#include "mmedialib/sound_interface.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include <wx/string.h>

// One loaded sound in the list of TSoundBase, which owns it. The back end
// implements the stream operations. Every field and call is guarded by the
// list's lock, since ends of streams remove items from another thread.
class TSoundItem {
 public:
  TSoundItem() = default;
  TSoundItem(const TSoundItem&) = delete;
  TSoundItem& operator=(const TSoundItem&) = delete;
  virtual ~TSoundItem() = default;

  // Starts or resumes the stream.
  virtual void Play() = 0;
  // Halts the stream, keeping its position.
  virtual void Stop() = 0;
  virtual void SetPosition(int32_t position) = 0;
  // Stream volume := the item's effective volume.
  virtual void Unmute() = 0;
  // Stream volume := 0.
  virtual void Mute() = 0;
  // Stream volume := effective volume x factor (0 to 1).
  virtual void SetVolumeFactor(float factor) = 0;
  // Effective volume in percent.
  virtual int32_t GetVolume() const = 0;
  // Balance in percent, -100 left to 100 right.
  virtual int32_t GetBalance() const = 0;
  virtual bool IsStreamPlaying() const = 0;
  virtual bool IsSeekable() const = 0;

  // The requested file's full path cut at its first '#'.
  wxString m_name;
  // Stopped by PauseAll, to be restarted by ResumeAll.
  bool m_paused = false;
  // A buffered sound stopped by Stop and kept for reuse.
  bool m_stopped = false;
  // Kind 3: decoded into memory and kept after it stops.
  bool m_buffered = false;
  // eFadeNo, eFadeIn (waits muted, then rises), eFadeOut (falls, then goes)
  // or kFadeStateKeep.
  int32_t m_fadeState = eFadeNo;
  int32_t m_kind = eMusicVolume;
};

// The generic sound logic over the list of loaded sounds: finding sounds by
// file, pausing, stopping, fades and the debug listing. The back end adds
// playing files and volumes. Every operation takes the one lock for its whole
// run; the internal steps run with it held and never take it again, and no
// item pointer outlives the lock that found it.
class TSoundBase : public TSoundInterface {
 public:
  TSoundBase() = default;
  ~TSoundBase() override;

  void SetPaused(bool paused) override;
  bool IsSeekable(const wxFileName& file) override;
  void ResumeAll() override;
  void PauseAll() override;
  void StopAll() override;
  void Stop(const wxFileName& file) override;
  void SetVolume(const wxFileName& file, int32_t volume, int32_t balance, int32_t kind) override;
  void SoundHook(const wxFileName& file) override;
  void SetPosition(const wxFileName& file, int32_t position) override;
  bool IsPlaying(const wxFileName& file) override;
  void FinishFade() override;
  void StartFade(int32_t kind, int32_t durationMs, bool fadeOutAll) override;
  void UpdateFade(bool finish) override;
  void GetDebugInfo(wxArrayString& lines) override;
  void KeepSound(const wxFileName& file) override;
  void FadeOutSound(const wxFileName& file) override;

  // Called with the lock held. The kind scales the volume and is not stored.
  virtual void SetItemVolume(TSoundItem* item, int32_t volume, int32_t balance, int32_t kind) = 0;
  virtual void ItemHook(TSoundItem* item) = 0;

 protected:
  using TSoundList = std::list<std::unique_ptr<TSoundItem>>;

  // The internal steps; the lock is held.
  // The first listed sound that is not stopped and whose name equals the
  // file's cut path ignoring case; null when there is none.
  TSoundItem* FindSound(const wxFileName& file);
  // Plays every waiting fade-in sound, muted first while paused.
  void StartFadeIns();
  // Fade-in sounds go to full volume (unless paused) and state 0, kept sounds
  // to state 0; the fade is over.
  void EndFadeIns();
  void RemoveFadedOut();
  void RemoveSound(TSoundItem* item);

  // Guards m_sounds, every item in it and the fade fields.
  std::mutex m_lock;
  // Owned items in the order of creation.
  TSoundList m_sounds;
};
