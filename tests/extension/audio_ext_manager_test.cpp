// Extension 4 (music by list ID or file name, heard flags, effects and voices)
// in whole games run headless in-process through module 100. "call 100 90"
// (a test hook in front of the door) replaces the document's channels by two
// recording channels of each kind and gives the Global bank 100 variables;
// the channels' calls are compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/func_exec.h"
#include "tests/support/gamemode_harness.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

using test_game::GameFolder;
using Lines = std::vector<std::string>;

Lines g_log;

void InstallChannels() {
  CVUMAWinDoc* document = GetDocument();
  const char* names[3] = {"music", "effect", "voice"};
  std::vector<std::unique_ptr<IAudioChannel>>* lists[3] = {
      &document->GetMusicChannels(), &document->GetEffectChannels(),
      &document->GetVoiceChannels()};
  for (int kind = 0; kind < 3; ++kind) {
    lists[kind]->clear();
    for (int i = 0; i < 2; ++i) {
      lists[kind]->push_back(
          std::make_unique<gamemode_test::RecordingChannel>(g_log, names[kind] + std::to_string(i)));
    }
  }
  document->GetVariableTable()->bank1.resize(100);
}

void Door(CScriptVM& vm, CScript& script) {
  const auto& stack = vm.GetValueStack();
  if (!stack.empty() && stack.back().GetIntDeref() == 90) {
    vm.PopInt();
    InstallChannels();
    return;
  }
  script::RunModule<CFuncExec>(vm, script);
}

struct Result {
  int status = -1;
  Lines boxes;  // first lines
  Lines calls;  // the channels' calls, volume calls left out
  std::string out;
};

Result RunAudio(const std::string& script, const std::map<std::string, std::string>& files = {}) {
  GameFolder game;
  game.AddScript("start.scd", "call 100 90\n" + script + "end\n");
  game.Write();
  for (const auto& [name, text] : files) {
    std::filesystem::create_directories((game.dir() / name).parent_path());
    std::ofstream(game.dir() / name, std::ios::binary) << text;
  }
  auto options = test_game::Options(game);
  options.frames = 5000;
  options.extra_modules = [](script::ModuleTable& table) { table.Set(100, &Door); };
  g_log.clear();
  const test_game::RunOutput ran = test_game::RunGameFolder(options);
  Result r;
  r.status = ran.status;
  r.out = ran.out;
  static const std::regex box(R"(messagebox \d+ \d+ -?\d+ (.*))");
  for (const std::string& line : ran.lines) {
    std::smatch m;
    if (std::regex_match(line, m, box)) {
      const std::string text = m[1];
      r.boxes.push_back(text.substr(0, text.find("\\n")));
    }
  }
  for (const std::string& call : g_log) {
    if (call.find("Volume") == std::string::npos) r.calls.push_back(call);
  }
  return r;
}

