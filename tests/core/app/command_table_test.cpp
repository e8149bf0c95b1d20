// Menu commands and their states, the full-screen pop-up bar, the menu box that
// stands in for the menu bar, and the window-size and version dialogs.
#include "core/app/command_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/app/input_devices.h"
#include "core/app/main_window.h"
#include "core/app/menu_popup.h"
#include "core/app/version_dialog.h"
#include "core/app/window_size_dialog.h"
#include "core/base/system_info.h"
#include "platform/headless/fake_window.h"
#include "platform/headless/manual_clock.h"
#include "platform/message_record.h"
#include "tests/support/temp_folder.h"
#include "tests/support/host_mode_switch.h"

namespace {

using namespace platform;
using platform::headless::FakeWindow;

// Drives the main view through a fake window: a test posts a command or injects a mouse or key
// event, pumps the queue, and then reads the request word, the menu states, the window's log or
// the settings file. The fixture writes these settings to a temporary folder and loads them into
// the process-wide CSystemInfo before the view exists. The view reads the request word, flag word
// and viewport through callbacks into the fixture, so a test steers it by assigning those members.
// The size and version dialogs are also built directly on the same window and settings.
constexpr const char* kSettings = R"({
    "System": { "GameTitle": "テスト", "Version": "1.0.2", "MakerLabel": "Studio" },
    "Screen": { "Size": { "width": 1280, "height": 720 },
                "Window": { "width": 1280, "height": 720 },
                "FullScreen": false }
})";

// Without a display device the window host alone switches to full screen.
struct Rig {
  // The view gets the window's address here and the mode switch in the body. Members are destroyed
  // in reverse order, so the view goes before both.
  explicit Rig(Clock* clock) : view(&window, clock), input(clock) { view.SetModeSwitch(&host_switch); }
  FakeWindow window;
  test_support::HostModeSwitch host_switch{&window};
  CVUMAWinView view;
  CInputDevices input;
};

class CommandTest : public ::testing::Test {
 protected:
  // The order counts: the settings are loaded and the callbacks installed before CreateMainWindow,
  // and the first pump clears what creation has queued, so a test starts with an idle window.
  void SetUp() override {
    temp.write("SystemInfo.json", kSettings);
    CSystemInfo::Instance().LoadFromFolder(folder.string());
    rig = std::make_unique<Rig>(&clock);
    rig->window.set_frame({1, 30, 1, 1});
    rig->view.SetInputDevices(&rig->input);
    // This callback hands out the address, as commands write to the word; the flag word and the
    // viewport are returned as values.
    rig->view.SetRequestWordSource([this] { return &request; });
    rig->view.SetFlagWordSource([this] { return flag_word; });
    rig->view.SetViewportSource([this] { return viewport; });
    rig->view.CreateMainWindow();
    Pump();
  }
  // The view goes first, while the settings object still exists. Destroying that object keeps one
  // test's settings out of the next.
  void TearDown() override {
    rig.reset();
    CSystemInfo::DestroyInstance();
  }
  // Handling a message may post another, so this repeats until the queue is empty. The limit of 20
  // rounds keeps messages that go on posting from hanging the test.
  void Pump() {
    for (int i = 0; i < 20 && rig->window.has_pending(); ++i) rig->view.PumpMessages();
  }
  void Command(uint16_t id) {
    rig->view.PostMessage(WM_COMMAND, make_wparam(id, 0));
    Pump();
  }
  void MouseAt(int32_t y) {
    WindowEvent e = window_event(WindowEvent::Kind::kMouseMove);
    e.x = 100;
    e.y = y;
    rig->window.inject(e);
    Pump();
  }
  int State() { return rig->view.GetDisplay()->GetState(); }
  std::string FileText() { return temp.read("SystemInfo.json"); }
  // Each atomic rewrite puts a new file in place.
  ino_t FileIdentity() {
    // Zeroed, so a failed stat gives 0 and not a random number.
    struct stat st {};
    ::stat((folder / "SystemInfo.json").c_str(), &st);
    return st.st_ino;
  }
  uint32_t WindowSetting(const char* key) { return CSystemInfo::Instance().GetWindowSize(key); }

  test_support::TempFolder temp{"vuma_commands"};
  // Initialised from temp, so it must be declared after it.
  const std::filesystem::path folder = temp.path();
  platform::headless::ManualClock clock;
  // Declared after the clock, whose address it holds, and so destroyed before it.
  std::unique_ptr<Rig> rig;
  uint32_t request = 0;
  uint32_t flag_word = 7;
  Rect viewport{0, 0, 1280, 720};
};

