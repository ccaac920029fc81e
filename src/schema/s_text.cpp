// A text being shown or spoken: its parts and pause tags, display time and speed, and its speech through the sound
// interface.
#include "schema/s_text.h"

#include "data/narravelle.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <wx/log.h>

namespace {

// Splits a text at its pause tags into parts shown one after another, and drives the speech that
// goes with it through messages to a receiver. Start loads the text into the row's remaining
// field, and PreparePart moves one part at a time from there to the part field and gives it a
// duration. Update calls PreparePart again when that time has passed or the awaited speech has
// ended, and Stop clears the row once nothing is left. The progress lives in the row's fields,
// while the speech path and the stopwatch belong to the object.
constexpr double kMsPerCharacter = 130.0;
// Sound kind of a speech file for the sound system.
constexpr int32_t kNormalTextSpeed = 100;

// The clamp comes before the cast because converting a double outside the range of int32_t is
// undefined. 20,000,000 characters at 130 ms give 2.6e9, which becomes 2147483647.
int32_t ClampToInt32(double ms) {
  return int32_t(std::clamp(ms, double(std::numeric_limits<int32_t>::min()), double(INT32_MAX)));
}

// The number of a pause tag such as "2", "2s" or "500ms" in ms; false when the
// tag holds anything but digits before its unit, or no digit at all.
bool ParsePauseNumber(wxString tag, int32_t& ms) {
  int64_t factor = 1000;
  // "ms" has to be tested before "s": "500ms" also ends in "s" and would be left as "500m", which
  // the digit check refuses.
  if (tag.EndsWith("ms")) {
    tag.RemoveLast(2);
    factor = 1;
  } else if (tag.EndsWith("s")) {
    tag.RemoveLast(1);
  }
  if (tag.empty()) {
    return false;
  }
  int64_t number = 0;
  for (const wxUniChar c : tag) {
    if (c < '0' || c > '9') {
      return false;
    }
    // Past INT32_MAX the number is clamped anyway; stop it growing further.
    number = std::min<int64_t>(number * 10 + (c - '0'), INT32_MAX);
  }
  // The product is formed in 64 bits, so it cannot overflow before the clamp: "3000000s" gives 3e9
  // and ends as 2147483647. ms is written only on success.
  ms = int32_t(std::min<int64_t>(number * factor, INT32_MAX));
  return true;
}

}  // namespace

// Start is virtual, but called from a constructor it runs this class's version, not an override.
TSText::TSText(const TNarravelleObject* activeText, const TNarravelleObject* text, TSignalSlot* receiver, bool timed)
    : TNarravelleObject(activeText), m_timed(timed), m_shownText(text), m_receiver(receiver) {
  Start(GetGameSetting(kGameFieldTextOutputMode, 0));
}

TSText::~TSText() = default;

// Start's call to Stop still finds the former text's speech path here, so the old speech is ended
// before the new one is looked up.
void TSText::Show(const TNarravelleObject* text) {
  m_shownText.Attach(text);
  Start(GetGameSetting(kGameFieldTextOutputMode, 0));
}

