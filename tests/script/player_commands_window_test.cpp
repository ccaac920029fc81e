// The player's screenshot and pointer commands on a real window.
#include "app/game_script_host.h"
#include "app/player.h"
#include "graphics/gl_test_window.h"
#include "graphics/picture_io.h"
#include "graphics/picture_test_support.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "script/command.h"
#include "script/lua_glue.h"
#include "script/player_commands.h"
#include "support/test_environment.h"

#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// A 640 x 400 game on the test window, with the player's commands and host.
class PlayerCommandsWindow : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    m_game.GetGameObject().SetPoint(kGameFieldResolution, TPoint(TGLTestWindow::kWidth, TGLTestWindow::kHeight),
                                    kSetModeQuiet);
    GameViewport = TRect(0, 0, TGLTestWindow::kWidth, TGLTestWindow::kHeight);
    InstallGameScriptHost();
    RegisterPlayerCommands(&m_game, wxString());
  }
  void TearDown() override {
    ShutdownScriptSystem();
    RemoveGameScriptHost();
    GLTest::TearDown();
  }

  TNarravelleGame m_game;
};

TEST_F(PlayerCommandsWindow, AScreenshotFileHoldsTheFrame) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  m_renderer->BeginFrame();
  m_renderer->FillRect(TRect(0, 0, TGLTestWindow::kWidth, TGLTestWindow::kHeight), 0x0040A0E0, 1.0f);
  m_renderer->EndFrame();
  TTempDir dir;
  const std::string path = dir.File("shot.png");
  RunLuaString(wxString::FromUTF8(("createScreenshot('" + path + "')").c_str()));
  EXPECT_TRUE(m_log.Errors().empty());

  TPictureIO shot;
  ASSERT_TRUE(shot.Load(wxFileName(wxString::FromUTF8(path.c_str())), eLoadKeepPixels));
  ASSERT_EQ(shot.GetWidth(), TGLTestWindow::kWidth);
  ASSERT_EQ(shot.GetHeight(), TGLTestWindow::kHeight);
  const std::vector<uint32_t> pixels = ReadRGBA(shot);
  for (const size_t at : {size_t(0), pixels.size() / 2, pixels.size() - 1}) {
    EXPECT_EQ(pixels[at] & 0xFFFFFF, 0x40A0E0u) << at;
  }
}

TEST_F(PlayerCommandsWindow, SetCursorPosMovesThePointer) {
  // The game is drawn at half size in the middle of the window.
  GameViewport = TRect(160, 100, 320, 200);
  RunLuaString("setCursorPos({x = 100, y = 50})");
  int x = -1, y = -1;
  // The move arrives as the window's motion event, once the X server has
  // sent it: a busy server can take a while, so the wait is bounded only
  // far beyond that.
  for (int pump = 0; pump < 5000 && (x != 210 || y != 125); ++pump) {
    SDL_PumpEvents();
    SDL_GetMouseState(&x, &y);
    if (x != 210 || y != 125) {
      SDL_Delay(1);
    }
  }
  EXPECT_EQ(x, 210);
  EXPECT_EQ(y, 125);
  EXPECT_TRUE(m_log.Errors().empty());
}

}  // namespace