// Ids 30000 to 39999 are game commands: the index is the id less 30000 (30005 gives 5) and request
// bit 0x10 marks one as pending. The quit row with flag word 0x05 lacks bit 0x02 and so requests
// nothing, while the configuration request is made even with a flag word of 0.
TEST_F(CommandTest, CommandsSetRequestsOrSwitch) {
  struct Case {
    const char* name;
    uint32_t flag_word;
    uint32_t pending;
    uint16_t id;
    uint32_t request;
    uint16_t game_command;
  } cases[] = {
      {"return to title", 7, 0, 40001, 0x02, 0},
      {"quit", 7, 0, 40002, 0x01, 0},
      {"quit greyed does nothing", 0x05, 0, 40002, 0, 0},
      {"configuration", 0, 0, 40006, 0x04, 0},
      {"game command", 7, 0, 30005, 0x10, 5},
      {"last game command", 7, 0, 39999, 0x10, 9999},
      {"game command while one is pending is dropped", 7, 0x10, 30006, 0x10, 0},
      {"unused ids", 7, 0, 40007, 0, 0},
      {"unused ids above", 7, 0, 40017, 0, 0},
      {"below the game range", 7, 0, 29999, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flag_word = c.flag_word;
    request = c.pending;
    // Clears the index left by the row before; a row that expects 0 would otherwise see the old
    // one.
    rig->view.SetGameCommand(0);
    Command(c.id);
    EXPECT_EQ(request, c.request);
    EXPECT_EQ(rig->view.GetGameCommand(), c.game_command);
  }
  // The first pending game command keeps its index.
  request = 0;
  // The first command sets bit 0x10 and index 1; the second finds the bit set and is dropped.
  Command(30001);
  Command(30002);
  EXPECT_EQ(rig->view.GetGameCommand(), 1);
}

// Checks both inputs of the menu states: the flag word decides title, quit and configuration, the
// display decides the check marks and the window-size item. States are worked out in
// RefreshMenuStates, so it has to run after each change and before the reads.
TEST_F(CommandTest, MenuStatesFollowTheFlagWordAndTheDisplay) {
  CVUMAWinMenuEvent& menu = *rig->view.GetMenuEvent();
  flag_word = 0x02;
  Pump();
  menu.RefreshMenuStates();
  EXPECT_FALSE(menu.GetState(40001).enabled);
  EXPECT_TRUE(menu.GetState(40002).enabled);
  EXPECT_FALSE(menu.GetState(40006).enabled);
  EXPECT_TRUE(menu.GetState(40005).checked);
  EXPECT_TRUE(menu.GetState(40018).enabled);
  flag_word = 0x0C;
  Command(40004);
  menu.RefreshMenuStates();
  EXPECT_TRUE(menu.GetState(40001).enabled);
  EXPECT_FALSE(menu.GetState(40002).enabled);
  EXPECT_TRUE(menu.GetState(40006).enabled);
  EXPECT_TRUE(menu.GetState(40004).checked);
  EXPECT_FALSE(menu.GetState(40005).checked);
  EXPECT_FALSE(menu.GetState(40018).enabled);  // window size only in window mode
  // The command is sent although its item is disabled; a size box would leave a line with "choose"
  // in the log.
  Command(40018);
  for (const std::string& line : rig->window.log())
    EXPECT_EQ(line.find("choose"), std::string::npos) << line;
  Command(40003);
  menu.RefreshMenuStates();
  EXPECT_TRUE(menu.GetState(40003).checked);
}

TEST_F(CommandTest, RestoringAMinimisedWindowGivesItsCommandsBack) {
  CVUMAWinMenuEvent& menu = *rig->view.GetMenuEvent();
  Command(40003);
  ASSERT_EQ(State(), CDisplay::kMinimized);
  menu.RefreshMenuStates();
  EXPECT_FALSE(menu.GetState(40018).enabled);
  // The change comes from the window and not from a command, so the display has to learn of it
  // through the queue.
  rig->window.restore();  // as the taskbar button does
  Pump();
  EXPECT_EQ(State(), CDisplay::kWindow);
  EXPECT_FALSE(rig->window.is_minimized());
  menu.RefreshMenuStates();
  EXPECT_TRUE(menu.GetState(40018).enabled);
  EXPECT_TRUE(menu.GetState(40005).checked);
  EXPECT_FALSE(menu.GetState(40003).checked);
  // The menu's minimise minimises again.
  rig->window.clear_log();
  Command(40003);
  EXPECT_EQ(State(), CDisplay::kMinimized);
  EXPECT_TRUE(rig->window.is_minimized());
  EXPECT_EQ(rig->window.log(), (std::vector<std::string>{"minimize"}));
}

// The trigger row is the viewport's top or 0, whichever is larger. With the top at 40 the mouse
// shows the bar at 40 but not at 41; with the top at -10 it does so at 0 but not at 1.
TEST_F(CommandTest, TopEdgeShowsThePopUpBarInFullScreen) {
  MouseAt(0);  // window mode: the top edge means nothing
  EXPECT_EQ(rig->view.GetMenuState() & AppWindow::kMenuShowPopUp, 0u);
  Command(40004);
  struct Case {
    int32_t offset;
    int32_t y;
    bool shows;
  } cases[] = {{0, 0, true},    {0, 1, false},  {40, 40, true},
               {40, 41, false}, {-10, 0, true}, {-10, 1, false}};
  for (const Case& c : cases) {
    viewport = Rect{0, c.offset, 1280, c.offset + 720};
    // The bit stays set once raised, so it is cleared before each row.
    rig->view.ClearMenuStateBits(AppWindow::kMenuShowPopUp);
    MouseAt(c.y);
    EXPECT_EQ((rig->view.GetMenuState() & AppWindow::kMenuShowPopUp) != 0, c.shows)
        << c.offset << " " << c.y;
  }
  // Shown (the frame does this when scripts allow it), the bar opens the menu box once.
  viewport = Rect{0, 40, 1280, 760};
  rig->window.clear_log();
  rig->view.ShowPopUpMenu();
  CPopUpMenu& bar = *rig->view.GetPopUpMenu();
  EXPECT_TRUE(bar.IsVisible());
  EXPECT_EQ(bar.GetRect(), (Rect{0, 40, 1280, 60}));
  // The bar is already visible, so this second call must not open another box.
  rig->view.ShowPopUpMenu();
  int boxes = 0;
  // rfind with position 0 matches only at the start of a line, and each match adds 1.
  for (const std::string& line : rig->window.log()) boxes += line.rfind("choose", 0) == 0;
  EXPECT_EQ(boxes, 1);
  // Inside the bar nothing changes; below it, menu mode ends and the bar hides.
  rig->view.ClearMenuStateBits(AppWindow::kMenuShowPopUp | AppWindow::kMenuEndMode);
  // The bar covers rows 40 to 59; its bottom edge, 60, is already outside.
  MouseAt(59);
  EXPECT_EQ(rig->view.GetMenuState() & (AppWindow::kMenuShowPopUp | AppWindow::kMenuEndMode), 0u);
  MouseAt(60);
  EXPECT_NE(rig->view.GetMenuState() & AppWindow::kMenuEndMode, 0u);
  rig->view.EndMenuMode();
  EXPECT_FALSE(bar.IsVisible());
  EXPECT_EQ(rig->view.GetMenuState() & AppWindow::kMenuEndMode, 0u);
}

TEST_F(CommandTest, F10OpensTheMenuBoxOfEnabledCommands) {
  flag_word = 0x02;  // quit only
  // In menu order: window (checked), full screen, window size, minimise, version, quit, cancel.
  rig->window.push_choice(5);
  WindowEvent key = window_event(WindowEvent::Kind::kKeyDown);
  key.dik = dik::kF10;
  rig->window.inject(key);
  Pump();
  const std::string& line = rig->window.log().back();
  EXPECT_NE(line.find("[● "
                      "ウィンドウ|フルスクリーン|ウィンドウサイズ|最小化|バージョン情報|"
                      "ゲームの終了|キャンセル]"),
            std::string::npos)
      << line;
  EXPECT_EQ(request, 0x01u);  // the choice arrives as the quit command
}

// Fractions are cut off, not rounded: 33 % of 1280 x 720 is 422.4 x 237.6 and gives 422 x 237.
TEST(WindowSizeDialog, ScaledAndCentredSizes) {
  struct Case {
    int percent;
    Size size;
  } cases[] = {{100, {1280, 720}}, {50, {640, 360}}, {33, {422, 237}}, {25, {320, 180}}};
  for (const Case& c : cases)
    EXPECT_EQ(CWinSizeDialog::ScaledSize({1280, 720}, c.percent), c.size) << c.percent;
  // A 1280 x 720 client at (100, 130) in a 1/30/1/1 frame, shrunk to half, keeps its centre.
  const Rect client =
      CWinSizeDialog::CentredClient({100, 130, 1380, 850}, {1, 30, 1, 1}, {640, 360});
  EXPECT_EQ(client, (Rect{420, 310, 1060, 670}));
}

// Each move of the slider takes effect at once on the window, the settings in memory and the file.
// The inode tells whether the file was rewritten, which comparing its text could not show for an
// equal size.
TEST_F(CommandTest, SizeDialogRewritesTheWindowSizeOncePerChange) {
  CWinSizeDialog dialog(&rig->window, &CSystemInfo::Instance());
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.GetPosition(), 100);
  EXPECT_EQ(dialog.GetSizeText(), "現在のウィンドウサイズ： 1280 x  720");
  const ino_t original = FileIdentity();

  dialog.SetPosition(50);
  EXPECT_EQ(rig->window.client_size(), (Size{640, 360}));
  EXPECT_EQ(dialog.GetSizeText(), "現在のウィンドウサイズ：  640 x  360");
  EXPECT_EQ(WindowSetting("width"), 640u);
  const ino_t after_move = FileIdentity();
  EXPECT_NE(after_move, original);
  EXPECT_NE(FileText().find("\"width\": 640"), std::string::npos);
  EXPECT_NE(FileText().find("\"height\": 360"), std::string::npos);
  dialog.SetPosition(50);  // same size: the file is left alone
  EXPECT_EQ(FileIdentity(), after_move);

  dialog.SetPosition(33);
  EXPECT_EQ(rig->window.client_size(), (Size{422, 237}));
  dialog.SetPosition(10);  // clamped to the smallest scale
  EXPECT_EQ(dialog.GetPosition(), 25);

  // Cancel puts the starting size back in the file; the window keeps its last size.
  dialog.OnCancel();
  EXPECT_EQ(dialog.GetResult(), 0);
  EXPECT_EQ(rig->window.client_size(), (Size{320, 180}));
  EXPECT_EQ(WindowSetting("width"), 1280u);
  EXPECT_EQ(WindowSetting("height"), 720u);
  // A fresh instance has to read the file, which proves that the old size is on disk and not only
  // in memory. The dialog was given the old instance's address and is not used after this.
  CSystemInfo::DestroyInstance();
  CSystemInfo::Instance().LoadFromFolder(folder.string());  // as the next start reads it
  EXPECT_EQ(WindowSetting("width"), 1280u);
  EXPECT_EQ(WindowSetting("height"), 720u);
}

