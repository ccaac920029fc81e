// Saving the running game into bookmark and savegame files and loading it
// back, on the harness's game with real files: what the run-time objects
// keep, what a menu scene changes, and what a damaged file may not change.
#include "app/game_control.h"
#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/memory_buffer.h"
#include "data/player_settings.h"
#include "data/xml_writer.h"
#include "graphics/font.h"
#include "graphics/picture_io.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_callbacks.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "support/container_bytes.h"
#include "support/container_documents.h"
#include "support/game_records.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/g_character.h"
#include "world/g_text.h"
#include "world/m_savegame.h"
#include "world/savegame_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

wxString Wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// The real game control with the game size a test gives, noting whether a
// savegame was being loaded each time the shown interfaces were updated.
class TSavegameControl : public THGameControl {
 public:
  using THGameControl::THGameControl;
  static std::unique_ptr<THGameControl> Make(std::unique_ptr<TSoundInterface> sound) {
    return std::make_unique<TSavegameControl>(std::move(sound));
  }
  void SetGameSize(int32_t width, int32_t height) {
    m_gameWidth = width;
    m_gameHeight = height;
  }
  void UpdateShownInterfaces() override {
    loadingSeen.push_back(IsLoadingSavegame());
    THGameControl::UpdateShownInterfaces();
  }
  std::vector<bool> loadingSeen;
};

// A game of 320 x 200 with the playable scenes "Garden" (640 wide, so that
// it scrolls) and "Hall", the menu scene "Journal" with one savegame area,
// two languages, and the character "Wanderer" standing in the garden, who
// speaks with a bitmap font and has the dialog "Chat".
class GameSavegame : public testing::Test {
 protected:
  GameSavegame() : game(&TSavegameControl::Make), build(game.Game(), game.Directory().Path()) {}

