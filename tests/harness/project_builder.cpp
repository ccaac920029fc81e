/*
 * Fills a game with records and solid-colour PNG files for tests. Each helper that adds a record
 * hangs it into a list of its owner and returns it, so callers build from the top down: a scene
 * before its objects, an action before its parts. Texts are stored in the one language chosen by
 * the constructor. Pictures get their file names from the records' names, so equal names share a
 * file within the builder's directory.
 */
#include "harness/project_builder.h"

#include "data/sprite.h"
#include "graphics/picture_format.h"
#include "graphics/picture_mem.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/game_records.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include <wx/filename.h>

namespace {

// The pictures written so far, by path, when they are kept: size and colour.
bool g_keepWrittenPictures = false;
// Created on first use and shared by every builder in the process. The full path is the key, so
// builders with different directories don't clash.
std::map<std::string, std::tuple<int32_t, int32_t, uint32_t>>& WrittenPictures() {
  static std::map<std::string, std::tuple<int32_t, int32_t, uint32_t>> written;
  return written;
}

// The owner's list field of a table's records, by the owner's table.
int32_t OwnerField(const TNarravelleObject& owner, int32_t forScene, int32_t forObject, int32_t forCharacter,
                   int32_t forGame) {
  // The caller supplies one field per kind of owner and passes -1 where that kind has no such
  // list. Owners of another table get -1 as well.
  switch (owner.GetId().tableId) {
    case kTableScenes:
      return forScene;
    case kTableObjects:
      return forObject;
    case kTableCharacters:
      return forCharacter;
    case kTableGame:
      return forGame;
    default:
      return -1;
  }
}

}  // namespace

TProjectBuilder::TProjectBuilder(TNarravelleGame& game, const std::string& pictureDirectory)
    : m_game(game), m_pictureDirectory(pictureDirectory) {
  // A game that already has a language keeps it, so a second builder on the same game writes its
  // texts in the same one.
  m_language = game.GetGameObject().GetLinkedObject(kGameFieldLanguage);
  if (m_language.IsEmpty()) {
    m_language = AddLanguage(game, "English");
    game.GetGameObject().SetLink(kGameFieldLanguage, m_language, false);
  }
  // The current language is static, so the builder constructed last sets it for all texts.
  TTText::SetCurrentLanguage(m_language);
}

TNarravelleObject TProjectBuilder::GameRecord() const { return m_game.GetGameObject(); }

TNarravelleObject TProjectBuilder::Scene(const wxString& name) {
  return AddRecord(m_game, kTableScenes, GameRecord(), kGameFieldScenes, name);
}

TNarravelleObject TProjectBuilder::Object(const TNarravelleObject& scene, const wxString& name) {
  return AddRecord(m_game, kTableObjects, scene, kSceneFieldObjects, name);
}

TNarravelleObject TProjectBuilder::Character(const wxString& name) {
  return AddRecord(m_game, kTableCharacters, GameRecord(), kGameFieldCharacters, name);
}

TNarravelleObject TProjectBuilder::Interface(const wxString& name) {
  return AddRecord(m_game, kTableInterfaces, GameRecord(), kGameFieldInterfaces, name);
}

TNarravelleObject TProjectBuilder::Button(const TNarravelleObject& interface, const wxString& name) {
  return AddRecord(m_game, kTableButtons, interface, kInterfaceFieldButtons, name);
}

TNarravelleObject TProjectBuilder::Font(const wxString& name) {
  return AddRecord(m_game, kTableFonts, GameRecord(), kGameFieldFonts, name);
}

