// Start-up, frames and shut-down of the player in this process, in a real
// OpenGL window under the X server of the tests, on a small game.
#include "app/game_control.h"
#include "app/player.h"
#include "app/player_in_process.h"
#include "app/startup_options.h"
#include "data/narravelle_object.h"
#include "graphics/graphics_ogl.h"
#include "mmedialib/sound_interface.h"
#include "platform/game_path.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/container_documents.h"
#include "support/game_records.h"
#include "support/test_environment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <wx/filefn.h>

namespace {

// Copies the whole file through the stream buffer. A file that cannot be opened gives an empty
// string rather than an error, so a missing log shows up in the later searches for its lines.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A 320 x 200 game of the company (by default "Tinyworks") titled "Tiny", with
// a character to start with.
void WriteTinyGame(const std::string& path, const char* company = "Tinyworks") {
  TNarravelleGame game;
  game.InitNewProject();
  TNarravelleObject settings = game.GetGameObject();
  // The character record is made first, in the settings' own character list, since the link needs
  // a record to point at.
  settings.SetLink(kGameFieldFirstCharacter, AddRecord(game, kTableCharacters, settings, kGameFieldCharacters, "Tina"),
                   false);
  settings.SetPoint(kGameFieldResolution, TPoint(320, 200), 2);
  settings.SetInt(kGameFieldHoldTime, 400, 2);
  // These two strings become the levels of the per-user directory: "Tinyworks" and "Tiny" give
  // data/Tinyworks/Tiny/, and an empty company gives data/Tiny/.
  settings.SetString(kGameFieldSavegameDirectoryFirst, company, 2);
  settings.SetString(kGameFieldSavegameDirectorySecond, "Tiny", 2);
  WriteDocument(path, SaveDocument(game, false));
}

}  // namespace

// One start each: the data-model globals go at shut-down, as the process
// ends after it.
struct TWindowCase {
  const char* name;
  const char* lang;
  // Placed after the log level and before the game file on the command line.
  std::vector<std::string> options;
  // The expected size of the window; the game itself stays 320 x 200 in each case.
  TSize window;
  const char* caption;
  // Whether the log must say that the resolution parameter was ignored.
  bool resolutionWarning;
};

// The second case gives the window another aspect ratio (4:3) than the game (8:5), so viewport and
// window differ there. In the third, "desktop" has no effect in window mode: the window keeps the
// game's 320 x 200 and a warning is logged.
const TWindowCase kWindowCases[] = {
    {"English", "C", {"-w"}, {320, 200}, "Hollowmere: Seven Lanterns", false},
    {"GermanSwissWithWindowSize",
     "de_CH.UTF-8",
     {"-w", "-r", "400x300"},
     {400, 300},
     "Hollowmere: Sieben Laternen",
     false},
    {"WindowWithDesktopResolution", "C", {"-w", "-r", "desktop"}, {320, 200}, "Hollowmere: Seven Lanterns", true},
};

class PlayerWindow : public testing::TestWithParam<TWindowCase> {};

