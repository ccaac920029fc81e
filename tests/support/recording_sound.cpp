/*
 * Keeps sounds as state and call lists instead of playing them. Play creates or reuses an item in
 * the inherited list m_sounds, volume changes pass through SetStreamVolume, and tests read copies
 * through the Get methods. m_lock guards the list and the recordings, and StartFade and FinishFade
 * let go of it before they call the base class.
 */
#include "support/recording_sound.h"

#include <algorithm>

namespace {

// A stream that only remembers what it was told.
class TRecordingSoundItem : public TSoundItem {
 public:
  void Play() override {
    m_state.streamPlaying = true;
    m_state.calls.push_back("play");
  }
  void Stop() override {
    m_state.streamPlaying = false;
    m_state.calls.push_back("stop");
  }
  void SetPosition(int32_t position) override {
    m_state.position = position;
    m_state.calls.push_back("position " + std::to_string(position));
  }
  void Unmute() override {
    // Goes back to the full effective volume, so a factor left by an earlier SetVolumeFactor is
    // dropped.
    SetStreamVolume(m_state.effectiveVolume, 1.0f, false);
    m_state.calls.push_back("unmute");
  }
  void Mute() override {
    // Only the stream volume becomes 0. The factor is passed on unchanged, so a snapshot still
    // shows the last one set.
    SetStreamVolume(0.0f, m_state.factor, true);
    m_state.calls.push_back("mute");
  }
  void SetVolumeFactor(float factor) override {
    // The factor applies to effectiveVolume, which stays as it is, so repeated calls do not
    // compound: at 0.8, a factor of 0.5 gives a stream volume of 0.4 each time.
    SetStreamVolume(m_state.effectiveVolume * factor, factor, false);
    m_state.calls.push_back(wxString::Format("factor %g", factor).ToStdString());
  }
  int32_t GetVolume() const override { return static_cast<int32_t>(m_state.effectiveVolume * 100.0f); }
  int32_t GetBalance() const override { return static_cast<int32_t>(m_state.balance * 100.0f); }
  bool IsStreamPlaying() const override { return m_state.streamPlaying; }
  bool IsSeekable() const override { return true; }

  void SetStreamVolume(float volume, float factor, bool muted) {
    m_state.streamVolume = volume;
    m_state.factor = factor;
    m_state.muted = muted;
  }

  // The name, kind, flags and fade state live in the item's own members, not in m_state, and are
  // filled in only here. Reading m_state directly would show their defaults.
  TRecordedSound Snapshot() const {
    TRecordedSound copy = m_state;
    copy.name = m_name;
    copy.kind = m_kind;
    copy.paused = m_paused;
    copy.stopped = m_stopped;
    copy.buffered = m_buffered;
    copy.fadeState = m_fadeState;
    return copy;
  }

  TRecordedSound m_state;
};

// The downcast holds because Play makes its list entries as TRecordingSoundItem; an item of
// another class must not be passed in.
TRecordingSoundItem* AsRecording(TSoundItem* item) { return static_cast<TRecordingSoundItem*>(item); }

}  // namespace

// StopAll runs here while this class's overrides and members still exist; from the base
// destructor, virtual calls would no longer reach them.
TRecordingSound::~TRecordingSound() { StopAll(); }

bool TRecordingSound::Play(const wxFileName& file, int32_t volume, int32_t balance, bool loop, bool buffered,
                           bool fadeIn, int32_t kind) {
  std::lock_guard<std::mutex> lock(m_lock);
  wxString name = GetSignalFileKey(file);
  // The request is recorded before the failure check, so GetPlayRequests also lists plays that
  // return false.
  m_playRequests.push_back({file.GetFullPath(), volume, balance, loop, buffered, fadeIn, kind});
  if (m_failing.count(name) != 0) {
    return false;
  }

  TRecordingSoundItem* item = nullptr;
  // A reused item keeps its serial and its call list, and the new calls are appended to the old
  // ones. An unbuffered request skips the search and gets a new item.
  if (buffered) {
    for (auto& listed : m_sounds) {
      if (listed->m_stopped && listed->m_name == name) {
        item = AsRecording(listed.get());
        break;
      }
    }
  }
  // Owns a new item until it is moved into the list at the end. It stays empty on reuse, where the
  // list is already the owner.
  std::unique_ptr<TRecordingSoundItem> created;
  if (item == nullptr) {
    created = std::make_unique<TRecordingSoundItem>();
    created->m_state.serial = m_nextSerial++;
    item = created.get();
  }

  item->m_paused = false;
  item->m_stopped = false;
  item->m_buffered = buffered;
  item->m_name = name;
  item->m_kind = kind;
  item->m_state.volume = volume;
  item->m_state.effectiveVolume = ScaleVolume(volume, kind) / 100.0f;
  item->m_state.balance = balance / 100.0f;
  item->m_state.loop = loop;
  // Runs before Play, so an ordinary start records "position 0" and then "play", while a fade-in
  // records the position alone.
  item->SetPosition(0);
  if (fadeIn) {
    item->m_fadeState = eFadeIn;
    item->SetStreamVolume(0.0f, 1.0f, true);
  } else {
    item->m_fadeState = eFadeNo;
    // A sound requested during a pause is muted, but its stream is still started below.
    if (IsPaused()) {
      item->SetStreamVolume(0.0f, 1.0f, true);
    } else {
      item->SetStreamVolume(item->m_state.effectiveVolume, 1.0f, false);
    }
    item->Play();
  }
  if (created) {
    m_sounds.push_back(std::move(created));
  }
  return true;
}

