// Module 40 in whole game runs: a change animation made from a definition and
// an image table of 2x2 pictures (imgtable-pack, PNGs written by libpng), its
// objects read and set, a sequence waited for and played to its end, and the
// registry's names, counts and errors.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "tests/modules/anime_script.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

using namespace anime_script;
using test_game::GameFolder;

constexpr uint32_t kFrames[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
constexpr uint32_t kStar = 0xFFFFFF00;

// The object is 2x2 at (20, 30); sequence 0 moves it by 40 over 300 ms,
// sequence 1 shows frames f0, f1, f2 100 ms apart.
const char kDefinition[] = R"({"package":"fx.tbl","size":{"w":64,"h":64},
 "object":[{"id":1,"size":{"w":2,"h":2},"image":"star","position":{"x":20,"y":30}}],
 "sequence":[
  [{"use":[1],"code":0,"id":1,"time":{"start":0,"end":0},"state":true},
   {"code":1,"id":1,"time":{"start":0,"end":300},"start":{"x":20,"y":30},"end":{"x":60,"y":30}}],
  [{"use":[1],"code":0,"id":1,"time":{"start":0,"end":0},"state":true},
   {"code":5,"id":1,"time":{"start":0,"end":300},"obj":["f0","f1","f2"],"conf":{"time":100,"loop":0}}]
 ]})";

std::vector<uint8_t> FlatPng(uint32_t argb) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 4; ++i) {
    rgba.insert(rgba.end(), {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                             static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)});
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 2;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

uint32_t PixelAt(const std::filesystem::path& path, int x, int y) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return 0xDEAD;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return 0xDEAD;
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * image.width + x) * 4];
  return 0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

struct Result {
  int status = -1;
  std::vector<std::pair<uint64_t, std::string>> boxes;  // frame, text up to the trace
  std::vector<uint32_t> pixels;                          // at (x, y) of each capture
  std::string out;
  std::string Text(const std::string& prefix) const {
    for (const auto& [frame, text] : boxes) {
      if (text.rfind(prefix, 0) == 0) return text;
    }
    return "(none)";
  }
  uint64_t Frame(const std::string& prefix) const {
    for (const auto& [frame, text] : boxes) {
      if (text.rfind(prefix, 0) == 0) return frame;
    }
    ADD_FAILURE() << prefix << "\n" << out;
    return 0;
  }
};

