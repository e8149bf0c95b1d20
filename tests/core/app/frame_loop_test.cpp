// The frame loop over hand-made run objects: stack handling, drawing, system
// requests, the per-frame random number, nested loops and the message-box rule.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "core/base/exceptions.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"

namespace {

namespace mb = platform::mb;
using platform::headless::ManualClock;
using platform::headless::ScriptedMessageBox;

// A display that counts the frames it is asked to draw.
class CountingFrameDisplay final : public IFrameDisplay {
 public:
  // Both readiness answers are yes, so the frame count moves only when the app itself decides to
  // draw.
  bool IsDeviceCreated() const override { return true; }
  bool IsReadyToDraw() override { return true; }
  void DrawFrame() override { ++m_frames_drawn; }
  uint64_t GetFramesDrawn() const { return m_frames_drawn; }

 private:
  uint64_t m_frames_drawn = 0;
};


// A run object scripted through callbacks, with counters for its calls. The app deletes a plain
// probe, so tests create those with new. A persistent one stays with the test and can live on its
// stack.
struct Probe : CRunObject {
  explicit Probe(bool persistent = false, int* deaths = nullptr) : deaths(deaths) {
    m_persistent = persistent;
  }
  ~Probe() override {
    if (deaths) ++*deaths;
  }
  // Setting m_running makes a probe without on_update stay on the stack until SetRunning(false) is
  // called on it.
  bool Start() override {
    ++starts;
    m_running = true;
    return true;
  }
  bool Update() override {
    ++updates;
    // With a callback set, its answer replaces m_running, so SetRunning no longer affects what
    // Update returns.
    if (on_update) return on_update();
    return m_running;
  }
  void End() override {
    ++ends;
    if (on_end) on_end();
  }
  int starts = 0, updates = 0, ends = 0;
  // Not owned, may be null. The counter lives outside the probe so that a test can still read it
  // after the app has deleted the object.
  int* deaths;
  std::function<bool()> on_update;
  std::function<void()> on_end;
};

struct CountingTask : IAppTask {
  CountingTask() : IAppTask(0, true) {}
  void Execute() override { ++runs; }
  int runs = 0;
};

class FrameLoop : public ::testing::Test {
 protected:
  // The environment holds addresses of the fixture's own fakes, and the loop is prepared here so
  // that each test can push objects and run frames at once.
  FrameLoop() {
    AppEnvironment env;
    env.clock = &clock;
    env.message_box = &box;
    env.display = &display;
    env.random_seed = 1234;
    app = std::make_unique<CVUMAWinApp>(env);
    app->PrepareFrameLoop();
  }
  // Runs one frame at a new clock value: the first frame sees 101, the next 102. False means that
  // the frame left the run stack empty.
  bool Frame() {
    clock.advance(1);
    return app->RunFrame(generator);
  }

  // The clock, box and display are declared before app, so they are built before it takes their
  // addresses and are destroyed after it.
  ManualClock clock{100};
  ScriptedMessageBox box;
  CountingFrameDisplay display;
  std::unique_ptr<CVUMAWinApp> app;
  // The fixed seed repeats the same sequence in each test run, which keeps comparisons of random
  // numbers stable.
  std::mt19937 generator{7};
};

TEST_F(FrameLoop, PoppingAndDrawing) {
  int deaths = 0;
  // The only object ends: the frame reports the empty stack.
  auto* only = new Probe(false, &deaths);
  app->PushRunObject(only);
  EXPECT_EQ(only->starts, 1);
  // Set after the push, which has already called Start; Update first runs in the next frame.
  only->on_update = [] { return false; };
  // The probe is deleted inside this frame, so from here on its pointer must not be used; deaths
  // tells what happened to it.
  EXPECT_FALSE(Frame());
  EXPECT_EQ(app->GetRunObjectCount(), 0u);
  EXPECT_EQ(deaths, 1);

  // A persistent object is ended but kept; a plain one is deleted after End.
  Probe bottom(true);
  app->PushRunObject(&bottom);
  auto* top = new Probe(false, &deaths);
  app->PushRunObject(top);
  top->on_update = [] { return false; };
  bool stack_shrunk_before_end = false;
  // Reads the count from inside End: 1 means that top has already left the stack and just bottom
  // remains, so code in End sees the stack without its own object.
  top->on_end = [&] { stack_shrunk_before_end = app->GetRunObjectCount() == 1; };
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(stack_shrunk_before_end);
  EXPECT_EQ(deaths, 2);
  // The frame that pops the top object does not go on to update the one below; bottom has to wait
  // for the next frame.
  EXPECT_EQ(bottom.updates, 0);

  // An End that asks for a redraw gets a second draw in the same frame.
  const uint64_t drawn = display.GetFramesDrawn();
  auto* redrawing = new Probe();
  app->PushRunObject(redrawing);
  redrawing->on_update = [&] {
    app->SetRedrawFlag();
    return false;
  };
  redrawing->on_end = [&] { app->SetRedrawFlag(); };
  EXPECT_TRUE(Frame());
  // One draw comes from the flag set in Update, the other from the flag set again in End.
  EXPECT_EQ(display.GetFramesDrawn(), drawn + 2);
  // No redraw asked: nothing drawn.
  EXPECT_TRUE(Frame());
  EXPECT_EQ(display.GetFramesDrawn(), drawn + 2);
  // Bottom was updated in one of the three frames since its push, the one in which it was on top.
  EXPECT_EQ(bottom.updates, 1);
  // Bottom is a local, so it has to leave the stack before the test returns. Being persistent, it
  // is still alive for the check of its ends.
  app->PopAllRunObjects();
  EXPECT_EQ(bottom.ends, 1);
}

TEST_F(FrameLoop, RandomNumberIsDrawnOncePerFrame) {
  Probe bottom(true);
  app->PushRunObject(&bottom);
  std::vector<uint32_t> seen;
  // Two reads per frame over two frames give the pattern a, a, b, b.
  bottom.on_update = [&] {
    seen.push_back(app->GetFrameRandom());
    seen.push_back(app->GetFrameRandom());
    return true;
  };
  Frame();
  Frame();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[2], seen[3]);
  EXPECT_NE(seen[0], seen[2]);
  app->PopAllRunObjects();
}

