// The yes/no dialog through the vuma-run executable: a script asks
// (template sub-command 4) and writes the answer into a JSON file in the save
// folder; the events answer with the pointer or the keys; the captures of the
// fade follow the raster rules and the mix holds the cancel sound from the
// press's frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/gamemode/play/play_game.h"
#include "tests/support/png_files.h"
#include "tests/support/raster_reference.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tools/sound-gen/sound_gen.h"

namespace {

namespace fs = std::filesystem;
namespace raster = test_support::raster;

constexpr int kMsPerFrame = 5;
constexpr int kFadeMs = 200;  // ScreenFadeTime
constexpr int kFadeFrames = kFadeMs / kMsPerFrame;
constexpr int kRate = 44100;
// The fixture's dialog group lies at (440, 260): a panel pixel, "dialog:no".
constexpr int kPanelX = 450, kPanelY = 270;
constexpr int kNoX = 740, kNoY = 410;

struct RunResult {
  int status = -1;
  std::string out;
  int64_t ask_frame = -1;          // the frame of the box shown just before the ask
  std::optional<int> answer;       // from the save folder's answer.json
  std::vector<int16_t> left;       // the mix's left channel
};

class DialogGame {
 public:
  explicit DialogGame(bool dialogs_on = true) {
    game.args.Set("ScreenFadeTime", kFadeMs)
        .Set("CancelSound", "se_cancel.wav")
        .Set("DecideSound", "")
        .Set("CursorOverSound", "");
    game.packages = {"sysmenu", "dialog", "localdialog"};
    // Two effect channels of loose PCM sounds.
    auto sized = game.h.edit_system_info;
    game.h.edit_system_info = [sized](std::string info) {
      info = sized(std::move(info));
      const std::string audio = "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}}";
      info.replace(info.find(audio), audio.size(),
                   "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16},\n"
                   "  \"effect\": {\"cnt\": 2, \"format\": \"pcm\"}}");
      const std::string files = "\"GameFile\": {\n";
      info.replace(info.find(files), files.size(),
                   files + "    \"effect\": {\"Archive\": \"se.arc\", \"Encode\": false, \"Enable\": false},\n");
      return info;
    };
    std::string body =
        "call 30 0\n"
        "call 30 10 100 0\n";  // the effect channels at full level
    if (!dialogs_on) body += "call 100 0 1 1 \"System:Dialog\" 0\n";
    body +=
        "call 0 16 \"ask\"\n"  // marks the ask's frame
        "call 100 0 4\n"       // the answer stays on the stack
        "call 15 1 \"answer\"\n"
        "call 15 2 \"answer\" \"value\" 32\n"
        "pushs \"value\"\npushs \"answer\"\npush 7\npush 15\ncallm\n"  // the answer popped
        "call 15 0 3 \"%save%answer.json\"\n";
    game.Write(body);
    sound_gen::ToneList tones;
    std::string error;
    EXPECT_TRUE(sound_gen::ParseToneList("rate 44100\nchannels 2\ntone 440 0.3 0.5\n", tones, &error))
        << error;
    const std::vector<uint8_t> wav = sound_gen::EncodeWav(tones);
    std::ofstream(game.h.game.dir() / "se_cancel.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }

  // Runs the executable with the events and captures (frame, name).
  RunResult Start(const std::string& events, const std::vector<std::pair<int64_t, std::string>>& captures,
            int64_t frames) {
    const fs::path dir = game.h.game.dir();
    const fs::path save = dir / ("save" + std::to_string(++m_runs));
    fs::create_directories(save);
    std::ofstream(dir / "events.txt") << events;
    std::string args = "'" + dir.string() + "' --ms-per-frame " + std::to_string(kMsPerFrame) +
                       " --frames " + std::to_string(frames) + " --events '" +
                       (dir / "events.txt").string() + "' --save-dir '" + save.string() +
                       "' --audio-out '" + (dir / "mix.wav").string() + "'";
    for (const auto& [frame, name] : captures) {
      args += " --capture " + std::to_string(frame) + ":'" + Shot(name).string() + "'";
    }
    const std::string command = "XDG_RUNTIME_DIR='" + dir.string() + "' " + VUMA_RUN_EXE + " " +
                                args + " 2>'" + (dir / "err.txt").string() + "'";
    const test_support::CommandOutput ran = test_support::RunCommand(command);
    RunResult r;
    r.status = ran.status;
    r.out = ran.out;
    std::smatch m;
    if (std::regex_search(r.out, m, std::regex("messagebox (\\d+) \\d+ \\d+ ask"))) {
      r.ask_frame = std::stoll(m[1]);
    }
    std::ifstream json(save / "answer.json");
    const std::string text((std::istreambuf_iterator<char>(json)), {});
    if (std::regex_search(text, m, std::regex("\"value\"\\s*:\\s*(-?\\d+)"))) r.answer = std::stoi(m[1]);
    r.left = LeftChannel(dir / "mix.wav");
    return r;
  }

  fs::path Shot(const std::string& name) const { return game.h.game.dir() / (name + ".png"); }
  raster::Image Image(const std::string& name) const { return test_support::ReadPng(Shot(name)); }

  // The frame the ask happens in: a run without events stops at the open
  // dialog (the manual clock makes every run alike).
  int64_t AskFrame() {
    const RunResult probe = Start("", {}, 2000);
    EXPECT_GT(probe.ask_frame, 0) << probe.out;
    return probe.ask_frame;
  }

  play_test::PlayGame game;

 private:
  static std::vector<int16_t> LeftChannel(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> left;
    const size_t data = bytes.find("data");
    if (data == std::string::npos) return left;
    for (size_t at = data + 8; at + 4 <= bytes.size(); at += 4) {
      left.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                          (static_cast<uint8_t>(bytes[at + 1]) << 8)));
    }
    return left;
  }
  int m_runs = 0;
};

std::string Pointer(int64_t frame, const std::string& what) {
  return std::to_string(frame) + " " + what + "\n";
}

// The weights w (0-255) at which `colour` blended over `under` gives
// `pixel` by the blend rule (several when the channels' truncation hides
// the difference).
std::vector<int> WeightsOver(uint32_t pixel, uint32_t colour, uint32_t under) {
  std::vector<int> weights;
  for (int w = 0; w <= 255; ++w) {
    if ((raster::MixColour(under, colour, w) & 0xFFFFFFu) == (pixel & 0xFFFFFFu)) weights.push_back(w);
  }
  return weights;
}

TEST(DialogExecutable, TheNoButtonAnswersZeroAfterAFadeThatFollowsTheRasterRules) {
  DialogGame g;
  const int64_t f = g.AskFrame();
  ASSERT_GT(f, 0);
  const int64_t hover = f + kFadeFrames + 20, press = hover + 10, release = press + 10;
  const std::string events = Pointer(hover, "mousemove " + std::to_string(kNoX) + " " + std::to_string(kNoY)) +
                             Pointer(press, "mousedown left") + Pointer(release, "mouseup left");
  const int64_t middle = f + kFadeFrames / 2;
  const RunResult r = g.Start(events,
                        {{f - 1, "before"}, {f, "start"}, {middle, "middle"},
                         {f + kFadeFrames + 10, "end"}, {hover + 4, "hover"}},
                        f + 400);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.answer, 0) << r.out;

