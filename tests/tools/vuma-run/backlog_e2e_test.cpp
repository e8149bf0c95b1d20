// The backlog through the vuma-run executable: five recorded messages with
// speakers (message 3 voiced), then a message in the message window. The
// wheel opens the backlog there and turns it up twice; the captures show the
// pages; the voiced row's button replays the voice into the mix from the
// click's frame; "base:back" closes it. A second run jumps back from the
// backlog to message 2 (the question answered yes): play resumes there and
// the automatic save is written first.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/gamemode/play/backlog_seek_packages.h"
#include "tests/gamemode/play/play_game.h"
#include "tests/support/png_files.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tools/sound-gen/sound_gen.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMsPerFrame = 5;
constexpr int kRate = 44100;

struct RunResult {
  int status = -1;
  std::string out;
  int64_t wait_frame = -1;  // the frame of the box shown just before the last message
  std::vector<std::string> shown;
  std::vector<int16_t> left;
};

class BacklogExecutable {
 public:
  explicit BacklogExecutable(bool jump) {
    game.args.Set("ScreenFadeTime", 200).Set("TypeInterval", 10).Set("DefaultAutoSave", 1);
    game.packages = {"sysmenu", "dialog", "localdialog", "log"};
    auto sized = game.h.edit_system_info;
    game.h.edit_system_info = [sized](std::string info) {
      info = sized(std::move(info));
      const std::string audio = "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}}";
      info.replace(info.find(audio), audio.size(),
                   "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16},\n"
                   "  \"voice\": {\"cnt\": 3, \"format\": \"pcm\"}}");
      const std::string files = "\"GameFile\": {\n";
      info.replace(info.find(files), files.size(),
                   files + "    \"voice\": {\"Archive\": \"voice.arc\", \"Encode\": false, \"Enable\": false},\n");
      info.insert(info.find("\"GameTitle\""),
                  "\"Flag\": {\"Local\": 4, \"Global\": 8, \"SystemNo\": 0, \"Name\": \"%SAVE%flag%02d.dat\"}, "
                  "\"BackLog\": 10, \"OneMes\": {\"Size\": 16, \"File\": \"%SAVE%read.dat\"}, ");
      return info;
    };
    std::string body = ".labels m1 m2 m3 m4 m5\n"
                       "call 27 0\ncall 24 0\ncall 23 0\ncall 0 2 0x10 1\ncall 0 2 0x800 1\n"
                       "call 31 10 100 1\n";  // the message voices at full level
    if (jump) body += "call 100 0 1 1 \"System:Dialog\" 0\n";  // questions answered yes
    for (int i = 1; i <= 5; ++i) {
      const std::string n = std::to_string(i);
      body += "marker " + std::to_string(i - 1) + " " + std::to_string(i - 1) + "\nm" + n + ":\n" +
              "call 0 16 \"shown=" + n + "\"\ntext \"message " + n + "\"\n";
      if (i == 3) body += "call 0 2 0x40 1\ncall 31 3 \"v03.wav\" 0 1\n";
      body += "call 23 3\ncall 23 7 0 0 \"speaker " + n + "\"\ncall 23 4 0\n";
      // The voice is heard only from the backlog.
      if (i == 3) body += "call 31 6 1\n";
    }
    body += "call 100 0 9 5\ncall 100 0 16 0\ncall 0 16 \"wait\"\n"
            "call 100 0 16 4 \"last\" 0 9\n"
            "call 0 16 \"done\"\n";
    game.h.after_write = [this] {
      play_test::WritePlayPackages(game.h.game.dir());
      play_test::WriteBacklogSeekPackages(game.h.game.dir());
    };
    game.Write(body);
    sound_gen::ToneList tones;
    std::string error;
    EXPECT_TRUE(sound_gen::ParseToneList("rate 44100\nchannels 2\ntone 660 0.4 0.5\n", tones, &error)) << error;
    const std::vector<uint8_t> wav = sound_gen::EncodeWav(tones);
    std::ofstream(game.h.game.dir() / "v03.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }

  RunResult Start(const std::string& events, const std::vector<std::pair<int64_t, std::string>>& captures,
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
    RunResult r;
    r.status = ran.status;
    r.out = ran.out + ran.err;
    r.wait_frame = test_game::MessageBoxFrame(ran.out, "wait");
    const std::regex shown("messagebox \\d+ \\d+ \\d+ (shown=\\d|done)");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), shown); it != std::sregex_iterator(); ++it) {
      r.shown.push_back((*it)[1]);
    }
    r.left = test_game::ReadWavLeft(run.audio_out);
    return r;
  }

  fs::path Shot(const std::string& name) const { return game.h.game.dir() / (name + ".png"); }
  uint32_t At(const std::string& name, int x, int y) const {
    const auto image = test_support::ReadPng(Shot(name));
    return image.inside(x, y) ? image.at(x, y) & 0xFFFFFFu : 0xDEADu;
  }

  play_test::PlayGame game;
  fs::path save;

 private:
  int m_runs = 0;
};

