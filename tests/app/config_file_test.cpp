/*
 * Runs ReadConfigFile and WriteConfigVolumes on real files in temporary directories. The reader
 * stores values through the pointers in TConfigTargets, leaves an option alone when its value is
 * unusable, and returns true when it met a line it did not understand. Warnings are a separate
 * channel: some refused values log one, others are dropped silently. The writer replaces the three
 * volume lines of an existing config.ini, and a failed write must leave the old file untouched.
 * Where both sources of options meet, the command line is parsed first and its targets are handed
 * to the reader.
 */
#include "app/config_file.h"

#include "app/command_line.h"
#include "options_printer.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Binary mode keeps "\r\n", byte order marks and the zero bytes of UTF-16 as given. The stream
// closes on return, so the file is complete before the code under test opens it.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Binary mode again, so that line ends are compared byte for byte. A missing file reads as an
// empty string, just like an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns a sorted set because readdir gives names in no fixed order. The path must name a
// directory that can be opened.
std::set<std::string> DirectoryEntries(const std::string& path) {
  std::set<std::string> names;
  DIR* dir = opendir(path.c_str());
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

// A text as UTF-16 little-endian bytes.
std::string Utf16LE(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    // The low byte goes first: "M" becomes 4D 00, and the mark U+FEFF becomes FF FE.
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  return bytes;
}

const std::string kResolutionWarning = "Invalid value for parameter Resolution in config file.";
const std::string kLogLevelWarning = "Invalid value for parameter LogLevel in config file.";

}  // namespace

