// Finding, pre-loading and loading a game into the game control, without a
// window: plain and packed games, damaged files, the language chosen.
#include "app/game_control.h"
#include "app/game_script_host.h"
#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/narravelle_object.h"
#include "data/table_description.h"
#include "mmedialib/sound_interface.h"
#include "platform/game_path.h"
#include "platform/user_environment.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"
#include "script/command.h"
#include "script/lua_glue.h"
#include "script/player_commands.h"
#include "support/container_bytes.h"
#include "support/container_documents.h"
#include "support/game_records.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/g_character.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/filefn.h>

namespace {

// Keeps the working directory and the game directory of the process.
class GameLoading : public testing::Test {
 protected:
  // PreLoad moves the whole process into the game's folder, so the starting directory is noted
  // before each test. Otherwise a relative name in a later test would resolve against wherever the
  // previous game lay.
  void SetUp() override { m_cwd = wxGetCwd(); }
  // Runs after the locals of the test body are gone, so the process may still stand in a test's
  // own folder until this moves it back. The game directory is process-wide too and is reset to
  // empty.
  void TearDown() override {
    wxSetWorkingDirectory(m_cwd);
    SetGameDirectory(wxString());
  }

  // How the characters of a written project are made.
  enum class TCharacters { kOneStarting, kNone, kNoneStarting };

  // A project with a resolution, the languages English and Deutsch, the
  // game's own language being Deutsch, and a character to start with,
  // written as a plain project file.
  static void WriteProject(const std::string& path, TCharacters characters = TCharacters::kOneStarting) {
    TNarravelleGame game;
    game.InitNewProject();
    TNarravelleObject settings = game.GetGameObject();
    settings.SetPoint(kGameFieldResolution, TPoint(320, 200), 2);
    // A new project has one language; it becomes the first, English.
    settings.GetLinkedObject(kGameFieldLanguage).SetName("English");
    // The link moves to Deutsch only after the linked language was renamed. In the other order the
    // rename would hit Deutsch and no language would be called English. English stays in the table
    // as the first row while Deutsch is the game's own, which is what the language test tells
    // apart.
    settings.SetLink(kGameFieldLanguage, AddLanguage(game, "Deutsch"), false);
    // The three values give three files: kNone adds no character row, kNoneStarting adds Hero but
    // leaves the first character unset, and kOneStarting does both. Only the last one can be
    // loaded fully; the other two pass PreLoad and fail in LoadGame.
    if (characters != TCharacters::kNone) {
      const TNarravelleObject hero = AddRecord(game, kTableCharacters, settings, kGameFieldCharacters, "Hero");
      if (characters == TCharacters::kOneStarting) {
        settings.SetLink(kGameFieldFirstCharacter, hero, false);
      }
    }
    WriteDocument(path, SaveDocument(game, false));
  }

  // Finds the language row whose object id equals the current id held by TTText. That id is static
  // and outlives a control, so the answer describes the latest load only if LoadGame ran on this
  // game first. With no matching row it gives "none".
  static wxString CurrentLanguageName(const TNarravelleGame& game) {
    TObjectList languages;
    game.GetObjects(kTableLanguages, languages, false);
    for (const auto& language : languages) {
      if (language->GetId().objectId == TTText::GetCurrentLanguageId()) return language->GetName();
    }
    return "none";
  }

