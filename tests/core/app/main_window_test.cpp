// The main window over the headless fake window: creation and centring, the
// display-state machine (window, full screen, minimised), the pump and the
// window's own messages.
#include "core/app/main_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "core/app/display_switch.h"
#include "core/app/input_devices.h"
#include "core/app/main_window_headless.h"
#include "core/app/vuma_win_app.h"
#include "core/base/exceptions.h"
#include "core/base/system_info.h"
#include "platform/headless/fake_window.h"
#include "platform/headless/manual_clock.h"
#include "platform/message_record.h"
#include "tests/support/temp_folder.h"
#include "tests/support/host_mode_switch.h"

namespace {

using namespace platform;
using platform::headless::FakeWindow;
using Kind = WindowEvent::Kind;

// Builds the settings with a fixed logical screen of 1280 x 720. Just the window size and the
// full-screen flag vary, so 640 x 360 gives a window at half scale.
std::string Settings(int window_w, int window_h, bool full_screen) {
  return R"({
    "System": { "GameTitle": "テスト", "Version": "1.0", "MakerLabel": "Maker" },
    "Screen": { "Size": { "width": 1280, "height": 720 },
                "Window": { "width": )" +
         std::to_string(window_w) + R"(, "height": )" + std::to_string(window_h) + R"( },
                "FullScreen": )" +
         (full_screen ? "true" : "false") + R"( }
  })";
}

// One window with its view and input devices; the input devices go first at the
// end, while the view's hook list they leave still exists.
// Without a display device the window host alone switches to full screen.
struct Rig {
  // The view keeps a pointer to host_switch, a member of this object, so a Rig must stay where it
  // was built. The fixture holds it by unique_ptr for its whole life.
  explicit Rig(Clock* clock) : view(&window, clock), input(clock) { view.SetModeSwitch(&host_switch); }
  FakeWindow window;
  test_support::HostModeSwitch host_switch{&window};
  CVUMAWinView view;
  CInputDevices input;
};

// SetUp wires a view to a fake desktop but creates no window, so a test can still change the
// monitors or make creation fail before it calls Create.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig = std::make_unique<Rig>(&clock);
    // A case table tears down and sets up again, so each pass gets a fresh folder.
    temp.emplace("vuma_main_window");
    folder = temp->path();
    rig->window.set_monitors({Monitor{Rect{0, 0, 1920, 1080}, 32}});
    // Frame widths as left, top, right and bottom: a title bar of 30 px and 1 px on the other
    // sides. The expected rectangles below follow from these.
    rig->window.set_frame({1, 30, 1, 1});
    rig->view.SetInputDevices(&rig->input);
    // The view gets a pointer to the request word because it writes its quit request there, while
    // the flag word is handed over as a value read at each call.
    rig->view.SetRequestWordSource([this] { return &request; });
    rig->view.SetFlagWordSource([this] { return flag_word; });
    rig->view.SetRedrawCallback([this] { ++redraws; });
  }
  void TearDown() override {
    // The view writes the full-screen setting, so it goes before the settings object. Destroying
    // that singleton keeps one test's settings out of the next.
    rig.reset();
    CSystemInfo::DestroyInstance();
    temp.reset();
  }
  // The settings must be loaded before the window is created, since its size and title come from
  // them.
  void Create(int w = 1280, int h = 720, bool full_screen = false) {
    temp->write("SystemInfo.json", Settings(w, h, full_screen));
    CSystemInfo::Instance().LoadFromFolder(folder.string());
    rig->view.CreateMainWindow();
  }
  // The ids used here are 40003 to minimise, 40004 for full screen, 40005 for window mode and
  // 40009 to toggle. The command is posted, so it takes effect in the pump as a menu command
  // would.
  void Command(uint16_t id) {
    rig->view.PostMessage(WM_COMMAND, make_wparam(id, 0));
    PumpAll();
  }
  // One PumpMessages call may leave messages behind, as a paint ends it early, so this goes on
  // until the queue is empty. The limit of 20 keeps a window that goes on posting to itself from
  // hanging the test.
  void PumpAll() {
    for (int i = 0; i < 20 && rig->window.has_pending(); ++i) rig->view.PumpMessages();
  }
  void Key(Kind kind, uint8_t code) {
    WindowEvent e = window_event(kind);
    e.dik = code;
    rig->window.inject(e);
  }
  int State() { return rig->view.GetDisplay()->GetState(); }
  // Reads the stored setting, not the window. A missing node counts as false.
  bool FullScreenSetting() {
    IProfileJson* node = CSystemInfo::Instance().GetValueByPath("Screen:FullScreen");
    return node && node->GetBool();
  }

  std::optional<test_support::TempFolder> temp;
  std::filesystem::path folder;
  platform::headless::ManualClock clock{0, true};
  std::unique_ptr<Rig> rig;
  uint32_t request = 0;
  uint32_t flag_word = 7;
  int redraws = 0;
};

