// The game's mouse cursor: registering cursors and their commands, choosing
// the cursor and its active or inactive animation, the dragged item in its
// place, drawing, and where the action text begins.
#include "app/cursor_control.h"

#include "app/game_control.h"
#include "data/sprite.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/g_animation.h"
#include "world/m_object.h"
#include "world/running_animations.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {

class CursorControlTest : public ::testing::Test {
 protected:
  CursorControlTest()
      : build(game.Game(), game.Directory().Path()),
        look(build.Cursor("Look", 0xFF0000, 0x00FF00, 8, 6)),
        use(build.Cursor("Use", 0x0000FF, 0xFFFF00, 8, 6)),
        verbs(build.Interface("Verbs")),
        lookCommand(build.Button(verbs, "Look at")),
        useCommand(build.Button(verbs, "Use")) {
    lookCommand.SetLink(kButtonFieldCursor, look, false);
    useCommand.SetLink(kButtonFieldCursor, use, false);
    game.Control().RegisterCursors();
    // The full-screen layer the cursor is painted on.
    game.Control().Reset(320, 200);
    game.Control().MakeCurrent();
  }

  TCursorControl& Cursor() { return *game.Control().GetCursorControl(); }
  static TNarravelleObject Active(const TNarravelleObject& cursor) {
    return cursor.GetLinkedObject(kCursorFieldFirstAnimation);
  }
  static TNarravelleObject Inactive(const TNarravelleObject& cursor) {
    return cursor.GetLinkedObject(kCursorFieldSecondAnimation);
  }
  // The data animation the cursor draws; empty when none.
  TNarravelleObject Shown() {
    const TGAnimation* running = Cursor().GetRunningAnimation();
    return running != nullptr ? TNarravelleObject(running->GetDataAnimation()) : TNarravelleObject();
  }
  std::vector<TRect> DrawnRects() {
    game.Renderer().ClearCalls();
    Cursor().Paint();
    std::vector<TRect> rects;
    for (const TRenderCall& call : game.Renderer().Calls()) {
      if (call.kind == TRenderCall::eDrawPicture) {
        rects.push_back(call.destination);
      }
    }
    return rects;
  }

  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject look, use, verbs, lookCommand, useCommand;
};

TEST_F(CursorControlTest, CursorsAreRegisteredOnceWithTheirCommandsAndNoneIsCurrent) {
  Cursor().SelectCursor(false, look.GetId().objectId, true);
  ASSERT_NE(Cursor().GetCurrentCursor(), nullptr);
  // Adding a cursor again keeps one entry, and leaves none current.
  Cursor().AddCursor(look);
  ASSERT_EQ(Cursor().GetCursors().size(), 2u);
  EXPECT_EQ(Cursor().GetCurrentCursor(), nullptr);
  const TCursorEntry& entry = *Cursor().GetCursors()[0];
  EXPECT_EQ(entry.cursorId, look.GetId().objectId);
  EXPECT_EQ(entry.commandIds, std::vector<int32_t>{lookCommand.GetId().objectId});
  EXPECT_FALSE(entry.active);
  // The animations loop endlessly, are named after the cursor and wait
  // preloaded.
  EXPECT_EQ(Active(look).GetInt(kAnimationFieldLoops), 0);
  EXPECT_EQ(Active(look).GetName(), "Look (active)");
  EXPECT_EQ(Inactive(look).GetName(), "Look (inactive)");
  ASSERT_NE(FindRunningAnimation(Inactive(use)), nullptr);
  EXPECT_TRUE(FindRunningAnimation(Inactive(use))->IsPreloaded());
  // A command of a cursor that is not registered is dropped.
  Cursor().AddCommandToCursor(9999, useCommand.GetId().objectId);
  EXPECT_EQ(Cursor().GetCursors()[1]->commandIds, std::vector<int32_t>{useCommand.GetId().objectId});
}

TEST_F(CursorControlTest, SelectingByCursorOrCommandShowsTheAskedAnimation) {
  struct TCase {
    bool active;
    bool byCursorId;
    TNarravelleObject* cursor;
  };
  const TCase cases[] = {
      {false, true, &look},
      {true, true, &use},
      {false, false, &use},
      {true, false, &look},
  };
  for (const TCase& c : cases) {
    const TNarravelleObject& command = *c.cursor == look ? lookCommand : useCommand;
    Cursor().SelectCursor(c.active, (c.byCursorId ? *c.cursor : command).GetId().objectId, c.byCursorId);
    ASSERT_NE(Cursor().GetCurrentCursor(), nullptr);
    EXPECT_EQ(Cursor().GetCurrentCursor()->cursorId, c.cursor->GetId().objectId);
    EXPECT_EQ(Cursor().IsActive(), c.active);
    EXPECT_EQ(Shown(), c.active ? Active(*c.cursor) : Inactive(*c.cursor));
  }
  // Switching keeps the cursor and changes the animation; the other one is
  // hidden but stays loaded.
  Cursor().ShowInactiveCursor();
  EXPECT_EQ(Shown(), Inactive(look));
  EXPECT_FALSE(IsAnimationRunning(Active(look)));
  EXPECT_NE(FindRunningAnimation(Active(look)), nullptr);
  Cursor().ShowActiveCursor();
  EXPECT_EQ(Shown(), Active(look));
  // Keeping the state takes it to the other cursor.
  Cursor().SelectCursorKeepState(useCommand.GetId().objectId, false);
  EXPECT_EQ(Shown(), Active(use));
}