  wxString m_cwd;
  TLogCapture m_log;
};

// Reads the bytes as UTF-8 whatever the locale, so paths survive the conversion. Bytes that are
// not valid UTF-8 give an empty string.
wxString Wx(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// The script system the player starts before it loads the game, on the
// control's project.
class TScriptSystem {
 public:
  TScriptSystem() = default;
  // Tests declare this object before their control, so the control is destroyed first and the
  // script system ends after it. It also runs when a test stops before Start was reached.
  ~TScriptSystem() {
    // Undoes Start in reverse: the script system goes down while the host is still installed, and
    // the host is removed last.
    ShutdownScriptSystem();
    RemoveGameScriptHost();
  }
  // Has to run between PreLoad and LoadGame. PreLoad comes first because the tests take the game
  // from the control it filled, and LoadGame comes after because it already runs the game's
  // definition scripts, which need the host and the commands.
  void Start(TNarravelleGame* game) {
    InstallGameScriptHost();
    RegisterPlayerCommands(game, wxString());
  }
};

}  // namespace

TEST_F(GameLoading, DamagedOrMissingGamesFailThePreLoad) {
  TTempDir dir;
  WriteFileBytes(dir.File("garbage.ned"), MakeBytes(3000, 7));
  WriteProject(dir.File("whole.ned"));
  TBytes truncated = ReadFileBytes(dir.File("whole.ned"));
  // Half of a valid project starts correctly and ends in the middle of its data, unlike the
  // garbage file, which is wrong from its first byte.
  truncated.resize(truncated.size() / 2);
  WriteFileBytes(dir.File("truncated.ned"), truncated);
  WriteFileBytes(dir.File("garbage.nar"), MakeBytes(3000, 9));
  WriteFileBytes(dir.File("empty.nar"), {});
  const char* const names[] = {"",         "missing.ned", "missing.nar", "garbage.ned", "truncated.ned", "garbage.nar",
                               "empty.nar"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    THGameControl control;
    // The empty case passes a truly empty name. Going through dir.File would turn it into a path
    // inside the temporary directory and test something else.
    wxString gameFile = name[0] == '\0' ? wxString() : Wx(dir.File(name));
    wxString password;
    EXPECT_FALSE(control.PreLoad(gameFile, password, true));
    // A failed read leaves the descriptions at the current version.
    EXPECT_EQ(GetGameTableDescription().GetFileVersion(), TNarravelleGame::kCurrentVersion);
  }
}

TEST_F(GameLoading, PlainProjectIsReadUnderItsFullNameWhateverItsExtension) {
  // Relative names are found next to the executable, also with a directory
  // part and an extension other than "ned".
  const std::string exeDir = GetExecutableDirectory();
  ASSERT_FALSE(exeDir.empty());
  // The folder is made next to the executable, which parallel runs of the test program share, so
  // the process id keeps their folders apart. The name is appended to exeDir without a separator,
  // so exeDir has to end in one.
  const std::string sub = "game_loading_" + std::to_string(::getpid());
  std::filesystem::create_directory(exeDir + sub);
  WriteProject(exeDir + sub + "/game.prj");
  TTempDir elsewhere;
  // The working directory is an empty folder, so the relative name can only be found next to the
  // executable.
  wxSetWorkingDirectory(Wx(elsewhere.Path()));
  {
    THGameControl control;
    wxString gameFile = Wx(sub + "/game.prj");
    // Starts with a leftover value to show that PreLoad clears the password for a plain project
    // rather than leaving it untouched.
    wxString password = "stale";
    EXPECT_TRUE(control.PreLoad(gameFile, password, true));
    // The name is an in-out argument: the relative name comes back as the full path, and LoadGame
    // is later given that result.
    EXPECT_EQ(gameFile, Wx(exeDir + sub + "/game.prj"));
    EXPECT_EQ(password, "");
    EXPECT_EQ(control.GetGameFile().GetFullPath(), gameFile);
    EXPECT_EQ(wxGetCwd(), Wx(exeDir + sub));
    EXPECT_EQ(control.GetGame()->GetGameObject().GetPoint(kGameFieldResolution), TPoint(320, 200));
  }
  std::filesystem::remove_all(exeDir + sub);
}

TEST_F(GameLoading, RelativeNamesAreLookedUpInTheWorkingDirectoryFirst) {
  const std::string exeDir = GetExecutableDirectory();
  ASSERT_FALSE(exeDir.empty());
  const std::string sub = "game_loading_" + std::to_string(::getpid());
  TTempDir working;
  struct TCase {
    const char* name;
    bool inWorkingDirectory;
    bool nextToPlayer;
    const char* expectedIn;  // "working", "player" or "" (no game)
  };
  const TCase cases[] = {
      {"only_here.ned", true, false, "working"},
      {"both.ned", true, true, "working"},
      {"only_there.ned", false, true, "player"},
      {"nowhere.ned", false, false, ""},
  };
  std::filesystem::create_directory(exeDir + sub);
  // The subfolder exists in both places, so in each case only the presence of the file decides,
  // not a missing folder.
  std::filesystem::create_directory(working.File(sub));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.inWorkingDirectory) {
      WriteProject(working.File(sub + "/" + c.name));
    }
    if (c.nextToPlayer) {
      WriteProject(exeDir + sub + "/" + c.name);
    }
    // Must be set again for each case, since a successful PreLoad leaves the process in the game's
    // own folder. After "only_here.ned" that is the subfolder itself, and the next relative name
    // would be looked for one level too deep.
    wxSetWorkingDirectory(Wx(working.Path()));
    THGameControl control;
    wxString gameFile = Wx(sub + "/" + c.name);
    wxString password;
    // For "nowhere.ned" this yields the path next to the player, which goes unused because the
    // comparison below is skipped when no game is expected.
    const std::string expected =
        std::string(c.expectedIn) == "working" ? working.File(sub + "/" + c.name) : exeDir + sub + "/" + c.name;
    EXPECT_EQ(control.PreLoad(gameFile, password, true), c.expectedIn[0] != '\0');
    if (c.expectedIn[0] != '\0') {
      EXPECT_EQ(control.GetGameFile().GetFullPath(), Wx(expected));
    }
  }
  std::filesystem::remove_all(exeDir + sub);
}

