/*
 * Checks the scrolling state of a paint control: a position kept with its fraction, an integer
 * position cut from it, and the scroll area and visible size that limit both. Each test builds its
 * own control, sets area and visible size first and scrolls afterwards, because clamping uses the
 * limits in force at the time of the call. The axis setters and a new scroll area clamp, while
 * setting the position as a point or changing the content size leaves it alone. The last test
 * covers the one piece of state the controls share, the pointer to the current control.
 */
#include "graphics/paint_control.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// The integer position is passed on its own instead of being computed from the exact one, so a
// switch from truncation to rounding shows up: 100.75 must give 100.
void ExpectScroll(const TPaintControl& control, double exactX, double exactY, int32_t x, int32_t y) {
  double gotX = 0.0;
  double gotY = 0.0;
  control.GetExactScrollPosition(gotX, gotY);
  EXPECT_DOUBLE_EQ(gotX, exactX);
  EXPECT_DOUBLE_EQ(gotY, exactY);
  EXPECT_EQ(control.GetScrollPosition(), TPoint(x, y));
}

}  // namespace

TEST(PaintControl, StartsVisibleWithAnEmptyView) {
  TPaintControl control;
  EXPECT_TRUE(control.IsVisible());
  EXPECT_FALSE(control.HasBorderScrolling());
  EXPECT_EQ(control.GetScrollArea(), TRect());
  EXPECT_EQ(control.GetVisibleSize(), TSize());
  EXPECT_EQ(control.GetContentWidth(), 0);
  ExpectScroll(control, 0.0, 0.0, 0, 0);
}