TEST_F(FrameLoop, SystemRequests) {
  // bit, active before, library 0 registered, answers -> handled, active after, bit kept,
  // boxes shown, Update ran, quit thrown.
  struct Case {
    const char* name;
    uint32_t bit;
    uint32_t active;
    // With library 0 registered, a quit request is handed to it and the message box is not shown.
    bool quit_library;
    std::vector<int> answers;
    bool handled;
    uint32_t active_after;
    bool bit_kept;
    size_t boxes;
    bool updated;
    bool quits;
  } cases[] = {
      {"quit, no library, Cancel", 0x01, 0, false, {2}, true, 0, false, 1, false, false},
      {"quit, no library, OK", 0x01, 0, false, {1}, true, 1, false, 1, false, true},
      {"quit with its library", 0x01, 0, true, {}, true, 1, false, 0, false, false},
      {"quit while quit runs: dropped", 0x01, 1, false, {}, false, 1, false, 0, true, false},
      {"title", 0x02, 0, false, {}, true, 2, false, 0, false, false},
      {"title while title runs", 0x02, 2, false, {}, false, 2, false, 0, true, false},
      {"configuration", 0x04, 0, false, {}, true, 4, false, 0, false, false},
      {"size dialog open", 0x08, 0, false, {}, true, 0, true, 0, false, false},
      {"game menu command", 0x10, 0, false, {}, true, 0x10, false, 0, false, false},
      {"plug-in signal", 0x20, 0, false, {}, true, 0x20, false, 0, false, false},
      {"plug-in signal waits for its handler", 0x20, 0x20, false, {}, false, 0x20, true, 0,
       true, false},
  };
  // The fixture's app and box are shared by all the rows, so each pass sets the request word, the
  // active word and the libraries anew. The size dialog row, for example, leaves its bit set in
  // the request word.
  for (const Case& c : cases) {
    Probe bottom(true);
    CountingTask task;
    app->GetTaskList()->Add(&task);
    app->PushRunObject(&bottom);
    for (int answer : c.answers) box.push_answer(answer);
    // The log grows from row to row, so boxes are counted as a difference.
    const size_t boxes_before = box.log().size();
    app->GetSystemRequestWord() = c.bit;
    ExContext* ex = app->GetExContext();
    ex->ActiveSystemRequest() = c.active;
    ex->ClearLibraries();
    if (c.quit_library) ex->SetLibrary(0, "quit");
    bool quit = false;
    try {
      // A quit leaves this statement by exception, so the return value is checked just for the
      // rows that come back normally.
      EXPECT_TRUE(Frame()) << c.name;
    } catch (const CSoftResetException&) {
      quit = true;
    }
    EXPECT_EQ(quit, c.quits) << c.name;
    EXPECT_EQ(task.runs, 1) << c.name << ": tasks run before requests";
    // A frame that handles a request skips Update; when the request is dropped or has to wait,
    // Update runs as usual.
    EXPECT_EQ(bottom.updates, c.updated ? 1 : 0) << c.name;
    EXPECT_EQ(ex->ActiveSystemRequest(), c.active_after) << c.name;
    EXPECT_EQ((app->GetSystemRequestWord() & c.bit) != 0, c.bit_kept) << c.name;
    EXPECT_EQ(box.log().size() - boxes_before, c.boxes) << c.name;
    if (c.boxes) {
      EXPECT_EQ(box.log().back().text, "ゲームを終了しますか？");
      EXPECT_EQ(box.log().back().type, mb::kOkCancel | mb::kIconWarning);
    }
    // By the time the quit exception gets here, the stack has been emptied; in the other rows
    // bottom is still on it.
    EXPECT_EQ(quit, app->GetRunObjectCount() == 0) << c.name;
    // The task and bottom are locals of this pass, so both must be out of the app before the pass
    // ends.
    app->GetTaskList()->Remove(&task);
    app->PopAllRunObjects();
  }
}

