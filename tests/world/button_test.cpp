// Buttons of interfaces through the test game: visibility by condition and
// the conditions they follow, commands becoming active, scroll buttons and
// the buttons' own animations.
#include "schema/record_classes.h"
#include "support/log_capture.h"
#include "world/g_animation.h"
#include "world/interface_fixture.h"
#include "world/running_animations.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using ButtonTest = InterfaceTest;

// Each row builds a fresh button row and constructs the command from it directly, without an
// interface around it, so that visibility depends on nothing but the link and the negation flag.
TEST_F(ButtonTest, VisibilityFollowsTheConditionAndItsNegation) {
  struct TCase {
    int32_t condition;  // -1 none, 0 false, 1 true
    bool negate;
    bool visible;
  };
  // A missing condition counts as true and is still negated: {-1, false} is visible and {-1, true}
  // hidden, just like the two rows with a condition that is true.
  const TCase cases[] = {{-1, false, true}, {-1, true, false}, {1, false, true},
                         {1, true, false},  {0, false, false}, {0, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.condition << " " << c.negate);
    TNarravelleObject row = Button("Look", eButtonCommand);
    // For -1 the link stays unset, which is a different state from a linked condition that is
    // false.
    if (c.condition >= 0) {
      row.SetLink(kButtonFieldCondition, build.Condition(shelf, "Lit", c.condition == 1), false);
    }
    // The row is completed before the button is built from it, so the quiet writes need not reach
    // a live button.
    row.SetBool(kButtonFieldNegateCondition, c.negate, kSetModeQuiet);
    TGCommand button(row, nullptr);
    EXPECT_EQ(button.IsVisible(), c.visible);
  }
}

TEST_F(ButtonTest, AChangedPlainConditionReevaluatesEveryButtonOfTheInterface) {
  TNarravelleObject a = build.Condition(shelf, "A", true);
  TNarravelleObject b = build.Condition(shelf, "B", true);
  TNarravelleObject other = build.Condition(shelf, "Other", true);
  // C holds only while both A and B do: setting A to false below is enough to hide Look.
  TNarravelleObject both = build.CombinedCondition(shelf, "C", a, b, 0);
  TNarravelleObject look = Button("Look", eButtonCommand);
  look.SetLink(kButtonFieldCondition, both, false);
  TNarravelleObject take = Button("Take", eButtonCommand);
  take.SetLink(kButtonFieldCondition, other, false);
  THInterface& interface = Make();
  const auto* button = dynamic_cast<const THButton*>(interface.FindObject(look));
  ASSERT_NE(button, nullptr);
  std::vector<TNarravelleObject> registered;
  for (const auto& condition : button->GetConditions()) {
    registered.push_back(*condition);
  }
  // The combined condition itself is not registered. It is resolved to the plain conditions it
  // rests on, in the order of its links.
  EXPECT_EQ(registered, (std::vector<TNarravelleObject>{a, b}));

  // Changed without notification: nobody hears it until A changes.
  other.SetBool(kConditionFieldValue, false, kSetModeQuiet);
  // Calls recorded while the interface was built are dropped, so the count below covers just the
  // change of A.
  game.Control().calls.clear();
  // Take does not depend on A, yet it becomes hidden too: a change of A makes the interface
  // evaluate Take again, which then sees the quiet change of Other.
  TTCondition(&a).SetValue(false);
  EXPECT_FALSE(interface.FindObject(look)->IsVisible());
  EXPECT_FALSE(interface.FindObject(take)->IsVisible());
  // The mouse-over test is repeated once, for the buttons that changed.
  EXPECT_EQ(std::count(game.Control().calls.begin(), game.Control().calls.end(), "RefreshMouseMove"), 1);

  // A new condition link replaces the registrations.
  look.SetLink(kButtonFieldCondition, b, true);
  // Only B is left. A has to be unregistered when the link changes, or the button would go on
  // following a condition it no longer uses.
  EXPECT_EQ(button->GetConditions().size(), 1u);
  TTCondition(&a).SetValue(true);
  TTCondition(&b).SetValue(false);
  TTCondition(&b).SetValue(true);
  EXPECT_TRUE(interface.FindObject(look)->IsVisible());
}

