/*
 * Builds a game project in memory for loading tests and changes the version number in the text of
 * a saved document. BuildExampleProject fills a game through the record API, with small helpers
 * that name records, set texts and describe pictures. It works from the font through the scene and
 * door to the character and the action, because later records link to earlier ones. WithVersion
 * works on the document text alone and needs no game.
 */
#include "project_files.h"

#include "data/narravelle_object.h"
#include "data/sprite.h"
#include "data/value.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <stdexcept>

#include <wx/filename.h>

namespace {

// Creates the record under parent in the given field and hands it back, so the caller can go on
// filling it.
TNarravelleObject CreateNamed(TNarravelleGame& game, int32_t tableId, TNarravelleObject parent, int32_t field,
                              const wxString& name) {
  // The name is set after creation because creating a record can give it a name of its own: a new
  // action of an object starts as "Unnamed".
  TNarravelleObject record = game.CreateObject(tableId, parent, field);
  record.SetName(name);
  return record;
}

// The projects of the tests have one language, so a text has one entry.
void SetText(const TNarravelleObject& text, const wxString& content) {
  // The entries are made together with the text, so they are looked up here and not created. A
  // text without entries stays as it is.
  TObjectList entries;
  text.GetLinkedObjects(kTextFieldTextLanguages, kSortStored, entries);
  for (auto& entry : entries) {
    entry->SetString(kTextLanguageFieldText, content, kSetModeQuiet);
  }
}

TSprite Picture(const char* path, const TPoint& position) {
  TSprite sprite{wxFileName(path)};
  sprite.SetPosition(position);
  return sprite;
}

}  // namespace

// Works on a copy and swaps just the characters between the quotes, so the new number may be
// longer or shorter than the old one. With version 9, T17="35" becomes T17="9".
std::string WithVersion(const std::string& document, int32_t version) {
  // The root element is the first to carry attribute 17.
  const std::string attribute = " T17=\"";
  // The leading space in the pattern keeps it from matching the end of a longer attribute name.
  const size_t begin = document.find(attribute);
  if (begin == std::string::npos) {
    throw std::runtime_error("the document has no version");
  }
  const size_t valueBegin = begin + attribute.size();
  std::string changed = document;
  changed.replace(valueBegin, document.find('"', valueBegin) - valueBegin, std::to_string(version));
  return changed;
}

