/*
 * Compares the text listings of characters, scenes, values and conditions with the expected lines.
 * The first test creates its records in an order other than the one expected, then calls the four
 * functions on one shared array, to which each adds its lines. The second calls them on a game
 * without such records.
 */
#include "schema/listings.h"

#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "support/string_lists.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/filename.h>

TEST(Listings, ListRecordsSortedByName) {
  TNarravelleGame game;
  TNarravelleObject root = game.GetGameObject();
  // Created before "Hall 100%" but expected after it, so the order of creation cannot pass for
  // sorting.
  TNarravelleObject menu = AddRecord(game, kTableScenes, root, kGameFieldScenes, "Menu");
  menu.SetBool(kSceneFieldIsMenu, true, kSetModeChanged);
  menu.SetBool(kSceneFieldContinueMusic, true, kSetModeChanged);
  // The scene continues the previous music, so this path must not show up in the listing.
  menu.SetPath(kSceneFieldMusic, wxFileName("music/menu.ogg"), kSetModeChanged);
  menu.SetInt(kSceneFieldBrightness, 80, kSetModeChanged);
  menu.SetInt(kSceneFieldMusicVolume, 70, kSetModeChanged);
  menu.SetInt(kSceneFieldMusicBalance, -20, kSetModeChanged);
  // The percent sign has to survive in the scene's own line and in that of the character standing
  // there.
  TNarravelleObject hall = AddRecord(game, kTableScenes, root, kGameFieldScenes, "Hall 100%");
  hall.SetBool(kSceneFieldIsMenu, false, kSetModeChanged);
  hall.SetBool(kSceneFieldContinueMusic, false, kSetModeChanged);
  hall.SetPath(kSceneFieldMusic, wxFileName("music/hall.ogg"), kSetModeChanged);
  hall.SetInt(kSceneFieldBrightness, 100, kSetModeChanged);
  hall.SetInt(kSceneFieldMusicVolume, 100, kSetModeChanged);
  hall.SetInt(kSceneFieldMusicBalance, 0, kSetModeChanged);

  // Bea gets no scene. Her line is expected with an empty scene name and the id -1.
  TNarravelleObject bea = AddRecord(game, kTableCharacters, root, kGameFieldCharacters, "Bea");
  bea.SetBool(kCharacterFieldActive, false, kSetModeChanged);
  bea.SetInt(kCharacterFieldVisibility, 50, kSetModeChanged);
  TNarravelleObject al = AddRecord(game, kTableCharacters, root, kGameFieldCharacters, "Al");
  al.SetBool(kCharacterFieldActive, true, kSetModeChanged);
  al.SetInt(kCharacterFieldVisibility, 100, kSetModeChanged);
  al.SetLink(kCharacterFieldScene, hall, false);

  // Again the later name is created first: "Coins" has to come out before "gold", and "both"
  // before "open".
  const TNarravelleObject gold = AddValue(game, hall, "gold", 7, "");
  const TNarravelleObject coins = AddValue(game, hall, "Coins", -2, "");
  TNarravelleObject open = AddRecord(game, kTableConditions, hall, kSceneFieldConditions, "open");
  open.SetBool(kConditionFieldValue, true, kSetModeChanged);
  TNarravelleObject both = AddRecord(game, kTableConditions, hall, kSceneFieldConditions, "both");
  both.SetBool(kConditionFieldPlain, false, kSetModeChanged);
  both.SetBool(kConditionFieldValue, false, kSetModeChanged);
  // A combined condition lists its stored value, not its evaluation.
  both.SetBool(kConditionFieldNegate, true, kSetModeChanged);

  wxArrayString lines;
  // A line that is already there must stay in front, which shows that the functions append and do
  // not clear the array.
  lines.Add("kept");
  ListCharacters(lines, game);
  ListScenes(lines, game);
  ListValues(lines, game);
  ListConditions(lines, game);
  // Ids are given out when the records are created, so the expected lines take them from the
  // records.
  const auto id = [](const TNarravelleObject& record) { return std::to_string(record.GetId().objectId); };
  // Each character and scene takes two lines and an empty one after them. Values and conditions
  // take one line without a gap, so "All Conditions:" follows directly on the last value.
  const std::vector<std::string> expected = {
      "kept",
      "All Characters:",
      "Character: \"Al\" (Id: " + id(al) + "), Current Scene: \"Hall 100%\" (Id: " + id(hall) + ")",
      "Active: True, Visibility: 100%",
      "",
      "Character: \"Bea\" (Id: " + id(bea) + "), Current Scene: \"\" (Id: -1)",
      "Active: False, Visibility: 50%",
      "",
      "All Scenes:",
      "Scene: \"Hall 100%\" (Id: " + id(hall) + "), Playable Scene, Brightness: 100%",
      "Background Music: music/hall.ogg, Volume: 100, Balance: 0",
      "",
      "Scene: \"Menu\" (Id: " + id(menu) + "), Menu, Brightness: 80%",
      "Background Music: Continue From Last Scene, Volume: 70, Balance: -20",
      "",
      "All Values:",
      "Value: \"Coins\" (Id: " + id(coins) + "), Value: -2",
      "Value: \"gold\" (Id: " + id(gold) + "), Value: 7",
      "All Conditions:",
      "Condition: \"both\" (Id: " + id(both) + "), Value: False",
      "Condition: \"open\" (Id: " + id(open) + "), Value: True",
  };
  EXPECT_EQ(ToStdStrings(lines), expected);
}

TEST(Listings, EmptyTablesGiveOneLineEach) {
  // No records are added, so one sentence must stand in place of each heading, with no empty line
  // after it.
  TNarravelleGame game;
  wxArrayString lines;
  ListCharacters(lines, game);
  ListScenes(lines, game);
  ListValues(lines, game);
  ListConditions(lines, game);
  const std::vector<std::string> expected = {"This Game Has No Characters", "This Game Has No Scenes",
                                             "This Game Has No Values", "This Game Has No Conditions"};
  EXPECT_EQ(ToStdStrings(lines), expected);
}
