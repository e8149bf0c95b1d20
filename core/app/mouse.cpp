/*
 * Turns window messages into state that can be polled: OnMessage records presses, releases, wheel
 * steps and finger points, and the getters work out clicks and gestures from those records when
 * asked. Presses take the window's mouse capture and releases give it back. Buttons and touch shut
 * each other out, so one press at a time is tracked. Create has to supply the window before
 * positions, capture or cursor changes can reach it.
 */
#include "core/app/mouse.h"

#include <cstdlib>

#include "core/app/vuma_win_app.h"
#include "platform/message_record.h"

using namespace platform;

namespace {

// Click states and taps count up to this many milliseconds after the release.
constexpr uint32_t kClickWindowMs = 999;
constexpr uint32_t kTapMaxMs = 1000;
constexpr uint32_t kFlickMaxMs = 150;
constexpr int32_t kFlickMinDistance = 100;
constexpr int32_t kMoveThreshold = 10;

CursorShape ShapeForHitTest(uint32_t hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
      return CursorShape::kSizeWE;
    case HTTOP:
    case HTBOTTOM:
      return CursorShape::kSizeNS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      return CursorShape::kSizeNWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return CursorShape::kSizeNESW;
    default:
      return CursorShape::kArrow;
  }
}

}  // namespace

bool CApiMouse::Create(WindowHost* window) {
  // Touch needs no registration here: the window host reports fingers always.
  m_window = window;
  return true;
}

int CApiMouse::OnMessage(CWindow*, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case WM_SETCURSOR: {
      // Cursor resources are not part of the game's files here, so the client area
      // shows the arrow whatever shape the script chose; the frame edges show the
      // sizing cursors.
      if (m_window)
        m_window->set_cursor_shape(ShapeForHitTest(lo_word(static_cast<uintptr_t>(lparam))));
      return 1;
    }
    case WM_LBUTTONDOWN:
      ButtonDown(kLeft);
      break;
    case WM_RBUTTONDOWN:
      ButtonDown(kRight);
      break;
    case WM_MBUTTONDOWN:
      ButtonDown(kMiddle);
      break;
    case WM_LBUTTONUP:
      ButtonUp(kLeft);
      break;
    case WM_RBUTTONUP:
      ButtonUp(kRight);
      break;
    case WM_MBUTTONUP:
      ButtonUp(kMiddle);
      break;
    case WM_MOUSEWHEEL: {
      const int32_t delta = wheel_delta(wparam);
      if (delta < 0) {
        --m_wheel;
      } else if (delta > 0) {
        // Counts messages, not distance: a delta of 240 adds one step, the same as 120. A zero
        // delta clears the count.
        ++m_wheel;
      } else {
        m_wheel = 0;
      }
      break;
    }
    case WM_TOUCH:
      OnTouch(wparam, lparam);
      break;
    default:
      break;
  }
  return 0;
}

// Touch counts as another press whichever button is excepted.
bool CApiMouse::AnyOtherDown(int except) const {
  for (int i = 0; i < 3; ++i) {
    if (i != except && m_buttons[i].down) return true;
  }
  return m_touch.down;
}

void CApiMouse::ButtonDown(int index) {
  // While left is held, a right press is dropped here and its release in ButtonUp, so the right
  // button cannot end the capture left still needs.
  if (AnyOtherDown(index)) return;
  if (m_window && m_window->mouse_captured()) return;
  if (m_window) m_window->capture_mouse(true);
  m_buttons[index].down = true;
}

void CApiMouse::ButtonUp(int index) {
  if (AnyOtherDown(index)) return;
  if (m_window) m_window->capture_mouse(false);
  Button& b = m_buttons[index];
  // Must run before down is cleared. A release whose press was not accepted copies false, so it
  // never reads as a click.
  b.released = b.down;
  b.release_time = Now();
  b.down = false;
}