TEST_P(PlayerWindow, StartsInItsWindowRunsFramesAndShutsDown) {
  const TWindowCase& c = GetParam();
  ASSERT_TRUE(PlayerWindowAvailable());
  TPlayerInProcess player;
  WriteTinyGame(player.Dir().File("tiny.ned"));
  // LC_ALL and LC_MESSAGES take precedence over LANG, so both are removed; otherwise the machine's
  // own locale could decide the language of the caption. This has to happen before the player
  // starts.
  setenv("LANG", c.lang, 1);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  std::vector<std::string> args = {"-ll", "info"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.push_back(player.Dir().File("tiny.ned"));
  ASSERT_TRUE(player.Start(args));
  const TSize& window = player.Window();
  const TSize& game = player.Game();
  EXPECT_EQ(window, c.window);
  EXPECT_EQ(game, TSize(320, 200));
  ASSERT_NE(SDL_GetVideoSurface(), nullptr);
  EXPECT_EQ(TSize(SDL_GetVideoSurface()->w, SDL_GetVideoSurface()->h), c.window);
  char* caption = nullptr;
  SDL_WM_GetCaption(&caption, nullptr);
  EXPECT_STREQ(caption, c.caption);
  // The viewport is compared before the pointer test, which computes its window point from it.
  EXPECT_EQ(GameViewport, ComputeLetterbox(c.window, game));
  EXPECT_EQ(HoldTime, 400);

  // Frames with the window's events: the pointer's window point reaches
  // the game in game pixels.
  TMainLoop loop;
  loop.gameSize = game;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  // The middle of the viewport must arrive as the middle of the game, (160, 100), whatever the
  // window size. Adding the viewport's origin keeps the point right when bars surround the
  // picture.
  motion.motion.x = Uint16(GameViewport.x + GameViewport.width / 2);
  motion.motion.y = Uint16(GameViewport.y + GameViewport.height / 2);
  ASSERT_EQ(SDL_PushEvent(&motion), 0);
  // Starts at -1, so a frame that leaves the value unset fails the lower bound below.
  int32_t sleepMs = -1;
  EXPECT_EQ(RunFrame(loop, sleepMs), TFrameEnd::kSleep);
  EXPECT_EQ(RunFrame(loop, sleepMs), TFrameEnd::kSleep);
  EXPECT_GE(sleepMs, 0);
  EXPECT_LE(sleepMs, 5);
  ASSERT_NE(g_GameControl, nullptr);
  EXPECT_EQ(GetGameControl()->GetLastMousePosition(), TPoint(160, 100));

  // Before the swap the frame holds the cleared picture: in the back buffer,
  // or in the renderer's framebuffer of the game size when it letterboxes
  // through one.
  g_Graphics->SetClearColour(0x000000FF);
  g_Graphics->BeginFrame();
  GetGameControl()->Paint(false);
  GLint framebuffer = 0;
  // Binding 0 is the window's own framebuffer. The answer decides both the size used to find the
  // middle pixel and the buffer to read from.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  const TSize frame = framebuffer != 0 ? game : c.window;
  // GL_BACK is valid just for the window's framebuffer and a colour attachment just for a
  // framebuffer object. The wrong one raises a GL error, which the glGetError check would report.
  glReadBuffer(framebuffer != 0 ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
  // Zeroed, so a read that fails leaves red at 0 and cannot pass for the cleared colour.
  uint8_t pixel[3] = {};
  glReadPixels(frame.width / 2, frame.height / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 0);
  g_Graphics->EndFrame();

  // The request itself ends nothing here; the next frame reports it by returning kLeave instead of
  // kSleep.
  GetGameControl()->RequestQuit();
  EXPECT_EQ(RunFrame(loop, sleepMs), TFrameEnd::kLeave);
  // Built from the company and the title that WriteTinyGame stored; the log file is read from the
  // same directory after shut-down.
  const std::string userDirectory = player.Dir().File("data/Tinyworks/Tiny/");
  EXPECT_EQ(UserDirectory, wxString::FromUTF8(userDirectory.c_str()));
  player.Shutdown();
  EXPECT_EQ(g_GameControl, nullptr);
  EXPECT_EQ(g_Graphics, nullptr);

  const std::string log = ReadText(userDirectory + "messages.log");
  // Only the fixed beginnings are searched for, as times and the alpha and depth sizes vary
  // between machines.
  for (const char* line : {"HWL (1.0): ", "Time needed for preloading game: ",
                           "red, green, blue, alpha, depth size: <8, 8, 8, ", "Time needed for loading game: "}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
  }
  // Compares two truth values, so the warning must be present in the one case that expects it and
  // absent in the others.
  EXPECT_EQ(log.find("The command line parameter 'resolution' can only be used in fullscreen mode. Parameter is "
                     "ignored.") != std::string::npos,
            c.resolutionWarning)
      << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerWindow, testing::ValuesIn(kWindowCases),
                         [](const testing::TestParamInfo<TWindowCase>& info) { return info.param.name; });

// Started without a game file, the player reads it from "config.ini" in the
// working directory; the per-user "config.ini", where shut-down keeps the
// volumes, is read as well, with or without a company. One start each, as
// above.
struct TUserConfigCase {
  const char* name;
  const char* company;
  // Relative to the test's directory and ending in a slash, because "config.ini" is appended to it
  // directly.
  const char* userDirectory;
};

class PlayerUserConfig : public testing::TestWithParam<TUserConfigCase> {};

TEST_P(PlayerUserConfig, VolumesOfThePerUserConfigAreRead) {
  const TUserConfigCase& c = GetParam();
  ASSERT_TRUE(PlayerWindowAvailable());
  TPlayerInProcess player;
  WriteTinyGame(player.Dir().File("tiny.ned"), c.company);
  // Opening an output file does not create its directories, so they must exist before the per-user
  // file is written.
  std::filesystem::create_directories(player.Dir().File(c.userDirectory));
  // The music volume stands in both files with different values: reading 40 later proves that the
  // per-user file wins over the 70 here. Each stream is a temporary, closed at the end of its
  // statement, so both files are complete before the start.
  std::ofstream(player.Dir().File("config.ini"))
      << "File = \"" << player.Dir().File("tiny.ned") << "\"\nMusicVolume = 70\n";
  std::ofstream(player.Dir().File(c.userDirectory) + "config.ini") << "MusicVolume = 40\nSpeechVolume = 30\n";
  // No game file is passed below, so the start depends on "config.ini" being found in this
  // directory.
  ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(player.Dir().Path().c_str())));
  ASSERT_TRUE(player.Start({"-w", "-ns"}));
  EXPECT_EQ(UserDirectory, wxString::FromUTF8(player.Dir().File(c.userDirectory).c_str()));
  TSoundInterface* sound = GetGameControl()->GetSoundInterface();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetMusicVolume(), 40);
  EXPECT_EQ(sound->GetSpeechVolume(), 30);
}