// Keeps three outcomes apart: a volume out of range is skipped silently, a bad resolution, log
// level or script limit is skipped with a warning, and a line without a known key sets the return
// value.
TEST(ConfigFile, LinesSetTheirValues) {
  struct Case {
    std::string text;
    std::function<void(StartupOptions&)> expect;
    // The expected return value. A known key with a bad value does not make it true.
    bool notUnderstood;
    // In file order, one for each refused line, so a key refused twice is listed twice.
    std::vector<std::string> warnings;
  };
  // An unquoted value ends at the first blank, so My Game.nar gives "My". Quotes keep the blank,
  // and a missing closing quote takes the rest of the line. For a repeated key the last usable
  // value wins: No then YES ends as true, while No then 1 stays false because 1 is no accepted
  // word.
  const Case cases[] = {
      {"File=My Game.nar\n", [](StartupOptions& o) { o.gameFile = "My"; }, false, {}},
      {"File = \"My Game.nar\"  # quoted\n", [](StartupOptions& o) { o.gameFile = "My Game.nar"; }, false, {}},
      {"File=\"My Game.nar\n", [](StartupOptions& o) { o.gameFile = "My Game.nar"; }, false, {}},
      {"MusicVolume=101\nSoundVolume=-1\nSpeechVolume=80x\n", [](StartupOptions&) {}, false, {}},
      {"musicvolume = 0\nSOUNDVOLUME\t=\t55\nSpeechVolume=100\n",
       [](StartupOptions& o) {
         // Keys ignore case, and blanks or tabs around the equals sign are skipped.
         // SpeechVolume=100 is in the text but not here, because 100 is the default.
         o.musicVolume = 0;
         o.soundVolume = 55;
       },
       false,
       {}},
      {"Fullscreen=No\nIntro=no\nFullscreen=yes\n", [](StartupOptions& o) { o.intro = false; }, false, {}},
      {"Fullscreen=No\nFullscreen=YES\n", [](StartupOptions&) {}, false, {}},
      {"Fullscreen=No\nFullscreen=1\n", [](StartupOptions& o) { o.fullScreen = false; }, false, {}},
      {"Resolution=1024x768\n",
       [](StartupOptions& o) {
         o.resolutionMode = 3;
         o.windowWidth = 1024;
         o.windowHeight = 768;
       },
       false,
       {}},
      {"Resolution=desktop\n", [](StartupOptions& o) { o.resolutionMode = 2; }, false, {}},
      {"Resolution=1024X768\n", [](StartupOptions&) {}, false, {kResolutionWarning}},
      {"LogLevel=Info\n", [](StartupOptions& o) { o.logLevel = 5; }, false, {}},
      {"LogLevel=verbose\n", [](StartupOptions&) {}, false, {kLogLevelWarning}},
      {"ScriptTimeLimit=30\nScriptMemoryLimit=512\n",
       [](StartupOptions& o) {
         // The case after the next shows values that are refused: 3601 for the time limit and 8
         // for the memory limit, each with a warning.
         o.scriptTimeLimit = 30;
         o.scriptMemoryLimit = 512;
       },
       false,
       {}},
      {"scripttimelimit = 0\nSCRIPTMEMORYLIMIT = 0\n",
       [](StartupOptions& o) {
         // Zero is stored like any other number, not treated as a missing value.
         o.scriptTimeLimit = 0;
         o.scriptMemoryLimit = 0;
       },
       false,
       {}},
      {"ScriptTimeLimit=3601\nScriptMemoryLimit=8\nScriptTimeLimit=ten\n",
       [](StartupOptions&) {},
       false,
       {"Invalid value for parameter ScriptTimeLimit in config file.",
        "Invalid value for parameter ScriptMemoryLimit in config file.",
        "Invalid value for parameter ScriptTimeLimit in config file."}},
      {"UseTextureForWidescreen=No\nUseTextureCompression=enabled\nTextureCompressionQuality=High\n"
       "MaxColorDepth=16\nLanguage=Deutsch\n",
       [](StartupOptions& o) {
         // A depth of 16 gives mode 2, while 24 in the next case leaves the default. That case
         // also shows that bad compression words stay silent here, where the command line warns
         // about them.
         o.textureForWideScreen = false;
         o.textureCompression = true;
         o.compressionQuality = 2;
         o.colourDepthMode = 2;
         o.language = "Deutsch";
       },
       false,
       {}},
      {"MaxColorDepth=24\nTextureCompressionQuality=best\nUseTextureCompression=yes\n",
       [](StartupOptions&) {},
       false,
       {}},
      // A key after a leading blank is empty, so not understood.
      {" MusicVolume=50\n", [](StartupOptions&) {}, true, {}},
      {"Key=Value\n", [](StartupOptions&) {}, true, {}},
      {"no equals sign\n", [](StartupOptions&) {}, true, {}},
      {"# MusicVolume=50\n' MusicVolume=50\n\n", [](StartupOptions&) {}, false, {}},
      {"MusicVolume=\nLanguage=\n", [](StartupOptions& o) { o.language = ""; }, false, {}},
      {"\xEF\xBB\xBFMusicVolume=40\r\nLanguage=Deutsch\r\nFile=\"a b.nar\"\r\n",
       [](StartupOptions& o) {
         // The UTF-8 byte order mark has to be skipped, or it would become part of the first key
         // and MusicVolume would not match. The carriage returns must not end up in the values
         // either.
         o.musicVolume = 40;
         o.language = "Deutsch";
         o.gameFile = "a b.nar";
       },
       false,
       {}},
      {Utf16LE(u"\uFEFFMusicVolume=1\r\nLanguage=\u00e9\r\n"),
       [](StartupOptions& o) {
         // The byte order mark tells the reader that this file is UTF-16. U+00E9 from the file
         // must equal the same letter decoded from the UTF-8 bytes C3 A9.
         o.musicVolume = 1;
         o.language = wxString::FromUTF8("\xC3\xA9");
       },
       false,
       {}},
      {"Language=Fran\xC3\xA7"
       "ais\n",
       [](StartupOptions& o) {
         // The literal is split because a hex escape takes as many hex digits as follow, and the
         // "a" of "ais" is one.
         o.language = wxString::FromUTF8(
             "Fran\xC3\xA7"
             "ais");
       },
       false,
       {}},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case, so no config.ini of an earlier case can be read.
    TTempDir dir;
    WriteFile(dir.File("config.ini"), c.text);
    StartupOptions options;
    // A marker that tells "Language=", which stores an empty text, from a file that leaves the
    // language alone. The expected options need the same start.
    options.language = "before";
    TLogCapture log;
    EXPECT_EQ(ReadConfigFile(dir.Path() + "/", TConfigTargets::All(options)), c.notUnderstood) << c.text;
    StartupOptions expected;
    expected.language = "before";
    c.expect(expected);
    EXPECT_EQ(options, expected) << c.text;
    EXPECT_EQ(log.Warnings(), c.warnings) << c.text;
  }
}

