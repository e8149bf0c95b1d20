// Sprite animations in whole game runs (vuma-run in-process, 5 ms a frame):
// steps built by module 34 run under a module-35 wait or task, the player
// skips or cancels with scripted input, and animation values that were run,
// copied or deleted answer with the modules' messages.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <optional>
#include <regex>

#include "render/layer.h"
#include "tests/modules/anime_script.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

using namespace anime_script;
using test_game::GameFolder;

constexpr uint32_t kMsPerFrame = 5;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
};

Picture ReadPng(const std::filesystem::path& path) {
  Picture out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) out.width = 0;
  return out;
}

// The leftmost white pixel of row y, or -1.
int WhiteAt(const Picture& p, int y) {
  for (int x = 0; x < p.width; ++x) {
    if (p.At(x, y) == 0xFFFFFF) return x;
  }
  return -1;
}

struct Box {
  uint64_t frame = 0;
  int answer = 0;
  std::string text;   // the whole text, escapes as printed
  std::string first;  // up to the first line break
};

struct GameRun {
  int status = -1;
  std::vector<Box> boxes;
  std::string end;
  std::vector<Picture> pictures;
  std::string out;

  const Box* Find(const std::string& prefix) const {
    for (const Box& b : boxes) {
      if (b.first.rfind(prefix, 0) == 0) return &b;
    }
    return nullptr;
  }
  uint64_t FrameOf(const std::string& prefix) const {
    const Box* b = Find(prefix);
    EXPECT_NE(b, nullptr) << prefix << "\n" << out;
    return b ? b->frame : 0;
  }
};

struct RunSetup {
  std::string events;
  std::vector<int> answers;
  std::vector<uint64_t> captures;
  std::map<std::string, std::string> scripts;
};

GameRun RunScript(const std::string& source, const RunSetup& setup = {}) {
  GameFolder game;
  game.AddScript("start.scd", ".locals 64\n" + source);
  for (const auto& [name, text] : setup.scripts) game.AddScript(name, text);
  game.Write();
  auto options = test_game::Options(game);
  options.ms_per_frame = kMsPerFrame;
  options.answers = setup.answers;
  if (!setup.events.empty()) {
    std::ofstream(game.dir() / "events.txt") << setup.events;
    options.events_file = (game.dir() / "events.txt").string();
  }
  for (size_t i = 0; i < setup.captures.size(); ++i) {
    options.captures.push_back({setup.captures[i], (game.dir() / ("f" + std::to_string(i) + ".png")).string()});
  }
  const test_game::RunOutput r = test_game::RunGameFolder(options);
  GameRun run;
  run.status = r.status;
  run.out = r.out + r.err;
  static const std::regex box_line(R"(messagebox (\d+) \d+ (-?\d+) (.*))");
  static const std::regex end_line(R"(end \d+ (\w+))");
  for (const std::string& line : r.lines) {
    std::smatch m;
    if (std::regex_match(line, m, box_line)) {
      Box b;
      b.frame = std::stoull(m[1]);
      b.answer = std::stoi(m[2]);
      b.text = m[3];
      b.first = b.text.substr(0, b.text.find("\\n"));
      run.boxes.push_back(b);
    } else if (std::regex_match(line, m, end_line)) {
      run.end = m[1];
    }
  }
  for (size_t i = 0; i < setup.captures.size(); ++i) {
    run.pictures.push_back(ReadPng(game.dir() / ("f" + std::to_string(i) + ".png")));
  }
  return run;
}

constexpr int kY = 10;

// Sprite 1 (4x4 white at (0, 10)) moves to (100, 10) over `length` ms under a
// wait; "before" and "after" boxes frame the run. `extra` adds steps or setup.
std::string MoveWait(int length, const std::string& setup = "", const std::string& extra = "") {
  return setup + MakeSprite(1, 0, kY, 4, 4, 0xFFFFFFFF) +
         Call(34, 1, {G(1), I(0), I(kY), I(100), I(kY), I(0), I(length)}) + extra +
         Call(35, 0, {I(0)}) + Store(20) + Call(35, 1, {G(20), G(1)}) + Say("before") +
         Call(35, 2, {R(20)}) + Say("after") + "end\n";
}

// A wait starts in the frame of its run and steps from the next frame on
// (5 ms later), then every 15 ms; the step at or after `length` ms ends it.
// Answers the frames that adds to an empty wait (which ends at its first step).
int64_t StepFrames(uint32_t length) {
  uint32_t at = kMsPerFrame;
  while (at < length) at += 15;
  return at / kMsPerFrame - 1;
}