TEST_F(ButtonTest, ACyclicConditionIsLoggedOnceWithItsChain) {
  TNarravelleObject lit = build.Condition(shelf, "Lit", true);
  TNarravelleObject x = build.CombinedCondition(shelf, "X", lit, TNarravelleObject(), 1);
  TNarravelleObject y = build.CombinedCondition(shelf, "Y", x, lit, 1);
  // X must exist before Y can link to it, so the loop is closed afterwards: X leads to Y and Y
  // back to X.
  x.SetLink(kConditionFieldSecond, y, false);
  TNarravelleObject look = Button("Look", eButtonCommand);
  look.SetLink(kButtonFieldCondition, x, false);
  // The capture has to stand before Make, because the warning is expected while the interface is
  // built.
  TLogCapture log;
  THInterface& interface = Make();
  // The chain starts at the condition where the search began and ends where that condition turns
  // up again: X, Y, X.
  const std::string expected =
      wxString::Format("Condition 'X' (id: %d) has a cyclic reference: 'X' (id: %d) - 'Y' (id: %d) - 'X' (id: %d)",
                       x.GetId().objectId, x.GetId().objectId, y.GetId().objectId, x.GetId().objectId)
          .ToStdString();
  int32_t found = 0;
  for (const std::string& warning : log.Warnings()) {
    // Whole texts are compared, so other warnings neither count nor disturb the result.
    found += warning == expected ? 1 : 0;
  }
  EXPECT_EQ(found, 1);
  // Lit is reached through X and again through Y but registered once, and the loop adds nothing.
  EXPECT_EQ(dynamic_cast<const THButton*>(interface.FindObject(look))->GetConditions().size(), 1u);
}

