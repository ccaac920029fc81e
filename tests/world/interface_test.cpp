// Interfaces through the test game: item slots and scrolling, the items
// given to an interface, the fields an interface follows, the buttons built
// by kind, hit tests and painting.
#include "graphics/font.h"
#include "harness/recording_renderer.h"
#include "schema/record_classes.h"
#include "support/manual_clock.h"
#include "world/command_state.h"
#include "world/game_control_interface.h"
#include "world/interface_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Counts the notified changes of one field of a row.
class TFieldCounter : public TEventHandlerInterface {
 public:
  // Registers this object with the row by its address, so the counter must stay where it is for as
  // long as it lives; the destructor takes the registration back before the address becomes
  // invalid.
  TFieldCounter(TNarravelleObject row, int32_t field) : m_row(row), m_field(field) {
    m_row.RegisterEventHandler(this, kEventFieldChanged);
  }
  ~TFieldCounter() override { m_row.UnregisterEventHandler(this); }
  // The event reports changes of the row's other fields too, so the field id decides whether the
  // change counts.
  void OnFieldChanged(int32_t /*eventType*/, int32_t fieldId, TNarravelleObject* /*related*/) override {
    count += fieldId == m_field ? 1 : 0;
  }
  // Public so that a test can set it back to 0 between its cases.
  int32_t count = 0;

 private:
  TNarravelleObject m_row;
  int32_t m_field;
};

// Each case builds an interface of its own with three slots 40 apart and two scroll buttons. The
// visible slots take consecutive items starting at the offset. In "last page" the offset 3 of 5
// items puts items 3 and 4 in slots 0 and 1 and leaves slot 2 empty; up is shown because the
// offset is above 0, down is hidden because no item is left beyond the page.
TEST_F(InterfaceTest, SlotsShowTheItemsFromTheOffsetOnAndScrollButtonsFollowIt) {
  struct TCase {
    const char* name;
    bool firstHidden;
    int32_t items, step, offset;
    std::vector<int32_t> visible;  // items shown
    std::vector<int32_t> inSlot;   // what GetItemAt finds in slot 0, 1, 2: an item, -1 the slot, -2 nothing
    bool upShown, downShown;
  };
  const TCase cases[] = {
      {"first slot hidden", true, 4, 1, 1, {1, 2}, {-2, 1, 2}, true, true},
      {"last page", false, 5, 3, 3, {3, 4}, {3, 4, -1}, true, false},
      {"first page", false, 5, 3, 0, {0, 1, 2}, {0, 1, 2}, false, true},
      {"no items", false, 0, 1, 0, {}, {-1, -1, -1}, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TNarravelleObject row = build.Interface(c.name);
    // Step and offset are in the row before the interface is made from it, so no change of a field
    // is needed for the slots to start at the offset.
    row.SetInt(kInterfaceFieldScrollStep, c.step, kSetModeQuiet);
    row.SetInt(kInterfaceFieldItemOffset, c.offset, kSetModeQuiet);
    std::vector<TNarravelleObject> slots;
    for (int32_t i = 0; i < 3; ++i) {
      slots.push_back(Button(wxString::Format("Slot %d", i), eButtonPlaceholder, TRect(i * 40, 0, 32, 32), 0xFF, row));
    }
    if (c.firstHidden) {
      // A false condition hides the slot. It then uses up no item: with offset 1, slot 1 shows
      // item 1 and slot 2 item 2, and item 3 is left over, which keeps the down button visible.
      slots[0].SetLink(kButtonFieldCondition, build.Condition(shelf, "Never", false), false);
    }
    Button("Up", eButtonScrollUp, TRect(150, 0, 10, 10), 0xFF, row);
    Button("Down", eButtonScrollDown, TRect(150, 20, 10, 10), 0xFF, row);
    THInterface& interface = Make(row);
    interface.SetItems(List(Items(c.items)));

    EXPECT_EQ(VisibleItems(interface), c.visible);
    EXPECT_EQ(interface.GetScrollUpButton()->IsVisible(), c.upShown);
    EXPECT_EQ(interface.GetScrollDownButton()->IsVisible(), c.downShown);
    for (int32_t slot = 0; slot < 3; ++slot) {
      SCOPED_TRACE(slot);
      // The point lies 5 pixels inside the slot's 32 x 32 box, while a centred 10 x 10 item covers
      // 11 to 20. The item is found all the same, so the whole area of the slot stands for its
      // item.
      const TManagedObject* found = interface.GetItemAt(TPoint(slot * 40 + 5, 5));
      const int32_t expected = c.inSlot[size_t(slot)];
      if (expected >= 0) {
        EXPECT_EQ(ItemIndex(interface, found), expected);
        // The lookup must also work backwards, from the item to the slot that shows it.
        EXPECT_EQ(interface.GetPlaceholderOfItem(interface.GetItem(size_t(expected))),
                  interface.GetPlaceholders()[size_t(slot)]);
      } else if (expected == -1) {
        EXPECT_EQ(found, interface.GetPlaceholders()[size_t(slot)]);
      } else {
        EXPECT_EQ(found, nullptr);
      }
    }
  }
}

// The command goes to the item, and the item asks its slot before it runs its own action. The
// order of the running actions shows this, and "Other slot click" must be missing from them.
TEST_F(InterfaceTest, AClickOnAnItemStartsItsSlotsActionFirst) {
  TNarravelleObject slot = Button("Slot", eButtonPlaceholder, TRect(0, 0, 32, 32));
  build.Action(slot, "Slot click", 7);
  TNarravelleObject key = Item("Key");
  build.Action(key, "Key click", 7);
  // An interface that does not show the key comes first: the slot of the
  // first interface that shows it is the one asked.
  TNarravelleObject other = build.Interface("Other");
  TNarravelleObject otherSlot = Button("Other slot", eButtonPlaceholder, TRect(0, 0, 32, 32), 0xFF, other);
  build.Action(otherSlot, "Other slot click", 7);
  THInterface& first = Make(other);
  // Holds only the coin, so a search for the key has to pass over this interface although it is
  // shown and was added first.
  first.SetItems(List({Item("Coin")}));
  THInterface& interface = Make();
  interface.SetItems(List({key}));

  TCommandRequest request;
  request.kind = eRequestLeftClick;
  interface.GetItem(0)->ExecuteCommand(request);
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"Slot click", "Key click"}));
  // With two interfaces shown, the row must lead to the element that is in the second one.
  EXPECT_EQ(game.Control().FindGameObject(key), interface.GetItem(0));
}

