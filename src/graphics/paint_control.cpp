// The paint control's size, scroll area and scroll position, and the current control.
#include "graphics/paint_control.h"

namespace {

// Keeps one pointer to the current control and the scroll state of each control. The scroll
// position is held twice, as an exact double and as the whole pixels used for drawing, and each
// setter updates both. SetScrollX and SetScrollY clamp against the scroll area and the visible
// size, so both must be set beforehand.
TPaintControl* g_currentPaintControl = nullptr;

// Clamps one scroll coordinate. The end test comes first, so an area smaller
// than the visible size leaves the position at the area's start.
double ClampScroll(double position, int32_t areaStart, int32_t areaLength, int32_t visibleLength) {
  const int64_t areaEnd = int64_t(areaStart) + areaLength;
  // For an area of 1000 and a visible length of 800, 250 becomes 200 and so does 199.5, while 199
  // stays.
  if (position + visibleLength > double(areaEnd - 1)) {
    position = double(areaEnd - visibleLength);
  }
  if (position < areaStart) {
    position = areaStart;
  }
  return position;
}

}  // namespace

TPaintControl::~TPaintControl() {
  // Without this the global would dangle; the test keeps the destruction of another control from
  // clearing it.
  if (g_currentPaintControl == this) {
    g_currentPaintControl = nullptr;
  }
}

void TPaintControl::MakeCurrent() { g_currentPaintControl = this; }

void TPaintControl::Reset(int32_t width, int32_t height) {
  m_contentWidth = width;
  m_contentHeight = height;
  m_scrollArea = TRect(0, 0, width, height);
  m_visibleSize = TSize(width, height);
  // The visible size equals the area here, so 0 is also where ClampScroll would put any position.
  m_exactScrollX = 0.0;
  m_exactScrollY = 0.0;
  m_scroll = TPoint();
  m_screenPosition = TPoint();
}

void TPaintControl::SetContentSize(int32_t width, int32_t height) {
  m_contentWidth = width;
  m_contentHeight = height;
  m_scrollArea = TRect(0, 0, width, height);
}

void TPaintControl::SetScrollArea(const TRect& area, int32_t contentWidth, int32_t contentHeight) {
  m_contentWidth = contentWidth;
  m_contentHeight = contentHeight;
  // Taken from the x passed in, before any fallback: with content 1000 wide, x -10 and width 500
  // give a right edge of 489, so x becomes 0 and the width stays 500.
  const int64_t right = int64_t(area.x) + area.width - 1;
  const int64_t bottom = int64_t(area.y) + area.height - 1;
  m_scrollArea.x = area.x >= 0 && area.x <= contentWidth ? area.x : 0;
  m_scrollArea.width = right >= 0 && right <= contentWidth ? area.width : contentWidth;
  m_scrollArea.y = area.y >= 0 && area.y <= contentHeight ? area.y : 0;
  m_scrollArea.height = bottom >= 0 && bottom <= contentHeight ? area.height : contentHeight;
  // Has to follow the assignments above, because the setters clamp against m_scrollArea.
  SetScrollX(float(m_exactScrollX));
  SetScrollY(float(m_exactScrollY));
}

void TPaintControl::SetScrollX(float position) {
  m_exactScrollX = ClampScroll(position, m_scrollArea.x, m_scrollArea.width, m_visibleSize.width);
  m_scroll.x = int32_t(m_exactScrollX);
}

void TPaintControl::SetScrollY(float position) {
  m_exactScrollY = ClampScroll(position, m_scrollArea.y, m_scrollArea.height, m_visibleSize.height);
  m_scroll.y = int32_t(m_exactScrollY);
}

void TPaintControl::SetScrollPosition(const TPoint& position) {
  m_scroll = position;
  m_exactScrollX = position.x;
  m_exactScrollY = position.y;
}

void TPaintControl::SetExactScrollPosition(double x, double y) {
  m_exactScrollX = x;
  m_exactScrollY = y;
  m_scroll = TPoint(int32_t(x), int32_t(y));
}

TPaintControl* GetCurrentPaintControl() { return g_currentPaintControl; }
