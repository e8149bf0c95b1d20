// The PCM notification player on the headless device: ends, passes of the
// ring, loops, volumes, fades in 15 ms steps and shutdown, read back from the
// mix of a counter signal.
#include "audio/sound_notify.h"

#include <gtest/gtest.h>

#include "tests/audio/sound_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using sound_test::Counter;

// Plays counter WAV files through the notification player and reads the captured mix back, so each
// output frame shows which source sample it came from. The fixture starts the player on an open
// rig, and a helper writes, opens and plays a new file at the current time. Tests then advance the
// clock to just before and just after an expected event and compare the player's state and the
// mix. Device and counter files share one rate and one channel, which makes 8 frames a
// millisecond.
constexpr uint32_t kRate = 8000;  // the device's and the sounds' rate: samples pass unchanged

class WavePlayer : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(player.Start({}, 0x100000)); }
  void TearDown() override { player.Shutdown(); }

  // Plays a counter WAV of `frames` frames from the current time.
  void PlayCounter(uint32_t frames, bool loop, int64_t loop_start = -1, uint32_t loop_end = 0) {
    // A new name for each call, so a later sound never overwrites the file of an earlier one.
    const auto path = folder.path() / ("s" + std::to_string(++files) + ".wav");
    sound_test::WriteFile(path, sound_test::CounterWav(kRate, frames, loop_start, loop_end));
    // The handle closes when this helper returns, while long sounds are still to be refilled; the
    // player must not need it after SetSource.
    sound_test::Handle handle(path);
    ASSERT_TRUE(player.SetSource(loop, handle.fd())) << player.GetStatusCode();
    ASSERT_TRUE(player.Play());
  }
  // The mix from output frame `first` equals the counter from sample `from`.
  void ExpectCounter(size_t first, size_t count, uint64_t from = 0) {
    // The counter repeats after 30000 samples but the ring holds 32000 frames, so a pass that
    // replays old data does not match.
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(rig.Sample(first + i), Counter(from + i)) << "output frame " << first + i;
  }
  void ExpectSilence(size_t first, size_t last) {
    // The end is exclusive. Sample also gives 0 beyond the captured mix, so advance the rig past
    // the range before calling this.
    for (size_t i = first; i < last; ++i) ASSERT_EQ(rig.Sample(i), 0) << "output frame " << i;
  }

  test_support::TempFolder folder{"vuma-sound"};
  sound_test::Rig rig;
  audio::CWaveSoundNotify player;
  int files = 0;
};

TEST_F(WavePlayer, AShortSoundStopsAtItsEnd) {
  PlayCounter(kRate / 2, false);
  EXPECT_EQ(player.GetLength(), 500);
  // One millisecond before the end the buffer must still exist; the stop is checked only after the
  // time has passed.
  ASSERT_TRUE(rig.AdvanceTo(499));
  EXPECT_TRUE(player.has_buffer());
  ASSERT_TRUE(rig.AdvanceTo(1000));
  EXPECT_FALSE(player.has_buffer());
  EXPECT_EQ(player.GetPlayTime(), 0u);
  ExpectCounter(0, kRate / 2);
  ExpectSilence(kRate / 2, kRate);
}

TEST_F(WavePlayer, ATenSecondSoundEndsOnItsThirdPassOfTheRing) {
  PlayCounter(10 * kRate, false);
  EXPECT_EQ(player.pass_counter(), 2);
  // The ring lasts 4 s and the counter falls as its middle is passed, at 2 s and 6 s. The sound
  // ends at 10 s, the middle of the third pass, with the counter at 0.
  const struct {
    uint32_t ms;
    int32_t passes;
    bool playing;
  } steps[] = {{1999, 2, true}, {2001, 1, true}, {5999, 1, true},
               {6001, 0, true}, {9999, 0, true}, {10001, 0, false}};
  for (const auto& s : steps) {
    ASSERT_TRUE(rig.AdvanceTo(s.ms));
    EXPECT_EQ(player.pass_counter(), s.passes) << s.ms;
    EXPECT_EQ(player.has_buffer(), s.playing) << s.ms;
  }
  EXPECT_EQ(player.GetPlayTime(), 0u);
  ExpectCounter(0, 10 * kRate);  // every refill in order
  ExpectSilence(10 * kRate, 10 * kRate + 8);
}

TEST_F(WavePlayer, ASoundOfWholeRingsEndsAfterItsLastPass) {
  PlayCounter(8 * kRate, false);
  EXPECT_EQ(player.pass_counter(), 2);  // the end lies one frame past the ring's start
  // Two full rings are 8 s. The stop belongs to the start of a third pass, so at 7999 ms the
  // buffer is still there.
  ASSERT_TRUE(rig.AdvanceTo(7999));
  EXPECT_TRUE(player.has_buffer());
  ASSERT_TRUE(rig.AdvanceTo(8001));
  EXPECT_FALSE(player.has_buffer());
  ExpectCounter(0, 8 * kRate);
  ExpectSilence(8 * kRate, rig.frames());
}

