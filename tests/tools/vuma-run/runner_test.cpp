// The headless runner in-process: small game folders run through RunGame and
// checked by the lines it prints.
#include <gtest/gtest.h>

#include "core/app/instance_lock.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "script/func.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

using test_game::GameFolder;
using test_game::Options;
using test_game::RunGameFolder;

std::vector<std::string> Boxes(const test_game::RunOutput& r) {
  std::vector<std::string> boxes;
  for (const std::string& line : r.lines) {
    if (line.rfind("messagebox ", 0) == 0) boxes.push_back(line);
  }
  return boxes;
}

TEST(Runner, StartupScriptRunsToItsEnd) {
  GameFolder game;
  game.AddScript("start.scd", "text \"hello\"\nend\n");
  game.Write();
  auto r = RunGameFolder(Options(game));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Frame 0 appends the text, frame 1 ends the script and empties the stack.
  ASSERT_EQ(r.lines.size(), 1u) << r.out;
  EXPECT_EQ(r.lines[0], "end 1 empty");
}

TEST(Runner, PackedArchiveAndTheFrameLimit) {
  GameFolder game;
  game.AddScript("start.scd", "top:\n  jmp top\n");
  game.Write("start.scd", /*packed=*/true);
  auto options = Options(game);
  options.frames = 25;
  auto r = RunGameFolder(options);
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back(), "end 25 limit");
}

TEST(Runner, WaitsFollowTheManualClock) {
  // The wait is pushed in frame 3 (four instructions: three pushes and the
  // call) and ends in the first frame at least 500 ms later; the message's call
  // is the fourth instruction after that.
  struct Case {
    uint32_t ms_per_frame;
    uint64_t box_frame;
  } cases[] = {{1, 3 + 500 + 4}, {10, 3 + 50 + 4}, {7, 3 + 72 + 4}};
  for (const Case& c : cases) {
    GameFolder game;
    game.AddScript("start.scd", "call 0 9 500\ncall 0 16 \"done\"\nend\n");
    game.Write();
    auto options = Options(game);
    options.ms_per_frame = c.ms_per_frame;
    auto r = RunGameFolder(options);
    EXPECT_EQ(r.status, 0) << r.out;
    auto boxes = Boxes(r);
    ASSERT_EQ(boxes.size(), 1u) << r.out;
    // The trace shows the position after the call (16 + 17 bytes).
    EXPECT_EQ(boxes[0], "messagebox " + std::to_string(c.box_frame) + " 48 1 done\\nstart.scd(33)")
        << "ms per frame " << c.ms_per_frame;
  }
}

// A module for the tests: sub-function 0 pops a script name and calls that
// script (it runs on top of the caller and returns to it at its end); 1 saves
// the running scripts into the snapshot and resumes there; 2 does the same
// after damaging the top record (a position far past the end of the code).
class TestModule : public CFunc {
 public:
  explicit TestModule(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript&) override {
    CVUMAWinDoc* doc = GetDocument();
    const int32_t sub = PopInt();
    if (sub == 0) {
      const CStringUTF8 name = PopText();
      doc->PushScript(doc->LoadScript(name, 0).release());
      return;
    }
    CFlagTable& snapshot = doc->GetSnapshotFlagTable();
    doc->SaveMessageStack(snapshot);
    if (sub == 2) {
      CFlagRecord record = *snapshot.Find(CVUMAWinDoc::kMessageStackRecord, 0);
      record.values[1] = CScriptValue(1000000);
      record.values[2] = CScriptValue(0);
      snapshot.Set(record);
    }
    doc->ThrowExceptionEvent(script::kEventResume);
  }
};

void AddTestModule(script::ModuleTable& table) {
  table.Set(10, &script::RunModule<TestModule>);
}

TEST(Runner, CalledScriptRunsAndReturns) {
  GameFolder game;
  game.AddScript("start.scd",
                 ".source \"start\"\n"
                 "call 10 0 \"sub.scd\"\n"
                 "call 0 16 \"back\"\n"
                 "end\n");
  game.AddScript("sub.scd", "call 0 16 \"in sub\"\nend\n");
  game.Write();
  auto options = Options(game);
  options.extra_modules = AddTestModule;
  auto r = RunGameFolder(options);
  EXPECT_EQ(r.status, 0) << r.out;
  auto boxes = Boxes(r);
  ASSERT_EQ(boxes.size(), 2u) << r.out;
  // Inside the called script the trace names both scripts, the top one first.
  EXPECT_NE(boxes[0].find(" in sub\\nsub.scd(19)\\nstart.scd(20)"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find(" back\\nstart.scd(37)"), std::string::npos) << boxes[1];
  EXPECT_EQ(r.lines.back().substr(r.lines.back().rfind(' ')), " empty");
}

TEST(Runner, RestartAndQuit) {
  GameFolder game;
  game.AddScript("start.scd", "call 0 7 \"second.scd\"\nend\n");
  game.AddScript("second.scd", "call 0 16 \"second\"\ncall 0 6\nend\n");
  game.Write();
  auto r = RunGameFolder(Options(game));
  EXPECT_EQ(r.status, 0) << r.out;
  auto boxes = Boxes(r);
  ASSERT_EQ(boxes.size(), 1u) << r.out;
  EXPECT_NE(boxes[0].find(" second\\nsecond.scd("), std::string::npos) << boxes[0];
  EXPECT_EQ(r.lines.back().substr(r.lines.back().rfind(' ')), " quit");

  // A restart into a script that is not there ends the game with the loader's message.
  GameFolder broken;
  broken.AddScript("start.scd", "call 0 7 \"gone.scd\"\nend\n");
  broken.Write();
  r = RunGameFolder(Options(broken));
  EXPECT_EQ(r.status, 1) << r.out;
  boxes = Boxes(r);
  ASSERT_EQ(boxes.size(), 1u) << r.out;
  EXPECT_NE(boxes[0].find(" 48 1 gone.scd\\nファイルが見つかりません\\nstart.scd("),
            std::string::npos)
      << boxes[0];
  EXPECT_EQ(r.lines.back().substr(r.lines.back().rfind(' ')), " error");
}

TEST(Runner, MissingStartupScriptShowsTheLoaderMessage) {
  GameFolder game;
  game.AddScript("start.scd", "end\n");
  game.Write("nothere.scd");
  auto r = RunGameFolder(Options(game));
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.lines.size(), 2u) << r.out;
  EXPECT_EQ(r.lines[0], "messagebox 0 48 1 nothere.scd\\nファイルが見つかりません");
  EXPECT_EQ(r.lines[1], "end 0 error");
}