std::string Show(const std::string& format) {
  return "pushs \"" + format + "\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}

std::string ShowGlobal(int n) {
  return "push 0\npush " + std::to_string(n) + "\nread.global\n" + Show("g" + std::to_string(n) + "=%d");
}

// Only the music channels' plays.
Lines Plays(const Result& r) {
  Lines plays;
  for (const std::string& call : r.calls) {
    if (call.find(" Play(") != std::string::npos && call.rfind("music", 0) == 0) plays.push_back(call);
  }
  return plays;
}

TEST(AudioExtension, TheCurrentMusicIsNeverRestartedUntilAStopForgetsIt) {
  const std::string play = "call 100 4 2 \"BGM/Title.ogg\" 1 0\n";
  struct Case {
    const char* name;
    std::string between;  // between two plays of the same name
    size_t plays;
  } cases[] = {
      {"nothing", "", 1},
      {"the same name on the other channel", "call 100 4 2 \"bgm/title.OGG\" 1 1\n", 1},
      {"3: stop the channel", "call 100 4 3 0\n", 2},
      {"5: fade the channel", "call 100 4 5 10 0\n", 2},
      {"6: stop every music", "call 100 4 6\n", 2},
      {"7: fade every music", "call 100 4 7 10\n", 2},
      {"1: stop everything", "call 100 4 1 0\n", 2},
      {"1: fade everything", "call 100 4 1 10\n", 2},
      {"another music in between", "call 100 4 2 \"bgm/other.ogg\" 0 0\n", 3},
      // The fade-in always starts, and makes its name the current one.
      {"4: a fade-in", "call 100 4 4 \"BGM/TITLE.ogg\" 1 30 0\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = RunAudio(play + c.between + play);
    EXPECT_EQ(r.status, 0) << r.out;
    const Lines plays = Plays(r);
    EXPECT_EQ(plays.size(), c.plays) << ::testing::PrintToString(r.calls);
    // The name is played in lower case.
    if (!plays.empty()) {
      EXPECT_EQ(plays[0], "music0 Play(bgm/title.ogg,1)");
    }
  }
  // The fade-in: queued, resumed (played from the queue, rising over its
  // time), the queue cleared; no empty check.
  const Result r = RunAudio("call 100 4 4 \"BGM/Title.ogg\" 0 30 1\ncall 100 4 4 \"\" 1 5 0\n");
  const Lines want = {"music1 Enqueue(BGM/Title.ogg,0)", "music1 PlayNext", "music1 Fade(30,-10000,0)",
                      "music1 ClearQueue", "music0 Enqueue(,1)", "music0 PlayNext",
                      "music0 Fade(5,-10000,0)", "music0 ClearQueue"};
  EXPECT_EQ(r.calls, want);
}

const char kList[] =
    "; ID,file,title,flag\n"
    "10,BGM/Title.ogg,Title,5\n"
    "11,bgm/other.ogg,Other,99999\n";

TEST(AudioExtension, MusicByListIdAndHeardFlags) {
  // The list sets its flag; the flag data matches the lower-cased file name,
  // not the bare title; an unknown ID plays nothing and writes nothing; a flag
  // number outside the bank writes nothing.
  const std::string script =
      "call 100 4 0 \"music.csv\" 0 0 0 0\n"
      "call 100 4 8 \"Data/Heard.json\"\n"
      "call 100 4 2 10 1 0\n"
      "call 100 4 2 10 1 0\n" +  // once only
      ShowGlobal(5) + ShowGlobal(7) + ShowGlobal(8) +
      "call 100 4 2 12 1 0\n"
      "call 100 4 3 0\n"
      "call 100 4 4 11 0 20 1\n" +
      ShowGlobal(9) + ShowGlobal(0) +
      // The scripts' JSON module reads the flag data under its base name.
      "call 15 0 5 \"heard\"\n" + Show("registered %d");
  const Result r = RunAudio(
      script, {{"music.csv", kList},
               {"Data/Heard.json",
                "\xEF\xBB\xBF{\"a\": {\"name\": \"title\", \"flag\": 7},\n"
                " \"b\": {\"name\": \"bgm/title.ogg\", \"flag\": 8},\n"
                " \"c\": {\"name\": \"bgm/other.ogg\", \"flag\": 9}}\n"}});
  EXPECT_EQ(r.status, 0) << r.out;
  const Lines boxes = {"g5=1", "g7=0", "g8=1", "ID 12 が music.csv にありません。", "g9=1", "g0=0",
                       "registered 1"};
  EXPECT_EQ(r.boxes, boxes) << r.out;
  EXPECT_EQ(Plays(r), Lines{"music0 Play(bgm/title.ogg,1)"}) << ::testing::PrintToString(r.calls);
  bool faded_in = false;
  for (const std::string& call : r.calls) faded_in |= call == "music1 Enqueue(bgm/other.ogg,0)";
  EXPECT_TRUE(faded_in) << ::testing::PrintToString(r.calls);
}

TEST(AudioExtension, FaultyFlagData) {
  struct Case {
    const char* name;
    std::string json;
    Lines boxes;
  } cases[] = {
      {"the first member lacks \"flag\": its message at every music, no flag",
       "{\"a\": {\"name\": \"bgm/title.ogg\"}, \"b\": {\"name\": \"bgm/other.ogg\", \"flag\": 8}}",
       {"flags の 0 番目の Object に flag が指定されていません。",
        "flags の 0 番目の Object に flag が指定されていません。", "g8=0"}},
      {"the second lacks \"name\": the first still matches, the walk stops there",
       "{\"a\": {\"name\": \"bgm/title.ogg\", \"flag\": 8}, \"b\": {\"flag\": 3}}",
       {"flags の 1 番目の Object に name が指定されていません。", "g8=1"}},
      {"a text or negative flag sets nothing",
       "{\"a\": {\"name\": \"bgm/title.ogg\", \"flag\": \"8\"},"
       " \"b\": {\"name\": \"bgm/other.ogg\", \"flag\": -8}}",
       {"g8=0"}},
      {"a root that is not an object",
       "[{\"name\": \"bgm/title.ogg\", \"flag\": 8}]",
       {"ParseError no Object in the Document", "g8=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = RunAudio("call 100 4 8 \"flags.json\"\n"
                              "call 100 4 2 \"bgm/title.ogg\" 1 0\n"
                              "call 100 4 2 \"bgm/other.ogg\" 1 0\n" +
                                  ShowGlobal(8),
                              {{"flags.json", c.json}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.boxes, c.boxes) << r.out;
    EXPECT_EQ(Plays(r).size(), 2u);
  }
  // Damaged or missing data: the parse error's box (after the loader's for a
  // missing file), and the music still plays without flags.
  const Result damaged = RunAudio("call 100 4 8 \"flags.json\"\ncall 100 4 8 \"none.json\"\n"
                                  "call 100 4 2 \"bgm/title.ogg\" 1 0\n",
                                  {{"flags.json", "{\"a\": "}});
  EXPECT_EQ(damaged.status, 0) << damaged.out;
  ASSERT_EQ(damaged.boxes.size(), 3u) << damaged.out;
  EXPECT_EQ(Plays(damaged).size(), 1u);
}

TEST(AudioExtension, FlagDataNeverDestroysAnotherOwnersDocument) {
  // The scripts' JSON module holds "flags": the flag data of that base name is
  // refused, so the manager has none, and a second load leaves the JSON
  // module's document where it is (under ASan a destroyed one would show).
  const Result r = RunAudio("call 15 0 0 \"flags\"\n"
                            "call 100 4 8 \"flags.json\"\n"
                            "call 100 4 8 \"flags.json\"\n"
                            "call 15 0 5 \"flags\"\n" + Show("registered %d") +
                                "call 15 8 \"flags\" \"\"\n" + Show("members %d") +
                                "call 100 4 2 \"bgm/title.ogg\" 1 0\n" + ShowGlobal(8),
                            {{"flags.json", "{\"a\": {\"name\": \"bgm/title.ogg\", \"flag\": 8}}"}});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.boxes, (Lines{"registered 1", "members 0", "g8=0"})) << r.out;
}

TEST(AudioExtension, EffectsVoicesAndEmptyNames) {
  // Voices play only while system flag 0x800 is on.
  const Result r = RunAudio(
      "call 0 2 0x800 1\n"
      "call 100 4 9 \"\" 1 0\n"         // nothing
      "call 100 4 13 \"\" 1 0\n"        // nothing
      "call 100 4 9 \"se/a.wav\" 1 1\n"
      "call 100 4 10 \"\" 0 7 0\n"      // the empty name goes to the channel
      "call 100 4 13 \"v/b.ogg\" 0 1\n"
      "call 100 4 14 \"v/c.ogg\" 1 4 0\n"
      "call 100 4 11\ncall 100 4 12 6\ncall 100 4 15\ncall 100 4 16 8\n");
  EXPECT_EQ(r.status, 0) << r.out;
  Lines got;
  for (const std::string& call : r.calls) {
    if (call.rfind("music", 0) != 0) got.push_back(call);
  }
  EXPECT_EQ(got, (Lines{"effect1 Stop(1)", "effect1 Play(se/a.wav,1)", "effect0 Enqueue(,0)",
                        "effect0 PlayNext", "effect0 Fade(7,-10000,0)", "effect0 ClearQueue",
                        "voice1 Stop(1)", "voice1 Play(v/b.ogg,0)", "voice0 Enqueue(v/c.ogg,1)",
                        "voice0 PlayNext", "voice0 Fade(4,-10000,0)", "voice0 ClearQueue", "effect0 Stop(1)", "effect1 Stop(1)",
                        "effect0 Fade(6,-10000,1)", "effect1 Fade(6,-10000,1)", "voice0 Stop(1)",
                        "voice1 Stop(1)", "voice0 Fade(8,-10000,1)", "voice1 Fade(8,-10000,1)"}))
      << ::testing::PrintToString(r.calls);
}

TEST(AudioExtension, EveryCommandLeavesTheStackBalanced) {
  // Each command runs above a marker that is shown afterwards; command 0
  // with an empty name pops its five values and loads nothing, so the music
  // commands then take file names.
  const char* commands[] = {
      "call 100 4 0 \"\" 1 2 3 4",   "call 100 4 1 0",
      "call 100 4 2 \"a.ogg\" 1 0",  "call 100 4 3 0",
      "call 100 4 4 \"b.ogg\" 1 5 0", "call 100 4 5 5 0",
      "call 100 4 6",                "call 100 4 7 5",
      "call 100 4 8 \"f.json\"",     "call 100 4 9 \"c.wav\" 0 0",
      "call 100 4 10 \"c.wav\" 0 5 0", "call 100 4 11",
      "call 100 4 12 5",             "call 100 4 13 \"d.ogg\" 0 0",
      "call 100 4 14 \"d.ogg\" 0 5 0", "call 100 4 15",
      "call 100 4 16 5",             "call 100 4 17",
      "call 100 4 99",
  };
  std::string script;
  Lines want;
  int n = 0;
  for (const char* command : commands) {
    const std::string mark = "after " + std::to_string(n++);
    script += "pushs \"" + mark + "\"\n" + command + "\n" + Show("%s");
    want.push_back(mark);
  }
  const Result r = RunAudio(script, {{"f.json", "{}"}});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.boxes, want) << r.out;
  EXPECT_EQ(Plays(r), (Lines{"music0 Play(a.ogg,1)"})) << ::testing::PrintToString(r.calls);
}

}  // namespace