TEST_F(WavePlayer, ASoundStartedLaterBeginsAtItsFramesSample) {
  ASSERT_TRUE(rig.AdvanceTo(37));
  PlayCounter(kRate / 10, false);
  ASSERT_TRUE(rig.AdvanceTo(500));
  // 37 ms at 8 frames each is 296: frames 0 to 295 are silent and frame 296 holds the first
  // sample.
  ExpectSilence(0, 37 * kRate / 1000);
  ExpectCounter(37 * kRate / 1000, kRate / 10);
}

TEST_F(WavePlayer, LoopsFromTheSamplerChunkEvenWithoutTheLoopFlag) {
  PlayCounter(4000, false, 1000, 3000);
  EXPECT_TRUE(player.IsLooping());
  // -1 means that no passes are counted down, as a looping sound has no end.
  EXPECT_EQ(player.pass_counter(), -1);
  ASSERT_TRUE(rig.AdvanceTo(3000));
  ExpectCounter(0, 3000);
  // The intro and first body fill frames 0 to 2999; each later pass repeats samples 1000 to 2999.
  // Nine passes reach frame 21000, within the 24000 played.
  for (int pass = 0; pass < 9; ++pass) ExpectCounter(3000 + pass * 2000, 2000, 1000);
  EXPECT_TRUE(player.has_buffer());
}

TEST_F(WavePlayer, LoopPointsOutsideTheDataAreIgnored) {
  PlayCounter(2000, false, 1500, 9000);  // the end lies past the data
  EXPECT_FALSE(player.IsLooping());
  ASSERT_TRUE(rig.AdvanceTo(1000));
  EXPECT_FALSE(player.has_buffer());
  ExpectCounter(0, 2000);
  ExpectSilence(2000, kRate);
}

TEST_F(WavePlayer, VolumesAreClampedAndKeptWithoutABuffer) {
  // Without a buffer the call fails, yet the value is stored and can be read back.
  EXPECT_FALSE(player.SetVolume(-500));
  EXPECT_EQ(player.GetStatusCode(), audio::sound_error::kNoBuffer);
  EXPECT_EQ(player.GetVolume(), -500);
  PlayCounter(kRate, false);
  EXPECT_TRUE(player.SetVolume(5));
  EXPECT_EQ(player.GetVolume(), 0);
  // Volumes are held between -10000 and 0, in hundredths of a decibel; the lowest must give exact
  // silence, not just a very quiet sound.
  EXPECT_TRUE(player.SetVolume(-20000));
  EXPECT_EQ(player.GetVolume(), -10000);
  ASSERT_TRUE(rig.AdvanceTo(100));
  ExpectSilence(0, 800);
  EXPECT_TRUE(player.SetVolume(-2000));  // a tenth
  ASSERT_TRUE(rig.AdvanceTo(200));
  // Frame 1500 is played at 187.5 ms, after the change at 100 ms. -2000 is -20 dB, so 1501 becomes
  // about 150.
  EXPECT_NEAR(rig.Sample(1500), Counter(1500) / 10, 1);
}

TEST_F(WavePlayer, AFadeFallsOneStepEvery15MillisecondsAndStops) {
  PlayCounter(10 * kRate, true);
  ASSERT_TRUE(rig.AdvanceTo(1000));
  // The duration counts steps, not milliseconds: 100 steps of -100 each.
  ASSERT_TRUE(player.Fade(100, -10000, 1));
  EXPECT_EQ(player.GetFadeState(), 2);
  // The first step comes at once, then one every 15 ms: step k at 1000 + 15 (k - 1).
  ASSERT_TRUE(rig.AdvanceTo(1000 + 15 * 49 + 5));
  EXPECT_EQ(player.fade_steps(), 50u);
  // Step 50 comes at 1735 ms and sets -5000. Four frames later, at frame 13884, the new volume is
  // in the mix and the next step is still to come.
  const size_t frame = (1000 + 15 * 49) * kRate / 1000 + 4;
  EXPECT_NEAR(rig.Sample(frame), Counter(frame) * 0.0031623, 1.0);  // -50 dB
  ASSERT_TRUE(rig.AdvanceTo(2484));
  EXPECT_TRUE(player.has_buffer());
  // Step 100 falls at 1000 + 15 * 99 = 2485 ms, and the stop comes with it.
  ASSERT_TRUE(rig.AdvanceTo(2485));
  EXPECT_FALSE(player.has_buffer());
  EXPECT_EQ(player.fade_steps(), 100u);
  EXPECT_EQ(player.fade_timeout(), audio::kFadeIdle);
}

