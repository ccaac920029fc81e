/*
 * Checks the names that GetTextDisplayName and GetActionPartDisplayName build for records. Each
 * test makes a small game by hand, hanging records below one another through their fields, because
 * a text's name is put together from the chain of owners above it. The first test goes through
 * several places a text can stand in and reuses the hero, the dialog and the scene made earlier,
 * so the order of its blocks matters. The second fills one action part step by step and compares
 * the name as it grows.
 */
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_callbacks.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/game_records.h"

#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/string.h>

namespace {

// The string passed in starts as "old", so a name that was appended to it instead of replacing it
// would fail the comparison.
std::string DisplayName(const TNarravelleObject& text) {
  wxString name = "old";
  return GetTextDisplayName(name, text).ToStdString();
}

// The game hands out object ids when records are created, so the expected prefix is computed from
// the record. A record with object id 12 gives "Id: 12 - ".
std::string Id(const TNarravelleObject& record) { return "Id: " + std::to_string(record.GetId().objectId) + " - "; }

}  // namespace

TEST(DisplayNames, TextNamesSayWhereTheTextBelongs) {
  TNarravelleGame game;
  TNarravelleObject root = game.GetGameObject();
  root.SetName("Game");
  TNarravelleObject english = AddLanguage(game, "English");
  // The language is set through a static function, not through the game, and must be set before
  // the first name that shows a text's words.
  TTText::SetCurrentLanguage(english);

  // A comment of a character's comment set: the first ten characters of the
  // comment, whatever its length.
  TNarravelleObject hero = AddRecord(game, kTableCharacters, root, kGameFieldCharacters, "Hero");
  // The name of the set opens the expected result and the hero's name is absent. The entry appears
  // as the singular name of its table, CommentSetEntry, not as "entry".
  TNarravelleObject comments = AddRecord(game, kTableCommentSets, hero, kCharacterFieldCommentSets, "Standard");
  TNarravelleObject entry = AddRecord(game, kTableCommentSetEntries, comments, kCommentSetFieldEntries, "entry");
  TNarravelleObject comment = GetOrAddText(game, entry, kCommentSetEntryFieldText);
  comment.SetName("look comment");
  // The first ten characters are "That's 100", so the cut falls just before the percent sign, and
  // "..." follows.
  SetTextIn(game, comment, english, "That's 100% odd.");
  EXPECT_EQ(DisplayName(comment), Id(comment) + "Standard: CommentSetEntry: That's 100...: look comment");

  // A line of the character's own dialog.
  TNarravelleObject talk = AddRecord(game, kTableDialogs, hero, kCharacterFieldDialogs, "talk");
  TNarravelleObject part = AddRecord(game, kTableDialogParts, talk, kDialogFieldParts, "part");
  TNarravelleObject line = GetOrAddText(game, part, kDialogPartFieldText);
  // No words are set for this text, so "line" in the result comes from the record's name.
  line.SetName("line");
  EXPECT_EQ(DisplayName(line), Id(line) + "Hero: talk: line");

  // A line of a sub-dialog: the character, the outermost dialog and the line,
  // cut when it has more than 13 characters.
  TNarravelleObject sub = AddRecord(game, kTableDialogs, part, kDialogPartFieldSubDialog, "sub");
  TNarravelleObject subPart = AddRecord(game, kTableDialogParts, sub, kDialogFieldParts, "subpart");
  TNarravelleObject subLine = GetOrAddText(game, subPart, kDialogPartFieldText);
  // Exactly 13 characters, the longest line that is shown whole.
  SetTextIn(game, subLine, english, "Thirteen char");
  EXPECT_EQ(DisplayName(subLine), Id(subLine) + "Hero: talk: Thirteen char");
  // These 17 characters are over the limit. Ten are kept, "Where is t", and with the three dots
  // the result is again 13 long.
  SetTextIn(game, subLine, english, "Where is the key?");
  EXPECT_EQ(DisplayName(subLine), Id(subLine) + "Hero: talk: Where is t...");

  // Without a character on the way up, the line alone.
  TNarravelleObject loose = game.CreateObject(kTableDialogs, TNarravelleObject(), -1);
  TNarravelleObject loosePart = AddRecord(game, kTableDialogParts, loose, kDialogFieldParts, "p");
  TNarravelleObject looseSub = AddRecord(game, kTableDialogs, loosePart, kDialogPartFieldSubDialog, "s");
  TNarravelleObject looseSubPart = AddRecord(game, kTableDialogParts, looseSub, kDialogFieldParts, "q");
  TNarravelleObject looseLine = GetOrAddText(game, looseSubPart, kDialogPartFieldText);
  SetTextIn(game, looseLine, english, "Hello");
  EXPECT_EQ(DisplayName(looseLine), Id(looseLine) + "Hello");

  // A text in an action part of an object in a scene, and of an item of the game.
  TNarravelleObject hall = AddRecord(game, kTableScenes, root, kGameFieldScenes, "Hall");
  TNarravelleObject lamp = AddRecord(game, kTableObjects, hall, kSceneFieldObjects, "lamp");
  TNarravelleObject use = AddRecord(game, kTableActions, lamp, kObjectFieldActions, "use");
  TNarravelleObject say = AddRecord(game, kTableActionParts, use, kActionFieldParts, "say");
  // The text hangs directly in an object field of the action part. The result ends with the
  // action's name, and the part's own name "say" does not appear.
  TNarravelleObject said = game.CreateObject(kTableTexts, say, kActionPartFieldObject1);
  EXPECT_EQ(DisplayName(said), Id(said) + "Hall: lamp: use");
  // The coin hangs on the game record itself. Although that record is named "Game", the expected
  // name starts with the coin.
  TNarravelleObject coin = AddRecord(game, kTableObjects, root, kGameFieldObjects, "coin");
  TNarravelleObject pick = AddRecord(game, kTableActions, coin, kObjectFieldActions, "pick");
  TNarravelleObject pickSay = AddRecord(game, kTableActionParts, pick, kActionFieldParts, "say");
  TNarravelleObject pickSaid = game.CreateObject(kTableTexts, pickSay, kActionPartFieldObject1);
  EXPECT_EQ(DisplayName(pickSaid), Id(pickSaid) + "coin: pick");

  // Name texts: of an item of the game, of an object in a scene, of a scene.
  TNarravelleObject coinName = GetOrAddText(game, coin, kObjectFieldNameText);
  EXPECT_EQ(DisplayName(coinName), Id(coinName) + "coin");
  TNarravelleObject lampName = GetOrAddText(game, lamp, kObjectFieldNameText);
  EXPECT_EQ(DisplayName(lampName), Id(lampName) + "Hall: lamp");
  // Here the owner's name does appear: a scene's name text is prefixed with the name of the game
  // record, set at the start of the test.
  TNarravelleObject hallName = GetOrAddText(game, hall, kSceneFieldNameText);
  EXPECT_EQ(DisplayName(hallName), Id(hallName) + "Game: Hall");
}

