// Small operations of the record classes: execution types and if-commands of actions, buttons and their commands, name
// texts, the next command of an interface, mirrored animation frames and dialog part names.
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/record_callbacks.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

// Execution types whose actions start without the character walking to the
// object first. Type 17 is reached by its own request kinds and walks.
constexpr int32_t kImmediateExecutionTypes[] = {
    eExecutionTypeMouseEntersArea,      eExecutionTypeMouseLeavesArea,
    eExecutionTypeLeftMouseClickIm,     eExecutionTypeLeftMouseDblClickIm,
    eExecutionTypeLeftMouseHoldIm,      eExecutionTypeRightMouseClickIm,
    eExecutionTypeCommandMouseClickIm,  eExecutionTypeCombinedCommandMouseClickIm,
    eExecutionTypeFixtureDroppedIm,     eExecutionTypeActionCommandImBoth,
    eExecutionTypeActionCommandImOther, eExecutionTypeFixtureDroppedImBoth,
    eExecutionTypeFixtureDroppedImOther};

// Action-part commands that open an if-block.
constexpr int32_t kIfCommands[] = {kPartIfValue,          kPartIfCurrentCharacter, kPartIfCharacterInScene,
                                   kPartIfLanguage,       kPartIfActiveCommand,    kPartIfHoveredElement,
                                   kPartIfSavegameExists, kPartIfCondition};

// A dialog part's text in its generated name is cut to this many characters.
constexpr size_t kMaxDialogPartTextLength = 80;

// The text of the Texts record that fieldId of record links to, in the
// current language.
wxString GetLinkedText(const TNarravelleObject& record, int32_t fieldId) {
  if (record.IsEmpty()) {
    return wxString();
  }
  const TNarravelleObject textRecord = record.GetLinkedObject(fieldId);
  return TTText(&textRecord).GetText();
}

// The position, counted from 1, of record among the targets of a link list
// in sort-index order; 0 when it is not there.
size_t GetSortedPosition(const TNarravelleObject& holder, int32_t fieldId, const TNarravelleObject& record) {
  TObjectList list;
  holder.GetSortedLinkedObjects(fieldId, list);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == record) {
      return i + 1;
    }
  }
  return 0;
}

}  // namespace

bool TTAction::IsImmediateExecutionType(int32_t type) {
  return std::find(std::begin(kImmediateExecutionTypes), std::end(kImmediateExecutionTypes), type) !=
         std::end(kImmediateExecutionTypes);
}

bool TTActionPart::IsIfCommand(int32_t command) {
  return std::find(std::begin(kIfCommands), std::end(kIfCommands), command) != std::end(kIfCommands);
}

bool TTButton::IsStandardCommand() const {
  if (IsEmpty()) {
    return false;
  }
  const TNarravelleObject parent = GetParent();
  if (parent.IsEmpty() || parent.GetId().tableId != kTableInterfaces) {
    return false;
  }
  return parent.GetLinkedObject(kInterfaceFieldStandardCommand) == *this;
}

bool TTButton::IsCommand() const {
  const int32_t kind = GetInt(kButtonFieldKind);
  return kind == eButtonCommand || kind == eButtonCommandInGroup;
}

bool TTButton::IsEnabled() const {
  const TNarravelleObject condition = GetLinkedObject(kButtonFieldCondition);
  return TTCondition(&condition).Evaluate() != GetBool(kButtonFieldNegateCondition);
}

wxString TTButton::GetNameText() const { return GetLinkedText(*this, kButtonFieldNameText); }

wxString TTButton::GetConnectingText() const { return GetLinkedText(*this, kButtonFieldConnectingText); }

wxString TTObject::GetNameText() const {
  wxString text = GetLinkedText(*this, kObjectFieldNameText);
  if (text.empty()) {
    text = GetName();
  }
  return text;
}

wxString TTScene::GetNameText() const { return GetLinkedText(*this, kSceneFieldNameText); }

void TTInterface::SelectNextCommand() {
  const TNarravelleObject active = GetLinkedObject(kInterfaceFieldActiveCommand);
  if (active.IsEmpty()) {
    return;
  }
  TObjectList buttons;
  GetSortedLinkedObjects(kInterfaceFieldButtons, buttons);
  const size_t count = buttons.size();
  size_t activeIndex = count;
  for (size_t i = 0; i < count; ++i) {
    if (buttons[i] == active) {
      activeIndex = i;
      break;
    }
  }
  if (activeIndex == count) {
    return;
  }
  // The buttons after the active one, then from the front up to it.
  for (size_t step = 1; step < count; ++step) {
    const TTButton button(&buttons[(activeIndex + step) % count]);
    if (button.IsCommand() && button.IsEnabled()) {
      SetLink(kInterfaceFieldActiveCommand, button, true);
      return;
    }
  }
}

bool TTAnimation::HasModel() const {
  const TNarravelleObject parent = GetParent();
  if (parent.IsEmpty() || parent.GetId().tableId != kTableOutfits) {
    return false;
  }
  return !parent.GetPath(kOutfitFieldModelFile).GetName().empty();
}

void TTAnimation::SetFramesMirrored(bool mirrored) {
  TSpriteList frames;
  GetSpriteList(kAnimationFieldFrames, frames);
  for (TSprite& frame : frames) {
    frame.SetMirrored(mirrored);
  }
  SetSpriteList(kAnimationFieldFrames, frames, kSetModeChanged);
}

wxString TTDialogPart::BuildName() const {
  wxString name;
  TNarravelleObject current(*this);
  for (const TNarravelleObject& ancestor : GetAncestors()) {
    const int32_t tableId = ancestor.GetId().tableId;
    if (tableId == kTableDialogParts) {
      current = ancestor;
    } else if (tableId == kTableDialogs) {
      const size_t position = GetSortedPosition(ancestor, kDialogFieldParts, current);
      if (position > 0) {
        name.Prepend(wxString::Format("%zu.", position));
      }
    } else {
      break;
    }
  }
  name += " ";
  const TNarravelleObject textRecord = GetLinkedObject(kDialogPartFieldText);
  if (!textRecord.IsEmpty()) {
    const wxString& text = TTText(&textRecord).GetText();
    if (text.length() > kMaxDialogPartTextLength) {
      name += text.substr(0, kMaxDialogPartTextLength - 3) + "...";
    } else {
      name += text;
    }
  }
  return name;
}

wxString& GetActionPartDisplayName(wxString& name, const TNarravelleObject& record) {
  // A display name starts with the command's name; the player carries no
  // table of command names, so it starts empty.
  name.clear();
  for (const int32_t fieldId : {kActionPartFieldObject1, kActionPartFieldObject2}) {
    const TNarravelleObject object = record.GetLinkedObject(fieldId);
    if (!object.IsEmpty()) {
      name += " '" + object.GetName() + "'";
    }
  }
  const wxFileName& path = record.GetPath(kActionPartFieldPath);
  if (!path.GetFullPath().empty()) {
    name += " '" + path.GetFullName() + "'";
  }
  return name;
}