TEST_F(MainWindowTest, CreatesCentredOnTheDesktop) {
  Create();
  EXPECT_EQ(GetView(), &rig->view);
  EXPECT_EQ(rig->window.title(), "テスト");
  EXPECT_TRUE(rig->window.is_visible());
  // Outer 1282 x 751 centred on 1920 x 1080; the client lies inside the frame.
  EXPECT_EQ(rig->window.client_rect(), (Rect{320, 194, 1600, 914}));
  // (1920 - 1282) / 2 gives left 319 and (1080 - 751) / 2 gives top 164, rounded down from 164.5.
  // The client starts 1 px further right and 30 px further down, at 320,194.
  EXPECT_EQ(rig->view.GetWindowRect(), (Rect{319, 164, 1601, 915}));
  EXPECT_EQ(State(), CDisplay::kWindow);
  // The input devices joined the hook list: a click reaches the mouse.
  rig->view.SendMessage(WM_LBUTTONDOWN);
  EXPECT_TRUE(rig->input.GetMouse()->IsLeftDown());
}

// The outer height is 1080 + 31 = 1111, more than the screen, and centring would put the top at
// -15 with the title bar partly out of reach. The top is held at 0 instead, so the client starts
// at 30; the left side is centred as usual.
TEST_F(MainWindowTest, WindowAsTallAsTheScreenStartsAtItsTop) {
  Create(1280, 1080);
  EXPECT_EQ(rig->window.client_rect().top, 30);
  EXPECT_EQ(rig->window.client_rect().left, 320);
}

TEST_F(MainWindowTest, RefusesADesktopBelowTrueColour) {
  // Replaces the 32-bit monitor from SetUp. The colour depth is checked during creation, so this
  // has to come first.
  rig->window.set_monitors({Monitor{Rect{0, 0, 1920, 1080}, 16}});
  try {
    Create();
    FAIL() << "no error";
  } catch (const CExecException& e) {
    EXPECT_EQ(e.str(), "Display Setting Full Color or True Color");
  }
}

TEST_F(MainWindowTest, RefusedWindowIsAnError) {
  rig->window.fail_create(true);
  try {
    Create();
    FAIL() << "no error";
  } catch (const CExecException& e) {
    EXPECT_EQ(e.str(), "ウィンドウの作成に失敗しました");
  }
}

// Creation itself ends in window mode even with the setting on; the switch waits in the queue
// until messages are pumped.
TEST_F(MainWindowTest, FullScreenSettingSwitchesAtTheFirstPump) {
  Create(1280, 720, true);
  EXPECT_EQ(State(), CDisplay::kWindow);
  PumpAll();
  EXPECT_EQ(State(), CDisplay::kFullScreen);
  EXPECT_TRUE(rig->window.is_fullscreen());
}

