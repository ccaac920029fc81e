// The game's reactions when a field of the game record changes with
// notification, as actions, scripts and the console change them.
#include "app/cursor_control.h"
#include "app/player.h"
#include "app/view_fixture.h"
#include "schema/action_part_commands.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "world/command_state.h"
#include "world/managed_object.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

// The tests change the game record and look at what the control does in response. Writes with
// kSetModeQuiet, or with false as the last argument of a link call, prepare the state without a
// reaction; the other writes notify the control.
class GameFieldsTest : public ViewTest {
 protected:
  // The chest is built before the scene is shown, since the scene gets its elements then. A test
  // below looks up the chest's element and would find none otherwise.
  GameFieldsTest() : chest(build.Object(garden, "Chest")) {
    // The chest joins the shown scene.
    Scene().ShowScene(garden, false);
    // Set after the first scene is shown and without notification, so the transition belongs to
    // the scene changes that the tests make.
    Game().SetInt(kGameFieldSceneChangeEffect, 2, kSetModeQuiet);
    Game().SetInt(kGameFieldSceneChangeDuration, 100, kSetModeQuiet);
  }
  // Looks for a recorded renderer call that begins with "Transition(", whatever its arguments are.
  // Clear the calls first, or an earlier transition is found.
  bool TransitionRan() {
    const auto calls = game.Renderer().CallTexts();
    return std::any_of(calls.begin(), calls.end(),
                       [](const std::string& call) { return call.rfind("Transition(", 0) == 0; });
  }
  TCursorControl& Cursor() { return *Control().GetCursorControl(); }

  TNarravelleObject chest;
};

// The same link is set twice, before and after the handler is registered, and just the second time
// does the scene follow.
TEST(GameFields, NothingReachesTheControlBeforeItsHandlerIsRegistered) {
  TTestGame fresh;
  TProjectBuilder build(fresh.Game(), fresh.Directory().Path());
  const TNarravelleObject shown = build.Scene("Shown");
  // The object is a handle on the game's row and not a copy of its data, so writing through it
  // changes the game.
  TNarravelleObject record = fresh.Game().GetGameObject();
  record.SetLink(kGameFieldCurrentScene, shown, true);
  EXPECT_TRUE(TNarravelleObject(fresh.Control().GetScene()).IsEmpty());
  fresh.Control().RegisterFieldHandler();
  // Empties the field quietly, so that the next line sets the link anew, this time with the
  // handler listening.
  record.ClearLink(kGameFieldCurrentScene, false);
  record.SetLink(kGameFieldCurrentScene, shown, true);
  EXPECT_EQ(TNarravelleObject(fresh.Control().GetScene()), shown);
}

TEST_F(GameFieldsTest, SpeedHoldTimeAndLanguageTakeTheNewValue) {
  Game().SetInt(kGameFieldScrollSpeed, 250, kSetModeChanged);
  // Puts the mouse at the right border, where the view scrolls to the right.
  Control().HandleMouseEvent(eEvtMouseMove, TPoint(315, 100));
  // No time has passed yet, so this call only gives the scrolling its start. The next one sees 100
  // ms at 250 pixels per second: 250 * 0.1 = 25.
  Control().ScrollAtBorder();
  game.Clock().Advance(100);
  Control().ScrollAtBorder();
  EXPECT_DOUBLE_EQ(ScrollX(), 25.0);

  Game().SetInt(kGameFieldHoldTime, 275, kSetModeChanged);
  // The hold time is kept in a global besides the field, and the notification has to carry the new
  // value over.
  EXPECT_EQ(HoldTime, 275);

  TNarravelleObject german = AddRecord(game.Game(), kTableLanguages, Game(), kGameFieldLanguages, "German");
  Game().SetLink(kGameFieldLanguage, german, true);
  // Texts use a global language id, which must follow the link on the game record.
  EXPECT_EQ(TTText::GetCurrentLanguageId(), german.GetId().objectId);
}

