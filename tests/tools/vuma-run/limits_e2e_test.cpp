// Limits and start-up hygiene end to end: scripts that pass each resource
// limit end with one error and a clean end; damaged scripts are refused at
// load; oversized files, settings and window sizes get their messages; the
// save folder setting may be absolute; stale temporaries of killed saves are
// removed at start; a full file-size limit fails a save like a full disk.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;

// Counts error boxes and boxes the script itself opens alike, since both print a line that starts
// with "messagebox ". rfind with position 0 can match only at the start of the line, so the word
// inside a text does not count.
int CountBoxes(const test_game::RunOutput& run) {
  int n = 0;
  for (const std::string& line : run.lines) n += line.rfind("messagebox ", 0) == 0;
  return n;
}

// Changes the first match only, so `from` must hold enough context to be unique. The function
// returns void because ASSERT_NE needs that, and a failed assert leaves this helper, not the
// calling test.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// A compiled script: the header, then `code` as the code area.
std::vector<uint8_t> RawScript(std::vector<uint8_t> code) {
  // The assembler supplies a valid header, and the bytes are then appended unchecked, so a test
  // can hold instructions that are cut short.
  std::vector<uint8_t> image = scdb_asm::assemble_or_throw(".locals 0\n");
  image.insert(image.end(), code.begin(), code.end());
  return image;
}

// A file of `size` bytes that takes no room (a hole).
void MakeSparseFile(const fs::path& path, off_t size) {
  // ftruncate lengthens the empty file without writing data, so even a 4 GiB file is made at once.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

TEST(Limits, EachLimitEndsTheRunWithOneError) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> scripts;  // start.scd first
    const char* message;
  };
  // Each pass of the loop adds 4000 characters, so the text limit is reached after few passes.
  const std::string block(4000, 'x');
  // The two locals rows sit on either side of the load check: 65536 is accepted, and the run fails
  // only when nested calls pile up such blocks, while 65537 is refused before the script starts.
  const Case cases[] = {
      {"value stack", {{"start.scd", "top:\npush 1\njmp top"}}, "The value stack is full"},
      {"script stack",
       {{"start.scd", "call 10 1 \"rec.scd\"\nend"}, {"rec.scd", "call 10 1 \"rec.scd\"\nend"}},
       "Scripts are called too deeply"},
      {"locals on the stack",
       {{"start.scd", "call 10 1 \"rec.scd\"\nend"},
        {"rec.scd", ".locals 65536\ncall 10 1 \"rec.scd\"\nend"}},
       "The called scripts hold too many locals"},
      {"locals at load", {{"start.scd", ".locals 65537\nend"}}, "スクリプトファイルが壊れています"},
      {"text buffer", {{"start.scd", "top:\ntext \"" + block + "\"\njmp top"}},
       "The message text is too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    // The order of adding does not matter: the folder keeps scripts by name, and Write starts
    // "start.scd" by default.
    for (const auto& [name, source] : c.scripts) game.AddScript(name, source);
    game.Write();
    vuma_run::RunOptions options = test_game::Options(game);
    options.frames = 10'000'000;  // the value stack fills at one push a frame
    const test_game::RunOutput run = test_game::RunGameFolder(options);
    EXPECT_EQ(run.status, vuma_run::kExitError) << run.out;
    // One box even for the nested cases: the error is not shown again for each script on the call
    // stack.
    EXPECT_EQ(CountBoxes(run), 1) << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back().rfind("end ", 0), 0u);
  }
}

TEST(Limits, ScriptsWithCutOperandsAreRefusedAtLoad) {
  using namespace script::op;
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
  };
  // The jz and choice rows put a whole push (opcode and four bytes) before the cut instruction, so
  // the cut operand alone is what is wrong. The escape row has an opcode with nothing after it.
  const Case cases[] = {
      {"jmp", {kJump, 0, 0}},
      {"jz", {kPushInt, 0, 0, 0, 0, kJumpIfZero, 0}},
      {"choice", {kPushInt, 0, 0, 0, 1, kChoice, 0, 0, 0}},
      {"marker", {kMarker, 0, 0, 0, 1, 0, 0}},
      {"push", {kPushInt, 1}},
      {"text", {kText, 'a', 'b'}},
      {"escape", {kEscape}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.AddRawScript("start.scd", RawScript(c.code));
    game.Write();
    const test_game::RunOutput run = test_game::RunGameFolder(test_game::Options(game));
    EXPECT_EQ(run.status, vuma_run::kExitError) << run.out;
    ASSERT_EQ(run.lines.size(), 2u) << run.out;
    // The expected text holds a backslash and an n, not a line break: the run prints breaks
    // escaped, so a box stays on one output line.
    EXPECT_EQ(run.lines[0], "messagebox 0 48 1 start.scd\\nスクリプトファイルが壊れています");
    EXPECT_EQ(run.lines[1], "end 0 error");
  }
}

