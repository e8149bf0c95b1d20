#include "platform/freetype_glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <numbers>
#include <vector>

#include "platform/files.h"
#include "platform/font_aliases.h"

namespace platform {
namespace {

bool is_blank_code_point(char32_t cp) {
  return cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF;
}

// True when `name` is well-formed UTF-8 of at most kMaxFaceNameUnits UTF-16
// units without control characters: the names worth looking up.
bool is_usable_face_name(std::string_view name) {
  if (name.empty()) return false;
  int units = 0;
  size_t i = 0;
  while (i < name.size()) {
    const auto b0 = static_cast<uint8_t>(name[i]);
    char32_t cp = 0;
    size_t len = 0;
    if (b0 < 0x80) {
      cp = b0;
      len = 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      cp = b0 & 0x1F;
      len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      cp = b0 & 0x0F;
      len = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      cp = b0 & 0x07;
      len = 4;
    } else {
      return false;
    }
    if (i + len > name.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto b = static_cast<uint8_t>(name[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    const char32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
    units += cp >= 0x10000 ? 2 : 1;
    if (units > kMaxFaceNameUnits) return false;
    i += len;
  }
  return true;
}

bool has_font_extension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// 65 coverage levels from FreeType's 256.
const std::array<uint8_t, 256>& level_table() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>((c * 64 + 127) / 255);
    return t;
  }();
  return table;
}

// One open face file, shared by every font made from it.
struct FaceFile {
  FT_Face face = nullptr;
  std::string file;
  int index = 0;
  uint32_t cache_id = 0;
  // The vertical extent that a cell height measures, and the average width,
  // in font units.
  int64_t ascent_units = 0;
  int64_t descent_units = 0;
  int64_t average_width_units = 0;

  ~FaceFile() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

void read_face_metrics(FaceFile& f) {
  FT_Face face = f.face;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    f.ascent_units = os2->usWinAscent;
    f.descent_units = os2->usWinDescent;
    f.average_width_units = os2->xAvgCharWidth;
    return;
  }
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  if (hhea != nullptr && hhea->Ascender - hhea->Descender > 0) {
    f.ascent_units = hhea->Ascender;
    f.descent_units = -hhea->Descender;
  } else if (face->ascender - face->descender > 0) {
    f.ascent_units = face->ascender;
    f.descent_units = -face->descender;
  } else {
    f.ascent_units = face->units_per_EM;
    f.descent_units = 0;
  }
  f.average_width_units = 0;  // half the cell, below
}

int64_t scale_rounded(int64_t units, int64_t cell, int64_t extent) {
  return (2 * units * cell + extent) / (2 * extent);
}

// One face at one size, as a font uses it.
struct SizedFace {
  FaceFile* file = nullptr;
  FT_Size size = nullptr;
  int32_t size26 = 0;     // the requested em size, 26.6 pixels
  bool embolden = false;  // weight 700 without a bold face file
  FT_Pos strength = 0;    // 26.6 pixels
};

class FreeTypeFont final : public GlyphFont {
 public:
  FreeTypeFont(GlyphCache* cache, int escapement) : m_cache(cache), m_escapement(escapement) {
    if (escapement % 3600 != 0) {
      const double angle = escapement / 10.0 * std::numbers::pi / 180.0;
      const auto fixed = [](double v) { return static_cast<FT_Fixed>(std::llround(v * 65536.0)); };
      m_matrix.xx = fixed(std::cos(angle));
      m_matrix.xy = fixed(-std::sin(angle));
      m_matrix.yx = fixed(std::sin(angle));
      m_matrix.yy = fixed(std::cos(angle));
      m_transformed = true;
    }
  }
  ~FreeTypeFont() override {
    for (SizedFace* s : {&m_primary, &m_fallback}) {
      if (s->size != nullptr) FT_Done_Size(s->size);
    }
  }

  // Sizes `face` for the cell height; false when FreeType refuses the size.
  static bool size_face(SizedFace& out, FaceFile* file, int cell_height, bool embolden) {
    out.file = file;
    const int64_t extent = file->ascent_units + file->descent_units;
    const int64_t size26 = (int64_t{cell_height} * 64 * file->face->units_per_EM * 2 + extent) /
                           (2 * extent);
    out.size26 = static_cast<int32_t>(std::clamp<int64_t>(size26, 1, int64_t{1} << 24));
    if (FT_New_Size(file->face, &out.size) != 0) return false;
    FT_Activate_Size(out.size);
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.width = 0;
    request.height = out.size26;
    if (FT_Request_Size(file->face, &request) != 0) return false;
    out.embolden = embolden;
    // One strength per pixel size: a 24th of the em, at least one pixel.
    out.strength = std::max<FT_Pos>(64, out.size26 / 24);
    return true;
  }

  SizedFace& primary() { return m_primary; }
  SizedFace& fallback() { return m_fallback; }
  void set_metrics(const TextMetrics& m) { m_metrics = m; }

  const TextMetrics& metrics() const override { return m_metrics; }

  const GlyphMask& glyph(char32_t code_point) override {
    if (is_blank_code_point(code_point)) return m_empty;
    SizedFace* sized = &m_primary;
    FT_UInt index = FT_Get_Char_Index(sized->file->face, code_point);
    if (index == 0 && m_fallback.file != nullptr) {
      sized = &m_fallback;
      index = FT_Get_Char_Index(sized->file->face, code_point);
    }
    if (index == 0) return m_empty;
    const GlyphKey key{sized->file->cache_id, sized->size26, sized->embolden ? 700 : 400,
                       m_escapement, index};
    if (m_cache != nullptr) {
      if (const GlyphMask* hit = m_cache->find(key)) return *hit;
    }
    render(*sized, index, m_scratch);
    if (m_cache != nullptr) {
      if (const GlyphMask* stored = m_cache->insert(key, m_scratch)) return *stored;
    }
    return m_scratch;
  }

 private:
  void render(SizedFace& sized, FT_UInt index, GlyphMask& out) {
    out = GlyphMask{};
    FT_Face face = sized.file->face;
    FT_Activate_Size(sized.size);
    FT_Set_Transform(face, m_transformed ? &m_matrix : nullptr, nullptr);
    FT_Int32 flags = FT_LOAD_DEFAULT;
    // Embedded bitmaps can be neither turned nor emboldened.
    if (sized.embolden || m_transformed) flags |= FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face, index, flags) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    FT_Vector advance = slot->advance;
    if (sized.embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Outline_Embolden(&slot->outline, sized.strength);
      // The pen moves on by the whole pixels the strokes grew.
      const FT_Pos grow = (sized.strength + 32) & ~FT_Pos{63};
      if (advance.x != 0) advance.x += advance.x > 0 ? grow : -grow;
      if (advance.y != 0) advance.y += advance.y > 0 ? grow : -grow;
    }
    out.advance_x = static_cast<int32_t>((advance.x + 32) >> 6);
    out.advance_y = static_cast<int32_t>(-((advance.y + 32) >> 6));
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
      return;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    if (w <= 0 || h <= 0 || bitmap.buffer == nullptr) {
      out.origin_x = slot->bitmap_left;
      out.origin_y = slot->bitmap_top;
      return;
    }
    out.levels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    const auto& table = level_table();
    const ptrdiff_t pitch = bitmap.pitch;
    const uint8_t* top = pitch >= 0 ? bitmap.buffer : bitmap.buffer + (h - 1) * -pitch;
    for (int row = 0; row < h; ++row) {
      const uint8_t* src = top + row * pitch;
      uint8_t* dst = out.levels.data() + static_cast<size_t>(row) * static_cast<size_t>(w);
      switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_GRAY:
          if (bitmap.num_grays == 256) {
            for (int x = 0; x < w; ++x) dst[x] = table[src[x]];
          } else {
            const int top_level = std::max(1, bitmap.num_grays - 1);
            for (int x = 0; x < w; ++x) dst[x] = table[std::min(255, src[x] * 255 / top_level)];
          }
          break;
        case FT_PIXEL_MODE_MONO:
          for (int x = 0; x < w; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) != 0 ? 64 : 0;
          break;
        case FT_PIXEL_MODE_BGRA:
          for (int x = 0; x < w; ++x) dst[x] = table[src[x * 4 + 3]];
          break;
        default:
          out.levels.clear();
          return;
      }
    }
    out.origin_x = slot->bitmap_left;
    out.origin_y = slot->bitmap_top;
    out.black_box_x = w;
    out.black_box_y = h;
  }