// Glyph i of the sheet belongs to character i of the alphabet. With "AB", a glyph width of 8 and a
// height of 12, the rectangles are (0, 0, 8, 12) and (8, 0, 8, 12) on a sheet 16 pixels wide. The
// sheet has one colour, so each glyph shows as a filled block.
TNarravelleObject TProjectBuilder::BitmapFont(const wxString& name, const wxString& alphabet, int32_t glyphWidth,
                                              int32_t height, uint32_t colour) {
  TNarravelleObject font = Font(name);
  const int32_t count = int32_t(alphabet.length());
  TRectList rects;
  for (int32_t i = 0; i < count; ++i) {
    rects.push_back(TRect(i * glyphWidth, 0, glyphWidth, height));
  }
  font.SetString(kFontFieldAlphabet, alphabet, kSetModeQuiet);
  font.SetRectList(kFontFieldRects, rects, kSetModeQuiet);
  font.SetInt(kFontFieldSpacing, 1, kSetModeQuiet);
  font.SetInt(kFontFieldLineSpacing, 0, kSetModeQuiet);
  font.SetInt(kFontFieldSpaceWidth, glyphWidth, kSetModeQuiet);
  // An empty alphabet would make the sheet 0 pixels wide, so it gets at least one column.
  font.SetSprite(kFontFieldPicture,
                 TSprite(wxFileName(Picture(name + " sheet", std::max(1, count * glyphWidth), height, colour))),
                 kSetModeQuiet);
  return font;
}

TNarravelleObject TProjectBuilder::Dialog(const TNarravelleObject& character, const wxString& name) {
  return AddRecord(m_game, kTableDialogs, character, kCharacterFieldDialogs, name);
}

// The line serves as the part's name and as its text.
TNarravelleObject TProjectBuilder::DialogPart(const TNarravelleObject& dialog, const wxString& line) {
  TNarravelleObject part = AddRecord(m_game, kTableDialogParts, dialog, kDialogFieldParts, line);
  part.SetBool(kDialogPartFieldAvailable, true, kSetModeQuiet);
  Text(part, kDialogPartFieldText, line);
  return part;
}

void TProjectBuilder::DialogLayout(const TNarravelleObject& character, const TNarravelleObject& highlightFont,
                                   const TNarravelleObject& font, const TRect& area, int32_t spacing) {
  // The parameter is const, so the fields are set through a second object for the same row.
  TNarravelleObject row(&character);
  row.SetLink(kCharacterFieldDialogHighlightFont, highlightFont, false);
  row.SetLink(kCharacterFieldDialogFont, font, false);
  row.SetRect(kCharacterFieldDialogRect, area, kSetModeQuiet);
  row.SetInt(kCharacterFieldDialogLineSpacing, spacing, kSetModeQuiet);
  // The arrows are 10x10 and sit in the area's right corners. For the area (0, 300, 640, 100),
  // right is 630 and bottom is 390, so up is at (630, 300) and down at (630, 390). The area must
  // be at least 10 pixels each way to contain them.
  const int32_t right = area.x + area.width - 10;
  const int32_t bottom = area.y + area.height - 10;
  const struct {
    int32_t field;
    const char* name;
    TPoint at;
    int32_t width, height;
    uint32_t colour;
  } pictures[] = {
      {kCharacterFieldDialogUpHovered, "up hovered", TPoint(right, area.y), 10, 10, 0x0000FF},
      {kCharacterFieldDialogUp, "up", TPoint(right, area.y), 10, 10, 0x000080},
      {kCharacterFieldDialogDownHovered, "down hovered", TPoint(right, bottom), 10, 10, 0x00FF00},
      {kCharacterFieldDialogDown, "down", TPoint(right, bottom), 10, 10, 0x008000},
      {kCharacterFieldDialogBackground, "background", TPoint(area.x, area.y), std::max(1, area.width),
       std::max(1, area.height), 0x202020},
  };
  // The character's name is part of each file name, so layouts of differently named characters
  // don't overwrite each other. An arrow and its hovered form share a position and differ in
  // colour, which lets a test tell which one is drawn.
  for (const auto& picture : pictures) {
    TSprite sprite(wxFileName(
        Picture(character.GetName() + " dialog " + picture.name, picture.width, picture.height, picture.colour)));
    sprite.SetPosition(picture.at, 0);
    row.SetSprite(picture.field, sprite, kSetModeQuiet);
  }
}

TNarravelleObject TProjectBuilder::Value(const TNarravelleObject& owner, const wxString& name, int32_t value) {
  // The owner has to be a scene, an object or a character; for the game the field would be -1.
  const int32_t field = OwnerField(owner, kSceneFieldValues, kObjectFieldValues, kCharacterFieldValues, -1);
  TNarravelleObject record = AddRecord(m_game, kTableValues, owner, field, name);
  record.SetInt(kValueFieldValue, value, kSetModeChanged);
  return record;
}