  void SetUp() override {
    SetSavegameDirNextToGame(wxFileName(Wx(game.Directory().File("game.ned"))));
    Control().SetGameSize(320, 200);
    english = GameRecord().GetLinkedObject(kGameFieldLanguage);
    german = AddLanguage(game.Game(), "German");
    garden = build.Scene("Garden");
    garden.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Lawn", 640, 200, 0xFF00))),
                     kSetModeQuiet);
    hall = build.Scene("Hall");
    hall.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Floor", 320, 200, 0xFF))), kSetModeQuiet);
    journal = build.Scene("Journal");
    journal.SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
    journal.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Paper", 320, 200, 0xFFFFFF))),
                      kSetModeQuiet);
    TRectList areas;
    areas.push_back(TRect(40, 40, 64, 40));
    journal.SetRectList(kSceneFieldSavegameAreas, areas, kSetModeQuiet);
    font = build.BitmapFont("Plain", "abcdefghijklmnopqrstuvwxyz", 5, 10, 0xFFFFFF);
    wandererRow = MakeCharacterRow("Wanderer");
    chat = build.Dialog(wandererRow, "Chat");
    build.DialogPart(chat, "hello");
    TNarravelleObject gate = build.Object(garden, "Gate");
    gate.SetPoint(kObjectFieldPosition, TPoint(100, 150), kSetModeQuiet);
    wandererRow.SetLink(kCharacterFieldStartObject, gate, false);
    GameRecord().SetLink(kGameFieldFirstCharacter, wandererRow, false);
    ASSERT_TRUE(Control().CreateCharacters());
    game.LoadFonts();
    game.StartScripts();
    Control().GetScene().ShowScene(garden, false);
    m_log.Clear();
  }

  TSavegameControl& Control() { return static_cast<TSavegameControl&>(game.Control()); }
  TNarravelleObject GameRecord() { return game.Game().GetGameObject(); }
  TGCharacter& Wanderer() { return *Control().GetCurrentCharacter(); }

  // A Characters row that talks, stands and walks facing 270 with the font.
  TNarravelleObject MakeCharacterRow(const wxString& name) {
    TNarravelleObject character = build.Character(name);
    ResetCharacterState(character);
    character.SetLink(kCharacterFieldFont, font, false);
    TNarravelleObject outfit = AddRecord(game.Game(), kTableOutfits, character, kCharacterFieldOutfits, name + " coat");
    for (int32_t list : {kOutfitFieldWalkAnimations, kOutfitFieldTalkAnimations, kOutfitFieldStandingAnimations}) {
      outfit.SetLinkedObjects(list, TObjectList(), false);
      TNarravelleObject animation = build.Animation(outfit, list, wxString::Format("%s %d", name, list), {0xFF}, 8, 8);
      animation.SetInt(kAnimationFieldDirection, 270, kSetModeQuiet);
    }
    character.SetLink(kCharacterFieldOutfit, outfit, false);
    return character;
  }

  TNarravelleObject Line(const wxString& text) {
    const TNarravelleObject action = build.Action(garden, wxString::Format("Say %d", ++m_lines));
    const TNarravelleObject part = build.Part(action, kPartCharacterText);
    return build.Text(part, kActionPartFieldObject1, text);
  }

  void Run(const std::string& code) { RunLuaString(Wx(code)); }
  // The value of a Lua expression as "tostring" shows it.
  static std::string LuaValue(const std::string& expression) {
    lua_State* L = GetLuaState();
    const std::string code = "return tostring(" + expression + ")";
    std::string value = "error";
    if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0) {
      value = lua_tostring(L, -1);
    }
    lua_settop(L, 0);
    return value;
  }
  // The screen a menu captured, in one colour, for the snapshot of a
  // savegame.
  void SetCapturedScreen() {
    auto picture = std::make_unique<TPictureIO>();
    picture->SetSize(32, 20);
    ASSERT_TRUE(picture->AllocatePixels(false));
    for (int32_t y = 0; y < 20; ++y) {
      uint8_t* pixel = picture->GetRow(y);
      for (int32_t x = 0; x < 32; ++x) {
        pixel = picture->WritePixel(pixel, 0, 0, 255, 255);
      }
    }
    game.Renderer().SetCapturedPicture(std::move(picture));
  }

  std::string SavegameDir() const { return game.Directory().File("Savegames"); }
  std::string BookmarkPath(int32_t slot) const { return Wx(SavegameDir()).utf8_string() + "/" + Bookmark(slot); }
  static std::string Bookmark(int32_t slot) { return wxString::Format("bookmark%02d.dat", slot).utf8_string(); }

  // The game record of a written file, read into a project of its own.
  struct TSavedState {
    TObjectId scene;
    TPoint scroll;
    int32_t scriptRows = -1;
  };
  TSavedState ReadSavedState(const std::string& path) {
    TSavedState state;
    EXPECT_TRUE(TComposedFileManager::OpenSavegameContainer(wxFileName(Wx(path)), kDefaultSavegamePassword));
    TNarravelleGame scratch(TNarravelleGame::TInstance::kScratch);
    EXPECT_TRUE(scratch.LoadSavegame(wxFileName("ntp_savedata.xml#g#-01#00000#"), kDefaultSavegamePassword));
    void* slot = scratch.GetGameObject().GetValue(kGameFieldCurrentScene, eValueLink);
    state.scene = slot != nullptr ? GetLinkValue(slot).GetTarget() : TObjectId();
    state.scroll = scratch.GetGameObject().GetPoint(kGameFieldScrollPosition);
    state.scriptRows = scratch.GetObjectCount(kTableScriptVariables);
    return state;
  }

  // The whole savegame document of the running game as it stands.
  std::string Document() {
    TXMLStringWriter writer;
    EXPECT_TRUE(game.Game().Save(true, writer, nullptr));
    const TMemoryBuffer& buffer = writer.GetBuffer();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
  }

  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject english, german, garden, hall, journal, font, wandererRow, chat;
  TLogCapture m_log;

 private:
  int32_t m_lines = 0;
};

