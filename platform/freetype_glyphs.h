#pragma once
// The glyph source on FreeType and fontconfig.
//
// Face names: the alias table (font_aliases.h) first; any other name counts
// only when fontconfig has a family of exactly that name (ignoring ASCII
// case), since fontconfig otherwise answers its closest face for anything.
// Empty names, names longer than 31 UTF-16 units, names with control
// characters and unknown names use the default face, IPAGothic. A code point
// the chosen face lacks comes from the default face.
//
// Sizes follow the classic rule for a positive cell height: the face is
// scaled so that its Windows ascent plus descent (OS/2 winAscent and
// winDescent; hhea's ascender and descender when there is no OS/2 table)
// equals the cell height. Weight 700 uses the family's bold face when
// fontconfig has one, otherwise the outline is emboldened by a strength fixed
// for the pixel size. Escapement rotates the outline by escapement / 10
// degrees counter-clockwise. Coverage is FreeType's normal anti-aliased
// rendering with its default hinting, mapped to 65 levels as
// level = (c x 64 + 127) / 255.
//
// Ownership: the source owns its FreeType library, its open face files and
// its fontconfig configuration; the fonts it makes must be destroyed before
// it. Threading: main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/glyph_cache.h"
#include "platform/glyphs.h"

namespace platform {

// Where a face name and weight lead.
struct ResolvedFace {
  std::string file;
  int index = 0;
  std::string family;       // the family that matched
  bool real_bold = false;   // a bold face file (no emboldening needed)
  bool is_default = false;  // the name resolved to nothing and the default face is used
};

class FreeTypeGlyphSource final : public GlyphSource {
 public:
  // `cache` is borrowed and must outlive the source; null renders every glyph
  // from its outline.
  explicit FreeTypeGlyphSource(GlyphCache* cache);
  ~FreeTypeGlyphSource() override;
  FreeTypeGlyphSource(const FreeTypeGlyphSource&) = delete;
  FreeTypeGlyphSource& operator=(const FreeTypeGlyphSource&) = delete;

  std::unique_ptr<GlyphFont> open(const FontRequest& request) override;

  // Adds one font file to this source's application fonts. False, with a line
  // on standard error, when FreeType cannot open it as a face.
  bool add_font_file(const std::string& path);
  // Every .ttf, .otf and .ttc (any letter case) directly in `folder`, in name
  // order. Returns how many were added.
  int add_font_folder(const std::string& folder);

  // Where a face name leads, or nothing when not even the default face exists.
  std::optional<ResolvedFace> resolve(std::string_view face, int weight);

  // "2.12.1": the FreeType library in use.
  static std::string freetype_version();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The process's source (what default_glyph_source() answers), for the
// operations only this backend has.
FreeTypeGlyphSource& default_freetype_source();

}  // namespace platform
