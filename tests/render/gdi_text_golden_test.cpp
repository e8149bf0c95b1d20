// Glyph text on IPAGothic against stored images: a fixed string at cells 16,
// 24 and 32 in the normal, second, bordered, vertical and blended forms, and
// the metrics the layouts read, compared exactly. The stored files are in
// tests/fixtures/glyphs/; VUMA_UPDATE_GOLDENS=1 rewrites them (and the
// FreeType version and font checksum in their README) after review.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/unicode_utf8.h"
#include "platform/freetype_glyphs.h"
#include "render/dib.h"
#include "render/gdi_text_renderer.h"
#include "tests/support/ci_skip.h"

namespace render {
namespace {

// Kana, kanji (one beyond the basic plane), punctuation, Latin letters and
// full-width digits.
constexpr char kText[] = "あいうアイウ漢字日本語𠮟、。「」ー…AbgQy０１２";
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBorderColour = 0x203080;
constexpr uint32_t kUnder = 0xFF336699;

const std::filesystem::path kFolder = std::filesystem::path(VUMA_SOURCE_DIR) / "tests/fixtures/glyphs";

// Only the exact value "1" switches to rewriting; an unset variable, an empty one or "true" leaves
// the test comparing.
bool Updating() {
  const char* v = std::getenv("VUMA_UPDATE_GOLDENS");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

// Steps by each decoded length, so a character of several bytes becomes one element and size() of
// the result counts glyphs to draw, not bytes. The kanji beyond the basic plane is one element
// too.
std::u32string CodePoints(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const base::Utf8Step step = base::decode_utf8(text, i);
    out += step.code_point;
    i += step.length;
  }
  return out;
}

// The name becomes part of the image's file name, so changing it means renaming or remaking the
// stored files. A nonzero escapement makes Draw set the glyphs downwards instead of across.
struct Form {
  const char* name;
  int escapement;
  int flags;
  bool under;  // drawn over a coloured target
};

// Each row is drawn at all three cell sizes, 5 x 3 = 15 images. A new row fails in the comparison
// until an update run has written its three files.
const Form kForms[] = {
    {"normal", 0, 0, false},
    {"second", 0, kTextSecondFont, false},
    {"bordered", 0, kTextBorder, false},
    {"vertical", -900, 0, false},
    {"blended", 0, kTextBlend | kTextBorder, true},
};

std::unique_ptr<CDIB> Draw(platform::GlyphSource* source, int cell, const Form& form) {
  const std::u32string text = CodePoints(kText);
  const int n = static_cast<int>(text.size());
  // A border is drawn at offsets 0 to 2, so a bordered cell covers cell + 2 pixels each way and
  // neighbours touch without overlapping. For cell 16 the step is 18; the 26 code points then need
  // 26 * 18 + 2 = 470 by 20 pixels, which leaves one free pixel on every side.
  const int step = cell + 2;
  const bool vertical = form.escapement != 0;
  auto layer = std::make_unique<CDIB>();
  layer->Create(vertical ? step + 2 : n * step + 2, vertical ? n * step + 2 : step + 2, 0);
  // Blending needs something to mix with. The other forms draw straight onto the layer as Create
  // leaves it.
  if (form.under) layer->FillColor(0, 0, layer->GetWidth(), layer->GetHeight(), kUnder, 1);
  // A font that can't be made is reported here as a non-fatal failure, so drawing goes on and the
  // image comparison still runs.
  GdiTextRenderer renderer(source, [](std::string_view m) { ADD_FAILURE() << m; });
  renderer.SetFont("ＭＳ ゴシック", cell, cell, form.escapement);
  for (int i = 0; i < n; ++i) {
    const int x = vertical ? 1 : 1 + i * step;
    const int y = vertical ? 1 + i * step : 1;
    renderer.DrawChar(text[i], x, y, kWhite, kBorderColour, layer.get(), form.flags);
  }
  return layer;
}

// Goes through GetPixelPtr for each row, so the result doesn't depend on the order or padding in
// which the layer stores its rows. The output has no padding, which the row stride of 0 in the PNG
// calls relies on.
std::vector<uint8_t> TopDownBgra(ILayer& layer) {
  std::vector<uint8_t> out(size_t(layer.GetWidth()) * size_t(layer.GetHeight()) * 4);
  for (int y = 0; y < layer.GetHeight(); ++y) {
    std::memcpy(&out[size_t(y) * size_t(layer.GetWidth()) * 4], layer.GetPixelPtr(0, y),
                size_t(layer.GetWidth()) * 4);
  }
  return out;
}

bool WritePng(const std::filesystem::path& path, int w, int h, const std::vector<uint8_t>& bgra) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  // A 0xAARRGGBB pixel lies in memory as B, G, R, A on a little-endian machine, so the bytes pass
  // through without reordering.
  image.format = PNG_FORMAT_BGRA;
  return png_image_write_to_file(&image, path.c_str(), 0, bgra.data(), 0, nullptr) != 0;
}

bool ReadPng(const std::filesystem::path& path, int& w, int& h, std::vector<uint8_t>& bgra) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  // Has to follow the begin call, which fills in the file's own format. Setting it here asks
  // libpng to convert, and PNG_IMAGE_SIZE below depends on it.
  image.format = PNG_FORMAT_BGRA;
  bgra.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr) == 0) return false;
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return true;
}