TEST(Runner, MissingSettingsFile) {
  GameFolder game;  // nothing written
  auto r = RunGameFolder(Options(game));
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.lines.size(), 2u) << r.out;
  EXPECT_NE(r.lines[0].find("SystemInfo.json の読み込みに失敗しました。"), std::string::npos)
      << r.lines[0];
  EXPECT_EQ(r.lines[1], "end 0 error");
}

TEST(Runner, SaveFolderThatCannotBeMadeIsReportedAndTheGameGoesOn) {
  GameFolder game;
  game.AddScript("start.scd", "end\n");
  game.Write();
  std::ofstream(game.dir() / "blocker") << "a file where the folder should be";
  auto options = Options(game);
  options.save_dir = (game.dir() / "blocker" / "save").string();
  auto r = RunGameFolder(options);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 2u) << r.out;
  EXPECT_EQ(r.lines[0], "messagebox 0 48 1 セーブフォルダの作成に失敗しました。\\n" + options.save_dir);
  EXPECT_EQ(r.lines[1], "end 0 empty");
}

TEST(Runner, SecondInstanceExitsSilently) {
  GameFolder game;
  game.AddScript("start.scd", "call 0 16 \"ran\"\nend\n");
  game.Write();
  InstanceLock first;
  ASSERT_EQ(first.Acquire(game.id(), game.dir().string()), InstanceLock::Result::kAcquired);
  auto r = RunGameFolder(Options(game));
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 1u) << r.out;
  EXPECT_EQ(r.lines[0], "end 0 quit");
  first.Release();
  r = RunGameFolder(Options(game));  // the lock is free again: the game runs
  EXPECT_EQ(Boxes(r).size(), 1u) << r.out;
}

TEST(Runner, CloseBoxAsksBeforeQuitting) {
  // The close box and the menu's quit command ask the same question.
  struct Case {
    const char* event;
    int answer;
    const char* end_reason;
  } cases[] = {{"close", 1, " quit"}, {"close", 2, " empty"}, {"command 40002", 1, " quit"}};
  for (const Case& c : cases) {
    GameFolder game;
    game.AddScript("start.scd", "push 1\ndrop\npush 2\ndrop\nend\n");
    game.Write();
    std::ofstream(game.dir() / "events.txt") << "# the player leaves\n1 " << c.event << "\n";
    auto options = Options(game);
    options.events_file = (game.dir() / "events.txt").string();
    options.answers = {c.answer};
    auto r = RunGameFolder(options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 2u) << r.out;
    EXPECT_EQ(r.lines[0], "messagebox 1 49 " + std::to_string(c.answer) +
                              " ゲームを終了しますか？");
    EXPECT_EQ(r.lines[1].substr(r.lines[1].rfind(' ')), c.end_reason);
  }
}

TEST(Runner, ResumeRebuildsTheScriptsFromTheSnapshot) {
  // The marker records label 0; every resume jumps back there, so the message
  // after the label shows again and again until the frame limit.
  GameFolder game;
  game.AddScript("start.scd",
                 ".labels again\n"
                 "marker 0 7\n"
                 "again:\n"
                 "call 0 16 \"here\"\n"
                 "call 10 1\n"
                 "end\n");
  game.Write();
  auto options = Options(game);
  options.frames = 200;
  options.extra_modules = AddTestModule;
  auto r = RunGameFolder(options);
  auto boxes = Boxes(r);
  // It resumes forever at the label; every round shows the message once.
  EXPECT_GE(boxes.size(), 5u) << r.out;
  EXPECT_EQ(r.status, 3);

  // A damaged record (position past the end of the code) is refused with an
  // error instead of jumping into garbage.
  GameFolder damaged;
  damaged.AddScript("start.scd", "call 0 16 \"once\"\ncall 10 2\nend\n");
  damaged.Write();
  options = Options(damaged);
  options.extra_modules = AddTestModule;
  r = RunGameFolder(options);
  boxes = Boxes(r);
  ASSERT_EQ(boxes.size(), 2u) << r.out;
  EXPECT_NE(boxes[1].find(" start.scd の読み込みに失敗しました。"), std::string::npos) << boxes[1];
  EXPECT_EQ(r.status, 1);
}

}  // namespace
