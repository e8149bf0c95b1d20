// The FreeType glyph source: face names and aliases, the game's own fonts,
// the default face for missing glyphs, metrics, bad requests and the cache.
#include "platform/freetype_glyphs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/font_aliases.h"
#include "platform/glyph_cache.h"
#include "tests/support/ci_skip.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// A file that cannot be opened yields an empty vector, which RenameFamily then turns down by its
// size check.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a big-endian number, the byte order of font files: 00 01 02 03 gives 0x00010203. The bytes
// are widened before shifting, since a byte promoted to int could overflow at 24 bits. The caller
// must make sure that at + 3 lies inside the vector.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Replaces `from` by `to` (same length) in the font's name table, both as
// ASCII and as UTF-16BE: a copy of an installed font under a family name no
// system has.
void RenameFamily(std::vector<uint8_t>& font, const std::string& from, const std::string& to) {
  // Equal lengths mean that no byte moves, so the offsets and lengths stored in the font stay
  // valid.
  ASSERT_EQ(from.size(), to.size());
  ASSERT_GE(font.size(), 12u);
  // The table count is a 16-bit big-endian number at bytes 4 and 5.
  const size_t tables = uint32_t{font[4]} << 8 | font[5];
  for (size_t i = 0; i < tables; ++i) {
    // The file header takes 12 bytes and each table record 16, so record 2 starts at byte 44.
    // Within a record the tag comes first, the table's offset is at 8 and its length at 12.
    const size_t record = 12 + 16 * i;
    ASSERT_LE(record + 16, font.size());
    if (std::memcmp(&font[record], "name", 4) != 0) continue;
    const size_t offset = Be32(font, record + 8);
    const size_t length = Be32(font, record + 12);
    ASSERT_LE(offset + length, font.size());
    std::string wide_from, wide_to;
    // In UTF-16BE an ASCII letter is a zero byte followed by the letter, so "De" becomes 00 44 00
    // 65.
    for (size_t k = 0; k < from.size(); ++k) {
      wide_from += '\0';
      wide_from += from[k];
      wide_to += '\0';
      wide_to += to[k];
    }
    int replaced = 0;
    for (const auto& [f, t] : {std::pair{from, to}, std::pair{wide_from, wide_to}}) {
      // The search stays within the name table, so the same bytes elsewhere, in glyph data for
      // example, are left alone. The bound also keeps memcmp from reading past the table's end.
      for (size_t at = offset; at + f.size() <= offset + length; ++at) {
        if (std::memcmp(&font[at], f.data(), f.size()) == 0) {
          std::memcpy(&font[at], t.data(), t.size());
          ++replaced;
        }
      }
    }
    // Without a single replacement the font would keep its old family name, and the tests on the
    // new name would fail for an unclear reason.
    ASSERT_GT(replaced, 0);
    return;
  }
  FAIL() << "no name table";
}

const GlyphMask& GlyphOf(GlyphFont& font, char32_t cp) { return font.glyph(cp); }

// Placement and advances count as much as the pixels: two masks with equal levels but different
// origins would be drawn in different spots.
bool SameMask(const GlyphMask& a, const GlyphMask& b) {
  return a.origin_x == b.origin_x && a.origin_y == b.origin_y && a.black_box_x == b.black_box_x &&
         a.black_box_y == b.black_box_y && a.advance_x == b.advance_x &&
         a.advance_y == b.advance_y && a.levels == b.levels;
}

// The escapement is in tenths of a degree, so -900 is a quarter turn clockwise. The result is null
// for a request the source turns down, so it has to be checked before use.
std::unique_ptr<GlyphFont> Open(GlyphSource& source, const std::string& face, int height,
                                int weight = 400, int escapement = 0) {
  return source.open(FontRequest{face, height, weight, escapement});
}

// The faces these tests read are Debian packages that ./dev installs.
class FreeTypeGlyphsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Built with a null cache, as in most tests here, so the masks compared do not depend on what
    // an earlier test stored.
    FreeTypeGlyphSource source(nullptr);
    for (const char* family : {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho", "DejaVu Sans"}) {
      const auto face = source.resolve(family, 400);
      // An unknown family still resolves, to the default face, so having a value does not prove
      // that the font is installed; is_default tells the two apart.
      if (!face || face->is_default) {
        VUMA_SKIP_UNLESS_CI() << family
                              << " is not installed (fonts-ipafont-gothic, fonts-ipafont-mincho, "
                                 "fonts-dejavu-core)";
      }
    }
  }
};

