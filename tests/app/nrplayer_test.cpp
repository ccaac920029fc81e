// The player binary as a user starts and ends it: its exit codes, its log,
// one copy per user, and the ways a running player is ended.
#include "player_process.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/container_bytes.h"
#include "support/container_documents.h"
#include "support/game_records.h"
#include "support/run_program.h"
#include "support/test_environment.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

const std::string kCaption = "Hollowmere: Seven Lanterns";
const std::string kReady = "Time needed for loading game: ";
// Scripts of a game whose load takes seconds.
constexpr int kLargeGameScripts = 150000;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sanitizer options of the tests, without the leak check at the player's
// exit: SDL's exit handler unloads Mesa's driver before that check runs, so
// the blocks Mesa keeps behind Xlib's display can no longer be told from
// ours (the in-process start-up tests check the player's own leaks).
std::string PlayerSanitizerOptions() {
  const char* inherited = std::getenv("ASAN_OPTIONS");
  return std::string(inherited != nullptr ? inherited : "") + ":detect_leaks=0";
}

// A user of the player: home, data and runtime directories of its own.
std::map<std::string, std::string> UserEnvironment(const TTempDir& dir, const std::string& name) {
  const std::string home = dir.File(name);
  std::filesystem::create_directories(home + "/data");
  std::filesystem::create_directories(home + "/runtime");
  return {{"HOME", home},
          {"XDG_DATA_HOME", home + "/data"},
          {"XDG_CONFIG_HOME", home + "/config"},
          {"XDG_RUNTIME_DIR", home + "/runtime"},
          {"LANG", "C"},
          {"LC_ALL", "C"},
          {"SDL_AUDIODRIVER", "dummy"},
          {"ALSOFT_DRIVERS", "null"},
          {"ASAN_OPTIONS", PlayerSanitizerOptions()}};
}

std::string DemoGame() { return std::string(NAR_DEMO_DIR) + "/demo.nar"; }

}  // namespace