// Frames from the "before" box to the "after" box.
int64_t WaitFrames(const GameRun& run) {
  return static_cast<int64_t>(run.FrameOf("after")) - static_cast<int64_t>(run.FrameOf("before"));
}

TEST(AnimeWaits, AMoveHoldsTheScriptToItsStepAndShowsItsEnd) {
  // The same script with an empty sync gives the frames the calls themselves take.
  const std::string no_sprites = MakeSprite(1, 0, kY, 4, 4, 0xFFFFFFFF) + Call(35, 0, {I(0)}) +
                                 Store(20) + Say("before") + Call(35, 2, {R(20)}) + Say("after") +
                                 "end\n";
  const GameRun base = RunScript(no_sprites);
  ASSERT_EQ(base.status, 0) << base.out;
  const int64_t calls = WaitFrames(base);

  const GameRun first = RunScript(MoveWait(1000));
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_EQ(WaitFrames(first) - calls, StepFrames(1000));

  // Midway the sprite is on its way; when the script goes on it is at its end.
  const uint64_t after = first.FrameOf("after");
  RunSetup setup;
  setup.captures = {after - 100, after};
  const GameRun shown = RunScript(MoveWait(1000), setup);
  ASSERT_EQ(shown.pictures.size(), 2u);
  ASSERT_EQ(shown.pictures[1].width, 640);
  const int mid = WhiteAt(shown.pictures[0], kY);
  EXPECT_GT(mid, 30);
  EXPECT_LT(mid, 70);
  EXPECT_EQ(WhiteAt(shown.pictures[1], kY), 100);
  // The manual clock repeats every frame exactly.
  const GameRun again = RunScript(MoveWait(1000), setup);
  EXPECT_EQ(again.pictures[0].rgba, shown.pictures[0].rgba);
  EXPECT_EQ(again.pictures[1].rgba, shown.pictures[1].rgba);
}


// Frames the calls around a wait take by themselves (an empty wait ends on its
// first update).
int64_t CallFrames() {
  static const int64_t frames = [] {
    const std::string no_sprites = MakeSprite(1, 0, kY, 4, 4, 0xFFFFFFFF) + Call(35, 0, {I(0)}) +
                                   Store(20) + Say("before") + Call(35, 2, {R(20)}) +
                                   Say("after") + "end\n";
    const GameRun base = RunScript(no_sprites);
    EXPECT_EQ(base.status, 0) << base.out;
    return WaitFrames(base);
  }();
  return frames;
}

