#pragma once

#include "data/signal_slot.h"
#include "data/stopwatch.h"
#include "schema/record_classes.h"

#include <cstddef>
#include <cstdint>

#include <wx/filename.h>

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

  virtual void Show(const TNarravelleObject* text);
  // mode: 0 text and speech, 1 only speech, 2 only text.
  virtual void Start(int32_t mode);
  virtual void Stop();
  virtual void PreparePart();

  // The per-frame check: takes the next part when the current one is over.
  void Update();
  // Goes on to the next part at once.
  void Skip();
  const TTText& GetTextRecord() const { return m_shownText; }
  void ReportInvalidTag();
  // 130 ms per character.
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
};
