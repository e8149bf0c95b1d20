// The yes/no dialog, asked by the template manager's sub-command 4 and as a
// local dialog, driven by the runner's event script.
#include <gtest/gtest.h>

#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/sys_info.h"
#include "render/container_sprite.h"
#include "script/script_vm.h"
#include "tests/gamemode/play/play_game.h"
#include "tests/support/png_files.h"
#include "tests/support/temp_folder.h"
#include "ui/style_object.h"
#include "ui/style_widgets.h"

namespace {

using play_test::PlayGame;

// Pointer spots (the dialog group lies at (440, 260); buttons 40 x 20).
constexpr const char kOverYes[] = "540 410";
constexpr const char kOverNo[] = "740 410";
constexpr const char kOverOk[] = "640 410";
// Spot of a third button that gives no answer: a click here makes its sounds and leaves the dialog
// open.
constexpr const char kOverExtra[] = "640 370";

// Moves the pointer, presses 8 frames later and releases 16 frames later, so Click(440, kOverYes)
// covers frames 440 to 456. A second click joined to it must start after that; the table below
// uses 500.
std::string Click(int frame, const char* at, const char* button = "left") {
  return std::to_string(frame) + " mousemove " + at + "\n" + std::to_string(frame + 8) +
         " mousedown " + button + "\n" + std::to_string(frame + 16) + " mouseup " + button + "\n";
}
// Holds the key for 8 frames. The code stays text because the event script takes it as written,
// for example "440 keydown 0x01".
std::string Key(int frame, const char* code) {
  return std::to_string(frame) + " keydown " + code + "\n" + std::to_string(frame + 8) + " keyup " +
         code + "\n";
}

// What one ask left behind. The -99 values are neither an answer nor a plausible stack change, so
// a check that never ran stands out in the failure message.
struct Asked {
  int32_t answer = -99;
  int32_t depth_change = -99;  // value-stack growth across the ask
  std::vector<std::string> effects;  // system sounds played
  std::string out;
};

// Asks through sub-command 4 (or a local dialog of `local_kind`) with the
// events; answers what was left on the value stack.
Asked Ask(const std::string& events, int32_t dialog_setting = 1, int32_t local_kind = 0,
          std::function<void(PlayGame&)> setup = {}, int32_t sub = 4) {
  // The checks below capture these locals by reference. That holds because game.Run executes them
  // before Ask returns.
  PlayGame game;
  game.args.Set("DecideSound", "se_decide").Set("CancelSound", "se_cancel").Set("CursorOverSound", "se_over");
  game.args.Set("ScreenFadeTime", 40);
  game.h.ms_per_frame = 5;
  game.h.events = events;
  game.h.frames = 3000;
  game.packages = {"sysmenu", "dialog", "localdialog"};
  // Runs after the defaults above so that a test can replace them, such as setting the sound names
  // to empty.
  if (setup) setup(game);
  Asked asked;
  // Shared by both checks: the first stores the stack size before the ask, the second subtracts it
  // afterwards.
  size_t depth = 0;
  game.Check([&] {
    PlayGame::Manager()->GetSysInfo()->SetValue(CStringUTF8("System:Dialog"), dialog_setting);
    depth = GetDocument()->GetVM()->GetValueStack().size();
    // A local dialog is asked directly from C++ inside the first check and hands its answer back
    // as a return value, so no script call follows.
    if (local_kind != 0) {
      asked.answer = PlayGame::Manager()->RunLocalDialog(*GetDocument()->GetVM(), local_kind, nullptr);
      asked.depth_change = static_cast<int32_t>(GetDocument()->GetVM()->GetValueStack().size() - depth);
    }
  });
  std::string script = play_test::kCheckpoint;
  if (local_kind == 0) {
    // The call comes between two checkpoints, so the first check sees the stack before the kind is
    // pushed and the second sees it after the answer.
    script += "call 100 0 " + std::to_string(sub) + "\n";
    game.Check([&] {
      CScriptVM* vm = GetDocument()->GetVM();
      // Measured before the pop below, which would shrink the stack and hide the answer from the
      // count.
      asked.depth_change = static_cast<int32_t>(vm->GetValueStack().size() - depth);
      // Pops only what the ask added. If nothing was pushed, the answer stays -99 and older stack
      // entries are left alone.
      if (vm->GetValueStack().size() > depth) asked.answer = vm->PopInt();
    });
    script += play_test::kCheckpoint;
  }
  game.Run(script, /*record_channels=*/true);
  // Fails when the run ended before both checks were reached, for instance with a dialog still
  // open at the frame limit, and prints the output to show why.
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
  for (const std::string& line : game.h.Log("effect0 ")) {
    // Keeps the text between "Play(" and the first comma: in "Play(se_over,..." the comma is at
    // index 12, so 12 - 5 = 7 characters give "se_over".
    if (line.rfind("Play(", 0) == 0) asked.effects.push_back(line.substr(5, line.find(',') - 5));
  }
  asked.out = game.h.output.out;
  return asked;
}

// Runs one complete game per row and compares the answer, the stack growth and the exact order of
// the sounds. A missing, extra or swapped sound fails the row.
TEST(Dialog, AnswersByButtonKeyAndCancelWithItsSounds) {
  struct Case {
    const char* name;
    std::string events;
    int32_t answer;
    std::vector<std::string> effects;
  };
  const Case cases[] = {
      {"yes", Click(440, kOverYes), 1, {"se_over", "se_decide"}},
      {"no", Click(440, kOverNo), 0, {"se_over", "se_cancel"}},
      {"escape", Key(440, "0x01"), 0, {"se_cancel"}},
      {"right click", "440 mousemove 10 10\n" + Click(448, "10 10", "right"), 0, {"se_cancel"}},
      {"enter on yes", "440 mousemove 540 410\n" + Key(456, "0x1C"), 1, {"se_over", "se_decide"}},
      // The foreign button is pressed and released without an answer (the
      // pointer still on it, it lights again); yes then answers.
      {"foreign, then yes", Click(440, kOverExtra) + Click(500, kOverYes), 1,
       {"se_over", "se_decide", "se_over", "se_over", "se_decide"}},
      // Keys alone: the arrows move the pointer to yes, Enter decides.
      {"right, left, enter", Key(440, "0xCD") + Key(470, "0xCB") + Key(500, "0x1C"), 1,
       {"se_over", "se_decide"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Asked asked = Ask(c.events);
    EXPECT_EQ(asked.answer, c.answer) << asked.out;
    EXPECT_EQ(asked.depth_change, 1);  // the kind went, one answer came
    EXPECT_EQ(asked.effects, c.effects);
  }
}

// Only the answer and the stack are compared with sub-command 4 here; the sounds are covered by
// the table above.
TEST(Dialog, SubCommandFiveAsksTheSameDialogAndLeavesOneAnswer) {
  for (auto [events, answer] : {std::pair<std::string, int32_t>{Click(440, kOverYes), 1},
                                {Key(440, "0x01"), 0}}) {
    const Asked asked = Ask(events, 1, 0, {}, /*sub=*/5);
    EXPECT_EQ(asked.answer, answer) << asked.out;
    EXPECT_EQ(asked.depth_change, 1);
  }
}

TEST(Dialog, AGameThatNamesNoSoundsHearsNoneAndIsToldNothing) {
  // The three system sounds left empty, as many games leave them: hover,
  // press and release play nothing and show no box.
  const Asked asked = Ask(Click(440, kOverNo), 1, 0, [](PlayGame& game) {
    // Replaces the names Ask has already set, which works because setup runs after its defaults.
    game.args.Set("DecideSound", "").Set("CancelSound", "").Set("CursorOverSound", "");
  });
  EXPECT_EQ(asked.answer, 0) << asked.out;
  EXPECT_TRUE(asked.effects.empty());
  EXPECT_EQ(asked.out.find("messagebox"), std::string::npos) << asked.out;
}

TEST(Dialog, DialogsOffAnswersYesAtOnceAndStillTakesTheKind) {
  // No events are sent, so nothing could close a dialog that did open; the answer has to come
  // without input.
  const Asked asked = Ask("", /*dialog_setting=*/0);
  EXPECT_EQ(asked.answer, 1);
  // Growth is counted from before the kind was pushed, so a kind left on the stack would make this
  // 2.
  EXPECT_EQ(asked.depth_change, 1);
  EXPECT_TRUE(asked.effects.empty());
}

// Sends the same right click to kinds 10 and 8 to show that the kind decides what cancelling
// means: 1 for the notice, 0 for the question.
TEST(Dialog, CancelOnTheNoticeKindAnswersOneAndOthersZero) {
  struct Case {
    int32_t kind;
    std::string events;
    int32_t answer;
  };
  const Case cases[] = {
      {10, "440 mousemove 10 10\n" + Click(448, "10 10", "right"), 1},
      {10, Key(440, "0x01"), 1},
      {10, Click(440, kOverOk), 1},
      {8, "440 mousemove 10 10\n" + Click(448, "10 10", "right"), 0},
      {8, Click(440, kOverYes), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const Asked asked = Ask(c.events, 1, c.kind);
    EXPECT_EQ(asked.answer, c.answer) << asked.out;
    EXPECT_EQ(asked.depth_change, 0);  // the local dialog's asker popped its answer
  }
}

// Applies kinds to a dialog object directly, without asking, so the visible buttons and the
// question's state can be read between two kinds.
TEST(Dialog, TheNoticeShowsOnlyOkAndAQuestionBeyondThePicturesIsReportedOnce) {
  PlayGame game;
  game.packages = {"sysmenu", "dialog", "localdialog"};
  game.Check([] {
    CStylePackage* package = PlayGame::Package("dialog");
    gamemode::CExDialogObject dialog(PlayGame::Manager()->Context(), false, package);
    dialog.ApplyKind(10);
    // Dereferences the found object at once, so the path has to exist in the test package.
    auto shown = [&](const char* path) { return dialog.Find(CStringUTF8(path))->IsVisible(); };
    EXPECT_TRUE(shown("dialog:ok"));
    EXPECT_FALSE(shown("dialog:yes"));
    EXPECT_FALSE(shown("dialog:no"));
    auto* question = dynamic_cast<CButtonStyleObject*>(dialog.Find(CStringUTF8("dialog:string")));
    // The question's state is the kind itself, which selects its picture.
    EXPECT_EQ(question->GetState(), 10);
    dialog.ApplyKind(4);
    EXPECT_TRUE(shown("dialog:yes"));
    EXPECT_TRUE(shown("dialog:no"));
    EXPECT_FALSE(shown("dialog:ok"));
    // Kind 40 has no picture among the 16, so the state stays at 4 and the buttons of that kind
    // stay visible. The second call proves that a repeat adds no further message box.
    dialog.ApplyKind(40);  // 16 pictures only
    dialog.ApplyKind(40);
    EXPECT_EQ(question->GetState(), 4);
    EXPECT_TRUE(shown("dialog:yes"));
  });
  const auto& r = game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << r.out;
  const std::vector<std::string> boxes = game.h.Boxes();
  // An ASSERT, because the next line indexes boxes[0].
  ASSERT_EQ(boxes.size(), 1u) << r.out;
  EXPECT_EQ(boxes[0].rfind("string の 40 は存在しません", 0), 0u) << boxes[0];
}

TEST(Dialog, ALocalDialogHangsInItsContainerAtItsPrioritiesUntilItEnds) {
  PlayGame game;
  game.packages = {"sysmenu", "dialog", "localdialog"};
  game.args.Set("ScreenFadeTime", 20);
  game.h.ms_per_frame = 5;
  game.h.events = Click(440, kOverNo);
  game.h.frames = 3000;
  // Filled once by the probe while the dialog is open. The -1 values remain if the dialog was
  // never seen in its container.
  struct Seen {
    int base = -1, yes = -1, question = -1;
    bool in_container = false;
  } seen;
  bool detached = false;
  int32_t answer = -1;
  game.Check([&] {
    gamemode::CExTempManager* manager = PlayGame::Manager();
    render::CContainerSprite* container = manager->GetMessageContainer()->Get();
    // Leaves just this lambda on failure; the answer then stays -1 and the expectations after the
    // run fail too.
    ASSERT_NE(container, nullptr);
    CStylePackage* package = PlayGame::Package("localdialog");
    CStyleObject* whole = gamemode::FindObjectByPath(CStringUTF8("dialog"), package);
    CStyleObject* base = gamemode::FindObjectByPath(CStringUTF8("dialog:base"), package);
    CStyleObject* yes = gamemode::FindObjectByPath(CStringUTF8("dialog:yes"), package);
    CStyleObject* question = gamemode::FindObjectByPath(CStringUTF8("dialog:string"), package);
    // RunLocalDialog returns only when the dialog has ended, so its state while open has to be
    // read by a task that runs during the call.
    struct Probe final : IAppTask {
      Probe() : IAppTask(0, true) {}
      void Execute() override { if (fn) fn(); }
      std::function<void()> fn;
    } probe;
    probe.fn = [&] {
      // Keeps the first sighting; later frames must not overwrite it.
      if (seen.in_container) return;
      if (whole->GetParent() == container) {
        seen = {base->GetPriority(), yes->GetPriority(), question->GetPriority(), true};
      }
    };
    GetApp()->GetTaskList()->Add(&probe);
    answer = manager->RunLocalDialog(*GetDocument()->GetVM(), 14, container);
    // The list holds a pointer to a local object, so the probe must leave it before the lambda
    // returns.
    GetApp()->GetTaskList()->Remove(&probe);
    // Read straight after the call, to show that the dialog's end takes the group out of its
    // container.
    detached = whole->GetParent() == nullptr;
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out;
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(seen.in_container);
  // The base lies at 110, and the yes button and the question share 111, one step above it.
  EXPECT_EQ(seen.base, 110);
  EXPECT_EQ(seen.yes, 111);
  EXPECT_EQ(seen.question, 111);
  EXPECT_TRUE(detached);
}

// Places the pointer at (3, 4), opens a local dialog and reads where its start left the pointer. A
// warp lands on yes for kind 4, at (540, 410), and on ok for kind 10, at (640, 410).
TEST(Dialog, TheStartWarpsThePointerOnlyInAdvModeWithMouseMoveOn) {
  struct Case {
    const char* mode;
    int32_t mouse_move;
    int32_t kind;
    bool warped;
    int x, y;
  };
  const Case cases[] = {
      {"adv", 1, 4, true, 540, 410},
      {"adv", 1, 10, true, 640, 410},
      {"adv", 0, 4, false, 0, 0},
      {"comic", 1, 4, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.mouse_move << " " << c.kind);
    // An x of -1 means that nothing has been recorded yet; the probe writes only while it still
    // finds that value.
    platform::Point at{-1, -1};
    const Asked asked = Ask(Key(440, "0x01"), 1, c.kind, [&](PlayGame& game) {
      game.args.Set("PresentationMode", c.mode);
      game.args.Set(54, c.mouse_move);
      game.h.after_call = [&game, &at, first = true](int32_t sub) mutable {
        // Acts on the first sub-command 5 only, so the pointer is placed and the check is run a
        // single time.
        if (sub != 5 || !first) return;
        first = false;
        // Before the ask: put the pointer somewhere known, then record
        // where the dialog's start left it (read on the first idle).
        GetInputDevices()->GetMouse()->SetPosition({3, 4});
        struct Probe final : IAppTask {
          Probe(platform::Point& at) : IAppTask(0, true), at(at) {}
          void Execute() override {
            // Waits until the dialog is the top running object, then records once. Later pointer
            // moves do not change the result.
            if (at.x == -1 && GetApp()->GetTopRunObject() != nullptr &&
                dynamic_cast<const gamemode::CExDialogObject*>(GetApp()->GetTopRunObject())) {
              at = GetInputDevices()->GetMouse()->GetPosition();
            }
          }
          platform::Point& at;
        };
        // Rebuilt for each row, because the probe's reference is bound to that row's point.
        // Assigning a new probe destroys the old one, which must already be out of the task list.
        static std::unique_ptr<Probe> probe;
        probe = std::make_unique<Probe>(at);
        GetApp()->GetTaskList()->Add(probe.get());
        // The hook runs the pending check itself, so the dialog opens while the probe is listed.
        // The index has to advance with it.
        game.checks[game.next_check++]();
        GetApp()->GetTaskList()->Remove(probe.get());
      };
    });
    // An untouched pointer still reads (3, 4). If the probe never ran, the point is (-1, -1),
    // which fails the unwarped rows here and the warped ones on the coordinates below.
    EXPECT_EQ(at.x != 3 || at.y != 4, c.warped) << at.x << "," << at.y;
    if (c.warped) {
      EXPECT_EQ(at.x, c.x);
      EXPECT_EQ(at.y, c.y);
    }
    // Escape closes the dialog in each row, which answers 1 on notice kind 10 and 0 on kind 4.
    EXPECT_EQ(asked.answer, c.kind == 10 ? 1 : 0);
  }
}

}  // namespace

namespace {

// Checks the drawn pixels instead of the answer alone.
TEST(DialogFrames, CapturesShowTheDialogItsHoverAndPressAndItsEnd) {
  test_support::TempFolder shots("dialog-frames");
  const std::string events = std::string("400 mousemove ") + kOverNo + "\n420 mousedown left\n430 mouseup left\n";
  const Asked asked = Ask(events, 1, 0, [&](PlayGame& game) {
    // The capture frames fall between the events: 300 before the move at 400, 415 before the press
    // at 420, 425 before the release at 430, and 600 well after it.
    for (auto [frame, name] : {std::pair<uint64_t, const char*>{300, "shown"}, {415, "hover"},
                               {425, "pressed"}, {600, "after"}}) {
      game.h.captures.push_back({frame, (shots.path() / (std::string(name) + ".png")).string()});
    }
  });
  EXPECT_EQ(asked.answer, 0);
  using play_test::FaceColour;
  auto pixel = [&](const char* name, int x, int y) {
    const test_support::raster::Image image = test_support::ReadPng(shots.path() / (std::string(name) + ".png"));
    // A point outside the picture reads as 0 instead of reading beyond its data.
    return image.inside(x, y) ? image.at(x, y) : 0u;
  };
  // The panel and both buttons at rest; then "no" lit, then pressed; at the
  // end the dialog is gone.
  EXPECT_EQ(pixel("shown", 450, 270), play_test::kPanelColour);
  EXPECT_EQ(pixel("shown", 540, 410), FaceColour(0, 0));
  EXPECT_EQ(pixel("shown", 740, 410), FaceColour(0, 0));
  // The second number of FaceColour is the button state: 0 at rest, 1 hovered, 2 pressed.
  EXPECT_EQ(pixel("hover", 740, 410), FaceColour(0, 1));
  // Hovering one button must leave the other at rest.
  EXPECT_EQ(pixel("hover", 540, 410), FaceColour(0, 0));
  EXPECT_EQ(pixel("pressed", 740, 410), FaceColour(0, 2));
  EXPECT_NE(pixel("after", 450, 270), play_test::kPanelColour);
  EXPECT_NE(pixel("after", 740, 410), FaceColour(0, 2));
}

}  // namespace