TEST(AnimeWaits, SpeedModesAndLoops) {
  struct Case {
    const char* what;
    std::string setup;
    std::string extra;
    int64_t frames;  // of the wait itself
  };
  const Case cases[] = {
      // Halved: the move ends at 500 ms.
      {"speed 1", Call(0, 17, {I(1)}), "", StepFrames(500)},
      // Instant: the first step ends it.
      {"speed 2", Call(0, 17, {I(2)}), "", StepFrames(0)},
      // Loop once at 1000: the list restarts at the step that reached it
      // (1010) and plays once more, to the first step 1000 ms after that.
      {"loop 1", "", Call(34, 8, {G(1), I(1), I(1000)}), StepFrames(1000) + 1005 / kMsPerFrame},
      // A loop count of 0 never restarts.
      {"loop 0", "", Call(34, 8, {G(1), I(0), I(1000)}), StepFrames(1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GameRun run = RunScript(MoveWait(1000, c.setup, c.extra));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(WaitFrames(run) - CallFrames(), c.frames);
  }
}

TEST(AnimeWaits, SkipAndCancelEndTheWaitWithItsFinalFrame) {
  // Every case sets or clears the Ctrl-skip bit first, so all waits begin in
  // the same frame.
  const std::string ctrl_skip = Call(0, 2, {H(0x200), I(1)});
  const std::string no_ctrl_skip = Call(0, 2, {H(0x200), I(0)});
  const GameRun probe = RunScript(MoveWait(1000, ctrl_skip));
  ASSERT_EQ(probe.status, 0) << probe.out;
  const uint64_t before = probe.FrameOf("before");
  // 40 frames (200 ms) into the wait.
  const uint64_t during = before + static_cast<uint64_t>(CallFrames()) + 40;
  const auto at = [](uint64_t frame, const std::string& event) {
    return std::to_string(frame) + " " + event + "\n";
  };
  struct Case {
    const char* what;
    std::string setup;
    std::string events;
    bool ends_early;
  };
  const Case cases[] = {
      {"ctrl with 0x200", ctrl_skip, at(during, "keydown 29"), true},
      {"right ctrl with 0x200", ctrl_skip, at(during, "keydown 157"), true},
      {"ctrl without 0x200", no_ctrl_skip, at(during, "keydown 29"), false},
      {"right click", ctrl_skip, at(during, "mousedown right 5 5"), true},
      {"escape held", ctrl_skip, at(during, "keydown 1"), true},
      {"delete held", no_ctrl_skip, at(during, "keydown 211"), true},
      {"escape tapped during", ctrl_skip, at(during, "keydown 1") + at(during + 1, "keyup 1"),
       true},
      // Pressed for something else before the wait began: no cancel.
      {"escape tapped before", ctrl_skip, at(2, "keydown 1") + at(3, "keyup 1"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSetup setup;
    setup.events = c.events;
    const GameRun run = RunScript(MoveWait(1000, c.setup), setup);
    ASSERT_EQ(run.status, 0) << run.out;
    const int64_t frames = WaitFrames(run) - CallFrames();
    if (c.ends_early) {
      // Ended by the update of the event's frame: 40 frames after the empty
      // wait would have ended, the calls after it unchanged (4 frames).
      EXPECT_EQ(frames, 44);
    } else {
      EXPECT_EQ(frames, StepFrames(1000));
    }
    // However it ended, the script goes on with the sprite at its end.
    RunSetup shot = setup;
    shot.captures = {run.FrameOf("after")};
    const GameRun seen = RunScript(MoveWait(1000, c.setup), shot);
    ASSERT_EQ(seen.pictures.size(), 1u);
    EXPECT_EQ(WhiteAt(seen.pictures[0], kY), 100);
  }
}

TEST(AnimeWaits, ATaskRunsBesideTheScriptUntilCleared) {
  const std::string task = MakeSprite(1, 0, kY, 4, 4, 0xFFFFFFFF) +
                           Call(34, 1, {G(1), I(0), I(kY), I(100), I(kY), I(0), I(1000)}) +
                           Call(35, 0, {I(1)}) + Store(20) + G(20) + Store(21) +
                           Call(35, 1, {G(20), G(1)}) + Say("before") + Call(35, 2, {R(20)}) +
                           Say("after") +
                           // Run again through the copy while it runs: still once.
                           Call(35, 2, {G(21)}) + Call(0, 9, {I(300)}) + Call(35, 3) +
                           Say("cleared") + Call(0, 9, {I(1000)}) + Say("end") + "end\n";
  const GameRun run = RunScript(task);
  ASSERT_EQ(run.status, 0) << run.out;
  // The script did not wait for the task (an empty wait takes one frame).
  EXPECT_EQ(WaitFrames(run), CallFrames() - 1);
  RunSetup setup;
  setup.captures = {run.FrameOf("cleared"), run.FrameOf("end")};
  const GameRun seen = RunScript(task, setup);
  ASSERT_EQ(seen.pictures.size(), 2u);
  const int x = WhiteAt(seen.pictures[0], kY);
  EXPECT_GT(x, 20);
  EXPECT_LT(x, 50);
  // Cleared: the sprite stays where its last step put it.
  EXPECT_EQ(WhiteAt(seen.pictures[1], kY), x);
}

// Runs `body` after a wait on sprite 1 was made in local 20 and copied to 21.
std::string WithRunSync(const std::string& body) {
  return MakeSprite(1, 0, kY, 4, 4, 0xFFFFFFFF) + Call(35, 0, {I(0)}) + Store(20) + G(20) +
         Store(21) + Call(35, 1, {G(20), G(1)}) + Call(35, 2, {R(20)}) + Say("ran") + I(77) +
         body + ShowInt("top=") + "end\n";
}

TEST(AnimeWaits, RunOrDeletedValuesAnswerWithTheirMessages) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<int> answers;
    std::string message;  // the quit question's text, up to the trace
    int status;
  };
  const Case cases[] = {
      // The copy names a wait the stack has deleted: a value of the wrong kind.
      {"copy after its end, No", Call(35, 2, {G(21)}), {1, 7},
       "アニメオブジェクトを渡してください", 0},
      {"copy after its end, Yes", Call(35, 2, {G(21)}), {1, 6},
       "アニメオブジェクトを渡してください", 1},
      {"copy filled after its end", Call(35, 1, {G(21), G(1)}), {1, 7},
       "アニメオブジェクトを渡してください", 0},
      // The run emptied the value itself.
      {"emptied value run again", Call(35, 2, {R(20)}), {1, 7},
       "アニメオブジェクトが作成されていません。\\n終了しますか？", 0},
      {"emptied value filled", Call(35, 1, {R(20), G(1)}), {1, 7},
       "アニメオブジェクトが作成されていません", 0},
      {"not an animation", Call(35, 2, {I(5)}), {1, 7}, "アニメオブジェクトを渡してください", 0},
      {"not a sprite", Call(35, 0, {I(1)}) + Store(22) + Call(35, 1, {G(22), I(3)}), {1, 7},
       "スプライトオブジェクトを渡してください", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSetup setup;
    setup.answers = c.answers;
    const GameRun run = RunScript(WithRunSync(c.body), setup);
    EXPECT_EQ(run.status, c.status) << run.out;
    const Box* question = nullptr;
    for (const Box& b : run.boxes) {
      if (b.text.find("強制終了しますか？") != std::string::npos) question = &b;
    }
    ASSERT_NE(question, nullptr) << run.out;
    EXPECT_EQ(question->text.substr(0, question->text.find("\\nstart.scd")), c.message);
    if (c.status == 0) {
      // No: the call ends, every argument taken, and the script goes on.
      ASSERT_NE(run.Find("top="), nullptr) << run.out;
      EXPECT_EQ(run.Find("top=")->first, "top=77");
    } else {
      EXPECT_EQ(run.boxes.back().first, "強制終了しました。");
    }
  }
}

TEST(AnimeWaits, ModeTwoMakesNothing) {
  const GameRun run = RunScript(I(77) + Call(35, 0, {I(2)}) + ShowInt("made=") + ShowInt("top=") +
                                "end\n");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.Find("made=")->first, "made=0");
  EXPECT_EQ(run.Find("top=")->first, "top=77");
}

TEST(AnimeWaits, ReleasedSpritesAndWaitsNeverRun) {
  // A sprite released while its task steps it, a wait made and never run, and
  // a task never run: the run ends cleanly (the sanitizers watch).
  const std::string code = MakeSprite(1, 0, kY, 4, 4, 0xFFFFFFFF) +
                           MakeSprite(2, 0, 20, 4, 4, 0xFFFFFFFF) +
                           Call(34, 1, {G(1), I(0), I(kY), I(100), I(kY), I(0), I(1000)}) +
                           Call(34, 6, {G(2), G(1), I(0), I(100), I(0), I(1000)}) +
                           Call(35, 0, {I(1)}) + Store(20) + Call(35, 1, {G(20), G(1)}) +
                           Call(35, 1, {G(20), G(2)}) + Call(35, 2, {R(20)}) +
                           Call(0, 9, {I(200)}) + Call(32, 0, {I(1), I(1)}) +
                           Call(0, 9, {I(1000)}) + Call(35, 0, {I(0)}) + Store(21) +
                           Call(35, 0, {I(1)}) + Store(22) + Say("done") + "end\n";
  const GameRun run = RunScript(code);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.Find("done"), nullptr);
}

TEST(AnimeWaits, EveryCallOfModules34And35LeavesTheStackBalanced) {
  struct Row {
    int module;
    int fn;
    std::vector<std::string> args;
    int pushed;
  };
  const std::string S = G(1);    // sprite 1
  const std::string A = G(20);   // a task
  const std::string W = G(21);   // a wait
  const std::string U = G(22);   // an emptied value
  const Row rows[] = {
      {34, 0, {S, I(1), I(0)}, 0},
      {34, 1, {S, I(0), I(0), I(1), I(1), I(0), I(10)}, 0},
      {34, 2, {S, I(0), I(100), I(0), I(10)}, 0},
      {34, 3, {S, I(0), I(90), I(0), I(10)}, 0},
      {34, 4, {S, I(100), I(100), I(50), I(50), I(0), I(10)}, 0},
      {34, 5, {S, T("none"), I(1), I(0), I(10)}, 0},
      {34, 6, {S, G(2), I(0), I(100), I(0), I(10)}, 0},
      {34, 7, {S, I(3), I(0), I(10)}, 0},
      {34, 8, {S, I(1), I(10)}, 0},
      {34, 0, {I(4), I(1), I(0)}, 0},
      {34, 6, {S, I(4), I(0), I(100), I(0), I(10)}, 0},
      {34, 9, {}, 0},
      {35, 0, {I(0)}, 1},
      {35, 0, {I(1)}, 1},
      {35, 0, {I(2)}, 1},
      {35, 1, {A, S}, 0},
      {35, 1, {W, S}, 0},
      {35, 1, {I(3), S}, 0},
      {35, 1, {A, I(3)}, 0},
      {35, 1, {U, S}, 0},
      {35, 2, {R(20)}, 0},
      {35, 2, {U}, 0},
      {35, 2, {T("x")}, 0},
      {35, 3, {}, 0},
      {35, 4, {}, 0},
  };
  const std::string setup = MakeSprite(1, 0, kY, 4, 4, 0xFFFFFFFF) +
                            MakeSprite(2, 0, 20, 4, 4, 0xFFFFFFFF) + Call(35, 0, {I(1)}) +
                            Store(20) + Call(35, 0, {I(0)}) + Store(21) + Call(35, 0, {I(1)}) +
                            Store(22) + Call(35, 2, {R(22)});
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.module) + " " + std::to_string(row.fn) + " (" +
                 std::to_string(row.args.size()) + " arguments)");
    std::string call;
    for (auto it = row.args.rbegin(); it != row.args.rend(); ++it) call += *it;
    call += I(row.fn) + I(row.module) + "callm\n";
    for (int i = 0; i < row.pushed; ++i) call += "drop\n";
    RunSetup answers;
    answers.answers = {1, 7};  // an OK box, or No to quitting
    const GameRun run = RunScript(setup + I(77) + call + ShowInt("top=") + "end\n", answers);
    EXPECT_EQ(run.status, 0) << run.out;
    const Box* top = run.Find("top=");
    ASSERT_NE(top, nullptr) << run.out;
    EXPECT_EQ(top->first, "top=77") << run.out;
  }
}

