/*
 * Plays the demo game's intro video from the plain project and from the packed game, and checks
 * what reaches a counting renderer and a recording font. Each test loads its game, checks the
 * scrambled flag and lets the shared fixture helper play the video with the path, languages and
 * subtitle position of the game record. The packed test also sets up the video container first and
 * compares the video file's modification time around the playback. SDL runs once for the whole
 * suite.
 */
#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/file.h"
#include "data/narravelle_object.h"
#include "data/player_settings.h"
#include "data/signal_slot.h"
#include "harness/recording_renderer.h"
#include "mmedialib/movie_ffmpeg.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "support/demo_game.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "video_test_files.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

// The intro video of the demo game the build makes plays from the plain
// project and from the packed game, through the game record's fields as the
// master control passes them.
namespace {

const std::string kDemoDirectory = NAR_DEMO_DIR;

// Counts the pictures shown and the subtitle texts drawn.
class TCountingRenderer : public TRecordingRenderer {
 public:
  TCountingRenderer() {
    TRect viewport;
    Initialize(TSize(640, 480), TSize(640, 480), viewport);
  }
  // The pixels are ignored and not passed on to the base class; only the number of calls matters.
  void DrawVideoFrame(const uint8_t*) override { ++pictures; }
  void CreateVideoTexture(int32_t width, int32_t height, bool) override {
    textureWidth = width;
    textureHeight = height;
  }

  int32_t pictures = 0;
  int32_t textureWidth = 0;
  int32_t textureHeight = 0;
};

class TTextRecorder : public TSignalSlot {
 public:
  // The reply id is cleared for every message and set only for a draw request, which is stored as
  // text plus position, such as "Welcome to Lamplight @320,380".
  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    reply.id = 0;
    if (message.id == eSigDrawLines) {
      reply.id = eSigDrawLines;
      texts.push_back(std::string(message.text.utf8_str()) +
                      wxString::Format(" @%d,%d", message.param0, message.param1).utf8_string());
    }
  }
  std::vector<std::string> texts;
};

class DemoVideo : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartSdlForVideoTests()) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  // Plays the intro as the master control does.
  static void ExpectIntroPlays(const TNarravelleGame& game) {
    const TNarravelleObject settings = game.GetGameObject();
    const TPoint position = settings.GetPoint(kGameFieldSubtitlePosition);
    TLogCapture log;
    // Never passed to RunVideoPlayer, yet its counts are checked below, so it must exist before
    // the playback starts and outlive it.
    TCountingRenderer renderer;
    TTextRecorder font;
    PrepareVideoPlayer();
    EXPECT_TRUE(RunVideoPlayer(settings.GetPath(kGameFieldIntroVideo), nullptr, &font, position.x, position.y,
                               settings.GetString(kGameFieldSubtitleLanguage),
                               settings.GetString(kGameFieldAudioLanguage), settings.GetBool(kGameFieldVideosScrambled),
                               true, false));
    EXPECT_TRUE(log.Errors().empty() && log.Warnings().empty());
    EXPECT_EQ(renderer.textureWidth, 320);
    EXPECT_EQ(renderer.textureHeight, 240);
    // A lower bound, so the exact number of pictures shown may vary.
    EXPECT_GE(renderer.pictures, 27);
    // front() and back() need at least one text. A failure here leaves only this helper; the
    // calling test goes on.
    ASSERT_FALSE(font.texts.empty());
    // At the default position of the 640 x 480 game.
    EXPECT_EQ(font.texts.front(), "Welcome to Lamplight @320,380");
    // Only the first and last texts are compared, so repeated draws of the same subtitle do no
    // harm. Both lines of this one arrive in a single message.
    EXPECT_EQ(font.texts.back(), "A lamp, a wanderer\nand a workshop @320,380");
  }
};

TEST_F(DemoVideo, IntroPlaysFromThePlainProject) {
  TWorkingDirectory inGame(kDemoDirectory);
  TNarravelleGame game;
  ASSERT_TRUE(LoadGameAsThePlayer(game, wxFileName(kDemoDirectory, "demo.ned"), ""));
  EXPECT_FALSE(game.GetGameObject().GetBool(kGameFieldVideosScrambled));
  ExpectIntroPlays(game);
}

TEST_F(DemoVideo, IntroPlaysFromThePackedGameAndItsFileStaysScrambled) {
  TWorkingDirectory inGame(kDemoDirectory);
  const wxFileName projectFile =
      OpenPackedGameProject(wxFileName(kDemoDirectory, "demo.nar"), kDefaultPackedGamePassword);
  ASSERT_TRUE(projectFile.IsOk());
  TNarravelleGame game;
  ASSERT_TRUE(LoadGameAsThePlayer(game, projectFile, kDefaultPackedGamePassword));
  const TNarravelleObject settings = game.GetGameObject();
  EXPECT_TRUE(settings.GetBool(kGameFieldVideosScrambled));
  // Only the last pair, the video count and path, comes from the game record; the four pairs
  // before it are zero with an empty name.
  TComposedFileManager::InitContainers(kDefaultPackedGamePassword, 0, wxFileName(), 0, wxFileName(), 0, wxFileName(), 0,
                                       wxFileName(), settings.GetInt(kGameFieldVideoCount),
                                       settings.GetPath(kGameFieldVideoPath));
  const wxFileName numbered(kDemoDirectory + "/videos/intro.qv000");
  const int64_t modified = GetFileModificationTime(numbered);
  ExpectIntroPlays(game);
  // An unchanged time shows that the playback did not write the file back, for instance in
  // unscrambled form.
  EXPECT_EQ(GetFileModificationTime(numbered), modified);
}

}  // namespace
