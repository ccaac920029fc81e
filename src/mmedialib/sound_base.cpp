// The generic sound logic over the list of loaded sounds: finding, pausing, stopping, fades, volumes and the debug
// listing.
#include "mmedialib/sound_base.h"

#include <cmath>

namespace {
// Runs fades and pauses over m_sounds with two levels of state: m_fadeKind for the fade in
// progress and m_fadeState for the part each sound takes in it. Sounds are marked first, then
// StartFade sets the kind and the clock, repeated UpdateFade calls move the volumes, and
// UpdateFade or FinishFade ends the fade. The public operations take m_lock, which is not
// recursive, so the finding, removing and fade helpers lock nothing and must run with it held. The
// items' virtual methods do the actual work on the streams.
const char* TrueFalse(bool value) { return value ? "True" : "False"; }
}  // namespace

TSoundBase::~TSoundBase() = default;

// Ignores case and skips stopped items. Among several sounds of one name the first listed wins,
// and the pointer is good only while the lock is held and the item stays listed.
TSoundItem* TSoundBase::FindSound(const wxFileName& file) {
  wxString key = GetSignalFileKey(file);
  for (auto& item : m_sounds) {
    if (!item->m_stopped && item->m_name.IsSameAs(key, false)) {
      return item.get();
    }
  }
  return nullptr;
}

void TSoundBase::RemoveSound(TSoundItem* item) {
  for (auto it = m_sounds.begin(); it != m_sounds.end(); ++it) {
    if (it->get() == item) {
      // Taken over before the erase, which would otherwise destroy the item before it could be
      // stopped.
      std::unique_ptr<TSoundItem> owned = std::move(*it);
      m_sounds.erase(it);
      owned->Stop();
      return;
    }
  }
}

// The items stay in eFadeIn, so that UpdateFade goes on raising them until EndFadeIns.
void TSoundBase::StartFadeIns() {
  // From silence, whatever changed the waiting sound's volume: the fade's
  // steps raise it.
  for (auto& item : m_sounds) {
    if (item->m_fadeState == eFadeIn) {
      item->Mute();
      item->Play();
    }
  }
}

void TSoundBase::EndFadeIns() {
  for (auto& item : m_sounds) {
    if (item->m_fadeState == eFadeIn) {
      // A paused sound stays silent here; with its state back at eFadeNo, SetPaused(false) will
      // unmute it.
      if (!IsPaused()) {
        item->Unmute();
      }
      item->m_fadeState = eFadeNo;
    } else if (item->m_fadeState == kFadeStateKeep) {
      // The keep mark lasts for one fade only.
      item->m_fadeState = eFadeNo;
    }
  }
  m_fadeKind = eFadeNo;
}

void TSoundBase::RemoveFadedOut() {
  for (auto it = m_sounds.begin(); it != m_sounds.end();) {
    if ((*it)->m_fadeState == eFadeOut) {
      std::unique_ptr<TSoundItem> owned = std::move(*it);
      it = m_sounds.erase(it);
      owned->Stop();
    } else {
      ++it;
    }
  }
}

// Only mutes, so the streams run on silently; PauseAll is the one that stops them.
void TSoundBase::SetPaused(bool paused) {
  std::lock_guard<std::mutex> lock(m_lock);
  SetPausedFlag(paused);
  for (auto& item : m_sounds) {
    if (paused) {
      item->Mute();
    } else if (item->m_fadeState != eFadeIn) {
      // A fade-in sound stays silent while it waits; while it rises, the
      // next fade step sets its volume.
      item->Unmute();
    }
  }
}

bool TSoundBase::IsSeekable(const wxFileName& file) {
  std::lock_guard<std::mutex> lock(m_lock);
  TSoundItem* item = FindSound(file);
  return item != nullptr && item->IsSeekable();
}

