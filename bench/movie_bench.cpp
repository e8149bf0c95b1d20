// Movie decoding: a 10 s 1280x720 25 fps movie (MPEG-1 video, and H.264) made
// with the ffmpeg command line at start, decoded into a 1280x720 BGRA sink
// through the engine's player (its reader, decoder thread and main-thread
// conversion) and through a plain FFmpeg loop, in one run. Prints per codec:
//   movie <codec> ours <fps> plain <fps> ratio <ours/plain>
// Goals: ratio >= 0.90 and ours >= 100 fps (4x real time). No arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/movie/media_file.h"
#include "platform/ffmpeg/movie_player.h"
#include "platform/ffmpeg/plain_decode.h"
#include "platform/headless/manual_clock.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kThreads = 1;  // the player's own setting

class Sink final : public platform::ffmpeg::VideoSink {
 public:
  bool BeginFrame(platform::ffmpeg::VideoTarget& t) override {
    t = {m_pixels.data(), kWidth * 4, kWidth, kHeight};
    return true;
  }
  void EndFrame() override { ++frames; }
  int64_t frames = 0;

 private:
  std::vector<uint8_t> m_pixels = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4);
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Frames per second through the player: the clock moves one frame per Pump,
// and each Pump waits for its due frame, so decoding sets the pace.
double Ours(const fs::path& path, const std::string& demuxer, int64_t* frames) {
  platform::headless::ManualClock clock(0);
  Sink sink;
  bool done = false;
  platform::ffmpeg::MovieOptions options;
  options.demuxer = demuxer;
  options.sink = &sink;
  options.clock = &clock;
  options.decoder_threads = kThreads;
  options.on_complete = [&] { done = true; };
  auto file = std::make_unique<CMediaFile>();
  if (!file->OpenFile(path.string(), CStringUTF8(path.filename().string()))) return 0;
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  auto player = platform::ffmpeg::MoviePlayer::Open(std::move(file), std::move(options), &error);
  if (!player) {
    std::fprintf(stderr, "movie_bench: %s\n", error.c_str());
    return 0;
  }
  player->Run();
  while (!done) {
    player->Pump();
    clock.advance(40);
  }
  *frames = sink.frames;
  return double(sink.frames) / Seconds(start);
}

double Plain(const fs::path& path, int64_t* frames) {
  const auto start = std::chrono::steady_clock::now();
  *frames = platform::ffmpeg::DecodePlain(path.string(), kWidth, kHeight, kThreads);
  return double(*frames) / Seconds(start);
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / "vuma-movie-bench";
  fs::create_directories(dir);
  struct Movie {
    const char* codec;
    const char* file;
    const char* demuxer;
    const char* args;
  };
  const Movie movies[] = {
      {"mpeg1video", "m1.mpg", "mpeg", "-c:v mpeg1video -b:v 6M -f mpeg"},
      {"h264", "h264.mp4", "mp4", "-c:v libx264 -preset veryfast -pix_fmt yuv420p -f mp4"},
  };
  int status = 0;
  for (const Movie& m : movies) {
    const fs::path path = dir / m.file;
    const std::string command =
        std::string("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=1280x720:r=25:d=10 ") +
        m.args + " '" + path.string() + "'";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "movie_bench: ffmpeg could not make %s\n", m.file);
      status = 1;
      continue;
    }
    int64_t ours_frames = 0, plain_frames = 0;
    // Each way once to warm the caches, then measured.
    Plain(path, &plain_frames);
    const double plain = Plain(path, &plain_frames);
    const double ours = Ours(path, m.demuxer, &ours_frames);
    std::printf("movie %s ours %.1f plain %.1f ratio %.2f (%lld and %lld frames)\n", m.codec, ours,
                plain, plain > 0 ? ours / plain : 0.0, static_cast<long long>(ours_frames),
                static_cast<long long>(plain_frames));
  }
  fs::remove_all(dir);
  return status;
}
