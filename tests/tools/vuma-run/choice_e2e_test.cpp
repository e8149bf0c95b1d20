// A four-way choice through the vuma-run executable: the events click "next"
// and then box 0 of the second page; the script writes the answer into a
// JSON file in the save folder, which also holds the automatic save made at
// the choice; the captures show both pages and the mix holds the decide
// sound from the press's frame.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/gamemode/play/play_game.h"
#include "tests/support/png_files.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tools/sound-gen/sound_gen.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMsPerFrame = 5;
constexpr int kRate = 44100;

// Only what the thumbnail's size is read from ("saveload_box" box0:thumb).
constexpr const char kThumbPackage[] = R"({"package":"play_set.json","group":[{"base":{"name":"box0","no":1,
"atr":100,"fbShow":true,"fbGroup":false,"group":"","x":0,"y":0,"w":0,"h":0},"edit":true}],
"image":[{"base":{"name":"thumb","no":2,"atr":0,"fbShow":true,"fbGroup":true,"group":"box0","type":1,"sub":0,
"object":"panel","x":0,"y":0,"w":160,"h":90}}],"button":[],"checkbox":[],"textarea":[],"num":[],"input":[],
"scrollbar":[],"slider":[]})";

struct Ran {
  int status = -1;
  std::string out;
  int64_t ask_frame = -1;
  int answer = -99;
  std::vector<int16_t> left;
};

