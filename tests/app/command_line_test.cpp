/*
 * Feeds argument lists to ParseCommandLine and compares the StartupOptions it fills, the warnings
 * it logs and the log file it opens with expected results. Table cases start from default options,
 * so a case lists only the fields its arguments change. A word that an option does not know gives
 * a warning and leaves the field alone, while a malformed argument list makes the parse return
 * false. The filled TCommandLine then decides, through ConfigTargets, which options a config file
 * may still set, so parsing has to come first.
 */
#include "app/command_line.h"

#include "options_printer.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Puts a program name in front, because argv[0] is no option, and adds the closing null that main
// also gets. The pointers refer to strings in args, so args must not grow once the first is taken.
// The null is not counted: {"-w"} gives a count of 2 and three array entries.
bool Parse(std::vector<std::string> args, StartupOptions& options, TCommandLine& commandLine) {
  args.insert(args.begin(), "nrplayer");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return ParseCommandLine(int(args.size()), argv.data(), options, commandLine);
}

// Takes the long option name without dashes, since warnings use it even when the short form was
// typed: a bad value for "-r" is reported under 'resolution'.
std::string Warning(const char* option) {
  return std::string("Invalid value for command line parameter '") + option + "'.";
}

}  // namespace

TEST(CommandLine, OptionsSetTheirValuesAndWarnAboutInvalidOnes) {
  struct Case {
    std::vector<std::string> args;
    // Turns default options into the expected ones. An empty function means that the arguments
    // must change nothing.
    std::function<void(StartupOptions&)> expect;
    std::vector<std::string> warnings;
  };
  // A savegame number too large for an int is clamped: 99999999999 becomes 2147483647. Text that
  // is no number at all ends the parse instead, as the next test shows.
  const Case cases[] = {
      {{}, [](StartupOptions&) {}, {}},
      {{"-r", "800x600"},
       [](StartupOptions& o) {
         // Mode 3 goes with an explicit size, 2 with the desktop and 0 with the game's own. The
         // "x" must be lower case: "1024X768" is refused, although "-utw" takes FALSE in capitals.
         o.resolutionMode = 3;
         o.windowWidth = 800;
         o.windowHeight = 600;
       },
       {}},
      {{"--resolution=Desktop"}, [](StartupOptions& o) { o.resolutionMode = 2; }, {}},
      {{"-r", "game"}, [](StartupOptions& o) { o.resolutionMode = 0; }, {}},
      {{"-r", "1024X768"}, [](StartupOptions&) {}, {Warning("resolution")}},
      {{"-utw", "maybe"}, [](StartupOptions&) {}, {Warning("usetexforwidescreen")}},
      {{"-utw", "FALSE"}, [](StartupOptions& o) { o.textureForWideScreen = false; }, {}},
      {{"-utc", "enabled", "-tcq", "High"},
       [](StartupOptions& o) {
         o.textureCompression = true;
         o.compressionQuality = 2;
       },
       {}},
      {{"-utc", "on", "-tcq", "best"},
       [](StartupOptions&) {},
       {Warning("usetexcompression"), Warning("texcompressionquality")}},
      {{"-ll", "info"}, [](StartupOptions& o) { o.logLevel = 5; }, {}},
      {{"-ll", "bogus"}, [](StartupOptions&) {}, {Warning("loglevel")}},
      {{"-s", "3"}, [](StartupOptions& o) { o.savegame = 3; }, {}},
      {{"-s", "99999999999"}, [](StartupOptions& o) { o.savegame = 2147483647; }, {}},
      {{"-g", "x"}, [](StartupOptions&) {}, {}},
      {{"-l", "Deutsch"}, [](StartupOptions& o) { o.language = "Deutsch"; }, {}},
      {{"-uld", "false"}, [](StartupOptions& o) { o.useLocalDirectory = false; }, {}},
      {{"-uld", "no"}, [](StartupOptions&) {}, {Warning("uselocaldir")}},
      {{"-w", "-ns", "-nv", "My Game.nar"},
       [](StartupOptions& o) {
         // A word without a dash is the game file. Its blank survives because the argument arrives
         // already split.
         o.fullScreen = false;
         o.soundsDisabled = true;
         o.videosDisabled = true;
         o.gameFile = "My Game.nar";
       },
       {}},
      // Options begin with "-" only: a Windows-style switch is a file name.
      {{"/w"}, [](StartupOptions& o) { o.gameFile = "/w"; }, {}},
      {{"--window", "--nosounds", "--language", "English"},
       [](StartupOptions& o) {
         o.fullScreen = false;
         o.soundsDisabled = true;
         o.language = "English";
       },
       {}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& arg : c.args) label += arg + " ";
    StartupOptions options;
    TCommandLine commandLine;
    // Made anew for each case before the parse, so that the list holds the warnings of this case
    // alone.
    TLogCapture log;
    // True is expected even where warnings are, since a refused word does not stop the start.
    EXPECT_TRUE(Parse(c.args, options, commandLine)) << label;
    StartupOptions expected;
    c.expect(expected);
    EXPECT_EQ(options, expected) << label;
    EXPECT_EQ(log.Warnings(), c.warnings) << label;
  }
}

