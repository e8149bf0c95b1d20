// The built-in PNG loader: every colour type and depth decodes to the stored
// samples (BGRA, bottom row first), and damaged files are refused.
#include "platform/png_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fixtures/images/png_fixture.h"

namespace {

struct Decoded {
  int32_t result = -1;
  ImageInfo info{0, 0, 0};
  int32_t info_result = -1;
  std::vector<uint8_t> header;
  std::vector<uint8_t> top_down;  // BGRA, top row first
};

// Runs both entry points on the same bytes and turns the bottom-up pixel block over, so that
// callers can compare it index by index with fixture::ExpectedBgra.
Decoded Decode(const std::vector<uint8_t>& file) {
  Decoded d;
  d.info_result = platform::png::GetImageInfo(file.data(), 1, static_cast<uint32_t>(file.size()),
                                              &d.info);
  VumaImageBlock header{nullptr, 0};
  VumaImageBlock pixels{nullptr, 0};
  d.result = platform::png::GetImage(file.data(), 1, static_cast<uint32_t>(file.size()), &header,
                                     &pixels);
  if (d.result == 0) {
    const auto* h = static_cast<const uint8_t*>(header.data);
    d.header.assign(h, h + header.size);
    int32_t w = 0;
    int32_t hh = 0;
    std::memcpy(&w, h, 4);
    std::memcpy(&hh, h + 4, 4);
    const size_t row = static_cast<size_t>(w) * 4;
    EXPECT_EQ(pixels.size, row * hh);
    const auto* p = static_cast<const uint8_t*>(pixels.data);
    // Walks from the last stored row to the first. A 3x2 picture has 12-byte rows, so bytes 12 to
    // 23 go in first, then 0 to 11.
    for (int y = hh - 1; y >= 0; --y) d.top_down.insert(d.top_down.end(), p + y * row, p + (y + 1) * row);
  }
  // The caller owns both blocks and releases them with free. After a refusal a null pointer may be
  // left here, which free accepts.
  std::free(header.data);
  std::free(pixels.data);
  return d;
}

struct Format {
  int colour_type;
  int depth;
};

std::string Describe(const fixture::PngSpec& s) {
  return "type " + std::to_string(s.colour_type) + " depth " + std::to_string(s.depth) + " " +
         std::to_string(s.width) + "x" + std::to_string(s.height) +
         (s.interlace ? " interlaced" : "") + (s.transparent || !s.palette_alpha.empty() ? " tRNS" : "");
}

void ExpectSamples(const fixture::PngSpec& spec) {
  SCOPED_TRACE(Describe(spec));
  const std::vector<uint8_t> file = fixture::WritePng(spec);
  ASSERT_FALSE(file.empty());
  const Decoded d = Decode(file);
  ASSERT_EQ(d.result, 0);
  ASSERT_EQ(d.info_result, 0);
  EXPECT_EQ(d.info.width, spec.width);
  EXPECT_EQ(d.info.height, spec.height);
  ASSERT_EQ(d.header.size(), 12u);
  // The header block is three little-endian 32-bit fields: width, height and this one, put
  // together byte by byte.
  const int32_t third = d.header[8] | d.header[9] << 8 | d.header[10] << 16 | d.header[11] << 24;
  EXPECT_EQ(third, 0);
  const std::vector<uint8_t> expected = fixture::ExpectedBgra(spec);
  ASSERT_EQ(d.top_down.size(), expected.size());
  // Reducing 16-bit samples to 8 bits can round or truncate, which differ by at most one step.
  // Lower depths have to match exactly.
  const int tolerance = spec.depth == 16 ? 1 : 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_LE(std::abs(int{d.top_down[i]} - int{expected[i]}), tolerance) << "byte " << i;
  }
}