using test_game::At;

// The first frame whose samples are not silent, or -1.
int64_t FirstSoundFrame(const std::vector<int16_t>& left, int64_t from_frame = 0) {
  for (size_t i = static_cast<size_t>(from_frame * kRate * kMsPerFrame / 1000); i < left.size(); ++i) {
    if (left[i] != 0) return static_cast<int64_t>(i) * 1000 / (kMsPerFrame * kRate);
  }
  return -1;
}

TEST(BacklogExecutable, TheWheelPagesTheVoiceReplaysAndBackCloses) {
  BacklogExecutable g(/*jump=*/false);
  const RunResult probe = g.Start("", {}, 1500);
  const int64_t f = probe.wait_frame;
  ASSERT_GT(f, 0) << probe.out;
  // The window slides in and types "last"; then the wheel opens the backlog
  // (its fade 40 frames), two more notches page up, the voice button of row 2
  // (message 3 after two pages) is clicked, "base:back" closes, a click ends
  // the message.
  const int64_t open = f + 150, voice = open + 180, back = voice + 60, end = back + 100;
  const std::string events = At(f + 100, "mousemove 640 710") + At(open, "wheel 1") +
                             At(open + 90, "wheel 1") + At(open + 130, "wheel 1") +
                             At(voice, "mousedown left 1020 470") + At(voice + 10, "mouseup left 1020 470") +
                             At(back, "mousedown left 1200 30") + At(back + 10, "mouseup left 1200 30") +
                             At(end, "mousedown left 640 710") + At(end + 10, "mouseup left 640 710");
  const RunResult r = g.Start(events, {{open + 85, "newest"}, {open + 120, "one"}, {open + 160, "two"},
                                       {back + 80, "closed"}},
                              end + 300);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.shown, (std::vector<std::string>{"shown=1", "shown=2", "shown=3", "shown=4", "shown=5", "done"}))
      << r.out;
  // Row 0's jump button in every page; row 0's voice only on the newest page
  // (message 3 there), row 2's only two pages up.
  const uint32_t button = play_test::FaceColour(0, 0) & 0xFFFFFFu;
  for (const char* page : {"newest", "one", "two"}) EXPECT_EQ(g.At(page, 1020, 120), button) << page;
  EXPECT_EQ(g.At("newest", 1020, 170), button);
  EXPECT_NE(g.At("one", 1020, 170), button);
  EXPECT_NE(g.At("two", 1020, 170), button);
  EXPECT_EQ(g.At("two", 1020, 470), button);
  EXPECT_NE(g.At("closed", 1020, 120), button);
  // The voice: silent until the click, then heard within the input cycle.
  // The replay acts on the release.
  const int64_t heard = FirstSoundFrame(r.left), release = voice + 10;
  ASSERT_GE(heard, 0) << "the mix is silent";
  EXPECT_GE(heard, release);
  EXPECT_LE(heard, release + 4);
}

TEST(BacklogExecutable, AJumpBackResumesAtTheMessageAfterTheAutoSave) {
  BacklogExecutable g(/*jump=*/true);
  const RunResult probe = g.Start("", {}, 1500);
  const int64_t f = probe.wait_frame;
  ASSERT_GT(f, 0) << probe.out;
  // Two pages up row 1 shows message 2: its jump button.
  const int64_t open = f + 150, jump = open + 180;
  const std::string events = At(f + 100, "mousemove 640 710") + At(open, "wheel 1") + At(open + 90, "wheel 1") +
                             At(open + 130, "wheel 1") + At(jump, "mousedown left 1020 270") +
                             At(jump + 10, "mouseup left 1020 270");
  const RunResult r = g.Start(events, {}, jump + 400);
  EXPECT_EQ(r.shown, (std::vector<std::string>{"shown=1", "shown=2", "shown=3", "shown=4", "shown=5", "shown=2",
                                               "shown=3", "shown=4", "shown=5"}))
      << r.out;
  EXPECT_TRUE(fs::exists(g.save / "adv_savedata051.dat"));
  std::ifstream in(g.save / "adv_saveload.json");
  const std::string index((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(index.find("\"auto\": 50"), std::string::npos) << index.substr(0, 300);
}

}  // namespace
