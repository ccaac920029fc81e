// Where the shown interfaces are placed and what they leave of the screen to
// the scene.
#include "app/view_fixture.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

using InterfaceLayoutTest = ViewTest;

// Values of an interface's displacement: the first four dock it to an edge and take room from the
// scene, the last two let it lie over the scene.
constexpr int32_t kTop = 0;
constexpr int32_t kBottom = 1;
constexpr int32_t kLeft = 2;
constexpr int32_t kRight = 3;
constexpr int32_t kAbsolute = 4;
constexpr int32_t kRelative = 5;

TEST_F(InterfaceLayoutTest, DockedInterfacesTakeTheirEdgeInListOrderAndLeaveTheRestToTheScene) {
  struct TPanel {
    int32_t width;
    int32_t height;
    int32_t displacement;
    // When not 0, the scene gives up this much instead of the panel's own thickness: a 40 wide
    // panel at the right with border 50 leaves 320 - 50 = 270. The panel itself keeps its place
    // and size.
    int32_t border;
    TPoint position;  // field 302, or the screen position a relative one has
    TPoint placed;
    // The part inside the 320 x 200 screen: a 40 x 30 panel at (300, 190) shows 20 x 10.
    TSize visible;
  };
  struct TCase {
    const char* name;
    std::vector<TPanel> panels;
    TRect scene;
  };
  // Docked panels are laid out one after the other, so the second bar at the top starts at 30 and
  // the scene at 30 + 20 = 50. A relative panel is pushed back instead of cut: x 300 becomes 320 -
  // 40 = 280.
  const TCase cases[] = {
      {"two at the top",
       {{320, 30, kTop, 0, {}, {0, 0}, {320, 30}}, {320, 20, kTop, 0, {}, {0, 30}, {320, 20}}},
       {0, 50, 320, 150}},
      {"top with a border", {{320, 30, kTop, 12, {}, {0, 0}, {320, 30}}}, {0, 12, 320, 188}},
      {"right without a border", {{40, 200, kRight, 0, {}, {280, 0}, {40, 200}}}, {0, 0, 280, 200}},
      {"right with a border", {{40, 200, kRight, 50, {}, {280, 0}, {40, 200}}}, {0, 0, 270, 200}},
      {"bottom without a border", {{320, 40, kBottom, 0, {}, {0, 160}, {320, 40}}}, {0, 0, 320, 160}},
      {"bottom with a border", {{320, 40, kBottom, 25, {}, {0, 160}, {320, 40}}}, {0, 0, 320, 175}},
      // An edge moves only its own coordinate: the bottom bar starts at the
      // screen's left, not beside the left one.
      {"left, then bottom within what is left",
       {{30, 200, kLeft, 0, {}, {0, 0}, {30, 200}}, {290, 40, kBottom, 0, {}, {0, 160}, {290, 40}}},
       {30, 0, 290, 160}},
      {"absolute lies over the scene and is cut at the screen's edge",
       {{40, 30, kAbsolute, 0, {300, 190}, {300, 190}, {20, 10}}},
       {0, 0, 320, 200}},
      {"relative is kept on the screen", {{40, 30, kRelative, 0, {300, 190}, {280, 170}, {40, 30}}}, {0, 0, 320, 200}},
      {"relative larger than the screen sits at its corner",
       {{400, 250, kRelative, 0, {-20, 30}, {0, 0}, {320, 200}}},
       {0, 0, 320, 200}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TGInterface*> panels;
    for (size_t i = 0; i < c.panels.size(); ++i) {
      const TPanel& p = c.panels[i];
      TGInterface& panel =
          Interface(wxString::Format("%s %zu", c.name, i), p.width, p.height, p.displacement, p.border);
      // An absolute interface takes its place from the position field, a relative one from where
      // it already stands on the screen.
      if (p.displacement == kAbsolute) {
        panel.SetPoint(kInterfaceFieldPosition, p.position, kSetModeQuiet);
      } else {
        panel.SetScreenPosition(p.position.x, p.position.y);
      }
      panels.push_back(&panel);
    }
    Control().UpdateInterfaceLayout(false, nullptr);
    for (size_t i = 0; i < c.panels.size(); ++i) {
      EXPECT_EQ(panels[i]->GetScreenPosition(), c.panels[i].placed) << "panel " << i;
      EXPECT_EQ(panels[i]->GetPoint(kInterfaceFieldScreenPosition), c.panels[i].placed) << "panel " << i;
      EXPECT_EQ(panels[i]->GetVisibleSize(), c.panels[i].visible) << "panel " << i;
    }
    EXPECT_EQ(Scene().GetScreenPosition(), c.scene.GetPosition());
    EXPECT_EQ(Scene().GetVisibleSize(), c.scene.GetSize());
    // Otherwise this case's panels would still take room in the next one.
    Control().SetShownInterfaces({});
  }
}

// Here the position field is the offset from the mouse. With (10, 5), the mouse at (319, 199) asks
// for (309, 194), which is limited to (320 - 60, 200 - 40) = (260, 160).
TEST_F(InterfaceLayoutTest, ARelativeInterfaceFollowsTheMouseByItsOffsetButStaysOnTheScreen) {
  TGInterface& panel = Interface("Note", 60, 40, kRelative);
  panel.SetPoint(kInterfaceFieldPosition, TPoint(10, 5), kSetModeQuiet);
  const struct {
    TPoint mouse;
    TPoint placed;
  } cases[] = {{{100, 80}, {90, 75}}, {{5, 2}, {0, 0}}, {{319, 199}, {260, 160}}};
  for (const auto& c : cases) {
    Control().HandleMouseEvent(eEvtMouseMove, c.mouse);
    Control().UpdateInterfaceLayout(true, &panel);
    EXPECT_EQ(panel.GetScreenPosition(), c.placed) << c.mouse.x << ", " << c.mouse.y;
  }
  // Without following, it stays where it is.
  Control().HandleMouseEvent(eEvtMouseMove, TPoint(100, 80));
  Control().UpdateInterfaceLayout(false, nullptr);
  EXPECT_EQ(panel.GetScreenPosition(), TPoint(260, 160));
}

TEST_F(InterfaceLayoutTest, HiddenInterfacesOrAMenuSceneLeaveTheWholeScreenToTheScene) {
  Interface("Verbs", 320, 40, kBottom);
  Control().UpdateInterfaceLayout(false, nullptr);
  ASSERT_EQ(Scene().GetVisibleSize(), TSize(320, 160));
  // Through the game's field, as a script hides them.
  Game().SetBool(kGameFieldInterfacesHidden, true, kSetModeChanged);
  EXPECT_EQ(Scene().GetVisibleSize(), TSize(320, 200));
  // The field is set with kSetModeChanged and no layout call follows, so the change itself has to
  // lay out the scene again.
  Game().SetBool(kGameFieldInterfacesHidden, false, kSetModeChanged);
  EXPECT_EQ(Scene().GetVisibleSize(), TSize(320, 160));

  TNarravelleObject menu = build.Scene("Menu");
  Background(menu, 320, 200);
  menu.SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
  // The hidden field is false again and the bar still shown, so it is the menu flag, set before
  // this call, that gives the scene all 200 rows.
  Scene().ShowScene(menu, false);
  EXPECT_EQ(Scene().GetVisibleSize(), TSize(320, 200));
}

TEST_F(InterfaceLayoutTest, ARequestForAnInterfaceThatIsNotShownChangesNothing) {
  TGInterface& verbs = Interface("Verbs", 320, 40, kBottom);
  Control().UpdateInterfaceLayout(false, nullptr);
  TGInterface& other = Interface("Other", 50, 50, kTop);
  Control().SetShownInterfaces({&verbs});
  // Written quietly, so the bar stays at y 160 for now, and a layout run for the wrong request
  // would show by moving it to 0. The later write stores the same value, hence kSetModeAlways.
  verbs.SetInt(kInterfaceFieldDisplacement, kTop, kSetModeQuiet);
  Control().UpdateInterfaceLayout(false, &other);
  EXPECT_EQ(verbs.GetScreenPosition(), TPoint(0, 160));
  EXPECT_EQ(Scene().GetScreenPosition(), TPoint(0, 0));
  EXPECT_EQ(Scene().GetVisibleSize(), TSize(320, 160));
  // A change of the shown interface's own field lays it out at once.
  verbs.SetInt(kInterfaceFieldDisplacement, kTop, kSetModeAlways);
  EXPECT_EQ(verbs.GetScreenPosition(), TPoint(0, 0));
  EXPECT_EQ(Scene().GetScreenPosition(), TPoint(0, 40));
}

TEST_F(InterfaceLayoutTest, TheSceneScrollIsClampedIntoItsNewViewAndWrittenToTheGame) {
  // A bottom bar leaves a 160-pixel view: the Garden scrolls down to 240.
  Interface("Verbs", 320, 40, kBottom);
  Control().UpdateInterfaceLayout(false, nullptr);
  SetScroll(100, 240);
  // The scene is 240 + 160 = 400 high, so a 200 high view allows a scroll of 400 - 200 = 200.
  // Without the full 240 here the clamping below would prove nothing.
  ASSERT_DOUBLE_EQ(ScrollY(), 240.0);
  // Without the bar the view is 200 high: the scene can only be 200 down.
  Game().SetBool(kGameFieldInterfacesHidden, true, kSetModeChanged);
  EXPECT_DOUBLE_EQ(ScrollY(), 200.0);
  EXPECT_DOUBLE_EQ(ScrollX(), 100.0);
  EXPECT_EQ(Game().GetPoint(kGameFieldScrollPosition), TPoint(100, 200));
}

}  // namespace