void CApiMouse::OnTouch(uintptr_t flags, intptr_t lparam) {
  // The counterpart of AnyOtherDown's touch test: a finger is ignored while a button is held.
  if (m_buttons[kLeft].down || m_buttons[kRight].down || m_buttons[kMiddle].down) return;
  // Hundredths of client pixels, as the window host reports the first finger.
  const Point p{touch_x100(lparam) / 100, touch_y100(lparam) / 100};
  if (flags & TOUCHEVENTF_DOWN) {
    if (m_window) m_window->capture_mouse(true);
    m_touch.down_time = Now();
    m_touch.down = true;
    m_touch.start = p;
    m_touch.current = p;
  } else if (flags & TOUCHEVENTF_UP) {
    m_touch.current = p;
    if (m_window) m_window->capture_mouse(false);
    m_touch.released = m_touch.down;
    m_touch.release_time = Now();
    m_touch.down = false;
  } else if (flags & TOUCHEVENTF_MOVE) {
    m_touch.current = p;
    // 64-bit differences: a point may lie anywhere a 32-bit coordinate can.
    const int64_t dx = static_cast<int64_t>(p.x) - m_touch.start.x;
    const int64_t dy = static_cast<int64_t>(p.y) - m_touch.start.y;
    // Each axis is tested alone and the limit itself is still no move: (10, 10) stays a tap, (11,
    // 0) does not.
    if (std::llabs(dx) > kMoveThreshold || std::llabs(dy) > kMoveThreshold) {
      m_touch.moved = true;
      m_touch.released = false;  // no longer a tap
    }
  }
}

bool CApiMouse::ClickState(const Button& button) const {
  // Unsigned subtraction survives the clock's wrap: released at 0xFFFFFFF0 and asked at 0x10 gives
  // 32 ms.
  return button.released && static_cast<uint32_t>(Now() - button.release_time) <= kClickWindowMs;
}

void CApiMouse::ResetButtons() {
  for (Button& b : m_buttons) b.released = false;
  m_touch.released = false;
}

int CApiMouse::GetTouchGesture() const {
  const uint32_t duration = m_touch.release_time - m_touch.down_time;
  if (!m_touch.moved) return duration < kTapMaxMs ? kGestureTap : kGestureNone;
  const int64_t dx = static_cast<int64_t>(m_touch.current.x) - m_touch.start.x;
  const int64_t dy = static_cast<int64_t>(m_touch.current.y) - m_touch.start.y;
  const int64_t ax = std::llabs(dx);
  const int64_t ay = std::llabs(dy);
  // The longer axis must cover 100 pixels in under 150 ms. From (300, 200) to (180, 230) in 120
  // ms, dx is -120 and dy is 30, which is a flick left; at 150 ms it would be none.
  if (duration >= kFlickMaxMs || (ax > ay ? ax : ay) < kFlickMinDistance) return kGestureNone;
  if (ax > ay) return dx < 0 ? kGestureFlickLeft : kGestureFlickRight;
  // Equal distances on both axes land here and count as vertical.
  return dy < 0 ? kGestureFlickUp : kGestureFlickDown;
}

Point CApiMouse::GetPointerPosition() const {
  if (IsCursorShown()) return GetPosition();
  return m_touch.current;
}

Point CApiMouse::GetPosition() const { return m_window ? m_window->input().pointer() : Point{}; }

void CApiMouse::SetPosition(Point client) {
  if (!m_window) return;
  // The engine's own pointer moves first, so the next hit test reads the new
  // point also where the window system refuses the warp.
  m_window->input().set_pointer(client);
  m_window->warp_pointer(client);
}

bool CApiMouse::IsCursorShown() const {
  return m_window ? m_window->cursor_shown() : m_cursor_shown;
}

void CApiMouse::ShowCursor(bool show) {
  // Returns early only when the stored flag and the window both agree with the request, so a
  // window that has drifted from the flag is still corrected.
  if (show == m_cursor_shown && (!m_window || m_window->cursor_shown() == show)) return;
  if (m_window) m_window->show_cursor(show);
  m_cursor_shown = show;
  if (CVUMAWinApp* app = GetApp()) app->SetCursorShown(show);
}

void CApiMouse::SetCursorShape(int32_t id) {
  // The id is kept only for GetCursorShape to report; the window gets the arrow.
  m_cursor_shape = id;
  if (m_window) m_window->set_cursor_shape(CursorShape::kArrow);
}

void CApiMouse::ClearPosition() {
  // The same value as before the first touch. The start point and the down and released flags stay
  // as they are.
  m_touch.current = Point{-1, -1};
  m_touch.moved = false;
}