TEST_F(ButtonTest, LeftClicksMakeACommandActiveBeforeItsActionsStart) {
  struct TCase {
    int32_t kind;
    int32_t executionType;
    bool activates;
  };
  // Each execution type is paired with the request kind that starts it. The right click starts its
  // action as well, but leaves the active command alone.
  const TCase cases[] = {{eRequestLeftClick, 7, true},
                         {eRequestLeftDoubleClick, 13, true},
                         {eRequestLeftRelease, 15, true},
                         {eRequestRightClick, 16, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new interface for each row keeps the command activated by one row from being the starting
    // state of the next.
    TNarravelleObject row = build.Interface("Verbs");
    TNarravelleObject walk = Button("Walk", eButtonCommand, TRect(0, 0, 10, 10), 0xFF, row);
    TNarravelleObject look = Button("Look", eButtonCommand, TRect(20, 0, 10, 10), 0xFF, row);
    build.Action(look, "Look pressed", c.executionType);
    THInterface& interface = Make(row);
    // Whatever was started while the interface was built is removed, so the list of names below
    // can hold only the click's action.
    ClearRunningActions();
    TCommandRequest request;
    request.kind = c.kind;
    interface.FindObject(look)->ExecuteCommand(request);
    // Without activation the field still holds Walk, the first command of the interface.
    EXPECT_EQ(row.GetLinkedObject(kInterfaceFieldActiveCommand), c.activates ? look : walk);
    EXPECT_EQ(RunningActionNames(), std::vector<std::string>{"Look pressed"});
    // The addresses are compared, since the question is which of the button's pictures is in use.
    // For the right click it must not be the active one.
    EXPECT_EQ(interface.FindObject(look)->GetCurrentPicture() ==
                  &static_cast<TMButton*>(interface.FindObject(look))->GetActivePicture(),
              c.activates);
  }
}

TEST_F(ButtonTest, ScrollButtonsMoveTheOffsetByTheStepOnClicksOnly) {
  // Three slots side by side at x 0, 40 and 80, so at most three items show at a time.
  for (int32_t i = 0; i < 3; ++i) {
    Button(wxString::Format("Slot %d", i), eButtonPlaceholder, TRect(i * 40, 0, 32, 32));
  }
  TNarravelleObject up = Button("Up", eButtonScrollUp, TRect(150, 0, 10, 10));
  TNarravelleObject down = Button("Down", eButtonScrollDown, TRect(150, 20, 10, 10));
  panel.SetInt(kInterfaceFieldScrollStep, 3, kSetModeQuiet);
  THInterface& interface = Make();
  // Four items with a step of three: offset 0 shows items 0 to 2, and offset 3 leaves only item 3
  // for the first slot.
  interface.SetItems(List(Items(4)));
  struct TCase {
    TNarravelleObject button;
    int32_t kind;
    int32_t offset;
    std::vector<int32_t> visible;
  };
  // The rows share one interface and build on each other: the offset goes 0, 0, 3, 3, 0, 3.
  // Reordering them changes the expected values.
  const TCase cases[] = {{down, eRequestMouseEnters, 0, {0, 1, 2}},   {down, eRequestRightClick, 0, {0, 1, 2}},
                         {down, eRequestLeftClick, 3, {3}},           {up, eRequestMouseEnters, 3, {3}},
                         {up, eRequestLeftDoubleClick, 0, {0, 1, 2}}, {down, eRequestLeftRelease, 3, {3}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button.GetName() << " " << c.kind);
    TCommandRequest request;
    request.kind = c.kind;
    interface.FindObject(c.button)->ExecuteCommand(request);
    EXPECT_EQ(panel.GetInt(kInterfaceFieldItemOffset), c.offset);
    EXPECT_EQ(VisibleItems(interface), c.visible);
  }
}

TEST_F(ButtonTest, HidingUnloadsThePicturesAndTheOwnAnimationComesBack) {
  TNarravelleObject look = Button("Look", eButtonCommand, TRect(0, 0, 10, 10));
  TNarravelleObject own = build.Animation(look, kButtonFieldAnimations, "Blink", {0xFF00}, 4, 4);
  look.SetLink(kButtonFieldAnimation, own, false);
  TNarravelleObject lit = build.Condition(shelf, "Lit", true);
  look.SetLink(kButtonFieldCondition, lit, false);
  THInterface& interface = Make();
  auto* button = static_cast<TMButton*>(interface.FindObject(look));
  ASSERT_NE(button->GetCurrentAnimation(), nullptr);
  interface.Paint();
  // Both pictures are given textures first, so that the null checks after hiding show an unload
  // and not a picture that was never loaded.
  button->GetNormalPicture().EnsureTexture(false);
  button->GetActivePicture().EnsureTexture(false);
  ASSERT_NE(button->GetNormalPicture().GetTextures(), nullptr);

  TTCondition(&lit).SetValue(false);
  EXPECT_FALSE(button->IsVisible());
  EXPECT_EQ(button->GetCurrentAnimation(), nullptr);
  EXPECT_EQ(button->GetNormalPicture().GetTextures(), nullptr);
  EXPECT_EQ(button->GetActivePicture().GetTextures(), nullptr);

  TTCondition(&lit).SetValue(true);
  ASSERT_NE(button->GetCurrentAnimation(), nullptr);
  EXPECT_EQ(button->GetCurrentAnimation()->GetDataAnimation(), own);
  // Played once, the animation ends and leaves the button: restarting shows
  // it again.
  own.SetInt(kAnimationFieldLoops, 1, kSetModeQuiet);
  // The limit of 20 steps, 10000 on the clock, ends the loop even if the animation never does; the
  // assertion after it tells the two outcomes apart.
  for (int32_t frame = 0; frame < 20 && button->GetCurrentAnimation() != nullptr; ++frame) {
    game.Clock().Advance(500);
    UpdateRunningAnimations();
  }
  ASSERT_EQ(button->GetCurrentAnimation(), nullptr);
  interface.RestartAnimations();
  ASSERT_NE(button->GetCurrentAnimation(), nullptr);
  EXPECT_EQ(button->GetCurrentAnimation()->GetDataAnimation(), own);
}

}  // namespace
