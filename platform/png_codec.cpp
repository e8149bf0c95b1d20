#include "platform/png_codec.h"

#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace platform::png {
namespace {

constexpr png_size_t kSignatureSize = 8;
// Ancillary chunks are cached at most this many, and no chunk may need more
// than this much memory (a picture's rows are allocated by us, not by libpng).
constexpr png_uint_32 kChunkCacheMax = 256;
constexpr png_alloc_size_t kChunkMallocMax = png_alloc_size_t{8} << 20;

constexpr uint64_t kMaxDeflateRatio = 1040;

struct MemoryReader {
  const png_byte* data;
  png_size_t size;
  png_size_t position;
};

// Everything the decoder allocates, freed in one place whether it ended in
// success or through the error jump. Plain data only: the jump skips destructors.
struct DecodeState {
  png_structp png;
  png_infop info;
  png_bytep pixels;
  png_bytepp rows;
  png_bytep indices;  // palette pictures: the index rows
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->position) png_error(png, "unexpected end of file");
  std::memcpy(out, reader->data + reader->position, length);
  reader->position += length;
}

// libpng calls this for every error; it must not return.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

uint32_t ReadBigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool ValidDepth(int colour_type, int depth) {
  switch (colour_type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

bool SizeAllowed(uint32_t width, uint32_t height) {
  return width >= 1 && height >= 1 && width <= static_cast<uint32_t>(kMaxSide) &&
         height <= static_cast<uint32_t>(kMaxSide) &&
         int64_t{width} * int64_t{height} <= kMaxPixels;
}

void ReleaseState(DecodeState* state) {
  if (state->png != nullptr) png_destroy_read_struct(&state->png, &state->info, nullptr);
  std::free(state->rows);
  std::free(state->pixels);
  std::free(state->indices);
  state->rows = nullptr;
  state->pixels = nullptr;
  state->indices = nullptr;
}

// Palette pictures: the index rows are read as they are stored (one index a
// byte) and mapped through a BGRA table straight into the bottom-up block,
// one pass instead of libpng's expansion, alpha and order passes. Called
// inside DecodeInto's error frame; plain data only.
void DecodePalette(DecodeState* state, png_uint_32 width, png_uint_32 height, int depth) {
  png_structp png = state->png;
  png_infop info = state->info;
  // Blue, green, red, alpha of each index; past the palette: opaque black.
  png_byte table[256][4];
  for (auto& entry : table) {
    entry[0] = entry[1] = entry[2] = 0;
    entry[3] = 0xFF;
  }
  png_colorp palette = nullptr;
  int colours = 0;
  if (png_get_PLTE(png, info, &palette, &colours) != 0) {
    for (int i = 0; i < colours && i < 256; ++i) {
      table[i][0] = palette[i].blue;
      table[i][1] = palette[i].green;
      table[i][2] = palette[i].red;
    }
  }
  png_bytep alpha = nullptr;
  int alphas = 0;
  if (png_get_tRNS(png, info, &alpha, &alphas, nullptr) != 0 && alpha != nullptr) {
    for (int i = 0; i < alphas && i < 256; ++i) table[i][3] = alpha[i];
  }
  if (depth < 8) png_set_packing(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != width) png_error(png, "unexpected row layout");

  const png_size_t row_bytes = static_cast<png_size_t>(width) * 4;
  state->pixels = static_cast<png_bytep>(std::malloc(row_bytes * height));
  if (state->pixels == nullptr) png_error(png, "out of memory");
  // Interlaced pictures need every index at once; others one row at a time.
  const png_size_t index_rows = passes > 1 ? height : 1;
  state->indices = static_cast<png_bytep>(std::malloc(static_cast<png_size_t>(width) * index_rows));
  if (state->indices == nullptr) png_error(png, "out of memory");
  if (passes > 1) {
    state->rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
    if (state->rows == nullptr) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) state->rows[y] = state->indices + y * width;
    png_read_image(png, state->rows);
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    png_bytep indices = passes > 1 ? state->rows[y] : state->indices;
    if (passes == 1) png_read_row(png, indices, nullptr);
    png_bytep out = state->pixels + static_cast<png_size_t>(height - 1 - y) * row_bytes;
    for (png_uint_32 x = 0; x < width; ++x) std::memcpy(out + 4 * x, table[indices[x]], 4);
  }
  png_read_end(png, nullptr);
}

// The decode proper. Only plain data lives in this frame, so the error jump
// back into it skips no destructor. On success the pixel block is moved to
// `out_pixels` (state->pixels becomes null).
int32_t DecodeInto(DecodeState* state, MemoryReader* reader, uint32_t* out_width,
                   uint32_t* out_height, png_bytep* out_pixels) {
  state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (state->png == nullptr) return 1;
  state->info = png_create_info_struct(state->png);
  if (state->info == nullptr) return 1;
  if (setjmp(png_jmpbuf(state->png))) return 1;

  png_structp png = state->png;
  png_infop info = state->info;
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_cache_max(png, kChunkCacheMax);
  png_set_chunk_malloc_max(png, kChunkMallocMax);
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_WARN_DISCARD);
  // Colour-management chunks are not wanted: skip them unread.
  static const png_byte kIgnored[] = {'g', 'A', 'M', 'A', 0, 'c', 'H', 'R', 'M', 0,
                                      's', 'R', 'G', 'B', 0, 'i', 'C', 'C', 'P', 0};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 4);
  png_set_read_fn(png, reader, ReadFromMemory);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!SizeAllowed(width, height)) png_error(png, "picture too large");
  const int colour_type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // Deflate packs at most about 1032 bytes into one, so a file too small to
  // hold the picture's rows is refused before its pixels are allocated.
  const uint64_t channels = png_get_channels(png, info);
  const uint64_t raw_row = 1 + (uint64_t{width} * channels * static_cast<uint64_t>(depth) + 7) / 8;
  if (raw_row * height > uint64_t{reader->size} * kMaxDeflateRatio) png_error(png, "file too short");

  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    DecodePalette(state, width, height, depth);
    *out_width = width;
    *out_height = height;
    *out_pixels = state->pixels;
    state->pixels = nullptr;
    return 0;
  }
  if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // adds alpha only where there is none
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_size_t row_bytes = static_cast<png_size_t>(width) * 4;
  if (png_get_rowbytes(png, info) != row_bytes) png_error(png, "unexpected row layout");

  state->pixels = static_cast<png_bytep>(std::malloc(row_bytes * height));
  state->rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
  if (state->pixels == nullptr || state->rows == nullptr) png_error(png, "out of memory");
  // Bottom row first in memory: picture row y goes to block row height - 1 - y.
  for (png_uint_32 y = 0; y < height; ++y) {
    state->rows[y] = state->pixels + static_cast<png_size_t>(height - 1 - y) * row_bytes;
  }
  png_read_image(png, state->rows);
  png_read_end(png, nullptr);

  *out_width = width;
  *out_height = height;
  *out_pixels = state->pixels;
  state->pixels = nullptr;
  return 0;
}

}  // namespace

