// An inventory painted by the OpenGL renderer into the tests' window.
#include "graphics/gl_test_window.h"
#include "graphics/graphics_interface.h"
#include "graphics/paint_control.h"
#include "harness/project_builder.h"
#include "harness/world_test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "world/g_interface.h"
#include "world/m_button.h"

#include <cstdint>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Adds nothing to GLTest, whose renderer, window and log the test uses, but gives its test a suite
// name of its own.
class InterfaceGLTest : public GLTest {};

TEST_F(InterfaceGLTest, TheSlotsShowTheirPicturesWithTheItemsCentredOnThem) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  {
    // The inner block destroys the game, the interface and their pictures while m_renderer still
    // exists, so the log check after it also covers errors raised by the teardown.
    TWorldTestGame game;
    // The test game installs its recording renderer; this test paints for real.
    SetGraphicsInterface(m_renderer.get());
    game.Control().gameWidth = TGLTestWindow::kWidth;
    game.Control().gameHeight = TGLTestWindow::kHeight;
    TPaintControl screen;
    screen.Reset(TGLTestWindow::kWidth, TGLTestWindow::kHeight);
    screen.MakeCurrent();
    TProjectBuilder build(game.Game(), game.Directory().Path());

    TNarravelleObject row = build.Interface("Inventory");
    row.SetSprite(kInterfaceFieldBackground, TSprite(wxFileName(build.Picture("Panel", 200, 60, 0x404040))),
                  kSetModeQuiet);
    // Two slots of 40 x 40: blue at (10, 10), red at (60, 10).
    const struct {
      // Colours are written 0xBBGGRR: the left slot's 0xFF0000 is the blue that WindowPixel(112,
      // 312) expects.
      const char* name;
      int32_t x;
      uint32_t colour;
    } slots[] = {{"Left", 10, 0xFF0000}, {"Right", 60, 0x0000FF}};
    for (const auto& slot : slots) {
      TNarravelleObject button = build.Button(row, slot.name);
      button.SetInt(kButtonFieldKind, eButtonPlaceholder, kSetModeQuiet);
      // The border equals the picture's square, so the slot's centre is 20 further than its
      // corner: 10 + 20 = 30 in the panel, and 130 in the window once the panel stands at x = 100.
      button.SetPointList(kButtonFieldPolygons,
                          TPointList{{slot.x, 10}, {slot.x + 40, 10}, {slot.x + 40, 50}, {slot.x, 50}}, kSetModeQuiet);
      TSprite sprite(wxFileName(build.Picture(slot.name, 40, 40, slot.colour)));
      sprite.SetPosition(TPoint(slot.x, 10));
      button.GetLinkedObject(kButtonFieldSecondSprite).SetSprite(kSpriteFieldSprite, sprite, kSetModeQuiet);
    }
    TNarravelleObject shelf = build.Scene("Shelf");
    TObjectList items;
    // A green and a white item of 10 x 10.
    for (const auto& [name, colour] : {std::pair{"Leaf", 0x00FF00u}, std::pair{"Pearl", 0xFFFFFFu}}) {
      TNarravelleObject item = build.Object(shelf, name);
      // Visibility and fade target are both full, since the exact colours checked below leave no
      // room for an item blended with its slot.
      item.SetInt(kObjectFieldVisibility, 100, kSetModeQuiet);
      item.SetInt(kObjectFieldFadeTarget, 100, kSetModeQuiet);
      item.GetLinkedObject(kObjectFieldSprite)
          .SetSprite(kSpriteFieldSprite, TSprite(wxFileName(build.Picture(name, 10, 10, colour))), kSetModeQuiet);
      items.Append(item);
    }

    THInterface interface(row);
    interface.SetItems(items);
    interface.SetScreenPosition(100, 300);
    m_renderer->BeginFrame();
    interface.Paint();
    m_renderer->EndFrame();

    const TRGB grey{0x40, 0x40, 0x40}, blue{0, 0, 0xFF}, red{0xFF, 0, 0}, green{0, 0xFF, 0}, white{0xFF, 0xFF, 0xFF};
    // These two points are (5, 5) and (155, 55) in the panel, before the left slot and beyond the
    // right one, which ends at (100, 50).
    EXPECT_EQ(WindowPixel(105, 305), grey);
    EXPECT_EQ(WindowPixel(255, 355), grey);
    // The slots around their items, which are centred on (130, 330) and
    // (180, 330): 125 to 134 and 175 to 184.
    EXPECT_EQ(WindowPixel(112, 312), blue);
    // The pairs 124/125 and 134/135 straddle the item's edges, so a shift by a single pixel fails.
    EXPECT_EQ(WindowPixel(124, 330), blue);
    EXPECT_EQ(WindowPixel(125, 325), green);
    EXPECT_EQ(WindowPixel(134, 334), green);
    EXPECT_EQ(WindowPixel(135, 330), blue);
    EXPECT_EQ(WindowPixel(165, 345), red);
    EXPECT_EQ(WindowPixel(174, 330), red);
    EXPECT_EQ(WindowPixel(175, 325), white);
    EXPECT_EQ(WindowPixel(184, 334), white);
    EXPECT_EQ(WindowPixel(185, 330), red);
  }
  EXPECT_TRUE(m_log.Errors().empty());
}

}  // namespace
