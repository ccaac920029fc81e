// Translating window events into the game's input: mouse positions in game pixels, buttons and clicks per frame, keys
// and focus.
#include "app/input_translator.h"

#include "app/master_control.h"

#include <algorithm>

namespace {

// Clamps value into 0 .. size - 1 (0 for an empty size); true when it moved.
bool Clamp(int32_t& value, int32_t size) {
  // The inner max keeps the upper bound at 0 or above, since std::clamp needs its low bound not to
  // exceed its high one. A size of 640 allows 0 to 639, so 700 becomes 639.
  const int32_t clamped = std::clamp(value, 0, std::max(size - 1, 0));
  const bool moved = clamped != value;
  value = clamped;
  return moved;
}

// value / size x gameSize in floating point, truncated toward zero.
int32_t Scale(int32_t value, int32_t size, int32_t gameSize) {
  if (size <= 0) {
    return 0;
  }
  // A value below size stays below gameSize: 639 of 640 in a game 320 wide gives 319.5, cut to
  // 319. Multiplying in double also avoids an integer overflow.
  return int32_t(double(value) / double(size) * double(gameSize));
}

}  // namespace

void TInputTranslator::SetGeometry(const TRect& viewport, const TSize& gameSize) {
  m_viewport = viewport;
  m_gameSize = gameSize;
}

TPoint TInputTranslator::MapToGame(int32_t windowX, int32_t windowY, bool& clamped, TPoint& windowInside) const {
  int32_t x = int32_t(int64_t(windowX) - m_viewport.x);
  int32_t y = int32_t(int64_t(windowY) - m_viewport.y);
  const bool movedX = Clamp(x, m_viewport.width);
  const bool movedY = Clamp(y, m_viewport.height);
  clamped = movedX || movedY;
  // The clamped point goes back to window coordinates for the pointer warp. With a viewport at x
  // 100, a window x of 90 gives -10, is clamped to 0 and comes back as 100.
  windowInside = TPoint(x + m_viewport.x, y + m_viewport.y);
  return TPoint(Scale(x, m_viewport.width, m_gameSize.width), Scale(y, m_viewport.height, m_gameSize.height));
}

void TInputTranslator::HandleEvent(const TInputEvent& event, TInputTarget& target) {
  switch (event.type) {
    case TInputEvent::kAppState:
      // The state is a bit mask, so one event can change both flags and each bit is tested on its
      // own.
      if ((event.state & TInputEvent::kAppActive) != 0) {
        m_active = event.gained;
      }
      if ((event.state & TInputEvent::kInputFocus) != 0) {
        m_inputFocus = event.gained;
        target.SetPaused(!m_inputFocus);
      }
      break;
    case TInputEvent::kKeyDown:
      target.HandleKey(event.character, event.key, event.modifiers);
      break;
    case TInputEvent::kKeyUp: {
      int32_t character = event.character;
      if (event.key == TInputEvent::kKeypadPlus) {
        // Only the release replaces the character of these two keypad keys; the key press above
        // passes it on as it came.
        character = '+';
      } else if (event.key == TInputEvent::kKeypadMinus) {
        character = '-';
      }
      target.HandleKeyRelease(character, event.key, event.modifiers);
      break;
    }
    case TInputEvent::kMotion: {
      bool clamped = false;
      TPoint inside;
      m_mousePosition = MapToGame(event.x, event.y, clamped, inside);
      if (clamped) {
        target.WarpMouse(inside);
      }
      break;
    }
    case TInputEvent::kButtonDown:
      OnButtonDown(event.button);
      break;
    case TInputEvent::kButtonUp:
      OnButtonUp(event.button);
      break;
    case TInputEvent::kQuit:
      m_running = false;
      break;
    default:
      break;
  }
}

void TInputTranslator::OnButtonDown(int32_t button) {
  switch (button) {
    case 1:
      m_leftHeld = true;
      // Both the holding event of DeliverMouseEvents and the choice between click and hold in
      // OnButtonUp measure from this press.
      m_holdWatch.Restart();
      m_pendingCode = eEvtMouseLeftButtonDown;
      break;
    case 2:
      m_pendingCode = eEvtMouseMiddleButtonDown;
      break;
    case 3:
      m_pendingCode = eEvtMouseRightButtonDown;
      break;
    default:
      // The wheel reports on release only.
      break;
  }
}

void TInputTranslator::OnButtonUp(int32_t button) {
  switch (button) {
    case 1:
      m_leftHeld = false;
      if (m_holdWatch.GetElapsed() >= m_holdTime) {
        // A hold release is no click: it neither ends nor starts a double click.
        m_pendingCode = eEvtMouseLeftButtonHold;
      } else {
        // The watch restarts at each click release, so three releases 300 ms apart give one single
        // and two double clicks.
        const bool doubleClick = m_clickReleased && m_doubleClickWatch.GetElapsed() < kDoubleClickMs;
        m_pendingCode = doubleClick ? eEvtMouseLeftButtonDoubleClick : eEvtMouseLeftButtonUp;
        m_doubleClickWatch.Restart();
        m_clickReleased = true;
      }
      break;
    case 2:
      m_pendingCode = eEvtMouseMiddleButtonUp;
      break;
    case 3:
      m_pendingCode = eEvtMouseRightButtonUp;
      break;
    case 4:
      m_pendingCode = eEvtMouseWheelUp;
      break;
    case 5:
      m_pendingCode = eEvtMouseWheelDown;
      break;
    default:
      break;
  }
}

void TInputTranslator::DeliverMouseEvents(TInputTarget& target) {
  target.HandleMouseEvent(eEvtMouseMove, m_mousePosition);
  if (m_leftHeld && m_holdWatch.GetElapsed() >= m_holdTime) {
    // Clearing the flag reports the holding once per press. The later release still becomes a
    // hold, because OnButtonUp asks the watch and not this flag.
    m_leftHeld = false;
    target.HandleMouseEvent(eEvtMouseLeftButtonHolding, m_mousePosition);
  }
  const int32_t code = m_pendingCode;
  m_pendingCode = 0;
  // The discard request is taken before the code is tested, so it is used up even in a frame
  // without a click. A request made by the move or holding handler above still drops this frame's
  // click.
  if (!target.TakeDiscardMouseEvent() && code != 0) {
    target.HandleMouseEvent(code, m_mousePosition);
  }
}
