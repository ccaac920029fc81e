// The demo's journal, a menu scene with two savegame areas, in the player
// started in this process in a real OpenGL window under the X server of the
// tests: savegames written from captured screens show their snapshots in
// the areas.
#include "app/frame_pixel.h"
#include "app/game_control.h"
#include "app/player.h"
#include "app/player_in_process.h"
#include "data/xml_writer.h"
#include "graphics/graphics_ogl.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "world/m_savegame.h"

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

// The journal's two areas, as the demo lays them out.
const TRect kAreas[] = {TRect(96, 150, 192, 144), TRect(352, 150, 192, 144)};

// Writes the savegame of the slot with a snapshot of a screen in one colour
// (0x00BBGGRR), captured from the frame as opening a menu captures it.
void SaveFromScreenOf(int32_t slot, uint32_t colour, const TSize& game) {
  g_Graphics->BeginFrame();
  g_Graphics->FillRect(TRect(0, 0, game.width, game.height), colour, 1.0f);
  g_Graphics->CaptureScreen(true);
  g_Graphics->EndFrame();
  TXMLStringWriter writer;
  ASSERT_TRUE(GetGameControl()->GetGame()->WriteSaveGame(writer));
  TMSavegame savegame(false, slot, kAreas[0].width, kAreas[0].height);
  EXPECT_TRUE(savegame.SaveGame(writer));
  g_Graphics->ReleaseCapturedPicture(true);
}

}  // namespace

TEST(Journal, ShowsTheSnapshotsOfTwoSavegamesInItsAreas) {
  ASSERT_TRUE(PlayerWindowAvailable());
  TPlayerInProcess player;
  ASSERT_TRUE(player.StartDemo());
  const TSize& game = player.Game();
  const TSize& window = player.Window();

  SaveFromScreenOf(3, 0x000000FF, game);
  SaveFromScreenOf(8, 0x00FF0000, game);
  EXPECT_TRUE(GetGameControl()->SavegameExists(-3));

  TNarravelleObject journal;
  ASSERT_TRUE(GetGameControl()->GetGame()->GetGameObject().FindLinkedObject("Journal", kGameFieldScenes, journal));
  GetGameControl()->GetScene().ShowScene(journal, false);
  g_Graphics->BeginFrame();
  GetGameControl()->Paint(false);
  const TPixel red{255, 0, 0};
  const TPixel blue{0, 0, 255};
  // The journal's frame around each area, then the snapshot filling it
  // down to the row above the title's.
  const TPixel frame = FramePixel(game, window, TPoint(kAreas[0].x - 1, kAreas[0].y - 1));
  EXPECT_NE(frame, red);
  EXPECT_NE(frame, blue);
  for (size_t i = 0; i < std::size(kAreas); ++i) {
    const TRect& area = kAreas[i];
    const TPixel snapshot = i == 0 ? red : blue;
    for (const TPoint& inside : {TPoint(area.x, area.y), TPoint(area.x + area.width - 1, area.y + area.height - 2)}) {
      SCOPED_TRACE(::testing::Message() << inside.x << "," << inside.y);
      EXPECT_TRUE(PixelNear(FramePixel(game, window, inside), snapshot, 3));
    }
    for (const TPoint& outside : {TPoint(area.x - 1, area.y), TPoint(area.x + area.width, area.y + area.height - 2),
                                  TPoint(area.x, area.y - 1)}) {
      SCOPED_TRACE(::testing::Message() << outside.x << "," << outside.y);
      EXPECT_EQ(FramePixel(game, window, outside), frame);
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  g_Graphics->EndFrame();
}