// Two rules are tested: an item that is in both the old and the new list keeps its TGItem, and an
// offset at or beyond the new count goes back in whole scroll steps until it is below the count.
TEST_F(InterfaceTest, SetItemsKeepsShownItemsAndMovesTheOffsetBackByWholeSteps) {
  for (int32_t i = 0; i < 3; ++i) {
    Button(wxString::Format("Slot %d", i), eButtonPlaceholder, TRect(i * 40, 0, 32, 32));
  }
  const std::vector<TNarravelleObject> items = Items(5);
  THInterface& interface = Make();
  interface.SetItems(List({items[0], items[1]}));
  // The address is kept to prove that the second SetItems reuses the object instead of building an
  // equal one.
  TGItem* kept = interface.GetItem(1);
  // A fade time of 0 sets the alpha at once. The new item 2 has to take over this 0.4 from the
  // interface, or it would appear brighter than the item next to it.
  interface.StartFade(40, 0);
  interface.SetItems(List({items[2], items[1]}));
  EXPECT_EQ(interface.GetItem(1), kept);
  EXPECT_FLOAT_EQ(interface.GetItem(0)->GetAlpha(), 0.4f);
  EXPECT_FLOAT_EQ(kept->GetAlpha(), 0.4f);

  struct TCase {
    int32_t step, offset, items, expected;
  };
  // With step 2 and 3 items the offset goes 7, 5, 3, 1 and stops at the first value below 3. With
  // no items, 2 - 3 = -1 is raised to 0. A step of 0 or less cannot move the offset back, so 5
  // stays although there are only 2 items; looping on such a step would never end.
  const TCase cases[] = {{3, 3, 2, 0}, {2, 7, 3, 1}, {1, 4, 5, 4}, {0, 5, 2, 5}, {-2, 5, 2, 5}, {3, 2, 0, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << " " << c.offset << " " << c.items);
    panel.SetInt(kInterfaceFieldScrollStep, c.step, kSetModeQuiet);
    // Written quietly so that the offset reaches SetItems as it is. A notified write would be
    // clamped at once to the items of the case before, turning the 5 of the step 0 case into 4.
    panel.SetInt(kInterfaceFieldItemOffset, c.offset, kSetModeQuiet);
    interface.SetItems(List(std::vector<TNarravelleObject>(items.begin(), items.begin() + c.items)));
    EXPECT_EQ(panel.GetInt(kInterfaceFieldItemOffset), c.expected);
  }
}