void TRecordingSound::ApplyVolumes(int32_t music, int32_t sound, int32_t speech) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_applyVolumesCalls.push_back({music, sound, speech});
  for (auto& listed : m_sounds) {
    TRecordingSoundItem* item = AsRecording(listed.get());
    // -1 means no change, both as an argument and here, so items of a kind that was not given are
    // skipped.
    int32_t kindVolume = -1;
    if (music != -1 && item->m_kind == eMusicVolume) {
      kindVolume = music;
    } else if (sound != -1 && (item->m_kind == eSoundVolume || item->m_kind == kSoundKindBuffered)) {
      kindVolume = sound;
    } else if (speech != -1 && item->m_kind == eSpeechVolume) {
      kindVolume = speech;
    }
    if (kindVolume == -1) {
      continue;
    }
    // The whole percentage is cut off before the division to a fraction: a kind volume of 50 and a
    // requested volume of 75 give 3750 / 100 = 37, so 0.37. The product is formed in 64 bits.
    item->m_state.effectiveVolume = static_cast<int32_t>(int64_t(kindVolume) * item->m_state.volume / 100) / 100.0f;
    // During a pause or a fade-in only effectiveVolume changes. A later Unmute or SetVolumeFactor
    // then starts from the new value.
    if (!IsPaused() && item->m_fadeState != eFadeIn) {
      item->SetStreamVolume(item->m_state.effectiveVolume, 1.0f, false);
    }
  }
}

void TRecordingSound::SetItemVolume(TSoundItem* soundItem, int32_t volume, int32_t balance, int32_t kind) {
  if (soundItem == nullptr) {
    return;
  }
  TRecordingSoundItem* item = AsRecording(soundItem);
  // Out-of-range values are clamped before they are stored: a volume of 130 is kept as 100, and a
  // balance of -250 becomes -1.0.
  item->m_state.volume = std::clamp(volume, 0, 100);
  item->m_state.effectiveVolume = ScaleVolume(item->m_state.volume, kind) / 100.0f;
  item->m_state.balance = std::clamp(balance, -100, 100) / 100.0f;
  if (item->m_fadeState == eFadeIn) {
    // The stream volume stays as the fade has it.
  } else if (IsPaused()) {
    item->SetStreamVolume(0.0f, 1.0f, true);
  } else {
    item->SetStreamVolume(item->m_state.effectiveVolume, 1.0f, false);
  }
  // Recorded in each of the three cases, so a test sees the call even when a fade kept the stream
  // volume unchanged.
  item->m_state.calls.push_back("volume");
}

void TRecordingSound::ItemHook(TSoundItem* item) {
  if (item != nullptr) {
    AsRecording(item)->m_state.calls.push_back("hook");
  }
}

bool TRecordingSound::EndStream(const wxString& name) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto it = m_sounds.begin(); it != m_sounds.end(); ++it) {
    TRecordingSoundItem* item = AsRecording(it->get());
    // A listed sound whose stream is not playing is passed over, such as a fade-in that has not
    // been started.
    if (!item->m_state.streamPlaying || (!name.empty() && item->m_name != name)) {
      continue;
    }
    if (item->m_buffered) {
      // A buffered sound that ends stays listed and is not marked stopped.
      item->m_state.streamPlaying = false;
    } else {
      m_sounds.erase(it);
    }
    // Leaving at once limits the call to one stream and avoids using the iterator that erase has
    // made invalid.
    return true;
  }
  return false;
}

void TRecordingSound::FailFile(const wxString& name) {
  std::lock_guard<std::mutex> lock(m_lock);
  // The name is compared with the key that GetSignalFileKey makes from the file in Play. It stays
  // in force for the object's life, as ClearRecordedCalls does not remove it.
  m_failing.insert(name);
}

std::vector<TRecordedSound> TRecordingSound::GetSounds() {
  std::lock_guard<std::mutex> lock(m_lock);
  std::vector<TRecordedSound> sounds;
  for (auto& item : m_sounds) {
    sounds.push_back(AsRecording(item.get())->Snapshot());
  }
  return sounds;
}

std::vector<TPlayRequest> TRecordingSound::GetPlayRequests() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_playRequests;
}

std::vector<std::array<int32_t, 3>> TRecordingSound::GetApplyVolumesCalls() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_applyVolumesCalls;
}

int32_t TRecordingSound::GetFadeKind() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_fadeKind;
}

void TRecordingSound::StartFade(int32_t kind, int32_t durationMs, bool fadeOutAll) {
  {
    // The inner scope frees m_lock before the base call. A std::mutex is not recursive, so a base
    // method that locks it must not find it held by this thread.
    std::lock_guard<std::mutex> lock(m_lock);
    m_fadeCalls.push_back("StartFade(" + std::to_string(kind) + ", " + std::to_string(durationMs) +
                          (fadeOutAll ? ", marked)" : ")"));
  }
  TSoundBase::StartFade(kind, durationMs, fadeOutAll);
}

void TRecordingSound::FinishFade() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_fadeCalls.push_back("FinishFade");
  }
  TSoundBase::FinishFade();
}

std::vector<std::string> TRecordingSound::GetFadeCalls() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_fadeCalls;
}

void TRecordingSound::ClearFadeCalls() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_fadeCalls.clear();
}

// The listed sounds keep their own call lists, and m_nextSerial runs on, so serials stay distinct
// after a clear.
void TRecordingSound::ClearRecordedCalls() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_playRequests.clear();
  m_applyVolumesCalls.clear();
  m_fadeCalls.clear();
}

float TRecordingSound::GetFadeDuration() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_fadeDuration;
}

std::vector<std::string> TRecordingSound::GetDebugLines() {
  wxArrayString lines;
  GetDebugInfo(lines);
  std::vector<std::string> out;
  for (const wxString& line : lines) {
    out.push_back(line.utf8_string());
  }
  return out;
}
