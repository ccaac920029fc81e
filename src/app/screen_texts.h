// The texts on screen of the running game: the one blocking text, the background texts and the texts shown on
// elements, with what a savegame keeps of them.
#pragma once

#include "data/narravelle_object.h"

#include <cstdint>
#include <list>
#include <memory>

class TGameControl;
class TGCharacter;
class THText;
struct TPoint;

// Owns every text on screen so that their lifetimes, the game link of the
// blocking text (477) and their savegame rows change in one place. Owned by
// the game control, which it asks for the game, the scene's elements and the
// dialog; the game control forwards its text operations here.
class TScreenTexts {
 public:
  explicit TScreenTexts(TGameControl& control);
  ~TScreenTexts();
  TScreenTexts(const TScreenTexts&) = delete;
  TScreenTexts& operator=(const TScreenTexts&) = delete;

  void ShowText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment, const TNarravelleObject& font,
                const TPoint& position);
  void ShowBackgroundText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                          const TNarravelleObject& font, const TPoint& position);
  void ShowObjectText(const TNarravelleObject& text, const TNarravelleObject& object, int32_t alignment,
                      const TNarravelleObject& font, const TPoint& position);
  void EndText();
  void StopTextOf(const TNarravelleObject& text);
  void RemoveObjectText(const TNarravelleObject& object);
  bool IsCurrentTextOf(const TNarravelleObject& text) const;
  void SkipCurrentText();
  void UpdateTexts();
  void ClearAllTexts();
  void AttachObjectTexts();
  // Ended background texts go here, then the texts are drawn; true when a
  // blocking text was drawn.
  bool PaintTexts();
  bool HasTextOf(const TGCharacter& character) const;
  bool IsBlockingTextActive() const;

  // The savegame pair: the texts (and the dialog, whose link the restore
  // reads in the middle of rebuilding the texts) store their state in their
  // rows, and are rebuilt from the rows.
  void PrepareTextsAndDialogForSave();
  void RestoreTextsAndDialog();

  THText* GetBlockingText() const { return m_blockingText.get(); }
  const std::list<std::unique_ptr<THText>>& GetBackgroundTexts() const { return m_backgroundTexts; }
  const std::list<std::unique_ptr<THText>>& GetObjectTexts() const { return m_objectTexts; }

 private:
  // Deletes the blocking text; clears game link 477 (with notification).
  void DeleteBlockingText();
  // After the blocking text moved on: it goes when it has ended.
  void DeleteBlockingTextOnceEnded();

  TGameControl& m_control;
  std::unique_ptr<THText> m_blockingText;
  std::list<std::unique_ptr<THText>> m_backgroundTexts;
  std::list<std::unique_ptr<THText>> m_objectTexts;
};
