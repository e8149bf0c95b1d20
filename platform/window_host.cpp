#include "platform/window_host.h"

namespace platform {

bool WindowHost::pop_queued(MessageRecord& out) {
  if (m_queue.empty()) return false;
  out = m_queue.front();
  m_queue.pop_front();
  return true;
}

uintptr_t WindowHost::mouse_flags() const {
  uintptr_t flags = m_input.button_flags();
  if (m_input.shift_down()) flags |= MK_SHIFT;
  if (m_input.control_down()) flags |= MK_CONTROL;
  return flags;
}

void WindowHost::key(const WindowEvent& event, bool down) {
  // Keys pressed or released while Alt is held, Alt itself and F10 are system keys;
  // they feed the accelerators and never reach the game as ordinary keys.
  const bool alt_before = m_input.alt_down();
  m_input.set_key(event.dik, down);
  uint32_t vk = dik_to_vk(event.dik);
  if (vk == 0) return;
  // While the IME composes it takes the keys pressed: the live state still shows
  // them, but the message names no key the game would act on.
  if (down && m_ime.composing()) vk = VK_PROCESSKEY;
  const bool alt = down ? m_input.alt_down() : alt_before;
  const bool system = alt || event.dik == dik::kF10;
  intptr_t lparam = 1 | (static_cast<intptr_t>(event.dik & 0x7F) << 16);
  if (event.dik & 0x80) lparam |= intptr_t{1} << 24;
  if (alt) lparam |= kKeyAltDown;
  if (!down) lparam |= kKeyWasDown | kKeyReleasing;
  if (down && event.repeat) lparam |= kKeyWasDown;
  uint32_t message = down ? WM_KEYDOWN : WM_KEYUP;
  if (system) message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
  push(message, vk, lparam);
}

void WindowHost::mouse_button(const WindowEvent& event, bool down) {
  static constexpr uint32_t kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr uint32_t kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static constexpr uint32_t kFlag[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
  const auto index = static_cast<size_t>(event.button);
  m_input.set_pointer({event.x, event.y});
  uint32_t flags = m_input.button_flags();
  flags = down ? (flags | kFlag[index]) : (flags & ~kFlag[index]);
  m_input.set_button_flags(flags);
  push(down ? kDown[index] : kUp[index], mouse_flags(), make_point_lparam(event.x, event.y));
}

void WindowHost::translate(const WindowEvent& event) {
  using Kind = WindowEvent::Kind;
  switch (event.kind) {
    case Kind::kKeyDown:
      key(event, true);
      break;
    case Kind::kKeyUp:
      key(event, false);
      break;
    case Kind::kMouseMove:
      m_input.set_pointer({event.x, event.y});
      push(WM_MOUSEMOVE, mouse_flags(), make_point_lparam(event.x, event.y));
      break;
    case Kind::kMouseDown:
      mouse_button(event, true);
      break;
    case Kind::kMouseUp:
      mouse_button(event, false);
      break;
    case Kind::kMouseWheel: {
      const Point p = m_input.pointer();
      const int64_t delta = static_cast<int64_t>(event.wheel) * WHEEL_DELTA;
      // The delta travels as a signed 16-bit word; a fast spin is clamped, not wrapped.
      const int32_t clamped = static_cast<int32_t>(delta > 32767    ? 32767
                                                   : delta < -32768 ? -32768
                                                                    : delta);
      push(WM_MOUSEWHEEL,
           make_wparam(static_cast<uint32_t>(mouse_flags()), static_cast<uint32_t>(clamped)),
           make_point_lparam(p.x, p.y));
      break;
    }
    case Kind::kTouchDown:
    case Kind::kTouchMove:
    case Kind::kTouchUp: {
      const uint32_t flags = event.kind == Kind::kTouchDown ? TOUCHEVENTF_DOWN
                             : event.kind == Kind::kTouchUp ? TOUCHEVENTF_UP
                                                            : TOUCHEVENTF_MOVE;
      const auto x100 = static_cast<int32_t>(static_cast<int64_t>(event.x) * 100);
      const auto y100 = static_cast<int32_t>(static_cast<int64_t>(event.y) * 100);
      push(WM_TOUCH, flags, make_touch_lparam(x100, y100));
      break;
    }
    case Kind::kTextEditing:
      if (event.text.empty()) {
        if (!m_ime.composing()) break;
        // The composition was cancelled (or is about to be committed): end it empty.
        m_ime.set_composition({}, 0);
        m_ime.set_result({});
        push(WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS);
        m_ime.set_composing(false);
        push(WM_IME_ENDCOMPOSITION, 0, 0);
        break;
      }
      if (!m_ime.composing()) {
        m_ime.set_composing(true);
        m_ime.set_result({});
        push(WM_IME_STARTCOMPOSITION, 0, 0);
      }
      m_ime.set_composition(event.text, event.cursor, event.length);
      push(WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS);
      break;
    case Kind::kTextInput:
      // Finished text arrives as a whole composition, so the engine has one road for
      // typed and composed text alike.
      if (!m_ime.composing()) push(WM_IME_STARTCOMPOSITION, 0, 0);
      m_ime.set_composing(false);
      m_ime.set_composition({}, 0);
      m_ime.set_result(event.text);
      push(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
      push(WM_IME_ENDCOMPOSITION, 0, 0);
      break;
    case Kind::kFocusGained:
      push(WM_ACTIVATE, WA_ACTIVE, 0);
      break;
    case Kind::kFocusLost:
      push(WM_ACTIVATE, WA_INACTIVE, 0);
      break;
    case Kind::kMouseEnter:
      push(WM_SETCURSOR, 0, static_cast<intptr_t>(make_wparam(HTCLIENT, WM_MOUSEMOVE)));
      break;
    case Kind::kMinimized:
      m_minimized_reported = true;
      push(WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case Kind::kMaximized:
      m_minimized_reported = false;
      push(WM_SIZE, SIZE_MAXIMIZED, make_point_lparam(event.width, event.height));
      break;
    case Kind::kRestored:
      // Bringing a minimised window back (its taskbar button, the window
      // manager's menu) is the player's restore command, and the display state
      // leaves "minimised" on that command; the size message that follows only
      // reports the new size. A restore of a window that was not minimised
      // (leaving full screen) is a size change alone.
      if (m_minimized_reported) push(WM_SYSCOMMAND, SC_RESTORE, 0);
      m_minimized_reported = false;
      push(WM_SIZE, SIZE_RESTORED, make_point_lparam(event.width, event.height));
      break;
    case Kind::kExposed:
      push(WM_PAINT, 0, 0);
      break;
    case Kind::kCloseRequested:
      push(WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case Kind::kCommand:
      push(WM_COMMAND, make_wparam(event.command, 0), 0);
      break;
  }
}

}  // namespace platform