TEST(Limits, OversizedFilesAreRefusedWithAMessage) {
  GameFolder game;
  // The first two refusals let the script go on, which the "after" box shows. The huge script
  // comes last because its refusal ends the run with an error.
  game.AddScript("start.scd",
                 "call 15 0 2 \"%save%big.json\"\n"
                 "call 16 0 \"big.csv\"\n"
                 "call 0 16 \"after\"\n"
                 "call 10 1 \"huge.scd\"\nend");
  game.Write();
  fs::create_directories(game.dir() / "save");
  // 268435456 + 1 bytes, one over 256 MiB. The shifts are done in off_t because 4 << 30, as used
  // for the script, would overflow a 32-bit int.
  MakeSparseFile(game.dir() / "save" / "big.json", (off_t{256} << 20) + 1);
  MakeSparseFile(game.dir() / "big.csv", (off_t{256} << 20) + 1);
  // 4 GiB and 43 bytes: never to be read as a 43-byte script.
  MakeSparseFile(game.dir() / "huge.scd", (off_t{4} << 30) + 43);
  const test_game::RunOutput run = test_game::RunGameFolder(test_game::Options(game));
  ASSERT_EQ(CountBoxes(run), 4) << run.out;
  EXPECT_NE(run.lines[0].find("save/big.json\\nファイルが大きすぎます"), std::string::npos)
      << run.lines[0];
  EXPECT_NE(run.lines[1].find("big.csv\\nファイルが大きすぎます"), std::string::npos)
      << run.lines[1];
  EXPECT_NE(run.lines[2].find("after"), std::string::npos);
  // The called script is named in capitals in the message, although the call and the file use
  // small letters.
  EXPECT_NE(run.lines[3].find("HUGE.SCD\\nファイルが大きすぎます"), std::string::npos)
      << run.lines[3];
  EXPECT_EQ(run.status, vuma_run::kExitError);
}

TEST(Limits, SettingsTooLargeOrAWindowNoDisplayCouldShow) {
  {
    GameFolder game;
    game.AddScript("start.scd", "call 0 16 \"ran\"\nend");
    game.Write();
    std::string settings = game.SystemInfo("start.scd", false);
    // The text ends in "}\n", so size() - 2 is just before the last brace. The 5242880 spaces
    // there are valid JSON, which leaves the size as the only reason to refuse.
    settings.insert(settings.size() - 2, std::string(5 << 20, ' '));
    std::ofstream(game.dir() / "SystemInfo.json") << settings;
    const test_game::RunOutput run = test_game::RunGameFolder(test_game::Options(game));
    ASSERT_EQ(run.lines.size(), 2u) << run.out;
    EXPECT_EQ(run.lines[0], "messagebox 0 48 1 SystemInfo.json\\nファイルが大きすぎます");
  }
  // Values around the edges of 32-bit integers: 2147483648 is one past the signed maximum, and
  // 4294967295 would turn into -1 if cut to a signed int. 16385 is 2^14 + 1, an ordinary integer
  // that is still too wide.
  for (const char* width : {"2147483646", "2147483648", "2147483648.5", "4294967295", "16385"}) {
    SCOPED_TRACE(width);
    GameFolder game;
    game.AddScript("start.scd", "call 0 16 \"ran\"\nend");
    game.Write();
    std::string settings = game.SystemInfo("start.scd", false);
    // "Size" comes earlier with the same width of 640, so the search text includes the "Window"
    // key.
    ReplaceOnce(settings, "\"Window\": {\"width\": 640", std::string("\"Window\": {\"width\": ") + width);
    std::ofstream(game.dir() / "SystemInfo.json") << settings;
    const test_game::RunOutput run = test_game::RunGameFolder(test_game::Options(game));
    EXPECT_EQ(run.status, vuma_run::kExitError) << run.out;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0], "messagebox 0 48 1 ウィンドウの作成に失敗しました");
  }
}