// After every row the display state, the window and the stored setting must agree. Some steps go
// through the view as messages or commands, others act on the fake window as the window system
// would, and both ways must end in the same states.
TEST_F(MainWindowTest, DisplayStateMachine) {
  struct Step {
    enum What {
      kCommand,
      kSystemMinimize,
      kSystemRestore,
      kSystemMaximize,
      kSysCommand,
      kSizeRestored,  // the size message alone, with no restore command before it
    } what;
    uint32_t value;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int state;
    // Also false while minimised from full screen: 40004 then 40003 leaves window and setting at
    // false, yet a restore returns to full screen. The state to go back to is therefore remembered
    // apart from the setting.
    bool full_screen;  // the window is full screen and the setting says so
    bool minimized;
  } cases[] = {
      {"full screen", {{Step::kCommand, 40004}}, CDisplay::kFullScreen, true, false},
      {"toggle twice",
       {{Step::kCommand, 40009}, {Step::kCommand, 40009}},
       CDisplay::kWindow,
       false,
       false},
      {"window command leaves full screen",
       {{Step::kCommand, 40004}, {Step::kCommand, 40005}},
       CDisplay::kWindow,
       false,
       false},
      {"minimise from window and back",
       {{Step::kCommand, 40003}, {Step::kCommand, 40005}},
       CDisplay::kWindow,
       false,
       false},
      {"minimise from full screen",
       {{Step::kCommand, 40004}, {Step::kCommand, 40003}},
       CDisplay::kMinimized,
       false,
       true},
      {"restore after a minimise from full screen returns to full screen",
       {{Step::kCommand, 40004}, {Step::kCommand, 40003}, {Step::kSystemRestore, 0}},
       CDisplay::kFullScreen,
       true,
       false},
      {"system restore command after a minimise from full screen",
       {{Step::kCommand, 40009}, {Step::kSysCommand, SC_MINIMIZE}, {Step::kSysCommand, SC_RESTORE}},
       CDisplay::kFullScreen,
       true,
       false},
      {"full screen from minimised",
       {{Step::kSystemMinimize, 0}, {Step::kCommand, 40004}},
       CDisplay::kFullScreen,
       true,
       false},
      {"maximise box means full screen",
       {{Step::kSystemMaximize, 0}},
       CDisplay::kFullScreen,
       true,
       false},
      {"system restore after a minimise from window mode",
       {{Step::kCommand, 40003}, {Step::kSystemRestore, 0}},
       CDisplay::kWindow,
       false,
       false},
      {"the minimise command works again after a restore",
       {{Step::kCommand, 40003}, {Step::kSystemRestore, 0}, {Step::kCommand, 40003}},
       CDisplay::kMinimized,
       false,
       true},
      {"minimise box, then restore from the taskbar",
       {{Step::kSystemMinimize, 0}, {Step::kSystemRestore, 0}},
       CDisplay::kWindow,
       false,
       false},
      {"a restored size alone also ends the minimised state",
       {{Step::kCommand, 40003}, {Step::kSizeRestored, 0}},
       CDisplay::kWindow,
       false,
       false},
      {"restore in window mode changes nothing",
       {{Step::kSysCommand, SC_RESTORE}},
       CDisplay::kWindow,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so the old rig is taken down first. The last rig
    // of the loop is left to the framework's own TearDown.
    TearDown();
    SetUp();
    Create();
    for (const Step& s : c.steps) {
      switch (s.what) {
        case Step::kCommand:
          Command(static_cast<uint16_t>(s.value));
          break;
        case Step::kSystemMinimize:
          rig->window.minimize();
          break;
        case Step::kSystemRestore:
          rig->window.restore();
          break;
        case Step::kSystemMaximize:
          rig->window.maximize();
          break;
        case Step::kSysCommand:
          rig->view.PostMessage(WM_SYSCOMMAND, s.value);
          break;
        case Step::kSizeRestored:
          rig->view.PostMessage(WM_SIZE, SIZE_RESTORED);
          break;
      }
      // Each step must settle before the next, because what a toggle or restore does depends on
      // the state reached so far.
      PumpAll();
    }
    EXPECT_EQ(State(), c.state);
    EXPECT_EQ(rig->window.is_fullscreen(), c.full_screen);
    EXPECT_EQ(FullScreenSetting(), c.full_screen);
    EXPECT_EQ(rig->window.is_minimized(), c.minimized);
    // Requests are ignored while a switch is under way, so a busy mark left behind would block the
    // later commands.
    EXPECT_FALSE(rig->view.GetDisplay()->IsBusy());
  }
}

// A refused switch may change neither the state nor the setting, on the way into full screen and
// on the way out.
TEST_F(MainWindowTest, FailedSwitchKeepsTheStateItWasIn) {
  Create();
  rig->window.fail_fullscreen(true);
  Command(40004);
  EXPECT_EQ(State(), CDisplay::kWindow);
  EXPECT_FALSE(FullScreenSetting());
  rig->window.fail_fullscreen(false);
  Command(40009);  // the next toggle goes to full screen, not back to a window
  EXPECT_EQ(State(), CDisplay::kFullScreen);
  rig->window.fail_fullscreen(true);
  Command(40009);  // leaving fails too: still full screen
  EXPECT_EQ(State(), CDisplay::kFullScreen);
  EXPECT_TRUE(FullScreenSetting());
}

// A display device that changes the display mode, and sees what arrives meanwhile.
class ModeChangingDevice final : public IDisplayModeSwitch {
 public:
  explicit ModeChangingDevice(FakeWindow& window) : m_window(window) {}
  // The result kModeChanged makes the display wait for the monitor, and messages are still pumped
  // during that wait. The minimise posted here arrives then, in the middle of the switch.
  ModeSwitchResult SwitchDisplayMode(bool full_screen) override {
    ++switches;
    // A minimise request waits in the queue while the monitor settles.
    m_window.post_message({WM_SYSCOMMAND, SC_MINIMIZE, 0});
    // This device takes the place of the host switch, so it has to put the window into full screen
    // itself.
    m_window.set_fullscreen(full_screen);
    return ModeSwitchResult::kModeChanged;
  }
  int switches = 0;

 private:
  FakeWindow& m_window;
};

TEST_F(MainWindowTest, RequestsDuringASwitchAreIgnored) {
  Create();
  ModeChangingDevice device(rig->window);
  rig->view.SetModeSwitch(&device);
  const uint32_t before = clock.now_ms();
  Command(40004);
  EXPECT_EQ(device.switches, 1);
  EXPECT_EQ(State(), CDisplay::kFullScreen);  // the minimise pumped during the switch was ignored
  // Nothing in this test moves the clock, so the 1000 ms are the wait of the switch itself.
  EXPECT_EQ(clock.now_ms() - before, 1000u);  // the monitor got its second
  // The device is a local and ends before TearDown destroys the view, which must not be left with
  // a pointer to it.
  rig->view.SetModeSwitch(&rig->host_switch);
}

TEST_F(MainWindowTest, PaintAsksForADrawAndEndsThePump) {
  Create();
  PumpAll();
  // Creation and the pump above may have asked for draws of their own; from here the count covers
  // the one exposure below.
  redraws = 0;
  rig->window.inject(window_event(Kind::kExposed));
  rig->window.inject(window_event(Kind::kCommand));  // command 0: does nothing
  EXPECT_TRUE(rig->view.PumpMessages());
  EXPECT_EQ(redraws, 1);
  EXPECT_TRUE(rig->window.has_pending());  // the rest waits for the next frame
  rig->view.PumpMessages();
  EXPECT_FALSE(rig->window.has_pending());
}

TEST_F(MainWindowTest, CloseBoxAsksToQuitAndKeepsTheWindow) {
  Create();
  rig->window.inject(window_event(Kind::kCloseRequested));
  PumpAll();
  // The close box just sets bit 0x01 in the request word. The window stays because the game
  // decides when to end.
  EXPECT_EQ(request, 0x01u);
  EXPECT_TRUE(rig->window.is_created());
  request = 0;
  // The usual word is 7 and 5 is the same without bit 0x02, the bit that allows quitting. With it
  // clear, the close box leaves the request word alone.
  flag_word = 0x05;  // quit greyed by the script
  rig->window.inject(window_event(Kind::kCloseRequested));
  PumpAll();
  EXPECT_EQ(request, 0u);
}

TEST_F(MainWindowTest, AcceleratorsQuitAndToggle) {
  Create();
  Key(Kind::kKeyDown, dik::kLMenu);
  Key(Kind::kKeyDown, dik::kReturn);
  Key(Kind::kKeyUp, dik::kReturn);
  PumpAll();
  EXPECT_EQ(State(), CDisplay::kFullScreen);
  // DirectInput numbers F1 to F10 in sequence, so F1 + 3 is F4. Alt is still held from the toggle
  // above.
  Key(Kind::kKeyDown, dik::kF1 + 3);  // Alt+F4
  PumpAll();
  EXPECT_EQ(request, 0x01u);
  Key(Kind::kKeyUp, dik::kF1 + 3);
  // Alt must be up before the plain Return below, or that Return would toggle the display again.
  Key(Kind::kKeyUp, dik::kLMenu);
  PumpAll();
  // A plain Return is a key for the game, not the toggle.
  Key(Kind::kKeyDown, dik::kReturn);
  PumpAll();
  EXPECT_EQ(State(), CDisplay::kFullScreen);
  // The event was injected with a DirectInput code, while this table is asked with a virtual key
  // code, so the key has been translated on its way through the message.
  EXPECT_TRUE(rig->input.GetKeyboard()->WasKeyPressed(VK_RETURN));
}

TEST_F(MainWindowTest, FocusAndDestroy) {
  Create();
  PumpAll();
  EXPECT_NE(rig->view.GetMenuState() & AppWindow::kMenuActive, 0u);
  rig->window.inject(window_event(Kind::kFocusLost));
  PumpAll();
  EXPECT_EQ(rig->view.GetMenuState() & AppWindow::kMenuActive, 0u);
  // The system-menu icon does not open the system menu.
  EXPECT_EQ(rig->view.SendMessage(WM_NCLBUTTONDOWN, HTSYSMENU), 1);
  EXPECT_EQ(rig->view.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION), 0);
  rig->view.Destroy();
  EXPECT_FALSE(rig->view.PumpMessages());  // the closing window ends the game
  EXPECT_FALSE(rig->window.is_created());
}