TEST_F(GameSavegame, ABookmarkBringsBackDialogTextShakeScrollAndLanguage) {
  Control().GetScene().SetScrollX(30);
  Control().StartDialog(chat);
  Control().ShowText(Line("a rather long line that is still being said"), &Wanderer(), eAlignLeft, font, TPoint());
  ASSERT_NE(Control().GetBlockingText(), nullptr);
  game.RunFrame(300);
  GameRecord().SetBool(kGameFieldScreenShake, true, kSetModeQuiet);
  GameRecord().SetInt(kGameFieldShakeAmplitude, 4, kSetModeQuiet);
  GameRecord().SetInt(kGameFieldShakePeriod, 20, kSetModeQuiet);
  Control().StartScreenShake(4, 20);
  GameRecord().SetLink(kGameFieldLanguage, german, false);
  TTText::SetCurrentLanguage(german);
  const int64_t spoken = Control().GetBlockingText()->GetPartStopwatch().GetElapsed();

  Control().SaveGameToSlot(3);
  TComposedFile written;
  ASSERT_TRUE(written.Open(wxFileName(Wx(BookmarkPath(3))), kDefaultSavegamePassword, -1));
  EXPECT_EQ(int(written.GetEntryCount()), 1);
  std::vector<int32_t> savegames;
  EXPECT_FALSE(ListSavegames(savegames)) << "the menu's savegames stay as they were";

  // Everything changes; the shake stays on.
  Control().EndDialog();
  Control().EndText();
  Control().GetScene().SetScrollX(0);
  GameRecord().SetInt(kGameFieldShakeAmplitude, 9, kSetModeQuiet);
  GameRecord().SetInt(kGameFieldShakePeriod, 50, kSetModeQuiet);
  Control().StartScreenShake(9, 50);
  GameRecord().SetLink(kGameFieldLanguage, english, false);
  TTText::SetCurrentLanguage(english);
  game.RunFrame(1000);

  Control().LoadSavegameFromSlot(3);
  EXPECT_TRUE(m_log.Errors().empty()) << m_log.Errors().front();
  EXPECT_EQ(Control().GetDialog(), chat);
  ASSERT_NE(Control().GetBlockingText(), nullptr);
  EXPECT_TRUE(Control().GetBlockingText()->IsActive());
  EXPECT_EQ(Control().GetBlockingText()->GetCharacter(), &Wanderer());
  EXPECT_EQ(Control().GetBlockingText()->GetPartStopwatch().GetElapsed(), spoken);
  EXPECT_TRUE(Control().IsScreenShaking());
  EXPECT_EQ(GameRecord().GetInt(kGameFieldShakeAmplitude), 4);
  EXPECT_EQ(GameRecord().GetInt(kGameFieldShakePeriod), 20);
  EXPECT_EQ(Control().GetScene().GetScrollPosition(), TPoint(30, 0));
  EXPECT_EQ(TTText::GetCurrentLanguageId(), german.GetId().objectId);
  EXPECT_EQ(Control().GetScene().GetId(), garden.GetId());
}

TEST_F(GameSavegame, UnderAMenuThePlayableSceneAndItsScrollAreSaved) {
  Control().GetScene().SetScrollX(30);
  Control().GetScene().ShowScene(journal, false);
  ASSERT_TRUE(Control().IsMenuActive());
  Run("kept = 1");
  Control().SaveGameToSlot(3);
  const TSavedState saved = ReadSavedState(BookmarkPath(3));
  EXPECT_EQ(saved.scene, garden.GetId());
  EXPECT_EQ(saved.scroll, TPoint(30, 0));
  EXPECT_EQ(saved.scriptRows, 1);
  EXPECT_EQ(game.Game().GetObjectCount(kTableScriptVariables), 0);
  EXPECT_EQ(GameRecord().GetLinkedObject(kGameFieldCurrentScene), journal);

  // Loading from the menu shows the playable scene again.
  Control().LoadSavegameFromSlot(3);
  EXPECT_FALSE(Control().IsMenuActive());
  EXPECT_EQ(Control().GetScene().GetId(), garden.GetId());
  EXPECT_EQ(Control().GetScene().GetScrollPosition(), TPoint(30, 0));
}

TEST_F(GameSavegame, TheSavedLanguageBecomesCurrentEvenWhenItsLinkDidNotChange) {
  Control().SaveGameToSlot(1);
  // The link still names English; only the process-wide language moved.
  TTText::SetCurrentLanguage(german);
  Control().LoadSavegameFromSlot(1);
  EXPECT_EQ(TTText::GetCurrentLanguageId(), english.GetId().objectId);
}

