/*
 * Checks the lock that keeps a second copy of a game from starting, from the lock file itself up
 * to a whole game run. Acquire names the file after the game id and puts it in the given folder,
 * or in a default one when none is given; Release removes it again. The results keep a lock held
 * elsewhere apart from one that could not be made, because the game still runs in the second case.
 * One test changes XDG_RUNTIME_DIR for the whole process and puts it back at its end.
 */
#include "core/app/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(InstanceLock, TheLockFileGoesAtReleaseAndASecondCopyIsKeptOut) {
  test_support::TempFolder folder{"vuma-lock"};
  InstanceLock first;
  ASSERT_EQ(first.Acquire("game", folder.path().string()), InstanceLock::Result::kAcquired);
  const fs::path file = first.GetPath();
  EXPECT_TRUE(fs::exists(file));
  // Both locks live in one process, so they must clash between two objects and not just between
  // two processes. POSIX record locks taken with fcntl would not do that.
  InstanceLock second;
  EXPECT_EQ(second.Acquire("game", folder.path().string()), InstanceLock::Result::kHeldElsewhere);
  first.Release();
  EXPECT_FALSE(fs::exists(file)) << "the lock file is removed at exit";
  EXPECT_EQ(second.Acquire("game", folder.path().string()), InstanceLock::Result::kAcquired);
}

TEST(InstanceLock, AFolderInTheWayIsAFailureNotAnotherCopy) {
  test_support::TempFolder folder{"vuma-lock"};
  // A directory under the lock file's name means the file cannot be opened for writing, whatever
  // rights the user has.
  fs::create_directory(folder.path() / InstanceLock::FileNameFor("game"));
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire("game", folder.path().string()), InstanceLock::Result::kFailed);
  EXPECT_NE(lock.GetError().find(InstanceLock::FileNameFor("game")), std::string::npos)
      << lock.GetError();
}

TEST(InstanceLock, ThePrivateFallbackFolderIsCheckedBeforeUse) {
  test_support::TempFolder folder{"vuma-lock"};
  std::string error;
  const fs::path made = folder.path() / "mine";
  ASSERT_TRUE(InstanceLock::PreparePrivateFolder(made.string(), error)) << error;
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);

  const fs::path open_folder = folder.path() / "open";
  // The mode is set explicitly after creation because the umask decides what create_directory
  // gives.
  fs::create_directory(open_folder);
  ::chmod(open_folder.c_str(), 0755);
  const fs::path link = folder.path() / "link";
  // The link points to a folder that passed the check above, so it is refused for being a link and
  // not for its target's mode.
  fs::create_symlink(made, link);
  const fs::path file = folder.write("file", "x");
  for (const fs::path& refused : {open_folder, link, file}) {
    // Cleared in each pass, so a text found afterwards was written by this call.
    error.clear();
    EXPECT_FALSE(InstanceLock::PreparePrivateFolder(refused.string(), error)) << refused;
    EXPECT_FALSE(error.empty());
  }
}

TEST(InstanceLock, WithoutARuntimeFolderTheLockIsInAFolderOfOurOwn) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Copied because the pointer from getenv need not stay valid once the variable is unset.
  // Afterwards the pointer just tells whether there was a value to put back.
  const std::string saved = runtime ? runtime : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  const std::string folder = InstanceLock::DefaultFolder();
  EXPECT_EQ(folder, "/tmp/vuma-" + std::to_string(::getuid()));
  {
    InstanceLock lock;
    // The process id in the name keeps test runs going on at the same time from meeting in the
    // shared /tmp folder.
    ASSERT_EQ(lock.Acquire("vuma-lock-test-" + std::to_string(::getpid())),
              InstanceLock::Result::kAcquired)
        << lock.GetError();
    EXPECT_EQ(fs::path(lock.GetPath()).parent_path(), fs::path(folder));
    struct stat st {};
    // lstat describes the entry itself, so a link would show its own mode and not that of the
    // folder behind it.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  if (runtime) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

// The game must warn first and then run its script to a normal end: the warning is the first
// output line, the script's own text comes second, and the exit status is 0.
TEST(InstanceLock, AGameWhoseLockCannotBeMadeSaysSoAndRuns) {
  test_game::GameFolder game;
  game.AddScript("start.scd", "call 0 16 \"ran\"\nend\n");
  game.Write();
  fs::create_directory(game.dir() / InstanceLock::FileNameFor(game.id()));
  const test_game::RunOutput run = test_game::RunGameFolder(test_game::Options(game));
  EXPECT_EQ(run.status, 0) << run.out;
  ASSERT_EQ(run.lines.size(), 3u) << run.out;
  EXPECT_NE(run.lines[0].find("cannot be made"), std::string::npos) << run.lines[0];
  EXPECT_NE(run.lines[1].find("ran"), std::string::npos) << run.lines[1];
}

}  // namespace
