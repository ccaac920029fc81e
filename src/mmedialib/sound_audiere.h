// The sound back end (TSoundAudiere), its sound items and the callback that hands it the ends of streams.
#pragma once

#include "data/memory_buffer.h"
#include "mmedialib/audio_device.h"
#include "mmedialib/sound_base.h"

#include <cstdint>
#include <functional>
#include <memory>

class TSoundAudiere;

// A sound of the back end: the file's bytes, kept for the item's whole life,
// and the stream playing them. Guarded by the sound list's lock like every
// item.
class TAudiereSoundItem : public TSoundItem {
 public:
  // Closes the stream before the bytes it reads from go.
  ~TAudiereSoundItem() override;

  void Play() override;
  void Stop() override;
  void SetPosition(int32_t position) override;
  void Unmute() override;
  void Mute() override;
  void SetVolumeFactor(float factor) override;
  int32_t GetVolume() const override;
  int32_t GetBalance() const override;
  bool IsStreamPlaying() const override;
  bool IsSeekable() const override;

  std::shared_ptr<TAudioStream> m_stream;
  // Requested volume in percent, as asked (clamped only by SetItemVolume).
  int32_t m_volume = 0;
  // ScaleVolume(volume, kind) / 100; the stream clamps the gain to 0..1.
  float m_effectiveVolume = 0.0f;
  // -1 (left) .. 1 (right).
  float m_balance = 0.0f;
  TMemoryFile m_fileData;
};

// Hands the ends of streams from the pump's thread to the back end; requested
// stops are ignored.
class TAudiereStopCallback : public TAudioStopCallback {
 public:
  explicit TAudiereStopCallback(TSoundAudiere* sound) : m_sound(sound) {}
  void StreamStopped(const TAudioStopEvent& event) override;

 private:
  TSoundAudiere* m_sound;
};

// The sound back end: loads each file whole through the composed file manager
// and plays it on the audio device, streamed for music, effects and speech and
// buffered (decoded once, reusable) for kind 3. Created by the master control.
// Without a device it stays usable and every Play answers false.
class TSoundAudiere : public TSoundBase {
 public:
  using TDeviceOpener = std::function<std::unique_ptr<TAudioDevice>()>;

  // The default output device.
  TSoundAudiere();
  // The device the opener gives (tests pass a loopback or a failing one).
  explicit TSoundAudiere(const TDeviceOpener& openDevice);
  ~TSoundAudiere() override;

  bool Play(const wxFileName& file, int32_t volume, int32_t balance, bool loop, bool buffered, bool fadeIn,
            int32_t kind) override;
  void ApplyVolumes(int32_t music, int32_t sound, int32_t speech) override;
  // Volume clamped to 0..100, balance to -100..100.
  void SetItemVolume(TSoundItem* item, int32_t volume, int32_t balance, int32_t kind) override;
  void ItemHook(TSoundItem* item) override;

  // The format code for a file extension (any case); 0 leaves it to detection.
  static int32_t GetFileFormat(const wxString& extension);
  // Runs on the pump's thread: a listed sound whose stream ended goes, unless
  // it is buffered, which stays listed and unstopped.
  void OnStreamStopped(const std::shared_ptr<TAudioStream>& stream);

  // Null without a device; tests pump and render through it.
  TAudioDevice* GetDevice() { return m_device.get(); }

 protected:
  // The first listed stopped sound of that name, with case; the lock is held.
  TAudiereSoundItem* FindStoppedSound(const wxString& name);

 private:
  std::unique_ptr<TAudioDevice> m_device;
  std::shared_ptr<TAudiereStopCallback> m_stopCallback;
};