void TSoundBase::ResumeAll() {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto& item : m_sounds) {
    if (!item->m_paused) {
      continue;
    }
    item->m_paused = false;
    // A buffered sound can be stopped by name while PauseAll holds it, and must then not start
    // again.
    if (item->m_buffered && item->m_stopped) {
      continue;
    }
    // The mute pause is independent of m_paused: a sound resumed under it runs silently until
    // SetPaused(false).
    if (IsPaused()) {
      item->Mute();
    }
    item->Play();
  }
}

void TSoundBase::PauseAll() {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto& item : m_sounds) {
    if (!item->m_paused) {
      item->m_paused = true;
      item->Stop();
    }
  }
}

void TSoundBase::StopAll() {
  std::lock_guard<std::mutex> lock(m_lock);
  for (auto& item : m_sounds) {
    item->Stop();
  }
  m_sounds.clear();
}

void TSoundBase::Stop(const wxFileName& file) {
  std::lock_guard<std::mutex> lock(m_lock);
  TSoundItem* item = FindSound(file);
  if (item == nullptr) {
    return;
  }
  // A buffered item stays listed as stopped, ready for reuse without loading. A streamed one is
  // destroyed, so the pointer must not be used afterwards.
  if (item->m_buffered) {
    item->Stop();
    item->m_stopped = true;
  } else {
    RemoveSound(item);
  }
}

void TSoundBase::SetVolume(const wxFileName& file, int32_t volume, int32_t balance, int32_t kind) {
  std::lock_guard<std::mutex> lock(m_lock);
  TSoundItem* item = FindSound(file);
  if (item != nullptr) {
    SetItemVolume(item, volume, balance, kind);
  }
}

void TSoundBase::SoundHook(const wxFileName& file) {
  std::lock_guard<std::mutex> lock(m_lock);
  TSoundItem* item = FindSound(file);
  if (item != nullptr) {
    ItemHook(item);
  }
}

void TSoundBase::SetPosition(const wxFileName& file, int32_t position) {
  std::lock_guard<std::mutex> lock(m_lock);
  TSoundItem* item = FindSound(file);
  if (item != nullptr) {
    item->SetPosition(position);
  }
}

bool TSoundBase::IsPlaying(const wxFileName& file) {
  std::lock_guard<std::mutex> lock(m_lock);
  TSoundItem* item = FindSound(file);
  // A sound muted by SetPaused still counts as playing, one held by PauseAll does not.
  return item != nullptr && !item->m_paused && !item->m_stopped && item->IsStreamPlaying();
}

void TSoundBase::FinishFade() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_fadeKind == eFadeNo) {
    return;
  }
  RemoveFadedOut();
  // Under a plain fade in, StartFade or the switch to the second half has already started these
  // sounds.
  if (m_fadeKind == eFadeOut || m_fadeKind == eFadeInAndOut || m_fadeKind == eFadeToNew) {
    StartFadeIns();
  }
  EndFadeIns();
}

// Sounds to keep, fade out or fade in must be marked before this call. A fade out and in of 1501
// ms gets 750 ms for each half.
void TSoundBase::StartFade(int32_t kind, int32_t durationMs, bool fadeOutAll) {
  std::lock_guard<std::mutex> lock(m_lock);
  // A kind without a fade of its own (a renderer's effect number, a damaged
  // game's value) is a cut: otherwise no step would ever start the waiting
  // fade-in sounds.
  if (kind < eFadeNo || kind > eFadeToNew) {
    kind = eFadeNo;
  }
  m_fadeKind = kind;
  // Each half of a fade out and in takes half the time, rounded down.
  m_fadeDuration =
      kind == eFadeInAndOut ? static_cast<float>(std::floor(durationMs / 2.0)) : static_cast<float>(durationMs);
  if (fadeOutAll) {
    for (auto& item : m_sounds) {
      // Spares the sounds marked by KeepSound and the new ones waiting to fade in.
      if (item->m_fadeState == eFadeNo) {
        item->m_fadeState = eFadeOut;
      }
    }
  }
  // These kinds have no fading-out phase, so the outgoing sounds go at once.
  if (kind == eFadeNo || kind == eFadeIn) {
    RemoveFadedOut();
  }
  // With the other two kinds the new sounds wait until the outgoing ones are gone.
  if (kind == eFadeNo || kind == eFadeIn || kind == eFadeToNew) {
    StartFadeIns();
    if (kind == eFadeNo) {
      EndFadeIns();
    }
  }
  m_fadeClock.Restart();
}

