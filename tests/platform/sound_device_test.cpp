// The software mixer: formats through unchanged at 0 dB, gains and pan, the
// resampler against a plain reference, notifications at their frames, and the
// vector path equal to the scalar one.
#include "platform/sound_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <random>

namespace {

using platform::SoundBuffer;
using platform::SoundDevice;
using platform::SoundEvent;
using platform::SoundFormat;
using platform::SoundSync;

// Locking from offset 0 for no more than the buffer's size gives a range that does not wrap, so
// copying the first region alone moves all the bytes. The fatal assertions need a void function
// and end only this helper; the calling test runs on.
void Write(SoundBuffer& b, const std::vector<uint8_t>& bytes) {
  SoundBuffer::Regions r;
  ASSERT_TRUE(b.Lock(0, static_cast<uint32_t>(bytes.size()), r));
  std::memcpy(r.first, bytes.data(), r.first_size);
  ASSERT_TRUE(b.Unlock());
}

// mt19937 yields the same sequence for a seed on every platform, so a failing run can be repeated
// byte for byte.
std::vector<uint8_t> Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& x : v) x = static_cast<uint8_t>(rng());
  return v;
}

// Only for a device opened at 16 bits: the output holds frames times channels samples, and the
// mixer writes its bytes straight into them.
std::vector<int16_t> Mix16(SoundDevice& d, uint32_t frames) {
  std::vector<int16_t> out(size_t{frames} * d.master().channels);
  d.Mix(reinterpret_cast<uint8_t*>(out.data()), frames);
  return out;
}

TEST(SoundDevice, EachFormatPassesUnchangedAtZeroDecibels) {
  const SoundFormat formats[] = {{1, 1, 44100, 8},  {1, 2, 44100, 8},  {1, 1, 22050, 16},
                                 {1, 2, 48000, 16}, {1, 1, 44100, 24}, {1, 2, 96000, 24}};
  for (const SoundFormat& f : formats) {
    SCOPED_TRACE(testing::Message() << f.channels << "ch " << f.bits << "-bit " << f.rate);
    SoundSync sync;
    SoundDevice device(sync);
    ASSERT_TRUE(device.Open(f));
    const uint32_t frames = 3000;
    auto buffer = device.CreateBuffer(f, frames * f.block_align(), 0);
    ASSERT_TRUE(buffer);
    const std::vector<uint8_t> data = Random(frames * f.block_align(), f.bits + f.channels);
    Write(*buffer, data);
    ASSERT_TRUE(buffer->Play(false));
    // Room for ten frames more than the buffer holds, so that one mix runs past the end and shows
    // what follows the last sample.
    std::vector<uint8_t> out(data.size() + 10 * f.block_align());
    device.Mix(out.data(), frames + 10);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    // After the end of a buffer that does not loop: silence, and it has stopped.
    for (size_t i = data.size(); i < out.size(); ++i) ASSERT_EQ(out[i], f.bits == 8 ? 128 : 0);
    EXPECT_EQ(buffer->GetStatus(), 0u);
  }
}

TEST(SoundDevice, VolumeAndPanScaleBySteps) {
  // Volume and pan are hundredths of a decibel, so the gain is 10^(value/2000). A positive pan
  // lowers the left channel and a negative one the right, on top of the volume. In the last case
  // the left gets 20000 * 0.1 = 2000 and the right 20000 * 0.1 * 0.1 = 200.
  struct Case {
    int32_t volume, pan;
    int16_t left, right;
  } cases[] = {
      {0, 0, 20000, 20000},
      {-600, 0, 10024, 10024},       // 10^(-600/2000) = 0.501187
      {-2000, 0, 2000, 2000},        // -20 dB
      {-10000, 0, 0, 0},             // silent
      {0, 2000, 2000, 20000},        // pan right: the left falls 20 dB
      {0, -10000, 20000, 0},
      {-2000, -2000, 2000, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " pan " << c.pan);
    SoundSync sync;
    SoundDevice device(sync);
    const SoundFormat f{1, 2, 44100, 16};
    ASSERT_TRUE(device.Open(f));
    auto buffer = device.CreateBuffer(f, 400, 0);
    std::vector<uint8_t> data(400);
    for (size_t i = 0; i < 100; ++i) {
      const int16_t s[2] = {20000, 20000};
      std::memcpy(data.data() + 4 * i, s, 4);
    }
    Write(*buffer, data);
    buffer->SetVolume(c.volume);
    buffer->SetPan(c.pan);
    buffer->Play(true);
    const std::vector<int16_t> out = Mix16(device, 50);
    // The tolerance of one step leaves the rounding open: 20000 * 0.501187 is 10023.7, which may
    // come out as 10023 or 10024.
    EXPECT_NEAR(out[0], c.left, 1);
    EXPECT_NEAR(out[1], c.right, 1);
  }
}