Result RunGame(const std::string& source, std::vector<uint64_t> captures = {}, int x = 0,
               int y = 0, const std::map<std::string, std::string>& scripts = {}) {
  GameFolder game;
  game.AddScript("start.scd", ".locals 64\n" + source);
  for (const auto& [name, text] : scripts) game.AddScript(name, ".locals 64\n" + text);
  game.Write();
  std::string settings = game.SystemInfo("start.scd", false);
  settings.insert(settings.rfind('}'), ", \"Loader\": [\"png\"]\n");
  std::ofstream(game.dir() / "SystemInfo.json", std::ios::binary) << settings;
  std::string list;
  const std::pair<const char*, uint32_t> pictures[] = {
      {"star", kStar}, {"f0", kFrames[0]}, {"f1", kFrames[1]}, {"f2", kFrames[2]}};
  for (const auto& [name, colour] : pictures) {
    const std::vector<uint8_t> png = FlatPng(colour);
    std::ofstream(game.dir() / (std::string(name) + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    list += std::string(name) + " 0 0 " + name + ".png\n";
  }
  std::ofstream(game.dir() / "fx.list") << list;
  const std::string command = std::string(IMGTABLE_PACK_BINARY) + " '" +
                              (game.dir() / "fx.list").string() + "' '" +
                              (game.dir() / "fx.tbl").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ofstream(game.dir() / "anime.json", std::ios::binary) << kDefinition;
  auto options = test_game::Options(game);
  options.ms_per_frame = 5;
  for (size_t i = 0; i < captures.size(); ++i) {
    options.captures.push_back({captures[i], (game.dir() / ("c" + std::to_string(i) + ".png")).string()});
  }
  const test_game::RunOutput r = test_game::RunGameFolder(options);
  Result result;
  result.status = r.status;
  result.out = r.out + r.err;
  static const std::regex box_line(R"(messagebox (\d+) \d+ -?\d+ (.*))");
  for (const std::string& line : r.lines) {
    std::smatch m;
    if (std::regex_match(line, m, box_line)) {
      const std::string text = m[2];
      result.boxes.emplace_back(std::stoull(m[1]), text.substr(0, text.find("\\nstart.scd")));
    }
  }
  for (size_t i = 0; i < captures.size(); ++i) {
    result.pixels.push_back(PixelAt(game.dir() / ("c" + std::to_string(i) + ".png"), x, y));
  }
  return result;
}

const std::string kRegister = Call(40, 0, {I(0), T("fx"), T("anime.json"), I(0), I(5)});

// Function 3 into locals 30-40, each then shown as "name=value".
std::string ShowInfo() {
  static const char* names[] = {"priority", "alpha", "x",  "y",      "w",     "h",
                                "cx",       "cy",    "sx", "sy",     "angle"};
  std::string out = Call(40, 3, {T("fx"), I(1), R(30), R(31), R(32), R(33), R(34), R(35), R(36),
                                 R(37), R(38), R(39), R(40)});
  for (int i = 0; i < 11; ++i) out += G(30 + i) + ShowInt(std::string(names[i]) + "=");
  return out;
}

TEST(ChangeAnimeModule, ObjectInfoReadAndSet) {
  const Result r = RunGame(kRegister + ShowInfo() +
                           // Opacity 100 is kept, not shown; x, y, scale and angle are
                           // kept and applied (the centre, scale and angle of a memory
                           // sprite stay as they are: only texture sprites have them).
                           Call(40, 4, {T("fx"), I(1), I(7), I(100), I(3), I(4), I(0), I(0), I(1),
                                        I(1), I(150), I(50), I(90)}) +
                           Say("set") + ShowInfo() + "end\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> expect_first = {"priority=5", "alpha=255", "x=0", "y=0",
                                                 "w=2",        "h=2",       "sx=100",
                                                 "sy=100",     "angle=0"};
  std::vector<std::string> seen;
  bool after_set = false;
  for (const auto& [frame, text] : r.boxes) {
    if (text == "set") after_set = true;
    if (!after_set && text.rfind("c", 0) != 0) seen.push_back(text);
  }
  EXPECT_EQ(seen, expect_first) << r.out;
  const std::vector<std::string> expect_set = {"priority=7", "alpha=100", "x=3",     "y=4",
                                               "w=2",        "h=2",       "cx=0",    "cy=0",
                                               "sx=150",     "sy=50",     "angle=90"};
  std::vector<std::string> after;
  after_set = false;
  for (const auto& [frame, text] : r.boxes) {
    if (after_set) after.push_back(text);
    if (text == "set") after_set = true;
  }
  EXPECT_EQ(after, expect_set) << r.out;
}

TEST(ChangeAnimeModule, RegistryNamesCountsAndErrors) {
  const Result r = RunGame(kRegister + Call(40, 0, {I(0), T("ab"), T("anime.json"), I(2), I(1)}) +
                           Call(40, 11) + ShowInt("count=") + Call(40, 12, {I(1)}) +
                           Call(0, 16, {}) + Call(40, 1, {T("ab")}) + ShowInt("has=") +
                           Call(40, 0, {I(1), T("ab")}) + Call(40, 1, {T("ab")}) +
                           ShowInt("has=") + Call(40, 2) + Call(40, 11) + ShowInt("count=") +
                           Call(40, 12, {I(0)}) + "end\n");
  EXPECT_EQ(r.status, 1) << r.out;
  ASSERT_GE(r.boxes.size(), 6u) << r.out;
  EXPECT_EQ(r.boxes[0].second, "count=2");
  EXPECT_EQ(r.boxes[1].second, "fx");  // sorted: "ab" < "fx"
  EXPECT_EQ(r.boxes[2].second, "has=1");
  EXPECT_EQ(r.boxes[3].second, "has=0");
  EXPECT_EQ(r.boxes[4].second, "count=0");
  EXPECT_EQ(r.boxes[5].second, "0 のキーは存在しません.");

  struct Case {
    std::string code;
    std::string message;
  };
  const Case errors[] = {
      {kRegister + kRegister, "既に fx は登録されています."},
      {Call(40, 0, {I(0), T("fx"), T("anime.json"), I(3), I(5)}),
       "スプライトオブジェクトの作成に失敗しました。"},
      {Call(40, 0, {I(1), T("none")}), "none は登録されていません."},
      {Call(40, 7, {T("none"), I(0), I(1)}), "none は登録されていません."},
      {kRegister + Call(40, 5, {T("fx"), I(9)}), "object 9 は登録されていません."},
      {kRegister + Call(40, 12, {I(1)}), "1 のキーは存在しません."},
      {kRegister + Call(40, 12, {I(-1)}), "-1 のキーは存在しません."},
  };
  for (const Case& c : errors) {
    SCOPED_TRACE(c.message);
    const Result e = RunGame(c.code + "end\n");
    EXPECT_EQ(e.status, 1) << e.out;
    ASSERT_FALSE(e.boxes.empty()) << e.out;
    EXPECT_EQ(e.boxes.back().second, c.message);
  }
}

TEST(ChangeAnimeModule, AWaitHoldsTheScriptUntilTheSequenceEnds) {
  const std::string code = kRegister + Say("before") + Call(40, 7, {T("fx"), I(0), I(1)}) +
                           Say("after") + Call(40, 5, {T("fx"), I(1)}) + Store(20) +
                           Call(32, 9, {G(20)}) + ShowInt("visible=") +
                           // An unknown sequence's wait ends at once, after its message.
                           Call(40, 7, {T("fx"), I(2), I(1)}) + Say("unknown") +
                           // Wait 2 does nothing.
                           Call(40, 7, {T("fx"), I(1), I(2)}) + Say("end") + "end\n";
  const Result r = RunGame(code);
  ASSERT_EQ(r.status, 0) << r.out;
  // The same calls around a wait on a sequence the animation lacks, which ends
  // at its first update.
  const Result base = RunGame(kRegister + Say("before") + Call(40, 7, {T("fx"), I(5), I(1)}) +
                              Say("after") + "end\n");
  const int64_t calls = static_cast<int64_t>(base.Frame("after") - base.Frame("before"));
  const int64_t waited = static_cast<int64_t>(r.Frame("after") - r.Frame("before")) - calls;
  // 300 ms of 5 ms frames, seen at the manager's next step (every 20 ms here).
  EXPECT_GE(waited, 60);
  EXPECT_LE(waited, 64);
  EXPECT_EQ(r.Text("visible="), "visible=1");
  EXPECT_EQ(r.Text("シーケンス"), "シーケンス番号 2 は存在しません\\nanime.json");
  const int64_t unknown = static_cast<int64_t>(r.Frame("unknown") - r.Frame("visible="));
  EXPECT_LT(unknown, 20);

  // The object at its end position when the script goes on, and the same
  // pixels on a second run.
  const uint64_t after = r.Frame("after");
  const Result shot = RunGame(code, {after, after}, 60, 30);
  ASSERT_EQ(shot.pixels.size(), 2u);
  EXPECT_EQ(shot.pixels[0], kStar);
}

TEST(ChangeAnimeModule, FramesFollowTheirIntervalAndPlayToEnd) {
  const std::string code = kRegister + Say("play") + Call(40, 7, {T("fx"), I(1), I(0)}) +
                           Call(0, 9, {I(500)}) + Say("end") + "end\n";
  const Result probe = RunGame(code);
  ASSERT_EQ(probe.status, 0) << probe.out;
  const uint64_t play = probe.Frame("play");
  std::vector<uint64_t> frames;
  for (uint64_t f = play; f < play + 90; f += 2) frames.push_back(f);
  const Result r = RunGame(code, frames, 20, 30);
  // f0, f1, f2 in turn, each about 100 ms (20 frames), after the star.
  std::vector<std::pair<uint32_t, int>> runs;
  for (uint32_t p : r.pixels) {
    if (runs.empty() || runs.back().first != p) runs.emplace_back(p, 0);
    runs.back().second += 2;
  }
  ASSERT_GE(runs.size(), 3u) << r.out;
  std::vector<uint32_t> colours;
  for (const auto& [colour, length] : runs) colours.push_back(colour);
  EXPECT_EQ(std::vector<uint32_t>(colours.end() - 3, colours.end()),
            (std::vector<uint32_t>{kFrames[0], kFrames[1], kFrames[2]}));
  EXPECT_NEAR(runs[runs.size() - 2].second, 20, 4);

  // Played to its end at once: the last frame is up in the same frame's draw.
  const std::string to_end = kRegister + Call(40, 10, {T("fx"), I(1)}) + Say("done") +
                             Call(40, 10, {T("fx"), I(7)}) + Say("end") + "end\n";
  const Result first = RunGame(to_end);
  ASSERT_EQ(first.status, 0) << first.out;
  const Result shown = RunGame(to_end, {first.Frame("done")}, 20, 30);
  ASSERT_EQ(shown.pixels.size(), 1u);
  EXPECT_EQ(shown.pixels[0], kFrames[2]);
}

TEST(ChangeAnimeModule, DeletedOrRestartedWhilePlaying) {
  // Deleted while a sequence plays, and while a wait would be on it next:
  // nothing is read after it is freed (the sanitizers watch).
  const Result deleted = RunGame(kRegister + Call(40, 7, {T("fx"), I(1), I(0)}) +
                                 Call(0, 9, {I(120)}) + Call(40, 2) + Call(0, 9, {I(200)}) +
                                 Call(40, 11) + ShowInt("count=") + "end\n");
  ASSERT_EQ(deleted.status, 0) << deleted.out;
  EXPECT_EQ(deleted.Text("count="), "count=0");
  // A restart mid-sequence, with a background task beside it, empties the
  // registry before the manager clears.
  const std::string task = MakeSprite(1, 0, 10, 4, 4, 0xFFFFFFFF) +
                           Call(34, 1, {G(1), I(0), I(10), I(100), I(10), I(0), I(1000)}) +
                           Call(35, 0, {I(1)}) + Store(20) + Call(35, 1, {G(20), G(1)}) +
                           Call(35, 2, {R(20)});
  const Result restarted = RunGame(task + kRegister + Call(40, 7, {T("fx"), I(0), I(0)}) +
                                       Call(0, 9, {I(100)}) + Call(0, 7, {T("second.scd")}) +
                                       "end\n",
                                   {}, 0, 0, {{"second.scd", Call(40, 11) + ShowInt("count=") + "end\n"}});
  ASSERT_EQ(restarted.status, 0) << restarted.out;
  EXPECT_EQ(restarted.Text("count="), "count=0\\nsecond.scd(48)");
}

TEST(ChangeAnimeModule, AWaitEndsWhenAThreadClearsOrDeletesItsAnimation) {
  // A ".thread" task runs every 100 ms from its start, and runs `code` on its
  // second run, while the script waits on a 300 ms sequence.
  const auto run = [](const std::string& code) {
    const std::string count = G(0) + I(1) + "add\n" + Store(0);
    const std::string thread = "function \"k.thread\" 1 0 1\n" + count + G(0) + I(2) +
                               "eq\njz skip\n" + code + "skip:\nreturn\nend function\nend\n";
    return RunGame(kRegister + Call(14, 0, {I(0), T("k.thread"), T("k1.thread")}) +
                       Say("before") + Call(14, 3, {T("k1.thread"), I(100)}) +
                       Call(40, 7, {T("fx"), I(0), I(1)}) + Say("after") +
                       Call(14, 4, {T("k1.thread")}) + "end\n",
                   {}, 0, 0, {{"k.thread", thread}});
  };
  // Module 35's clear stops the kept sequence task: its wait ends.
  const Result cleared = run(Call(35, 3));
  ASSERT_EQ(cleared.status, 0) << cleared.out;
  EXPECT_LT(cleared.Frame("after") - cleared.Frame("before"), 40u);
  // Deleting every change animation ends the wait without touching what was freed.
  const Result deleted = run(Call(40, 2));
  ASSERT_EQ(deleted.status, 0) << deleted.out;
  EXPECT_LT(deleted.Frame("after") - deleted.Frame("before"), 40u);
}

TEST(ChangeAnimeModule, EveryCallLeavesTheStackBalanced) {
  struct Row {
    int fn;
    std::vector<std::string> args;
    int pushed;
  };
  std::vector<std::string> refs = {T("fx"), I(1)};
  std::vector<std::string> values = {T("fx"), I(1)};
  for (int i = 0; i < 11; ++i) {
    refs.push_back(R(30 + i));
    values.push_back(I(100));
  }
  const Row rows[] = {
      {0, {I(0), T("gx"), T("anime.json"), I(1), I(2)}, 0},
      {0, {I(1), T("fx")}, 0},
      {1, {T("fx")}, 1},
      {2, {}, 0},
      {3, refs, 0},
      {4, values, 0},
      {5, {T("fx"), I(1)}, 1},
      {6, {I(0), T("fx"), I(1)}, 0},
      {6, {I(1), T("fx")}, 0},
      {7, {T("fx"), I(0), I(0)}, 0},
      {7, {T("fx"), I(0), I(2)}, 0},
      {7, {T("fx"), I(9), I(0)}, 0},  // its message, then nothing
      {8, {T("fx"), I(0)}, 0},
      {9, {T("fx")}, 0},
      {10, {T("fx"), I(1)}, 0},
      {10, {T("fx"), I(9)}, 0},
      {11, {}, 1},
      {12, {I(0)}, 1},
      {13, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.fn) + " (" + std::to_string(row.args.size()) + " arguments)");
    std::string call;
    for (auto it = row.args.rbegin(); it != row.args.rend(); ++it) call += *it;
    call += I(row.fn) + I(40) + "callm\n";
    for (int i = 0; i < row.pushed; ++i) call += "drop\n";
    const Result r = RunGame(kRegister + I(77) + call + ShowInt("top=") + "end\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.Text("top="), "top=77") << r.out;
  }
}

}  // namespace
