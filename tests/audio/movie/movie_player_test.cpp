// The FFmpeg movie player through the engine's reader: frames at their time on
// a manual clock, scaling to the sink, completion, looping, sound in the
// headless mix, and damaged movies.
#include "platform/ffmpeg/movie_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <vector>

#include "audio/movie/media_file.h"
#include "platform/headless/audio_scheduler.h"
#include "platform/headless/manual_clock.h"
#include "platform/sound_device.h"
#include "tests/audio/movie/movie_fixtures.h"
#include "tests/support/ci_skip.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::ffmpeg::MovieOptions;
using platform::ffmpeg::MoviePlayer;

// A top-down BGRA picture of its own.
class MemorySink final : public platform::ffmpeg::VideoSink {
 public:
  // The buffer starts all zero, alpha included, so an alpha of 0xFF found later proves that a
  // frame was written there.
  MemorySink(int w, int h) : width(w), height(h), pixels(size_t(w) * h * 4, 0) {}
  bool BeginFrame(platform::ffmpeg::VideoTarget& t) override {
    // The stride is positive because row 0 comes first in memory: a 64 wide sink has rows of 256
    // bytes. The pointer stays good because the vector is never resized after construction.
    t = {pixels.data(), ptrdiff_t{width} * 4, width, height};
    return true;
  }
  void EndFrame() override { ++frames; }
  // No bounds check: x and y must lie inside the picture. In a 64x48 sink (63, 47) gives (47 * 64
  // + 63) * 4 = 12284, the last pixel of 12288 bytes.
  const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
  // 'r', 'b' or '?' for the pixel's dominant colour.
  char colour(int x, int y) const {
    const uint8_t* p = at(x, y);
    // Byte 0 is blue and byte 2 is red. The thresholds are loose because lossy coding and the YUV
    // conversion don't return pure 255 and 0.
    if (p[2] > 200 && p[0] < 60 && p[1] < 60) return 'r';
    if (p[0] > 200 && p[2] < 60 && p[1] < 60) return 'b';
    return '?';
  }
  int width, height;
  std::vector<uint8_t> pixels;
  int frames = 0;
};

// Gives null when the file can't be opened; OpenMovie hands the result to MoviePlayer::Open
// unchecked.
std::unique_ptr<CMediaFile> FileStream(const fs::path& path) {
  auto f = std::make_unique<CMediaFile>();
  if (!f->OpenFile(path.string(), CStringUTF8(path.filename().string()))) return nullptr;
  return f;
}

// Encodes a new movie into its own folder for each test. The clock moves only when a test moves
// it, so the frame due at each Pump doesn't depend on the machine's speed.
class MoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!movie_test::HaveFfmpeg()) {
      VUMA_SKIP_UNLESS_CI() << "no ffmpeg command";
    }
    ASSERT_TRUE(movie_test::MakeRedBlueMpg(m_mpg));
  }

  // The player gets bare pointers to the sink, clock and sound device, and a callback into the
  // fixture. All of them must outlive it, so tests declare the sink before the player.
  std::unique_ptr<MoviePlayer> OpenMovie(const fs::path& path, MemorySink* sink,
                                         platform::SoundDevice* sound = nullptr,
                                         const std::string& demuxer = "mpeg") {
    MovieOptions options;
    options.demuxer = demuxer;
    options.sink = sink;
    options.clock = &m_clock;
    options.sound = sound;
    // The count runs on across players of one test; a test that opens several movies and checks
    // the count has to reset it.
    options.on_complete = [this] { ++m_completions; };
    std::string error;
    auto player = MoviePlayer::Open(FileStream(path), std::move(options), &error);
    m_error = error;
    return player;
  }

  test_support::TempFolder m_folder{"vuma-movie-player"};
  // Must stay below m_folder: members are initialised in declaration order and this one calls
  // m_folder.path().
  fs::path m_mpg = m_folder.path() / "intro.mpg";
  // Starts at 1000 and not 0, so the frame checks also show that movie time counts from Run and
  // not from the clock's zero.
  platform::headless::ManualClock m_clock{1000};
  int m_completions = 0;
  std::string m_error;
};

TEST_F(MoviePlayerTest, ShowsEachFrameAtItsTimeAndCompletesOnce) {
  MemorySink sink(64, 48);
  auto player = OpenMovie(m_mpg, &sink);
  ASSERT_TRUE(player) << m_error;
  EXPECT_TRUE(player->has_video());
  EXPECT_EQ(player->GetState(50), platform::ffmpeg::MovieState::kPaused);
  player->Pump();  // paused: nothing
  EXPECT_EQ(sink.frames, 0);
  ASSERT_TRUE(player->Run());
  std::string seen;
  // Pumps come every 20 ms but frames last 40 ms, so about half of them have nothing new to show.
  // The loop runs past the end at about 1040 ms to catch a second completion.
  for (uint32_t t = 0; t <= 1400; t += 20) {
    m_clock.set(1000 + t);
    player->Pump();
    // 480 and 520 straddle the cut: red frame 12 is due at 12 * 40 = 480 ms and the first blue
    // one, 13, at 520 ms.
    if (t == 0 || t == 200 || t == 480 || t == 520 || t == 800 || t == 960) {
      seen += sink.colour(32, 24);
    }
  }
  EXPECT_EQ(seen, "rrrbbb");
  EXPECT_EQ(sink.frames, 26);  // the two halves make 13 frames each
  EXPECT_EQ(sink.at(0, 0)[3], 0xFF);
  EXPECT_EQ(sink.at(63, 47)[3], 0xFF);
  EXPECT_EQ(m_completions, 1);
  // Reaching the end doesn't change the state: the player stays running.
  EXPECT_EQ(player->GetState(0), platform::ffmpeg::MovieState::kRunning);
}

