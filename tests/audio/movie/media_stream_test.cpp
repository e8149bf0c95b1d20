// The movie stream's volume rule and its decoder check without a game.
#include "audio/movie/media_stream.h"

#include <gtest/gtest.h>

#include "platform/ffmpeg/codec_registry.h"

namespace {

using audio::CMediaStream;

// Percent -1 gives -10000 whatever the minimum is; the other rows run from the minimum at 0 up to
// 0 at 100. Fractions drop toward zero: 99 with -777 is -7.77 and gives -7. The row 33 with -1000
// expects -669 although the exact share is -670, so a plain integer formula would fail it.
TEST(MediaStream, VolumeForPercent) {
  struct Case {
    int32_t percent;
    int32_t min_volume;
    int32_t expected;
  };
  const Case cases[] = {
      {-1, -3000, -10000}, {-1, 0, -10000},   {100, -3000, 0},    {0, -3000, -3000},
      {50, -3000, -1500},  {33, -1000, -669}, {1, -10000, -9900}, {99, -777, -7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CMediaStream::VolumeForPercent(c.percent, c.min_volume), c.expected) << c.percent;
  }
}

// Only the MPEG-1 video decoder is absent, so a failed check can come from nothing else.
class MissingVideo final : public platform::ffmpeg::CodecRegistry {
 public:
  bool HasDemuxer(const char*) const override { return true; }
  bool HasDecoder(const char* name) const override { return std::string(name) != "mpeg1video"; }
};

TEST(MediaStream, DecoderCheckOnlyWhenAsked) {
  MissingVideo registry;
  platform::ffmpeg::SetCodecRegistry(&registry);
  for (bool asked : {false, true}) {
    audio::MediaServices services;
    int dialogs = 0;
    CStringUTF8 caption;
    services.mpeg_check = [asked] { return asked; };
    services.show_dialog = [&](const CStringUTF8&, const CStringUTF8& c) {
      ++dialogs;
      caption = c;
    };
    // The dialog callback refers to the counter and caption, which are declared earlier and
    // therefore outlive the stream.
    CMediaStream stream(std::move(services));
    EXPECT_EQ(stream.CheckDecoders(), asked ? audio::kResultFail : audio::kResultOk);
    EXPECT_EQ(dialogs, asked ? 1 : 0);
    if (asked) {
      EXPECT_EQ(caption.str(), audio::kCodecDialogCaption);
    }
  }
  // Unhooks the local registry before it is destroyed.
  platform::ffmpeg::SetCodecRegistry(nullptr);
  // FFmpeg's own registry has what MPEG-1 movies need.
  audio::MediaServices services;
  services.mpeg_check = [] { return true; };
  CMediaStream stream(std::move(services));
  EXPECT_EQ(stream.CheckDecoders(), audio::kResultOk);
}

}  // namespace
