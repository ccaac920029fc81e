// Texts in the current language: the language's text and speech file, value tags replaced by values, and display names.
#include "data/narravelle.h"
#include "schema/field_ids.h"
#include "schema/record_callbacks.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"

#include <cstddef>

namespace {

// The object id of the current Languages record; -1 until one is set.
int32_t g_currentLanguageId = -1;

// Every pass of ReplaceValueTags replaces one tag, so a text needs one pass per
// tag it holds, including those its values bring in. Far more passes than any
// real text has mean a value that refers to itself.
constexpr int kMaxValueTagPasses = 1000;

const wxString& EmptyText() {
  static const wxString empty;
  return empty;
}

}  // namespace

void TTText::SetCurrentLanguage(const TNarravelleObject& language) {
  if (language.IsEmpty() || language.GetId().tableId != kTableLanguages) {
    return;
  }
  g_currentLanguageId = language.GetId().objectId;
}

int32_t TTText::GetCurrentLanguageId() { return g_currentLanguageId; }

bool TTText::GetTextLanguage(TTTextLanguage& out) const {
  out.Attach(nullptr);
  TObjectList languages;
  GetLinkedObjects(kTextFieldTextLanguages, kSortStored, languages);
  for (const auto& textLanguagePtr : languages) {
    const TNarravelleObject& textLanguage = *textLanguagePtr;
    // An empty link gives object id -1, so without a current language the
    // record that names no language is the one found.
    if (textLanguage.GetLinkedObject(kTextLanguageFieldLanguage).GetId().objectId == g_currentLanguageId) {
      out.Attach(&textLanguage);
      return true;
    }
  }
  return false;
}

void TTText::GetTextAndSpeech(wxString& text, wxFileName& speechFile) const {
  TTTextLanguage textLanguage;
  if (!GetTextLanguage(textLanguage)) {
    text.clear();
    speechFile.Clear();
    return;
  }
  text = textLanguage.GetString(kTextLanguageFieldText);
  speechFile = textLanguage.GetPath(kTextLanguageFieldSpeech);
}

const wxString& TTText::GetText() const {
  TTTextLanguage textLanguage;
  if (!GetTextLanguage(textLanguage)) {
    return EmptyText();
  }
  // The reference lives in the record's values, not in the local handle.
  return textLanguage.GetString(kTextLanguageFieldText);
}

bool ReplaceValueTags(wxString& text, const TNarravelle& container) {
  for (int pass = 0; pass < kMaxValueTagPasses; ++pass) {
    const size_t start = text.find("<v");
    if (start == wxString::npos) {
      return true;
    }
    const size_t end = text.find('>', start + 2);
    if (end == wxString::npos) {
      return false;
    }
    bool integer = true;
    size_t nameStart = start + 3;
    if (text[start + 2] != '=') {
      if (text.length() - start < 6) {
        return false;
      }
      const wxUniChar kind = text[start + 2];
      if ((kind != 'i' && kind != 's') || text[start + 3] != '=') {
        return false;
      }
      integer = kind == 'i';
      nameStart = start + 4;
    }
    const wxString name = text.substr(nameStart, end - nameStart);

    TNarravelleObject value;
    wxString replacement;
    if (!container.GetObjectByName(name, kTableValues, value)) {
      replacement = "'?'";
    } else if (integer) {
      replacement = wxString::Format("%d", value.GetInt(kValueFieldValue));
    } else {
      replacement = value.GetString(kValueFieldString);
    }
    text.replace(start, end - start + 1, replacement);
  }
  return false;
}

namespace {

// A text's string in a display name: its first 10 characters and "...".
wxString ShortText(const wxString& text) { return text.substr(0, 10) + "..."; }

bool IsIn(const TNarravelleObject& record, int32_t tableId) {
  return !record.IsEmpty() && record.GetId().tableId == tableId;
}

// The name of a dialog line: who says it in which dialog, and its start.
wxString GetDialogLineName(const TNarravelleObject& dialogPart, const wxString& text) {
  const wxString line = text.length() > 13 ? ShortText(text) : text;
  wxString dialogName;
  for (const TNarravelleObject& ancestor : dialogPart.GetAncestors()) {
    if (IsIn(ancestor, kTableDialogs)) {
      dialogName = ancestor.GetName();
    } else if (IsIn(ancestor, kTableCharacters)) {
      return ancestor.GetName() + ": " + dialogName + ": " + line;
    }
  }
  return line;
}

}  // namespace

wxString& GetTextDisplayName(wxString& name, const TNarravelleObject& record) {
  const TNarravelleObject p1 = record.GetParent();
  const TNarravelleObject p2 = p1.GetParent();
  const TNarravelleObject p3 = p2.GetParent();
  const TNarravelleObject p4 = p3.GetParent();
  const TTText text(&record);
  if (IsIn(p2, kTableCommentSets)) {
    name = p2.GetName() + ": CommentSetEntry: " + ShortText(text.GetText()) + ": " + record.GetName();
  } else if (IsIn(p3, kTableCharacters)) {
    name = p3.GetName() + ": " + p2.GetName() + ": " + record.GetName();
  } else if (IsIn(p1, kTableDialogParts)) {
    name = GetDialogLineName(p1, text.GetText());
  } else if (IsIn(p3, kTableObjects) && IsIn(p4, kTableScenes)) {
    name = p4.GetName() + ": " + p3.GetName() + ": " + p2.GetName();
  } else if (IsIn(p3, kTableObjects)) {
    name = p3.GetName() + ": " + p2.GetName();
  } else if (IsIn(p1, kTableObjects) && p1.GetParentId() == kGameObjectId &&
             p1.GetParentFieldId() == kGameFieldObjects) {
    name = p1.GetName();
  } else {
    name = p2.GetName() + ": " + p1.GetName();
  }
  name = wxString::Format("Id: %d - %s", record.GetId().objectId, name);
  return name;
}
