// Module 18 on the headless main window: accelerators (and the key that uses
// one), the window-state table, show and hide, and the screen mode.
#include "script/modules/func_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/display_switch.h"
#include "core/base/profile_json.h"
#include "tests/script/modules/window_rig.h"

namespace {

using platform::WindowEvent;
using Entry = std::tuple<int, int, int>;  // flags, key, command

std::vector<Entry> Entries(const std::vector<AcceleratorEntry>& entries) {
  std::vector<Entry> out;
  for (const AcceleratorEntry& e : entries) out.emplace_back(e.flags, e.key, e.command);
  return out;
}

const std::vector<Entry> kBuiltIn = {{0x13, 0x73, 40002}, {0x13, 0x0D, 40009}};

class WindowModule : public script::testing::WindowRig {};

TEST_F(WindowModule, AcceleratorsFirstEntryWinsAndBuildingResetsThePendingList) {
  CreateWindow();
  CAcceleratorTable& table = view.GetAccelerators();
  Run("call 18 2 0x10 \"A\" 5\ncall 18 2 0x10 \"A\" 6\ncall 18 2 0x18 \"A\" 7");
  std::vector<Entry> expected = kBuiltIn;
  expected.push_back({0x13, 0x41, 30005});
  expected.push_back({0x1B, 0x41, 30007});  // Ctrl+Alt+A is another pair
  EXPECT_EQ(Entries(table.GetPending()), expected);
  EXPECT_EQ(Entries(table.GetEntries()), kBuiltIn) << "nothing is active before the build";
  Run("call 18 3");
  EXPECT_EQ(Entries(table.GetEntries()), expected);
  EXPECT_EQ(Entries(table.GetPending()), kBuiltIn);
  Run("call 18 3");
  EXPECT_EQ(Entries(table.GetEntries()), kBuiltIn) << "a second build has only the built-ins";
  EXPECT_TRUE(stack().empty());
}

TEST_F(WindowModule, KeyNames) {
  const struct {
    const char* name;
    int key;  // 0: nothing is added
  } cases[] = {
      {"f1", 0x70},   {"f12", 0x7B},  {"space", 0x20}, {"page up", 0x21}, {"page down", 0x22},
      {"end", 0x23},  {"home", 0x24}, {"left", 0x25},  {"up", 0x26},      {"right", 0x27},
      {"down", 0x28}, {"back", 0x08}, {"enter", 0x0D}, {"A", 0x41},       {"7", 0x37},
      {"Zed", 0x5A},  {"F1", 0x46},  // names are exact: "F1" is the key F
      {"a", 0x61},                   // a lower-case letter is its own byte: numpad 1
      {"", 0},                       // nothing to name
      {"あ", 0x82},                  // the first byte of its code-page-932 form
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CFuncWindow::KeyCodeFromName(CStringUTF8(c.name)), c.key) << c.name;
  }
  CreateWindow();
  Run("call 18 2 0x10 \"\" 1\ncall 18 2 0x1234 \"B\" 70000");
  const std::vector<AcceleratorEntry>& pending = view.GetAccelerators().GetPending();
  ASSERT_EQ(pending.size(), 3u) << "an empty name adds nothing";
  // Only the low byte of the modifiers counts; the command keeps 16 bits.
  EXPECT_EQ(Entries({pending[2]}), (std::vector<Entry>{{0x37, 0x42, (30000 + 70000) & 0xFFFF}}));
}

TEST_F(WindowModule, AnAcceleratedKeyBecomesTheGameMenuCommand) {
  CreateWindow();
  Run("call 18 2 0x10 \"A\" 5\ncall 18 3");
  Key(WindowEvent::Kind::kKeyDown, 0x38);  // left Alt
  Key(WindowEvent::Kind::kKeyDown, 0x1E);  // A
  PumpAll();
  EXPECT_EQ(request & CVUMAWinApp::kRequestMenuCommand, CVUMAWinApp::kRequestMenuCommand);
  EXPECT_EQ(view.GetGameCommand(), 5);
  // Without Alt the key stays a key.
  request = 0;
  Key(WindowEvent::Kind::kKeyUp, 0x1E);
  Key(WindowEvent::Kind::kKeyUp, 0x38);
  Key(WindowEvent::Kind::kKeyDown, 0x1E);
  PumpAll();
  EXPECT_EQ(request, 0u);
}

