#pragma once
// Glyph images for the engine's text: a font is opened by face name, cell
// height, weight and escapement, and answers its text metrics and, per code
// point, a 65-level coverage mask (0 = empty, 64 = fully covered) with the
// glyph's origin, black box and advance, measured the way the games' layouts
// expect (a positive cell height is ascent + descent, not the em size).
//
// Ownership: a GlyphSource makes fonts; a GlyphFont may be used while its
// source lives. The mask a font returns is borrowed: it stays valid until the
// next glyph() call on any font of the same source (it may live in the
// process's glyph cache, whose entries move or go on every lookup).
//
// Threading: main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The largest cell height a font is made for; a larger request fails as a font
// that cannot be made does, so no huge glyph is ever rendered.
inline constexpr int kMaxGlyphCellHeight = 1024;
// Face names keep at most this many UTF-16 units; a longer name is not looked
// up and the font uses the default face.
inline constexpr int kMaxFaceNameUnits = 31;

struct FontRequest {
  std::string face;      // UTF-8; aliases and unknown names are resolved by the source
  int cell_height = 0;   // 1..kMaxGlyphCellHeight
  int weight = 400;      // 400 normal, 700 bold (>= 600 counts as bold)
  int escapement = 0;    // tenths of a degree, counter-clockwise; -900 turns glyphs clockwise
};

struct TextMetrics {
  int32_t height = 0;          // the cell height asked for
  int32_t ascent = 0;          // from the baseline up
  int32_t descent = 0;         // height - ascent
  int32_t ave_char_width = 0;  // the face's average character width
};

// One glyph image. `levels` holds black_box_x x black_box_y bytes, top row
// first, each 0..64, without row padding. A glyph without an image (a space,
// a code point no face has) has an empty box and no levels.
struct GlyphMask {
  int32_t origin_x = 0;  // left of the black box from the pen position
  int32_t origin_y = 0;  // top of the black box above the baseline
  int32_t black_box_x = 0;
  int32_t black_box_y = 0;
  int32_t advance_x = 0;  // pen movement in whole pixels (y grows downward)
  int32_t advance_y = 0;
  std::vector<uint8_t> levels;

  bool has_image() const { return black_box_x > 0 && black_box_y > 0; }
};

class GlyphFont {
 public:
  virtual ~GlyphFont() = default;
  virtual const TextMetrics& metrics() const = 0;
  // The glyph of a code point. Code point 0, surrogates and values above
  // U+10FFFF give an empty glyph. Never null.
  virtual const GlyphMask& glyph(char32_t code_point) = 0;
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // Null when no face at all can be opened or the cell height is outside
  // 1..kMaxGlyphCellHeight.
  virtual std::unique_ptr<GlyphFont> open(const FontRequest& request) = 0;
};

// The process's glyph source (FreeType with fontconfig), made on first use and
// destroyed at exit: fonts from it must not live in static storage.
GlyphSource& default_glyph_source();

// Adds the faces (.ttf, .otf, .ttc, any letter case) in the game folder's
// "fonts" folder (any letter case) to the default source, so a game's style
// packages may name them. A file that is not a font FreeType can open is
// skipped with a line on standard error. Returns the number of files added; a
// missing folder adds none.
int add_game_fonts(const std::string& game_folder);

}  // namespace platform
