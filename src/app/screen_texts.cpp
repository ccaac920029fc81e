// The texts on screen: the blocking text that holds the game's input back,
// the background texts said beside play and the texts shown on elements. A
// character speaks at most one text at a time: a new one replaces its
// background text, and a background text waits while its blocking one runs.
#include "app/screen_texts.h"

#include "app/game_control.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/g_character.h"
#include "world/g_text.h"

#include <algorithm>

// Keeps the texts on screen in three places: one blocking text, a list of background texts and a
// list of texts tied to objects. Each text is built on a row of the active-texts table, which is
// what saving fills and restoring reads back. UpdateTexts advances the blocking and background
// texts, and PaintTexts then draws them and drops the background texts that have ended. The
// blocking text is mirrored in a link of the game object, so it is removed through
// DeleteBlockingText, which clears both.
TScreenTexts::TScreenTexts(TGameControl& control) : m_control(control) {}

TScreenTexts::~TScreenTexts() = default;

bool TScreenTexts::PaintTexts() {
  // Ended background texts go here, not in the update, so that a character
  // still counts as speaking until the frame is painted.
  for (auto it = m_backgroundTexts.begin(); it != m_backgroundTexts.end();) {
    if (!(*it)->IsActive()) {
      it = m_backgroundTexts.erase(it);
    } else {
      ++it;
    }
  }
  if (m_control.GetScenePaintControl() != nullptr) {
    m_control.GetScenePaintControl()->MakeCurrent();
  }
  for (const auto& text : m_backgroundTexts) {
    text->Draw(1.0f);
  }
  // Drawn after the background texts, so it lies on top of them where they overlap.
  if (m_blockingText != nullptr && m_blockingText->IsActive()) {
    m_blockingText->Draw(1.0f);
    return true;
  }
  return false;
}

// A blocking text counts only while it is active, but a background text counts as long as it is in
// the list, even when it has ended and awaits the next paint.
bool TScreenTexts::HasTextOf(const TGCharacter& character) const {
  if (m_blockingText != nullptr && m_blockingText->IsActive() && m_blockingText->GetCharacter() == &character) {
    return true;
  }
  return std::any_of(m_backgroundTexts.begin(), m_backgroundTexts.end(),
                     [&character](const auto& text) { return text->GetSpeakingCharacter() == &character; });
}

bool TScreenTexts::IsBlockingTextActive() const { return m_blockingText != nullptr && m_blockingText->IsActive(); }

// Replaces whatever the speaker is saying and whatever text blocks. Without a speaker the
// background texts are left alone.
void TScreenTexts::ShowText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                            const TNarravelleObject& font, const TPoint& position) {
  if (speaker != nullptr) {
    const auto it = std::find_if(m_backgroundTexts.begin(), m_backgroundTexts.end(),
                                 [speaker](const auto& shown) { return shown->GetSpeakingCharacter() == speaker; });
    if (it != m_backgroundTexts.end()) {
      m_backgroundTexts.erase(it);
    }
  }
  // The old text stops as it goes: its speech ends, its speaker stops
  // talking and scripts see it stop.
  EndText();
  TNarravelleGame& game = *m_control.GetGame();
  const TNarravelleObject row = game.CreateSaveGameObject(kTableActiveTexts, text);
  m_blockingText =
      std::make_unique<THText>(row, text, speaker, TNarravelleObject(), alignment, font, position, false, true);
  // A text can be over as soon as it is built; it is then dropped, and the link stays as EndText
  // left it.
  if (m_blockingText->IsActive()) {
    game.GetGameObject().SetLink(kGameFieldBlockingText, *m_blockingText, true);
  } else {
    m_blockingText.reset();
  }
}

// Gives way to a text the speaker already has: the request is dropped, not queued. An ended
// background text that has not been painted away yet still refuses the new one.
void TScreenTexts::ShowBackgroundText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                                      const TNarravelleObject& font, const TPoint& position) {
  if (speaker != nullptr) {
    if (m_blockingText != nullptr && m_blockingText->IsActive() && m_blockingText->GetCharacter() == speaker) {
      return;
    }
    if (std::any_of(m_backgroundTexts.begin(), m_backgroundTexts.end(),
                    [speaker](const auto& shown) { return shown->GetSpeakingCharacter() == speaker; })) {
      return;
    }
  }
  const TNarravelleObject row = m_control.GetGame()->CreateSaveGameObject(kTableActiveTexts, text);
  m_backgroundTexts.push_back(
      std::make_unique<THText>(row, text, speaker, TNarravelleObject(), alignment, font, position, true, true));
}

void TScreenTexts::ShowObjectText(const TNarravelleObject& text, const TNarravelleObject& object, int32_t alignment,
                                  const TNarravelleObject& font, const TPoint& position) {
  m_control.RemoveObjectText(object);
  const TNarravelleObject row = m_control.GetGame()->CreateSaveGameObject(kTableActiveTexts, text);
  m_objectTexts.push_back(std::make_unique<THText>(row, text, nullptr, object, alignment, font, position, true, false));
  // The element gets a bare pointer while the list keeps ownership. If no element is found now,
  // the text stays in the list and AttachObjectTexts can connect it later.
  if (TManagedObject* element = m_control.FindGameObject(object)) {
    element->SetText(m_objectTexts.back().get());
  }
}

void TScreenTexts::DeleteBlockingText() {
  // The text goes first, so code that reacts to the cleared link already finds no blocking text.
  m_blockingText.reset();
  m_control.GetGame()->GetGameObject().ClearLink(kGameFieldBlockingText, true);
}

// Needs a blocking text to exist; both callers check IsBlockingTextActive before they move it on.
void TScreenTexts::DeleteBlockingTextOnceEnded() {
  if (!m_blockingText->IsActive()) {
    DeleteBlockingText();
  }
}