TEST_F(WindowModule, WindowStateTransitions) {
  CreateWindow();
  const struct {
    const char* call;
    int state;  // sub 4 afterwards
    int display;
    bool changes;  // whether the fake window saw any call
  } steps[] = {
      {"call 18 5 0", 0, CDisplay::kWindow, false},  // already normal
      {"call 18 5 1", 1, CDisplay::kFullScreen, true},
      {"call 18 5 1", 1, CDisplay::kFullScreen, false},  // already zoomed: nothing
      {"call 18 5 2", 2, CDisplay::kMinimized, true},
      {"call 18 5 2", 2, CDisplay::kMinimized, false},
      {"call 18 5 9", 2, CDisplay::kMinimized, false},  // not a state
      {"call 18 5 0", 1, CDisplay::kFullScreen, true},  // back to the full screen it left
      {"call 18 5 0", 0, CDisplay::kWindow, true},
      {"call 18 5 2", 2, CDisplay::kMinimized, true},
      {"call 18 5 0", 0, CDisplay::kWindow, true},
      {"call 18 5 2\ncall 18 5 1", 1, CDisplay::kFullScreen, true},  // minimised to full screen
  };
  for (const auto& step : steps) {
    window.clear_log();
    Run(step.call);
    PumpAll();
    Run("call 18 4");
    ASSERT_FALSE(stack().empty()) << step.call;
    EXPECT_EQ(stack().back().GetInt(), step.state) << step.call;
    stack().clear();
    EXPECT_EQ(view.GetDisplay()->GetState(), step.display) << step.call;
    EXPECT_EQ(!window.log().empty(), step.changes) << step.call;
  }
}

TEST_F(WindowModule, FullScreenWaitsWhileASwitchRuns) {
  CreateWindow();
  {
    CDisplay::BusyScope busy(*view.GetDisplay());
    Run("call 18 5 1");
  }
  EXPECT_EQ(view.GetDisplay()->GetState(), CDisplay::kWindow);
  EXPECT_FALSE(window.is_fullscreen());
}

TEST_F(WindowModule, ShowAndHide) {
  CreateWindow();
  Run("call 18 0 0");
  EXPECT_FALSE(window.is_visible());
  Run("call 18 0 1");
  EXPECT_TRUE(window.is_visible());
  Run("call 18 0 2");
  EXPECT_FALSE(window.is_visible()) << "only 1 shows";
}

TEST_F(WindowModule, ScreenModeIsAppliedOnlyWhenItChanges) {
  CreateWindow(640, 480, R"(, "Mode": 1)");
  Run("call 18 6 1");
  EXPECT_EQ(display.GetScreenModeApplies(), 0) << "the stored mode is not applied again";
  Run("call 18 6 2\ncall 18 6 2");
  EXPECT_EQ(display.GetScreenModeApplies(), 1);
  EXPECT_EQ(display.GetLastScreenMode(), 2);
  EXPECT_EQ(CSystemInfo::Instance().GetValueByPath("Screen:Mode")->GetInt(), 2);
}

TEST_F(WindowModule, WithoutAWindowTheArgumentsAreStillTaken) {
  // No main window made, no document: every sub-function keeps the stack balanced.
  Run("push 7\ncall 18 0 1\ncall 18 2 0x10 \"A\" 5\ncall 18 3\ncall 18 5 1\ncall 18 7\ncall 18 4");
  ASSERT_EQ(stack().size(), 2u);
  EXPECT_EQ(stack()[0].GetInt(), 7);
  EXPECT_EQ(stack()[1].GetInt(), 0);
}

}  // namespace
