// The package screen in-process, frame by frame, with the input devices fed
// window messages and the manual clock: the poll cycle's steps, latched
// queries raised by the click-latch flag, and a waiting handler that holds
// the cycle at its step.
#include "ui/package_run_object.h"

#include <gtest/gtest.h>

#include <random>

#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "platform/headless/fake_window.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"
#include "platform/message_record.h"
#include "script/modules/register_modules.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

using platform::headless::FakeWindow;
using platform::headless::ManualClock;
using platform::headless::ScriptedMessageBox;
using test_game::GameFolder;

// Handler 6 shows its value.
constexpr const char kShowPress[] = R"(
function "menu.package" 6 3 0
  push 0
  push 2
  read.frame
  pushs "ev 6 %d"
  push 1
  push 0
  push 2
  callm
  push 16
  push 0
  callm
  return
end function
)";

// Handler 10 stops the screen.
constexpr const char kStop[] = R"(
function "menu.package" 10 0 0
  call 12 4 "menu" 0
  return
end function
)";

// Idle handler 2 raising the click latch, as game-mode screens do.
constexpr const char kLatchingIdle[] = R"(
function "menu.package" 2 0 0
  call 0 2 0x400 1
  return
end function
)";

// Handler 6 that waits 100 ms before it ends.
constexpr const char kWaitingPress[] = R"(
function "menu.package" 6 3 0
  call 0 9 100
  call 0 16 "waited"
  return
end function
)";

class PackageScreen : public ::testing::Test {
 protected:
  void Start(const std::string& package, const std::string& before_start = "") {
    ASSERT_TRUE(window.create({"Game", 640, 480, ""}));
    input.Create(&window, &hooks);
    game.AddScript("menu.package", ".source \"menu\"\n" + package + "end\n");
    game.AddScript("start.scd", "call 12 0 0 \"menu.package\"\n" + before_start +
                                    "call 12 3 \"menu\"\ndrop\ncall 0 16 \"back\"\nend\n");
    game.Write();
    script::RegisterScriptModules();
    app = std::make_unique<CVUMAWinApp>(test_game::HeadlessEnvironment(game, clock, box, audio));
    ASSERT_TRUE(app->StartUp());
    ASSERT_TRUE(app->InitInstance());
    input.SetFlagWordSource([this] { return Flags(); });
  }
  void TearDown() override {
    if (app) app->ExitInstance();
  }

  uint32_t Flags() {
    CVUMAWinDoc* doc = app ? app->GetDocument() : nullptr;
    CVariableTable* table = doc ? doc->GetVariableTable() : nullptr;
    return table ? table->flag_word : 0;
  }
  CPackageRunObject* Screen() const {
    return dynamic_cast<CPackageRunObject*>(app->GetTopRunObject());
  }
  bool Frame() {
    const bool going = app->RunFrame(generator);
    clock.advance(1);
    return going;
  }
  // Runs frames until the screen is on top in poll state `state`.
  void RunUntilScreenIn(int32_t state) {
    for (int i = 0; i < 1000; ++i) {
      if (Screen() != nullptr && Screen()->GetPollState() == state) return;
      ASSERT_TRUE(Frame());
    }
    FAIL() << "the screen never reached state " << state;
  }
  void Send(uint32_t message) { hooks.Dispatch(nullptr, message, 0, 0); }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& record : box.log())
      texts.push_back(record.text.substr(0, record.text.find('\n')));
    return texts;
  }

  GameFolder game;
  ManualClock clock;
  ScriptedMessageBox box;
  SilentAudioDevice audio;
  FakeWindow window;
  CWinHookList hooks;
  CInputDevices input{&clock};
  std::unique_ptr<CVUMAWinApp> app;
  std::mt19937 generator{1};
};

