// The console's listings of the game's characters, scenes, values and conditions.
#include "schema/listings.h"

#include "data/narravelle.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"

#include <wx/string.h>

namespace {

// Turns the records of one table into text lines for the console. Each listing names its table,
// header and empty message to GetListedRecords, which fetches and sorts the records, and stops
// when that returns false, since the message is then already in the lines. Otherwise it formats
// the records in name order, following links where a record refers to another. The lines are
// appended, so whatever the caller collected before stays in front.
const char* TrueOrFalse(bool value) { return value ? "True" : "False"; }

// The records of a table sorted by name; false, after the line saying so,
// when there is none, else true after the header.
bool GetListedRecords(wxArrayString& lines, const TNarravelle& container, int32_t tableId, const char* header,
                      const char* noneLine, TObjectList& records) {
  container.GetObjects(tableId, records, false);
  // An empty table yields the message alone, without the header, so the caller has nothing more to
  // add.
  if (records.empty()) {
    lines.Add(noneLine);
    return false;
  }
  lines.Add(header);
  records.Sort(LessByName);
  return true;
}

}  // namespace

// Each character takes three lines: name with current scene, state, and an empty separator, so two
// characters give the header and six lines.
void ListCharacters(wxArrayString& lines, const TNarravelle& container) {
  TObjectList characters;
  if (!GetListedRecords(lines, container, kTableCharacters, "All Characters:", "This Game Has No Characters",
                        characters)) {
    return;
  }
  for (const auto& characterPtr : characters) {
    const TNarravelleObject& character = *characterPtr;
    const TNarravelleObject scene = character.GetLinkedObject(kCharacterFieldScene);
    lines.Add(wxString::Format("Character: \"%s\" (Id: %d), Current Scene: \"%s\" (Id: %d)", character.GetName(),
                               character.GetId().objectId, scene.GetName(), scene.GetId().objectId));
    // The doubled percent sign prints a single one: a visibility of 100 appears as "100%".
    lines.Add(wxString::Format("Active: %s, Visibility: %d%%", TrueOrFalse(character.GetBool(kCharacterFieldActive)),
                               character.GetInt(kCharacterFieldVisibility)));
    lines.Add(wxString());
  }
}

void ListScenes(wxArrayString& lines, const TNarravelle& container) {
  TObjectList scenes;
  if (!GetListedRecords(lines, container, kTableScenes, "All Scenes:", "This Game Has No Scenes", scenes)) {
    return;
  }
  for (const auto& scenePtr : scenes) {
    const TNarravelleObject& scene = *scenePtr;
    lines.Add(wxString::Format("Scene: \"%s\" (Id: %d), %s, Brightness: %d%%", scene.GetName(), scene.GetId().objectId,
                               scene.GetBool(kSceneFieldIsMenu) ? "Menu" : "Playable Scene",
                               scene.GetInt(kSceneFieldBrightness)));
    // The continue flag wins over the scene's own music path, which is not read while the flag is
    // set. The literal is wrapped in wxString so that both branches of the conditional have the
    // same type.
    const wxString music = scene.GetBool(kSceneFieldContinueMusic) ? wxString("Continue From Last Scene")
                                                                   : scene.GetPath(kSceneFieldMusic).GetFullPath();
    lines.Add(wxString::Format("Background Music: %s, Volume: %d, Balance: %d", music,
                               scene.GetInt(kSceneFieldMusicVolume), scene.GetInt(kSceneFieldMusicBalance)));
    lines.Add(wxString());
  }
}

// Unlike characters and scenes, a value fits on one line, so no empty line separates the records.
void ListValues(wxArrayString& lines, const TNarravelle& container) {
  TObjectList values;
  if (!GetListedRecords(lines, container, kTableValues, "All Values:", "This Game Has No Values", values)) {
    return;
  }
  for (const auto& valuePtr : values) {
    const TNarravelleObject& value = *valuePtr;
    lines.Add(wxString::Format("Value: \"%s\" (Id: %d), Value: %d", value.GetName(), value.GetId().objectId,
                               value.GetInt(kValueFieldValue)));
  }
}

// Prints the stored truth value of each condition. Nothing is evaluated here: the plain flag and
// the operation that InitNewCondition sets are not looked at.
void ListConditions(wxArrayString& lines, const TNarravelle& container) {
  TObjectList conditions;
  if (!GetListedRecords(lines, container, kTableConditions, "All Conditions:", "This Game Has No Conditions",
                        conditions)) {
    return;
  }
  for (const auto& conditionPtr : conditions) {
    const TNarravelleObject& condition = *conditionPtr;
    lines.Add(wxString::Format("Condition: \"%s\" (Id: %d), Value: %s", condition.GetName(), condition.GetId().objectId,
                               TrueOrFalse(condition.GetBool(kConditionFieldValue))));
  }
}