TEST(SoundDevice, SumsClampAtFullScale) {
  SoundSync sync;
  SoundDevice device(sync);
  const SoundFormat f{1, 1, 44100, 16};
  ASSERT_TRUE(device.Open(f));
  std::vector<std::unique_ptr<SoundBuffer>> buffers;
  // The true sum is 55000, so the result must be 32767. The negative voice comes last on purpose
  // of the check: clamping after each voice would give 32767 - 5000 = 27767, so the clamp has to
  // follow the whole sum.
  for (int16_t v : {30000, 30000, -5000}) {
    auto b = device.CreateBuffer(f, 200, 0);
    std::vector<uint8_t> data(200);
    for (size_t i = 0; i < 100; ++i) std::memcpy(data.data() + 2 * i, &v, 2);
    Write(*b, data);
    b->Play(true);
    buffers.push_back(std::move(b));
  }
  EXPECT_EQ(Mix16(device, 10)[5], 32767);
}

TEST(SoundDevice, ResamplingFollowsAPlainLinearInterpolation) {
  for (uint32_t rate : {22050u, 32000u, 48000u, 11025u}) {
    SCOPED_TRACE(rate);
    SoundSync sync;
    SoundDevice device(sync);
    ASSERT_TRUE(device.Open({1, 1, 44100, 16}));
    const SoundFormat f{1, 1, rate, 16};
    const uint32_t frames = 4000;
    auto buffer = device.CreateBuffer(f, frames * 2, 0);
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
      samples[i] = static_cast<int16_t>(20000 * std::sin(i * 0.05));
    std::vector<uint8_t> data(frames * 2);
    std::memcpy(data.data(), samples.data(), data.size());
    Write(*buffer, data);
    buffer->Play(true);
    // Pulled in odd pieces: the phase carries from call to call.
    std::vector<int16_t> out;
    // The pieces add up to 1482 frames. Even at 48000 Hz the last one reads near source frame 1612
    // of 4000, so the loop point is not reached here.
    for (uint32_t piece : {1u, 7u, 100u, 333u, 1024u, 17u}) {
      std::vector<int16_t> part = Mix16(device, piece);
      out.insert(out.end(), part.begin(), part.end());
    }
    for (size_t n = 0; n < out.size(); ++n) {
      // Output frame n lies at n * rate / 44100 in the source. At 22050 Hz frame 3 lies at 1.5,
      // halfway between samples 1 and 2. The reference is computed from n each time, so a phase
      // lost or rounded between two pieces shows up as growing drift.
      const double pos = n * double(rate) / 44100.0;
      const size_t i = static_cast<size_t>(pos);
      const double t = pos - i;
      const double ref = samples[i % frames] * (1 - t) + samples[(i + 1) % frames] * t;
      ASSERT_NEAR(out[n], ref, 1.5) << "output frame " << n;
    }
  }
}