TEST_F(MoviePlayerTest, FramesAreScaledToTheSinkSize) {
  // Double, half, and an odd size of another shape, whose rows are 65 * 4 = 260 bytes. Red in both
  // opposite corners means the picture is stretched over the whole sink, with no borders.
  for (auto [w, h] : {std::pair{128, 96}, std::pair{32, 24}, std::pair{65, 7}}) {
    MemorySink sink(w, h);
    auto player = OpenMovie(m_mpg, &sink);
    ASSERT_TRUE(player) << m_error;
    ASSERT_TRUE(player->Run());
    m_clock.advance(100);
    player->Pump();
    EXPECT_EQ(sink.colour(0, 0), 'r') << w;
    EXPECT_EQ(sink.colour(w - 1, h - 1), 'r') << w;
    EXPECT_EQ(sink.at(w - 1, h - 1)[3], 0xFF) << w;
  }
}

TEST_F(MoviePlayerTest, SeekToStartPlaysAgain) {
  MemorySink sink(64, 48);
  auto player = OpenMovie(m_mpg, &sink);
  ASSERT_TRUE(player) << m_error;
  ASSERT_TRUE(player->Run());
  // 60 steps of 20 ms are 1200 ms, enough to pass the end of the movie; the last blue frame then
  // stays in the sink.
  for (int i = 0; i < 60; ++i) {
    m_clock.advance(20);
    player->Pump();
  }
  ASSERT_EQ(m_completions, 1);
  EXPECT_EQ(sink.colour(32, 24), 'b');
  // No second Run is needed, since the player is still running. The seek also arms completion
  // again, hence the count of 2 below.
  ASSERT_TRUE(player->SeekToStart());
  m_clock.advance(20);
  player->Pump();
  EXPECT_EQ(sink.colour(32, 24), 'r');
  for (int i = 0; i < 60; ++i) {
    m_clock.advance(20);
    player->Pump();
  }
  EXPECT_EQ(m_completions, 2);
}

// The sound goes through a streaming buffer of the headless mixer.
class MovieSoundTest : public MoviePlayerTest {
 protected:
  // Plays the movie from frame 0 on a 10 ms step and answers the mix.
  std::vector<uint8_t> PlayWithSound(int32_t volume, int* frames_shown = nullptr) {
    // Scheduler, device, clock and sink are new on each call, so two calls share only the movie
    // file and their mixes can be compared byte for byte.
    platform::headless::AudioScheduler scheduler;
    std::vector<uint8_t> mix;
    scheduler.capture_to(&mix);
    platform::SoundDevice device(scheduler.sync());
    const platform::SoundFormat format{1, 2, 44100, 16};
    EXPECT_TRUE(device.Open(format));
    EXPECT_TRUE(scheduler.start(device, format, nullptr));
    platform::headless::ManualClock clock(0);
    MemorySink sink(64, 48);
    MovieOptions options;
    options.demuxer = "mpeg";
    options.sink = &sink;
    options.clock = &clock;
    options.sound = &device;
    int completions = 0;
    options.on_complete = [&] { ++completions; };
    std::string error;
    auto player = MoviePlayer::Open(FileStream(m_mpg), std::move(options), &error);
    EXPECT_TRUE(player) << error;
    // A function that returns a value can't use the ASSERT macros, so the null player is handled
    // by hand.
    if (!player) return mix;
    EXPECT_TRUE(player->has_sound());
    player->SetVolume(volume);
    player->Run();
    std::string seen;
    for (uint32_t t = 0; t <= 1600; t += 10) {
      clock.set(t);
      // Sound and picture are stepped to the same time. Each 10 ms step mixes 441 frames, and Pump
      // then runs with the mixer already at t.
      EXPECT_TRUE(scheduler.AdvanceTo(t));
      player->Pump();
      if (t == 200 || t == 800) seen += sink.colour(32, 24);
    }
    EXPECT_EQ(seen, "rb");
    EXPECT_EQ(completions, 1);
    if (frames_shown) *frames_shown = sink.frames;
    // The player uses the device, so it goes before the scheduler stops.
    player.reset();
    scheduler.stop();
    return mix;
  }
};