// The command state holds plain pointers to elements, so an item that leaves must be removed from
// it, both as the hovered element and as the target. The two passes cover these two roles.
TEST_F(InterfaceTest, AnItemThatLeavesIsNeitherHoveredNorTargetedAnyMore) {
  Button("Slot", eButtonPlaceholder, TRect(0, 0, 32, 32));
  TNarravelleObject key = Item("Key");
  TNarravelleObject coin = Item("Coin");
  build.Text(key, kObjectFieldNameText, "key");
  THInterface& interface = Make();
  TCommandState& state = game.Control().GetCommandState();
  for (bool target : {false, true}) {
    SCOPED_TRACE(target);
    interface.SetItems(List({key, coin}));
    // Hovering comes first in both passes, because TargetHoveredObject takes its target from the
    // hovered element.
    state.SetHoveredObject(interface.GetItem(0));
    if (target) {
      state.TargetHoveredObject();
    }
    EXPECT_EQ(state.BuildActionText(), "key");
    // The key is missing from the new list and its TGItem goes; the coin stays, so the interface
    // is not simply emptied.
    interface.SetItems(List({coin}));
    EXPECT_EQ(state.GetHoveredElement(), nullptr);
    EXPECT_EQ(state.GetTargetElement(), nullptr);
    // Read every frame; ASan reports a freed item read here.
    EXPECT_EQ(state.BuildActionText(), "");
  }
}

// A notified write of the offset is limited to 0 up to the last item: with 4 items 10 becomes 3
// and -4 becomes 0. The single slot makes the visible item equal to the stored offset.
TEST_F(InterfaceTest, TheOffsetFieldIsClampedAndWrittenBackQuietly) {
  Button("Slot", eButtonPlaceholder, TRect(0, 0, 32, 32));
  THInterface& interface = Make();
  interface.SetItems(List(Items(4)));
  // Declared after the interface and therefore destroyed first, while the panel's row and its
  // other handler are still in place.
  TFieldCounter counter(panel, kInterfaceFieldItemOffset);
  struct TCase {
    int32_t written, stored;
    std::vector<int32_t> visible;
  };
  const TCase cases[] = {{10, 3, {3}}, {-4, 0, {0}}, {2, 2, {2}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.written);
    counter.count = 0;
    panel.SetInt(kInterfaceFieldItemOffset, c.written, kSetModeChanged);
    EXPECT_EQ(panel.GetInt(kInterfaceFieldItemOffset), c.stored);
    // The count stays at 1 even where the value was corrected, since the correction is stored
    // without a second notification. A notified correction would enter the field handler again.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(VisibleItems(interface), c.visible);
  }
}

// The fade time is only remembered when it is written. Setting the visibility does not use it and
// jumps to 0.2; setting the fade target does, and starts a fade of 1000 ms from there.
TEST_F(InterfaceTest, TheFadeTimeIsTakenByTheNextFadeAndAdvancesWhilePainted) {
  THInterface& interface = Make();
  panel.SetInt(kInterfaceFieldFadeTime, 1000, kSetModeChanged);
  EXPECT_FLOAT_EQ(interface.GetAlpha(), 1.0f);
  panel.SetInt(kInterfaceFieldVisibility, 20, kSetModeChanged);
  EXPECT_FLOAT_EQ(interface.GetAlpha(), 0.2f);
  panel.SetInt(kInterfaceFieldFadeTarget, 100, kSetModeChanged);
  game.Clock().Advance(500);
  // Time alone changes nothing: Paint moves the fade on. After 500 of 1000 ms the alpha is 0.2 +
  // 0.8 * 0.5 = 0.6, and at 1100 ms it stops at the target.
  EXPECT_FLOAT_EQ(interface.GetAlpha(), 0.2f);
  interface.Paint();
  EXPECT_FLOAT_EQ(interface.GetAlpha(), 0.6f);
  game.Clock().Advance(600);
  interface.Paint();
  EXPECT_FLOAT_EQ(interface.GetAlpha(), 1.0f);
}