class ChoiceGame {
 public:
  ChoiceGame() {
    game.args.Set("ScreenFadeTime", 100).Set("DecideSound", "se_decide.wav").Set("CursorOverSound", "");
    game.packages = {"sysmenu", "dialog", "select", "saveload_box"};
    auto sized = game.h.edit_system_info;
    game.h.edit_system_info = [sized](std::string info) {
      info = sized(std::move(info));
      const std::string audio = "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}}";
      info.replace(info.find(audio), audio.size(),
                   "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16},\n"
                   "  \"effect\": {\"cnt\": 2, \"format\": \"pcm\"}, \"voice\": {\"cnt\": 2, \"format\": \"pcm\"}}");
      const std::string files = "\"GameFile\": {\n";
      info.replace(info.find(files), files.size(),
                   files + "    \"effect\": {\"Archive\": \"se.arc\", \"Encode\": false, \"Enable\": false},\n");
      return info;
    };
    std::string body = "call 30 0\ncall 30 10 100 0\n";  // the effect channels at full level
    // A game in progress with the automatic save on; the shared flag file first.
    body += "call 100 0 9 4\ncall 0 2 4 1\ncall 100 0 1 1 \"System:AutoSave\" 1\ncall 22 0\n";
    const char* captions[] = {"右の道を行く", "左の道を行く", "引き返す", "ここで待つ"};
    for (int i = 0; i < 4; ++i) {
      body += "push " + std::to_string(100 + i) + "\nchoice {\n text \"" + captions[i] + "\"\n}\n";
    }
    body +=
        "call 0 16 \"ask\"\n"  // marks the choice's frame
        "call 100 0 18 0\n"    // the result stays on the stack
        "call 15 1 \"answer\"\n"
        "call 15 2 \"answer\" \"value\" 32\n"
        "pushs \"value\"\npushs \"answer\"\npush 7\npush 15\ncallm\n"  // the result popped
        "call 15 0 3 \"%save%answer.json\"\n";
    game.h.after_write = [this, inner = game.h.after_write] {
      if (inner) inner();
      std::ofstream(game.h.game.dir() / "ui/select.style") << play_test::Fixture("select.style");
      std::ofstream(game.h.game.dir() / "ui/saveload_box.style") << kThumbPackage;
    };
    game.Write(body);
    sound_gen::ToneList tones;
    std::string error;
    EXPECT_TRUE(sound_gen::ParseToneList("rate 44100\nchannels 2\ntone 660 0.2 0.5\n", tones, &error)) << error;
    const std::vector<uint8_t> wav = sound_gen::EncodeWav(tones);
    std::ofstream(game.h.game.dir() / "se_decide.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }

  Ran Start(const std::string& events, const std::vector<std::pair<int64_t, std::string>>& captures,
            int64_t frames) {
    const fs::path dir = game.h.game.dir();
    save = dir / ("save" + std::to_string(++m_runs));
    fs::create_directories(save);
    test_game::ExecutableRun run;
    run.game_dir = dir;
    run.ms_per_frame = kMsPerFrame;
    run.frames = frames;
    run.events = events;
    run.save_dir = save;
    run.audio_out = dir / "mix.wav";
    for (const auto& [frame, name] : captures) run.captures.emplace_back(frame, Shot(name));
    const test_game::ExecutableOutput ran = test_game::RunExecutable(run);
    Ran r;
    r.status = ran.status;
    r.out = ran.out;
    r.ask_frame = test_game::MessageBoxFrame(ran.out, "ask");
    std::ifstream json(save / "answer.json");
    const std::string text((std::istreambuf_iterator<char>(json)), {});
    std::smatch m;
    if (std::regex_search(text, m, std::regex("\"value\"\\s*:\\s*(-?\\d+)"))) r.answer = std::stoi(m[1]);
    r.left = test_game::ReadWavLeft(run.audio_out);
    return r;
  }

  fs::path Shot(const std::string& name) const { return game.h.game.dir() / (name + ".png"); }

  play_test::PlayGame game;
  fs::path save;

 private:
  int m_runs = 0;
};

using test_game::At;

// Light pixels in the caption strip beside box `box`.
int Lit(const test_support::raster::Image& image, int box) {
  int count = 0;
  for (int y = 100 + 100 * box; y < 140 + 100 * box; ++y) {
    for (int x = 560; x < 860; ++x) count += (image.at(x, y) & 0xFF) > 0xC0 ? 1 : 0;
  }
  return count;
}

TEST(ChoiceExecutable, NextThenBoxZeroAnswersTheFourthValuePlusOneAfterAnAutomaticSave) {
  ChoiceGame g;
  const Ran probe = g.Start("", {}, 1500);
  const int64_t f = probe.ask_frame;
  ASSERT_GT(f, 0) << probe.out;
  // The boxes are up 100 ms (20 frames) after the choice starts.
  const int64_t next = f + 60, box = f + 160;
  const std::string events = At(next, "mousemove 720 430") + At(next + 8, "mousedown left") +
                             At(next + 16, "mouseup left") + At(box, "mousemove 520 110") +
                             At(box + 8, "mousedown left") + At(box + 16, "mouseup left");
  const Ran r = g.Start(events, {{next - 4, "page0"}, {box - 4, "page1"}}, f + 400);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.answer, 104) << r.out;
  // The automatic save of the choice: slot 50's thumbnail and the index.
  EXPECT_TRUE(fs::exists(g.save / "adv_thumb51.dat"));
  const std::vector<uint8_t> index = test_game::ReadBytes(g.save / "adv_saveload.json");
  EXPECT_NE(std::string(index.begin(), index.end()).find("\"auto\": 50"), std::string::npos);
  // Page 0 shows three captions; page 1 one, in box 0.
  const test_support::raster::Image page0 = test_support::ReadPng(g.Shot("page0"));
  const test_support::raster::Image page1 = test_support::ReadPng(g.Shot("page1"));
  for (int b = 0; b < 3; ++b) EXPECT_GT(Lit(page0, b), 20) << b;
  EXPECT_GT(Lit(page1, 0), 20);
  EXPECT_EQ(Lit(page1, 1), 0);
  // The decide sound of the first press ("next") starts within the input
  // cycle after the button went down (a press is taken once in four frames),
  // and nothing sounds before it.
  size_t first = 0;
  while (first < r.left.size() && r.left[first] == 0) ++first;
  ASSERT_LT(first, r.left.size());
  const auto sample = [](int64_t frame) { return static_cast<size_t>(frame * kMsPerFrame * kRate / 1000); };
  EXPECT_GE(first, sample(next + 8));
  EXPECT_LE(first, sample(next + 8 + 4) + 2);
}

}  // namespace