  GlyphCache* m_cache;
  int m_escapement;
  FT_Matrix m_matrix{0x10000, 0, 0, 0x10000};
  bool m_transformed = false;
  SizedFace m_primary;
  SizedFace m_fallback;
  TextMetrics m_metrics;
  GlyphMask m_scratch;
  GlyphMask m_empty;
};

}  // namespace

struct FreeTypeGlyphSource::Impl {
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  GlyphCache* cache = nullptr;
  std::map<std::string, std::unique_ptr<FaceFile>> faces;
  std::set<std::string> failed;  // face files FreeType refused, not tried again

  ~Impl() {
    faces.clear();
    if (library != nullptr) FT_Done_FreeType(library);
    if (config != nullptr) FcConfigDestroy(config);
  }

  FaceFile* face_file(const std::string& file, int index) {
    std::string key = file + '\n' + std::to_string(index);
    if (auto it = faces.find(key); it != faces.end()) return it->second.get();
    if (library == nullptr || failed.count(key) != 0) return nullptr;
    auto f = std::make_unique<FaceFile>();
    if (FT_New_Face(library, file.c_str(), index, &f->face) != 0 || !FT_IS_SCALABLE(f->face) ||
        f->face->units_per_EM == 0) {
      failed.insert(key);
      return nullptr;
    }
    f->file = file;
    f->index = index;
    f->cache_id = cache != nullptr ? cache->face_id(file, index) : 0;
    read_face_metrics(*f);
    return faces.emplace(key, std::move(f)).first->second.get();
  }