// Look is the last command, so the search for a replacement has to wrap round to Walk. The slot
// between them is no command and must not be chosen.
TEST_F(InterfaceTest, ADisabledActiveCommandPassesToTheNextEnabledOneWrapping) {
  TNarravelleObject walk = Button("Walk", eButtonCommand, TRect(0, 0, 10, 10));
  Button("Slot", eButtonPlaceholder, TRect(20, 0, 10, 10));
  TNarravelleObject look = Button("Look", eButtonCommand, TRect(40, 0, 10, 10));
  TNarravelleObject lit = build.Condition(shelf, "Lit", true);
  look.SetLink(kButtonFieldCondition, lit, false);
  THInterface& interface = Make();
  // No standard command is set here, so the first command becomes active when the interface is
  // built.
  EXPECT_EQ(panel.GetLinkedObject(kInterfaceFieldActiveCommand), walk);
  // The notified change of the panel's link is carried on to the game's active command, which the
  // next line makes sure of before the condition is switched.
  panel.SetLink(kInterfaceFieldActiveCommand, look, true);
  ASSERT_EQ(Game().GetLinkedObject(kGameFieldActiveCommand), look);
  // The change of the condition is enough to disable Look and to pass the command on; neither a
  // paint nor a call on the interface comes in between.
  TTCondition(&lit).SetValue(false);
  EXPECT_EQ(panel.GetLinkedObject(kInterfaceFieldActiveCommand), walk);
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldActiveCommand), walk);
  ASSERT_NE(interface.GetActiveCommandButton(), nullptr);
  EXPECT_EQ(*interface.GetActiveCommandButton(), walk);
  // The button that became active must also show its active picture, or the screen would still
  // mark the old command.
  EXPECT_EQ(interface.GetActiveCommandButton()->GetCurrentPicture(),
            &interface.GetActiveCommandButton()->GetActivePicture());
}

// Seven rows give five buttons. The command group and the row of the unknown kind 9 produce none,
// while the two commands in the group are built as ordinary commands.
TEST_F(InterfaceTest, ButtonsAreBuiltByKind) {
  TNarravelleObject group = Button("Verbs", eButtonCommandGroup);
  TNarravelleObject take = Button("Take", eButtonCommandInGroup);
  TNarravelleObject give = Button("Give", eButtonCommandInGroup);
  group.SetLinkedObjects(kButtonFieldGroupButtons, List({take, give}), false);
  TNarravelleObject firstUp = Button("First up", eButtonScrollUp);
  TNarravelleObject up = Button("Up", eButtonScrollUp);
  Button("Area", eButtonActionArea);
  Button("Strange", 9);
  // Set before the interface is built, so that Give and not the first command, Take, starts as the
  // active one.
  panel.SetLink(kInterfaceFieldStandardCommand, give, false);
  THInterface& interface = Make();

  std::vector<TNarravelleObject> built;
  for (const TMButton* button : interface.GetButtons()) {
    built.push_back(*button);
  }
  EXPECT_EQ(built.size(), 5u);
  ASSERT_EQ(interface.GetCommands().size(), 2u);
  EXPECT_EQ(*interface.GetCommands()[0], take);
  EXPECT_EQ(*interface.GetCommands()[1], give);
  EXPECT_EQ(interface.GetActionAreas().size(), 1u);
  EXPECT_EQ(panel.GetLinkedObject(kInterfaceFieldActiveCommand), give);
  // The later scroll button follows the offset (0: hidden), the earlier one
  // its condition only.
  ASSERT_NE(interface.GetScrollUpButton(), nullptr);
  EXPECT_EQ(*interface.GetScrollUpButton(), up);
  EXPECT_FALSE(interface.GetScrollUpButton()->IsVisible());
  // The earlier scroll button is still built and can be found by its row, although
  // GetScrollUpButton returns the later one.
  EXPECT_TRUE(interface.FindObject(firstUp)->IsVisible());
  EXPECT_EQ(interface.FindObject(group), nullptr);
}