TEST_F(GameSavegame, DamagedAndForeignFilesChangeNothingAndLogOneError) {
  Control().SaveGameToSlot(0);
  const TBytes whole = ReadFileBytes(BookmarkPath(0));
  TBytes truncated = whole;
  truncated.resize(whole.size() / 2);
  const auto containerOf = [this](TMemoryBuffer& document, const wxString& password) {
    TComposedFile built;
    built.Init(-1, kContainerSavegame, true);
    wxFileName code;
    built.AddBuffer(document, wxFileName("ntp_savedata.xml"), code, kEntryFlagScrambled);
    EXPECT_TRUE(built.Write(wxFileName(Wx(game.Directory().File("built.dat"))), password));
    return ReadFileBytes(game.Directory().File("built.dat"));
  };
  TXMLStringWriter valid;
  ASSERT_TRUE(game.Game().WriteSaveGame(valid));
  const TBytes wrongPassword = containerOf(valid.GetBuffer(), "another password");
  TMemoryBuffer garbage;
  const std::string text = "<?xml version=\"1.0\"?><T33 T34=\"154\"><T0 T2=\"x\"><unclosed";
  garbage.Append(text.data(), uint32_t(text.size()));
  const TBytes garbageXml = containerOf(garbage, kDefaultSavegamePassword);
  // The running game's savegame with one link of a row bent to a row of
  // another table, or to a row that the game does not have.
  const auto bentLink = [&](TNarravelleObject row, int32_t field, const TNarravelleObject& target) {
    const TNarravelleObject kept = row.GetLinkedObject(field);
    row.SetLink(field, target, false);
    TXMLStringWriter bent;
    EXPECT_TRUE(game.Game().WriteSaveGame(bent));
    if (kept.IsEmpty()) {
      row.ClearLink(field, false);
    } else {
      row.SetLink(field, kept, false);
    }
    return containerOf(bent.GetBuffer(), kDefaultSavegamePassword);
  };
  TNarravelleObject gate;
  ASSERT_TRUE(garden.FindLinkedObject("Gate", kSceneFieldObjects, gate));
  const TBytes sceneIsACharacter = bentLink(GameRecord(), kGameFieldCurrentScene, wandererRow);
  const TBytes charactersSceneIsAnObject = bentLink(wandererRow, kCharacterFieldScene, gate);
  const TBytes followedIsAScene = bentLink(wandererRow, kCharacterFieldFollowedCharacter, hall);
  const TBytes blockingTextIsACharacter = bentLink(GameRecord(), kGameFieldBlockingText, wandererRow);
  const TBytes waySystemIsAnObject = bentLink(garden, kSceneFieldWaySystem, gate);
  // A row made for the file only: the running game does not have it.
  TNarravelleObject gone = build.Scene("Gone");
  const TBytes charactersSceneIsGone = bentLink(wandererRow, kCharacterFieldScene, gone);
  ASSERT_TRUE(game.Game().DeleteObject(gone));

  Control().GetScene().SetScrollX(12);
  Run("kept = 'running'");
  const std::string before = Document();
  struct Case {
    const char* name;
    const TBytes* bytes;  // null: no file
  };
  const Case cases[] = {
      {"missing", nullptr},
      {"truncated", &truncated},
      {"wrong password", &wrongPassword},
      {"garbage XML", &garbageXml},
      {"scene link names a character", &sceneIsACharacter},
      {"a character's scene names an object", &charactersSceneIsAnObject},
      {"a character's scene is no row of the game", &charactersSceneIsGone},
      {"a followed character names a scene", &followedIsAScene},
      {"the blocking text names a character", &blockingTextIsACharacter},
      {"a scene's way system names an object", &waySystemIsAnObject},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(BookmarkPath(5).c_str());
    if (c.bytes != nullptr) {
      WriteFileBytes(BookmarkPath(5), *c.bytes);
    }
    m_log.Clear();
    Control().LoadSavegameFromSlot(5);
    EXPECT_EQ(m_log.Errors().size(), 1u);
    EXPECT_EQ(Document(), before);
    EXPECT_EQ(Control().GetScene().GetId(), garden.GetId());
    EXPECT_EQ(Control().GetScene().GetScrollPosition(), TPoint(12, 0));
    EXPECT_EQ(LuaValue("kept"), "running");
  }
}

