#include "support/demo_game.h"

#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/data_group.h"
#include "data/file.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/player_settings.h"
#include "data/table.h"
#include "data/table_description.h"
#include "data/value.h"
#include "project_files.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/container_documents.h"
#include "support/log_capture.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/string.h>

// The demo game the build makes: its plain project and its packed game load
// as the player's start-up loads them, and nothing in them points nowhere.
namespace {

const std::string kDemoDirectory = NAR_DEMO_DIR;

// Loads the game in two passes, as the player's start-up does.
bool LoadAsThePlayer(TNarravelleGame& game, const wxFileName& projectFile, const wxString& password) {
  int32_t version = -1;
  return LoadGameAsThePlayer(game, projectFile, password, &version) && version == TNarravelleGame::kCurrentVersion;
}

// Applies check to the game record and every record of every table.
template <class Check>
void ForEachRecord(const TNarravelleGame& game, Check check) {
  check(game.GetGameObject());
  for (const TTable* table : game.GetOrderedTables()) {
    TObjectList records;
    table->GetObjects(records, false);
    for (const auto& record : records) {
      check(*record);
    }
  }
}

void ExpectEveryLinkResolves(const TNarravelleGame& game) {
  ForEachRecord(game, [&game](const TNarravelleObject& record) {
    const TTableDescription& description = *record.GetTableDescription();
    for (size_t i = 0; i < description.GetFieldCount(); ++i) {
      const TFieldDescription& field = description.GetFieldAt(i);
      TLinkList links;
      record.GetDataGroup()->GetLinks(field, links);
      for (const TLink& link : links) {
        if (!link.IsAny() && !link.GetTarget().IsNone()) {
          EXPECT_NE(game.FindObject(link.GetTarget()), nullptr)
              << "field " << field.GetFieldId() << " of " << record.GetName() << " links to object "
              << link.GetTarget().objectId << " of table " << link.GetTarget().tableId;
        }
      }
    }
  });
}

void ExpectEveryPictureOpens(const TNarravelleGame& game) {
  std::vector<TSprite> pictures;
  ForEachRecord(game, [&pictures](const TNarravelleObject& record) {
    const TTableDescription& description = *record.GetTableDescription();
    for (size_t i = 0; i < description.GetFieldCount(); ++i) {
      const TFieldDescription& field = description.GetFieldAt(i);
      void* slot = record.GetDataGroup()->GetValueAddress(field);
      if (field.GetValueType() == eValueSprite && !GetSpriteValue(slot).IsEmpty()) {
        pictures.push_back(GetSpriteValue(slot));
      } else if (field.GetValueType() == eValueSpriteList) {
        const TSpriteList& list = GetSpriteListValue(slot);
        pictures.insert(pictures.end(), list.begin(), list.end());
      }
    }
  });
  // The loading screen's background and bar are two of them.
  EXPECT_EQ(pictures.size(), 132u);
  for (const TSprite& picture : pictures) {
    TFile file;
    EXPECT_TRUE(TComposedFileManager::Open(file, picture.GetPathRef())) << picture.GetPathRef().GetFullPath();
  }
}

// What the load itself does to the demo: the start object loses its empty
// picture record and stands on the first way point; the walk to the left is
// the walk to the right, mirrored.
void ExpectLoadedDemo(const TNarravelleGame& game) {
  TNarravelleObject entrance;
  ASSERT_TRUE(game.GetObjectByName("Entrance", kTableObjects, entrance));
  EXPECT_TRUE(entrance.GetLinkedObject(kObjectFieldSprite).IsEmpty());
  EXPECT_EQ(entrance.GetPoint(kObjectFieldPosition), TPoint(100, 420));

  const TNarravelleObject character = game.GetGameObject().GetLinkedObject(kGameFieldFirstCharacter);
  EXPECT_EQ(character.GetName(), "Wanderer");
  TObjectList walks;
  character.GetLinkedObject(kCharacterFieldOutfit).GetSortedLinkedObjects(kOutfitFieldWalkAnimations, walks);
  ASSERT_EQ(walks.size(), 4u);
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk->GetName().ToStdString());
    TSpriteList frames;
    EXPECT_EQ(walk->GetSpriteList(kAnimationFieldFrames, frames), 4);
    for (const TSprite& frame : frames) {
      EXPECT_EQ(frame.IsMirrored(), walk->GetName() == "left");
    }
  }
}

