// vuma-run --audio-out: the run's whole mix as a WAV file in the master format,
// from time 0 to the clock's last reading; a sound started in frame f begins
// at output frame floor(f x M x rate / 1000).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "audio/sound_notify.h"
#include "core/app/vuma_win_doc.h"
#include "script/func.h"
#include "tests/audio/sound_fixture.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

using test_game::GameFolder;
using test_game::Options;
using test_game::RunGameFolder;

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into the result.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// The caller makes sure that at + 3 is inside the vector. The top byte is widened to uint32_t
// before its shift, since a byte promoted to int could reach the sign bit. Bytes 44 AC 00 00 give
// 0xAC44, 44100.
uint32_t Le32(const std::vector<uint8_t>& v, size_t at) {
  return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | uint32_t{v[at + 3]} << 24;
}
// Cuts the number out of the last output line, from the fifth character up to the last space: "end
// 25 175" would give 25. There must be at least one line.
uint64_t EndFrame(const test_game::RunOutput& r) {
  return std::stoull(r.lines.back().substr(4, r.lines.back().rfind(' ') - 4));
}

TEST(AudioOut, ASilentRunWritesItsLengthOfSilence) {
  for (uint32_t ms : {1u, 10u, 7u}) {
    SCOPED_TRACE(ms);
    GameFolder game;
    game.AddScript("start.scd", "call 0 9 500\nend\n");
    game.Write();
    auto options = Options(game);
    options.ms_per_frame = ms;
    options.audio_out = (game.dir() / "out.wav").string();
    auto r = RunGameFolder(options);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> wav = ReadAll(options.audio_out);
    // The checks below index up to byte 43, so a shorter file has to stop the test here.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(wav, 16), 16u);
    EXPECT_EQ(wav[20] | wav[21] << 8, 1);         // PCM
    EXPECT_EQ(wav[22] | wav[23] << 8, 2);         // the master's channels,
    EXPECT_EQ(Le32(wav, 24), 44100u);             // rate
    EXPECT_EQ(Le32(wav, 28), 44100u * 4);
    EXPECT_EQ(wav[32] | wav[33] << 8, 4);
    EXPECT_EQ(wav[34] | wav[35] << 8, 16);        // and bits
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    // The product is rounded down once, for the whole run. Ten frames of 7 ms give 3087 output
    // frames, where rounding each frame to 308 would give 3080.
    const uint64_t frames = EndFrame(r) * ms * 44100 / 1000;
    EXPECT_EQ(Le32(wav, 40), frames * 4);
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36, plus the samples.
    EXPECT_EQ(Le32(wav, 4), 36 + frames * 4);
    ASSERT_EQ(wav.size(), 44 + frames * 4);
    EXPECT_TRUE(std::all_of(wav.begin() + 44, wav.end(), [](uint8_t b) { return b == 0; }));
  }
}

// Module 11: 0 plays "tone.wav" from the game folder on a player of its own
// (and notes the frame), 1 shuts the player down.
std::unique_ptr<audio::CWaveSoundNotify> g_player;
// Set by the module while the script runs and read by the test afterwards.
uint64_t g_play_frame = 0;
class SoundModule : public CFunc {
 public:
  explicit SoundModule(CScriptVM& vm) : CFunc(vm) {}
  // The player lives in a global because the sound has to go on through the script's wait between
  // the two calls. A failed ASSERT leaves only this method, not the test; g_play_frame then stays
  // 0.
  void Execute(CScript&) override {
    if (PopInt() == 0) {
      g_player = std::make_unique<audio::CWaveSoundNotify>();
      ASSERT_TRUE(g_player->Start({}, 0x100000));
      sound_test::Handle handle("tone.wav");
      ASSERT_TRUE(g_player->SetSource(false, handle.fd()));
      ASSERT_TRUE(g_player->Play());
      g_play_frame = GetApp()->GetCurrentFrameNumber();
    } else {
      g_player->Shutdown();
      g_player.reset();
    }
  }
};

TEST(AudioOut, ASoundBeginsAtItsFramesOutputSample) {
  GameFolder game;
  game.AddScript("start.scd", "call 0 9 123\ncall 11 0\ncall 0 9 1500\ncall 11 1\nend\n");
  game.Write();
  // Stereo 16-bit at the master's rate: the counter comes out unchanged.
  std::vector<uint8_t> chunks;
  sound_test::Chunk(chunks, "fmt ", sound_test::FmtBody(2, 44100, 16));
  std::vector<uint8_t> pcm;
  // One second of sound with the same counter in both channels, so a shift by even one output
  // frame shows up as a mismatch.
  for (uint32_t i = 0; i < 44100; ++i)
    for (int c = 0; c < 2; ++c) sound_test::Put16(pcm, static_cast<uint16_t>(sound_test::Counter(i)));
  sound_test::Chunk(chunks, "data", pcm);
  sound_test::WriteFile(game.dir() / "tone.wav", sound_test::Riff(chunks));
  auto options = Options(game);
  options.ms_per_frame = 7;
  options.audio_out = (game.dir() / "out.wav").string();
  options.extra_modules = [](script::ModuleTable& table) {
    table.Set(11, &script::RunModule<SoundModule>);
  };
  auto r = RunGameFolder(options);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<uint8_t> wav = ReadAll(options.audio_out);
  // With 7 ms frames the start is seldom a whole sample: frame 18 is 126 ms, 5556.6 samples, so
  // the sound begins at 5556.
  const uint64_t start = g_play_frame * 7 * 44100 / 1000;
  // Frame 0 would mean that Play was never passed, and would also leave the silence loop below
  // with nothing to check.
  ASSERT_GT(g_play_frame, 0u);
  // Covers the whole tone and 100 output frames after it, which keeps every read by sample()
  // inside the vector.
  ASSERT_GE(wav.size(), 44 + (start + 44100 + 100) * 4);
  // An output frame is 4 bytes, 2 for each channel: frame 10, channel 1 is read at 44 + 40 + 2 =
  // 86.
  auto sample = [&](uint64_t frame, int channel) {
    int16_t v;
    std::memcpy(&v, wav.data() + 44 + frame * 4 + 2 * channel, 2);
    return v;
  };
  for (uint64_t f = 0; f < start; ++f) ASSERT_EQ(sample(f, 0), 0) << f;
  for (uint64_t f = 0; f < 44100; ++f) {
    ASSERT_EQ(sample(start + f, 0), sound_test::Counter(f)) << f;
    ASSERT_EQ(sample(start + f, 1), sound_test::Counter(f)) << f;
  }
  // Silence straight after the last counter value shows that the tone is neither repeated nor
  // stretched.
  for (uint64_t f = start + 44100; f < start + 44100 + 100; ++f) ASSERT_EQ(sample(f, 0), 0) << f;
}

}  // namespace