TEST_F(WavePlayer, FadeEdgeCases) {
  struct Case {
    const char* name;
    int32_t start_volume;
    uint32_t duration;
    int32_t target;
    uint8_t stop_after;
    bool stops_at_once;
    // Compared only where the duration is 0 and the sound goes on.
    int32_t volume_at_once;  // the stored volume right after the call
  } cases[] = {
      {"duration 0 sets the target", 0, 0, -3000, 0, false, -3000},
      {"duration 0 with stop stops", 0, 0, -10000, 1, true, -10000},
      {"a step of 0 with stop stops", 0, 20000, -10000, 1, true, 0},
      {"a rising fade with stop stops", -5000, 100, 0, 1, true, -5000},
      {"a slow fall goes on", 0, 1000, -500, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayCounter(kRate, true);
    // Set for every row, because the player keeps its volume from one sound to the next.
    player.SetVolume(c.start_volume);
    player.Fade(c.duration, c.target, c.stop_after);
    EXPECT_EQ(!player.has_buffer(), c.stops_at_once);
    if (!c.stops_at_once && c.duration == 0) {
      EXPECT_EQ(player.GetVolume(), c.volume_at_once);
    }
    player.Stop();
  }
}

TEST_F(WavePlayer, ASlowFallArrivesByFractionalSteps) {
  PlayCounter(kRate, true);
  ASSERT_TRUE(player.Fade(1000, -500, 0));  // half a hundredth per step
  // About halfway through the 1000 steps the fade must still be running. The last step falls at 15
  // * 999 ms, so 15000 ms is past it.
  ASSERT_TRUE(rig.AdvanceTo(15 * 499));
  EXPECT_EQ(player.GetFadeState(), 2);
  ASSERT_TRUE(rig.AdvanceTo(15 * 1000));
  EXPECT_EQ(player.GetFadeState(), 0);
  EXPECT_EQ(player.GetVolume(), -500);
  EXPECT_TRUE(player.has_buffer());
}

TEST_F(WavePlayer, SetVolumeEndsAFadeAtOnce) {
  PlayCounter(kRate, true);
  ASSERT_TRUE(player.Fade(100, -10000, 0));
  ASSERT_TRUE(rig.AdvanceTo(100));
  // Kept to show that no further step runs after SetVolume, even though 400 ms more go by.
  const uint64_t steps = player.fade_steps();
  player.SetVolume(-1000);
  EXPECT_EQ(player.GetFadeState(), 0);
  ASSERT_TRUE(rig.AdvanceTo(500));
  EXPECT_EQ(player.fade_steps(), steps);
  EXPECT_EQ(player.GetVolume(), -1000);
}

TEST_F(WavePlayer, LengthAndPlayTime) {
  const auto path = folder.path() / "stereo.wav";
  std::vector<uint8_t> chunks;
  sound_test::Chunk(chunks, "fmt ", sound_test::FmtBody(2, 44100, 16));
  // Two seconds of 4-byte frames. The length follows from the file's own format, not from the
  // device's 8000 Hz mono.
  sound_test::Chunk(chunks, "data", std::vector<uint8_t>(2 * 44100 * 4, 0));
  sound_test::WriteFile(path, sound_test::Riff(chunks));
  sound_test::Handle handle(path);
  ASSERT_TRUE(player.SetSource(false, handle.fd()));
  EXPECT_EQ(player.GetLength(), 2000);
  // Play starts at 10 ms, so the 700 ms read at 710 count from the start of the sound and not from
  // time zero.
  ASSERT_TRUE(rig.AdvanceTo(10));
  ASSERT_TRUE(player.Play());
  ASSERT_TRUE(rig.AdvanceTo(710));
  EXPECT_EQ(player.GetPlayTime(), 700u);
  player.Stop();
  EXPECT_EQ(player.GetPlayTime(), 0u);
}

TEST_F(WavePlayer, ShutdownWhilePlayingEndsBothThreads) {
  PlayCounter(10 * kRate, true);
  ASSERT_TRUE(player.Fade(1000, -10000, 0));
  ASSERT_TRUE(rig.AdvanceTo(1234));
  // Called with a looping sound and an unfinished fade, so both the playing and the fading side
  // have work pending.
  player.Shutdown();
  EXPECT_FALSE(player.has_buffer());
  // Nothing waits any more: audio time moves on alone.
  ASSERT_TRUE(rig.AdvanceTo(3000));
  ASSERT_TRUE(player.Start({}, 0x100000));  // TearDown shuts down again
}

TEST_F(WavePlayer, AFormatTheDeviceRefusesFailsThatSoundOnly) {
  const auto path = folder.path() / "bad.wav";
  std::vector<uint8_t> chunks;
  // Three channels: the file is read, but creating the buffer fails, so SetSource reports it
  // before any Play.
  sound_test::Chunk(chunks, "fmt ", sound_test::FmtBody(3, 8000, 16));
  sound_test::Chunk(chunks, "data", std::vector<uint8_t>(600, 0));
  sound_test::WriteFile(path, sound_test::Riff(chunks));
  sound_test::Handle handle(path);
  EXPECT_FALSE(player.SetSource(false, handle.fd()));
  EXPECT_EQ(player.GetStatusCode(), audio::sound_error::kCreateBuffer);
  // The same player is used without a new Start, and as the clock has not moved the counter begins
  // at frame 0.
  PlayCounter(kRate / 4, false);  // the next sound plays
  ASSERT_TRUE(rig.AdvanceTo(500));
  ExpectCounter(0, kRate / 4);
}

}  // namespace
