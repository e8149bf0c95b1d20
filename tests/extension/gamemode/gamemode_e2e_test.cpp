// A game-mode game through the headless runner with real channels: music by
// list ID heard in the recorded mix at the volume the settings give, and an
// audio wait that a click ends, the mix silent after it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/audio/sound_fixture.h"
#include "tests/support/gamemode_harness.h"
#include "tests/support/template_args.h"

namespace {

using gamemode_test::GameModeHarness;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kMs = 5;

class GameModeMix : public ::testing::Test {
 protected:
  void SetUp() override {
    h.record_channels = false;
    h.ms_per_frame = kMs;
    h.audio_out = (h.game.dir() / "out.wav").string();
    h.view.music_list = true;
    h.view.music_list_file = "music.csv";
    h.game.AddRawScript("music.csv", Bytes(";id,file,title,flag\n10,bgm01.wav,Title,120\n"));
    h.edit_system_info = [](std::string info) {
      const std::string audio =
          "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}}";
      info.replace(info.find(audio), audio.size(),
                   "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16},\n"
                   "  \"minVolume\": -10000,\n"
                   "  \"music\": {\"cnt\": 1, \"format\": \"pcm\"},\n"
                   "  \"effect\": {\"cnt\": 1, \"format\": \"pcm\"},\n"
                   "  \"voice\": {\"cnt\": 2, \"format\": \"pcm\"}}");
      return info;
    };
    h.after_write = [this] {
      // A flat tone of 10000 on both channels, two seconds, looped by the script.
      std::vector<uint8_t> chunks, pcm;
      sound_test::Chunk(chunks, "fmt ", sound_test::FmtBody(2, kRate, 16));
      for (uint32_t i = 0; i < 2 * kRate; ++i) {
        for (int c = 0; c < 2; ++c) sound_test::Put16(pcm, 10000);
      }
      sound_test::Chunk(chunks, "data", pcm);
      sound_test::WriteFile(h.game.dir() / "bgm01.wav", sound_test::Riff(chunks));
    };
  }
  static std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

  void ReadMix() {
    std::ifstream in(h.audio_out, std::ios::binary);
    wav.assign(std::istreambuf_iterator<char>(in), {});
  }
  size_t Frames() const { return wav.size() < 44 ? 0 : (wav.size() - 44) / 4; }
  int16_t Sample(uint64_t frame) const {
    int16_t v = 0;
    std::memcpy(&v, wav.data() + 44 + frame * 4, 2);
    return v;
  }
  static uint64_t OutputFrame(uint64_t frame) { return frame * kMs * kRate / 1000; }

  GameModeHarness h;
  std::vector<uint8_t> wav;
};

TEST_F(GameModeMix, MusicByIdIsHeardFromItsFrameAtTheSettingsVolume) {
  struct Case {
    const char* settings;
    int32_t volume;
  };
  for (const Case& c : {Case{"\"MasterVolume\": 0.7, \"MusicVolume\": 0.7", 48},
                        Case{"\"MasterVolume\": 1, \"MusicVolume\": 1", 100}}) {
    SCOPED_TRACE(c.volume);
    h.SetSettings(std::string("{\"Sound\": {") + c.settings + "}}");
    uint64_t played = 0;
    int32_t flag = -1;
    h.after_call = [&](int32_t sub) {
      if (sub != 14) return;
      played = gamemode_test::CurrentFrame();
      flag = GetDocument()->GetVariableTable()->bank1[120].GetInt();
    };
    h.Run("call 200 0\ncall 0 9 100\ncall 200 14 1 10 1 0\ncall 0 9 500");
    ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
    EXPECT_TRUE(h.Boxes().empty()) << h.output.out;
    EXPECT_EQ(flag, 1);
    ReadMix();
    const uint64_t start = OutputFrame(played);
    ASSERT_GT(Frames(), start + kRate / 4);
    for (uint64_t f = 0; f < start; ++f) ASSERT_EQ(Sample(f), 0) << f;
    // The channel's attenuation is (1 - volume / 100) x 10000 hundredths of
    // a decibel.
    const double gain = std::pow(10.0, -(100 - c.volume) * 100.0 / 2000.0);
    const int expected = static_cast<int>(std::lround(10000 * gain));
    EXPECT_NEAR(Sample(start + kRate / 8), expected, 2);
    EXPECT_NEAR(Sample(start + kRate / 4), expected, 2);
  }
}

TEST_F(GameModeMix, AnAudioWaitEndsOnAClickAndTheMixIsSilentAfterIt) {
  h.SetSettings("{\"Sound\": {\"MasterVolume\": 1, \"MusicVolume\": 1}}");
  h.events = "200 mousedown left 5 5\n204 mouseup left 5 5\n";
  h.Run("call 200 0\ncall 200 14 1 10 1 0\ncall 200 14 37 0 0\ncall 0 16 \"resumed\"\n"
        "call 0 9 500");
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  const auto [first, gone] = h.watch.Span(h.audio_wait.get());
  ASSERT_GE(first, 0);
  EXPECT_GE(gone, 204);
  EXPECT_LE(gone, 209);
  EXPECT_GT(h.BoxFrame("resumed"), gone);
  ReadMix();
  ASSERT_GT(Frames(), OutputFrame(gone) + kRate / 4);
  EXPECT_EQ(Sample(OutputFrame(first) + 10), 10000);  // playing while it waits
  for (uint64_t f = OutputFrame(gone); f < Frames(); ++f) ASSERT_EQ(Sample(f), 0) << f;
}

// The real template manager through module 100: the start (with the three
// packages its message container carries) applies the volumes of its
// arguments to the channels it makes, music plays by list ID with its heard
// flag, and sub-command 10 waits its time-out.
TEST_F(GameModeMix, TheTemplateStartPlaysMusicByIdAndWaitsThroughModule100) {
  h.style_packages = {"meswnd", "select", "sysmenu"};
  test_support::TemplateArgs args;
  args.Set(11, 1).Set(12, "music.csv").Set(66, 70).Set(72, 70);
  int32_t flag = -1;
  uint64_t before_wait = 0;
  h.after_call = [&](int32_t sub) {
    if (sub != 5) return;
    flag = GetDocument()->GetVariableTable()->bank1[120].GetInt();
    before_wait = gamemode_test::CurrentFrame();
  };
  h.Run(h.LoadPackages() + "call 200 5 200\n" + args.AsmCall() +
        "call 100 0 14 1 10 1 0\ncall 0 9 200\ncall 200 5 0\ncall 100 0 10 3000\n"
        "call 0 16 \"resumed\"");
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  EXPECT_EQ(flag, 1);
  // The wait began a few instructions after the door call; 600 frames of
  // 5 ms later it ended and the script went on.
  const int64_t resumed = h.BoxFrame("resumed");
  EXPECT_GE(resumed, static_cast<int64_t>(before_wait) + 600) << h.output.out;
  EXPECT_LE(resumed, static_cast<int64_t>(before_wait) + 620) << h.output.out;
  ReadMix();
  uint64_t start = 0;
  while (start < Frames() && Sample(start) == 0) ++start;
  ASSERT_LT(start + kRate / 4, Frames());
  // Master 70 and music 70: volume 48.
  const int expected = static_cast<int>(std::lround(10000 * std::pow(10.0, -52.0 * 100 / 2000.0)));
  EXPECT_NEAR(Sample(start + kRate / 8), expected, 2);
}

}  // namespace
