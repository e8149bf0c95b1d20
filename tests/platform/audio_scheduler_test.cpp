// The headless sound output's recording.
#include "platform/headless/audio_scheduler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// A run that ends at once, with no device opened and nothing mixed, still
// writes a valid empty WAV file.
TEST(AudioScheduler, ARunThatMixedNothingRecordsAnEmptyWave) {
  test_support::TempFolder folder("audio-scheduler");
  const std::filesystem::path wav = folder.path() / "mix.wav";
  platform::headless::AudioScheduler scheduler;
  scheduler.record_to(wav.string());
  std::string error;
  ASSERT_TRUE(scheduler.Finish(0, &error)) << error;
  std::ifstream in(wav, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WAVE");
}

}  // namespace
