#include "core/app/display_switch.h"

#include "core/app/keyboard.h"
#include "platform/message_record.h"
#include "platform/window_host.h"

using namespace platform;

namespace {
constexpr uint32_t kModeChangeSettleMs = 1000;
constexpr int kPumpLimit = 1000;
}  // namespace

void CDisplay::CheckAltRelease() {
  if (IKeyboard* keyboard = m_owner->GetKeyboard()) keyboard->CheckAltRelease();
}

void CDisplay::Acquire() {
  if (IKeyboard* keyboard = m_owner->GetKeyboard()) keyboard->Acquire();
}

int CDisplay::OnMessage(CWindow*, uint32_t message, uintptr_t wparam, intptr_t) {
  if (message == WM_SIZE) {
    switch (wparam) {
      case SIZE_MINIMIZED:
        Minimize();
        return 1;
      case SIZE_MAXIMIZED:
        if (!m_busy) SetFullScreen();
        return 1;
      case SIZE_RESTORED:
        // A window that comes back from a minimise goes back to the state it
        // had before, also when no restore command came first: a minimised
        // state that outlived its window would leave the minimise command dead
        // and the window-size command greyed.
        if (m_from_full_screen || m_state == kMinimized) RestorePath();
        return 1;
      default:
        return 0;
    }
  }
  if (message == WM_SYSCOMMAND) {
    switch (wparam & 0xFFF0) {
      case SC_MINIMIZE:
        Minimize();
        return 1;
      case SC_MAXIMIZE:
        if (!m_busy) SetFullScreen();
        return 1;
      case SC_RESTORE:
        RestorePath();
        return 1;
      default:
        return 0;
    }
  }
  return 0;
}

void CDisplay::RestorePath() {
  if (m_busy) return;
  if (m_from_full_screen || m_state == kFullScreen) {
    SetWindowMode();
    SetFullScreen();
  } else if (m_state != kWindow) {
    SetWindowMode();
  }
}

void CDisplay::Minimize() {
  if (m_busy) return;
  m_owner->EndMenuMode();
  if (m_state != kMinimized) {
    if (m_state == kFullScreen) {
      SetWindowMode();
      m_from_full_screen = true;
    }
    m_state = kMinimized;
    m_owner->GetHost().minimize();
  }
  CheckAltRelease();
}

void CDisplay::SetFullScreen() {
  m_owner->EndMenuMode();
  if (m_state == kFullScreen) return;
  CheckAltRelease();
  if (m_state == kMinimized) {
    Restore(true);
    // Coming back from a minimise that started in full screen ends in full screen.
    if (m_state == kFullScreen) return;
  }
  BusyScope busy(*this);
  const int previous_state = m_state;
  const bool previous_from_full = m_from_full_screen;
  m_state = kFullScreen;
  m_from_full_screen = false;
  const ModeSwitchResult result = m_owner->GetModeSwitch().SwitchDisplayMode(true);
  if (result == ModeSwitchResult::kFailed) {
    // The screen did not change, so neither does the state (nor the menu's check).
    m_state = previous_state;
    m_from_full_screen = previous_from_full;
    return;
  }
  if (result == ModeSwitchResult::kModeChanged) {
    m_owner->Wait(kModeChangeSettleMs);
    m_owner->GetHost().maximize();
    m_owner->PumpWaiting(kPumpLimit);
  } else {
    m_owner->GetHost().maximize();
  }
  m_owner->StoreFullScreen(true);
  Acquire();
}

void CDisplay::SetWindowMode() {
  m_owner->EndMenuMode();
  CheckAltRelease();
  BusyScope busy(*this);
  if (m_owner->GetModeSwitch().SwitchDisplayMode(false) == ModeSwitchResult::kFailed) return;
  m_owner->GetHost().restore();
  m_state = kWindow;
  m_owner->PumpWaiting(kPumpLimit);
  m_owner->StoreFullScreen(false);
  Acquire();
}

void CDisplay::Restore(bool to_window) {
  if (m_busy) return;
  if (m_state == kMinimized && m_from_full_screen) {
    SetWindowMode();
    SetFullScreen();
  } else if (m_state == kFullScreen && !to_window) {
    SetWindowMode();
    SetFullScreen();
  } else if (m_state == kFullScreen) {
    SetWindowMode();
  } else if (m_state == kMinimized) {
    SetWindowMode();
  }
}