TEST(NrPlayer, FailedStartsEndWithCodeOneAndTheirError) {
  TTempDir dir;
  const std::map<std::string, std::string> env = UserEnvironment(dir, "user");
  TBytes demo = ReadFileBytes(DemoGame());
  TBytes truncated(demo.begin(), demo.begin() + demo.size() / 3);
  WriteFileBytes(dir.File("truncated.nar"), truncated);
  WriteFileBytes(dir.File("garbage.nar"), MakeBytes(5000, 3));
  WriteFileBytes(dir.File("garbage.ned"), MakeBytes(5000, 4));
  struct TCase {
    std::vector<std::string> args;
    std::string error;
  };
  const TCase cases[] = {
      {{"--bogus"}, "Invalid command line parameters. See stderr.txt for usage."},
      {{"-w", dir.File("missing.nar")}, "Error loading game from file '" + dir.File("missing.nar") + "'!"},
      {{"-w", dir.File("truncated.nar")}, "Error loading game from file '" + dir.File("truncated.nar") + "'!"},
      {{"-w", dir.File("garbage.nar")}, "Error loading game from file '" + dir.File("garbage.nar") + "'!"},
      {{"-w", dir.File("garbage.ned")}, "Error loading game from file '" + dir.File("garbage.ned") + "'!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.back());
    TPlayerProcess player(c.args, env);
    EXPECT_EQ(player.WaitForExit(), 1);
    const std::string err = player.Stderr();
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_NE(err.find("Init failed, could not load game"), std::string::npos) << err;
  }
  // The usage goes to the standard error stream with the message.
  TPlayerProcess bogus({"--bogus"}, env);
  EXPECT_EQ(bogus.WaitForExit(), 1);
  EXPECT_NE(bogus.Stderr().find("input file"), std::string::npos) << bogus.Stderr();
}

// Asked for help, every program prints its usage on the standard output and
// ends with code 0; the player starts nothing (no log, no window, no lock).
TEST(NrPlayer, EveryProgramAnswersHelpOnStdout) {
  TTempDir dir;
  struct TCase {
    const char* program;
    std::vector<std::string> args;
    const char* usage;
  };
  const TCase cases[] = {
      {NRPLAYER_PATH, {"-h"}, "input file"},
      {NRPLAYER_PATH, {"--help"}, "--texcompressionquality"},
      {NRPLAYER_PATH, {"-w", "-lf", dir.File("help.log"), "--help", "game.nar"}, "--uselocaldir"},
      {NARTOOL_PATH, {"-h"}, "usage:"},
      {NARINSPECT_PATH, {"--help"}, "usage: narinspect"},
      {DEMOGAME_PATH, {"-h"}, "usage: demogame"},
      {DEMOGAME_PATH, {"--help"}, "usage: demogame"},
      {NARPLAYTHROUGH_PATH, {"-h"}, "usage: narplaythrough"},
      {NARPLAYTHROUGH_PATH, {"--game", "demo.ned", "--help"}, "usage: narplaythrough"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.program << " " << c.args.back());
    const TProgramRun run = RunProgram(c.program, c.args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(c.usage), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("help.log")));
}

TEST(NrPlayer, GameWithoutACharacterEndsWithCodeOneAndItsErrors) {
  TTempDir dir;
  TNarravelleGame game;
  game.InitNewProject();
  game.GetGameObject().SetPoint(kGameFieldResolution, TPoint(320, 200), kSetModeQuiet);
  WriteDocument(dir.File("nobody.ned"), SaveDocument(game, false));
  TPlayerProcess player({"-w", "-lf", dir.File("nobody.log"), dir.File("nobody.ned")}, UserEnvironment(dir, "user"));
  EXPECT_EQ(player.WaitForExit(), 1);
  const std::string log = ReadText(dir.File("nobody.log"));
  size_t at = 0;
  for (const char* line : {"There must be at least one character for a valid game.", "Failed to initialize game.",
                           "Init failed, could not load game"}) {
    at = log.find(line, at);
    EXPECT_NE(at, std::string::npos) << line << " in\n" << log;
  }
}

TEST(NrPlayer, LogFileOptionCreatesItsFileBeforeTheGameIsRead) {
  TTempDir dir;
  TPlayerProcess player({"-lf", dir.File("early.log"), "-w", dir.File("missing.nar")}, UserEnvironment(dir, "user"));
  EXPECT_EQ(player.WaitForExit(), 1);
  EXPECT_TRUE(std::filesystem::exists(dir.File("early.log")));
}

namespace {

// Writes the demo game's per-user "config.ini" in the environment's data
// directory and returns that directory.
std::string WriteDemoUserConfig(const std::map<std::string, std::string>& env, const std::string& text) {
  const std::string userDirectory = env.at("XDG_DATA_HOME") + "/Narravelle/Lamplight/";
  std::filesystem::create_directories(userDirectory);
  std::ofstream(userDirectory + "config.ini") << text;
  return userDirectory;
}

}  // namespace

TEST(NrPlayer, TerminationShutsDownAndWritesTheVolumes) {
  TTempDir dir;
  const std::map<std::string, std::string> env = UserEnvironment(dir, "user");
  const std::string userDirectory = WriteDemoUserConfig(env, "MusicVolume = 40\nIntro = No\n");
  TPlayerProcess player({"-w", "-ll", "info", DemoGame()}, env, dir.File("log.fifo"));
  ASSERT_TRUE(player.WaitForLogLine(kReady)) << player.Log() << player.Stderr();
  for (const char* line :
       {"HWL (1.0): ", "Time needed for preloading game: ", "red, green, blue, alpha, depth size: "}) {
    EXPECT_NE(player.Log().find(line), std::string::npos) << line << " in\n" << player.Log();
  }
  player.Signal(SIGTERM);
  EXPECT_EQ(player.WaitForExit(), 0) << player.Stderr();
  EXPECT_EQ(ReadText(userDirectory + "config.ini"),
            "Intro = No\nMusicVolume = 40\nSoundVolume = 100\nSpeechVolume = 100\n");
}

// A window size in "config.ini" that the X server cannot give: the player
// warns and opens the game's size instead.
TEST(NrPlayer, AWindowSizeThatCannotBeOpenedFallsBackToTheGameSize) {
  TTempDir dir;
  const std::map<std::string, std::string> env = UserEnvironment(dir, "user");
  WriteDemoUserConfig(env, "Resolution = 30000x30000\nIntro = No\n");
  TPlayerProcess player({"-w", "-ll", "info", DemoGame()}, env, dir.File("log.fifo"));
  ASSERT_TRUE(player.WaitForLogLine(kReady)) << player.Log() << player.Stderr();
  EXPECT_NE(player.Log().find("The window size 30000x30000 could not be opened; the game's size 640x480 is used."),
            std::string::npos)
      << player.Log();
  EXPECT_NE(player.Log().find("Surface size: 640x480"), std::string::npos) << player.Log();
  EXPECT_EQ(player.Log().find("Error:"), std::string::npos) << player.Log();
  player.Signal(SIGTERM);
  EXPECT_EQ(player.WaitForExit(), 0) << player.Stderr();
}

// The packed demo played as it starts, intro and arrival included, until the
// game saves bookmark 1 on F5 (the game takes keys once the intro is over
// and no line holds them back); SIGTERM then ends it cleanly.
TEST(NrPlayer, PlaysTheDemoUntilTerminatedWithoutAnError) {
  TTempDir dir;
  const std::map<std::string, std::string> env = UserEnvironment(dir, "user");
  TPlayerProcess player({"-w", "-ll", "info", DemoGame()}, env, dir.File("log.fifo"));
  ASSERT_TRUE(player.WaitForLogLine(kReady)) << player.Log() << player.Stderr();
  auto bookmarkSaved = [&env] {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(env.at("HOME"))) {
      if (entry.path().filename() == "bookmark01.dat") {
        return true;
      }
    }
    return false;
  };
  for (int press = 0; press < 120 && !bookmarkSaved() && PressKeyByCaption(kCaption, player.Pid(), XK_F5); ++press) {
    player.WaitForLogLine("(no such line)", 500);
  }
  EXPECT_TRUE(bookmarkSaved()) << player.Log();
  player.Signal(SIGTERM);
  EXPECT_EQ(player.WaitForExit(), 0) << player.Stderr();
  // The rest of the log, up to its end.
  player.WaitForLogLine("(no such line)", 5000);
  EXPECT_EQ(player.Log().find("Error:"), std::string::npos) << player.Log();
}