TNarravelleObject TProjectBuilder::Condition(const TNarravelleObject& owner, const wxString& name, bool value) {
  const int32_t field = OwnerField(owner, kSceneFieldConditions, kObjectFieldConditions, kCharacterFieldConditions, -1);
  TNarravelleObject record = AddRecord(m_game, kTableConditions, owner, field, name);
  // A plain condition carries its own value; CombinedCondition turns this flag off again.
  record.SetBool(kConditionFieldPlain, true, kSetModeChanged);
  record.SetBool(kConditionFieldValue, value, kSetModeChanged);
  return record;
}

// Starts as a plain condition with the value false, then switches to the two linked conditions and
// the operation. Both operands must exist before this call.
TNarravelleObject TProjectBuilder::CombinedCondition(const TNarravelleObject& owner, const wxString& name,
                                                     const TNarravelleObject& first, const TNarravelleObject& second,
                                                     int32_t operation) {
  TNarravelleObject record = Condition(owner, name, false);
  record.SetBool(kConditionFieldPlain, false, kSetModeChanged);
  record.SetLink(kConditionFieldFirst, first, false);
  record.SetLink(kConditionFieldSecond, second, false);
  record.SetInt(kConditionFieldOperation, operation, kSetModeChanged);
  return record;
}

TNarravelleObject TProjectBuilder::Action(const TNarravelleObject& owner, const wxString& name, int32_t executionType) {
  int32_t field = OwnerField(owner, kSceneFieldActions, kObjectFieldActions, kCharacterFieldActions, kGameFieldActions);
  // OwnerField doesn't know buttons and returns -1 for them, so their list is chosen here.
  if (owner.GetId().tableId == kTableButtons) {
    field = kButtonFieldActions;
  }
  TNarravelleObject record = AddRecord(m_game, kTableActions, owner, field, name);
  record.SetInt(kActionFieldExecutionType, executionType, kSetModeChanged);
  return record;
}

TNarravelleObject TProjectBuilder::Part(const TNarravelleObject& action, int32_t command,
                                        const TPartArguments& arguments) {
  // Read before the new row exists, so that row can't affect the maximum. Parts thus keep the
  // order in which they were added.
  const int32_t sortIndex = action.GetMaxSortIndex(kActionFieldParts) + 1;
  TNarravelleObject part = m_game.CreateObject(kTableActionParts, action, kActionFieldParts);
  part.SetSortIndex(sortIndex);
  // Names count from 1: the part with sort index 3 is called "Part 4".
  part.SetName(wxString::Format("Part %d", sortIndex + 1));
  part.SetInt(kActionPartFieldCommand, command, kSetModeChanged);
  // An empty argument leaves its link untouched, whereas the numbers, the path and the string are
  // written in any case.
  if (!arguments.object1.IsEmpty()) {
    part.SetLink(kActionPartFieldObject1, arguments.object1, false);
  }
  if (!arguments.object2.IsEmpty()) {
    part.SetLink(kActionPartFieldObject2, arguments.object2, false);
  }
  part.SetInt(kActionPartFieldInt1, arguments.int1, kSetModeChanged);
  part.SetInt(kActionPartFieldInt2, arguments.int2, kSetModeChanged);
  part.SetInt(kActionPartFieldInt3, arguments.int3, kSetModeChanged);
  part.SetPath(kActionPartFieldPath, wxFileName(arguments.path), kSetModeChanged);
  part.SetString(kActionPartFieldString, arguments.text, kSetModeChanged);
  return part;
}

TNarravelleObject TProjectBuilder::Text(const TNarravelleObject& owner, int32_t fieldId, const wxString& text) {
  TNarravelleObject record(&owner);
  // The field's text row is fetched, or added if there is none, before the text is set in the
  // builder's language.
  TNarravelleObject texts = GetOrAddText(m_game, record, fieldId);
  SetTextIn(m_game, texts, m_language, text);
  return texts;
}

TNarravelleObject TProjectBuilder::Animation(const TNarravelleObject& owner, int32_t listField, const wxString& name,
                                             const std::vector<uint32_t>& frameColours, int32_t width, int32_t height) {
  TNarravelleObject animation = AddRecord(m_game, kTableAnimations, owner, listField, name);
  SetFrames(animation, name, frameColours, width, height);
  return animation;
}