void TSText::Start(int32_t mode) {
  // Must come before GetTextAndSpeech, which replaces the path that the stop message needs.
  Stop();
  if (IsEmpty()) {
    return;
  }
  // Set before any tag is handled, because an invalid tag or an empty text ends in Stop, which has
  // to be able to clear it again.
  SetBool(kActiveTextFieldActive, true, kSetModeChanged);
  wxString text;
  m_shownText.GetTextAndSpeech(text, m_speechFile);
  int32_t disabled = 0;
  // Speech counts as off only when the receiver answers with a nonzero value; no receiver or no
  // answer leaves it on.
  const bool speechOff = SendToReceiver(eSigSoundIsDisabled, false, disabled) && disabled != 0;

  // With only speech, the duration of -1 keeps Update's timer out of play. When the speech ends,
  // PreparePart finds nothing left and stops the text.
  if (mode == eOnlySpeechOutput && !speechOff) {
    SetString(kActiveTextFieldRemaining, wxString(), kSetModeChanged);
    SetString(kActiveTextFieldPart, wxString(), kSetModeChanged);
    SetBool(kActiveTextFieldWaitingForSpeech, true, kSetModeChanged);
    SetInt(kActiveTextFieldDuration, -1, kSetModeChanged);
  } else {
    if (mode == eOnlyTextOutput || speechOff) {
      // Without a path, PreparePart times the parts by their length instead of waiting for speech.
      m_speechFile.Clear();
      m_speechSuppressed = true;
    }
    // The rest is still written after an invalid tag, though the text stays
    // stopped and its speech is not started.
    if (GetOwner() != nullptr && !ReplaceValueTags(text, *GetOwner())) {
      ReportInvalidTag(text);
    }
    SetString(kActiveTextFieldRemaining, text, kSetModeChanged);
    PreparePart();
  }

  int32_t volume = 0;
  // Speech starts last, since the steps above may have stopped the text and cleared the path.
  // Without an answer about the volume nothing is played.
  if (HasSpeechFile() && SendToReceiver(eSigSoundSpeechVolume, false, volume)) {
    int32_t unused = 0;
    SendToReceiver(eSigSoundPlay, true, unused, volume, 0, 0, eSpeechVolume);
  }
}

void TSText::Stop() {
  if (HasSpeechFile()) {
    // Sent before the path is cleared, because the message carries it. A second Stop finds no path
    // and sends nothing.
    int32_t unused = 0;
    SendToReceiver(eSigSoundStop, true, unused);
    m_speechFile.Clear();
  }
  m_speechSuppressed = false;
  SetString(kActiveTextFieldRemaining, wxString(), kSetModeChanged);
  SetString(kActiveTextFieldPart, wxString(), kSetModeChanged);
  SetInt(kActiveTextFieldDuration, 0, kSetModeChanged);
  SetBool(kActiveTextFieldWaitingForSpeech, false, kSetModeChanged);
  SetBool(kActiveTextFieldActive, false, kSetModeChanged);
}

// Works on local copies and writes them back at the end. "Hello<p2>World" first gives the part
// "Hello" for 2000 ms and leaves "World"; the next call finds no tag and, when timed without
// speech, shows "World" for 5 * 130 = 650 ms; the third finds nothing and stops.
void TSText::PreparePart() {
  wxString remaining = GetString(kActiveTextFieldRemaining);
  int32_t duration = GetInt(kActiveTextFieldDuration);
  bool applySpeed = false;
  SetBool(kActiveTextFieldWaitingForSpeech, false, kSetModeChanged);

  wxString part;
  const size_t tagStart = remaining.find("<p");
  if (tagStart == wxString::npos) {
    part = remaining;
    remaining.clear();
    duration = -1;
    if (m_timed) {
      if (HasSpeechFile()) {
        // An empty last part does not wait, so the check at the end can stop the text at once.
        if (!part.empty()) {
          SetBool(kActiveTextFieldWaitingForSpeech, true, kSetModeChanged);
        }
      } else {
        duration = TextLengthToDuration(part.length());
        m_partStopwatch.Restart();
        applySpeed = true;
      }
    }
  } else {
    part = remaining.substr(0, tagStart);
    const size_t tagEnd = remaining.find('>', tagStart + 2);
    if (tagEnd == wxString::npos) {
      ReportInvalidTag(remaining);
      m_partStopwatch.Restart();
    } else {
      const wxString tag = remaining.substr(tagStart + 2, tagEnd - tagStart - 2);
      if (tag == "t") {
        // tagStart equals the length of the part before the tag: "Hello<pt>" gives 650 ms.
        duration = TextLengthToDuration(tagStart);
        applySpeed = true;
      } else if (tag.empty()) {
        // A bare "<p>" holds the part until Skip.
        duration = -1;
      } else if (tag == "a") {
        duration = -1;
        if (HasSpeechFile()) {
          SetBool(kActiveTextFieldWaitingForSpeech, true, kSetModeChanged);
        } else {
          if (!m_speechSuppressed) {
            wxLogWarning("text of '%s' (id: %d) has a <pa> pause tag but no speech file.",
                         m_shownText.GetParent().GetQualifiedName(3), m_shownText.GetId().objectId);
          }
          SetBool(kActiveTextFieldWaitingForSpeech, false, kSetModeChanged);
          // Falls back to the reading time, as nothing would otherwise end the wait; applySpeed
          // stays false, so the text speed does not scale it.
          duration = TextLengthToDuration(tagStart);
        }
      } else if (ParsePauseNumber(tag, duration)) {
        applySpeed = true;
      } else {
        ReportInvalidTag(remaining);
      }
      remaining = remaining.substr(tagEnd + 1);
      m_partStopwatch.Restart();
    }
  }

  // Only real display times are scaled, not the -1 of an open end. At speed 200 a pause of 2000 ms
  // lasts 1000, at speed 50 it lasts 4000; zero and negative speeds are ignored.
  if (applySpeed) {
    const int32_t speed = GetGameSetting(kGameFieldTextSpeed, kNormalTextSpeed);
    if (speed != kNormalTextSpeed && speed > 0) {
      duration = ClampToInt32(100.0 / speed * duration);
    }
  }

  SetString(kActiveTextFieldRemaining, remaining, kSetModeChanged);
  SetString(kActiveTextFieldPart, part, kSetModeChanged);
  SetInt(kActiveTextFieldDuration, duration, kSetModeChanged);
  // Checked after the fields are written, so that Stop's cleared values are the ones that remain.
  // Awaited speech keeps even an empty text alive.
  if (part.empty() && remaining.empty() && !GetBool(kActiveTextFieldWaitingForSpeech)) {
    Stop();
  }
}

