// The Ogg Vorbis decoder and player: output equal to libvorbisfile's decode
// with the same conversion, loop comments with a sample-exact seam (also
// after a long intro, through the page index), the stream's own rate and
// channels, clamping, and damaged files.
#include "audio/ogg_sound.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>

#include "tests/audio/sound_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/sound-gen/sound_gen.h"

namespace {

// Builds Ogg Vorbis streams from tone lists in memory, writes them to a temporary folder and
// checks what the engine makes of them against libvorbisfile's decode of the same file. One group
// of tests drives the decoder directly through an open handle; the other plays through the
// headless device and reads the captured mix back. In the player tests Init comes first, because
// it opens the process-wide device before the player starts, and the player is shut down before
// that device goes away.
std::vector<uint8_t> MakeOgg(const std::string& list_text) {
  sound_gen::ToneList list;
  std::string error;
  EXPECT_TRUE(sound_gen::ParseToneList(list_text, list, &error)) << error;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(sound_gen::EncodeOgg(list, 0.3f, bytes, &error)) << error;
  return bytes;
}

// libvorbisfile's floats through the conversion the engine specifies (x 32768,
// truncated, clamped), 16-bit little-endian, channels interleaved.
std::vector<int16_t> ReferenceDecode(const std::filesystem::path& path) {
  OggVorbis_File vf;
  EXPECT_EQ(ov_fopen(path.c_str(), &vf), 0);
  // -1 asks for the current bitstream; the channel count is read once and used for the whole file.
  const int channels = ov_info(&vf, -1)->channels;
  std::vector<int16_t> out;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    // Returns frames per channel, in one array for each channel. 0 is the end and a negative value
    // an error, and both stop the loop, so a damaged file gives a short reference.
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n <= 0) break;
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) {
        // The cast drops the fraction toward zero before the clamp: 1.0 becomes 32768 and is then
        // held at 32767.
        const int v = static_cast<int>(pcm[c][i] * 32768.0f);
        out.push_back(static_cast<int16_t>(std::clamp(v, -32768, 32767)));
      }
  }
  // Also closes the file that ov_fopen opened.
  ov_clear(&vf);
  return out;
}

class OggTest : public testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = folder.path() / name;
    sound_test::WriteFile(path, bytes);
    return path;
  }
  test_support::TempFolder folder{"vuma-ogg"};
};

TEST_F(OggTest, DecodesAsLibvorbisfileDoes) {
  // The second stream differs from the configured 44100 Hz stereo in both rate and channels, so
  // the decoder has to take its format from the stream.
  for (const char* list : {"rate 44100\nchannels 2\ntone 440 1.3 0.6\nnoise 0.4 0.9\n",
                           "rate 22050\nchannels 1\nsweep 100 3000 2.1 1.0\n"}) {
    SCOPED_TRACE(list);
    const auto path = Write("a.ogg", MakeOgg(list));
    const std::vector<int16_t> reference = ReferenceDecode(path);
    sound_test::Handle handle(path);
    audio::SoundSourceFile file;
    ASSERT_TRUE(file.Attach(handle.fd()));
    audio::COggDecodeUser decoder;
    audio::WaveFormat configured;
    configured.channels = 2;
    configured.samples_per_sec = 44100;
    configured.bits_per_sample = 16;
    decoder.Init(configured, 0x100000);
    audio::SampleLoop loop;
    ASSERT_TRUE(decoder.Open(&file, file.FileSize(), 0, &loop));
    // The length is in bytes: two for each 16-bit sample, with all channels counted.
    EXPECT_EQ(decoder.GetLength(), reference.size() * 2);
    std::vector<int16_t> ours;
    // Sized only after Open, when the decoder's format is known.
    std::vector<uint8_t> staging(decoder.format().avg_bytes_per_sec);
    int32_t state = 0;
    // Read moves state forward; reading goes on up to and including kEndedPending, so data still
    // due in that state is collected too.
    while (state <= audio::COggDecodeBase::kEndedPending) {
      const uint32_t got = decoder.Read(staging.data(), static_cast<uint32_t>(staging.size()), state);
      const size_t at = ours.size();
      ours.resize(at + got / 2);
      std::memcpy(ours.data() + at, staging.data(), got);
    }
    ASSERT_EQ(ours.size(), reference.size());
    // Compared as a bool, so a mismatch does not print the samples.
    EXPECT_TRUE(ours == reference);
  }
}

