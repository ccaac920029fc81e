/*
 * Builds records through the game's own create and link calls, so a test gets linked data without
 * spelling out table and field ids. AddLanguage and AddValue build on AddRecord. SetTextIn fills a
 * Texts record, such as one from GetOrAddText, through one child record per language. Nothing is
 * cached here; each call searches the links as they stand.
 */
#include "support/game_records.h"

#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <wx/filename.h>

TNarravelleObject AddRecord(TNarravelleGame& game, int32_t tableId, const TNarravelleObject& parent, int32_t fieldId,
                            const wxString& name) {
  TNarravelleObject record = game.CreateObject(tableId, parent, fieldId);
  record.SetName(name);
  return record;
}

TNarravelleObject AddLanguage(TNarravelleGame& game, const wxString& name) {
  return AddRecord(game, kTableLanguages, game.GetGameObject(), kGameFieldLanguages, name);
}

TNarravelleObject GetOrAddText(TNarravelleGame& game, TNarravelleObject& record, int32_t fieldId) {
  TNarravelleObject text = record.GetLinkedObject(fieldId);
  // A record that is already linked is returned with its contents, and only an empty link leads to
  // a new one.
  if (text.IsEmpty()) {
    text = game.CreateObject(kTableTexts, record, fieldId);
  }
  return text;
}

TNarravelleObject SetTextIn(TNarravelleGame& game, TNarravelleObject& text, const TNarravelleObject& language,
                            const wxString& string, const wxString& speechFile) {
  TObjectList records;
  text.GetLinkedObjects(kTextFieldTextLanguages, kSortStored, records);
  TNarravelleObject textLanguage;
  // The match goes by the linked language, not by position. The first match is taken, and further
  // records are left alone.
  for (const auto& record : records) {
    if (record->GetLinkedObject(kTextLanguageFieldLanguage) == language) {
      textLanguage = *record;
      break;
    }
  }
  if (textLanguage.IsEmpty()) {
    textLanguage = game.CreateObject(kTableTextLanguages, text, kTextFieldTextLanguages);
    // The language link is what the search above looks for. Without it, a second call for this
    // language would find no match and add another record.
    textLanguage.SetLink(kTextLanguageFieldLanguage, language, false);
  }
  textLanguage.SetString(kTextLanguageFieldText, string, kSetModeChanged);
  textLanguage.SetPath(kTextLanguageFieldSpeech, wxFileName(speechFile), kSetModeChanged);
  return textLanguage;
}

TNarravelleObject AddValue(TNarravelleGame& game, const TNarravelleObject& scene, const wxString& name, int32_t value,
                           const wxString& string) {
  TNarravelleObject record = AddRecord(game, kTableValues, scene, kSceneFieldValues, name);
  record.SetInt(kValueFieldValue, value, kSetModeChanged);
  record.SetString(kValueFieldString, string, kSetModeChanged);
  return record;
}