void TSText::Update() {
  // A stopped text keeps its last fields; taking parts from them would only
  // repeat the warning about a tag that stopped it.
  if (!GetBool(kActiveTextFieldActive)) {
    return;
  }
  const int32_t duration = GetInt(kActiveTextFieldDuration);
  // A negative duration must be excluded, or any elapsed time would count as enough.
  if (duration >= 0 && m_partStopwatch.GetElapsed() >= duration) {
    PreparePart();
    return;
  }
  int32_t playing = 1;
  // Moves on only when the receiver reports that nothing is playing; without an answer the text
  // goes on waiting.
  if (GetBool(kActiveTextFieldWaitingForSpeech) && SendToReceiver(eSigSoundIsPlaying, true, playing) && playing == 0) {
    PreparePart();
  }
}

// Ignores the time left and any awaited speech. Skipping the last part leaves nothing to show, so
// PreparePart stops the text and its speech.
void TSText::Skip() { PreparePart(); }

void TSText::ReportInvalidTag(const wxString& text) {
  wxLogWarning("Invalid tag in text: '%s'", text);
  Stop();
}

int32_t TSText::TextLengthToDuration(size_t length) { return ClampToInt32(double(length) * kMsPerCharacter); }

bool TSText::SendToReceiver(int32_t code, bool withSpeechFile, int32_t& answer, int32_t param0, int32_t param1,
                            int32_t param2, int32_t param3) const {
  if (m_receiver == nullptr) {
    return false;
  }
  TSignalMessage message(code);
  if (withSpeechFile) {
    message.fileName = m_speechFile;
  }
  message.param0 = param0;
  message.param1 = param1;
  message.param2 = param2;
  message.param3 = param3;
  TSignalMessage reply;
  m_receiver->HandleSignal(message, reply);
  // A reply counts as an answer only when it carries the code of the question; otherwise the
  // caller's variable keeps its value.
  if (reply.id != code) {
    return false;
  }
  answer = reply.param0;
  return true;
}

int32_t TSText::GetGameSetting(int32_t fieldId, int32_t fallback) const {
  if (IsEmpty() || GetOwner() == nullptr) {
    return fallback;
  }
  return GetOwner()->GetGameObject().GetInt(fieldId);
}