  using play_test::FaceColour;
  using play_test::kPanelColour;
  const raster::Image before = g.Image("before"), start = g.Image("start"),
                      mid = g.Image("middle"), end = g.Image("end"), over = g.Image("hover");
  const uint32_t under = before.at(kPanelX, kPanelY);
  // At the fade's start nothing of the dialog shows yet.
  EXPECT_EQ(start.at(kPanelX, kPanelY), under);
  EXPECT_EQ(start.at(kNoX, kNoY), before.at(kNoX, kNoY));
  // In the middle the panel is blended over what lay under it by the blend
  // rule, at a weight the clock gives: the frame is drawn every few frames
  // and the fade starts a few frames after the ask, so the weight lies
  // between those of 8 and 2 frames less than the middle.
  const std::vector<int> weights = WeightsOver(mid.at(kPanelX, kPanelY), kPanelColour, under);
  ASSERT_FALSE(weights.empty()) << std::hex << mid.at(kPanelX, kPanelY);
  const int64_t k = middle - f;
  const int lowest = static_cast<int>(255 * (k - 8) * kMsPerFrame / kFadeMs);
  const int highest = static_cast<int>(255 * (k - 2) * kMsPerFrame / kFadeMs);
  EXPECT_LE(weights.front(), highest);
  EXPECT_GE(weights.back(), lowest);
  // The button is drawn over the half-shown panel by the same rule at the
  // same weight (each member of the group takes the group's alpha): one of
  // the panel's weights gives the button's pixel exactly.
  bool button_matches = false;
  for (int w : weights) {
    const uint32_t panel_then = raster::MixColour(under, kPanelColour, w);
    button_matches = button_matches || (raster::MixColour(panel_then, FaceColour(0, 0), w) & 0xFFFFFFu) ==
                                           (mid.at(kNoX, kNoY) & 0xFFFFFFu);
  }
  EXPECT_TRUE(button_matches) << std::hex << mid.at(kNoX, kNoY);
  // At the end the dialog is whole; under the pointer "no" shows face 1.
  EXPECT_EQ(end.at(kPanelX, kPanelY) & 0xFFFFFFu, kPanelColour & 0xFFFFFFu);
  EXPECT_EQ(end.at(kNoX, kNoY) & 0xFFFFFFu, FaceColour(0, 0) & 0xFFFFFFu);
  EXPECT_EQ(over.at(kNoX, kNoY) & 0xFFFFFFu, FaceColour(0, 1) & 0xFFFFFFu);