void TScreenTexts::EndText() {
  if (m_blockingText != nullptr) {
    DeleteBlockingText();
  }
}

// Matches by the text's data record, not by its speaker or savegame row. It ends at most one
// background text, and the blocking text as well if that shows the same record.
void TScreenTexts::StopTextOf(const TNarravelleObject& text) {
  const auto it = std::find_if(m_backgroundTexts.begin(), m_backgroundTexts.end(),
                               [&text](const auto& shown) { return shown->GetTextRecord() == text; });
  if (it != m_backgroundTexts.end()) {
    m_backgroundTexts.erase(it);
  }
  if (m_blockingText != nullptr && m_blockingText->GetTextRecord() == text) {
    EndText();
  }
}

void TScreenTexts::RemoveObjectText(const TNarravelleObject& object) {
  const auto it = std::find_if(m_objectTexts.begin(), m_objectTexts.end(), [&object](const auto& shown) {
    return shown->GetLinkedObject(kActiveTextFieldOwner) == object;
  });
  if (it != m_objectTexts.end()) {
    m_objectTexts.erase(it);
  }
}

bool TScreenTexts::IsCurrentTextOf(const TNarravelleObject& text) const {
  return m_blockingText != nullptr && m_blockingText->GetTextRecord() == text && m_blockingText->IsActive();
}

void TScreenTexts::SkipCurrentText() {
  const TNarravelleObject game = m_control.GetGame()->GetGameObject();
  // While the cursor is hidden, the player may skip only if the game allows it explicitly.
  if (game.GetBool(kGameFieldCursorHidden) && !game.GetBool(kGameFieldSkipTextWhileCursorHidden)) {
    return;
  }
  if (IsBlockingTextActive()) {
    m_blockingText->Skip();
    DeleteBlockingTextOnceEnded();
  }
}

// The two kinds end differently: a blocking text is deleted right after the update that ends it,
// while an ended background text stays in the list until PaintTexts.
void TScreenTexts::UpdateTexts() {
  for (const auto& text : m_backgroundTexts) {
    if (text->IsActive()) {
      text->Update();
    }
  }
  if (IsBlockingTextActive()) {
    m_blockingText->Update();
    DeleteBlockingTextOnceEnded();
  }
}

// Connects the kept object texts to the elements of the current scene. Texts whose owner is empty
// or not from the objects table are passed over, as are owners the scene does not contain.
void TScreenTexts::AttachObjectTexts() {
  for (const auto& text : m_objectTexts) {
    const TNarravelleObject object = text->GetLinkedObject(kActiveTextFieldOwner);
    if (object.IsEmpty() || object.GetId().tableId != kTableObjects) {
      continue;
    }
    if (TManagedObject* element = m_control.GetScene().FindObject(object)) {
      element->SetText(text.get());
    }
  }
}

void TScreenTexts::ClearAllTexts() {
  m_backgroundTexts.clear();
  m_objectTexts.clear();
  // The blocking text goes through EndText rather than a plain reset, so that its game link is
  // cleared too.
  EndText();
}

// The dialog link is written here without notification. The blocking text's link needs no writing,
// because ShowText and the restore set it when the text appears.
void TScreenTexts::PrepareTextsAndDialogForSave() {
  TNarravelleObject game = m_control.GetGame()->GetGameObject();
  const TGDialog& dialog = m_control.GetDialogDisplay();
  if (dialog.IsEmpty()) {
    game.ClearLink(kGameFieldShownDialog, false);
  } else {
    game.SetLink(kGameFieldShownDialog, dialog, false);
  }
  if (m_blockingText != nullptr) {
    m_blockingText->PrepareForSave();
  }
  for (const auto& text : m_backgroundTexts) {
    text->PrepareForSave();
  }
  for (const auto& text : m_objectTexts) {
    text->PrepareForSave();
  }
}

void TScreenTexts::RestoreTextsAndDialog() {
  TNarravelleGame& game = *m_control.GetGame();
  // Read before the old texts go: ending the old blocking text clears the
  // link the savegame gave.
  const TNarravelleObject blockingRow = game.GetGameObject().GetLinkedObject(kGameFieldBlockingText);
  ClearAllTexts();
  // Clearing the texts does not touch the shown-dialog link, so it can still be read here.
  m_control.GetDialogDisplay().SetDialog(game.GetGameObject().GetLinkedObject(kGameFieldShownDialog));
  TObjectList rows;
  game.GetObjects(kTableActiveTexts, rows, false);
  for (const auto& row : rows) {
    const TNarravelleObject dataText = row->GetLinkedObject(kActiveTextFieldText);
    // A row that names no text has nothing to show and is left out.
    if (dataText.IsEmpty()) {
      continue;
    }
    auto text = std::make_unique<THText>(*row, dataText);
    text->RestoreAfterLoad();
    // A character's line names its speaker as owner; it is said again, not
    // attached to the character.
    const TNarravelleObject owner = text->GetLinkedObject(kActiveTextFieldOwner);
    if (owner.IsEmpty() || owner.GetId().tableId == kTableCharacters) {
      // The row the saved link pointed to becomes the blocking text again; the other rows without
      // an object as owner become background texts.
      if (*row == blockingRow && m_blockingText == nullptr) {
        m_blockingText = std::move(text);
        // ClearAllTexts may have cleared this link when it ended the old text, so it is put back,
        // without notification.
        game.GetGameObject().SetLink(kGameFieldBlockingText, blockingRow, false);
      } else {
        m_backgroundTexts.push_back(std::move(text));
      }
    } else {
      m_objectTexts.push_back(std::move(text));
      if (TManagedObject* element = m_control.FindGameObject(owner)) {
        element->SetText(m_objectTexts.back().get());
      }
    }
  }
}
