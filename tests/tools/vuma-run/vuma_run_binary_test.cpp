// The vuma-run executable end to end: its options, output lines and exit
// status, as external testers see them.

#include <gtest/gtest.h>

#include <fstream>

#include "core/app/instance_lock.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

using test_game::GameFolder;

// Runs the vuma-run executable through a shell and compares what it prints and returns with exact
// expectations. Most tests build a small game folder, pass its quoted path to RunBinary and check
// the Result, which keeps stdout and stderr apart. The game folder also serves as the child's lock
// directory, so a lock taken by the test process and one wanted by the child meet in the same
// place. The last test starts no child and calls the lock's naming function directly.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// The child's lock files go into `lock_dir` (its XDG_RUNTIME_DIR).
Result RunBinary(const std::string& args, const test_game::fs::path& lock_dir) {
  const test_support::TempFolder scratch("vuma-run-err");
  const std::string err_file = (scratch.path() / "stderr").string();
  // The shell splits `args` into words, so one string can carry several options; a path inside it
  // has to go through Quote first.
  const std::string command = "XDG_RUNTIME_DIR='" + lock_dir.string() + "' " +
                              std::string(VUMA_RUN_EXE) + " " + args + " 2>" + err_file;
  const test_support::CommandOutput ran = test_support::RunCommand(command);
  Result r;
  r.status = ran.status;
  r.out = ran.out;
  r.err = scratch.read("stderr");
  return r;
}

std::string Quote(const test_game::fs::path& p) { return "'" + p.string() + "'"; }

TEST(VumaRunBinary, BadUsageExitsWithTwo) {
  GameFolder game;
  // A script that ends at once: if a bad option were accepted, the run would finish normally, and
  // both the status and the empty stdout checks would fail.
  game.AddScript("start.scd", "end\n");
  game.Write();
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // child reads it.
  std::ofstream(game.dir() / "bad.events") << "5 explode\n";
  const std::string dir = Quote(game.dir());
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"", "no game folder"},
      {dir + " --frames x", "--frames"},
      {dir + " --frames", "needs a value"},
      {dir + " --ms-per-frame -1", "--ms-per-frame"},
      {dir + " --answer yes", "--answer"},
      {dir + " --capture 12", "--capture"},
      {dir + " --local-time 2024-05-01", "--local-time"},
      {dir + " --bogus", "unknown option"},
      {dir + " " + dir, "more than one"},
      {dir + " --events " + Quote(game.dir() / "none.events"), "cannot read"},
      {dir + " --events " + Quote(game.dir() / "bad.events"), "line 1"},
  };
  for (const Case& c : cases) {
    Result r = RunBinary(c.args, game.dir());
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

TEST(VumaRunBinary, EndsAndExitStatus) {
  GameFolder game;
  game.AddScript("start.scd",
                 "call 0 16 \"a\\\\b\\rc\"\n"  // a backslash and a carriage return
                 "end\n");
  game.AddScript("loop.scd", "top:\n jmp top\n");
  game.AddScript("error.scd", "push 21\ncallm\nend\n");
  game.Write("start.scd", /*packed=*/true);
  const std::string dir = Quote(game.dir());
  const std::string save = " --save-dir " + Quote(game.dir() / "save");

  Result r = RunBinary(dir + save + " --capture 3:" + Quote(game.dir() / "f.png"), game.dir());
  EXPECT_EQ(r.status, 0) << r.err;
  // The literal passes through two escapings: the script holds a\\b\rc, which the engine reads as
  // one backslash and a carriage return, and the output line escapes both again. The call takes
  // four instructions at one per frame, 0 to 3, hence the box in frame 3 and the end in frame 4.
  EXPECT_EQ(r.out, "messagebox 3 48 1 a\\\\b\\rc\\nstart.scd(18)\nend 4 empty\n");
  EXPECT_EQ(r.err, "") << r.err;
  EXPECT_TRUE(std::filesystem::exists(game.dir() / "f.png"));

  // The same folder with another start-up script: the frame limit.
  std::ofstream(game.dir() / "SystemInfo.json") << game.SystemInfo("loop.scd", true);
  // The script jumps to itself forever, so only the frame limit can end this run.
  r = RunBinary(dir + save + " --frames 40 --ms-per-frame 3", game.dir());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "end 40 limit\n");

  // An engine error: its box, then the end.
  std::ofstream(game.dir() / "SystemInfo.json") << game.SystemInfo("error.scd", true);
  // The 7 comes back as the box's third number, where the first run shows the default 1.
  r = RunBinary(dir + save + " --answer 7", game.dir());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "messagebox 1 48 7 Calling a function that is not registered.\\nerror.scd(6)\n"
            "end 1 error\n");
}

TEST(VumaRunBinary, SecondCopyOfAGameExitsSilently) {
  GameFolder game;
  game.AddScript("start.scd", "call 0 16 \"first\"\nend\n");
  game.Write();
  // This process plays the first copy: it holds the game's lock.
  InstanceLock first;
  // Must come before the child starts, and stay held while it runs.
  ASSERT_EQ(first.Acquire(game.id(), game.dir().string()), InstanceLock::Result::kAcquired);
  Result r = RunBinary(Quote(game.dir()) + " --save-dir " + Quote(game.dir() / "save"), game.dir());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "end 0 quit\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(first.IsHeld());
}

TEST(InstanceLock, NamesNeverChooseThePath) {
  struct Case {
    const char* id;
    const char* file;
  } cases[] = {
      {"game-1.0_x", "vuma-game-1.0_x.lock"},
      {"../../etc/x", "vuma-..%2F..%2Fetc%2Fx.lock"},
      {"a b/c", "vuma-a%20b%2Fc.lock"},
      {"ゲーム", "vuma-%E3%82%B2%E3%83%BC%E3%83%A0.lock"},
  };
  for (const Case& c : cases) EXPECT_EQ(InstanceLock::FileNameFor(c.id), c.file);
  // The two ids differ only in their 300th character, so simply cutting long names would give two
  // games one lock file.
  const std::string long_a = InstanceLock::FileNameFor(std::string(300, 'a'));
  const std::string long_b = InstanceLock::FileNameFor(std::string(299, 'a') + "b");
  EXPECT_LT(long_a.size(), 200u);
  EXPECT_NE(long_a, long_b);
}

}  // namespace