TEST_F(FrameLoop, PendingSignalIsHandledOnceItsHandlerEnded) {
  Probe bottom(true);
  app->PushRunObject(&bottom);
  // A reference to the context's own word: assigning to it changes what the next frame sees, and
  // reading it shows what the frame stored.
  uint32_t& active = app->GetExContext()->ActiveSystemRequest();
  active = 0x20;
  app->GetSystemRequestWord() = 0x20;
  Frame();
  EXPECT_EQ(app->GetSystemRequestWord(), 0x20u);
  active = 0;  // the running handler cleared the word
  Frame();
  EXPECT_EQ(app->GetSystemRequestWord(), 0u);
  EXPECT_EQ(active, 0x20u);
  app->PopAllRunObjects();
}

TEST_F(FrameLoop, DisallowedPopUpMenuDoesNotSwallowRequests) {
  // The pointer asked for the pop-up bar while the scripts keep it off: the
  // quit request must still be handled, and the bar's bit waits.
  Probe bottom(true);
  app->PushRunObject(&bottom);
  app->GetWindow().SetMenuStateBits(AppWindow::kMenuShowPopUp);
  app->GetSystemRequestWord() = CVUMAWinApp::kRequestQuit;
  // Cancel lets the frame return normally, where OK would throw the soft reset.
  box.push_answer(platform::id::kCancel);
  EXPECT_TRUE(Frame());
  ASSERT_FALSE(box.log().empty());
  EXPECT_EQ(box.log().back().text, "ゲームを終了しますか？");
  EXPECT_EQ(app->GetSystemRequestWord(), 0u);
  EXPECT_NE(app->GetWindow().GetMenuState() & AppWindow::kMenuShowPopUp, 0u);
  app->PopAllRunObjects();
}

TEST_F(FrameLoop, RunModalReturnsWhenTheStackShrinks) {
  Probe bottom(true);
  app->PushRunObject(&bottom);
  // Two objects pushed; the top one pops both (by ending itself and its parent).
  auto* parent = new Probe();
  auto* child = new Probe();
  app->PushRunObject(parent);
  app->PushRunObject(child);
  int frames = 0;
  // Answers true for frames 1 and 2 and false for frame 3, so the child is popped in the third
  // frame.
  child->on_update = [&] { return ++frames < 3; };
  // This just marks the parent. It would end at its own next Update, but RunModal returns first,
  // which is why two objects remain and not one.
  child->on_end = [&] { parent->SetRunning(false); };
  EXPECT_TRUE(app->RunModal());
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(app->GetRunObjectCount(), 2u);  // returned as soon as it shrank below 3

  // A nested loop whose frame empties the stack answers false.
  app->PopAllRunObjects();
  auto* last = new Probe();
  app->PushRunObject(last);
  last->on_update = [] { return false; };
  EXPECT_FALSE(app->RunModal());

  // Errors pass through a nested loop unchanged.
  auto* failing = new Probe();
  app->PushRunObject(failing);
  // The return type is spelled out because a lambda that only throws would be deduced as void and
  // would not fit on_update.
  failing->on_update = []() -> bool { throw CExecException("boom"); };
  EXPECT_THROW(app->RunModal(), CExecException);
  app->PopAllRunObjects();
}