TEST(DisplayNames, ActionPartNameListsItsObjectsAndFile) {
  TNarravelleGame game;
  TNarravelleObject root = game.GetGameObject();
  TNarravelleObject hall = AddRecord(game, kTableScenes, root, kGameFieldScenes, "Hall");
  // The percent signs must come out unchanged. They would be damaged if the name were ever used as
  // a format string.
  TNarravelleObject lamp = AddRecord(game, kTableObjects, hall, kSceneFieldObjects, "lamp 100%s");
  TNarravelleObject hero = AddRecord(game, kTableCharacters, root, kGameFieldCharacters, "Hero");
  TNarravelleObject use = AddRecord(game, kTableActions, lamp, kObjectFieldActions, "use");
  TNarravelleObject part = AddRecord(game, kTableActionParts, use, kActionFieldParts, "part");

  wxString name = "old";
  // With no object and no file the result is empty, and the "old" in the argument must not show.
  EXPECT_EQ(GetActionPartDisplayName(name, part), "");
  // The second object is linked while the first is still missing, which must not leave a pair of
  // empty quotes in front.
  part.SetLink(kActionPartFieldObject2, hero, false);
  EXPECT_EQ(GetActionPartDisplayName(name, part), " 'Hero'");
  part.SetLink(kActionPartFieldObject1, lamp, false);
  // The file is shown by its name and extension, without the directory "sounds", and comes after
  // both objects.
  part.SetPath(kActionPartFieldPath, wxFileName("sounds/door.ogg"), kSetModeChanged);
  EXPECT_EQ(GetActionPartDisplayName(name, part), " 'lamp 100%s' 'Hero' 'door.ogg'");
  // The result is also left in the caller's string, not just returned.
  EXPECT_EQ(name, " 'lamp 100%s' 'Hero' 'door.ogg'");
}