TEST_F(GameLoading, PackedGameIsReadFromItsLastEntryInAnyLetterCase) {
  TScriptSystem scripts;
  TTempDir dir;
  // The copy has a mixed-case extension, so the packed format has to be recognised without regard
  // to letter case.
  std::filesystem::copy_file(std::string(NAR_DEMO_DIR) + "/demo.nar", dir.File("Demo.NaR"));
  THGameControl control;
  wxString gameFile = Wx(dir.File("Demo.NaR"));
  wxString password;
  ASSERT_TRUE(control.PreLoad(gameFile, password, true)) << testing::PrintToString(m_log.Errors());
  scripts.Start(control.GetGame());
  EXPECT_EQ(password, "QRT958KX");
  const int count = TComposedFileManager::GetMainContainer().GetEntryCount();
  ASSERT_GT(count, 0);
  // PreLoad extends the name with the index of the last entry, counted from zero and padded to
  // five digits: a container of 12 entries ends in 00011.
  EXPECT_EQ(gameFile, Wx(dir.File("Demo.NaR")) + wxString::Format("#q#-01#%05d#", count - 1));
  EXPECT_FALSE(control.GetGame()->GetGameObject().GetString(kGameFieldSavegameDirectorySecond).empty());

  // Takes the name and password as PreLoad rewrote them, not as the test first set them.
  ASSERT_TRUE(control.LoadGame(gameFile, password, wxString())) << testing::PrintToString(m_log.Errors());
  int32_t w = 0, h = 0;
  control.GetGameSize(w, h);
  EXPECT_EQ(TPoint(w, h), control.GetGame()->GetGameObject().GetPoint(kGameFieldResolution));
  EXPECT_EQ(control.GetContentWidth(), w);
  EXPECT_GT(control.GetGame()->GetObjectCount(kTableScenes), 0);
  EXPECT_TRUE(m_log.Errors().empty()) << testing::PrintToString(m_log.Errors());
}

// Each pre-load tells whether its own game is packed: a plain project
// pre-loaded after the packed demo neither counts as packed nor reads from
// the demo's container.
TEST_F(GameLoading, APreLoadForgetsTheContainerOfTheGameBefore) {
  const std::string packed = std::string(NAR_DEMO_DIR) + "/demo.nar";
  const std::string plain = std::string(NAR_DEMO_DIR) + "/demo.ned";
  struct TCase {
    const char* name;
    std::string first, second;
    bool packed;
  };
  const TCase cases[] = {
      {"plain after packed", packed, plain, false},
      {"packed after plain", plain, packed, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& file : {c.first, c.second}) {
      // Each control is gone before the next file is pre-loaded, but the container belongs to
      // static state of TComposedFileManager and outlives it. PreLoad itself has to replace or
      // empty it.
      THGameControl control;
      wxString gameFile = Wx(file);
      wxString password;
      ASSERT_TRUE(control.PreLoad(gameFile, password, true)) << testing::PrintToString(m_log.Errors());
    }
    EXPECT_EQ(TComposedFileManager::IsPackedGame(), c.packed);
    // Comparing the two truth values checks both directions: a packed game must have entries, and
    // a plain one must have none left over.
    EXPECT_EQ(TComposedFileManager::GetMainContainer().GetEntryCount() > 0, c.packed);
  }
  EXPECT_TRUE(m_log.Errors().empty()) << testing::PrintToString(m_log.Errors());
}