// The X server goes (the session ends) under a running player: it ends at
// once with its message, neither dying of a signal nor leaving a crash
// report.
TEST(NrPlayer, LosingTheDisplayEndsThePlayerCleanly) {
  TPrivateXServer server;
  ASSERT_FALSE(server.Display().empty());
  TTempDir dir;
  std::map<std::string, std::string> env = UserEnvironment(dir, "user");
  env["DISPLAY"] = server.Display();
  TPlayerProcess player({"-w", "-ll", "info", DemoGame()}, env, dir.File("log.fifo"));
  ASSERT_TRUE(player.WaitForLogLine(kReady)) << player.Log() << player.Stderr();
  server.Stop();
  EXPECT_EQ(player.WaitForExit(), 1) << player.Stderr();
  const std::string message = "The connection to the display was lost; the player ends.";
  EXPECT_NE(player.Stderr().find(message), std::string::npos) << player.Stderr();
  EXPECT_NE(player.Log().find(message), std::string::npos) << player.Log();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(env.at("HOME"))) {
    EXPECT_NE(entry.path().extension(), ".dmp") << entry.path();
  }
  for (const char* crash : {"Abnormal program termination", "Sanitizer"}) {
    EXPECT_EQ(player.Stderr().find(crash), std::string::npos) << player.Stderr();
    EXPECT_EQ(player.Log().find(crash), std::string::npos) << player.Log();
  }
}

TEST(NrPlayer, ClosingTheWindowQuits) {
  TTempDir dir;
  TPlayerProcess player({"-w", "-ll", "info", DemoGame()}, UserEnvironment(dir, "user"), dir.File("log.fifo"));
  ASSERT_TRUE(player.WaitForLogLine(kReady)) << player.Log() << player.Stderr();
  EXPECT_TRUE(CloseWindowByCaption(kCaption, player.Pid()));
  EXPECT_EQ(player.WaitForExit(), 0) << player.Stderr();
}