TNarravelleObject TProjectBuilder::Cursor(const wxString& name, uint32_t activeColour, uint32_t inactiveColour,
                                          int32_t width, int32_t height) {
  TNarravelleObject cursor = AddRecord(m_game, kTableCursors, GameRecord(), kGameFieldCursors, name);
  // Neither animation is created here: adding the cursor row has to have linked both already.
  // Their names get different endings, so the two frames don't end up in the same file.
  SetFrames(cursor.GetLinkedObject(kCursorFieldFirstAnimation), name + " active", {activeColour}, width, height);
  SetFrames(cursor.GetLinkedObject(kCursorFieldSecondAnimation), name + " inactive", {inactiveColour}, width, height);
  return cursor;
}

// Each frame needs a sprite in the list and a record with the same index. For the name "walk" and
// two colours, the files are "walk 0.png" and "walk 1.png" and the records have the indices 0 and
// 1. A second call on the same animation would replace the sprites but add further records, so
// call it once per animation.
void TProjectBuilder::SetFrames(TNarravelleObject animation, const wxString& name,
                                const std::vector<uint32_t>& frameColours, int32_t width, int32_t height) {
  TSpriteList frames;
  int32_t index = 0;
  for (uint32_t colour : frameColours) {
    frames.push_back(TSprite(wxFileName(Picture(wxString::Format("%s %d", name, index), width, height, colour))));
    TNarravelleObject frame = m_game.CreateObject(kTableAnimationFrames, animation, kAnimationFieldFrameRecords);
    frame.SetInt(kAnimationFrameFieldIndex, index, kSetModeChanged);
    ++index;
  }
  animation.SetSpriteList(kAnimationFieldFrames, frames, kSetModeChanged);
}

void TProjectBuilder::SetEndAction(const TNarravelleObject& animation, const TNarravelleObject& action) {
  TNarravelleObject record(&animation);
  record.SetLink(kAnimationFieldEndAction, action, false);
}

bool WriteSolidPicture(const wxString& path, int32_t width, int32_t height, uint32_t colour) {
  // Both sizes are widened before multiplying, so a large picture doesn't overflow int32_t.
  // Neither may be negative.
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // The lowest byte of the colour comes first: 0x00FF8040 is stored as 40 80 FF in hex. The top
    // byte is ignored and every pixel is opaque.
    pixels[i] = uint8_t(colour);
    pixels[i + 1] = uint8_t(colour >> 8);
    pixels[i + 2] = uint8_t(colour >> 16);
    pixels[i + 3] = 255;
  }
  TPictureMEM picture;
  // The picture works on the vector's memory, so the vector must stay unchanged and alive until
  // Write returns.
  picture.AttachPixels(pixels.data(), width, height, true, true, false);
  TPicturePNG writer;
  return writer.Write(wxFileName(path), picture, width, height, 4, true);
}

// The name becomes a file name and must be valid as one. Using it again with another size or
// colour replaces the file that earlier records point to.
wxString TProjectBuilder::Picture(const wxString& name, int32_t width, int32_t height, uint32_t colour) {
  const wxString path = wxString::FromUTF8(m_pictureDirectory.c_str()) + "/" + name + ".png";
  if (g_keepWrittenPictures) {
    const auto picture = std::make_tuple(width, height, colour);
    // A new path is entered and written. A known path with the same size and colour returns early;
    // if either differs, the entry is updated and the file written again. A 10x10 "door" asked for
    // twice in one colour is written once, and asking for it at 20x10 writes it anew.
    auto [written, added] = WrittenPictures().try_emplace(path.utf8_string(), picture);
    if (!added && written->second == picture) {
      return path;
    }
    written->second = picture;
  }
  WriteSolidPicture(path, width, height, colour);
  return path;
}

// Applies to all builders from this call on. Files written earlier aren't in the map and are
// written once more when asked for. The picture directories must then stay in place, since a
// deleted file would still count as written.
void TProjectBuilder::KeepWrittenPictures() { g_keepWrittenPictures = true; }

void TProjectBuilder::SetStartAction(const TNarravelleObject& action) {
  m_game.GetGameObject().SetLink(kGameFieldStartAction, action, false);
}