TEST_F(FrameLoop, RunShowsErrorsAndEndsTheGame) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    const char* shown;  // null: nothing is shown
    AppEndReason reason;
  } cases[] = {
      {"file error", [] { throw CFileException("a.dat", "ファイルが見つかりません"); },
       "a.dat\nファイルが見つかりません", AppEndReason::kError},
      {"engine error", [] { throw CExecException("bad"); }, "bad", AppEndReason::kError},
      {"display error", [] { throw tagDirect3DException(-1, "device lost"); }, "device lost",
       AppEndReason::kError},
      {"standard exception", [] { throw std::out_of_range("index 9"); }, "index 9",
       AppEndReason::kError},
      {"soft reset", [] { throw CSoftResetException(0); }, nullptr, AppEndReason::kQuit},
      {"quit event", [] { throw script::kEventQuit; }, nullptr, AppEndReason::kQuit},
  };
  for (const Case& c : cases) {
    int deaths = 0;
    auto* object = new Probe(false, &deaths);
    app->PushRunObject(object);
    object->on_update = [&]() -> bool {
      c.thrower();
      return true;
    };
    const size_t boxes = box.log().size();
    // Run has to absorb each of these exceptions itself; one that escaped would fail the test.
    app->Run();
    EXPECT_EQ(app->GetEndReason(), c.reason) << c.name;
    EXPECT_EQ(app->GetRunObjectCount(), 0u) << c.name;
    EXPECT_EQ(deaths, 1) << c.name;
    if (c.shown) {
      // The file error shows how the text is built: the file name, a line break, then the message.
      ASSERT_EQ(box.log().size(), boxes + 1) << c.name;
      EXPECT_EQ(box.log().back().text, c.shown) << c.name;
      EXPECT_EQ(box.log().back().type, mb::kIconWarning) << c.name;
    } else {
      EXPECT_EQ(box.log().size(), boxes) << c.name;
    }
  }
}

TEST(FrameNumbers, ThePumpBelongsToTheFrameAfterIt) {
  // Records the frame number at each pump. The fourth call answers false, so Run gets three frames
  // before the pump ends it.
  struct CountingWindow : AppWindow {
    bool PumpMessages() override {
      seen_in_pump.push_back(app->GetCurrentFrameNumber());
      return seen_in_pump.size() < 4;
    }
    // Filled in after construction, because the app needs the window's address first.
    CVUMAWinApp* app = nullptr;
    std::vector<uint64_t> seen_in_pump;
  } window;
  ManualClock clock(0);
  ScriptedMessageBox box;
  AppEnvironment env;
  env.clock = &clock;
  env.message_box = &box;
  env.window = &window;
  CVUMAWinApp app(env);
  window.app = &app;
  app.PrepareFrameLoop();
  Probe bottom(true);
  std::vector<uint64_t> seen_in_frame;
  bottom.on_update = [&] {
    seen_in_frame.push_back(app.GetCurrentFrameNumber());
    return true;
  };
  app.PushRunObject(&bottom);
  app.Run();
  // Pump 0 and frame 0 share a number, and the last pump sees 3 although no frame 3 follows. The
  // clock stands still throughout, so the numbers do not depend on time.
  EXPECT_EQ(window.seen_in_pump, (std::vector<uint64_t>{0, 1, 2, 3}));
  EXPECT_EQ(seen_in_frame, (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_EQ(app.GetEndReason(), AppEndReason::kPumpEnded);
}

TEST(MessageBoxType, WarningIconForPlainButtonSets) {
  // Sixteen values cover the whole button field of a message-box type. For example, 4 gains the
  // warning icon while 2 comes back unchanged.
  for (uint32_t buttons = 0; buttons < 16; ++buttons) {
    const bool warned = buttons == 0 || buttons == 1 || buttons == 3 || buttons == 4;
    EXPECT_EQ(MessageBoxTypeWithIcon(buttons), warned ? (buttons | mb::kIconWarning) : buttons)
        << buttons;
    // A caller's own icon is kept.
    EXPECT_EQ(MessageBoxTypeWithIcon(buttons | mb::kIconError), buttons | mb::kIconError);
  }
}

TEST(ConfirmForceQuit, YesEndsNoReturns) {
  ManualClock clock(0);
  // Answers are used in order: No for the first call, Yes for the second.
  ScriptedMessageBox box({platform::id::kNo, platform::id::kYes});
  AppEnvironment env;
  env.clock = &clock;
  env.message_box = &box;
  // ConfirmForceQuit takes nothing but the text, so it is this app's construction that connects it
  // to the scripted box.
  CVUMAWinApp app(env);
  EXPECT_NO_THROW(ConfirmForceQuit("broken"));
  try {
    ConfirmForceQuit("broken");
    ADD_FAILURE() << "Yes must end the game";
  } catch (const CExecException& e) {
    EXPECT_EQ(e.utf8_text(), "強制終了しました。");
  }
  ASSERT_EQ(box.log().size(), 2u);
  EXPECT_EQ(box.log()[0].text, "broken\n強制終了しますか？");
  EXPECT_EQ(box.log()[0].type, mb::kYesNo | mb::kIconWarning);
}

}  // namespace
