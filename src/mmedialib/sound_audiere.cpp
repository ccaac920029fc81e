// The sound back end: loading sound files whole, playing them as streams or buffered on the audio device, volumes,
// balance and the ends of streams.
#include "mmedialib/sound_audiere.h"

#include "data/composed_file_manager.h"
#include "mmedialib/audio_decoder.h"

#include <algorithm>

#include <wx/log.h>

// Each listed sound pairs the bytes of a file with the stream that reads them. Play reuses a
// stopped buffered item or creates one, loads and opens it, sets volume and balance, and lists it
// once its stream exists. Natural ends of streams travel from the device through
// TAudiereStopCallback to OnStreamStopped, which drops streamed items. Play, ApplyVolumes and
// OnStreamStopped take m_lock themselves, while FindStoppedSound and SetItemVolume rely on the
// caller holding it.
TAudiereSoundItem::~TAudiereSoundItem() {
  if (m_stream) {
    m_stream->Close();
  }
  m_stream.reset();
  m_fileData.Free();
}

void TAudiereSoundItem::Play() {
  if (m_stream) {
    m_stream->Play();
  }
}

void TAudiereSoundItem::Stop() {
  if (m_stream) {
    m_stream->Stop();
  }
}

void TAudiereSoundItem::SetPosition(int32_t position) {
  if (m_stream) {
    m_stream->SetPosition(position);
  }
}

// Goes back to the full m_effectiveVolume, which Mute and SetVolumeFactor leave untouched, so a
// fade factor set before is lost.
void TAudiereSoundItem::Unmute() {
  if (m_stream) {
    m_stream->SetVolume(m_effectiveVolume);
  }
}

void TAudiereSoundItem::Mute() {
  if (m_stream) {
    m_stream->SetVolume(0.0f);
  }
}

// The factor applies to m_effectiveVolume and not to the stream's current volume, so fade steps
// don't compound: with 0.8, a factor of 0.5 gives 0.4 and a following 0.25 gives 0.2.
void TAudiereSoundItem::SetVolumeFactor(float factor) {
  if (m_stream) {
    m_stream->SetVolume(m_effectiveVolume * factor);
  }
}

int32_t TAudiereSoundItem::GetVolume() const { return static_cast<int32_t>(m_effectiveVolume * 100.0f); }

int32_t TAudiereSoundItem::GetBalance() const { return static_cast<int32_t>(m_balance * 100.0f); }

bool TAudiereSoundItem::IsStreamPlaying() const { return m_stream && m_stream->IsPlaying(); }

bool TAudiereSoundItem::IsSeekable() const { return m_stream && m_stream->IsSeekable(); }

void TAudiereStopCallback::StreamStopped(const TAudioStopEvent& event) {
  // PauseAll also stops streams but keeps their items for ResumeAll; passing on a requested stop
  // would let OnStreamStopped erase them.
  if (event.reason == eAudioStopEnded) {
    m_sound->OnStreamStopped(event.stream);
  }
}

TSoundAudiere::TSoundAudiere() : TSoundAudiere(&TAudioDevice::OpenDefault) {}

TSoundAudiere::TSoundAudiere(const TDeviceOpener& openDevice) {
  // An empty opener counts as a failed one, and m_stopCallback then stays null.
  m_device = openDevice ? openDevice() : nullptr;
  if (!m_device) {
    wxLogError("Unable to open Sound Device!");
    return;
  }
  m_stopCallback = std::make_shared<TAudiereStopCallback>(this);
  m_device->SetStopCallback(m_stopCallback);
}

TSoundAudiere::~TSoundAudiere() {
  // No end of a stream may reach this object while it goes.
  if (m_device) {
    m_device->StopPumpThread();
  }
  // Destroys the items, and with them closes their streams, while the device still exists.
  StopAll();
  if (m_device) {
    m_device->SetStopCallback(nullptr);
  }
  m_stopCallback.reset();
  m_device.reset();
}

int32_t TSoundAudiere::GetFileFormat(const wxString& extension) {
  wxString lower = extension.Lower();
  if (lower == "ogg") {
    return eAudioFormatOggVorbis;
  }
  if (lower == "mp3") {
    return eAudioFormatMp3;
  }
  if (lower == "wav") {
    return eAudioFormatWav;
  }
  if (lower == "mod" || lower == "xm" || lower == "s3m" || lower == "it") {
    return eAudioFormatModule;
  }
  return eAudioFormatDetect;
}

// A sound of that name that is not stopped does not match, so playing it again adds a second item
// with the same name.
TAudiereSoundItem* TSoundAudiere::FindStoppedSound(const wxString& name) {
  for (auto& item : m_sounds) {
    if (item->m_stopped && item->m_name == name) {
      return static_cast<TAudiereSoundItem*>(item.get());
    }
  }
  return nullptr;
}