// 75 % of 1280 x 720 is 960 x 540. The move has already saved it, so OK has nothing left to write.
TEST_F(CommandTest, SizeDialogOkKeepsTheChosenSize) {
  CWinSizeDialog dialog(&rig->window, &CSystemInfo::Instance());
  dialog.OnInitDialog();
  dialog.SetPosition(75);
  const ino_t after_move = FileIdentity();
  dialog.OnOK();
  EXPECT_EQ(dialog.GetResult(), CApiDialog::IDOK);
  EXPECT_EQ(FileIdentity(), after_move);  // already written
  EXPECT_EQ(WindowSetting("width"), 960u);
  EXPECT_EQ(WindowSetting("height"), 540u);
}

TEST_F(CommandTest, SizeCommandRunsThePresetBoxModally) {
  uint32_t request_seen = 0;
  rig->window.push_choice(1);  // 50 %
  Command(40018);
  EXPECT_EQ(rig->window.client_size(), (Size{640, 360}));
  EXPECT_EQ(WindowSetting("width"), 640u);
  EXPECT_EQ(request & 0x08u, 0u);  // cleared when the dialog closed
  // The order matters: an "enable" counts only once a "disable" has been seen, so the window was
  // locked while the box was open and released afterwards.
  bool disabled = false, enabled_after = false;
  for (const std::string& line : rig->window.log()) {
    if (line == "disable") disabled = true;
    if (disabled && line == "enable") enabled_after = true;
  }
  EXPECT_TRUE(enabled_after);
  (void)request_seen;
  // Closing the box is Cancel: nothing changes.
  Command(40018);
  // Cancel returns to the size at which this second box opened, 640, and not to the first size of
  // 1280.
  EXPECT_EQ(WindowSetting("width"), 640u);
}

TEST_F(CommandTest, VersionDialogShowsTheGamesLines) {
  CVersion version(&CSystemInfo::Instance());
  version.OnInitDialog();
  EXPECT_EQ(version.GetText(), "1.0.2\nテスト\nStudio");
  Command(40008);
  // No choice was queued, so the fake window logs the answer -1.
  EXPECT_EQ(rig->window.log().back(), "choose バージョン情報: 1.0.2\nテスト\nStudio [OK] -> -1");
}

}  // namespace
