/*
 * Encodes a BGRA picture into a PNG in memory, then hands the finished bytes to the atomic file
 * writer. libpng pushes its output through a callback that appends to a vector, and an empty
 * vector is the sign of failure between the two functions.
 */
#include "platform/png_write.h"

#include <png.h>

#include <span>

#include "platform/files.h"

namespace platform {
namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A flush function is supplied because libpng's default one would treat the io pointer as a FILE,
// and here it is a vector.
void NoFlush(png_structp) {}

}  // namespace

std::vector<uint8_t> encode_png_opaque(const uint8_t* bgra, int width, int height) {
  std::vector<uint8_t> out;
  if (bgra == nullptr || width < 1 || height < 1) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return out;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return out;
  }
  const size_t row_bytes = static_cast<size_t>(width) * 4u;
  std::vector<uint8_t> row(row_bytes);
  // libpng reports errors by longjmp; nothing with a destructor is made below
  // this point that the jump could skip, since `row` and `out` live outside it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // Bytes written before the error are dropped, since callers take any non-empty result as a
    // complete picture.
    out.clear();
    return out;
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_compression_level(png, 1);
  // No row filter: the cheapest encoding, which suits a fast compression level.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = bgra + static_cast<size_t>(y) * row_bytes;
    for (int x = 0; x < width; ++x) {
      // Swaps blue and red for PNG's order and forces alpha: source bytes 10, 20, 30, 128 become
      // 30, 20, 10, 255. The separate row buffer leaves the caller's pixels untouched.
      row[x * 4 + 0] = src[x * 4 + 2];
      row[x * 4 + 1] = src[x * 4 + 1];
      row[x * 4 + 2] = src[x * 4 + 0];
      row[x * 4 + 3] = 255;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool write_png_opaque(const std::filesystem::path& path, const uint8_t* bgra, int width, int height,
                      std::string* error) {
  // Encoding finishes before the path is touched, so a picture that fails to encode never reaches
  // the disk.
  const std::vector<uint8_t> bytes = encode_png_opaque(bgra, width, height);
  if (bytes.empty()) {
    if (error) *error = "the picture cannot be encoded";
    return false;
  }
  const FileResult result = write_file_atomic(path, std::span<const uint8_t>(bytes));
  if (!result) {
    if (error) *error = result.error;
    return false;
  }
  return true;
}

}  // namespace platform