TEST_F(FreeTypeGlyphsTest, EveryAliasResolvesToItsFace) {
  FreeTypeGlyphSource source(nullptr);
  // Guards the loop below, which would pass without checking anything if the table were empty.
  ASSERT_GE(font_alias_table().size(), 13u);
  for (const FontAlias& alias : font_alias_table()) {
    SCOPED_TRACE(std::string(alias.name));
    const auto face = source.resolve(alias.name, 400);
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(face->family, alias.family);
    EXPECT_FALSE(face->is_default);
    EXPECT_TRUE(std::filesystem::exists(face->file));
  }
  // The loop takes its expectations from the table itself, so a wrong row there could go
  // unnoticed. These two names are therefore spelled out by hand.
  EXPECT_EQ(font_alias("ＭＳ ゴシック"), "IPAGothic");
  EXPECT_EQ(font_alias("ＭＳ Ｐ明朝"), "IPAPMincho");
}

// A name that is malformed or unknown is not an error for resolve(): it still gives a face, marked
// as the default. The last entry is a valid alias with a control character added, which must stop
// it from being treated as that alias.
TEST_F(FreeTypeGlyphsTest, UnusableAndUnknownNamesUseTheDefaultFace) {
  FreeTypeGlyphSource source(nullptr);
  const std::vector<std::string> names = {
      "",
      "No Such Face",
      "sans-serif",        // fontconfig answers a face for it, but no family has this name
      "MS\nGothic",        // a control character
      "\xFF\xFE",          // not UTF-8
      std::string(32, 'A'),  // more than 31 UTF-16 units
      "ＭＳ ゴシック\x01",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto face = source.resolve(name, 400);
    ASSERT_TRUE(face.has_value());
    EXPECT_TRUE(face->is_default);
    EXPECT_EQ(face->family, std::string(kDefaultFontFamily));
  }
  // 31 units is still a name: an installed family of that length would be found.
  EXPECT_FALSE(source.resolve("DejaVu Sans", 400)->is_default);
}

TEST_F(FreeTypeGlyphsTest, BoldUsesTheBoldFaceWhenTheFamilyHasOne) {
  FreeTypeGlyphSource source(nullptr);
  const auto dejavu = source.resolve("DejaVu Sans", 700);
  ASSERT_TRUE(dejavu.has_value());
  EXPECT_TRUE(dejavu->real_bold);
  // A different file shows that a separate bold face was picked, not the regular one made heavier.
  EXPECT_NE(dejavu->file, source.resolve("DejaVu Sans", 400)->file);
  // IPAGothic has no bold face: its regular face is emboldened.
  const auto gothic = source.resolve("IPAGothic", 700);
  ASSERT_TRUE(gothic.has_value());
  EXPECT_FALSE(gothic->real_bold);
  auto normal = Open(source, "IPAGothic", 24, 400);
  auto bold = Open(source, "IPAGothic", 24, 700);
  ASSERT_TRUE(normal && bold);
  // This character is a single horizontal stroke, so the height of its black box is practically
  // the thickness of the stroke, which makes emboldening directly measurable.
  const GlyphMask n = GlyphOf(*normal, U'一');
  const GlyphMask& b = GlyphOf(*bold, U'一');
  EXPECT_GT(b.black_box_y, n.black_box_y);  // a horizontal stroke grows in height
}

