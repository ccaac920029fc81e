#pragma once

#include "data/data_group.h"
#include "data/narravelle_object.h"

#include <cstdint>

#include <wx/string.h>

class TNarravelleGame;

// Small builders of game records for tests. They work whether or not the
// create callbacks have already made the owned records they fill in.

// A new record of the table as child of parent in fieldId, with a name.
TNarravelleObject AddRecord(TNarravelleGame& game, int32_t tableId, const TNarravelleObject& parent, int32_t fieldId,
                            const wxString& name);
// A new Languages record under the game, named name.
TNarravelleObject AddLanguage(TNarravelleGame& game, const wxString& name);
// The Texts record that fieldId of record links to, created when it is empty.
TNarravelleObject GetOrAddText(TNarravelleGame& game, TNarravelleObject& record, int32_t fieldId);
// Sets the text (and speech file) of a Texts record in one language, in the
// TextLanguages record of that language, which is created when missing.
TNarravelleObject SetTextIn(TNarravelleGame& game, TNarravelleObject& text, const TNarravelleObject& language,
                            const wxString& string, const wxString& speechFile = wxString());
// A new Values record in a scene.
TNarravelleObject AddValue(TNarravelleGame& game, const TNarravelleObject& scene, const wxString& name, int32_t value,
                           const wxString& string);

// Counts the changes of one field of the row it is registered on.
class TFieldChangeCounter : public TEventHandlerInterface {
 public:
  explicit TFieldChangeCounter(int32_t fieldId) : m_fieldId(fieldId) {}
  void OnFieldChanged(int32_t /*eventType*/, int32_t fieldId, TNarravelleObject* /*related*/) override {
    m_count += fieldId == m_fieldId ? 1 : 0;
  }
  int m_count = 0;

 private:
  int32_t m_fieldId;
};
