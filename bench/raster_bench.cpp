// The hot raster operations against the nearest pixman operations, on 1280 x 720
// layers holding the same random BGRA pixels. Each figure is the median of many
// timed calls, ours and pixman's alternating; the destination is restored
// (untimed) before every call, so both sides always see the same pixels.
// Prints one line per operation:
//   <operation> ours <Mpixel/s> pixman <Mpixel/s> ratio <ours/pixman>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "render/dib.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kRuns = 150;
constexpr size_t kBytes = size_t{kWidth} * kHeight * 4;

std::vector<uint8_t> RandomPixels(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(kBytes);
  for (size_t i = 0; i < kBytes; i += 4) {
    const uint32_t v = rng();
    std::memcpy(out.data() + i, &v, 4);
  }
  return out;
}

double Median(std::vector<double> times) {
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// Median seconds of one call of each side. The calls alternate, so both sides meet
// the same machine state (clock speed, other load); `reset_*` runs untimed before
// each call.
std::pair<double, double> MedianSeconds(const std::function<void()>& reset_a,
                                        const std::function<void()>& a,
                                        const std::function<void()>& reset_b,
                                        const std::function<void()>& b) {
  std::vector<double> ta, tb;
  auto timed = [](const std::function<void()>& op) {
    const auto start = Clock::now();
    op();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (int i = 0; i < kRuns + 5; ++i) {
    reset_a();
    const double da = timed(a);
    reset_b();
    const double db = timed(b);
    if (i >= 5) {  // the first calls warm the caches
      ta.push_back(da);
      tb.push_back(db);
    }
  }
  return {Median(ta), Median(tb)};
}

double Mpixels(double seconds) { return double(kWidth) * kHeight / seconds / 1e6; }

struct PixmanImage {
  pixman_image_t* image;
  PixmanImage(pixman_format_code_t format, uint8_t* bits)
      : image(pixman_image_create_bits(format, kWidth, kHeight, reinterpret_cast<uint32_t*>(bits),
                                       kWidth * 4)) {}
  ~PixmanImage() { pixman_image_unref(image); }
  PixmanImage(const PixmanImage&) = delete;
  PixmanImage& operator=(const PixmanImage&) = delete;
};

struct Row {
  const char* name;
  std::function<void(render::ILayer& dst, render::ILayer& src)> ours;
  pixman_op_t op;
  bool solid_mask;      // a solid mask of alpha 128
  bool dst_has_alpha;   // a8r8g8b8 destination, else x8r8g8b8
  bool fill;            // pixman_fill instead of a composite
};

}  // namespace

int main() {
  const std::vector<uint8_t> src_pixels = RandomPixels(1);
  const std::vector<uint8_t> dst_pixels = RandomPixels(2);

  render::CDIB src, dst;
  src.Create(kWidth, kHeight, 0);
  dst.Create(kWidth, kHeight, 0);
  std::memcpy(src.GetBits(), src_pixels.data(), kBytes);
  std::vector<uint8_t> pix_src = src_pixels, pix_dst = dst_pixels;

  const Row rows[] = {
      {"Copy", [](render::ILayer& d, render::ILayer& s) { d.Copy(0, 0, kWidth, kHeight, &s, 0, 0, 1); },
       PIXMAN_OP_SRC, false, true, false},
      {"BlendAlpha",
       [](render::ILayer& d, render::ILayer& s) { d.BlendAlpha(0, 0, kWidth, kHeight, &s, 0, 0); },
       PIXMAN_OP_OVER, false, false, false},
      {"BlendAlphaOpacity",
       [](render::ILayer& d, render::ILayer& s) {
         d.BlendAlphaOpacity(0, 0, kWidth, kHeight, &s, 0, 0, 128);
       },
       PIXMAN_OP_OVER, true, false, false},
      {"CompositeOpacity",
       [](render::ILayer& d, render::ILayer& s) {
         d.CompositeOpacity(0, 0, kWidth, kHeight, &s, 0, 0, 128);
       },
       PIXMAN_OP_OVER, true, true, false},
      {"Composite",
       [](render::ILayer& d, render::ILayer& s) { d.Composite(0, 0, kWidth, kHeight, &s, 0, 0); },
       PIXMAN_OP_OVER, false, true, false},
      {"FillColor",
       [](render::ILayer& d, render::ILayer&) {
         d.FillColor(0, 0, kWidth, kHeight, 0x80402010u, 1);
       },
       PIXMAN_OP_SRC, false, true, true},
  };

  const pixman_color_t half = {0, 0, 0, 0x8080};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);

  for (const Row& row : rows) {
    PixmanImage ps(PIXMAN_a8r8g8b8, pix_src.data());
    PixmanImage pd(row.dst_has_alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, pix_dst.data());
    const auto [ours, theirs] = MedianSeconds(
        [&] { std::memcpy(dst.GetBits(), dst_pixels.data(), kBytes); },
        [&] { row.ours(dst, src); },
        [&] { std::memcpy(pix_dst.data(), dst_pixels.data(), kBytes); },
        [&] {
          if (row.fill) {
            pixman_fill(reinterpret_cast<uint32_t*>(pix_dst.data()), kWidth, 32, 0, 0, kWidth,
                        kHeight, 0x80402010u);
          } else {
            pixman_image_composite32(row.op, ps.image, row.solid_mask ? mask : nullptr, pd.image,
                                     0, 0, 0, 0, 0, 0, kWidth, kHeight);
          }
        });
    std::printf("%s ours %.1f pixman %.1f ratio %.2f\n", row.name, Mpixels(ours), Mpixels(theirs),
                theirs / ours);
    std::fflush(stdout);
  }
  pixman_image_unref(mask);
  return 0;
}