  // The face fontconfig has for exactly this family, or nothing.
  std::optional<ResolvedFace> match_family(const std::string& family, bool bold) {
    if (config == nullptr) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return std::nullopt;
    std::optional<ResolvedFace> out;
    bool same_family = false;
    FcChar8* value = nullptr;
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
      if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
        same_family = true;
        break;
      }
    }
    FcChar8* file = nullptr;
    if (same_family && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      ResolvedFace face;
      face.file = reinterpret_cast<const char*>(file);
      int index = 0;
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
      int weight = FC_WEIGHT_REGULAR;
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      // fontconfig marks a regular face it would embolden itself as bold: that
      // is not a bold face file.
      FcBool embolden = FcFalse;
      FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
      face.real_bold = bold && weight >= FC_WEIGHT_DEMIBOLD && embolden != FcTrue;
      face.family = family;
      out = std::move(face);
    }
    FcPatternDestroy(match);
    return out;
  }

  std::optional<ResolvedFace> resolve(std::string_view name, int weight) {
    const bool bold = weight >= 600;
    if (is_usable_face_name(name)) {
      std::string family(name);
      if (std::string_view alias = font_alias(name); !alias.empty()) family = alias;
      if (auto face = match_family(family, bold)) {
        if (face_file(face->file, face->index) != nullptr) return face;
        if (bold) {
          // A bold file that cannot be opened: embolden the regular face.
          if (auto regular = match_family(family, false);
              regular && face_file(regular->file, regular->index) != nullptr) {
            return regular;
          }
        }
      }
    }
    return resolve_default(bold);
  }

  std::optional<ResolvedFace> resolve_default(bool bold) {
    auto face = match_family(std::string(kDefaultFontFamily), bold);
    if (face && face_file(face->file, face->index) == nullptr) {
      face = bold ? match_family(std::string(kDefaultFontFamily), false) : std::nullopt;
      if (face && face_file(face->file, face->index) == nullptr) face.reset();
    }
    if (face) face->is_default = true;
    return face;
  }
};