// A definition script that never returns holds the player inside its start-up,
// where no frame looks at the window's events: a signal or the window's close
// ends the script, and the player then quits as it does from a frame.
TEST(NrPlayer, QuitEndsAnEndlessDefinitionScriptAndThePlayer) {
  struct TCase {
    const char* name;
    std::function<void(TPlayerProcess&)> quit;
  };
  const TCase cases[] = {
      {"SIGTERM", [](TPlayerProcess& player) { player.Signal(SIGTERM); }},
      {"SIGINT", [](TPlayerProcess& player) { player.Signal(SIGINT); }},
      {"window close", [](TPlayerProcess& player) { EXPECT_TRUE(CloseWindowByCaption(kCaption, player.Pid())); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    TNarravelleGame game;
    game.InitNewProject();
    TNarravelleObject settings = game.GetGameObject();
    settings.SetLink(kGameFieldFirstCharacter,
                     AddRecord(game, kTableCharacters, settings, kGameFieldCharacters, "Tina"), false);
    settings.SetPoint(kGameFieldResolution, TPoint(320, 200), kSetModeQuiet);
    TNarravelleObject script = AddRecord(game, kTableScripts, settings, kGameFieldScripts, "Endless");
    script.SetInt(kScriptFieldType, 1, kSetModeQuiet);  // a definition script
    script.SetString(kScriptFieldText, "print('looping forever')<br/>while true do end", kSetModeQuiet);
    WriteDocument(dir.File("endless.ned"), SaveDocument(game, false));

    TPlayerProcess player({"-w", "-ll", "info", dir.File("endless.ned")}, UserEnvironment(dir, "user"),
                          dir.File("log.fifo"));
    ASSERT_TRUE(player.WaitForLogLine("looping forever")) << player.Log() << player.Stderr();
    c.quit(player);
    // A bound for a hang only: the player ends at once.
    EXPECT_EQ(player.WaitForExit(10000), 0) << player.Log() << player.Stderr();
    player.WaitForLogLine("(no such line)", 5000);
    EXPECT_NE(player.Log().find("the script was stopped because the player quits"), std::string::npos) << player.Log();
  }
}

TEST(NrPlayer, OneCopyPerUser) {
  TTempDir dir;
  const std::map<std::string, std::string> alice = UserEnvironment(dir, "alice");
  TPlayerProcess first({"-w", "-ll", "info", DemoGame()}, alice, dir.File("first.fifo"));
  ASSERT_TRUE(first.WaitForLogLine(kReady)) << first.Log() << first.Stderr();

  TPlayerProcess second({"-w", "-ll", "info", DemoGame()}, alice, dir.File("second.fifo"));
  EXPECT_EQ(second.WaitForExit(), 255);
  EXPECT_EQ(second.Log(), "");
  EXPECT_NE(second.Stderr().find("The game is already running for this user; this copy ends."), std::string::npos)
      << second.Stderr();

  TPlayerProcess other({"-w", "-ll", "info", DemoGame()}, UserEnvironment(dir, "bob"), dir.File("other.fifo"));
  EXPECT_TRUE(other.WaitForLogLine(kReady)) << other.Log() << other.Stderr();
  other.Signal(SIGTERM);
  first.Signal(SIGTERM);
  EXPECT_EQ(other.WaitForExit(), 0) << other.Stderr();
  EXPECT_EQ(first.WaitForExit(), 0) << first.Stderr();
}

TEST(NrPlayer, F10Quits) {
  TTempDir dir;
  TPlayerProcess player({"-w", "-nv", "-ll", "info", DemoGame()}, UserEnvironment(dir, "user"), dir.File("log.fifo"));
  ASSERT_TRUE(player.WaitForLogLine(kReady)) << player.Log() << player.Stderr();
  // A line the game shows holds the key back, as every key action that does
  // not skip texts: the user presses again until the player ends.
  for (int press = 0; press < 120 && PressKeyByCaption(kCaption, player.Pid(), XK_F10); ++press) {
    player.WaitForLogLine("(no such line)", 500);
  }
  EXPECT_EQ(player.WaitForExit(), 0) << player.Stderr();
}

// A quit while a large game loads stops the load and ends the player as a
// quit from the game does, instead of after the whole load.
TEST(NrPlayer, QuitDuringTheLoadEndsThePlayer) {
  TTempDir dir;
  TNarravelleGame game;
  game.InitNewProject();
  TNarravelleObject settings = game.GetGameObject();
  settings.SetLink(kGameFieldFirstCharacter, AddRecord(game, kTableCharacters, settings, kGameFieldCharacters, "Tina"),
                   false);
  settings.SetPoint(kGameFieldResolution, TPoint(320, 200), kSetModeQuiet);
  // Scripts come after the Loadings table, which is all the pre-load reads:
  // the load after the pre-load's log line takes many times longer than the
  // signal takes to arrive.
  const wxString text(std::string(100, 'x'));
  for (int i = 0; i < kLargeGameScripts; ++i) {
    AddRecord(game, kTableScripts, settings, kGameFieldScripts, wxString::Format("Script%d", i))
        .SetString(kScriptFieldText, text, kSetModeQuiet);
  }
  WriteDocument(dir.File("large.ned"), SaveDocument(game, false));

  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TPlayerProcess player({"-w", "-ll", "info", dir.File("large.ned")}, UserEnvironment(dir, "user"),
                          dir.File("log.fifo"));
    ASSERT_TRUE(player.WaitForLogLine("Time needed for preloading game: ")) << player.Log() << player.Stderr();
    player.Signal(signal);
    // A bound for a hang only.
    EXPECT_EQ(player.WaitForExit(20000), 0) << player.Log() << player.Stderr();
    player.WaitForLogLine("(no such line)", 5000);
    EXPECT_NE(player.Log().find("The player quits; the game's start was stopped."), std::string::npos) << player.Log();
    EXPECT_EQ(player.Log().find(kReady), std::string::npos) << player.Log();
    EXPECT_EQ(player.Log().find("Error:"), std::string::npos) << player.Log();
  }
}
