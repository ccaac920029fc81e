/*
 * Tests how a text record gives its string and speech file in the current language, and how
 * ReplaceValueTags puts a game's values into a string. The language tests share one static setting
 * and so choose a language before they read; the same text handle then gives different answers
 * without being made again. The tag test creates its named values first and then checks both the
 * returned flag and the string that the call changed in place.
 */
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/game_records.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/string.h>

TEST(TextLanguage, TextFollowsTheCurrentLanguage) {
  TNarravelleGame game;
  TNarravelleObject english = AddLanguage(game, "English");
  TNarravelleObject german = AddLanguage(game, "German");
  TNarravelleObject scene = AddRecord(game, kTableScenes, game.GetGameObject(), kGameFieldScenes, "Hall");
  TNarravelleObject textRecord = GetOrAddText(game, scene, kSceneFieldNameText);
  SetTextIn(game, textRecord, english, "Hall", "speech/hall_en.ogg");
  SetTextIn(game, textRecord, german, "Halle", "speech/hall_de.ogg");
  const TTText text(&textRecord);
  // Made after the text, which so has no record of it.
  TNarravelleObject french = AddLanguage(game, "French");

  TTText::SetCurrentLanguage(english);
  EXPECT_EQ(TTText::GetCurrentLanguageId(), english.GetId().objectId);
  EXPECT_EQ(text.GetText(), "Hall");

  TTText::SetCurrentLanguage(german);
  EXPECT_EQ(text.GetText(), "Halle");
  wxString string;
  wxFileName speech;
  text.GetTextAndSpeech(string, speech);
  EXPECT_EQ(string, "Halle");
  EXPECT_EQ(speech.GetFullPath(), "speech/hall_de.ogg");
  TTTextLanguage textLanguage;
  ASSERT_TRUE(text.GetTextLanguage(textLanguage));
  EXPECT_EQ(textLanguage.GetString(kTextLanguageFieldText), "Halle");

  // A language the text has no record for: empty text and no speech file.
  TTText::SetCurrentLanguage(french);
  EXPECT_EQ(text.GetText(), "");
  // Both variables still hold the German result, so this also shows that a missing record
  // overwrites them and leaves no old text or file behind.
  text.GetTextAndSpeech(string, speech);
  EXPECT_EQ(string, "");
  EXPECT_FALSE(speech.IsOk());
  EXPECT_FALSE(text.GetTextLanguage(textLanguage));
  // The handle was filled by the German lookup above; a failed lookup has to empty it.
  EXPECT_TRUE(textLanguage.IsEmpty());

  // Neither an empty handle nor a record of another table is a language.
  TTText::SetCurrentLanguage(TNarravelleObject());
  TTText::SetCurrentLanguage(scene);
  EXPECT_EQ(TTText::GetCurrentLanguageId(), french.GetId().objectId);

  EXPECT_EQ(TTText().GetText(), "");
}

TEST(TextLanguage, FirstRecordOfTheLanguageInStoredOrderWins) {
  TNarravelleGame game;
  TNarravelleObject english = AddLanguage(game, "English");
  TNarravelleObject scene = AddRecord(game, kTableScenes, game.GetGameObject(), kGameFieldScenes, "Hall");
  TNarravelleObject textRecord = GetOrAddText(game, scene, kSceneFieldNameText);
  SetTextIn(game, textRecord, english, "first");
  // Created directly so that the text has two records for the same language.
  TNarravelleObject second = game.CreateObject(kTableTextLanguages, textRecord, kTextFieldTextLanguages);
  second.SetLink(kTextLanguageFieldLanguage, english, false);
  second.SetString(kTextLanguageFieldText, "second", kSetModeChanged);
  // A lower sort index does not move the second record to the front.
  second.SetSortIndex(-5);

  TTText::SetCurrentLanguage(english);
  EXPECT_EQ(TTText(&textRecord).GetText(), "first");
}

TEST(ReplaceValueTags, ReplacesTagsAndRejectsMalformedOnes) {
  TNarravelleGame game;
  TNarravelleObject scene = AddRecord(game, kTableScenes, game.GetGameObject(), kGameFieldScenes, "Hall");
  AddValue(game, scene, "Coins", 12, "twelve");
  // The percent signs must come through unchanged, which they would not if the value's text were
  // used as a format.
  AddValue(game, scene, "Debt", -3, "100%s%d");
  // This text has a tag of its own, which is replaced in turn: <vs=Purse> first gives "<v=Coins>
  // coins" and then "12 coins".
  AddValue(game, scene, "Purse", 0, "<v=Coins> coins");
  AddValue(game, scene, "Self", 0, "again <vs=Self>");
  AddValue(game, scene, "Ping", 0, "<vs=Pong>");
  AddValue(game, scene, "Pong", 0, "x<vs=Ping>");

  struct Case {
    const char* text;
    bool result;
    const char* expected;
  };
  // The tags v and vi give the number and vs gives the text. An unknown name after v becomes '?'
  // and still counts as success. A malformed tag returns false and stays as it is, but tags before
  // it remain replaced, as in "12 then <vq=Coins>".
  const Case cases[] = {
      {"You have <v=Coins> coins", true, "You have 12 coins"},
      {"<vi=Coins>", true, "12"},
      {"<vs=Coins>", true, "twelve"},
      {"<vi=Debt> and <vs=Debt>", true, "-3 and 100%s%d"},
      {"In the purse: <vs=Purse>.", true, "In the purse: 12 coins."},
      {"<v=Nobody> has <vi=Coins>", true, "'?' has 12"},
      {"<v=>", true, "'?'"},
      {"no tags at all", true, "no tags at all"},
      {"the end <vi=Coins>", true, "the end 12"},
      {"bad <vx=Coins>", false, "bad <vx=Coins>"},
      {"bad <vi:Coins>", false, "bad <vi:Coins>"},
      {"open <v=Coins", false, "open <v=Coins"},
      {"<v", false, "<v"},
      {"end <vi>", false, "end <vi>"},
      {"<vs=>", false, "<vs=>"},
      {"<v=Coins> then <vq=Coins>", false, "12 then <vq=Coins>"},
  };
  for (const Case& c : cases) {
    wxString text(c.text);
    EXPECT_EQ(ReplaceValueTags(text, game), c.result) << c.text;
    EXPECT_EQ(text, c.expected) << c.text;
  }

  // A value that refers to itself, directly or through another, stops.
  for (const char* selfReference : {"<vs=Self>", "<vs=Ping>"}) {
    wxString text(selfReference);
    // Ping leads to Pong, whose text is "x" and Ping again, so replacing without a stop would make
    // the string grow for ever. Just the false result is checked, not the text that is left.
    EXPECT_FALSE(ReplaceValueTags(text, game)) << selfReference;
  }
}