// Starting without a config file is normal: the result is false, as for a file in which each line
// was understood.
TEST(ConfigFile, NoFileChangesNothing) {
  TTempDir dir;
  StartupOptions options;
  EXPECT_FALSE(ReadConfigFile(dir.Path() + "/", TConfigTargets::All(options)));
  EXPECT_EQ(options, StartupOptions());
  // A directory of that name is no file either.
  mkdir(dir.File("config.ini").c_str(), 0700);
  // Needs its own check because on Linux opening a directory for reading can succeed and only the
  // reads fail.
  EXPECT_FALSE(ReadConfigFile(dir.Path() + "/", TConfigTargets::All(options)));
  EXPECT_EQ(options, StartupOptions());
}

// The reader must still recognise the key of a line whose target is null. Otherwise an option
// given on the command line would make a correct file look wrong.
TEST(ConfigFile, NullTargetsKeepTheirValuesButTheirLinesAreUnderstood) {
  TTempDir dir;
  WriteFile(dir.File("config.ini"), "Language=Deutsch\nMusicVolume=30\nResolution=800x600\n");
  StartupOptions options;
  TConfigTargets targets = TConfigTargets::All(options);
  targets.language = nullptr;
  // Cleared together with width and height, as ConfigTargets does for "-r".
  targets.resolutionMode = nullptr;
  targets.windowWidth = nullptr;
  targets.windowHeight = nullptr;
  // The path is passed without the slash that other tests add. The volume of 30 below shows that
  // the file is found this way too.
  EXPECT_FALSE(ReadConfigFile(dir.Path(), targets));
  StartupOptions expected;
  expected.musicVolume = 30;
  EXPECT_EQ(options, expected);
}