// Points are given in the panel and moved by its screen position (100, 300). Without a border the
// whole 200 x 50 background counts, its right and bottom ends excluded: 199 hits and 200 does not.
// With the triangle, (10, 10) is inside since 10/100 + 10/40 = 0.35 is below 1, and (90, 30) is
// outside with 1.65.
TEST_F(InterfaceTest, HitTestsUseTheBorderWithinTheBackground) {
  struct TCase {
    TPointList border;
    TPoint point;
    bool hit;
  };
  const TPointList triangle = {{0, 0}, {100, 0}, {0, 40}};
  const TCase cases[] = {
      {{}, {199, 49}, true},       {{}, {200, 10}, false},       {triangle, {10, 10}, true},
      {triangle, {90, 30}, false}, {triangle, {150, 10}, false}, {{}, {-1, 10}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " " << c.border.size());
    TNarravelleObject row = build.Interface("Panel");
    row.SetSprite(kInterfaceFieldBackground, panel.GetSprite(kInterfaceFieldBackground), kSetModeQuiet);
    row.SetPointList(kInterfaceFieldPolygons, c.border, kSetModeQuiet);
    THInterface& interface = Make(row);
    interface.SetScreenPosition(100, 300);
    EXPECT_EQ(interface.ContainsPoint(TPoint(c.point.x + 100, c.point.y + 300)), c.hit);
    // The notified change hides the interface, after which even the points that hit before must
    // miss.
    row.SetBool(kInterfaceFieldShown, false, kSetModeChanged);
    EXPECT_FALSE(interface.ContainsPoint(TPoint(c.point.x + 100, c.point.y + 300)));
  }
}

// The buttons are drawn from the end of the list to its start, each slot directly followed by its
// item, and the action text comes last. The recorded destinations prove both the order and the
// places.
TEST_F(InterfaceTest, PaintDrawsBackgroundButtonsFromTheBackItemsCentredAndTheActionText) {
  Button("Slot 0", eButtonPlaceholder, TRect(0, 0, 30, 30), 0x0000AA);
  TNarravelleObject hidden = Button("Slot 1", eButtonPlaceholder, TRect(40, 0, 30, 30), 0x0000BB);
  // No condition is linked, which counts as fulfilled, so negating it hides the slot. Neither its
  // picture nor an item may then appear among the draws.
  hidden.SetBool(kButtonFieldNegateCondition, true, kSetModeQuiet);
  Button("Slot 2", eButtonPlaceholder, TRect(80, 0, 31, 20), 0x0000CC);
  TNarravelleObject look = Button("Look", eButtonCommand, TRect(120, 0, 10, 10), 0x0000DD);
  build.Text(look, kButtonFieldNameText, "look");
  panel.SetInt(kInterfaceFieldItemOffset, 1, kSetModeQuiet);
  panel.SetBool(kInterfaceFieldShowActionText, true, kSetModeQuiet);
  panel.SetRect(kInterfaceFieldActionTextRect, TRect(10, 35, 101, 10), kSetModeQuiet);
  TNarravelleObject font = build.BitmapFont("Small", "lok", 4, 6, 0x00EEEE);
  panel.SetLink(kInterfaceFieldActionTextFont, font, false);
  // Loads the fonts after the font's row has been built, so that "Small" is among them when the
  // text is measured and drawn.
  game.LoadFonts();
  THInterface& interface = Make();
  interface.SetItems(List({Item("Zero", 0xEE0000), Item("One", 0xEE0001), Item("Two", 0xEE0002)}));
  interface.SetScreenPosition(0, 400);
  Game().SetLink(kGameFieldActiveCommand, look, false);

  // Drops what was recorded while the game and the interface were set up, so that the list holds
  // the draws of this Paint alone.
  game.Renderer().ClearCalls();
  interface.Paint();
  std::vector<std::string> draws;
  for (const TRenderCall& call : game.Renderer().Calls()) {
    if (call.kind == TRenderCall::eDrawPicture) {
      draws.push_back(wxString::Format("%d,%d %dx%d", call.destination.x, call.destination.y, call.destination.width,
                                       call.destination.height)
                          .ToStdString());
    }
  }
  // The text "look " is 5 glyphs of 4 with 1 between: 24 wide, drawn from
  // 10 + 50 - 12.
  const TSize size = game.Control().GetFontManager()->GetTextSize("look ");
  ASSERT_EQ(size.width, 24);
  // With the offset 1, slot 0 gets item 1 and slot 2, the next visible one, item 2; item 0 is not
  // drawn. Slot 0's centre (15, 15) puts its item at (10, 10). The glyphs start at 48 and advance
  // by 4 + 1, and the closing space adds to the width but draws nothing.
  const std::vector<std::string> expected = {
      "0,400 200x50",                   // background
      "120,400 10x10",                  // the command, last in the list
      "80,400 31x20",  "91,405 10x10",  // slot 2 (border 80 to 111) with item 2, centred on (96, 10)
      "0,400 30x30",   "10,410 10x10",  // slot 0 with item 1
      "48,435 4x6",    "53,435 4x6",   "58,435 4x6", "63,435 4x6",  // "look"
  };
  EXPECT_EQ(draws, expected);
}

}  // namespace