// A file that can't be opened gives an empty string. Binary mode keeps every byte, which the font
// checksum and the exact metrics comparison need.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The metrics the layouts read, as text.
std::string MetricsText(platform::GlyphSource* source) {
  std::ostringstream out;
  const std::u32string text = CodePoints(kText);
  for (int cell : {16, 24, 32}) {
    GdiTextRenderer renderer(source);
    renderer.SetFont("ＭＳ ゴシック", cell, cell, 0);
    for (int flags : {0, kTextSecondFont}) {
      const platform::TextMetrics* m = renderer.GetTextMetrics(flags);
      out << "cell " << cell << (flags != 0 ? " second" : " normal") << ": height " << m->height
          << " ascent " << m->ascent << " descent " << m->descent << " average width "
          << m->ave_char_width << "\n";
    }
    // Glyph metrics are taken from the normal font only; the second font adds just its line of
    // text metrics.
    for (char32_t cp : text) {
      const GlyphMetrics g = *renderer.GetGlyphMetrics(cp, 0);
      // The cast prints the code point as a number, and std::dec must come back before the metrics
      // or they would be written in hexadecimal too. For あ the line starts with U+3042.
      out << "  U+" << std::hex << std::uppercase << uint32_t(cp) << std::dec << " origin "
          << g.origin_x << "," << g.origin_y << " box " << g.black_box_x << "x" << g.black_box_y
          << " advance " << g.advance_x << "," << g.advance_y << "\n";
    }
  }
  return out.str();
}

// What the stored images were made with, against this machine.
struct Stamp {
  std::string freetype;
  std::string font;  // "crc32 <hex> size <bytes>"
};

// An empty font field means that IPAGothic wasn't found; the caller tests for that.
Stamp ThisMachine() {
  platform::FreeTypeGlyphSource source(nullptr);
  Stamp stamp;
  stamp.freetype = platform::FreeTypeGlyphSource::freetype_version();
  const auto face = source.resolve("IPAGothic", 400);
  if (!face) return stamp;
  const std::string bytes = ReadText(face->file);
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                          static_cast<uInt>(bytes.size()));
  char buf[64];
  // Padding to eight digits keeps the stamps comparable as plain strings. The longest result is 6
  // + 8 + 6 + 20 = 40 characters, well inside the buffer.
  std::snprintf(buf, sizeof buf, "crc32 %08lx size %zu", crc, bytes.size());
  stamp.font = buf;
  return stamp;
}

// Reads the text between the backticks after the key. A missing key gives an empty string; a
// missing closing backtick gives the rest of the file, since substr stops at the end.
std::string ReadmeValue(const std::string& readme, const std::string& key) {
  const std::string marker = "- " + key + ": `";
  const size_t at = readme.find(marker);
  if (at == std::string::npos) return {};
  const size_t start = at + marker.size();
  return readme.substr(start, readme.find('`', start) - start);
}

// The stamps never decide whether a test passes. They only add a hint to a failure, and an empty
// note tells the reader that font and FreeType are the same as for the stored images.
std::string StampNote(const Stamp& stored, const Stamp& here) {
  if (stored.freetype == here.freetype && stored.font == here.font) return {};
  return "\nThe stored images were made with FreeType " + stored.freetype + " and IPAGothic " +
         stored.font + "; this machine has FreeType " + here.freetype + " and IPAGothic " +
         here.font + ".";
}

