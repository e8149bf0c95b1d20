// The movie player on arbitrary bytes through the engine's reader: the first
// byte picks the demuxer (MPEG-1 system stream, AVI, ASF, MP4), the rest is the
// movie. Open, run and a few seconds of frames into a small sink; no crash, no
// hang, no read outside the window.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "audio/movie/media_file.h"
#include "platform/ffmpeg/movie_player.h"
#include "platform/headless/manual_clock.h"

namespace {

class Sink final : public platform::ffmpeg::VideoSink {
 public:
  bool BeginFrame(platform::ffmpeg::VideoTarget& t) override {
    t = {m_pixels.data() + 15 * 16 * 4, -16 * 4, 16, 16};  // bottom-up, as a layer may be
    return true;
  }
  void EndFrame() override {}

 private:
  std::vector<uint8_t> m_pixels = std::vector<uint8_t>(16 * 16 * 4);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kDemuxers[] = {"mpeg", "avi", "asf", "mp4"};
  const int fd = memfd_create("movie", MFD_CLOEXEC);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  auto file = std::make_unique<CMediaFile>();
  file->Attach(fd, 1, size - 1, CStringUTF8("fuzz"));
  platform::headless::ManualClock clock(0);
  Sink sink;
  platform::ffmpeg::MovieOptions options;
  options.demuxer = kDemuxers[data[0] % 4];
  options.sink = &sink;
  options.clock = &clock;
  options.decoder_threads = 1;
  options.open_timeout_ms = 2000;
  bool done = false;
  options.on_complete = [&] { done = true; };
  auto player = platform::ffmpeg::MoviePlayer::Open(std::move(file), std::move(options), nullptr);
  if (player && player->Run()) {
    for (int i = 0; i < 250 && !done; ++i) {
      clock.advance(40);
      player->Pump();
    }
  }
  return 0;
}