const char* GetExec() { return ".png"; }

int32_t GetImageInfo(const void* data, int32_t flag, uint32_t size, ImageInfo* info) {
  (void)flag;
  if (data == nullptr || info == nullptr) return 1;
  // Signature, then IHDR: length 13, type, 13 data bytes, CRC.
  constexpr uint32_t kHeaderEnd = kSignatureSize + 8 + 13 + 4;
  if (size < kHeaderEnd) return 1;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (png_sig_cmp(bytes, 0, kSignatureSize) != 0) return 1;
  const uint8_t* chunk = bytes + kSignatureSize;
  if (ReadBigEndian32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) return 1;
  const uint32_t crc = static_cast<uint32_t>(crc32(0L, chunk + 4, 4 + 13));
  if (crc != ReadBigEndian32(chunk + 8 + 13)) return 1;
  const uint8_t* fields = chunk + 8;
  const uint32_t width = ReadBigEndian32(fields);
  const uint32_t height = ReadBigEndian32(fields + 4);
  const int depth = fields[8];
  const int colour_type = fields[9];
  if (!SizeAllowed(width, height) || !ValidDepth(colour_type, depth)) return 1;
  if (fields[10] != 0 || fields[11] != 0 || fields[12] > 1) return 1;
  info->width = static_cast<int32_t>(width);
  info->height = static_cast<int32_t>(height);
  info->reserved = 0;
  return 0;
}

int32_t GetImage(const void* data, int32_t flag, uint32_t size, VumaImageBlock* header,
                 VumaImageBlock* pixels) {
  (void)flag;
  if (data == nullptr || header == nullptr || pixels == nullptr) return 1;
  // The header read decides first, so both agree on every file: a PNG whose
  // first chunk is not a well-formed IHDR is refused even where the decoder
  // would skip a damaged chunk in front of it.
  ImageInfo info{};
  if (GetImageInfo(data, flag, size, &info) != 0) return 1;
  MemoryReader reader{static_cast<const png_byte*>(data), size, 0};
  DecodeState state{nullptr, nullptr, nullptr, nullptr, nullptr};
  uint32_t width = 0;
  uint32_t height = 0;
  png_bytep block = nullptr;
  const int32_t result = DecodeInto(&state, &reader, &width, &height, &block);
  ReleaseState(&state);
  if (result != 0) return result;

  auto* fields = static_cast<int32_t*>(std::malloc(3 * sizeof(int32_t)));
  if (fields == nullptr) {
    std::free(block);
    return 1;
  }
  fields[0] = static_cast<int32_t>(width);
  fields[1] = static_cast<int32_t>(height);
  fields[2] = 0;
  header->data = fields;
  header->size = 3 * sizeof(int32_t);
  pixels->data = block;
  pixels->size = width * height * 4;
  return 0;
}

}  // namespace platform::png