// The garden behind the workshop: a JPEG background, its own way system, a
// door with a picture and a hit polygon, a chest whose lid shows while its
// condition holds, a bush, a tree with a marked animation and a brightness
// map; scene changes cross-fade.
void ExpectGarden(const TNarravelleGame& game) {
  TNarravelleObject garden;
  ASSERT_TRUE(game.GetObjectByName("Garden", kTableScenes, garden));
  const wxFileName background = garden.GetSprite(kSceneFieldBackground).GetPathRef();
  EXPECT_EQ(background.GetName(), "garden");
  EXPECT_EQ(background.GetExt().BeforeFirst('#'), "jpg");
  EXPECT_EQ(garden.GetLinkedObject(kSceneFieldWaySystem).GetName(), "Lawn");
  // Wider than the screen, it scrolls with the mouse at the screen's edge.
  EXPECT_TRUE(garden.GetBool(kSceneFieldBorderScrolling));
  TObjectList objects;
  garden.GetLinkedObjects(kSceneFieldObjects, kSortStored, objects);
  ASSERT_EQ(objects.size(), 5u);
  const TNarravelleObject& door = objects[0];
  EXPECT_EQ(door.GetName(), "Door");
  EXPECT_EQ(objects[1].GetName(), "Chest");
  EXPECT_EQ(objects[2].GetLinkedObject(kObjectFieldCondition).GetName(), "Chest open");
  EXPECT_EQ(objects[3].GetName(), "Bush");
  EXPECT_EQ(objects[4].GetName(), "Tree");
  EXPECT_TRUE(objects[4].GetLinkedObject(kObjectFieldAnimation).GetBool(kAnimationFieldMarked));
  EXPECT_EQ(garden.GetPath(kSceneFieldBrightnessMap).GetName(), "garden_light");
  TFile light;
  EXPECT_TRUE(TComposedFileManager::Open(light, garden.GetPath(kSceneFieldBrightnessMap)));
  TObjectList actions;
  garden.GetLinkedObjects(kSceneFieldActions, kSortStored, actions);
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].GetName(), "Dusk");
  EXPECT_EQ(actions[1].GetName(), "Count the visit");
  EXPECT_FALSE(door.GetLinkedObject(kObjectFieldSprite).GetSprite(kSpriteFieldSprite).IsEmpty());
  TPointList polygon;
  EXPECT_EQ(door.GetPointList(kObjectFieldPolygons, polygon), 7);
  EXPECT_EQ(game.GetGameObject().GetInt(kGameFieldSceneChangeEffect), 4);
  EXPECT_EQ(game.GetGameObject().GetInt(kGameFieldSceneChangeDuration), 600);
}