void TSoundBase::UpdateFade(bool finish) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_fadeKind == eFadeNo) {
    return;
  }
  float t = static_cast<float>(m_fadeClock.GetElapsed());
  // A duration of zero ends here on the first call, which also keeps the division below from
  // dividing by zero. During the first half of a fade out and in, finish only moves on to the
  // second half; FinishFade ends both.
  if (t >= m_fadeDuration || finish) {
    RemoveFadedOut();
    if (m_fadeKind == eFadeInAndOut) {
      // The second half runs as a fade in of the same length.
      StartFadeIns();
      m_fadeKind = eFadeIn;
      m_fadeClock.Restart();
    } else if (m_fadeKind == eFadeOut) {
      StartFadeIns();
      EndFadeIns();
    } else {
      EndFadeIns();
    }
    return;
  }
  // The clock runs on during a pause, so the fade can end above, or continue further along after
  // the pause.
  if (IsPaused()) {
    return;
  }
  // The fade-in sounds of the first half of a fade out and in are not started
  // yet and stay silent.
  bool fadeOuts = m_fadeKind == eFadeOut || m_fadeKind == eFadeInAndOut || m_fadeKind == eFadeToNew;
  bool fadeIns = m_fadeKind == eFadeIn || m_fadeKind == eFadeToNew;
  // After 250 of 1000 ms, sounds fading out are at 0.75 of their own volume and those fading in at
  // 0.25.
  float progress = t / m_fadeDuration;
  for (auto& item : m_sounds) {
    if (fadeOuts && item->m_fadeState == eFadeOut) {
      item->SetVolumeFactor(1.0f - progress);
    } else if (fadeIns && item->m_fadeState == eFadeIn) {
      item->SetVolumeFactor(progress);
    }
  }
}

void TSoundBase::GetDebugInfo(wxArrayString& lines) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_sounds.empty()) {
    lines.Add("No Loaded Sounds");
    return;
  }
  if (m_fadeKind != eFadeNo) {
    lines.Add("Current Sound Fade: " + GetSoundFadeName(m_fadeKind));
    lines.Add(wxString());
  }
  lines.Add("Loaded Sounds:");
  for (auto& item : m_sounds) {
    lines.Add("Sound File: " + item->m_name);
    lines.Add(wxString::Format("Volume: %d, Balance: %d", item->GetVolume(), item->GetBalance()));
    lines.Add(wxString::Format("Paused: %s, Streamed: %s, Stopped: %s", TrueFalse(item->m_paused),
                               TrueFalse(!item->m_buffered), TrueFalse(item->m_stopped)));
    lines.Add("Sound Fade: " + GetSoundFadeName(item->m_fadeState));
    lines.Add(wxString());
  }
}

// Replaces whatever fade state the sound had, including an earlier mark to fade out.
void TSoundBase::KeepSound(const wxFileName& file) {
  std::lock_guard<std::mutex> lock(m_lock);
  TSoundItem* item = FindSound(file);
  if (item != nullptr) {
    item->m_fadeState = kFadeStateKeep;
  }
}

void TSoundBase::FadeOutSound(const wxFileName& file) {
  std::lock_guard<std::mutex> lock(m_lock);
  TSoundItem* item = FindSound(file);
  // A sound that is kept or fading in holds its state. This only sets the mark; the volume falls
  // with the steps of a fade that has an outgoing part.
  if (item != nullptr && item->m_fadeState == eFadeNo) {
    item->m_fadeState = eFadeOut;
  }
}