// Plays a whole headless run: the script's events enter through the pump hook, pass the view and
// the input devices, and end in a quit request. The first number on a script line is the frame in
// which the event is injected.
TEST_F(MainWindowTest, HeadlessWindowPlaysAnEventsScript) {
  // The file is written and loaded here and not by Create, which would also create the window of
  // the fixture's own rig.
  std::ofstream(folder / "SystemInfo.json") << Settings(640, 360, false);
  CSystemInfo::Instance().LoadFromFolder(folder.string());
  std::string error;
  std::optional<headless::EventScript> script = headless::parse_event_script(
      "1 mousemove 1280 720\n"
      "2 mousedown left\n"
      "2 mouseup left\n"
      "3 close\n",
      &error);
  ASSERT_TRUE(script) << error;
  HeadlessMainWindow headless_window(&clock, std::move(*script));
  uint32_t request_word = 0;
  CVUMAWinView& view = headless_window.GetView();
  view.SetRequestWordSource([&] { return &request_word; });
  uint64_t frame = 0;
  // The hook runs inside PumpMessages and feeds in the events of the current frame. Its result
  // decides whether the run goes on: true for frames 0 to 3, false from 4.
  view.SetPumpHook([&] {
    headless_window.InjectFrame(frame);
    return frame < 4;
  });
  view.SetCreateOnFirstPump(true);
  // Pumps frames 0, 1 and 2 and leaves frame at 3, so the close event is still to come in the next
  // pump.
  for (frame = 0; frame < 3; ++frame) ASSERT_TRUE(view.PumpMessages());
  IMouse& mouse = *headless_window.GetInput().GetMouse();
  // The logical corner is the corner of the half-size window.
  EXPECT_EQ(mouse.GetPosition(), (Point{640, 360}));
  // Button down and up both fall in frame 2, so the button is no longer held; the query has to ask
  // for the finished click.
  EXPECT_TRUE(headless_window.GetInput().IsButtonDown(CInputDevices::kDecide, true));
  EXPECT_TRUE(view.PumpMessages());
  EXPECT_EQ(request_word, CVUMAWinApp::kRequestQuit);
  EXPECT_TRUE(headless_window.EventsFinished());
  ++frame;
  EXPECT_FALSE(view.PumpMessages());  // the hook ends the run
}

}  // namespace