TEST(AnimeWaits, AMoveAndFadeShowTheStepRuleAndTheBlendRuleExactly) {
  // Sprite 1 fades in from 0 to 100 % while it moves, over 1000 ms.
  const std::string code = MoveWait(1000, "", Call(34, 2, {G(1), I(0), I(100), I(0), I(1000)}));
  const GameRun probe = RunScript(code);
  ASSERT_EQ(probe.status, 0) << probe.out;
  // The wait started in the frame 202 + 4 before "after" (its last step at
  // 1010 ms pops it; "after" takes four instructions more).
  const uint64_t start = probe.FrameOf("after") - StepFrames(1000) - 1 - 4;
  const std::vector<uint64_t> frames = {start + 3, start + 40, start + 106, start + 150};
  RunSetup setup;
  setup.captures = frames;
  const GameRun first = RunScript(code, setup);
  const GameRun second = RunScript(code, setup);
  ASSERT_EQ(first.pictures.size(), frames.size());
  const render::MulTable& mul = render::ILayer::GetMulTable();
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(frames[i]);
    // The last step at or before the frame: 5 ms after the start, then every 15.
    const uint32_t now = static_cast<uint32_t>(frames[i] - start) * kMsPerFrame;
    const uint32_t t = now < 5 ? 0 : 5 + (now - 5) / 15 * 15;
    const int x = static_cast<int>(t * 100 / 1000);
    const int alpha = std::min(255, static_cast<int>(static_cast<float>(t) / 1000.0f * 255.0f));
    const int grey = mul[alpha][255] + mul[255 - alpha][0];
    const Picture& p = first.pictures[i];
    ASSERT_EQ(p.width, 640);
    for (int dy = -1; dy <= 4; ++dy) {
      for (int dx = -1; dx <= 4; ++dx) {
        if (x + dx < 0) continue;
        const bool inside = dx >= 0 && dx < 4 && dy >= 0 && dy < 4;
        const uint32_t expect = inside ? static_cast<uint32_t>(grey) * 0x010101u : 0u;
        ASSERT_EQ(p.At(x + dx, kY + dy), expect) << x + dx << "," << kY + dy;
      }
    }
    EXPECT_EQ(second.pictures[i].rgba, p.rgba);
  }
}

TEST(AnimeWaits, AUserAnimationThatClearsItsOwnTask) {
  // fx.anime's step stage clears every background animation, its own task
  // among them, while that task is updating.
  RunSetup setup;
  setup.scripts["fx.anime"] = "function \"fx.anime\" 2 2 1\n" + Call(35, 3) +
                              "return\nend function\nend\n";
  const std::string code = Call(13, 0, {I(0), T("fx.anime")}) + Call(13, 3, {T("fx")}) +
                           Store(23) + MakeSprite(1, 0, kY, 4, 4, 0xFFFFFFFF) +
                           Call(34, 7, {G(1), G(23), I(0), I(1000)}) +
                           Call(34, 1, {G(1), I(0), I(kY), I(100), I(kY), I(0), I(1000)}) +
                           Call(35, 0, {I(1)}) + Store(20) + Call(35, 1, {G(20), G(1)}) +
                           Call(35, 2, {R(20)}) + Call(0, 9, {I(300)}) + Say("done") + "end\n";
  const GameRun run = RunScript(code, setup);
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_NE(run.Find("done"), nullptr) << run.out;
}

}  // namespace