// Each savegame is checked on its own: one refused for a link it bends in a
// row of the running game leaves nothing of that row behind for the check
// of the next one, which does not hold the row.
TEST_F(GameSavegame, ASavegameIsCheckedWithoutTheRowsOfTheOneBefore) {
  // Saving makes the savegame directory.
  Control().SaveGameToSlot(0);
  TNarravelleObject gardener = MakeCharacterRow("Gardener");
  const auto write = [&](int32_t slot) {
    TXMLStringWriter writer;
    EXPECT_TRUE(game.Game().WriteSaveGame(writer));
    TComposedFile built;
    built.Init(-1, kContainerSavegame, true);
    wxFileName code;
    built.AddBuffer(writer.GetBuffer(), wxFileName("ntp_savedata.xml"), code, kEntryFlagScrambled);
    EXPECT_TRUE(built.Write(wxFileName(Wx(BookmarkPath(slot))), kDefaultSavegamePassword));
  };
  gardener.SetLink(kCharacterFieldFollowedCharacter, hall, false);
  write(6);
  gardener.ClearLink(kCharacterFieldFollowedCharacter, false);
  gardener.SetExcludedFromSave(true);
  write(7);
  gardener.SetExcludedFromSave(false);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_FALSE(Control().LoadSavegame(TMSavegame(true, 6, 0, 0)));
    EXPECT_TRUE(Control().LoadSavegame(TMSavegame(true, 7, 0, 0)));
    EXPECT_TRUE(gardener.GetLinkedObject(kCharacterFieldFollowedCharacter).IsEmpty());
  }
}

// A savegame holds no script text: one crafted to carry the Scripts rows'
// text and the text of an action part that runs Lua code, as a project
// stores them, loads its state and leaves every script text as it was,
// without running any of them.
TEST_F(GameSavegame, ScriptTextsOfACraftedSavegameAreNeitherTakenNorRun) {
  TNarravelleObject script = AddRecord(game.Game(), kTableScripts, GameRecord(), kGameFieldScripts, "Setup");
  script.SetString(kScriptFieldText, "ran = 11", kSetModeQuiet);
  const TNarravelleObject action = build.Action(garden, "Run code");
  TNarravelleObject part = build.Part(action, kPartRunLua);
  part.SetString(kActionPartFieldString, "ran = 12", kSetModeQuiet);

  // The project's own elements of both tables (a table element names its
  // table in attribute T19), with texts that would run.
  TXMLStringWriter project;
  ASSERT_TRUE(game.Game().Save(false, project, nullptr));
  const std::string projectText(reinterpret_cast<const char*>(project.GetBuffer().GetData()),
                                project.GetBuffer().GetLength());
  std::string crafted;
  for (const int32_t table : {kTableScripts, kTableActionParts}) {
    std::smatch start;
    const std::regex tag("<(T[0-9]+) T18=\"[0-9]+\" T52=\"-?[0-9]+\" T19=\"" + std::to_string(table) + "\">");
    ASSERT_TRUE(std::regex_search(projectText, start, tag)) << table;
    const std::string end = "</" + start[1].str() + ">";
    const size_t from = size_t(start.position(0));
    const size_t to = projectText.find(end, from);
    ASSERT_NE(to, std::string::npos) << table;
    crafted += projectText.substr(from, to + end.size() - from);
  }
  for (const char* text : {"ran = 11", "ran = 12"}) {
    const size_t at = crafted.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    crafted.replace(at, std::strlen(text), "ran = 99");
  }
  TXMLStringWriter saved;
  ASSERT_TRUE(game.Game().WriteSaveGame(saved));
  std::string document(reinterpret_cast<const char*>(saved.GetBuffer().GetData()), saved.GetBuffer().GetLength());
  const size_t rootEnd = document.rfind("</");
  ASSERT_NE(rootEnd, std::string::npos);
  document.insert(rootEnd, crafted);
  TMemoryBuffer buffer;
  buffer.Append(document.data(), uint32_t(document.size()));
  TComposedFile container;
  container.Init(-1, kContainerSavegame, true);
  wxFileName code;
  container.AddBuffer(buffer, wxFileName("ntp_savedata.xml"), code, kEntryFlagScrambled);
  std::filesystem::create_directories(SavegameDir());
  ASSERT_TRUE(container.Write(wxFileName(Wx(BookmarkPath(7))), kDefaultSavegamePassword));

  Control().GetScene().ShowScene(hall, false);
  m_log.Clear();
  Control().LoadSavegameFromSlot(7);
  EXPECT_TRUE(m_log.Errors().empty()) << testing::PrintToString(m_log.Errors());
  EXPECT_EQ(Control().GetScene().GetId(), garden.GetId()) << "the savegame's state is loaded";
  EXPECT_EQ(script.GetString(kScriptFieldText), "ran = 11");
  EXPECT_EQ(part.GetString(kActionPartFieldString), "ran = 12");
  EXPECT_EQ(LuaValue("ran"), "nil");
}