FreeTypeGlyphSource::FreeTypeGlyphSource(GlyphCache* cache) : m_impl(std::make_unique<Impl>()) {
  m_impl->cache = cache;
  if (FT_Init_FreeType(&m_impl->library) != 0) m_impl->library = nullptr;
  // A configuration of our own: the game's fonts join it and no other one.
  m_impl->config = FcInitLoadConfigAndFonts();
}

FreeTypeGlyphSource::~FreeTypeGlyphSource() = default;

std::string FreeTypeGlyphSource::freetype_version() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "unknown";
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  FT_Done_FreeType(library);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::optional<ResolvedFace> FreeTypeGlyphSource::resolve(std::string_view face, int weight) {
  return m_impl->resolve(face, weight);
}

std::unique_ptr<GlyphFont> FreeTypeGlyphSource::open(const FontRequest& request) {
  if (request.cell_height < 1 || request.cell_height > kMaxGlyphCellHeight) return nullptr;
  const std::optional<ResolvedFace> resolved = m_impl->resolve(request.face, request.weight);
  if (!resolved) return nullptr;
  FaceFile* primary = m_impl->face_file(resolved->file, resolved->index);
  if (primary == nullptr) return nullptr;
  const bool bold = request.weight >= 600;

  auto font = std::make_unique<FreeTypeFont>(m_impl->cache, request.escapement);
  if (!FreeTypeFont::size_face(font->primary(), primary, request.cell_height,
                               bold && !resolved->real_bold)) {
    return nullptr;
  }
  if (!resolved->is_default) {
    if (auto fallback = m_impl->resolve_default(bold)) {
      FaceFile* file = m_impl->face_file(fallback->file, fallback->index);
      if (file != nullptr && file != primary &&
          !FreeTypeFont::size_face(font->fallback(), file, request.cell_height,
                                   bold && !fallback->real_bold)) {
        return nullptr;
      }
    }
  }
  const int64_t extent = primary->ascent_units + primary->descent_units;
  TextMetrics metrics;
  metrics.height = request.cell_height;
  metrics.ascent = static_cast<int32_t>(
      std::min<int64_t>(request.cell_height, scale_rounded(primary->ascent_units, request.cell_height, extent)));
  metrics.descent = metrics.height - metrics.ascent;
  metrics.ave_char_width =
      primary->average_width_units > 0
          ? static_cast<int32_t>(scale_rounded(primary->average_width_units, request.cell_height, extent))
          : request.cell_height / 2;
  metrics.ave_char_width = std::max(1, metrics.ave_char_width);
  font->set_metrics(metrics);
  return font;
}

bool FreeTypeGlyphSource::add_font_file(const std::string& path) {
  FT_Face face = nullptr;
  if (m_impl->library == nullptr || FT_New_Face(m_impl->library, path.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "vuma: skipped the font file %s: it is not a font that can be opened\n",
                 path.c_str());
    return false;
  }
  FT_Done_Face(face);
  if (m_impl->config == nullptr ||
      !FcConfigAppFontAddFile(m_impl->config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
    std::fprintf(stderr, "vuma: skipped the font file %s: it could not be added\n", path.c_str());
    return false;
  }
  return true;
}

int FreeTypeGlyphSource::add_font_folder(const std::string& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && has_font_extension(it->path())) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  int added = 0;
  for (const auto& file : files) added += add_font_file(file.string()) ? 1 : 0;
  return added;
}

GlyphSource& default_glyph_source() { return default_freetype_source(); }

FreeTypeGlyphSource& default_freetype_source() {
  // Destroyed at exit, after every renderer (renderers live in the engine's
  // objects, never in static storage).
  static FreeTypeGlyphSource source(&process_glyph_cache());
  return source;
}

int add_game_fonts(const std::string& game_folder) {
  if (game_folder.empty()) return 0;
  const std::filesystem::path folder =
      match_existing_case(std::filesystem::path(game_folder) / "fonts");
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return 0;
  return default_freetype_source().add_font_folder(folder.string());
}

}  // namespace platform