// The Wanderer's interfaces: the inventory first, so that it lies on top of
// the command bar, whose right end it covers; the bar docked at the bottom
// with a border below its height of 44. The playable scenes scroll only
// sideways, in the 440 rows the bar leaves them.
void ExpectDockedBar(const TNarravelleGame& game) {
  constexpr int32_t kDisplacementBottom = 1;
  constexpr int32_t kDisplacementAbsolute = 4;
  const TNarravelleObject character = game.GetGameObject().GetLinkedObject(kGameFieldFirstCharacter);
  TObjectList interfaces;
  character.GetSortedLinkedObjects(kCharacterFieldInterfaces, interfaces);
  ASSERT_EQ(interfaces.size(), 2u);
  EXPECT_EQ(interfaces[0].GetName(), "Inventory");
  EXPECT_EQ(interfaces[0].GetInt(kInterfaceFieldDisplacement), kDisplacementAbsolute);
  EXPECT_EQ(interfaces[0].GetPoint(kInterfaceFieldPosition), TPoint(456, 436));
  EXPECT_EQ(interfaces[1].GetName(), "Command bar");
  EXPECT_EQ(interfaces[1].GetInt(kInterfaceFieldDisplacement), kDisplacementBottom);
  EXPECT_EQ(interfaces[1].GetInt(kInterfaceFieldDisplacementSize), 40);

  struct TCase {
    const char* scene;
    TRect scrollArea;
  };
  const TCase cases[] = {{"Workshop", TRect(0, 0, 640, 440)}, {"Garden", TRect(0, 0, 1280, 440)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.scene);
    TNarravelleObject scene;
    ASSERT_TRUE(game.GetObjectByName(c.scene, kTableScenes, scene));
    EXPECT_EQ(scene.GetRect(kSceneFieldScrollArea), c.scrollArea);
    // A character on its way through the way points never stands behind
    // the bar, whose top lies at the inventory's.
    TObjectList waySystems;
    scene.GetLinkedObjects(kSceneFieldWaySystems, kSortStored, waySystems);
    ASSERT_FALSE(waySystems.empty());
    for (const auto& waySystem : waySystems) {
      TObjectList points;
      waySystem->GetLinkedObjects(kWaySystemFieldPoints, kSortStored, points);
      for (const auto& point : points) {
        EXPECT_LT(point->GetPoint(kPointFieldPosition).y, 436) << point->GetName();
      }
    }
  }
}

// The debug console draws its page counter ("Page 1/2"), its prompt and its
// cursor in whichever of the game's fonts it uses.
void ExpectEveryFontDrawsTheConsole(const TNarravelleGame& game) {
  TObjectList fonts;
  game.GetGameObject().GetLinkedObjects(kGameFieldFonts, kSortStored, fonts);
  ASSERT_FALSE(fonts.empty());
  for (const auto& font : fonts) {
    const wxString alphabet = font->GetString(kFontFieldAlphabet);
    for (const char* character : {"/", ">", "_"}) {
      EXPECT_NE(alphabet.Find(character), wxNOT_FOUND) << font->GetName() << " lacks " << character;
    }
  }
}

// The journal: a menu scene of two savegame areas, paging by two, with its
// titles in the lettering, which the game's key action for Escape shows.
void ExpectJournal(const TNarravelleGame& game) {
  TNarravelleObject journal;
  ASSERT_TRUE(game.GetObjectByName("Journal", kTableScenes, journal));
  EXPECT_TRUE(journal.GetBool(kSceneFieldIsMenu));
  TRectList areas;
  EXPECT_EQ(journal.GetRectList(kSceneFieldSavegameAreas, areas), 2);
  EXPECT_EQ(journal.GetInt(kSceneFieldSavegamePagingStep), 2);
  EXPECT_EQ(journal.GetLinkedObject(kSceneFieldSavegameTitleFont).GetName(), "Lettering");
  TNarravelleObject open;
  ASSERT_TRUE(game.GetGameObject().FindLinkedObject("Open the journal", kGameFieldActions, open));
  EXPECT_EQ(open.GetInt(kActionFieldExecutionType), 27);
  TObjectList parts;
  open.GetLinkedObjects(kActionFieldParts, kSortBySortIndex, parts);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].GetInt(kActionPartFieldCommand), 46);
  EXPECT_EQ(parts[0].GetLinkedObject(kActionPartFieldObject1), journal);
}

// The texts of a table's records in a field, with who says them: the
// record's own link, or the character that owns the record.
struct TSpokenLine {
  TNarravelleObject text;
  wxString speaker;
};

wxString OwningCharacter(const TNarravelleObject& record) {
  for (TNarravelleObject parent = record.GetParent(); !parent.IsEmpty(); parent = parent.GetParent()) {
    if (parent.GetId().tableId == kTableCharacters) {
      return parent.GetName();
    }
  }
  return wxString();
}

