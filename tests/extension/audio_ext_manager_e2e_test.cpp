// Extension 4 on the real channels, in the mix the headless runner records
// (--audio-out): music by list ID, the same ID again not restarted, silence
// after a stop, and the next play from the start.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/app/vuma_win_app.h"
#include "script/func.h"
#include "tests/audio/sound_fixture.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

using test_game::GameFolder;

constexpr uint32_t kMs = 7;  // milliseconds per frame
constexpr uint32_t kRate = 44100;
constexpr uint32_t kLength = 44100;  // the music: one second of a counter
constexpr uint64_t kFrame = kMs * kRate / 1000;  // output samples of one frame

std::vector<uint64_t> g_frames;

// Module 11: notes the frame. The document runs one instruction a frame, so
// the call before the probe ran three frames earlier.
class Probe : public CFunc {
 public:
  explicit Probe(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript&) override {
    PopInt();
    g_frames.push_back(GetApp()->GetCurrentFrameNumber() - 3);
  }
};

uint64_t OutputFrame(uint64_t frame) { return frame * kMs * kRate / 1000; }

TEST(AudioExtensionMix, TheListedMusicPlaysOnceStopsAndStartsAgain) {
  GameFolder game;
  game.AddScript("start.scd",
                 "call 27 0\n"  // the banks at their settings' sizes
                 "call 29 0\n"
                 "call 29 10 100 0\n"
                 "call 100 4 0 \"music.csv\" 0 0 0 0\n"
                 "call 100 4 2 10 0 0\ncall 11 0\n"
                 "call 0 9 100\n"
                 "call 100 4 2 10 0 0\ncall 11 0\n"  // already current: not restarted
                 "call 0 9 100\n"
                 "call 100 4 3 0\ncall 11 0\n"
                 "call 0 9 100\n"
                 "call 100 4 2 10 0 0\ncall 11 0\n"
                 "call 0 9 100\n"
                 "push 0\npush 5\nread.global\n"
                 "pushs \"heard %d\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n"
                 "end\n");
  game.Write();
  std::string info = game.SystemInfo("start.scd", false);
  const std::string audio = "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}}";
  info.replace(info.find(audio), audio.size(),
               "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16},\n"
               "  \"minVolume\": -10000, \"music\": {\"cnt\": 1, \"format\": \"pcm\"},\n"
               "  \"effect\": {\"cnt\": 1, \"format\": \"pcm\"}, \"voice\": {\"cnt\": 1, \"format\": \"pcm\"}}");
  const std::string system = "\"SaveFolder\": \"%game%save\"";
  info.replace(info.find(system), system.size(), system + ", \"Flag\": {\"Global\": 10, \"Local\": 10}");
  std::ofstream(game.dir() / "SystemInfo.json") << info;
  std::ofstream(game.dir() / "music.csv") << "10,Title.wav,Title,5\n";
  sound_test::WriteFile(game.dir() / "title.wav", sound_test::CounterWav(kRate, kLength));

  auto options = test_game::Options(game);
  options.ms_per_frame = kMs;
  options.audio_out = (game.dir() / "out.wav").string();
  options.extra_modules = [](script::ModuleTable& table) {
    table.Set(11, &script::RunModule<Probe>);
  };
  g_frames.clear();
  const test_game::RunOutput r = test_game::RunGameFolder(options);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("messagebox "), std::string::npos);
  EXPECT_NE(r.out.find(" heard 1\\n"), std::string::npos) << r.out;
  ASSERT_EQ(g_frames.size(), 4u);

  std::ifstream in(options.audio_out, std::ios::binary);
  const std::vector<uint8_t> wav{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(wav.size(), 44u);
  const uint64_t frames = (wav.size() - 44) / 4;
  auto sample = [&](uint64_t f) {
    int16_t v = 0;
    std::memcpy(&v, wav.data() + 44 + f * 4, 2);
    return v;
  };
  const uint64_t first = OutputFrame(g_frames[0]);
  const uint64_t stop = OutputFrame(g_frames[2]);
  const uint64_t again = OutputFrame(g_frames[3]);
  ASSERT_LT(stop - first, kLength);
  ASSERT_GE(frames, again + 2 * kFrame);
  for (uint64_t f = 0; f < first; ++f) ASSERT_EQ(sample(f), 0) << f;
  // One stretch of the counter from the first play to the stop: the second
  // play of the same ID restarted nothing.
  for (uint64_t f = first; f < stop; ++f) ASSERT_EQ(sample(f), sound_test::Counter(f - first)) << f;
  for (uint64_t f = stop + kFrame; f < again; ++f) ASSERT_EQ(sample(f), 0) << f;
  for (uint64_t f = again; f < frames && f < again + kLength; ++f) {
    ASSERT_EQ(sample(f), sound_test::Counter(f - again)) << f;
  }
}

}  // namespace