TEST_F(FreeTypeGlyphsTest, MetricsFollowTheCellHeight) {
  FreeTypeGlyphSource source(nullptr);
  // The list includes both ends of the accepted range, where rounding is most likely to break the
  // sums below.
  for (int height : {1, 12, 16, 24, 32, 100, kMaxGlyphCellHeight}) {
    SCOPED_TRACE(height);
    auto font = Open(source, "IPAGothic", height);
    ASSERT_TRUE(font);
    const TextMetrics& m = font->metrics();
    EXPECT_EQ(m.height, height);
    // Ascent and descent must divide the cell without losing a pixel to rounding. At height 1, for
    // instance, that can be 1 and 0, which also satisfies the next check.
    EXPECT_EQ(m.ascent + m.descent, height);
    EXPECT_GT(m.ascent, m.descent);
    EXPECT_GT(m.ave_char_width, 0);
    EXPECT_LE(m.ave_char_width, height);
  }
  auto font = Open(source, "IPAGothic", 24);
  const GlyphMask& a = GlyphOf(*font, U'あ');
  ASSERT_TRUE(a.has_image());
  // One byte per pixel with no padding at the end of rows, so a row's stride is simply
  // black_box_x.
  EXPECT_EQ(a.levels.size(), size_t(a.black_box_x) * size_t(a.black_box_y));
  EXPECT_LE(a.origin_y, font->metrics().ascent);
  EXPECT_GT(a.advance_x, 20);
  EXPECT_EQ(a.advance_y, 0);
  uint8_t top = 0;
  for (uint8_t level : a.levels) top = std::max(top, level);
  // Levels end at 64 and not at 255. A glyph of this size has fully covered pixels, so the maximum
  // must be reached.
  EXPECT_EQ(top, 64);
  // Turned 90 degrees clockwise, the pen moves down the page.
  auto vertical = Open(source, "IPAGothic", 24, 400, -900);
  const GlyphMask& v = GlyphOf(*vertical, U'あ');
  EXPECT_EQ(v.advance_x, 0);
  // The whole advance passes from x to y, and a positive value means down.
  EXPECT_EQ(v.advance_y, a.advance_x);
  // The turned glyph is as wide as the upright one is tall. One pixel of difference is allowed
  // because the turned outline is fitted to the pixel grid anew.
  EXPECT_LE(std::abs(v.black_box_x - a.black_box_y), 1);
}

TEST_F(FreeTypeGlyphsTest, BadRequestsAndCodePoints) {
  FreeTypeGlyphSource source(nullptr);
  EXPECT_EQ(Open(source, "IPAGothic", 0), nullptr);
  EXPECT_EQ(Open(source, "IPAGothic", -5), nullptr);
  EXPECT_EQ(Open(source, "IPAGothic", kMaxGlyphCellHeight + 1), nullptr);
  auto font = Open(source, "IPAGothic", 16);
  ASSERT_TRUE(font);
  // Covers zero, both ends of the surrogate range and values beyond Unicode. U+10FFFF is the odd
  // one out: it is within range but is a noncharacter, so no glyph is expected for it.
  for (char32_t cp : {char32_t{0}, char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000},
                      char32_t{0xFFFFFFFF}, char32_t{0x10FFFF}}) {
    EXPECT_FALSE(GlyphOf(*font, cp).has_image()) << std::hex << uint32_t(cp);
  }
  // A space has no image but does have an advance, so has_image() being false does not mean that
  // the pen stays where it is.
  EXPECT_FALSE(GlyphOf(*font, U' ').has_image());
  EXPECT_GT(GlyphOf(*font, U' ').advance_x, 0);
}

