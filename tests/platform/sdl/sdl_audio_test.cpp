// SDL audio under SDL's "disk" driver: a tone played through the sound device
// lands in the driver's file.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/temp_folder.h"

namespace {

TEST(SdlAudio, AToneLandsInTheDiskDriversFile) {
  test_support::TempFolder folder("vuma-sdl-audio");
  const std::string file = (folder.path() / "out.raw").string();
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  platform::MonotonicClock clock;
  platform::sdl::SdlAudioOutput output(clock);
  platform::SoundDevice device(output.sync());
  const platform::SoundFormat format{1, 1, 22050, 16};
  ASSERT_TRUE(device.Open(format));
  std::string error;
  ASSERT_TRUE(output.start(device, format, &error)) << error;
  EXPECT_EQ(output.driver(), "disk");
  // A square wave of +-12345, looping.
  auto buffer = device.CreateBuffer(format, 400, 0);
  platform::SoundBuffer::Regions r;
  ASSERT_TRUE(buffer->Lock(0, 400, r));
  // 200 samples of 2 bytes fill the 400-byte buffer, half high and half low. At 22050 samples a
  // second that is about 9 ms, so the buffer has to loop to last through the wait below.
  for (int i = 0; i < 200; ++i) {
    const int16_t v = i < 100 ? 12345 : -12345;
    std::memcpy(r.first + 2 * i, &v, 2);
  }
  buffer->Unlock();
  buffer->Play(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // The output is stopped before the file is read, so that no samples are being added meanwhile.
  output.stop();
  std::ifstream in(file, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  ASSERT_GT(bytes.size(), 2000u);
  size_t tone = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t v;
    std::memcpy(&v, bytes.data() + i, 2);
    // Just the exact levels count, so scaling or smoothing the tone on its way out fails the test.
    if (v == 12345 || v == -12345) ++tone;
    else ASSERT_EQ(v, 0) << "sample " << i / 2;  // silence before the tone started, nothing else
  }
  // More than 1000 tone samples means over five passes through the 200-sample buffer, so a buffer
  // played just once cannot pass.
  EXPECT_GT(tone, 1000u);
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