// Every line a character speaks: the texts of the 'character says' parts,
// the dialogs' lines and answers and the comments.
std::vector<TSpokenLine> SpokenLines(const TNarravelleGame& game) {
  std::vector<TSpokenLine> lines;
  TObjectList records;
  game.GetObjects(kTableActionParts, records, false);
  for (const auto& part : records) {
    if (part->GetInt(kActionPartFieldCommand) == kPartCharacterText) {
      lines.push_back(
          {part->GetLinkedObject(kActionPartFieldObject1), part->GetLinkedObject(kActionPartFieldObject2).GetName()});
    }
  }
  game.GetObjects(kTableDialogParts, records, false);
  for (const auto& part : records) {
    lines.push_back({part->GetLinkedObject(kDialogPartFieldText), "Wanderer"});
    lines.push_back({part->GetLinkedObject(kDialogPartFieldAnswerText), OwningCharacter(*part)});
  }
  game.GetObjects(kTableCommentSetEntries, records, false);
  for (const auto& entry : records) {
    lines.push_back({entry->GetLinkedObject(kCommentSetEntryFieldText), OwningCharacter(*entry)});
  }
  return lines;
}

// Every spoken line has a speech file in the game's language that opens;
// the same words of one speaker share a file, other lines do not.
void ExpectEverySpokenLineHasSpeech(const TNarravelleGame& game) {
  const TNarravelleObject language = game.GetGameObject().GetLinkedObject(kGameFieldLanguage);
  std::map<wxString, wxString> lineOfFile;
  std::set<wxString> speakers;
  std::vector<std::string> texts;
  for (const TSpokenLine& line : SpokenLines(game)) {
    ASSERT_FALSE(line.text.IsEmpty());
    TObjectList entries;
    line.text.GetLinkedObjects(kTextFieldTextLanguages, kSortStored, entries);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].GetLinkedObject(kTextLanguageFieldLanguage), language);
    const wxString text = entries[0].GetString(kTextLanguageFieldText);
    SCOPED_TRACE(text.ToStdString());
    texts.push_back(text.ToStdString());
    speakers.insert(line.speaker);
    const wxFileName speech = entries[0].GetPath(kTextLanguageFieldSpeech);
    ASSERT_FALSE(speech.GetFullName().empty());
    TFile file;
    EXPECT_TRUE(TComposedFileManager::Open(file, speech)) << speech.GetFullPath();
    const auto [known, added] = lineOfFile.emplace(speech.GetFullPath(), line.speaker + ": " + text);
    EXPECT_TRUE(added || known->second == line.speaker + ": " + text) << known->second;
  }
  EXPECT_EQ(speakers, (std::set<wxString>{"Wanderer", "Gardener"}));
  // A line of each kind: said in an action, chosen and answered in the
  // dialog, a comment, and the chest's line after its video.
  for (const char* expected :
       {"So this is the old workshop. Someone left the lamp burning.", "Goodbye", "Mind the flower bed out there.",
        "That won't work.", "Just an old reel of film in there. I have seen this one before."}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  }
}

// Both ways of opening the chest (the key dropped on it, the key used with
// it) open a closed chest, with the creak, the fade, the video and the
// Wanderer's line after it, and only have him say a word on an open one.
void ExpectChestOpenings(const TNarravelleGame& game) {
  TNarravelleObject chest;
  ASSERT_TRUE(game.GetObjectByName("Chest", kTableObjects, chest));
  for (const char* name : {"Open the chest", "Unlock the chest"}) {
    SCOPED_TRACE(name);
    TNarravelleObject action;
    ASSERT_TRUE(chest.FindLinkedObject(name, kObjectFieldActions, action));
    TObjectList parts;
    action.GetLinkedObjects(kActionFieldParts, kSortBySortIndex, parts);
    std::vector<int32_t> commands;
    for (const auto& part : parts) {
      commands.push_back(part->GetInt(kActionPartFieldCommand));
    }
    EXPECT_EQ(commands, (std::vector<int32_t>{140, 23, 5, 139, 111, 111, 24, 66, 23, 6}));
    ASSERT_EQ(parts.size(), 10u);
    EXPECT_EQ(parts[0].GetLinkedObject(kActionPartFieldObject1).GetName(), "Chest open");
    EXPECT_EQ(parts[8].GetLinkedObject(kActionPartFieldObject2).GetName(), "Wanderer");
  }
}

