// The running text (TSText), a handle on an ActiveTexts row that knows its text, speech and time on screen.
#pragma once

#include "data/narravelle_object.h"
#include "data/signal_slot.h"
#include "data/stopwatch.h"
#include "schema/record_classes.h"

#include <cstddef>
#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

// A text being shown or spoken: a handle on its ActiveTexts row that also
// knows the Texts row it shows, the speech file in the current language and
// the time its current part has been on screen. The game world derives the
// displayed text from it. The receiver (the sound interface) is borrowed and
// may be null; then the text is shown without speech.
class TSText : public TNarravelleObject {
 public:
  // Attaches to the ActiveTexts row and starts the text once in the game's
  // text output mode.
  TSText(const TNarravelleObject* activeText, const TNarravelleObject* text, TSignalSlot* receiver, bool timed);
  ~TSText() override;

  // Shows another Texts record, from its start.
  virtual void Show(const TNarravelleObject* text);
  // Starts the text from the beginning and its speech; mode: 0 text and
  // speech, 1 only speech, 2 only text (any other value acts as 0).
  virtual void Start(int32_t mode);
  // Ends speech and text: the row becomes inactive with empty parts.
  virtual void Stop();
  // Takes the next part up to a pause tag, with its display time (-1 until
  // skipped or the speech ends); stops the text when nothing is left and no
  // speech is awaited.
  virtual void PreparePart();

  // The per-frame check of an active text: takes the next part when the
  // current one's display time is over or its speech has ended.
  void Update();
  // Goes on to the next part at once (the player clicked the text away).
  void Skip();
  const TTText& GetTextRecord() const { return m_shownText; }
  // Warns about an invalid value or pause tag in text and stops the text.
  void ReportInvalidTag(const wxString& text);
  // 130 ms per character, at most INT32_MAX.
  static int32_t TextLengthToDuration(size_t length);

 protected:
  wxFileName m_speechFile;  // empty when there is none or speech is off
  // Set when the output mode or the sound interface rules speech out; silences
  // the warning about a missing speech file.
  bool m_speechSuppressed = false;
  // Without it, a part that ends without a pause tag stays until it is skipped.
  bool m_timed;
  TStopwatch m_partStopwatch;
  TTText m_shownText;
  TSignalSlot* m_receiver;

 private:
  bool HasSpeechFile() const { return !m_speechFile.GetFullPath().empty(); }
  // Sends a message to the receiver, when there is one, and gives true with
  // reply.param0 in answer when the receiver answered it as a query.
  bool SendToReceiver(int32_t code, bool withSpeechFile, int32_t& answer, int32_t param0 = -1, int32_t param1 = -1,
                      int32_t param2 = -1, int32_t param3 = -1) const;
  // The game record's field, or fallback without a container.
  int32_t GetGameSetting(int32_t fieldId, int32_t fallback) const;
};
