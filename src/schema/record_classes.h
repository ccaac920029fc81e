// Typed handles on the rows of the game project's tables, each with its table's operations.
#pragma once

#include "data/narravelle_object.h"

#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelle;
class TTTextLanguage;

// Typed handles on the rows of the game project's tables. A record class adds
// no data to TNarravelleObject: it names the table whose row it stands for and
// carries that table's operations. Like every handle it attaches to a row's
// master and becomes empty when the row goes. The running text (TSText) is the
// one record class with data of its own; it lives in s_text.h.

// A row of Actions.
class TTAction : public TNarravelleObject {
 public:
  TTAction() = default;
  explicit TTAction(const TNarravelleObject* object) : TNarravelleObject(object) {}

  // An action of this execution type starts at once, without the character
  // walking to the object first.
  static bool IsImmediateExecutionType(int32_t type);
};

// A row of ActiveActions: one running action.
class TSAction : public TNarravelleObject {
 public:
  TSAction() = default;
  explicit TSAction(const TNarravelleObject* object) : TNarravelleObject(object) {}
};

// A row of Characters.
class TTCharacter : public TNarravelleObject {
 public:
  TTCharacter() = default;
  explicit TTCharacter(const TNarravelleObject* object) : TNarravelleObject(object) {}

  // Appends object to the inventory unless it is there (then false). With
  // scroll, every interface of the character with item slots scrolls so that
  // the new last item is visible.
  bool AddItem(const TNarravelleObject& object, bool scroll);
  // Appends every object of the list not yet in the inventory, in list order.
  void AddItems(const TObjectList& objects);
  // False when the object is not in the inventory.
  bool RemoveItem(const TNarravelleObject& object);
};

// A row of Texts: one text in every language of the game.
class TTText : public TNarravelleObject {
 public:
  TTText() = default;
  explicit TTText(const TNarravelleObject* object) : TNarravelleObject(object) {}

  // The current language (a Languages record) through which every text is
  // read; an empty handle or a record of another table changes nothing.
  // Process-wide, main thread only.
  static void SetCurrentLanguage(const TNarravelleObject& language);
  // The current language's object id; -1 until one is set.
  static int32_t GetCurrentLanguageId();

  // The first of the text's TextLanguages records, in stored order, whose
  // language is the current one; false, with out empty, when none is.
  bool GetTextLanguage(TTTextLanguage& out) const;
  // The text and speech file in the current language; both empty without one.
  void GetTextAndSpeech(wxString& text, wxFileName& speechFile) const;
  // The text in the current language, or an empty text. The reference is
  // valid until the TextLanguages record changes.
  const wxString& GetText() const;
};

// A row of Scenes.
class TTScene : public TNarravelleObject {
 public:
  TTScene() = default;
  explicit TTScene(const TNarravelleObject* object) : TNarravelleObject(object) {}

  // The scene's name text in the current language.
  wxString GetNameText() const;
};

// A row of Values.
class TTValue : public TNarravelleObject {
 public:
  TTValue() = default;
  explicit TTValue(const TNarravelleObject* object) : TNarravelleObject(object) {}

  // The value becomes min + r mod (max - min + 1) for the C library's next
  // random number r; bounds given the wrong way round are swapped.
  void SetRandomValue(int32_t min, int32_t max);
};

// A row of Conditions.
class TTCondition : public TNarravelleObject {
 public:
  TTCondition() = default;
  explicit TTCondition(const TNarravelleObject* object) : TNarravelleObject(object) {}

  // Sets the value of a plain condition (with notification); false for an
  // empty handle, a combined condition or an unchanged value.
  bool SetValue(bool value);
  // The condition's truth: a plain one its value, a combined one its two
  // conditions joined; an empty handle is true. A combined condition met again
  // further down its own chain is a cycle, logged once, and counts as false.
  bool Evaluate() const;
};

// A row of ActionParts.
class TTActionPart : public TNarravelleObject {
 public:
  TTActionPart() = default;
  explicit TTActionPart(const TNarravelleObject* object) : TNarravelleObject(object) {}

  // The command opens an if-block.
  static bool IsIfCommand(int32_t command);
};

// A row of Animations.
class TTAnimation : public TNarravelleObject {
 public:
  TTAnimation() = default;
  explicit TTAnimation(const TNarravelleObject* object) : TNarravelleObject(object) {}

  // The animation belongs to an outfit with a 3D model file.
  bool HasModel() const;
  void SetFramesMirrored(bool mirrored);
};

// A row of ActiveAnimations: one running animation.
class TSAnimation : public TNarravelleObject {
 public:
  TSAnimation() = default;
  explicit TSAnimation(const TNarravelleObject* object) : TNarravelleObject(object) {}
};

// A row of Points: one way point.
class TTPoint : public TNarravelleObject {
 public:
  TTPoint() = default;
  explicit TTPoint(const TNarravelleObject* object) : TNarravelleObject(object) {}
};

// A row of Objects.
class TTObject : public TNarravelleObject {
 public:
  TTObject() = default;
  explicit TTObject(const TNarravelleObject* object) : TNarravelleObject(object) {}

  // The object's name text in the current language, or its own name when
  // that text is empty.
  wxString GetNameText() const;
};

// A row of Buttons.
class TTButton : public TNarravelleObject {
 public:
  TTButton() = default;
  explicit TTButton(const TNarravelleObject* object) : TNarravelleObject(object) {}

  // The button is its interface's standard command.
  bool IsStandardCommand() const;
  // A command button (kind 3 or 6).
  bool IsCommand() const;
  // Its condition (none counts as true) differs from its negate flag.
  bool IsEnabled() const;
  wxString GetNameText() const;
  wxString GetConnectingText() const;
};

// A row of Dialogs.
class TTDialog : public TNarravelleObject {
 public:
  TTDialog() = default;
  explicit TTDialog(const TNarravelleObject* object) : TNarravelleObject(object) {}
};

// A row of Interfaces.
class TTInterface : public TNarravelleObject {
 public:
  TTInterface() = default;
  explicit TTInterface(const TNarravelleObject* object) : TNarravelleObject(object) {}

  // Makes the next enabled command after the active one the active command,
  // wrapping to the front; nothing when there is no other.
  void SelectNextCommand();
};

// A row of TextLanguages: a text in one language.
class TTTextLanguage : public TNarravelleObject {
 public:
  TTTextLanguage() = default;
  explicit TTTextLanguage(const TNarravelleObject* object) : TNarravelleObject(object) {}
};

// A row of DialogParts.
class TTDialogPart : public TNarravelleObject {
 public:
  TTDialogPart() = default;
  explicit TTDialogPart(const TNarravelleObject* object) : TNarravelleObject(object) {}

  // The part's number at every dialog level from the outermost down ("2.1.3.")
  // followed by a blank and its text, cut to 80 characters.
  wxString BuildName() const;
};

// Replaces the value tags of text in place: "<v=NAME>" and "<vi=NAME>" by the
// integer of the Values record named NAME, "<vs=NAME>" by its string, and a
// NAME that names no record by "'?'". A value's string may hold tags in turn.
// False at a malformed tag, and when the expansion does not end (a value that
// refers to itself); the text keeps the replacements made so far.
bool ReplaceValueTags(wxString& text, const TNarravelle& container);
