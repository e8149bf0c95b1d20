// The MP3 decoder and player over libmpg123, with fixtures encoded by the
// `lame` command at test time: tags trimmed, loops after the tag, ends by the
// scanned length, VBR whole, and files that are no stream.
#include "audio/mp3_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/audio/sound_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/sound-gen/sound_gen.h"

namespace {

bool HaveLame() { return std::system("lame --version >/dev/null 2>&1") == 0; }

class Mp3Test : public testing::Test {
 protected:
  void SetUp() override {
    // With CI set a missing encoder is a failure, so these tests can't drop out there unnoticed;
    // elsewhere they are skipped.
    if (!HaveLame()) {
      if (std::getenv("CI")) FAIL() << "the lame encoder is needed (Debian package lame)";
      GTEST_SKIP() << "the lame encoder is not installed";
    }
  }
  // A sound-gen list through lame with `options`.
  std::vector<uint8_t> Encode(const std::string& list_text, const std::string& options) {
    // Each call overwrites the same in.wav and out.mp3, so the result is returned as bytes and not
    // as a path.
    sound_gen::ToneList list;
    std::string error;
    EXPECT_TRUE(sound_gen::ParseToneList(list_text, list, &error)) << error;
    const auto wav = folder.path() / "in.wav";
    const auto mp3 = folder.path() / "out.mp3";
    sound_test::WriteFile(wav, sound_gen::EncodeWav(list));
    // The paths are quoted but the options are not, so the shell splits "-b 64" into two
    // arguments.
    const std::string command =
        "lame --quiet " + options + " '" + wav.string() + "' '" + mp3.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(mp3, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = folder.path() / name;
    sound_test::WriteFile(path, bytes);
    return path;
  }
  // Every PCM byte the decoder gives for a file.
  std::vector<uint8_t> DecodeAll(const std::filesystem::path& path, uint64_t* total = nullptr) {
    // Handle, file and decoder each rest on the one before, so this order also destroys them
    // safely, the decoder first.
    sound_test::Handle handle(path);
    audio::SoundSourceFile file;
    EXPECT_TRUE(file.Attach(handle.fd()));
    audio::Mp3Decoder decoder;
    if (!decoder.Open(&file, file.FileSize(), 0)) return {};
    // Read before the first Convert: the total is known from Open alone, and the tests compare it
    // with what is really decoded.
    if (total) *total = decoder.total_bytes();
    std::vector<uint8_t> out;
    const uint8_t* pcm = nullptr;
    size_t bytes = 0;
    while (decoder.Convert(&pcm, &bytes)) out.insert(out.end(), pcm, pcm + bytes);
    return out;
  }

  test_support::TempFolder folder{"vuma-mp3"};
};

// Builds a 10-byte header and a zero body. The size is stored 7 bits to a byte and leaves out the
// header: 4096 becomes 0, 0, 32, 0 and the whole tag takes 4106 bytes.
std::vector<uint8_t> Id3v2(uint32_t body) {
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0};
  for (int shift : {21, 14, 7, 0}) tag.push_back(static_cast<uint8_t>((body >> shift) & 0x7F));
  tag.resize(10 + body, 0);
  return tag;
}

TEST_F(Mp3Test, TagsAreTrimmedAndTheStreamDecodesWhole) {
  const std::vector<uint8_t> plain = Encode("rate 44100\nchannels 2\ntone 440 1 0.5\n", "-b 128");
  const auto plain_path = Write("plain.mp3", plain);
  uint64_t total = 0;
  const std::vector<uint8_t> reference = DecodeAll(plain_path, &total);
  EXPECT_EQ(total, reference.size());
  EXPECT_EQ(reference.size(), 44100u * 4);  // gapless: the encoder's delay and padding are gone

  std::vector<uint8_t> tagged = Id3v2(4096 - 10 + 10);  // 4096 bytes of tag after the header
  tagged.resize(4106 - 10, 0);
  tagged = Id3v2(4096);
  tagged.insert(tagged.end(), plain.begin(), plain.end());
  // 0xEE is chosen so that the block holds no 0xFF, the byte a frame header starts with.
  std::vector<uint8_t> trailer(128, 0xEE);  // a "TAG" block of bytes that are no frame
  std::memcpy(trailer.data(), "TAG", 3);
  tagged.insert(tagged.end(), trailer.begin(), trailer.end());
  const auto tagged_path = Write("tagged.mp3", tagged);
  sound_test::Handle handle(tagged_path);
  audio::SoundSourceFile file;
  ASSERT_TRUE(file.Attach(handle.fd()));
  audio::Mp3Decoder decoder;
  ASSERT_TRUE(decoder.Open(&file, tagged.size(), 0));
  // The window is the part of the file that holds the stream: it starts after the 10 + 4096 bytes
  // of tag and leaves out the 128-byte trailer.
  EXPECT_EQ(decoder.window_start(), 4106u);
  EXPECT_EQ(decoder.window_size(), plain.size());
  EXPECT_EQ(DecodeAll(tagged_path), reference);
}

TEST_F(Mp3Test, VariableBitrateDecodesWhole) {
  const std::vector<uint8_t> vbr =
      Encode("rate 22050\nchannels 1\nsweep 100 5000 1.5 0.8\nnoise 0.5 0.3\n", "-V 2");
  uint64_t total = 0;
  const std::vector<uint8_t> pcm = DecodeAll(Write("vbr.mp3", vbr), &total);
  // 1.5 s of sweep and 0.5 s of noise are 2 s, so 22050 * 2 frames of 2 bytes, 88200. With a
  // varying bitrate this can't be worked out from the file size and one frame's bitrate.
  EXPECT_EQ(pcm.size(), 22050u * 2 * 2);
  EXPECT_EQ(total, pcm.size());
}

TEST_F(Mp3Test, FilesThatAreNoStreamFailToOpen) {
  const std::vector<uint8_t> good = Encode("rate 44100\nchannels 1\ntone 300 0.2 0.5\n", "-b 64");
  // Four size bytes of 0x7F claim a body of 268435455 bytes, far past the end of the file.
  std::vector<uint8_t> huge_tag = {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
  huge_tag.insert(huge_tag.end(), good.begin(), good.end());
  const std::vector<uint8_t> tag_only = Id3v2(100);
  std::vector<uint8_t> free_format = good;
  // Only the first frame header is changed here and in the next two cases. The later frames stay
  // good, so Open must not skip ahead to them.
  free_format[2] &= 0x0F;  // bitrate index 0
  std::vector<uint8_t> reserved_rate = good;
  reserved_rate[2] |= 0x0C;  // sampling-rate index 3
  std::vector<uint8_t> version1 = good;
  // The version field is bits 3 and 4 of the second byte. This sets it to 1, the reserved value;
  // MPEG-1 itself is coded as 3.
  version1[1] = static_cast<uint8_t>((version1[1] & ~0x18) | 0x08);
  const std::vector<uint8_t> text(500, 'x');
  const struct {
    const char* name;
    const std::vector<uint8_t>& bytes;
  } cases[] = {{"huge tag", huge_tag},         {"tag only", tag_only},
               {"free format", free_format},   {"reserved rate", reserved_rate},
               {"version 1", version1},        {"no frame", text}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = Write("bad.mp3", c.bytes);
    sound_test::Handle handle(path);
    audio::SoundSourceFile file;
    ASSERT_TRUE(file.Attach(handle.fd()));
    audio::Mp3Decoder decoder;
    EXPECT_FALSE(decoder.Open(&file, c.bytes.size(), 0));
  }
}

class Mp3Player : public Mp3Test {
 protected:
  void SetUp() override {
    Mp3Test::SetUp();
    // FAIL and GTEST_SKIP return only from the base SetUp, so without this check the player would
    // start all the same.
    if (IsSkipped() || HasFailure()) return;
    audio::WaveFormat configured;
    configured.channels = 2;
    configured.samples_per_sec = 44100;
    configured.bits_per_sample = 16;
    configured.Recompute();
    ASSERT_TRUE(player.Start(configured, 0));
    started = true;
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when the player was never started.
    if (started) player.Shutdown();
  }
  // The rig mixes mono at 22050 Hz, the format of the test sound, so output samples can be
  // compared exactly with the decoded ones.
  sound_test::Rig rig{{1, 1, 22050, 16}};
  audio::CMp3SoundNotify player;
  bool started = false;
};

TEST_F(Mp3Player, ANonLoopingSoundEndsAndALoopRestartsAfterTheTag) {
  const std::vector<uint8_t> plain = Encode("rate 22050\nchannels 1\nsweep 300 900 0.5 0.6\n", "-b 64");
  std::vector<uint8_t> tagged = Id3v2(4096);
  tagged.insert(tagged.end(), plain.begin(), plain.end());
  const auto path = Write("t.mp3", tagged);
  const std::vector<uint8_t> pcm = DecodeAll(path);
  // Half a second at 22050 Hz is 11025 frames of 2 bytes.
  ASSERT_EQ(pcm.size(), 11025u * 2);
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    // The rig keeps its output from the first round, so the second compares from this frame on.
    const size_t first = rig.frames();
    sound_test::Handle handle(path);
    ASSERT_TRUE(player.SetSourceRange(loop, handle.fd(), 0, tagged.size()));
    // The player was started with a stereo format at 44100 Hz; after SetSourceRange it reports the
    // file's own.
    EXPECT_EQ(player.format().channels, 1);
    EXPECT_EQ(player.GetLength(), 500);
    ASSERT_TRUE(player.Play());
    // The rig takes absolute milliseconds. The first round starts at 0; it mixes 35280 frames, so
    // the second starts at 35280 * 1000 / 22050 = 1600.
    const uint32_t at = static_cast<uint32_t>(first * 1000 / 22050);
    ASSERT_TRUE(rig.AdvanceTo(at + 1600));
    // A sound that has ended gives up its buffer; a looping one keeps it.
    EXPECT_EQ(player.has_buffer(), loop);
    // Pass after pass the decoded stream, then (not looping) silence.
    for (size_t i = 0; i < 3 * 11025; ++i) {
      int16_t expected = 0;
      // Frame 11025 is the first after one pass. A loop must give sample 0 again there, with no
      // gap and no tag bytes played as sound; otherwise it must be 0.
      if (loop || i < 11025) std::memcpy(&expected, pcm.data() + 2 * (i % 11025), 2);
      ASSERT_EQ(rig.Sample(first + i), expected) << "frame " << i;
    }
    // Stopped while the handle is still open, since the handle closes at the end of the round.
    player.Stop();
  }
}

}  // namespace