void UpdateReadme(const Stamp& here) {
  const auto path = kFolder / "README.md";
  std::string readme = ReadText(path);
  for (const auto& [key, value] :
       {std::pair{std::string("FreeType"), here.freetype}, std::pair{std::string("IPAGothic"), here.font}}) {
    const std::string marker = "- " + key + ": `";
    // Searched afresh for each key, because the first replacement can shift the text behind it.
    const size_t at = readme.find(marker);
    // Leaves this function only, before the write at the end, so the README stays untouched when a
    // line is lacking.
    ASSERT_NE(at, std::string::npos) << "README lacks the line " << marker;
    const size_t start = at + marker.size();
    readme.replace(start, readme.find('`', start) - start, value);
  }
  std::ofstream(path, std::ios::binary) << readme;
}

TEST(GdiTextGoldenTest, MatchesTheStoredImagesAndMetrics) {
  const Stamp here = ThisMachine();
  if (here.font.empty()) {
    VUMA_SKIP_UNLESS_CI() << "IPAGothic is not installed (Debian: fonts-ipafont-gothic)";
  }
  const std::string readme = ReadText(kFolder / "README.md");
  const Stamp stored{ReadmeValue(readme, "FreeType"), ReadmeValue(readme, "IPAGothic")};
  const std::string note = StampNote(stored, here);
  const bool update = Updating();
  if (update) {
    std::filesystem::create_directories(kFolder);
    UpdateReadme(here);
  }

  platform::GlyphSource* source = &platform::default_glyph_source();
  for (int cell : {16, 24, 32}) {
    for (const Form& form : kForms) {
      const std::string name = "cell" + std::to_string(cell) + "_" + form.name + ".png";
      SCOPED_TRACE(name);
      auto layer = Draw(source, cell, form);
      const std::vector<uint8_t> got = TopDownBgra(*layer);
      if (update) {
        ASSERT_TRUE(WritePng(kFolder / name, layer->GetWidth(), layer->GetHeight(), got));
        continue;
      }
      int w = 0, h = 0;
      std::vector<uint8_t> want;
      ASSERT_TRUE(ReadPng(kFolder / name, w, h, want)) << "missing; VUMA_UPDATE_GOLDENS=1 makes it";
      // Both sizes must match before the loop below, which indexes the stored pixels by the size
      // of the drawn ones.
      ASSERT_EQ(w, layer->GetWidth());
      ASSERT_EQ(h, layer->GetHeight());
      size_t differ = 0;
      // Steps by whole pixels, so one that differs in several channels counts once.
      for (size_t i = 0; i < got.size(); i += 4) differ += std::memcmp(&got[i], &want[i], 4) != 0;
      EXPECT_EQ(differ, 0u) << differ << " pixels differ" << note;
    }
  }
  const std::string metrics = MetricsText(source);
  if (update) {
    std::ofstream(kFolder / "metrics.txt", std::ios::binary) << metrics;
  } else {
    EXPECT_EQ(metrics, ReadText(kFolder / "metrics.txt")) << note;
  }
}

TEST(GdiTextGoldenTest, CachedAndUncachedDrawingGiveTheSameLayers) {
  platform::GlyphCache cache;
  platform::FreeTypeGlyphSource cached(&cache);
  platform::FreeTypeGlyphSource uncached(nullptr);
  for (int cell : {16, 24, 32}) {
    for (const Form& form : kForms) {
      SCOPED_TRACE(std::to_string(cell) + " " + form.name);
      // Draw makes a new renderer each time, so what carries over from the first call to the
      // second is held by the source and its cache.
      auto first = Draw(&cached, cell, form);   // fills the cache
      auto second = Draw(&cached, cell, form);  // from the cache
      auto plain = Draw(&uncached, cell, form);
      EXPECT_EQ(TopDownBgra(*first), TopDownBgra(*plain));
      EXPECT_EQ(TopDownBgra(*second), TopDownBgra(*plain));
    }
  }
  // Without a hit the comparisons above would say nothing about drawing from the cache.
  EXPECT_GT(cache.hits(), 0u);
  EXPECT_LE(cache.bytes(), cache.capacity());
}

}  // namespace
}  // namespace render
