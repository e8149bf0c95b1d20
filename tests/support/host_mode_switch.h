#pragma once
// The main window's full-screen switch for tests of the shell, which run
// without a display device: the window host alone goes full screen over its
// monitor. (The engine connects the display device's switch instead.)
#include "core/app/display_switch.h"
#include "platform/window_host.h"

namespace test_support {

class HostModeSwitch final : public IDisplayModeSwitch {
 public:
  explicit HostModeSwitch(platform::WindowHost* window) : m_window(window) {}
  ModeSwitchResult SwitchDisplayMode(bool full_screen) override {
    if (m_window == nullptr) return ModeSwitchResult::kFailed;
    return m_window->set_fullscreen(full_screen) ? ModeSwitchResult::kSwitched
                                                 : ModeSwitchResult::kFailed;
  }

 private:
  platform::WindowHost* m_window;
};

}  // namespace test_support
