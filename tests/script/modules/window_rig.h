#pragma once
// A main window for the window and input module tests: the headless fake
// window with the game's view and input devices, a current application whose
// display is the counting stand-in, settings from a temporary folder, and a VM
// on the fake script host with every module registered.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/app/input_devices.h"
#include "core/app/main_window.h"
#include "core/app/vuma_win_app.h"
#include "core/base/system_info.h"
#include "platform/headless/fake_window.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"
#include "script/modules/register_modules.h"
#include "tests/script/vm_fixture.h"
#include "tests/support/fake_display.h"
#include "tests/support/temp_folder.h"
#include "tests/support/host_mode_switch.h"

namespace script::testing {

class WindowRig : public VmFixture {
 protected:
  WindowRig() {
    RegisterScriptModules(modules);
    UseDisplay(&display);
    view.SetInputDevices(&input);
    view.SetModeSwitch(&host_switch);
    view.SetRequestWordSource([this] { return &request; });
    input.SetFlagWordSource([this] { return host.variables.flag_word; });
  }
  ~WindowRig() override { CSystemInfo::DestroyInstance(); }

  // Loads settings with a 640 x 480 logical screen and makes the main window
  // (`extra_screen` adds members to "Screen").
  void CreateWindow(int width = 640, int height = 480, const std::string& extra_screen = "") {
    temp.write("SystemInfo.json",
               R"({"System": {"GameTitle": "T"}, "Screen": {"Size": {"width": 640, "height": 480},
                   "Window": {"width": )" +
                   std::to_string(width) + R"(, "height": )" + std::to_string(height) + "}" +
                   extra_screen + "}}");
    CSystemInfo::Instance().LoadFromFolder(temp.path().string());
    view.CreateMainWindow();  // also makes the input devices for the window
  }
  // A new current application with `device` as its display.
  void UseDisplay(IFrameDisplay* device) {
    app.reset();
    AppEnvironment env;
    env.clock = &clock;
    env.message_box = &box;
    env.window = &view;
    env.display = device;
    app = std::make_unique<CVUMAWinApp>(env);
  }
  void Run(const std::string& body) { RunSource("win.sc", body + "\nend"); }
  void PumpAll() {
    for (int i = 0; i < 20 && window.has_pending(); ++i) view.PumpMessages();
  }
  void Key(platform::WindowEvent::Kind kind, uint8_t code) {
    platform::WindowEvent e = platform::window_event(kind);
    e.dik = code;
    window.inject(e);
  }

  test_support::TempFolder temp{"vuma-window-module"};
  platform::headless::ManualClock clock{0, true};
  platform::headless::ScriptedMessageBox box;
  platform::headless::FakeWindow window;
  CVUMAWinView view{&window, &clock};
  // Without a display device the window host alone switches to full screen.
  test_support::HostModeSwitch host_switch{&window};
  CInputDevices input{&clock};
  test_support::FakeDisplay display;
  std::unique_ptr<CVUMAWinApp> app;
  uint32_t request = 0;
};

}  // namespace script::testing