TEST(StartUp, AnAbsoluteOrHomeSaveFolderIsTheGameMakersChoice) {
  test_support::TempFolder elsewhere{"vuma-saves"};
  const char* old_home = std::getenv("HOME");
  // Copied before setenv, which may invalidate the string getenv returned. Afterwards old_home
  // serves only to tell whether HOME was set.
  const std::string saved_home = old_home ? old_home : "";
  ::setenv("HOME", elsewhere.path().c_str(), 1);
  struct Case {
    std::string setting;
    fs::path folder;
  };
  // Folder names from the setting are made in small letters: "Abs/Saves" becomes abs/saves, and
  // "~/Home Saves" becomes "home saves" under the new HOME.
  const Case cases[] = {{elsewhere.path().string() + "/Abs/Saves", elsewhere.path() / "abs/saves"},
                        {"~/Home Saves", elsewhere.path() / "home saves"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    GameFolder game;
    game.AddScript("start.scd", "call 15 1 \"w\"\ncall 15 0 3 \"%save%w.json\"\nend");
    game.Write();
    std::string settings = game.SystemInfo("start.scd", false);
    ReplaceOnce(settings, "%game%save", c.setting);
    std::ofstream(game.dir() / "SystemInfo.json") << settings;
    vuma_run::RunOptions options = test_game::Options(game);
    // Options fills in a save folder, which would take the place of the setting under test.
    options.save_dir.clear();
    const test_game::RunOutput run = test_game::RunGameFolder(options);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(CountBoxes(run), 0) << run.out;
    EXPECT_TRUE(fs::exists(c.folder / "w.json")) << c.folder;
  }
  // A folder that cannot be made is named by its expanded path.
  {
    GameFolder game;
    game.AddScript("start.scd", "end");
    game.Write();
    test_support::TempFolder blocked{"vuma-blocked"};
    blocked.write("file", "x");
    std::string settings = game.SystemInfo("start.scd", false);
    // "file" is a regular file, so no folder can be made below it, whatever rights the test runs
    // with.
    ReplaceOnce(settings, "%game%save", blocked.path().string() + "/FILE/Sub");
    std::ofstream(game.dir() / "SystemInfo.json") << settings;
    vuma_run::RunOptions options = test_game::Options(game);
    options.save_dir.clear();
    const test_game::RunOutput run = test_game::RunGameFolder(options);
    ASSERT_FALSE(run.lines.empty()) << run.out;
    EXPECT_EQ(run.lines[0], "messagebox 0 48 1 セーブフォルダの作成に失敗しました。\\n" +
                                blocked.path().string() + "/file/sub");
  }
  if (old_home) {
    ::setenv("HOME", saved_home.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

TEST(StartUp, StaleTemporariesOfKilledSavesAreRemoved) {
  // A process id that no longer runs: a child that has ended and been reaped.
  const pid_t child = ::fork();
  // _exit skips the exit handlers and the flushing of buffers that the child copied from the test
  // process.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child);
  GameFolder game;
  game.AddScript("start.scd", "end");
  game.Write();
  const fs::path save = game.dir() / "save";
  fs::create_directories(save);
  // A stale name has a leading dot, the target's name, ".tmp-", a dead process id and a number.
  // Both the save folder and the game folder are cleaned.
  const fs::path stale[] = {save / (".data.json.tmp-" + dead + "-3"),
                            game.dir() / (".SystemInfo.json.tmp-" + dead + "-0")};
  // Each name breaks the pattern in one way: a live process, "x" in place of the number, no
  // leading dot, no number at all.
  const fs::path kept[] = {save / ".data.json.tmp-1-0",  // process 1 always runs
                           save / (".data.json.tmp-" + dead + "-x"), save / "data.json.tmp-5-1",
                           game.dir() / (".notes.tmp-" + dead)};
  for (const fs::path& p : stale) std::ofstream(p) << "partial";
  for (const fs::path& p : kept) std::ofstream(p) << "other";
  const test_game::RunOutput run = test_game::RunGameFolder(test_game::Options(game));
  EXPECT_EQ(run.status, 0) << run.out;
  for (const fs::path& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
  for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
}

// Runs the executable in a shell of its own, because a limit set in this process would also bind
// the tests after it.
TEST(StartUp, AFileSizeLimitFailsASaveLikeAFullDisk) {
  GameFolder game;
  const std::string long_text(4000, 'y');
  // The 4000 characters alone exceed the limit of 2 * 1024 = 2048 bytes, so the write of w.json
  // must fail part way.
  game.AddScript("start.scd", "call 15 1 \"w\"\ncall 15 2 \"w\" \"s\" 128\ncall 15 7 \"w\" \"s\" \"" +
                                  long_text + "\"\ncall 15 0 3 \"%save%w.json\"\n" +
                                  "call 0 16 \"after\"\nend");
  game.Write();
  fs::create_directories(game.dir() / "save");
  std::ofstream(game.dir() / "save" / "w.json") << "OLD";
  const fs::path out = game.dir() / "out.txt";
  // ulimit -f counts 1024-byte blocks here: the JSON text passes the limit.
  const std::string command = "ulimit -f 2; exec '" + std::string(VUMA_RUN_EXE) + "' '" +
                              game.dir().string() + "' --save-dir '" + (game.dir() / "save").string() +
                              "' > '" + out.string() + "' 2>&1";
  // The command uses only single quotes inside, so it can stand in double quotes here. Its exec
  // puts the program in the shell's place, with the limit still in force.
  const int status = std::system(("sh -c \"" + command + "\"").c_str());
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // By default, passing the file-size limit kills a process with SIGXFSZ. A normal exit shows that
  // the write came back as an error instead, and WEXITSTATUS has meaning only after this check.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_NE(text.find("w.json の作成に失敗しました。"), std::string::npos) << text;
  EXPECT_NE(text.find("after"), std::string::npos) << text;
  std::ifstream old(game.dir() / "save" / "w.json");
  // The earlier save is still whole, so the failed one neither emptied nor partly overwrote it.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(old)), {}), "OLD");
}

}  // namespace
