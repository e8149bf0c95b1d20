// Module 18's window sub-functions on the real SDL window under a private X
// server: hide and show, full screen and back, minimise, each checked by the
// window's own flags. Outside CI the test skips when no X server can start;
// with CI=true it fails instead.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/app/display_switch.h"
#include "core/app/input_devices.h"
#include "core/app/main_window.h"
#include "core/base/system_info.h"
#include "platform/headless/manual_clock.h"
#include "platform/sdl/sdl_window_host.h"
#include "script/modules/register_modules.h"
#include "tests/script/vm_fixture.h"
#include "tests/support/ci_skip.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_display.h"
#include "tests/support/host_mode_switch.h"

// The system's D-Bus library keeps one buffer for the life of the process, which
// SDL cannot hand back; the leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

class WindowModuleOnSdl : public script::testing::VmFixture {
 protected:
  void SetUp() override {
    if (!m_server.start()) VUMA_SKIP_UNLESS_CI() << "no X server could be started (Xvfb missing?)";
    ::setenv("DISPLAY", m_server.display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    m_host = platform::sdl::SdlWindowHost::open(&error);
    ASSERT_NE(m_host, nullptr) << error;
    script::RegisterScriptModules(modules);
    m_temp.write("SystemInfo.json", R"({"System": {"GameTitle": "vuma window module"},
        "Screen": {"Size": {"width": 320, "height": 240},
                   "Window": {"width": 320, "height": 240}}})");
    CSystemInfo::Instance().LoadFromFolder(m_temp.path().string());
    m_view = std::make_unique<CVUMAWinView>(m_host.get(), &m_clock);
    // Without a display device the window host alone switches to full screen.
    m_host_switch = std::make_unique<test_support::HostModeSwitch>(m_host.get());
    m_view->SetModeSwitch(m_host_switch.get());
    m_input = std::make_unique<CInputDevices>(&m_clock);
    m_view->SetInputDevices(m_input.get());
    m_view->SetRequestWordSource([this] { return &m_request; });
    m_view->CreateMainWindow();
    Settle();
  }
  void TearDown() override {
    m_input.reset();
    if (m_view) m_view->Destroy();
    m_view.reset();
    m_host.reset();
    CSystemInfo::DestroyInstance();
  }

  uint32_t Flags() const { return SDL_GetWindowFlags(m_host->sdl_window()); }
  // Pumps the window's messages until `done` or the time is up.
  bool PumpUntil(const std::function<bool()>& done, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      m_view->PumpMessages();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  void Settle() {
    PumpUntil([] { return false; }, 200);
  }
  int32_t State() {
    RunSource("win.sc", "call 18 4\nend");
    const int32_t state = TopInt();
    stack().clear();
    return state;
  }
  void Call(const std::string& call) {
    RunSource("win.sc", call + "\nend");
    Settle();
  }

  test_support::VirtualDisplay m_server;
  test_support::TempFolder m_temp{"vuma-window-sdl"};
  platform::headless::ManualClock m_clock{0, true};
  std::unique_ptr<platform::sdl::SdlWindowHost> m_host;
  std::unique_ptr<test_support::HostModeSwitch> m_host_switch;
  std::unique_ptr<CVUMAWinView> m_view;
  std::unique_ptr<CInputDevices> m_input;
  uint32_t m_request = 0;
};

TEST_F(WindowModuleOnSdl, HideShowFullScreenAndBack) {
  ASSERT_TRUE(Flags() & SDL_WINDOW_SHOWN);
  EXPECT_EQ(State(), 0);

  Call("call 18 0 0");
  EXPECT_TRUE(PumpUntil([&] { return (Flags() & SDL_WINDOW_SHOWN) == 0; }));
  Call("call 18 0 1");
  EXPECT_TRUE(PumpUntil([&] { return (Flags() & SDL_WINDOW_SHOWN) != 0; }));

  Call("call 18 5 1");
  EXPECT_TRUE(PumpUntil([&] { return (Flags() & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }));
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(m_view->GetDisplay()->GetState(), CDisplay::kFullScreen);

  Call("call 18 5 0");
  EXPECT_TRUE(PumpUntil([&] { return (Flags() & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0; }));
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(m_view->GetDisplay()->GetState(), CDisplay::kWindow);
}

TEST_F(WindowModuleOnSdl, Minimise) {
  Call("call 18 5 2");
  EXPECT_EQ(m_view->GetDisplay()->GetState(), CDisplay::kMinimized);
  // Iconifying is the window manager's work; a bare X server has none, so the
  // flag only shows where one runs.
  if (!PumpUntil([&] { return (Flags() & SDL_WINDOW_MINIMIZED) != 0; }, 1000)) {
    std::printf("note: the X server has no window manager; minimise is asked but not shown\n");
    return;
  }
  EXPECT_EQ(State(), 2);
  Call("call 18 5 0");
  EXPECT_TRUE(PumpUntil([&] { return (Flags() & SDL_WINDOW_MINIMIZED) == 0; }));
}

}  // namespace