TEST_F(OggTest, ConversionsTruncateAndClamp) {
  // The scales are 128, 32768 and 8388608. The last row separates the widths: 0.00003 gives 0.98
  // at 16 bits, cut to 0, but 251.66 at 24 bits, cut to 251.
  struct Case {
    float in;
    int32_t s8, s16, s24;
  } cases[] = {{0.0f, 0, 0, 0},
               {0.5f, 64, 16384, 4194304},
               {-0.5f, -64, -16384, -4194304},
               {1.0f, 127, 32767, 8388607},
               {-1.0f, -128, -32768, -8388608},
               {1.5f, 127, 32767, 8388607},
               {-1.5f, -128, -32768, -8388608},
               {0.00003f, 0, 0, 251}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    uint8_t b[3] = {};
    audio::COggDecodeBase::Convert8(&c.in, b);
    // 8-bit samples are unsigned around 128: 0.5 is stored as 192, which is 64 above the middle.
    EXPECT_EQ(int{b[0]} - 128, c.s8);
    audio::COggDecodeBase::Convert16(&c.in, b);
    EXPECT_EQ(static_cast<int16_t>(b[0] | b[1] << 8), c.s16);
    audio::COggDecodeBase::Convert24(&c.in, b);
    // The three bytes go to the top of a 32-bit word so that the shift back extends the sign: 00
    // 00 80 becomes 0x80000000, then -8388608.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16) << 8) >> 8, c.s24);
  }
}

class OggPlayer : public OggTest {
 protected:
  void Init(platform::SoundFormat master) {
    rig = std::make_unique<sound_test::Rig>(master);
    audio::WaveFormat configured;
    configured.channels = 2;
    configured.samples_per_sec = 44100;
    configured.bits_per_sample = 16;
    configured.Recompute();
    ASSERT_TRUE(player.Start(configured, 0));
  }
  void TearDown() override { player.Shutdown(); }
  bool Open(const std::filesystem::path& path, bool loop, uint64_t size = 0) {
    // The handle closes when Open returns, before Play is called, so playback must not need the
    // caller's descriptor.
    sound_test::Handle handle(path);
    const uint64_t whole = std::filesystem::file_size(path);
    // A size of 0 stands for the whole file; another value is passed on even when it exceeds the
    // file.
    return player.SetSourceRange(loop, handle.fd(), 0, size ? size : whole);
  }

  // Declared before the player, so it is destroyed after it.
  std::unique_ptr<sound_test::Rig> rig;
  audio::COggSoundNotify player;
};

TEST_F(OggPlayer, CommentLoopsMeetSampleExactly) {
  // A short intro (the restart decodes from the first page) and a long one
  // (the restart resumes from the page index).
  // Noise makes short pages, a steady tone long ones.
  const struct {
    const char* sound;
    uint32_t start;
  } cases[] = {{"noise 9 0.6", 2000}, {"noise 9 0.6", 150000}, {"tone 440 9 0.6", 150000},
               {"sweep 100 3000 9 0.6", 123457}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sound << " from " << c.start);
    const uint32_t start = c.start;
    // The master has the stream's rate and one channel, so output frame i can be compared directly
    // with decoded sample i.
    Init({1, 1, 22050, 16});
    const uint32_t end = start + 15000;
    const std::string list = std::string("rate 22050\nchannels 1\n") + c.sound + "\nloop " +
                             std::to_string(start) + " " + std::to_string(end) + "\n";
    const auto path = Write("loop.ogg", MakeOgg(list));
    const std::vector<int16_t> straight = ReferenceDecode(path);
    ASSERT_TRUE(Open(path, false));
    EXPECT_TRUE(player.IsLooping());
    ASSERT_TRUE(player.Play());
    // 22050 Hz is 22.05 frames per ms, so dividing by 22 rounds the time up; 10 ms more cover the
    // last frames.
    const uint32_t ms = (end + 3 * 15000) / 22 + 10;
    ASSERT_TRUE(rig->AdvanceTo(ms));
    // The intro and body, then the body again: every sample as straight decoding gives it.
    for (size_t i = 0; i < end + 3 * 15000; ++i) {
      // The loop end is exclusive. With start 2000 and end 17000, frame 16999 is sample 16999, and
      // frames 17000 and 32000 are both sample 2000.
      const size_t source = i < end ? i : start + (i - end) % 15000;
      ASSERT_EQ(rig->Sample(i), straight[source]) << "output frame " << i;
    }
    EXPECT_EQ(player.decoder()->index_restarts() > 0, start > 20000);
    // The player lets go of the device before the rig releases it; the next case builds both
    // again.
    player.Shutdown();
    rig.reset();
  }
}

