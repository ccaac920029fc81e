// The viewport of one drawn layer (TPaintControl) and the current one.
#pragma once

#include "data/geometry.h"

#include <cstdint>

// The viewport of one layer that is drawn as a whole (a scene, an interface,
// the cursor, the loading screen): where it sits on the screen, how large its
// content is, the part of the content it may scroll over and how far it is
// scrolled. Exactly one control is current; pictures compute their screen
// rectangles against it, so every drawing path makes its control current
// first. All values are pixels of the render size.
class TPaintControl {
 public:
  TPaintControl() = default;
  // Leaves no current control when this one was current.
  virtual ~TPaintControl();
  TPaintControl(const TPaintControl&) = delete;
  TPaintControl& operator=(const TPaintControl&) = delete;

  // Draws the layer; derived classes do.
  virtual void Paint() {}

  void MakeCurrent();

  // Content size, scroll area (0, 0, width, height) and visible size become
  // the size; scroll and screen position become 0.
  void Reset(int32_t width, int32_t height);
  // Content size and scroll area (0, 0, width, height); the scroll position
  // stays.
  void SetContentSize(int32_t width, int32_t height);
  int32_t GetContentWidth() const { return m_contentWidth; }
  int32_t GetContentHeight() const { return m_contentHeight; }

  // The content size becomes (contentWidth, contentHeight) and the scroll area
  // the rectangle, where an edge outside the content falls back to 0 (left,
  // top) or the content size (width, height); each edge is tested on its own.
  // The scroll position is then clamped into the new area.
  void SetScrollArea(const TRect& area, int32_t contentWidth, int32_t contentHeight);
  const TRect& GetScrollArea() const { return m_scrollArea; }

  void SetVisibleSize(int32_t width, int32_t height) { m_visibleSize = TSize(width, height); }
  const TSize& GetVisibleSize() const { return m_visibleSize; }
  void SetScreenPosition(int32_t x, int32_t y) { m_screenPosition = TPoint(x, y); }
  const TPoint& GetScreenPosition() const { return m_screenPosition; }

  // Scroll clamped to the scroll area. A position less than one pixel before
  // the right (bottom) end snaps onto it; a visible size larger than the area
  // pins the position to the area's start. Drawing uses the position
  // truncated toward zero; the exact one keeps fractions of smooth scrolling.
  void SetScrollX(float position);
  void SetScrollY(float position);
  // Both positions, unclamped (shifting the scene around a screen shake).
  void SetScrollPosition(const TPoint& position);
  // Both exact positions as they were read, unclamped; the drawn position is
  // their truncation (undoing a shake keeps the fractions of smooth scrolling).
  void SetExactScrollPosition(double x, double y);
  const TPoint& GetScrollPosition() const { return m_scroll; }
  void GetExactScrollPosition(double& x, double& y) const {
    x = m_exactScrollX;
    y = m_exactScrollY;
  }

  void SetVisible(bool visible) { m_visible = visible; }
  bool IsVisible() const { return m_visible; }
  // Whether the mouse at the screen border scrolls this control.
  void SetBorderScrolling(bool enabled) { m_borderScrolling = enabled; }
  bool HasBorderScrolling() const { return m_borderScrolling; }

  TPoint ScreenToContent(const TPoint& screen) const {
    return TPoint(m_scroll.x + screen.x - m_screenPosition.x, m_scroll.y + screen.y - m_screenPosition.y);
  }

 private:
  bool m_visible = true;
  bool m_borderScrolling = false;
  double m_exactScrollX = 0.0;
  double m_exactScrollY = 0.0;
  TPoint m_scroll;
  TPoint m_screenPosition;
  int32_t m_contentWidth = 0;
  int32_t m_contentHeight = 0;
  TRect m_scrollArea;
  TSize m_visibleSize;
};

// The current paint control, or null.
TPaintControl* GetCurrentPaintControl();