const TUserConfigCase kUserConfigCases[] = {
    {"CompanyAndTitle", "Tinyworks", "data/Tinyworks/Tiny/"},
    {"TitleOnly", "", "data/Tiny/"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlayerUserConfig, testing::ValuesIn(kUserConfigCases),
                         [](const testing::TestParamInfo<TUserConfigCase>& info) { return info.param.name; });

// Mode 1 in full screen takes the desktop only when it is wider than 3:2: 1920 x 1080 is (3840 >
// 3240), 1280 x 1024 is not (2560 < 3072). Mode 2 takes the desktop in full screen and the game
// size in a window, mode 3 takes the explicit size in both, and mode 0 the game size.
TEST(WindowSize, FollowsModeAndDesktop) {
  struct TCase {
    bool fullScreen;
    int32_t mode;
    TSize explicitSize;
    TSize desktop;
    TSize expected;
  };
  const TSize game(640, 480);
  const TCase cases[] = {
      {true, 1, {}, {1920, 1080}, {1920, 1080}},
      {true, 1, {}, {1280, 1024}, game},
      // Exactly 3:2 is not wider than 3:2.
      {true, 1, {}, {1440, 960}, game},
      {true, 0, {}, {1920, 1080}, game},
      {true, 2, {}, {1280, 1024}, {1280, 1024}},
      {true, 3, {800, 600}, {1920, 1080}, {800, 600}},
      {false, 1, {}, {1920, 1080}, game},
      {false, 2, {}, {1920, 1080}, game},
      {false, 3, {800, 600}, {1920, 1080}, {800, 600}},
      // A desktop without a height is no desktop.
      {true, 2, {}, {1920, 0}, game},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fullScreen << " mode " << c.mode << " desktop " << c.desktop.width << "x"
                                    << c.desktop.height);
    StartupOptions options;
    options.fullScreen = c.fullScreen;
    options.resolutionMode = c.mode;
    options.windowWidth = c.explicitSize.width;
    options.windowHeight = c.explicitSize.height;
    EXPECT_EQ(ChooseWindowSize(options, game, &c.desktop), c.expected);
  }
  // Without a desktop pointer, mode 2 must give the game size rather than read through null.
  StartupOptions options;
  options.resolutionMode = 2;
  EXPECT_EQ(ChooseWindowSize(options, game, nullptr), game);
}