  // The cancel sound starts with the press, in the frame the dialog's input
  // cycle takes it (at most four frames after the button went down).
  size_t first = 0;
  while (first < r.left.size() && r.left[first] == 0) ++first;
  ASSERT_LT(first, r.left.size()) << "the mix is silent";
  const int64_t frame = static_cast<int64_t>(first) * 1000 / (kMsPerFrame * kRate);
  EXPECT_GE(frame, press);
  EXPECT_LE(frame, press + 4);
}

TEST(DialogExecutable, RightLeftAndEnterAnswerYes) {
  DialogGame g;
  const int64_t f = g.AskFrame();
  ASSERT_GT(f, 0);
  const int64_t at = f + kFadeFrames + 10;
  std::string events;
  for (auto [offset, code] : {std::pair<int, const char*>{0, "0xCD"}, {20, "0xCB"}, {40, "0x1C"}}) {
    events += Pointer(at + offset, std::string("keydown ") + code) +
              Pointer(at + offset + 8, std::string("keyup ") + code);
  }
  const RunResult r = g.Start(events, {}, f + 400);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.answer, 1) << r.out;
}

TEST(DialogExecutable, DialogsOffAnswerYesAndNoFrameChanges) {
  DialogGame g(/*dialogs_on=*/false);
  const RunResult probe = g.Start("", {}, 2000);
  ASSERT_GT(probe.ask_frame, 0) << probe.out;
  const int64_t f = probe.ask_frame;
  EXPECT_EQ(probe.answer, 1) << probe.out;
  const RunResult r = g.Start("", {{f - 1, "before"}, {f + kFadeFrames / 2, "middle"}}, 2000);
  EXPECT_EQ(r.answer, 1);
  const raster::Image before = g.Image("before"), middle = g.Image("middle");
  ASSERT_EQ(before.px.size(), middle.px.size());
  EXPECT_TRUE(before.px == middle.px);
}

}  // namespace