TEST_F(MovieSoundTest, TheMixRepeatsExactlyAndVolumeSilences) {
  int frames = 0;
  const std::vector<uint8_t> first = PlayWithSound(0, &frames);
  const std::vector<uint8_t> second = PlayWithSound(0);
  // 1600 ms at 441 frames per 10 ms is 70560 frames of 4 bytes, 282240 in all.
  ASSERT_EQ(first.size(), 1600u * 441 / 10 * 4);
  EXPECT_EQ(first, second);
  EXPECT_EQ(frames, 26);
  // The tone is there for about a second: count loud samples of the left channel.
  size_t loud = 0;
  int peak = 0;
  for (size_t i = 0; i + 1 < first.size(); i += 4) {
    // Samples are little-endian: bytes 0x18 0xFC join to 0xFC18, which the cast turns into -1000.
    const int16_t s = static_cast<int16_t>(first[i] | (first[i + 1] << 8));
    peak = std::max(peak, std::abs(int{s}));
    if (s > 1500 || s < -1500) ++loud;
  }
  EXPECT_GT(peak, 2000);
  // A sine spends part of each cycle under the threshold, so a quarter second of loud samples
  // (11025) is enough. The upper bound, 52920 of 70560 frames, shows that the tone stops.
  EXPECT_GT(loud, 44100u / 4);
  EXPECT_LT(loud, 44100u * 12 / 10);
  const std::vector<uint8_t> muted = PlayWithSound(-10000);
  EXPECT_TRUE(std::all_of(muted.begin(), muted.end(), [](uint8_t b) { return b == 0; }));
}

// Damaged movies are refused, or play up to the damage and end; never a
// crash, a hang or a runaway allocation.
TEST_F(MoviePlayerTest, DamagedMoviesAreRefusedOrEnd) {
  std::ifstream in(m_mpg, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 1000u);
  fs::path mp4 = m_folder.path() / "good.mp4";
  ASSERT_TRUE(movie_test::MakeRedBlueMp4(mp4));
  std::ifstream in4(mp4, std::ios::binary);
  const std::string good4((std::istreambuf_iterator<char>(in4)), std::istreambuf_iterator<char>());
  fs::path avi = m_folder.path() / "good.avi";
  ASSERT_TRUE(movie_test::MakeRedBlueAvi(avi));
  std::ifstream ina(avi, std::ios::binary);
  std::string lying_avi((std::istreambuf_iterator<char>(ina)), std::istreambuf_iterator<char>());
  // The index claims offsets and sizes far past the file.
  const size_t idx = lying_avi.find("idx1");
  ASSERT_NE(idx, std::string::npos);
  // Entries of 16 bytes follow the 8-byte chunk header, with the offset at byte 8 and the size at
  // byte 12, both little-endian. The top byte 0x7F makes each at least 0x7F000000 yet still
  // positive as a signed 32-bit number.
  for (size_t i = idx + 8; i + 16 <= lying_avi.size(); i += 16) {
    lying_avi[i + 8] = '\xF0';
    lying_avi[i + 11] = '\x7F';
    lying_avi[i + 12] = '\xFF';
    lying_avi[i + 15] = '\x7F';
  }
  // The fixed seed gives the same noise on every run.
  std::mt19937 random(7);
  std::string noise(20000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // A frame size no movie may have: the sequence header's 12-bit sizes set to 4095x4095.
  std::string huge = good;
  // The length 4 is needed: without it the string would end at the first zero byte, be empty and
  // match at position 0.
  const size_t seq = huge.find(std::string("\x00\x00\x01\xB3", 4));
  ASSERT_NE(seq, std::string::npos);
  huge[seq + 4] = '\xFF';
  huge[seq + 5] = '\xFF';
  huge[seq + 6] = '\xFF';

  struct Case {
    const char* name;
    std::string bytes;
    std::string demuxer;
  };
  const Case cases[] = {
      {"cut at 5%", good.substr(0, good.size() / 20), "mpeg"},
      {"cut at half", good.substr(0, good.size() / 2), "mpeg"},
      {"cut at 90%", good.substr(0, good.size() * 9 / 10), "mpeg"},
      {"random bytes", noise, "mpeg"},
      {"empty", "", "mpeg"},
      {"mp4 header only", good4.substr(0, 48), "mp4"},
      {"mp4 cut", good4.substr(0, good4.size() / 2), "mp4"},
      {"avi index lies", lying_avi, "avi"},
      {"huge frames", huge, "mpeg"},
  };
  for (const Case& c : cases) {
    const fs::path path = m_folder.path() / "damaged";
    m_folder.write(path, c.bytes);
    MemorySink sink(64, 48);
    // on_complete adds to the fixture's count, so each case starts again from zero.
    m_completions = 0;
    const auto started = std::chrono::steady_clock::now();
    auto player = OpenMovie(path, &sink, nullptr, c.demuxer);
    // A null player is a valid outcome here: the file was refused.
    if (player) {
      ASSERT_TRUE(player->Run()) << c.name;
      // At most 200 * 40 = 8000 ms of movie time, about eight times the whole movie. A player that
      // never completes leaves the loop with a count of 0 and fails below.
      for (int i = 0; i < 200 && m_completions == 0; ++i) {
        m_clock.advance(40);
        player->Pump();
      }
      EXPECT_EQ(m_completions, 1) << c.name;
    }
    // Measured in real time, because the manual clock can't show a slow Open or Pump.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << c.name;
  }
}

}  // namespace