TEST_F(GameFieldsTest, TheCurrentCharacterStillShowsItsSceneWhenItIsCurrentAlready) {
  // Shows another scene while the character stays in the garden, so there is something to switch
  // back to.
  Scene().ShowScene(hall, false);
  // The field names the current character anew.
  Game().ClearLink(kGameFieldCurrentCharacter, false);
  // The link names the character's row; the control has to find the character object that belongs
  // to it.
  Game().SetLink(kGameFieldCurrentCharacter, wandererRow, true);
  EXPECT_EQ(TNarravelleObject(Scene()), garden);
  EXPECT_EQ(Control().GetCurrentCharacter(), wanderer);
}

TEST_F(GameFieldsTest, TheSceneFieldShowsTheSceneWithItsTransition) {
  // Forgets the calls made so far, so that a transition found below comes from this field.
  game.Renderer().ClearCalls();
  Game().SetLink(kGameFieldCurrentScene, hall, true);
  EXPECT_EQ(TNarravelleObject(Scene()), hall);
  EXPECT_TRUE(TransitionRan());
}

TEST_F(GameFieldsTest, TheScrollFieldMovesTheViewWithinTheScene) {
  const struct {
    // The view can scroll by at most (320, 200). The axes are limited separately: (1000, 1000)
    // ends at both maxima, while (-5, 30) becomes (0, 30) and keeps its y.
    TPoint value;
    TPoint scroll;
  } cases[] = {{{120, 80}, {120, 80}}, {{1000, 1000}, {320, 200}}, {{-5, 30}, {0, 30}}};
  for (const auto& c : cases) {
    Game().SetPoint(kGameFieldScrollPosition, c.value, kSetModeChanged);
    EXPECT_EQ(Scene().GetScrollPosition(), c.scroll) << c.value.x << ", " << c.value.y;
  }
}

TEST_F(GameFieldsTest, TheCursorIsShownOnlyWithoutBlockingTextAndNotHidden) {
  const TNarravelleObject say = build.Action(garden, "Say");
  // The text has two parts, "ab" and "cd".
  const TNarravelleObject line = build.Text(build.Part(say, kPartCharacterText), kActionPartFieldObject1, "ab<p5>cd");
  const struct {
    bool text;
    bool hidden;
    bool visible;
  } cases[] = {{false, true, false}, {false, false, true}, {true, false, false}, {true, true, false}};
  // The rows build on one another: the second leaves the cursor visible, so in the third it is the
  // text alone that hides it.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "text " << c.text << ", hidden " << c.hidden);
    Game().SetBool(kGameFieldCursorHidden, c.hidden, kSetModeAlways);
    // Showing and ending the blocking text set and clear its game link.
    if (c.text) {
      Control().ShowText(line, nullptr, 0, TNarravelleObject(), TPoint());
      // Without the link the row would test a text that does not block.
      ASSERT_FALSE(Game().GetLinkedObject(kGameFieldBlockingText).IsEmpty());
    } else {
      // Also called in the first row, where the test has shown no text yet.
      Control().EndText();
    }
    EXPECT_EQ(Cursor().IsVisible(), c.visible);
  }
}

TEST_F(GameFieldsTest, DuringASceneSetUpTheCursorFieldLeavesTheCursorAlone) {
  // Something in the set-up shows the cursor through the field; the set-up
  // keeps it hidden until its end.
  bool visibleDuringSetUp = true;
  // Starts hidden, so that the callback's false is a real change and notifies.
  Game().SetBool(kGameFieldCursorHidden, true, kSetModeQuiet);
  // Runs inside ShowScene. The flag it writes starts as true, so a callback that never ran fails
  // the first check below.
  Control().duringSetUp = [&]() {
    Game().SetBool(kGameFieldCursorHidden, false, kSetModeChanged);
    visibleDuringSetUp = Cursor().IsVisible();
  };
  Scene().ShowScene(hall, false);
  EXPECT_FALSE(visibleDuringSetUp);
  // The end of the set-up takes the field into account, which the callback left at "not hidden".
  EXPECT_TRUE(Cursor().IsVisible());
}

