/*
 * Answers whether a key or virtual button is down by combining the two devices with the composing,
 * skip and second-mode flags and the ctrl-mode bit. The constructor makes an object the current
 * one, and the destructor hands that role back to the object before it. Until Create has run there
 * are no devices, so codes that depend on one read as up.
 */
#include "core/app/input_devices.h"

#include "platform/input_state.h"
#include "platform/message_record.h"

namespace {
CInputDevices* g_current = nullptr;
}

CInputDevices* GetInputDevices() { return g_current; }

CInputDevices::CInputDevices(platform::Clock* clock) : m_clock(clock), m_previous(g_current) {
  g_current = this;
}

CInputDevices::~CInputDevices() {
  // The list was given raw pointers, so both hooks must leave it before the members free the
  // devices.
  if (m_hooks) {
    if (m_mouse) m_hooks->Remove(m_mouse.get());
    if (m_keyboard) m_hooks->Remove(m_keyboard.get());
  }
  if (g_current == this) g_current = m_previous;
}

void CInputDevices::Create(platform::WindowHost* window, CWinHookList* hooks) {
  m_hooks = hooks;
  if (!m_mouse) {
    m_mouse = std::make_unique<CApiMouse>(m_clock);
    m_mouse->Create(window);
    if (hooks) hooks->Add(m_mouse.get());
  }
  if (!m_keyboard) {
    // Kept in a local until its Create succeeds: after a failure m_keyboard stays null, key codes
    // read as up, and a later call tries again.
    auto keyboard = std::make_unique<CDIKeyboard>(m_clock);
    if (keyboard->Create(window)) {
      m_keyboard = std::move(keyboard);
      if (hooks) hooks->Add(m_keyboard.get());
    }
  }
}

bool CInputDevices::IsButtonDown(uint32_t code, bool latched) {
  namespace dik = platform::dik;
  const bool blocked = m_composing;
  // Code 255 is no key code; it falls through to the switch below and reads as up.
  if (code <= 254) {
    if (blocked) {
      switch (code) {
        case dik::kEscape:
        case dik::kBack:
        case dik::kReturn:
        case dik::kNumpadEnter:
        case dik::kUp:
        case dik::kLeft:
        case dik::kRight:
        case dik::kDown:
          return false;
        default:
          break;
      }
    }
    return KeyDown(static_cast<uint8_t>(code));
  }
  switch (code) {
    case kDecide:
      // Without a keyboard this returns before the mouse is asked, so a left click counts as
      // decide only when both devices exist.
      if (blocked || !m_keyboard) return false;
      if (m_mouse && (latched ? m_mouse->GetLeftState() : m_mouse->IsLeftDown())) return true;
      return m_keyboard->WasKeyPressed(platform::VK_RETURN) || KeyDown(dik::kReturn) ||
             KeyDown(dik::kNumpadEnter);
    case kCancel:
      if (blocked || !m_keyboard) return false;
      if (m_mouse && (latched ? m_mouse->GetRightState() : m_mouse->IsRightDown())) return true;
      return m_keyboard->WasKeyPressed(platform::VK_ESCAPE) ||
             m_keyboard->WasKeyPressed(platform::VK_DELETE) || KeyDown(dik::kEscape) ||
             KeyDown(dik::kDelete);
    case kShift:
      return !blocked && (KeyDown(dik::kLShift) || KeyDown(dik::kRShift));
    case kControl:
      return !blocked && CtrlMode() && (KeyDown(dik::kLControl) || KeyDown(dik::kRControl));
    case kSecondMode:
      return CtrlMode() && m_second_mode;
    case kSkip:
      return CtrlMode() && m_skip;
    // Unlike kControl, this ignores the composing flag: in ctrl mode either flag or a held control
    // key is enough.
    case kFastForward:
      return CtrlMode() &&
             (m_skip || m_second_mode || KeyDown(dik::kLControl) || KeyDown(dik::kRControl));
    case kLeftButton:
      return m_mouse && (latched ? m_mouse->GetLeftState() : m_mouse->IsLeftDown());
    case kRightButton:
      return m_mouse && (latched ? m_mouse->GetRightState() : m_mouse->IsRightDown());
    case kMiddleButton:
      return m_mouse && m_mouse->IsMiddleDown();
    case kTouch:
      return m_mouse && (latched ? m_mouse->GetTouchState() : m_mouse->IsTouchDown());
    case kTouchMoved:
      return m_mouse && m_mouse->IsTouchMoved();
    default:
      return false;
  }
}