TEST(SoundDevice, NotificationsFireWhenThePlayCursorReachesThem) {
  SoundSync sync;
  SoundDevice device(sync);
  const SoundFormat f{1, 1, 44100, 16};
  ASSERT_TRUE(device.Open(f));
  auto buffer = device.CreateBuffer(f, 2000, platform::sound_caps::kCtrlPositionNotify);
  SoundEvent at0(sync, true), at250(sync, true), at999(sync, true), stopped(sync, true);
  // Offsets are in bytes: at two bytes a frame, 500 is frame 250 and 1998 is frame 999, the last
  // of the 1000 in the buffer.
  const platform::SoundNotification n[] = {
      {0, &at0}, {500, &at250}, {1998, &at999}, {platform::kNotifyOnStop, &stopped}};
  ASSERT_TRUE(buffer->SetNotificationPositions(n));
  buffer->Play(true);
  // Mixed the way the headless scheduler does, in pieces of at most 64 frames.
  std::vector<uint64_t> fired_at[3];
  SoundEvent* events[3] = {&at0, &at250, &at999};
  std::vector<uint8_t> out(64 * 2);
  uint64_t frame = 0;
  while (frame < 2500) {
    // Due events fire before anything is rendered, which is why the one at offset 0 is seen at
    // frame 0 and not a whole loop later.
    device.FireDue();
    for (int i = 0; i < 3; ++i)
      if (events[i]->is_set()) {
        fired_at[i].push_back(frame);
        // Cleared by hand so that the next time it is found set means a new pass of the cursor.
        events[i]->reset();
      }
    // The step ends early at the next event. From frame 192 it is 58 frames and not 64, so the
    // loop stands exactly on 250 when the event fires. The other limit keeps the total at 2500.
    const uint32_t step = device.FramesToNextEvent(static_cast<uint32_t>(std::min<uint64_t>(64, 2500 - frame)));
    device.Render(out.data(), step);
    frame += step;
  }
  EXPECT_EQ(fired_at[0], (std::vector<uint64_t>{0, 1000, 2000}));
  EXPECT_EQ(fired_at[1], (std::vector<uint64_t>{250, 1250, 2250}));
  EXPECT_EQ(fired_at[2], (std::vector<uint64_t>{999, 1999}));
  // Wrapping round at the loop point does not count as stopping; only the Stop() below sets this
  // event.
  EXPECT_FALSE(stopped.is_set());
  buffer->Stop();
  EXPECT_TRUE(stopped.is_set());
  uint32_t play = 0, write = 0;
  // The cursor is reported in bytes and keeps its place after Stop().
  buffer->GetCurrentPosition(play, write);
  EXPECT_EQ(play, 500u * 2);  // 2500 frames into a ring of 1000
}

TEST(SoundDevice, VectorPathEqualsScalarPath) {
  std::vector<int16_t> results[2];
  // Each pass builds a new device and the same voices from the same seeds, so the mixing path is
  // the only difference between the two results.
  for (int vector = 0; vector < 2; ++vector) {
    SoundSync sync;
    SoundDevice device(sync);
    ASSERT_TRUE(device.Open({1, 2, 44100, 16}));
    device.set_vector_path(vector == 1);
    std::vector<std::unique_ptr<SoundBuffer>> buffers;
    const SoundFormat formats[] = {{1, 2, 44100, 16}, {1, 1, 44100, 8}, {1, 2, 22050, 24},
                                   {1, 1, 48000, 16}, {1, 2, 44100, 32}};
    int i = 0;
    for (const SoundFormat& f : formats) {
      auto b = device.CreateBuffer(f, 1000 * f.block_align(), 0);
      Write(*b, Random(1000 * f.block_align(), 99 + i));
      // The voices get volumes from 0 down to -548 and pans from -3000 to 3000 in steps of 1500,
      // so both sides and the centre are covered.
      b->SetVolume(-137 * i);
      b->SetPan(i * 1500 - 3000);
      b->Play(true);
      buffers.push_back(std::move(b));
      ++i;
    }
    // An odd frame count leaves a remainder for whatever handles samples that do not fill a
    // vector, and 3001 frames take the 1000-frame buffers round their loop point several times.
    results[vector] = Mix16(device, 3001);
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST(SoundDevice, RefusesFormatsItCannotPlay) {
  SoundSync sync;
  SoundDevice device(sync);
  EXPECT_FALSE(device.Open({1, 2, 44100, 12}));
  // A refused Open leaves the device usable: the same object opens with a good format next.
  ASSERT_TRUE(device.Open({1, 2, 44100, 16}));
  // Each entry spoils one field of an otherwise playable format, so every refusal has a single
  // cause.
  const SoundFormat bad[] = {{2, 2, 44100, 16}, {1, 3, 44100, 16}, {1, 0, 44100, 16},
                             {1, 2, 0, 16},     {1, 2, 200000, 16}, {1, 2, 44100, 0}};
  for (const SoundFormat& f : bad) EXPECT_FALSE(device.CreateBuffer(f, 4000, 0));
  EXPECT_FALSE(device.CreateBuffer({1, 2, 44100, 16}, 3, 0));  // not a whole frame
}

}  // namespace