TEST(PaintControl, ScrollIsClampedToTheScrollArea) {
  // Both axes behave alike: each case runs on x and y of a square content.
  struct TCase {
    const char* name;
    int32_t areaStart, areaLength, visible;
    float position;
    double exact;
    int32_t truncated;
  };
  // The last position is start + length - visible, so 0 + 1000 - 640 = 360 in the first rows.
  // 359.5 is less than a pixel short of it and becomes 360; 358.75 is 1.25 short and stays. If the
  // view is larger than the area the formula drops below the start (10 + 500 - 640 = -130), and
  // the start wins.
  const TCase cases[] = {
      {"inside keeps its fraction", 0, 1000, 640, 100.75f, 100.75, 100},
      {"half a pixel before the end snaps onto it", 0, 1000, 640, 359.5f, 360.0, 360},
      {"the end itself", 0, 1000, 640, 360.0f, 360.0, 360},
      {"more than a pixel before the end stays", 0, 1000, 640, 358.75f, 358.75, 358},
      {"beyond the end", 0, 1000, 640, 5000.0f, 360.0, 360},
      {"before the area's start", 100, 800, 640, 20.0f, 100.0, 100},
      {"negative", 100, 800, 640, -50.5f, 100.0, 100},
      {"visible size equal to the area", 10, 640, 640, 300.0f, 10.0, 10},
      {"visible size equal to the area, below", 10, 640, 640, -5.0f, 10.0, 10},
      {"visible size larger than the area", 10, 500, 640, 300.0f, 10.0, 10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPaintControl control;
    // The content of 1000 holds every area in the table, so none of them falls back to the
    // content's size.
    control.SetScrollArea(TRect(c.areaStart, c.areaStart, c.areaLength, c.areaLength), 1000, 1000);
    control.SetVisibleSize(c.visible, c.visible);
    control.SetScrollX(c.position);
    control.SetScrollY(c.position);
    ExpectScroll(control, c.exact, c.exact, c.truncated, c.truncated);
  }
}

TEST(PaintControl, ScrollAreaEdgesOutsideTheContentFallBack) {
  struct TCase {
    const char* name;
    TRect requested;
    TRect expected;
  };
  // Content 400 x 300; each edge is tested on its own.
  const TCase cases[] = {
      {"inside", TRect(20, 10, 300, 200), TRect(20, 10, 300, 200)},
      {"left edge outside, right edge inside", TRect(-5, 10, 100, 50), TRect(0, 10, 100, 50)},
      {"right edge at the content's width", TRect(50, 20, 351, 50), TRect(50, 20, 351, 50)},
      {"right edge one past the content's width", TRect(50, 20, 352, 50), TRect(50, 20, 400, 50)},
      {"whole rectangle beyond the content", TRect(500, 400, 10, 10), TRect(0, 0, 400, 300)},
      {"top edge outside, bottom edge inside", TRect(10, -20, 50, 30), TRect(10, 0, 50, 30)},
      {"empty rectangle", TRect(0, 0, 0, 0), TRect(0, 0, 400, 300)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPaintControl control;
    control.SetScrollArea(c.requested, 400, 300);
    EXPECT_EQ(control.GetScrollArea(), c.expected);
    EXPECT_EQ(control.GetContentWidth(), 400);
    EXPECT_EQ(control.GetContentHeight(), 300);
  }
}

TEST(PaintControl, ANewScrollAreaClampsTheExactPosition) {
  TPaintControl control;
  control.Reset(1000, 800);
  control.SetVisibleSize(200, 100);
  control.SetScrollX(500.5f);
  control.SetScrollY(300.25f);
  ExpectScroll(control, 500.5, 300.25, 500, 300);
  // With 200 x 100 visible the new ends are 600 - 200 = 400 and 350 - 100 = 250, so both fractions
  // are lost to the clamp.
  control.SetScrollArea(TRect(0, 0, 600, 350), 1000, 800);
  ExpectScroll(control, 400.0, 250.0, 400, 250);
  // Unclamped until the next clamp.
  control.SetScrollPosition(TPoint(-3, -4));
  ExpectScroll(control, -3.0, -4.0, -3, -4);
  // Clamps x alone; y keeps its -4 from the unclamped call.
  control.SetScrollX(-3.0f);
  ExpectScroll(control, 0.0, -4.0, 0, -4);
  control.SetScrollPosition(TPoint(-3, -4));
  control.SetScrollArea(TRect(10, 20, 500, 300), 1000, 800);
  ExpectScroll(control, 10.0, 20.0, 10, 20);
}

TEST(PaintControl, ResetAndScreenToContent) {
  TPaintControl control;
  control.Reset(800, 600);
  control.SetScreenPosition(100, 50);
  control.SetVisibleSize(400, 300);
  control.SetScrollX(120.5f);
  control.SetScrollY(30.0f);
  // Screen offset off, truncated scroll on: 110 - 100 + 120 = 130 and 60 - 50 + 30 = 40.
  EXPECT_EQ(control.ScreenToContent(TPoint(110, 60)), TPoint(130, 40));
  control.SetContentSize(900, 700);  // the scroll position stays
  ExpectScroll(control, 120.5, 30.0, 120, 30);
  EXPECT_EQ(control.GetScrollArea(), TRect(0, 0, 900, 700));
  control.Reset(640, 480);
  EXPECT_EQ(control.GetScrollArea(), TRect(0, 0, 640, 480));
  EXPECT_EQ(control.GetVisibleSize(), TSize(640, 480));
  EXPECT_EQ(control.GetScreenPosition(), TPoint(0, 0));
  ExpectScroll(control, 0.0, 0.0, 0, 0);
}

TEST(PaintControl, DestroyingTheCurrentControlLeavesNone) {
  // Later layers are deleted through the base: the derived part must go too.
  struct TLayer : TPaintControl {
    explicit TLayer(bool& destroyed) : m_destroyed(destroyed) {}
    ~TLayer() override { m_destroyed = true; }
    bool& m_destroyed;
  };
  // Declared before the layer, which holds a reference to it and writes through it in its
  // destructor.
  bool destroyed = false;
  TPaintControl other;
  std::unique_ptr<TPaintControl> layer = std::make_unique<TLayer>(destroyed);
  layer->MakeCurrent();
  EXPECT_EQ(GetCurrentPaintControl(), layer.get());
  {
    TPaintControl notCurrent;  // destroying another control changes nothing
  }
  EXPECT_EQ(GetCurrentPaintControl(), layer.get());
  layer.reset();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(GetCurrentPaintControl(), nullptr);
  other.MakeCurrent();
  EXPECT_EQ(GetCurrentPaintControl(), &other);
}
