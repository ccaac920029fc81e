#pragma once

#include "mmedialib/sound_base.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The state of one recorded stream, copied out under the sound lock.
struct TRecordedSound {
  // Distinct per item made, so a test can tell a reused item from a new one.
  int32_t serial = 0;
  wxString name;
  int32_t kind = 0;
  bool paused = false;
  bool stopped = false;
  bool buffered = false;
  int32_t fadeState = 0;
  bool loop = false;
  // The stream plays (Play called, no Stop or end since).
  bool streamPlaying = false;
  // Requested volume in percent, effective volume 0..1, balance -1..1.
  int32_t volume = 0;
  float effectiveVolume = 0.0f;
  float balance = 0.0f;
  // The stream's volume now: 0 when muted, effective x factor otherwise.
  float streamVolume = 0.0f;
  // The last volume factor set, 1 after an unmute.
  float factor = 1.0f;
  bool muted = false;
  int32_t position = -1;
  // Every call on the stream in order: "play", "stop", "mute", "unmute",
  // "factor <f>", "position <n>", "volume", "hook".
  std::vector<std::string> calls;
};

// One Play request as the interface passed it.
struct TPlayRequest {
  wxString file;
  int32_t volume;
  int32_t balance;
  bool loop;
  bool buffered;
  bool fadeIn;
  int32_t kind;
};

// A recording sound back end for tests: it plays nothing but keeps, per item,
// what a real stream would have been told, and follows the real back end's
// rules (a buffered request reuses a stopped buffered item of the same name
// with case; volumes are scaled by kind; a fade-in item starts muted and
// unstarted; ends of streams remove all but buffered items). EndStream does
// what the audio thread does when a stream ends, from any thread.
class TRecordingSound : public TSoundBase {
 public:
  TRecordingSound() = default;
  ~TRecordingSound() override;

  bool Play(const wxFileName& file, int32_t volume, int32_t balance, bool loop, bool buffered, bool fadeIn,
            int32_t kind) override;
  void ApplyVolumes(int32_t music, int32_t sound, int32_t speech) override;
  void SetItemVolume(TSoundItem* item, int32_t volume, int32_t balance, int32_t kind) override;
  void ItemHook(TSoundItem* item) override;
  // Recorded, then done as the real back end does.
  void StartFade(int32_t kind, int32_t durationMs, bool fadeOutAll) override;
  void FinishFade() override;

  // Ends the stream of the first listed sound of that name (with case; empty:
  // of any name) whose stream plays. A buffered one stays listed, any other is
  // removed. False when no such stream plays.
  bool EndStream(const wxString& name = wxString());
  // Play of a file whose cut path is this name fails, as an unreadable file.
  void FailFile(const wxString& name);

  std::vector<TRecordedSound> GetSounds();
  std::vector<TPlayRequest> GetPlayRequests();
  std::vector<std::array<int32_t, 3>> GetApplyVolumesCalls();
  int32_t GetFadeKind();
  float GetFadeDuration();
  // The fades started and finished, in order: "StartFade(kind, ms)" with
  // ", marked" when every other sound was marked to fade out, and
  // "FinishFade" (also when no fade ran).
  std::vector<std::string> GetFadeCalls();
  void ClearFadeCalls();
  // Forgets the recorded play requests, volume calls and fades, for a game
  // that runs on and on (a fuzz target's).
  void ClearRecordedCalls();
  // Listing lines as one vector of UTF-8 strings, for comparing line by line.
  std::vector<std::string> GetDebugLines();

 private:
  // All guarded by m_lock.
  int32_t m_nextSerial = 1;
  std::set<wxString> m_failing;
  std::vector<TPlayRequest> m_playRequests;
  std::vector<std::array<int32_t, 3>> m_applyVolumesCalls;
  std::vector<std::string> m_fadeCalls;
};
