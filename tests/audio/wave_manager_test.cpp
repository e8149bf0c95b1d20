// Sound channels on the headless device: the attenuation from "minVolume",
// plays that stop first, the queue, and fades that clear it.
#include "audio/wave_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/base/exceptions.h"
#include "core/base/system_info.h"
#include "tests/audio/sound_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using audio::IWaveManager;

// Checks how a channel turns its volume into an attenuation, then plays counter files through a
// channel on the headless device. The volume tests need no device; they call the static functions
// or reload the process-wide settings. The playing tests share a fixture that writes two files of
// different length, points the channel's archive at their folder and starts its player, so the
// reported length tells which sound is current. Time moves only when a test advances the rig.
TEST(WaveManager, AttenuationFromVolumeAndMode) {
  struct Case {
    uint8_t on;
    // The result is (1 - percent / 100) * min_volume: 50 with -5000 gives -2500. A channel that is
    // off, or a negative percent, gives -10000 whatever the minimum is.
    int32_t percent, min_volume, expected;
  } cases[] = {
      {1, 50, -5000, -2500},
      {1, 0, -5000, -5000},
      {1, 100, -5000, 0},
      {0, 50, -5000, -10000},
      {0, 100, -5000, -10000},
      {1, -1, -5000, -10000},
      {1, 150, -5000, 2500},  // above 100: positive, the player clamps it to 0
      // Single precision, truncated toward zero: 1 - 0.33f is 0.66999996.
      {1, 33, -10000, -6699},
      {1, 1, -3333, -3299},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IWaveManager::Attenuation(c.on, c.percent, c.min_volume), c.expected)
        << int(c.on) << " " << c.percent << " " << c.min_volume;
  }
}

TEST(WaveManager, MinVolumeSettingAbsentOrNotAnIntegerIsTheFullRange) {
  struct Case {
    const char* audio;
    int32_t expected;
  } cases[] = {
      {R"("minVolume": -5000)", -5000},
      {R"("minVolume": "-5000")", -10000},
      {R"("minVolume": -2500.5)", -10000},
      {R"("other": 1)", -10000},
  };
  // Only a JSON integer is taken; a quoted number, a fraction or a missing key falls back to
  // -10000.
  for (const Case& c : cases) {
    test_support::TempFolder folder("vuma-minvol");
    std::ofstream(folder.path() / "SystemInfo.json") << "{\"Audio\": {" << c.audio << "}}";
    // The settings object is process-wide, so each load replaces the values of the case before and
    // the last one outlives this test.
    CSystemInfo::Instance().LoadFromFolder(CStringUTF8(folder.path().string()));
    EXPECT_EQ(IWaveManager::MinVolume(), c.expected) << c.audio;
    audio::CWavePcmManager channel;
    channel.SetVolume(50);
    // At volume 50 half the range is left: -5000 gives -2500, and the fallback gives -5000.
    EXPECT_EQ(channel.ComputeAttenuation(), c.expected / 2) << c.audio;
  }
}

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 8000 frames at 8000 Hz last 1000 ms and the 4000 of b.wav 500 ms, which is how the tests
    // tell them apart.
    sound_test::WriteFile(m_folder.path() / "a.wav", sound_test::CounterWav(8000, 8000));
    sound_test::WriteFile(m_folder.path() / "b.wav", sound_test::CounterWav(8000, 4000));
    m_channel.CreatePlayer(CStringUTF8(), false, false);
    m_channel.archive()->SetLooseFolder(m_folder.path().string());
    audio::WaveFormat f;
    f.channels = 1;
    f.samples_per_sec = 8000;
    f.bits_per_sample = 16;
    f.Recompute();
    ASSERT_TRUE(m_channel.StartPlayer(f, audio::kPcmStagingSize));
  }

  test_support::TempFolder m_folder{"vuma-channel"};
  // Declared before the channel: the device is open before SetUp starts the player and is released
  // after the channel is destroyed.
  sound_test::Rig m_rig;
  audio::CWavePcmManager m_channel;
};

TEST_F(ChannelTest, AMissingSoundStopsTheCurrentOneFirst) {
  m_channel.Play(CStringUTF8("a.wav"), 0);
  ASSERT_TRUE(m_rig.AdvanceTo(100));
  ASSERT_TRUE(m_channel.IsPlaying());
  EXPECT_EQ(m_channel.GetLength(), 1000);
  try {
    // The error is thrown as a CString, and by then the sound that was playing has already been
    // stopped.
    m_channel.Play(CStringUTF8("none.wav"), 0);
    FAIL() << "no error";
  } catch (const CString& e) {
    EXPECT_EQ(e.str(), "none.wavが見つかりません。");
  }
  EXPECT_FALSE(m_channel.IsPlaying());
  EXPECT_TRUE(m_channel.Exists(CStringUTF8("a.wav")));
  EXPECT_FALSE(m_channel.Exists(CStringUTF8("none.wav")));
}

TEST_F(ChannelTest, TheQueueAdvancesOnlyWhenAskedAndAFadeClearsIt) {
  m_channel.PlayNext();  // empty: nothing
  EXPECT_FALSE(m_channel.IsPlaying());
  EXPECT_EQ(m_channel.GetQueueFrontName().str(), "");

  m_channel.Enqueue(CStringUTF8("a.wav"), 0);
  m_channel.Enqueue(CStringUTF8("b.wav"), 1);
  ASSERT_TRUE(m_rig.AdvanceTo(50));
  EXPECT_FALSE(m_channel.IsPlaying());  // nothing plays by itself
  m_channel.PlayNext();
  ASSERT_TRUE(m_rig.AdvanceTo(100));
  EXPECT_TRUE(m_channel.IsPlaying());
  EXPECT_EQ(m_channel.GetLength(), 1000);  // a.wav
  // PlayNext takes the entry it starts off the queue, so only b.wav is left, with the number it
  // was queued with.
  ASSERT_EQ(m_channel.GetQueue().size(), 1u);
  EXPECT_EQ(m_channel.GetQueueFront(), (IWaveManager::QueueEntry{CStringUTF8("b.wav"), 1}));

  // The queue is emptied by the call itself, not at the fade's end. Ten steps 15 ms apart finish
  // about 135 ms later, well before a.wav would end by itself.
  m_channel.Fade(10, audio::kSilentVolume, 1);
  EXPECT_FALSE(m_channel.HasQueue());
  m_channel.PlayNext();  // nothing left to play
  ASSERT_TRUE(m_rig.AdvanceTo(400));
  EXPECT_FALSE(m_channel.IsPlaying());
  EXPECT_EQ(m_channel.GetFadeState(), 0);
}

TEST_F(ChannelTest, DamagedSoundPlaysNothingAndTheNextOnePlays) {
  // Seven bytes: the id and three of the four size bytes, so even the RIFF header is incomplete.
  sound_test::WriteFile(m_folder.path() / "bad.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
  // Unlike a missing file, a damaged one throws nothing; the channel is just left not playing.
  m_channel.Play(CStringUTF8("bad.wav"), 0);
  ASSERT_TRUE(m_rig.AdvanceTo(100));
  EXPECT_FALSE(m_channel.IsPlaying());
  m_channel.Play(CStringUTF8("b.wav"), 0);
  ASSERT_TRUE(m_rig.AdvanceTo(200));
  EXPECT_TRUE(m_channel.IsPlaying());
  EXPECT_EQ(m_channel.GetLength(), 500);
}

}  // namespace