// A number option with text, an option without its value, an unknown option and a second file name
// each make the parse return false.
TEST(CommandLine, ParseErrorsEndStartUp) {
  const std::vector<std::string> cases[] = {
      {"-s", "abc"},
      {"-r"},
      {"-x"},
      {"one.nar", "two.nar"},
  };
  for (const std::vector<std::string>& args : cases) {
    StartupOptions options;
    TCommandLine commandLine;
    EXPECT_FALSE(Parse(args, options, commandLine)) << args[0];
  }
}

// A null pointer in the targets keeps the config file from changing that option. An option counts
// as given even if its value was refused: "-ll bogus" still clears the logLevel pointer.
TEST(CommandLine, GivenValuesAreLeftOutOfTheConfigTargets) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(TConfigTargets&)> expect;
  };
  const Case cases[] = {
      {{}, [](TConfigTargets&) {}},
      {{"game.nar"}, [](TConfigTargets& t) { t.gameFile = nullptr; }},
      {{"-w"}, [](TConfigTargets& t) { t.fullScreen = nullptr; }},
      {{"-r", "bogus"},
       [](TConfigTargets& t) {
         // One option covers three fields, so their pointers go together. Otherwise the file could
         // change the size under a mode it was not allowed to set.
         t.resolutionMode = nullptr;
         t.windowWidth = nullptr;
         t.windowHeight = nullptr;
       }},
      {{"-utw", "maybe"}, [](TConfigTargets& t) { t.textureForWideScreen = nullptr; }},
      {{"-ll", "bogus"}, [](TConfigTargets& t) { t.logLevel = nullptr; }},
      {{"-s", "2"}, [](TConfigTargets& t) { t.savegame = nullptr; }},
      {{"-l", "English"}, [](TConfigTargets& t) { t.language = nullptr; }},
      // Texture compression and its quality never count as given.
      {{"-utc", "enabled", "-tcq", "low", "-ns", "-nv", "-uld", "false", "-g", "x"}, [](TConfigTargets&) {}},
  };
  for (const Case& c : cases) {
    StartupOptions options;
    TCommandLine commandLine;
    TLogCapture log;
    ASSERT_TRUE(Parse(c.args, options, commandLine));
    // Both sets must be built from the same options object, because the comparison is of
    // addresses.
    TConfigTargets expected = TConfigTargets::All(options);
    c.expect(expected);
    TConfigTargets targets = commandLine.ConfigTargets(options);
    // Comparing bytes also catches a pointer that the case does not mention. It relies on the
    // struct having no padding and no members that own data.
    EXPECT_EQ(std::memcmp(&targets, &expected, sizeof(targets)), 0) << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST(CommandLine, LogFileIsCreatedWhileTheOptionsAreRead) {
  TTempDir dir;
  std::string path = dir.File("early.log");
  {
    // Old text is written and the file closed first, so that the EOF read below proves that the
    // parse emptied it.
    std::FILE* old = std::fopen(path.c_str(), "w");
    std::fputs("left from before", old);
    std::fclose(old);
  }
  StartupOptions options;
  TCommandLine commandLine;
  ASSERT_TRUE(Parse({"--logfile", path}, options, commandLine));
  EXPECT_TRUE(commandLine.logFileGiven);
  EXPECT_EQ(commandLine.logFileName, wxString(path));
  // Stops the test here on null, because ftell below needs an open stream.
  ASSERT_NE(commandLine.logFile, nullptr);
  EXPECT_EQ(std::ftell(commandLine.logFile.get()), 0);
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
  std::FILE* check = std::fopen(path.c_str(), "r");
  EXPECT_EQ(std::fgetc(check), EOF);  // truncated
  std::fclose(check);
}

TEST(CommandLine, AnUnopenableLogFileWarnsAndLogsToStandardError) {
  TTempDir dir;
  // The directory "missing" is not created, so the open fails and the warning ends with the
  // system's text for a missing path.
  std::string path = dir.File("missing/early.log");
  StartupOptions options;
  TCommandLine commandLine;
  TLogCapture log;
  ASSERT_TRUE(Parse({"-lf", path}, options, commandLine));
  EXPECT_TRUE(commandLine.logFileGiven);
  EXPECT_EQ(commandLine.logFile, nullptr);
  EXPECT_EQ(log.Warnings(),
            std::vector<std::string>{"Could not open log file '" + path + "': No such file or directory"});
}
