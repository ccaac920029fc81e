// The open console over the plain demo, in the player started in this
// process in a real OpenGL window under the tests' X server: the pixels read
// back show the command line's background blended over the scene and the
// completion popup's grey outline.
#include "app/console.h"
#include "app/frame_pixel.h"
#include "app/game_control.h"
#include "app/player.h"
#include "app/player_in_process.h"
#include "graphics/font.h"
#include "graphics/graphics_ogl.h"

#include <ostream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

TEST(ConsoleWindow, TheOpenConsoleBlendsItsCommandLineAndOutlinesThePopup) {
  ASSERT_TRUE(PlayerWindowAvailable());
  TPlayerInProcess player;
  ASSERT_TRUE(player.StartDemo());
  const TSize& game = player.Game();
  const TSize& window = player.Window();
  TGameControl& control = *GetGameControl();
  TConsole& console = control.GetConsole();

  // On the command line's row, right of anything the line draws.
  const TPoint probe(game.width - 3, console.GetTopMargin() + 1);
  g_Graphics->BeginFrame();
  control.Paint(false);
  const TPixel scene = FramePixel(game, window, probe);
  g_Graphics->EndFrame();

  control.HandleKey('\t', SDLK_TAB, 0);
  ASSERT_TRUE(console.IsOpen());
  ASSERT_NE(console.GetMatchCount(), 0);
  g_Graphics->BeginFrame();
  control.Paint(false);
  // Dark blue (0, 0, 160) at alpha 0.7 over the scene.
  const float alpha = console.GetCommandBackgroundAlpha();
  const TPixel blended{int(scene.r * (1 - alpha) + 0.5f), int(scene.g * (1 - alpha) + 0.5f),
                       int(scene.b * (1 - alpha) + 160 * alpha + 0.5f)};
  EXPECT_TRUE(PixelNear(FramePixel(game, window, probe), blended, 3)) << "scene " << scene;
  // The popup's outline one pixel above its first row, in opaque grey.
  int32_t font = console.GetFont();
  control.GetFontManager()->SelectFontByIndex(font);
  const int32_t h = control.GetFontManager()->GetLineHeight();
  const int32_t outlineY = console.GetTopMargin() + h + 1;
  const TPixel grey{0xA0, 0xA0, 0xA0};
  for (const TPoint& point :
       {TPoint(console.GetPopupX() - 1, outlineY + 4), TPoint(console.GetPopupX() + 4, outlineY)}) {
    SCOPED_TRACE(::testing::Message() << point.x << "," << point.y);
    EXPECT_TRUE(PixelNear(FramePixel(game, window, point), grey, 3));
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  g_Graphics->EndFrame();
}