TEST_F(OggPlayer, PlaysAtTheStreamsOwnRateAndChannels) {
  Init({1, 2, 44100, 16});
  const auto path = Write("slow.ogg", MakeOgg("rate 22050\nchannels 1\ntone 441 1 0.5\n"));
  ASSERT_TRUE(Open(path, false));
  EXPECT_EQ(player.format().samples_per_sec, 22050u);
  EXPECT_EQ(player.format().channels, 1);
  EXPECT_EQ(player.GetLength(), 1000);
  ASSERT_TRUE(player.Play());
  ASSERT_TRUE(rig->AdvanceTo(990));
  EXPECT_TRUE(player.has_buffer());  // not over at half time
  ASSERT_TRUE(rig->AdvanceTo(1010));
  EXPECT_FALSE(player.has_buffer());
  // 441 Hz at 44100: a period of 100 output frames, on both channels.
  int crossings = 0;
  // A stereo frame takes 4 bytes, so a and b are the same channel in neighbouring frames. 40000
  // frames at 100 per period give 400 rising crossings.
  for (size_t i = 2000; i < 42000; ++i) {
    int16_t a, b;
    std::memcpy(&a, rig->out().data() + 4 * i, 2);
    std::memcpy(&b, rig->out().data() + 4 * i + 4, 2);
    if (a < 0 && b >= 0) ++crossings;
  }
  EXPECT_NEAR(crossings, 400, 2);
}

TEST_F(OggPlayer, DamagedFilesFailThatSoundAlone) {
  Init({1, 2, 44100, 16});
  const std::vector<uint8_t> good = MakeOgg("rate 44100\nchannels 2\ntone 300 0.5 0.5\n");
  std::vector<uint8_t> cut(good.begin(), good.begin() + 300);  // inside the header packets
  std::vector<uint8_t> garbage(5000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7919 >> 3);
  // Empties the message list, so that the count below covers this failure alone.
  audio::TakeSoundMessages();
  EXPECT_FALSE(Open(Write("cut.ogg", cut), false));
  EXPECT_EQ(player.GetStatusCode(), audio::sound_error::kStreamOpen);
  const auto messages = audio::TakeSoundMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "データの構築に失敗しました。ファイルが不正です");
  EXPECT_EQ(messages[0].caption, "エラー");
  EXPECT_FALSE(Open(Write("garbage.ogg", garbage), false));
  EXPECT_EQ(player.GetStatusCode(), audio::sound_error::kStreamOpen);
  audio::TakeSoundMessages();
  // A window reaching far past the file ends with the file.
  const auto path = Write("good.ogg", good);
  ASSERT_TRUE(Open(path, false, good.size() + 1000000));
  ASSERT_TRUE(player.Play());
  ASSERT_TRUE(rig->AdvanceTo(1000));
  EXPECT_FALSE(player.has_buffer());
  // Sample counts 16-bit values, so in this stereo mix index 1000 is the left channel of frame
  // 500.
  EXPECT_NE(rig->Sample(1000), 0);
}

}  // namespace
