#pragma once

#include "data/narravelle_object.h"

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
};

// A row of Texts: one text in every language of the game.
class TTText : public TNarravelleObject {
 public:
  TTText() = default;
  explicit TTText(const TNarravelleObject* object) : TNarravelleObject(object) {}
};

// A row of Scenes.
class TTScene : public TNarravelleObject {
 public:
  TTScene() = default;
  explicit TTScene(const TNarravelleObject* object) : TNarravelleObject(object) {}
};

// A row of Values.
class TTValue : public TNarravelleObject {
 public:
  TTValue() = default;
  explicit TTValue(const TNarravelleObject* object) : TNarravelleObject(object) {}
};

// A row of Conditions.
class TTCondition : public TNarravelleObject {
 public:
  TTCondition() = default;
  explicit TTCondition(const TNarravelleObject* object) : TNarravelleObject(object) {}
};

// A row of ActionParts.
class TTActionPart : public TNarravelleObject {
 public:
  TTActionPart() = default;
  explicit TTActionPart(const TNarravelleObject* object) : TNarravelleObject(object) {}
};

// A row of Animations.
class TTAnimation : public TNarravelleObject {
 public:
  TTAnimation() = default;
  explicit TTAnimation(const TNarravelleObject* object) : TNarravelleObject(object) {}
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
};

// A row of Buttons.
class TTButton : public TNarravelleObject {
 public:
  TTButton() = default;
  explicit TTButton(const TNarravelleObject* object) : TNarravelleObject(object) {}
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
};