TEST_F(GameLoading, LanguageIsChosenByItsExactName) {
  TTempDir dir;
  WriteProject(dir.File("lang.ned"));
  struct TCase {
    const char* argument;
    const char* chosen;
  };
  // An empty argument keeps the game's own language, Deutsch. A name that matches nothing falls
  // back to the first language, English, and not to the game's own: "deutsch" differs only in its
  // first letter and still ends at English.
  const TCase cases[] = {
      {"", "Deutsch"}, {"English", "English"}, {"Deutsch", "Deutsch"}, {"deutsch", "English"}, {"Klingon", "English"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.argument);
    THGameControl control;
    wxString gameFile = Wx(dir.File("lang.ned"));
    wxString password;
    ASSERT_TRUE(control.PreLoad(gameFile, password, true));
    ASSERT_TRUE(control.LoadGame(gameFile, password, c.argument));
    EXPECT_EQ(CurrentLanguageName(*control.GetGame()), c.chosen);
  }
}

TEST_F(GameLoading, GameWithoutLanguagesSaysSoOnce) {
  TTempDir dir;
  {
    TNarravelleGame game;
    game.InitNewProject();
    TNarravelleObject settings = game.GetGameObject();
    settings.SetPoint(kGameFieldResolution, TPoint(320, 200), 2);
    settings.SetLink(kGameFieldFirstCharacter,
                     AddRecord(game, kTableCharacters, settings, kGameFieldCharacters, "Hero"), false);
    TObjectList languages;
    game.GetObjects(kTableLanguages, languages, false);
    // The rows are gathered before any is deleted, so the list is not walked while its objects
    // disappear.
    std::vector<TNarravelleObject> doomed;
    for (const auto& language : languages) {
      doomed.emplace_back(*language);
    }
    for (TNarravelleObject& language : doomed) {
      ASSERT_TRUE(game.DeleteObject(language));
    }
    WriteDocument(dir.File("speechless.ned"), SaveDocument(game, false));
  }
  // Drops whatever was logged while the project was built, so the count below covers loading
  // alone.
  m_log.Clear();
  THGameControl control;
  wxString gameFile = Wx(dir.File("speechless.ned"));
  wxString password;
  ASSERT_TRUE(control.PreLoad(gameFile, password, true));
  ASSERT_TRUE(control.LoadGame(gameFile, password, "English"));
  const std::vector<std::string> warnings = m_log.Warnings();
  // Exactly one is required, so both a missing warning and a repeated one fail. The load itself
  // succeeds, even though a language was asked for by name.
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "The game has no language."), 1)
      << testing::PrintToString(warnings);
}

TEST_F(GameLoading, ProjectThatVanishesBeforeTheFullLoadFailsItWithItsName) {
  TTempDir dir;
  WriteProject(dir.File("gone.ned"));
  THGameControl control;
  wxString gameFile = Wx(dir.File("gone.ned"));
  wxString password;
  ASSERT_TRUE(control.PreLoad(gameFile, password, true));
  // Removed between the two steps: what PreLoad read is not enough, because LoadGame goes back to
  // the file.
  std::filesystem::remove(dir.File("gone.ned"));
  m_log.Clear();
  EXPECT_FALSE(control.LoadGame(gameFile, password, wxString()));
  EXPECT_TRUE(m_log.Contains("Error loading game data from file '" + dir.File("gone.ned") + "'"))
      << testing::PrintToString(m_log.Errors());
}

