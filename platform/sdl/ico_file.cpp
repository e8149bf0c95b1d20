/*
 * Turns an icon file held in memory into one RGBA picture. decode_ico reads the directory, drops
 * entries whose data lies outside the file, orders the rest by area and then by bit depth, and
 * hands each one's bytes to the PNG or the bitmap decoder until one succeeds. The decoders report
 * refusal with an empty result, which moves the search on to the next entry. The byte readers
 * check no bounds, so their callers must check sizes first.
 */
#include "platform/sdl/ico_file.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace platform::sdl {
namespace {

// Largest side accepted from either decoder; it caps the pixel buffer at 1024 x 1024 x 4 bytes, 4
// MiB.
constexpr uint32_t kMaxSide = 1024;

uint16_t u16(std::span<const uint8_t> d, size_t at) {
  return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}
// Each byte is widened before its shift: a byte of 0x80 or more, promoted only to a signed int,
// would not fit after moving up 24 bits.
uint32_t u32(std::span<const uint8_t> d, size_t at) {
  return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
         (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

std::optional<IconImage> decode_png(std::span<const uint8_t> data) {
  png_image image;
  // libpng's simplified reader requires the structure zeroed, with its version set, before the
  // first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return std::nullopt;
  // The size comes from the PNG's own header, not the icon directory, and is checked before the
  // pixel buffer is allocated.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  IconImage out;
  out.width = static_cast<int32_t>(image.width);
  out.height = static_cast<int32_t>(image.height);
  out.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  // A row stride of 0 means tightly packed top-down rows, which matches the buffer sized above.
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

// A bitmap entry: a BITMAPINFOHEADER, the colour rows bottom-up, then the 1-bit
// transparency mask, each row padded to 4 bytes.
std::optional<IconImage> decode_bitmap(std::span<const uint8_t> d) {
  if (d.size() < 40) return std::nullopt;
  const uint32_t header = u32(d, 0);
  const auto width = static_cast<int32_t>(u32(d, 4));
  // The stored height counts the colour rows plus the mask rows, so a 32-pixel-high icon says 64.
  // An odd, zero or negative value is refused below.
  const auto double_height = static_cast<int32_t>(u32(d, 8));
  const uint16_t bits = u16(d, 14);
  const uint32_t compression = u32(d, 16);
  // A longer header is accepted, since the colour rows are located by its stated size. Only
  // uncompressed data (0) is read.
  if (header < 40 || header > d.size() || compression != 0) return std::nullopt;
  if (width <= 0 || double_height <= 0 || double_height % 2 != 0) return std::nullopt;
  const int32_t height = double_height / 2;
  if (static_cast<uint32_t>(width) > kMaxSide || static_cast<uint32_t>(height) > kMaxSide)
    return std::nullopt;
  if (bits != 32 && bits != 24) return std::nullopt;
  // Rows round up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so (72 + 31) / 32 = 3
  // words, or 12 bytes.
  const uint64_t colour_stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  const uint64_t mask_stride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
  const uint64_t colour_size = colour_stride * static_cast<uint64_t>(height);
  const uint64_t mask_size = mask_stride * static_cast<uint64_t>(height);
  if (header + colour_size > d.size()) return std::nullopt;
  // A missing or cut-off mask does not reject the picture; the alpha is then settled without it.
  const bool has_mask = header + colour_size + mask_size <= d.size();
  const std::span<const uint8_t> colour = d.subspan(header, colour_size);

  IconImage out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  bool any_alpha = false;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(height - 1 - y) * colour_stride;  // bottom-up
    for (int32_t x = 0; x < width; ++x) {
      const size_t src = row + static_cast<size_t>(x) * (bits / 8);
      uint8_t* dst =
          &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                    4];
      // Stored pixels are blue, green, red; the output wants red first.
      dst[0] = colour[src + 2];
      dst[1] = colour[src + 1];
      dst[2] = colour[src];
      dst[3] = bits == 32 ? colour[src + 3] : 255;
      any_alpha = any_alpha || (bits == 32 && dst[3] != 0);
    }
  }
  // Without an alpha channel (24-bit, or 32-bit with every alpha 0) the mask decides.
  if ((bits == 24 || !any_alpha) && has_mask) {
    const std::span<const uint8_t> mask = d.subspan(header + colour_size, mask_size);
    for (int32_t y = 0; y < height; ++y) {
      const size_t row = static_cast<size_t>(height - 1 - y) * mask_stride;
      for (int32_t x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5. A set bit
        // means transparent.
        const bool transparent = (mask[row + static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1;
        out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                     4 +
                 3] = transparent ? 0 : 255;
      }
    }
  } else if (!any_alpha) {
    // With no usable alpha and no mask, the picture becomes fully opaque instead of invisible.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  }
  return out;
}

}  // namespace

std::optional<IconImage> decode_ico(std::span<const uint8_t> file) {
  if (file.size() < 6 || u16(file, 0) != 0 || u16(file, 2) != 1) return std::nullopt;
  const uint16_t count = u16(file, 4);
  if (count == 0 || 6 + static_cast<uint64_t>(count) * 16 > file.size()) return std::nullopt;
  // Try the entries from the largest down; the first that decodes wins.
  struct Entry {
    uint32_t area;
    uint16_t bits;
    uint32_t size;
    uint32_t offset;
  };
  std::vector<Entry> entries;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = 6 + static_cast<size_t>(i) * 16;
    // The directory keeps each side in one byte, where 0 stands for 256. These sides only rank the
    // entries; the decoders read the real size from the data.
    const uint32_t w = file[at] == 0 ? 256 : file[at];
    const uint32_t h = file[at + 1] == 0 ? 256 : file[at + 1];
    const uint32_t size = u32(file, at + 8);
    const uint32_t offset = u32(file, at + 12);
    // The sum is made in 64 bits, so a huge offset plus size cannot wrap round and pass the check.
    if (static_cast<uint64_t>(offset) + size > file.size() || size == 0) continue;
    entries.push_back({w * h, u16(file, at + 6), size, offset});
  }
  // Larger area first, then more bits per pixel; full ties keep their directory order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.area != b.area ? a.area > b.area : a.bits > b.bits;
  });
  for (const Entry& e : entries) {
    const std::span<const uint8_t> data = file.subspan(e.offset, e.size);
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::optional<IconImage> image =
        data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0 ? decode_png(data)
                                                                            : decode_bitmap(data);
    if (image) return image;
  }
  return std::nullopt;
}

}  // namespace platform::sdl