TEST(DemoGame, PlainProjectLoadsWithEveryLinkResolved) {
  TWorkingDirectory inGameDirectory(kDemoDirectory);
  TNarravelleGame game;
  TLogCapture log;
  ASSERT_TRUE(LoadAsThePlayer(game, wxFileName(kDemoDirectory, "demo.ned"), ""));
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_TRUE(log.Warnings().empty());
  ExpectEveryLinkResolves(game);
  ExpectLinkRecordsMatchLinks(game);
  ExpectEveryPictureOpens(game);
  ExpectLoadedDemo(game);
  ExpectGarden(game);
  ExpectDockedBar(game);
  ExpectEveryFontDrawsTheConsole(game);
  ExpectJournal(game);
  ExpectEverySpokenLineHasSpeech(game);
  ExpectChestOpenings(game);
}

TEST(DemoGame, ACopyOfTheProjectHasEveryTableAndRow) {
  TWorkingDirectory inGameDirectory(kDemoDirectory);
  TNarravelleGame game;
  ASSERT_TRUE(LoadAsThePlayer(game, wxFileName(kDemoDirectory, "demo.ned"), ""));
  // A row in each table the demo leaves empty, so that every table shows a
  // copy that leaves one out.
  for (const TTable* table : game.GetOrderedTables()) {
    if (table->GetObjectCount() == 0) {
      game.CreateObject(table->GetTableId(), TNarravelleObject(), -1).SetName("Added");
    }
  }
  const std::string project = SaveDocument(game, false);
  const std::string savegame = SaveDocument(game, true);

  TNarravelleGame copy;
  ASSERT_TRUE(copy.CopyContentsFrom(game));
  for (const TTable* table : game.GetOrderedTables()) {
    ASSERT_GT(table->GetObjectCount(), 0u) << table->GetEName();
    TObjectList rows;
    TObjectList copied;
    table->GetObjects(rows, false);
    copy.GetObjects(table->GetTableId(), copied, false);
    ASSERT_EQ(copied.size(), rows.size()) << table->GetEName();
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(copied[i].GetId(), rows[i].GetId());
      EXPECT_EQ(copied[i].GetSortIndex(), rows[i].GetSortIndex());
      EXPECT_EQ(copied[i].GetParentId(), rows[i].GetParentId());
      EXPECT_EQ(copied[i].GetParentFieldId(), rows[i].GetParentFieldId());
    }
  }
  EXPECT_EQ(SaveDocument(copy, false), project);
  EXPECT_EQ(SaveDocument(copy, true), savegame);
  ExpectEveryLinkResolves(copy);
  ExpectLinkRecordsMatchLinks(copy);
  ExpectLoadedDemo(copy);
  ExpectGarden(copy);
}

TEST(DemoGame, PackedGameLoadsWithEveryLinkResolved) {
  TWorkingDirectory inGameDirectory(kDemoDirectory);
  const wxFileName projectFile =
      OpenPackedGameProject(wxFileName(kDemoDirectory, "demo.nar"), kDefaultPackedGamePassword);
  ASSERT_TRUE(projectFile.IsOk());
  const int32_t last = TComposedFileManager::GetMainContainer().GetEntryCount() - 1;
  EXPECT_EQ(TComposedFileManager::GetMainContainer().GetEntry(last)->flags, kEntryFlagChunked | kEntryFlagScrambled);

  TNarravelleGame game;
  TLogCapture log;
  ASSERT_TRUE(LoadAsThePlayer(game, projectFile, kDefaultPackedGamePassword));
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_TRUE(log.Warnings().empty());
  ExpectEveryLinkResolves(game);
  ExpectLinkRecordsMatchLinks(game);
  ExpectEveryPictureOpens(game);
  ExpectLoadedDemo(game);
  ExpectGarden(game);
  ExpectDockedBar(game);
  ExpectEveryFontDrawsTheConsole(game);
  ExpectJournal(game);
  ExpectEverySpokenLineHasSpeech(game);
  ExpectChestOpenings(game);

  TNarravelleGame wrongPassword;
  EXPECT_FALSE(LoadAsThePlayer(wrongPassword, projectFile, "WRONG"));
}

}  // namespace