// The products wrap at 256: entry 7 gets red 259 - 256 = 3. As 37 is odd, no two of up to 256
// entries share a red value, so a wrong index shows in the output.
std::vector<png_color> Palette(int count) {
  std::vector<png_color> palette;
  for (int i = 0; i < count; ++i) {
    palette.push_back(png_color{static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11),
                                static_cast<png_byte>(i * 5 + 3)});
  }
  return palette;
}

TEST(PngCodec, EveryColourTypeAndDepthDecodesToTheStoredSamples) {
  const Format formats[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                            {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  // A 1x1 picture leaves six of the seven interlace passes empty. A width of 33 does not fill
  // whole bytes at low depths: at depth 1 a row takes 5 bytes with 7 bits unused.
  const int sizes[][2] = {{1, 1}, {3, 2}, {33, 17}};
  for (const Format& f : formats) {
    for (const auto& size : sizes) {
      for (bool interlace : {false, true}) {
        fixture::PngSpec spec;
        spec.width = size[0];
        spec.height = size[1];
        spec.colour_type = f.colour_type;
        spec.depth = f.depth;
        spec.interlace = interlace;
        // Depths 1, 2 and 4 get a full palette of 2, 4 or 16 entries; depth 8 stops at 200, fewer
        // than the 256 values an index byte can hold.
        if (f.colour_type == 3) spec.palette = Palette(std::min(1 << f.depth, 200));
        fixture::FillSamples(spec, static_cast<uint32_t>(size[0] + f.depth));
        ExpectSamples(spec);
      }
    }
  }
}

TEST(PngCodec, TransparencyChunksBecomeAlpha) {
  // Palette with partial tRNS: indices past the list stay opaque.
  fixture::PngSpec palette;
  palette.width = 33;
  palette.height = 17;
  palette.colour_type = 3;
  palette.depth = 4;
  palette.palette = Palette(16);
  palette.palette_alpha = {0, 64, 128, 200};
  fixture::FillSamples(palette, 7);
  ExpectSamples(palette);
  palette.interlace = true;
  ExpectSamples(palette);

  // Grey with a transparent grey value; the pattern is made to contain it.
  for (int depth : {2, 8, 16}) {
    fixture::PngSpec grey;
    grey.width = 3;
    grey.height = 2;
    grey.colour_type = 0;
    grey.depth = depth;
    fixture::FillSamples(grey, 3);
    png_color_16 key{};
    key.gray = grey.samples[1];
    grey.transparent = key;
    ExpectSamples(grey);
  }

  fixture::PngSpec rgb;
  rgb.width = 3;
  rgb.height = 2;
  rgb.colour_type = 2;
  rgb.depth = 8;
  fixture::FillSamples(rgb, 9);
  png_color_16 key{};
  // RGB has three samples per pixel, so 3 to 5 are the second pixel and the key matches at least
  // that one.
  key.red = rgb.samples[3];
  key.green = rgb.samples[4];
  key.blue = rgb.samples[5];
  rgb.transparent = key;
  ExpectSamples(rgb);
}

TEST(PngCodec, GammaChunkDoesNotChangeTheSamples) {
  // Several values, since one that happens to need no correction would hide a decoder that applies
  // gAMA.
  for (double gamma : {0.45455, 1.0, 2.2}) {
    fixture::PngSpec spec = fixture::RgbaSpec(33, 17, 5);
    spec.gamma = gamma;
    ExpectSamples(spec);
  }
}

// ---- Damaged files ---------------------------------------------------------------

// Chunk boundaries of a PNG (offsets where a chunk starts, and the end).
std::vector<size_t> ChunkStarts(const std::vector<uint8_t>& file) {
  std::vector<size_t> starts;
  size_t at = 8;
  while (at + 8 <= file.size()) {
    starts.push_back(at);
    const uint32_t length = uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 |
                            uint32_t{file[at + 2]} << 8 | file[at + 3];
    // A chunk is 4 bytes of length, 4 of type, the data and 4 of CRC. IHDR at 8 with 13 data bytes
    // puts the next chunk at 8 + 12 + 13 = 33. In a whole file the last start found is IEND's.
    at += 12 + length;
  }
  return starts;
}

// Recomputes a chunk's CRC after an edit, so that the decoder gets past the checksum and has to
// judge the edited content. The CRC covers type and data but not the length, and is stored high
// byte first. The length field has to be intact, since it locates the CRC.
void FixCrc(std::vector<uint8_t>& file, size_t chunk) {
  const uint32_t length = uint32_t{file[chunk]} << 24 | uint32_t{file[chunk + 1]} << 16 |
                          uint32_t{file[chunk + 2]} << 8 | file[chunk + 3];
  const uint32_t crc = static_cast<uint32_t>(crc32(0L, &file[chunk + 4], 4 + length));
  for (int i = 0; i < 4; ++i) file[chunk + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

// A refusal must leave no pixel block behind. Nothing is asked of the header block, which is freed
// in case one was handed out.
void ExpectRefused(const std::vector<uint8_t>& file, const std::string& what) {
  SCOPED_TRACE(what);
  VumaImageBlock header{nullptr, 0};
  VumaImageBlock pixels{nullptr, 0};
  const int32_t result =
      platform::png::GetImage(file.data(), 1, static_cast<uint32_t>(file.size()), &header, &pixels);
  EXPECT_NE(result, 0);
  EXPECT_EQ(pixels.data, nullptr);
  std::free(header.data);
  std::free(pixels.data);
}

TEST(PngCodec, DamagedFilesAreRefused) {
  fixture::PngSpec spec = fixture::RgbaSpec(33, 17, 2);
  const std::vector<uint8_t> good = fixture::WritePng(spec);
  // The undamaged file must decode, or the refusals below would prove nothing.
  ASSERT_EQ(Decode(good).result, 0);
  const std::vector<size_t> chunks = ChunkStarts(good);
  ASSERT_GE(chunks.size(), 3u);  // IHDR, IDAT..., IEND

  for (size_t i = 0; i < 8; ++i) {
    std::vector<uint8_t> file = good;
    file[i] ^= 0x20;
    ExpectRefused(file, "signature byte " + std::to_string(i));
  }
  for (size_t c : chunks) {
    std::vector<uint8_t> file = good;
    const uint32_t length = uint32_t{file[c]} << 24 | uint32_t{file[c + 1]} << 16 |
                            uint32_t{file[c + 2]} << 8 | file[c + 3];
    // Flips one bit in the first CRC byte and leaves the data whole, so only the checksum can give
    // the damage away.
    file[c + 8 + length] ^= 0x01;
    ExpectRefused(file, "CRC of the chunk at " + std::to_string(c));
  }
  for (size_t c : chunks) {
    ExpectRefused(std::vector<uint8_t>(good.begin(), good.begin() + c),
                  "cut at " + std::to_string(c));
    ExpectRefused(std::vector<uint8_t>(good.begin(), good.begin() + c + 5),
                  "cut inside the chunk at " + std::to_string(c));
  }
  ExpectRefused({}, "empty");
  {
    // A chunk in front of IHDR, its CRC damaged: the decoder alone would skip
    // it as a damaged ancillary chunk; the header read refuses the file, and
    // so does the decode.
    std::vector<uint8_t> file(good.begin(), good.begin() + 8);
    const uint8_t gama[] = {0, 0, 0, 4, 'g', 'A', 'M', 'A', 0, 0, 0xB1, 0x8F, 1, 2, 3, 4};
    file.insert(file.end(), std::begin(gama), std::end(gama));
    file.insert(file.end(), good.begin() + 8, good.end());
    ExpectRefused(file, "a damaged chunk before IHDR");
  }

  const size_t ihdr = chunks[0];
  // Offsets count from IHDR's data, 8 bytes past the chunk start: width in 0 to 3, height in 4 to
  // 7, both high byte first, then depth at 8 and colour type at 9. Setting byte 1 to 0x41 turns
  // the width 33 into 0x410021, or 4259873.
  struct Edit {
    const char* what;
    size_t offset;  // inside IHDR's data
    uint8_t value;
  };
  const Edit edits[] = {{"colour type 1", 9, 1},  {"colour type 9", 9, 9}, {"depth 0", 8, 0},
                        {"depth 3", 8, 3},        {"depth 99", 8, 99},     {"width 0", 3, 0},
                        {"height 0", 7, 0},       {"width above the limit", 1, 0x41}};
  for (const Edit& e : edits) {
    std::vector<uint8_t> file = good;
    // Zero needs all four bytes clear, whatever size the good picture has.
    if (e.offset == 3) file[ihdr + 8] = file[ihdr + 9] = file[ihdr + 10] = 0;
    if (e.offset == 7) file[ihdr + 12] = file[ihdr + 13] = file[ihdr + 14] = 0;
    file[ihdr + 8 + e.offset] = e.value;
    FixCrc(file, ihdr);
    ExpectRefused(file, e.what);
    ImageInfo info{};
    EXPECT_NE(platform::png::GetImageInfo(file.data(), 1, static_cast<uint32_t>(file.size()), &info), 0)
        << e.what;
  }
  {
    // 16384 x 16384 passes the side limit but not the pixel limit.
    std::vector<uint8_t> file = good;
    const uint8_t side[4] = {0, 0, 0x40, 0};
    std::memcpy(&file[ihdr + 8], side, 4);
    std::memcpy(&file[ihdr + 12], side, 4);
    FixCrc(file, ihdr);
    ExpectRefused(file, "16384 x 16384");
  }
  {
    // 16384 x 4096 (within every limit) claimed by a file of a few hundred bytes.
    std::vector<uint8_t> file = good;
    const uint8_t width[4] = {0, 0, 0x40, 0};
    const uint8_t height[4] = {0, 0, 0x10, 0};
    std::memcpy(&file[ihdr + 8], width, 4);
    std::memcpy(&file[ihdr + 12], height, 4);
    FixCrc(file, ihdr);
    ExpectRefused(file, "a picture larger than its file can hold");
  }
  {
    // No IDAT: IHDR followed by IEND.
    std::vector<uint8_t> file(good.begin(), good.begin() + chunks[1]);
    file.insert(file.end(), good.begin() + chunks.back(), good.end());
    ExpectRefused(file, "no IDAT");
  }
  {
    // Bad zlib data inside IDAT (the CRC made right again).
    std::vector<uint8_t> file = good;
    // Inverts the two zlib header bytes. Read as one 16-bit number they must be a multiple of 31;
    // inverting gives 65535 minus that, which leaves remainder 1: 0x789C would become 0x8763, or
    // 31 * 1118 + 1.
    file[chunks[1] + 8] ^= 0xFF;
    file[chunks[1] + 9] ^= 0xFF;
    FixCrc(file, chunks[1]);
    ExpectRefused(file, "bad zlib data");
  }
}

TEST(PngCodec, AncillaryChunkWithABadCrcIsDropped) {
  fixture::PngSpec spec = fixture::RgbaSpec(3, 2, 4);
  spec.gamma = 2.2;
  std::vector<uint8_t> file = fixture::WritePng(spec);
  const std::vector<size_t> chunks = ChunkStarts(file);
  // Makes sure the damage below hits gAMA and not a critical chunk, which would be refused.
  ASSERT_EQ(std::string(file.begin() + chunks[1] + 4, file.begin() + chunks[1] + 8), "gAMA");
  // gAMA holds 4 data bytes, so this is the first byte of its CRC.
  file[chunks[1] + 8 + 4] ^= 0x01;
  const Decoded d = Decode(file);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(d.top_down, fixture::ExpectedBgra(spec));
}

}  // namespace