TEST_F(GameSavegame, SlotsAndTheLoadingFlag) {
  // Without a selection on a menu, slot -1 neither saves nor loads.
  Control().GetScene().ShowScene(journal, false);
  Control().LoadSavegameFromSlot(-1);
  EXPECT_TRUE(Control().loadingSeen.empty());
  EXPECT_TRUE(m_log.Errors().empty());

  Control().GetScene().ShowScene(garden, false);
  Control().SaveGameToSlot(2);
  EXPECT_FALSE(Control().IsLoadingSavegame());
  Control().loadingSeen.clear();
  Control().LoadSavegameFromSlot(2);
  EXPECT_EQ(Control().loadingSeen, std::vector<bool>{true});
  EXPECT_FALSE(Control().IsLoadingSavegame());
}

TEST_F(GameSavegame, StartingFromASavegameSlotLoadsItsSavegameElseANewGame) {
  Control().GetScene().SetScrollX(30);
  Control().GetScene().ShowScene(journal, false);
  Control().GetScene().SelectSavegameAt(TPoint(50, 50));
  SetCapturedScreen();
  Control().SaveGameToSlot(-1);
  std::vector<int32_t> savegames;
  ASSERT_TRUE(ListSavegames(savegames));
  ASSERT_EQ(savegames, std::vector<int32_t>{0});
  // The savegame of slot 0 is not the bookmark of slot 0.
  Control().GetScene().ShowScene(hall, false);
  Control().SaveGameToSlot(0);

  Control().GetScene().ShowScene(hall, false);
  EXPECT_TRUE(Control().StartGame(0));
  EXPECT_EQ(Control().GetScene().GetId(), garden.GetId());
  EXPECT_EQ(Control().GetScene().GetScrollPosition(), TPoint(30, 0));

  // A slot without a file starts a new game in the game's scene.
  m_log.Clear();
  GameRecord().SetLink(kGameFieldCurrentScene, hall, false);
  EXPECT_FALSE(Control().StartGame(7));
  EXPECT_EQ(m_log.Errors().size(), 1u);
  EXPECT_EQ(Control().GetScene().GetId(), hall.GetId());
}

TEST_F(GameSavegame, ScriptGlobalsSurviveAndStaleOnesDoNotReturn) {
  Run("lampLooks = 3; notes = {'a', {deep = true}}");
  Control().SaveGameToSlot(1);
  Run("lampLooks = 7; notes = nil");
  Control().LoadSavegameFromSlot(1);
  ExpectLinkRecordsMatchLinks(game.Game());
  EXPECT_EQ(LuaValue("lampLooks"), "3");
  EXPECT_EQ(LuaValue("notes[2].deep"), "true");
  // The loaded rows stay until the next save, which starts afresh.
  const int32_t rows = game.Game().GetObjectCount(kTableScriptVariables);
  EXPECT_EQ(rows, 5);

  Run("lampLooks = nil");
  Control().SaveGameToSlot(1);
  Control().LoadSavegameFromSlot(1);
  EXPECT_EQ(LuaValue("lampLooks"), "nil");
  EXPECT_EQ(game.Game().GetObjectCount(kTableScriptVariables), rows - 1);
}

}  // namespace