// Expects a newly made game: the language, the texts of named records and the walk animations used
// below come from record creation, not from this function.
void BuildExampleProject(TNarravelleGame& game) {
  TNarravelleObject gameObject = game.GetGameObject();
  gameObject.SetName("Example");
  gameObject.SetPoint(kGameFieldResolution, TPoint(800, 600), kSetModeQuiet);
  // What reading a project file gives the game record.
  gameObject.SetPoint(kGameFieldSubtitlePosition, TPoint(-1, -1), kSetModeQuiet);
  gameObject.SetRect(kGameFieldActionTextRect, TRect(10, 20, 300, 40), kSetModeQuiet);
  TNarravelleObject language = gameObject.GetLinkedObject(kGameFieldLanguage);
  language.SetName("English");

  TNarravelleObject font = CreateNamed(game, kTableFonts, gameObject, kGameFieldFonts, "Small");
  font.SetSprite(kFontFieldPicture, Picture("font.png", TPoint(0, 0)), kSetModeQuiet);
  font.SetRectList(kFontFieldRects, {TRect(0, 0, 6, 9), TRect(6, 0, 5, 9)}, kSetModeQuiet);
  font.SetString(kFontFieldAlphabet, "ab", kSetModeQuiet);
  // The font already belongs to the game's font list; this second field picks it for the action
  // text.
  gameObject.SetLink(kGameFieldActionTextFont, font, false);

  TNarravelleObject scene = CreateNamed(game, kTableScenes, gameObject, kGameFieldScenes, "Hall");
  // Angle brackets, an ampersand and quotes have to be escaped in XML, so this name also exercises
  // escaping on save and load.
  SetText(scene.GetLinkedObject(kSceneFieldNameText), "The <great> hall & \"more\"");
  TSprite background = Picture("hall.png", TPoint(1, 2));
  // The key colour has equal red and blue parts, so it reads the same in either byte order.
  background.SetTransparency(eTransparencyColorKey, 0xFF00FF);
  scene.SetSprite(kSceneFieldBackground, background, kSetModeQuiet);
  gameObject.SetLink(kGameFieldStartScene, scene, false);

  TNarravelleObject waySystem = CreateNamed(game, kTableWaySystems, scene, kSceneFieldWaySystems, "Floor");
  waySystem.SetPointList(kWaySystemFieldOutline, {TPoint(0, 300), TPoint(800, 300), TPoint(800, 600)}, kSetModeQuiet);
  TNarravelleObject near = game.CreateObject(kTablePoints, waySystem, kWaySystemFieldPoints);
  TNarravelleObject far = game.CreateObject(kTablePoints, waySystem, kWaySystemFieldPoints);
  near.SetPoint(kPointFieldPosition, TPoint(100, 400), kSetModeQuiet);
  far.SetPoint(kPointFieldPosition, TPoint(700, 450), kSetModeQuiet);
  // Neighbours are stored per point, so the connection is entered in both directions, after both
  // points exist.
  near.SetLink(kPointFieldNeighbours, far, false);
  far.SetLink(kPointFieldNeighbours, near, false);
  scene.SetLink(kSceneFieldWaySystem, waySystem, false);

  TNarravelleObject door = CreateNamed(game, kTableObjects, scene, kSceneFieldObjects, "Door");
  door.GetLinkedObject(kObjectFieldSprite)
      .SetSprite(kSpriteFieldSprite, Picture("door.png", TPoint(600, 200)), kSetModeQuiet);
  door.SetPointList(kObjectFieldPolygons, {TPoint(600, 200), TPoint(650, 200), TPoint(650, 300)}, kSetModeQuiet);
  door.SetPoint(kObjectFieldPosition, TPoint(620, 420), kSetModeQuiet);
  SetText(door.GetLinkedObject(kObjectFieldNameText), "door");

  TNarravelleObject value = CreateNamed(game, kTableValues, scene, kSceneFieldValues, "Knocks");
  value.SetInt(kValueFieldValue, 5, kSetModeQuiet);
  value.SetString(kValueFieldString, "five", kSetModeQuiet);
  TNarravelleObject condition = CreateNamed(game, kTableConditions, scene, kSceneFieldConditions, "Open");
  condition.SetBool(kConditionFieldValue, true, kSetModeQuiet);
  door.SetLink(kObjectFieldCondition, condition, false);

  TNarravelleObject character = CreateNamed(game, kTableCharacters, gameObject, kGameFieldCharacters, "Hero");
  SetText(character.GetLinkedObject(kCharacterFieldNameText), "Hero");
  character.SetLink(kCharacterFieldFont, font, false);
  character.SetLink(kCharacterFieldStartObject, door, false);
  gameObject.SetLink(kGameFieldFirstCharacter, character, false);
  TNarravelleObject outfit = character.GetLinkedObject(kCharacterFieldOutfit);
  const TPathList textures = {wxFileName("skin.png"), wxFileName("cloth.png")};
  // The list is passed by address with a type tag, and the tag has to name the type the pointer
  // really points to.
  outfit.SetValue(kOutfitFieldModelTextures, &textures, eValuePathList, kSetModeQuiet);
  TObjectList walks;
  outfit.GetSortedLinkedObjects(kOutfitFieldWalkAnimations, walks);
  // A new outfit already holds four walk animations, and each gets the same two frames. The
  // standing animations are left without pictures.
  for (auto& walk : walks) {
    walk.get()->SetSpriteList(kAnimationFieldFrames, {Picture("walk1.png", TPoint(0, 0)), Picture("walk2.png", {})},
                              kSetModeQuiet);
  }

  TNarravelleObject action = CreateNamed(game, kTableActions, door, kObjectFieldActions, "Knock");
  action.SetLinkAny(kActionFieldObject, false);
  // The two parts use the same object fields for different kinds of records: here a character and
  // a door, below a text and a character.
  TNarravelleObject walk = game.CreateObject(kTableActionParts, action, kActionFieldParts);
  walk.SetInt(kActionPartFieldCommand, 119, kSetModeQuiet);
  walk.SetLink(kActionPartFieldObject1, character, false);
  walk.SetLink(kActionPartFieldObject2, door, false);
  TNarravelleObject say = game.CreateObject(kTableActionParts, action, kActionFieldParts);
  say.SetInt(kActionPartFieldCommand, 23, kSetModeQuiet);
  // The text is created inside the part's first object field, so the part is its parent, while the
  // character is an existing record that is merely linked.
  SetText(game.CreateObject(kTableTexts, say, kActionPartFieldObject1), "Knock, knock.");
  say.SetLink(kActionPartFieldObject2, character, false);

  TNarravelleObject script = CreateNamed(game, kTableScripts, gameObject, kGameFieldScripts, "Setup");
  // The markup characters and the literal line break tag must come back as text and not as
  // elements of the document.
  script.SetString(kScriptFieldText, "x = 1<br/>y = \"<&>\"", kSetModeQuiet);

  TNarravelleObject effects =
      CreateNamed(game, kTableParticleContainers, gameObject, kGameFieldParticleContainers, "Dust");
  // Files keep six decimals of a float.
  effects.SetFloat(kParticleContainerFieldViewTangent, 0.75f, kSetModeQuiet);
  TNarravelleObject particle = game.CreateObject(kTableParticles, effects, kParticleContainerFieldParticles);
  // Like 0.75 above, 2.5 is exact both in binary and in six decimals, so it survives the way
  // through the text unchanged.
  particle.SetFloat(kParticleFieldRate, 2.5f, kSetModeQuiet);
  particle.SetIntList(kParticleField426, {1, -2, 3}, kSetModeQuiet);
  scene.SetLink(kSceneFieldParticleContainer, effects, false);
}