TEST_F(GameLoading, GameWithoutItsCharactersFailsToStart) {
  const struct {
    TCharacters characters;
    const char* error;
  } cases[] = {
      {TCharacters::kNone, "There must be at least one character for a valid game."},
      {TCharacters::kNoneStarting, "An active character must be defined for a valid game."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    TTempDir dir;
    WriteProject(dir.File("cast.ned"), c.characters);
    THGameControl control;
    wxString gameFile = Wx(dir.File("cast.ned"));
    wxString password;
    ASSERT_TRUE(control.PreLoad(gameFile, password, true));
    m_log.Clear();
    EXPECT_FALSE(control.LoadGame(gameFile, password, wxString()));
    // Comparing the whole list fixes the order, the specific reason before the general failure,
    // and rejects further errors.
    EXPECT_EQ(m_log.Errors(), (std::vector<std::string>{c.error, "Failed to initialize game."}));
  }
}

TEST_F(GameLoading, DemoStartsWithItsDefinitionScriptsRun) {
  TScriptSystem scripts;
  THGameControl control;
  wxString gameFile = Wx(std::string(NAR_DEMO_DIR) + "/demo.ned");
  wxString password;
  ASSERT_TRUE(control.PreLoad(gameFile, password, true));
  scripts.Start(control.GetGame());
  ASSERT_TRUE(control.LoadGame(gameFile, password, wxString())) << testing::PrintToString(m_log.Errors());
  EXPECT_TRUE(m_log.Errors().empty()) << testing::PrintToString(m_log.Errors());
  EXPECT_TRUE(m_log.Contains("Welcome to Lamplight!")) << testing::PrintToString(m_log.Texts(wxLOG_Info));
  m_log.Clear();
  // Runs after loading in the same Lua state, so it sees the globals and the function the game's
  // scripts left there. Joining them with bars makes one message to compare.
  RunLuaString("print(lampLooks .. '|' .. workshopName .. '|' .. lampColour.green .. '|' .. describeLamp())");
  EXPECT_EQ(m_log.Texts(wxLOG_Info), std::vector<std::string>{"0|Workshop|214|The lamp has been looked at 0 times."});
  // The game is set up: its character, its scene, and no loading screen.
  ASSERT_NE(control.GetCurrentCharacter(), nullptr);
  EXPECT_EQ(control.GetCurrentCharacter()->GetName(), "Wanderer");
  const TNarravelleObject record = control.GetGame()->GetGameObject();
  EXPECT_EQ(record.GetLinkedObject(kGameFieldCurrentScene).GetName(), "Workshop");
  EXPECT_EQ(record.GetLinkedObject(kGameFieldCurrentCharacter).GetName(), "Wanderer");
  EXPECT_EQ(control.GetScenePaintControl(), &control.GetScene());
  EXPECT_EQ(control.GetLoadingControl(), nullptr);
}

TEST_F(GameLoading, DemoWheelTurnsTheMusicWithinItsRange) {
  TScriptSystem scripts;
  THGameControl control;
  wxString gameFile = Wx(std::string(NAR_DEMO_DIR) + "/demo.ned");
  wxString password;
  ASSERT_TRUE(control.PreLoad(gameFile, password, true));
  scripts.Start(control.GetGame());
  ASSERT_TRUE(control.LoadGame(gameFile, password, wxString()));
  EXPECT_EQ(control.GetMainLoopHandler(), "countFrame");
  TSoundInterface* sound = control.GetSoundInterface();
  ASSERT_NE(sound, nullptr);
  m_log.Clear();
  // A wheel step changes the music volume by 10 and is held within 0 to 100: 95 up would be 105
  // and becomes 100, and 0 down stays 0. The middle button is the control case that changes
  // nothing.
  struct TCase {
    int32_t before;
    int32_t code;
    int32_t after;
  } cases[] = {
      {50, eEvtMouseWheelUp, 60},   {100, eEvtMouseWheelUp, 100}, {95, eEvtMouseWheelUp, 100},
      {50, eEvtMouseWheelDown, 40}, {0, eEvtMouseWheelDown, 0},   {50, eEvtMouseMiddleButtonUp, 50},
  };
  for (const TCase& c : cases) {
    // Sets music, sound and speech anew, so no case depends on the one before. Sound and speech
    // get different values, so a change to either, or a swap of the two, would show below.
    sound->SetVolumes(c.before, 70, 80);
    control.HandleMouseEvent(c.code, TPoint(10, 10));
    EXPECT_EQ(sound->GetMusicVolume(), c.after) << c.before << " " << c.code;
    EXPECT_EQ(sound->GetSoundVolume(), 70);
    EXPECT_EQ(sound->GetSpeechVolume(), 80);
  }
  EXPECT_TRUE(m_log.Errors().empty()) << testing::PrintToString(m_log.Errors());
  EXPECT_TRUE(m_log.Warnings().empty()) << testing::PrintToString(m_log.Warnings());
}