TEST_F(PackageScreen, StartClearsTheClickLatchAndAnIdleCycleTakesFourFrames) {
  Start(std::string(kShowPress) + kStop, "call 0 2 0x400 1\n");
  RunUntilScreenIn(0);
  EXPECT_EQ(Flags() & CPackageRunObject::kClickLatchFlag, 0u);
  EXPECT_FALSE(Screen()->IsLatchedQuery());
  // With no handler to run, every frame is one step.
  for (int32_t step : {1, 2, 3, 0, 1, 2, 3, 0}) {
    ASSERT_TRUE(Frame());
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->GetPollState(), step);
  }
}

// After the idle step the click goes down and up before the input step
// polls. Read from the release record while the latch is on, it counts.
TEST_F(PackageScreen, TheClickLatchCatchesAClickBetweenTwoPolls) {
  Start(std::string(kShowPress) + kStop + kLatchingIdle);
  RunUntilScreenIn(1);
  Send(platform::WM_LBUTTONDOWN);
  Send(platform::WM_LBUTTONUP);
  ASSERT_TRUE(Frame());  // step 1
  EXPECT_TRUE(Screen()->IsLatchedQuery());
  ASSERT_TRUE(Frame());  // step 2: the press; its handler runs above the screen
  RunUntilScreenIn(3);
  EXPECT_EQ(Screen()->GetLatchBits(), 0x1u);
  EXPECT_TRUE(Screen()->IsLatchedQuery());
  EXPECT_NE(Flags() & CPackageRunObject::kClickLatchFlag, 0u);
  ASSERT_TRUE(Frame());  // step 3 ends the latch and clears the flag
  EXPECT_FALSE(Screen()->IsLatchedQuery());
  EXPECT_EQ(Flags() & CPackageRunObject::kClickLatchFlag, 0u);
  ASSERT_TRUE(Frame());  // step 0 sees the button up: the release
  RunUntilScreenIn(1);
  EXPECT_EQ(Screen()->GetLatchBits(), 0u);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"ev 6 1", "ev 6 0"}));
}

TEST_F(PackageScreen, WithoutTheLatchAClickBetweenTwoPollsIsMissed) {
  Start(std::string(kShowPress) + kStop);
  RunUntilScreenIn(1);
  Send(platform::WM_LBUTTONDOWN);
  Send(platform::WM_LBUTTONUP);
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Screen()->GetPollState(), 3);
  EXPECT_EQ(Screen()->GetLatchBits(), 0u);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Frame());
  EXPECT_TRUE(Boxes().empty());
}

// The handler of the press waits 100 ms: the screen gets no update meanwhile
// and goes on with the step after the one that fired it.
TEST_F(PackageScreen, AWaitingHandlerHoldsTheCycleAtItsStep) {
  Start(std::string(kWaitingPress) + kStop);
  RunUntilScreenIn(2);
  Send(platform::WM_LBUTTONDOWN);
  CPackageRunObject* screen = Screen();
  ASSERT_TRUE(Frame());
  EXPECT_EQ(screen->GetPollState(), 3);
  int held = 0;
  while (Screen() == nullptr) {
    EXPECT_EQ(screen->GetPollState(), 3);
    ASSERT_TRUE(Frame());
    ++held;
  }
  EXPECT_GE(held, 100);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"waited"}));
  EXPECT_EQ(Screen()->GetPollState(), 3);
  ASSERT_TRUE(Frame());  // step 3, then the cycle starts again
  EXPECT_EQ(Screen()->GetPollState(), 0);
  ASSERT_TRUE(Frame());  // still held: no release, the idle step
  EXPECT_EQ(Screen()->GetPollState(), 1);
  EXPECT_EQ(Screen()->GetLatchBits(), 0x1u);
  // The button goes up and Escape down before the input step: Escape stops
  // the screen before any step 0 sees the release, and the script below
  // goes on.
  Send(platform::WM_LBUTTONUP);
  platform::WindowEvent escape = platform::window_event(platform::WindowEvent::Kind::kKeyDown);
  escape.dik = platform::dik::kEscape;
  window.inject(escape);
  platform::MessageRecord record;
  while (window.poll_message(record))
    hooks.Dispatch(nullptr, record.message, record.wparam, record.lparam);
  for (int i = 0; i < 400 && Frame(); ++i) {
  }
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"waited", "back"}));
}

}  // namespace
