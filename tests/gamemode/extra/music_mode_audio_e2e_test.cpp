// The music room heard: four looping tones made by sound-gen (440, 550, 660
// and 880 Hz, 4 s; track 2 locked) on the real music channels, the runner's
// recorded mix (--audio-out) read back. A click on a track brings its tone,
// "next" skips the locked track, "play" stops and restarts, the slider at half
// lowers the level by the channel attenuation for 50 %, mute silences, and
// the music plays on after the room. The time display follows the channel:
// length 0:04, the position stepping and back to 0:00 after the loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audio/func_audio.h"
#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/extra/music_mode.h"
#include "script/variable_table.h"
#include "tests/gamemode/extra/mode_packages.h"
#include "tests/support/gamemode_harness.h"
#include "tests/support/template_args.h"
#include "tools/sound-gen/sound_gen.h"
#include "ui/value_widgets.h"

namespace {

using namespace extra_test;

constexpr uint32_t kMs = 10;
constexpr uint32_t kRate = 44100;
constexpr int kMinVolume = -2000;  // hundredths of a dB at 0 %
const double kTones[4] = {440, 550, 660, 880};

gamemode::CExMusicModeObject* Screen() {
  ExContext* context = GetExContext();
  gamemode::CExTempManager* manager = context ? context->GetTempManager() : nullptr;
  auto* mode = manager ? manager->GetCellAs<gamemode::CExMusicMode>(gamemode::GameModeCell::kMusicMode)
                       : nullptr;
  return mode ? mode->GetScreen() : nullptr;
}

int32_t Number(gamemode::CExMusicModeObject& screen, const char* path) {
  auto* number = dynamic_cast<CNumStyleObject*>(screen.Find(CStringUTF8(path)));
  return number != nullptr ? number->GetValue() : -1;
}

// Per frame while the room is on top: the current track and the two times.
struct Shown {
  int32_t current = -1;
  int32_t length_s = -1;
  int32_t now_s = -1;
};
class TimeWatch final : public IAppTask {
 public:
  TimeWatch() : IAppTask(0, /*not_owned=*/true) {}
  void Execute() override {
    gamemode::CExMusicModeObject* screen = Screen();
    if (screen == nullptr || GetApp()->GetTopRunObject() != screen) return;
    frames[gamemode_test::CurrentFrame()] = {screen->GetCurrentTrack(),
                                             Number(*screen, "base_time:min") * 60 + Number(*screen, "base_time:sec"),
                                             Number(*screen, "now_time:min") * 60 + Number(*screen, "now_time:sec")};
  }
  // The first frame at or after `from` on which `test` holds, or 0.
  template <class Test>
  uint64_t First(uint64_t from, Test test) const {
    for (auto at = frames.lower_bound(from); at != frames.end(); ++at) {
      if (test(at->second)) return at->first;
    }
    return 0;
  }
  std::map<uint64_t, Shown> frames;
};

std::string Click(int frame, int x, int y) {
  return std::to_string(frame) + " mousedown left " + std::to_string(x) + " " + std::to_string(y) + "\n" +
         std::to_string(frame + 8) + " mouseup left " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

class Mix {
 public:
  explicit Mix(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    m_wav.assign(std::istreambuf_iterator<char>(in), {});
  }
  size_t frames() const { return m_wav.size() < 44 ? 0 : (m_wav.size() - 44) / 4; }
  double Sample(uint64_t i) const {
    int16_t v = 0;
    std::memcpy(&v, m_wav.data() + 44 + i * 4, 2);
    return v / 32768.0;
  }
  // The window of 100 ms starting `delay` frames after engine frame `frame`.
  uint64_t Start(uint64_t frame, uint64_t delay = 5) const { return (frame + delay) * kMs * kRate / 1000; }
  double Rms(uint64_t start, uint64_t n = kRate / 10) const {
    double sum = 0;
    for (uint64_t i = start; i < start + n && i < frames(); ++i) sum += Sample(i) * Sample(i);
    return std::sqrt(sum / static_cast<double>(n));
  }
  // The Goertzel power of `hz` over the window.
  double Power(uint64_t start, double hz, uint64_t n = kRate / 10) const {
    const double w = 2 * M_PI * hz / kRate;
    double s1 = 0, s2 = 0;
    for (uint64_t i = start; i < start + n && i < frames(); ++i) {
      const double s = Sample(i) + 2 * std::cos(w) * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
  }
  // The tone of the four that dominates the window, or -1 when silent.
  int Tone(uint64_t start) const {
    if (Rms(start) < 1e-3) return -1;
    int best = 0;
    for (int t = 1; t < 4; ++t) {
      if (Power(start, kTones[t]) > Power(start, kTones[best])) best = t;
    }
    return best;
  }

 private:
  std::vector<uint8_t> m_wav;
};

TEST(MusicRoomHeard, TonesStepsStopVolumeMuteAndTheTimes) {
  gamemode_test::GameModeHarness h;
  TimeWatch watch;
  h.style_packages = {"meswnd", "select", "sysmenu"};
  h.ms_per_frame = kMs;
  h.frames = 4000;
  h.record_channels = false;
  h.audio_out = (h.game.dir() / "mix.wav").string();
  h.edit_system_info = [](std::string info) {
    info = test_game::WithSoundChannels(std::move(info), kMinVolume);
    const std::string files = "\"GameFile\": {\n";
    info.replace(info.find(files), files.size(),
                 files + "    \"music\": {\"Archive\": \"bgm.arc\", \"Encode\": false, \"Enable\": false},\n"
                         "    \"effect\": {\"Archive\": \"se.arc\", \"Encode\": false, \"Enable\": false},\n"
                         "    \"voice\": {\"Archive\": \"voice.arc\", \"Encode\": false, \"Enable\": false},\n");
    return info;
  };
  h.after_write = [&h] {
    WriteModePackages(h, MusicRoom(4), SceneReplay(4));
    std::string data = "{";
    for (int t = 0; t < 4; ++t) {
      sound_gen::ToneList list;
      std::string error;
      ASSERT_TRUE(sound_gen::ParseToneList("tone " + std::to_string(static_cast<int>(kTones[t])) + " 4 0.5\n",
                                           list, &error))
          << error;
      const std::vector<uint8_t> wav = sound_gen::EncodeWav(list);
      std::ofstream(h.game.dir() / ("t" + std::to_string(t) + ".wav"), std::ios::binary)
          .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
      data += std::string(t ? "," : "") + "\"t" + std::to_string(t) + "\": {\"file\": \"t" +
              std::to_string(t) + ".wav\", \"title\": \"T" + std::to_string(t) + "\", \"flag\": " +
              std::to_string(10 + t) + "}";
    }
    std::ofstream(h.game.dir() / "sound.json") << data << "}";
  };
  bool playing_after = false;
  h.after_call = [&](int32_t sub) {
    if (sub != 5) return;
    if (!watch.frames.empty()) {
      playing_after = audio::CFuncMusic(*GetDocument()->GetVM()).IsPlaying(0);
      return;
    }
    auto& bank = GetDocument()->GetVariableTable()->bank1;
    for (int flag : {10, 11, 13}) bank[static_cast<size_t>(flag)].SetInt(1);
    GetApp()->GetTaskList()->Add(&watch);
  };
  test_support::TemplateArgs args;
  args.Set("ExtraButtonEnabled", 1);
  h.events = Click(400, EntryX(0) + 2, EntryY(0) + 3)           // track 0: 440 Hz
             + Click(1000, kNextX + 2, kControlY + 3)           // 550 Hz
             + Click(1100, kNextX + 2, kControlY + 3)           // over the locked 660 to 880 Hz
             + Click(1200, kPlayX + 2, kControlY + 3)           // stop
             + Click(1300, kPlayX + 2, kControlY + 3)           // again, from 0:00
             + Click(1400, kSliderX + kSliderWidth / 2, kControlY + 3)  // volume 50
             + Click(1500, kMuteX + 2, kControlY + 3)           // mute
             + Click(1600, kMuteX + 2, kControlY + 3)           // unmute
             + Click(1700, TabX(3) + 2, kTabY + 3);             // base:back
  h.frames = 1900;
  h.Run(h.LoadPackages() + LoadModePackages() + args.AsmCall() + "call 100 0 14 50 \"sound.json\"\n" +
        "call 200 5 1000\ncall 100 0 22 0 2\ncall 100 0 22 1\ncall 100 0 22 2\ncall 200 5 1000\n" +
        "call 200 10 20000\n");
  ASSERT_EQ(h.output.status, 3) << "the run ends at the frame limit with the music on\n" << h.output.out;
  const Mix mix(h.audio_out);
  ASSERT_GT(mix.frames(), mix.Start(1850)) << h.output.err;

  // The frames on which the room first showed each step.
  const uint64_t t0 = watch.First(400, [](const Shown& s) { return s.current == 0; });
  const uint64_t t1 = watch.First(1000, [](const Shown& s) { return s.current == 1; });
  const uint64_t t3 = watch.First(1100, [](const Shown& s) { return s.current == 3; });
  ASSERT_TRUE(t0 && t1 && t3) << t0 << " " << t1 << " " << t3;
  EXPECT_EQ(mix.Tone(mix.Start(t0)), 0);
  EXPECT_EQ(mix.Tone(mix.Start(t1)), 1);
  EXPECT_EQ(mix.Tone(mix.Start(t3)), 3);
  // The length shows 0:04; the position steps and starts again after the loop.
  EXPECT_EQ(watch.frames.at(t0 + 5).length_s, 4);
  const uint64_t two = watch.First(t0, [](const Shown& s) { return s.now_s == 2; });
  const uint64_t wrapped = watch.First(two, [](const Shown& s) { return s.now_s == 0; });
  EXPECT_NEAR(static_cast<double>(two - t0), 200.0, 10.0);
  EXPECT_NEAR(static_cast<double>(wrapped - t0), 400.0, 10.0) << "4 s after the start";
  EXPECT_LT(wrapped, t1);

  // Stopped: silence; started again: 880 Hz from 0:00.
  EXPECT_EQ(mix.Tone(mix.Start(1250)), -1);
  EXPECT_EQ(mix.Tone(mix.Start(1350)), 3);
  EXPECT_LE(watch.frames.at(1350).now_s, 0);
  // The slider at half: the level falls by the attenuation of 80 % -> 50 %.
  const double before = mix.Rms(mix.Start(1350));
  const double after = mix.Rms(mix.Start(1450));
  const double expected = std::pow(10.0, (0.5 - 0.2) * kMinVolume / 2000.0);
  EXPECT_NEAR(after / before, expected, 0.05) << before << " " << after;
  // Muted: silence; unmuted: the tone again at the kept volume.
  EXPECT_EQ(mix.Tone(mix.Start(1550)), -1);
  EXPECT_EQ(mix.Tone(mix.Start(1650)), 3);
  EXPECT_NEAR(mix.Rms(mix.Start(1650)), after, 0.05 * after);
  // After the room: still playing.
  EXPECT_TRUE(playing_after);
  EXPECT_EQ(mix.Tone(mix.Start(1850)), 3);
}

}  // namespace

namespace {

// A track whose "file" is missing, or names a place outside the game folder:
// the channel says so once per play, nothing is heard, and the room goes on
// (the next track plays, "base:back" leaves).
TEST(MusicRoomHeard, AMissingOrOutsideFileIsReportedAndTheRoomGoesOn) {
  gamemode_test::GameModeHarness h;
  h.style_packages = {"meswnd", "select", "sysmenu"};
  h.ms_per_frame = kMs;
  h.frames = 2000;
  h.record_channels = false;
  h.audio_out = (h.game.dir() / "mix.wav").string();
  h.edit_system_info = [](std::string info) { return test_game::WithSoundChannels(std::move(info)); };
  h.after_write = [&h] {
    WriteModePackages(h, MusicRoom(4), SceneReplay(4));
    sound_gen::ToneList list;
    std::string error;
    ASSERT_TRUE(sound_gen::ParseToneList("tone 440 4 0.5\n", list, &error)) << error;
    const std::vector<uint8_t> wav = sound_gen::EncodeWav(list);
    std::ofstream(h.game.dir() / "here.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    // The same tone beside the game folder, where the data must not reach.
    std::ofstream(h.game.dir().parent_path() / "outside.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    std::ofstream(h.game.dir() / "sound.json")
        << R"({"gone": {"file": "gone.wav", "flag": 10}, "out": {"file": "../outside.wav", "flag": 10},)"
           R"( "here": {"file": "here.wav", "flag": 10}})";
  };
  h.after_call = [](int32_t sub) {
    if (sub == 5) GetDocument()->GetVariableTable()->bank1[10].SetInt(1);
  };
  test_support::TemplateArgs args;
  args.Set("ExtraButtonEnabled", 1);
  h.events = Click(400, EntryX(0) + 2, EntryY(0) + 3) + Click(500, EntryX(1) + 2, EntryY(1) + 3) +
             Click(600, EntryX(2) + 2, EntryY(2) + 3) + Click(800, TabX(3) + 2, kTabY + 3);
  h.Run(h.LoadPackages() + LoadModePackages() + args.AsmCall() + "call 100 0 14 50 \"sound.json\"\n" +
        "call 200 5 1000\ncall 100 0 22 0 2\ncall 100 0 22 1\ncall 2 0 1 \"result=%d\"\ncall 0 16\n");
  std::filesystem::remove(h.game.dir().parent_path() / "outside.wav");
  ASSERT_EQ(h.output.status, 0) << h.output.out;
  int gone = 0, outside = 0;
  bool result = false;
  for (const std::string& box : h.Boxes()) {
    if (box.find("gone.wav") != std::string::npos) ++gone;
    if (box.find("outside.wav") != std::string::npos) ++outside;
    if (box.rfind("result=-1", 0) == 0) result = true;
  }
  EXPECT_EQ(gone, 1) << h.output.out;
  EXPECT_EQ(outside, 1) << h.output.out;
  EXPECT_TRUE(result) << h.output.out;
  const Mix mix(h.audio_out);
  EXPECT_EQ(mix.Tone(mix.Start(450)), -1) << "nothing heard for the missing file";
  EXPECT_EQ(mix.Tone(mix.Start(550)), -1) << "nothing heard from outside the game folder";
  EXPECT_EQ(mix.Tone(mix.Start(700)), 0) << "the next track plays";
}

}  // namespace
