// A text on screen (TGText) and the elements texts are attached to.
#pragma once

#include "data/data_group.h"
#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/stopwatch.h"
#include "schema/s_text.h"

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class TGCharacter;
class TGText;

// An element a displayed text is attached to; the text tells it when it ends.
class TTextOwner {
 public:
  virtual void ReleaseText(TGText* text) = 0;

 protected:
  ~TTextOwner() = default;
};

// A text on screen: a line a character says (placed above it or beside it,
// with its talk animation), a background line, or a text attached to an
// element. It lays out the current part in lines with the text's font,
// draws them, sends the "textStarted" and "textStopped" events and asks the
// "setTextPosition" hook. The game control owns the texts; the speaker and
// the owner are borrowed. A text sends "textStopped" only after it sent
// "textStarted", so every text sends at most one of each.
class TGText : public TSText {
 public:
  // A new text on its new ActiveTexts row. speaker: the character that says
  // it, or null; ownerObject: the element's row for an element's text, else
  // empty; font and position are used without a speaker; background texts
  // do not stop a walking speaker and are kept in the scene's scroll area;
  // timed: parts end after their display time.
  TGText(const TNarravelleObject& activeRow, const TNarravelleObject& dataText, TGCharacter* speaker,
         const TNarravelleObject& ownerObject, int32_t alignment, const TNarravelleObject& font, const TPoint& position,
         bool background, bool timed);
  // A text whose row a savegame restored; RestoreAfterLoad must follow.
  TGText(const TNarravelleObject& activeRow, const TNarravelleObject& dataText);
  // Stops the text (speech, events, talk animation, owner) and deletes its
  // row.
  ~TGText() override;
  TGText(const TGText&) = delete;
  TGText& operator=(const TGText&) = delete;

  void Stop() override;
  // The next part, laid out again and placed anew.
  void PreparePart() override;

  // Draws the current part; with a speaker only while its scene is shown,
  // with the speaker's alpha instead of the given one.
  void Draw(float alpha);
  TGCharacter* GetCharacter() const { return m_speaker; }
  // The character that says the text, kept after the text ended (when
  // GetCharacter is null) until it is deleted: its line is still on the
  // game control's lists until then.
  TGCharacter* GetSpeakingCharacter() const { return m_saidBy; }
  void SetOwner(TTextOwner* owner) { m_owner = owner; }
  void ForgetOwner(const TTextOwner* owner);

  // Writes the elapsed time of the current part (menu time left out) into
  // the row.
  void PrepareForSave();
  // After a savegame load: the part's elapsed time, the speaker of link 684
  // and the alignment the game gives texts of that kind.
  void RestoreAfterLoad();

  void LayOutLines();
  // Places the block above or beside the speaker, unless the script's hook
  // placed it.
  void UpdatePosition();

  const wxArrayString& GetLines() const { return m_lines; }
  const std::vector<int32_t>& GetLineWidths() const { return m_lineWidths; }
  int32_t GetAlignment() const { return m_alignment; }
  bool IsSuspended() const { return m_suspended; }
  bool IsPlaced() const { return m_placed; }
  bool IsActive() const;
  TStopwatch& GetPartStopwatch() { return m_partStopwatch; }

  // A menu scene opens over the playable scene: no text is drawn until it
  // closes.
  static void SuspendRunningTexts();
  // The menu closed: the menu time does not count, and speakers that stand
  // talk again.
  static void ResumeRunningTexts();
  // The scene is shown: its standing speakers talk again.
  static void RestartTalkAnimations(const TNarravelleObject& scene);

 private:
  // New-text steps: font and position, the start in the output mode of its
  // kind, the flags, link 684, the start event and the speaker's talking.
  void SetUp(TGCharacter* speaker, const TNarravelleObject& ownerObject, int32_t alignment,
             const TNarravelleObject& font, const TPoint& position, bool background);
  // The current part with its line breaks as line feeds.
  wxString GetPartText() const;

  wxArrayString m_lines;
  std::vector<int32_t> m_lineWidths;
  bool m_suspended = false;
  bool m_placed = false;
  TGCharacter* m_speaker = nullptr;
  TGCharacter* m_saidBy = nullptr;
  int32_t m_alignment = 0;
  TTextOwner* m_owner = nullptr;
  // "textStarted" was sent (or, for a restored text, was sent before the
  // save) and "textStopped" is still owed.
  bool m_startSent = false;
};

// A text that is also a field-change handler of its row.
class THText : public TGText, public TEventHandlerInterface {
 public:
  THText(const TNarravelleObject& activeRow, const TNarravelleObject& dataText, TGCharacter* speaker,
         const TNarravelleObject& ownerObject, int32_t alignment, const TNarravelleObject& font, const TPoint& position,
         bool background, bool timed);
  THText(const TNarravelleObject& activeRow, const TNarravelleObject& dataText);
  ~THText() override;

  void OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* relatedObject) override;
};

// Every text made as a new text, while it lives; owns nothing.
std::vector<TGText*>& ShownTexts();
// The time the menu scene has been shown, for the suspended texts.
TStopwatch& TextMenuStopwatch();

// Names of the scripts' global functions; empty for none.
void SetTextStartedHandler(const wxString& name);
void SetTextStoppedHandler(const wxString& name);
void SetTextPositionHook(const wxString& name);