bool TSoundAudiere::Play(const wxFileName& file, int32_t volume, int32_t balance, bool loop, bool buffered, bool fadeIn,
                         int32_t kind) {
  if (!m_device) {
    return false;
  }
  // Held through loading and opening, so fade steps and stream ends wait until the item is
  // complete.
  std::lock_guard<std::mutex> lock(m_lock);
  wxString name = GetSignalFileKey(file);

  TAudiereSoundItem* item = buffered ? FindStoppedSound(name) : nullptr;
  std::unique_ptr<TAudiereSoundItem> created;
  if (item == nullptr) {
    // Owned here until its stream has opened; on failure it is destroyed without ever being
    // listed.
    created = std::make_unique<TAudiereSoundItem>();
    item = created.get();
  }
  item->m_paused = false;
  item->m_stopped = false;
  item->m_buffered = buffered;
  item->m_name = name;
  item->m_volume = volume;
  item->m_kind = kind;
  item->m_effectiveVolume = ScaleVolume(volume, kind) / 100.0f;
  item->m_balance = balance / 100.0f;

  // A reused item still has its bytes and its open stream, so nothing is loaded again.
  if (created) {
    TComposedFileManager::LoadMemoryFile(item->m_fileData, file);
    if (item->m_fileData.GetLength() > 0) {
      // A path code's extension carries the container coordinates after '#'.
      wxString extension = file.GetExt().BeforeFirst('#');
      item->m_stream = m_device->OpenStream(item->m_fileData.GetBuffer(), item->m_fileData.GetLength(),
                                            GetFileFormat(extension), buffered);
    }
  }
  if (!item->m_stream) {
    wxLogError("Failed to open soundfile '%s'. Audio format is probably not supported or file is corrupt.", name);
    return false;
  }

  item->m_stream->SetRepeat(loop);
  item->m_stream->SetPan(item->m_balance);
  // Matters for a reused stream, which may have been stopped anywhere in the sound.
  item->m_stream->SetPosition(0);
  // A fade-in sound is only prepared, silent and not started; StartFadeIns starts it when the fade
  // reaches it.
  if (fadeIn) {
    item->m_fadeState = eFadeIn;
    item->m_stream->SetVolume(0.0f);
  } else {
    item->m_fadeState = eFadeNo;
    // While paused the sound runs silently, and SetPaused(false) brings its volume back.
    item->m_stream->SetVolume(IsPaused() ? 0.0f : item->m_effectiveVolume);
    item->m_stream->Play();
  }
  if (created) {
    m_sounds.push_back(std::move(created));
  }
  return true;
}

// A value of -1 leaves that kind alone. The new gain is the kind's volume times the requested one,
// rounded down to whole percent: music at 50 and a sound at 75 give 37, a gain of 0.37.
void TSoundAudiere::ApplyVolumes(int32_t music, int32_t sound, int32_t speech) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto& listed : m_sounds) {
    auto* item = static_cast<TAudiereSoundItem*>(listed.get());
    int32_t kindVolume = -1;
    if (music != -1 && item->m_kind == eMusicVolume) {
      kindVolume = music;
    } else if ((sound != -1 && (item->m_kind == eSoundVolume || item->m_kind == kSoundKindBuffered))) {
      kindVolume = sound;
    } else if (speech != -1 && item->m_kind == eSpeechVolume) {
      kindVolume = speech;
    }
    if (kindVolume == -1) {
      continue;
    }
    // A fade factor in force is dropped until the next fade step. A fade-in
    // sound keeps its stream volume: silent while it waits, set by the fade
    // steps while it rises.
    item->m_effectiveVolume = static_cast<int32_t>(int64_t(kindVolume) * item->m_volume / 100) / 100.0f;
    // While paused only m_effectiveVolume changes; Unmute applies it later.
    if (!IsPaused() && item->m_stream && item->m_fadeState != eFadeIn) {
      item->m_stream->SetVolume(item->m_effectiveVolume);
    }
  }
}

// The kind only chooses the scaling here; the item keeps the m_kind it got in Play, which
// ApplyVolumes goes by. Input out of range is clamped, so a volume of 130 becomes 100 and a
// balance of -150 becomes -1.0.
void TSoundAudiere::SetItemVolume(TSoundItem* soundItem, int32_t volume, int32_t balance, int32_t kind) {
  if (soundItem == nullptr) {
    return;
  }
  auto* item = static_cast<TAudiereSoundItem*>(soundItem);
  item->m_volume = std::clamp(volume, 0, 100);
  item->m_effectiveVolume = ScaleVolume(item->m_volume, kind) / 100.0f;
  item->m_balance = std::clamp(balance, -100, 100) / 100.0f;
  if (item->m_stream) {
    // A fade-in sound keeps its stream volume, as in ApplyVolumes.
    if (item->m_fadeState != eFadeIn) {
      item->m_stream->SetVolume(IsPaused() ? 0.0f : item->m_effectiveVolume);
    }
    item->m_stream->SetPan(item->m_balance);
  }
}

void TSoundAudiere::ItemHook(TSoundItem* /*item*/) {}

void TSoundAudiere::OnStreamStopped(const std::shared_ptr<TAudioStream>& stream) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto it = m_sounds.begin(); it != m_sounds.end(); ++it) {
    auto* item = static_cast<TAudiereSoundItem*>(it->get());
    // Compared by stream because several items may share a name. If the item has already been
    // removed, nothing matches and nothing happens.
    if (item->m_stream != stream) {
      continue;
    }
    if (!item->m_buffered) {
      // Destroys the item and invalidates the iterator, so the loop must not go on after it.
      m_sounds.erase(it);
    }
    return;
  }
}
