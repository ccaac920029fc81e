// The update of a savegame of an older version: the values that its version did not save yet, step by step.
#include "data/narravelle_object.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <cstdint>

namespace {

// Character fields of savegames before 47 that no description holds any more.
constexpr int32_t kCharacterField551 = 551;
constexpr int32_t kCharacterField552 = 552;

// Sets an int of every record of a table, quietly.
void SetIntOfEvery(const TNarravelle& game, int32_t tableId, int32_t fieldId, int32_t value) {
  TObjectList records;
  game.GetObjects(tableId, records, false);
  for (auto& record : records) {
    record->SetInt(fieldId, value, kSetModeQuiet);
  }
}

}  // namespace

// A field that the descriptions built for the savegame's version do not hold
// cannot be written: the data model warns and nothing changes (the fields of
// the step below 47 exist only in savegames from 47 on).
bool TNarravelleGame::UpdateSavegameVersion(int32_t fileVersion) {
  TNarravelleObject gameObject = GetGameObject();
  if (fileVersion < 47) {
    for (int32_t field : {kCharacterField551, kCharacterField552, kCharacterField553, kCharacterField554}) {
      SetIntOfEvery(*this, kTableCharacters, field, 100);
    }
    SetIntOfEvery(*this, kTableCharacters, kCharacterField555, 0);
    gameObject.SetInt(kGameField556, 100, kSetModeChanged);
  }
  if (fileVersion < 50) {
    gameObject.SetBool(kGameFieldScrollFollowsCharacter, true, kSetModeQuiet);
  }
  if (fileVersion < 59) {
    gameObject.SetInt(kGameFieldTextOutputMode, 0, kSetModeQuiet);
  }
  if (fileVersion < 125) {
    TObjectList texts;
    GetObjects(kTableActiveTexts, texts, false);
    for (auto& text : texts) {
      TNarravelleObject owner = text->GetLinkedObject(kActiveTextFieldOldOwner);
      if (owner.IsEmpty()) {
        text->ClearLink(kActiveTextFieldOwner, false);
      } else {
        text->SetLink(kActiveTextFieldOwner, owner, false);
      }
    }
  }
  if (fileVersion < 133) {
    TObjectList animations;
    GetObjects(kTableActiveAnimations, animations, false);
    for (auto& animation : animations) {
      animation->SetBool(kActiveAnimationFieldStartedOnRequest, true, kSetModeQuiet);
    }
  }
  return true;
}