TEST(ConfigFile, CommandLineWinsExceptForTextureCompression) {
  TTempDir dir;
  WriteFile(dir.File("config.ini"),
            "Fullscreen=Yes\nResolution=1024x768\nLogLevel=Error\nLanguage=Deutsch\nUseTextureCompression=Disabled\n"
            "TextureCompressionQuality=Low\nFile=other.nar\nIntro=No\n");
  std::vector<std::string> args = {"nrplayer", "-w",      "-r",   "bogus",   "-ll",  "info",
                                   "-l",       "English", "-utc", "enabled", "-tcq", "high"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  StartupOptions options;
  TCommandLine commandLine;
  TLogCapture log;
  ASSERT_TRUE(ParseCommandLine(int(argv.size()), argv.data(), options, commandLine));
  // Must follow the parse, because the targets depend on which options were given.
  ReadConfigFile(dir.Path() + "/", commandLine.ConfigTargets(options));

  // Resolution is not listed: "-r bogus" sets nothing, yet it counts as given and blocks the
  // file's 1024x768, so the defaults remain.
  StartupOptions expected;
  expected.fullScreen = false;
  expected.logLevel = 5;
  expected.language = "English";
  // The two compression options do not count as given, so the file's Disabled and Low replace
  // enabled and high.
  expected.textureCompression = false;
  expected.compressionQuality = 0;
  expected.gameFile = "other.nar";
  expected.intro = false;
  EXPECT_EQ(options, expected);
}

// Volume lines are dropped whatever the case of their key, and new ones are added in fixed order.
// " MusicVolume=20" stays, since its leading blank means it is no volume line to the reader
// either. The byte order mark goes, line ends become "\n", and the last line gets the end it
// lacked, or the first volume would be glued to it.
TEST(ConfigFile, RewriteMovesTheVolumeLinesToTheEnd) {
  TTempDir dir;
  WriteFile(dir.File("config.ini"),
            "\xEF\xBB\xBF# settings\r\nMusicVolume = 10\r\nLanguage=Deutsch\r\n MusicVolume=20\r\n\r\n"
            "SPEECHVOLUME=5\r\nsoundvolume=7\r\nFile=\"My Game.nar\"");
  // Differs from the usual 0644 of a new file, so a replacement that forgot to copy the mode would
  // show.
  chmod(dir.File("config.ini").c_str(), 0640);
  WriteConfigVolumes(dir.Path() + "/", 70, 80, 90);
  EXPECT_EQ(ReadFile(dir.File("config.ini")),
            "# settings\nLanguage=Deutsch\n MusicVolume=20\n\nFile=\"My Game.nar\"\n"
            "MusicVolume = 70\nSoundVolume = 80\nSpeechVolume = 90\n");
  struct stat info {};
  stat(dir.File("config.ini").c_str(), &info);
  // The mask removes the file type bits, leaving the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"config.ini"});

  StartupOptions options;
  // Reads the result back, which shows that the writer's spelling with blanks around "=" is one
  // the reader accepts.
  ReadConfigFile(dir.Path() + "/", TConfigTargets::All(options));
  EXPECT_EQ(options.musicVolume, 70);
  EXPECT_EQ(options.soundVolume, 80);
  EXPECT_EQ(options.speechVolume, 90);
}

// The volumes are not worth a new file: without config.ini nothing is created.
TEST(ConfigFile, RewriteNeedsAConfigFile) {
  TTempDir dir;
  WriteConfigVolumes(dir.Path() + "/", 70, 80, 90);
  EXPECT_TRUE(DirectoryEntries(dir.Path()).empty());
}

TEST(ConfigFile, ALeftoverTemporaryFileDoesNotBlockTheRewrite) {
  TTempDir dir;
  WriteFile(dir.File("config.ini"), "Language=Deutsch\n");
  WriteFile(dir.File("config.tmp"), "left by a crash\n");
  WriteFile(dir.File("config.tmp2"), "left by a crash\n");
  WriteConfigVolumes(dir.Path() + "/", 1, 2, 3);
  EXPECT_EQ(ReadFile(dir.File("config.ini")), "Language=Deutsch\nMusicVolume = 1\nSoundVolume = 2\nSpeechVolume = 3\n");
  EXPECT_EQ(ReadFile(dir.File("config.tmp")), "left by a crash\n");
}

TEST(ConfigFile, AFailedRewriteLeavesTheOldFileAsItWas) {
  TTempDir dir;
  // Larger than the file-size limit below, so writing its copy fails.
  std::string original = "Language=Deutsch\nMusicVolume=10\n" + std::string(8192, '#') + "\n";
  // The text is 17 + 15 + 8193 = 8225 bytes, and a copy with new volume lines is still well over
  // 4096.
  WriteFile(dir.File("config.ini"), original);

  // The limit and the signal handler belong to the whole process, so both old settings are kept
  // for restoring.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered. An ordinary process may raise it again up to the hard limit,
  // but could not undo a lowered hard limit.
  small.rlim_cur = 4096;
  // Crossing the limit raises SIGXFSZ, which by default ends the process. Ignored, it turns into a
  // failed write that the code under test can handle.
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  {
    TLogCapture log;
    WriteConfigVolumes(dir.Path() + "/", 70, 80, 90);
  }
  // Restored before the checks, since the limit would also cut off other files of this process,
  // such as a test report.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(ReadFile(dir.File("config.ini")), original);
  // The partly written copy must be gone as well.
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::set<std::string>{"config.ini"});
}