TEST_F(FreeTypeGlyphsTest, GameFontsJoinAndMissingGlyphsComeFromTheDefaultFace) {
  FreeTypeGlyphSource source(nullptr);
  const auto dejavu = source.resolve("DejaVu Sans", 400);
  ASSERT_TRUE(dejavu && !dejavu->is_default);
  std::vector<uint8_t> bytes = ReadAll(dejavu->file);
  RenameFamily(bytes, "DejaVu Sans", "VumaFixture");

  test_support::TempFolder game("vuma-fonts");
  const auto fonts = game.path() / "Fonts";  // found whatever its letter case
  std::filesystem::create_directories(fonts);
  std::ofstream(fonts / "fixture.TTF", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A damaged font has to be named on stderr and skipped, without keeping the good one beside it
  // from being added.
  std::ofstream(fonts / "broken.ttf", std::ios::binary) << "not a font at all";
  std::ofstream(fonts / "notes.txt") << "ignored";

  // Asking before the folder is added shows that the name is unknown so far. It also means that an
  // answer remembered from here must not hide the font once it has been added.
  EXPECT_TRUE(source.resolve("VumaFixture", 400)->is_default);
  testing::internal::CaptureStderr();
  // One of three files counts: fixture.TTF is accepted despite its upper-case extension,
  // broken.ttf fails to load and notes.txt is passed over.
  EXPECT_EQ(source.add_font_folder(fonts.string()), 1);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("broken.ttf"), std::string::npos) << errors;

  const auto added = source.resolve("VumaFixture", 400);
  ASSERT_TRUE(added.has_value());
  EXPECT_FALSE(added->is_default);
  EXPECT_EQ(std::filesystem::path(added->file).filename(), "fixture.TTF");

  auto fixture = Open(source, "VumaFixture", 24);
  auto original = Open(source, "DejaVu Sans", 24);
  auto gothic = Open(source, "IPAGothic", 24);
  ASSERT_TRUE(fixture && original && gothic);
  const GlyphMask latin = GlyphOf(*original, U'A');
  EXPECT_TRUE(SameMask(GlyphOf(*fixture, U'A'), latin));
  // DejaVu Sans has no kana: あ comes from IPAGothic.
  const GlyphMask kana = GlyphOf(*gothic, U'あ');
  ASSERT_TRUE(kana.has_image());
  EXPECT_TRUE(SameMask(GlyphOf(*fixture, U'あ'), kana));
  // The counter-check: the two faces draw "A" differently, so the equal masks above really tell
  // which face a glyph came from.
  EXPECT_FALSE(SameMask(GlyphOf(*gothic, U'A'), latin));

  // The engine's start-up finds the folder whatever its letter case.
  testing::internal::CaptureStderr();
  EXPECT_EQ(add_game_fonts(game.path().string()), 1);
  testing::internal::GetCapturedStderr();
  // add_game_fonts takes no source as an argument; its fonts show up in the default source, which
  // is separate from the local one used above.
  EXPECT_FALSE(default_freetype_source().resolve("VumaFixture", 400)->is_default);
  EXPECT_EQ(add_game_fonts((game.path() / "missing").string()), 0);
}

TEST_F(FreeTypeGlyphsTest, CacheGivesTheSameMasksAndKeepsItsBound) {
  // Deliberately too small for the run: 400 masks of roughly 32 by 32 levels, near 1 KiB each,
  // need several times these 64 KiB.
  GlyphCache cache(64 * 1024);
  FreeTypeGlyphSource cached(&cache);
  FreeTypeGlyphSource uncached(nullptr);
  auto a = Open(cached, "IPAGothic", 32, 700, -900);
  auto b = Open(uncached, "IPAGothic", 32, 700, -900);
  ASSERT_TRUE(a && b);
  size_t most = 0;
  // The second round asks again for glyphs that were evicted during the first, so masks drawn anew
  // are compared as well as fresh ones.
  for (int round = 0; round < 2; ++round) {
    for (char32_t cp = 0x4E00; cp < 0x4E00 + 400; ++cp) {
      const GlyphMask expected = GlyphOf(*b, cp);
      ASSERT_TRUE(SameMask(GlyphOf(*a, cp), expected)) << uint32_t(cp);
      most = std::max(most, cache.bytes());
    }
  }
  EXPECT_LE(most, cache.capacity());
  // Without this lower limit a cache that stored next to nothing would pass the check above.
  EXPECT_GT(most, cache.capacity() / 2);
  EXPECT_LT(cache.entries(), 400u);  // the bound evicted the oldest
  // A glyph just drawn is found again.
  const uint64_t hits = cache.hits();
  // This is the last code point of the loop and so the newest entry, which eviction should reach
  // last.
  GlyphOf(*a, 0x4E00 + 399);
  EXPECT_EQ(cache.hits(), hits + 1);
  // Setting the capacity to zero empties the cache at once, and glyphs must still be drawn
  // correctly when nothing can be kept.
  cache.set_capacity(0);
  EXPECT_EQ(cache.bytes(), 0u);
  EXPECT_TRUE(SameMask(GlyphOf(*a, U'あ'), GlyphOf(*b, U'あ')));
}

}  // namespace
}  // namespace platform
