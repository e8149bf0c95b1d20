// Picture decoding: CImageArchive::LoadLayer with the built-in PNG loader
// (read, decode, copy into a new layer) against libpng's simplified API
// decoding the same bytes to BGRA, on a 1280x720 RGBA picture and a 600x700
// palette picture with tRNS.
// Prints: png <file> ours <MB/s> libpng <MB/s> ratio <ours/libpng>
// (MB/s of decoded BGRA pixels, best run of each; the two take turns).
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "render/image_archive.h"

namespace {

using Clock = std::chrono::steady_clock;

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void Flush(png_structp) {}

// A picture with smooth areas, edges and some noise, as game art has.
std::vector<uint8_t> Encode(int w, int h, bool palette) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_write_fn(png, &out, Append, Flush);
  png_set_IHDR(png, info, w, h, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours(256);
  std::vector<png_byte> alpha(256);
  if (palette) {
    for (int i = 0; i < 256; ++i) {
      colours[i] = png_color{static_cast<png_byte>(i), static_cast<png_byte>(255 - i),
                             static_cast<png_byte>((i * 7) & 255)};
      alpha[i] = static_cast<png_byte>(i < 16 ? i * 16 : 255);
    }
    png_set_PLTE(png, info, colours.data(), 256);
    png_set_tRNS(png, info, alpha.data(), 256, nullptr);
  }
  png_write_info(png, info);
  std::mt19937 rng(7);
  std::vector<uint8_t> row(static_cast<size_t>(w) * (palette ? 1 : 4));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double d = std::hypot(x - w / 2.0, y - h / 3.0);
      const int noise = static_cast<int>(rng() % 9) - 4;
      if (palette) {
        row[x] = static_cast<uint8_t>((d < 200 ? (x / 8 + y / 8) : static_cast<int>(d) / 3) & 255);
      } else {
        row[4 * x] = static_cast<uint8_t>(std::clamp(x * 255 / w + noise, 0, 255));
        row[4 * x + 1] = static_cast<uint8_t>(std::clamp(y * 255 / h + noise, 0, 255));
        row[4 * x + 2] = static_cast<uint8_t>(static_cast<int>(d) & 255);
        row[4 * x + 3] = static_cast<uint8_t>(d < 300 ? 255 : std::max(0, 555 - static_cast<int>(d)));
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Runs `ours` and `theirs` in turn for about 3 s and answers the best MB/s of
// each: taking turns and the fastest run keeps a busy machine's noise out.
template <typename A, typename B>
std::pair<double, double> Rates(double bytes_per_run, A&& ours, B&& theirs) {
  ours();
  theirs();
  double best_ours = 1e9;
  double best_theirs = 1e9;
  const auto start = Clock::now();
  auto time = [](auto&& run) {
    const auto t0 = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  do {
    best_ours = std::min(best_ours, time(ours));
    best_theirs = std::min(best_theirs, time(theirs));
  } while (std::chrono::duration<double>(Clock::now() - start).count() < 3.0);
  return {bytes_per_run / best_ours / 1e6, bytes_per_run / best_theirs / 1e6};
}

class NoHost final : public render::IImageArchiveHost {
 public:
  CStringUTF8 FormatScriptError(const CStringUTF8& m) override { return m; }
  void ShowWarning(const CStringUTF8& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vuma-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path folder = pattern;
  struct Picture {
    const char* name;
    int w;
    int h;
    bool palette;
  };
  const Picture pictures[] = {{"rgba_1280x720.png", 1280, 720, false},
                              {"palette_trns_600x700.png", 600, 700, true}};
  NoHost host;
  render::CImageArchive archive(&host);
  auto files = std::make_unique<CArchiveFile>();
  files->SetLooseFolder(folder.string());
  archive.Open(std::move(files), {CStringUTF8("png")}, folder.string() + "/",
               (folder / "save").string() + "/");
  for (const Picture& p : pictures) {
    const std::vector<uint8_t> bytes = Encode(p.w, p.h, p.palette);
    std::ofstream(folder / p.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const double pixels = static_cast<double>(p.w) * p.h * 4;
    std::vector<uint8_t> out(static_cast<size_t>(pixels));
    const auto [ours, theirs] = Rates(pixels, [&] {
      std::unique_ptr<render::ILayer> layer = archive.LoadLayer(CStringUTF8(p.name), 0, 0);
      if (!layer) std::abort();
    }, [&] {
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) std::abort();
      image.format = PNG_FORMAT_BGRA;
      if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) std::abort();
    });
    std::printf("png %s ours %.1f libpng %.1f ratio %.2f\n", p.name, ours, theirs, ours / theirs);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