TEST_F(GameFieldsTest, TheTargetFieldFindsItsElement) {
  Game().SetLink(kGameFieldTargetObject, chest, true);
  // The element must exist before it is dereferenced. It is found among those of the shown scene,
  // to which the chest belongs.
  ASSERT_NE(Control().GetCommandState().GetTargetElement(), nullptr);
  EXPECT_EQ(TNarravelleObject(*Control().GetCommandState().GetTargetElement()), chest);
}

// One notified link has three effects: the interface takes over the command, the cursor of that
// command is selected, and the item in use is let go.
TEST_F(GameFieldsTest, TheActiveCommandGoesToItsInterfaceAndTheCursorAndDropsTheUsedItem) {
  const TNarravelleObject verbs = build.Interface("Verbs");
  TNarravelleObject use = build.Button(verbs, "Use");
  use.SetInt(kButtonFieldKind, 3, kSetModeQuiet);
  const TNarravelleObject cursorRow = build.Cursor("Hand", 0xFF0000, 0x00FF00, 8, 6);
  Cursor().AddCursor(cursorRow);
  // Ties the command to the cursor, so that choosing the command can select it.
  Cursor().AddCommandToCursor(cursorRow.GetId().objectId, use.GetId().objectId);
  // Set quietly, so there is an item to drop and setting it causes no reaction of its own.
  Game().SetLink(kGameFieldItemInUse, chest, false);

  Game().SetLink(kGameFieldActiveCommand, use, true);
  EXPECT_EQ(verbs.GetLinkedObject(kInterfaceFieldActiveCommand), use);
  ASSERT_NE(Cursor().GetCurrentCursor(), nullptr);
  EXPECT_EQ(Cursor().GetCurrentCursor()->cursorId, cursorRow.GetId().objectId);
  EXPECT_TRUE(Game().GetLinkedObject(kGameFieldItemInUse).IsEmpty());
}

TEST_F(GameFieldsTest, TheFollowedCharacterFieldChoosesWhomTheViewFollows) {
  // At x = 400 the Guide is outside the view, so following him has to start a scroll.
  guide->PlaceInScene(garden, TPoint(400, 150), 270);
  Game().SetLink(kGameFieldFollowedCharacter, guideRow, true);
  EXPECT_EQ(Control().GetFollowedCharacter(), guide);
  // The Guide stands past the right edge: the view sets out towards it.
  EXPECT_EQ(Game().GetInt(kGameFieldScrollDirectionX), 2);
  // Without a character the current one is followed.
  Game().ClearLink(kGameFieldFollowedCharacter, true);
  // Clearing the link notifies too, and the control falls back on the current character.
  EXPECT_EQ(Control().GetFollowedCharacter(), wanderer);
}

TEST_F(GameFieldsTest, TheShakeFieldsStartRestartAndStopTheShake) {
  // With an amplitude of 0 the shake can run without moving the picture, which tells the running
  // state apart from the offset.
  Game().SetInt(kGameFieldShakeAmplitude, 0, kSetModeQuiet);
  Game().SetInt(kGameFieldShakePeriod, 10, kSetModeQuiet);
  Game().SetBool(kGameFieldScreenShake, true, kSetModeChanged);
  ASSERT_TRUE(Control().IsScreenShaking());
  // Without an amplitude there is no offset.
  EXPECT_EQ(Control().GetShakeOffset(), TPoint(0, 0));
  // A new amplitude restarts the shake with it: an offset is drawn at once.
  std::srand(3);
  // The seed is fixed just before, so a given C library draws the same offset in every run. The
  // check below needs one that is not (0, 0).
  Game().SetInt(kGameFieldShakeAmplitude, 40, kSetModeChanged);
  EXPECT_TRUE(Control().IsScreenShaking());
  EXPECT_NE(Control().GetShakeOffset(), TPoint(0, 0));
  // Clearing the field stops the shake at once, although amplitude and period keep their values.
  Game().SetBool(kGameFieldScreenShake, false, kSetModeChanged);
  EXPECT_FALSE(Control().IsScreenShaking());
  // Amplitude and period alone start nothing.
  Game().SetInt(kGameFieldShakePeriod, 20, kSetModeChanged);
  EXPECT_FALSE(Control().IsScreenShaking());
}

}  // namespace