TEST_F(CursorControlTest, UnknownKeyLeavesNoCursorWhileTheOldAnimationStillDraws) {
  Cursor().SetPosition(50, 60);
  Cursor().SelectCursor(false, look.GetId().objectId, true);
  Cursor().SelectCursor(true, 4242, false);
  EXPECT_EQ(Cursor().GetCurrentCursor(), nullptr);
  EXPECT_EQ(Shown(), Inactive(look));
  EXPECT_EQ(DrawnRects(), std::vector<TRect>{TRect(50, 60, 8, 6)});
  // Without a current cursor the switches do nothing and it is not active.
  Cursor().ShowActiveCursor();
  EXPECT_EQ(Shown(), Inactive(look));
  EXPECT_FALSE(Cursor().IsActive());
  Cursor().ShowInactiveCursor();
  EXPECT_EQ(Shown(), Inactive(look));
  // A known cursor takes over again.
  Cursor().SelectCursor(true, use.GetId().objectId, true);
  EXPECT_EQ(Shown(), Active(use));
  EXPECT_FALSE(IsAnimationRunning(Inactive(look)));
}

TEST_F(CursorControlTest, SelectingTheShownActiveCursorAgainRestartsIt) {
  Cursor().SelectCursor(true, look.GetId().objectId, true);
  TGAnimation* running = Cursor().GetRunningAnimation();
  ASSERT_NE(running, nullptr);
  game.Clock().Advance(500);
  EXPECT_EQ(running->GetStopwatch().GetElapsed(), 500);
  // Showing the active cursor again changes nothing; selecting it restarts it.
  Cursor().ShowActiveCursor();
  EXPECT_EQ(running->GetStopwatch().GetElapsed(), 500);
  Cursor().SelectCursor(true, look.GetId().objectId, true);
  ASSERT_EQ(Cursor().GetRunningAnimation(), running);
  EXPECT_TRUE(Cursor().IsActive());
  EXPECT_TRUE(IsAnimationRunning(Active(look)));
  EXPECT_EQ(running->GetStopwatch().GetElapsed(), 0);
}

TEST_F(CursorControlTest, TheDraggedItemHangsInPlaceOfTheCursor) {
  const TNarravelleObject scene = build.Scene("Hall");
  TNarravelleObject key = build.Object(scene, "Key");
  key.SetBool(kObjectFieldIsItem, true, kSetModeQuiet);
  TNarravelleObject sprite = game.Game().CreateObject(kTableSprites, key, kObjectFieldSprite);
  sprite.SetSprite(kSpriteFieldSprite, TSprite(wxFileName(build.Picture("Key", 10, 4, 0xFF))), kSetModeQuiet);
  Cursor().SetPosition(100, 100);
  Cursor().SelectCursor(true, look.GetId().objectId, true);

  // Without an item, taking it away keeps the cursor's state.
  Cursor().ClearItem();
  EXPECT_TRUE(Cursor().IsActive());

  Cursor().SetItem(key);
  ASSERT_TRUE(Cursor().HasItem());
  // Only the item is drawn, centred on the cursor.
  EXPECT_EQ(DrawnRects(), std::vector<TRect>{TRect(95, 98, 10, 4)});
  // An empty row only takes the item away.
  Cursor().SetItem(TNarravelleObject());
  EXPECT_FALSE(Cursor().HasItem());
  EXPECT_TRUE(Cursor().IsActive());
  EXPECT_EQ(Shown(), Active(look));

  // Taking the item away shows the cursor that what is hovered asks for:
  // nothing is hovered here.
  Cursor().SetItem(key);
  Cursor().ClearItem();
  EXPECT_FALSE(Cursor().HasItem());
  EXPECT_FALSE(Cursor().IsActive());
  EXPECT_EQ(Shown(), Inactive(look));
}

TEST_F(CursorControlTest, ActionTextBeginsAtTheItemOrRightOfTheCursorPicture) {
  const TNarravelleObject scene = build.Scene("Hall");
  TNarravelleObject key = build.Object(scene, "Key");
  TNarravelleObject sprite = game.Game().CreateObject(kTableSprites, key, kObjectFieldSprite);
  sprite.SetSprite(kSpriteFieldSprite, TSprite(wxFileName(build.Picture("Key", 14, 4, 0xFF))), kSetModeQuiet);
  Active(look).SetPoint(kAnimationFieldOffset, TPoint(3, 2), kSetModeQuiet);
  Cursor().SetPosition(100, 100);
  // No cursor yet: the position itself.
  EXPECT_EQ(Cursor().GetActionTextPosition(), TPoint(100, 100));
  // The right edge of the 8 pixels wide picture drawn 3 pixels left of the
  // position.
  Cursor().SelectCursor(true, look.GetId().objectId, true);
  EXPECT_EQ(Cursor().GetActionTextPosition(), TPoint(105, 100));
  EXPECT_EQ(DrawnRects(), std::vector<TRect>{TRect(97, 98, 8, 6)});
  // An item: its hot spot, half its width right of where it was drawn.
  Cursor().SetItem(key);
  Cursor().SetPosition(20, 30);
  EXPECT_EQ(DrawnRects(), std::vector<TRect>{TRect(13, 28, 14, 4)});
  EXPECT_EQ(Cursor().GetActionTextPosition(), TPoint(27, 30));
}

TEST_F(CursorControlTest, AHiddenCursorIsNotPainted) {
  Cursor().SelectCursor(false, look.GetId().objectId, true);
  Cursor().SetPosition(10, 10);
  game.RunFrame(10);
  const auto drawnInFrame = [this] {
    int32_t count = 0;
    for (const TRenderCall& call : game.Renderer().LastFrame()) {
      count += call.kind == TRenderCall::eDrawPicture && call.destination == TRect(10, 10, 8, 6) ? 1 : 0;
    }
    return count;
  };
  EXPECT_EQ(drawnInFrame(), 1);
  game.Control().SetCursorVisible(false);
  game.RunFrame(10);
  EXPECT_EQ(drawnInFrame(), 0);
}

}  // namespace
