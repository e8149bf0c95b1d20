/*
 * Turns one code point at a time into pixels whose alpha comes from a 65-level glyph mask. SetFont
 * makes the fonts, DrawChar cuts the cell at the left and top edges, PlaceGlyph finds the mask's
 * place in the cell and WriteGlyph stores the covered pixels. A plain replacing draw writes
 * straight into the target, while blended and bordered draws go through the work layer. A missing
 * font or glyph image is not an error while drawing: the cell simply stays blank.
 */
#include "render/gdi_text_renderer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/base/unicode_utf8.h"
#include "platform/glyphs.h"
#include "render/dib.h"

namespace render {
namespace {

constexpr char kFontFailed[] = "Failed to create font.";
constexpr int kMinWorkSide = 128;
constexpr int kWorkMargin = 2;

GdiTextRenderer::FailureSink& ProcessSink() {
  static GdiTextRenderer::FailureSink sink;
  return sink;
}

// The alpha byte of each of the 65 levels: (level x 255) >> 6.
constexpr std::array<uint32_t, 65> kLevelAlpha = [] {
  // The alpha sits in the top byte, ready to be combined with a 24-bit colour. Level 1 gives 3,
  // level 32 gives 127 and level 64 gives 255.
  std::array<uint32_t, 65> t{};
  for (uint32_t level = 0; level <= 64; ++level) t[level] = ((level * 255) >> 6) << 24;
  return t;
}();

// The first code point of a UTF-8 text; 0 (a blank) when the text is empty or
// starts with an ill-formed sequence.
char32_t FirstCodePoint(const std::string& text) {
  if (text.empty()) return 0;
  const base::Utf8Step step = base::decode_utf8(text, 0);
  // The decoder's replacement character can also be a real U+FFFD in the text. Only the three
  // bytes that encode it tell the two apart, and a real one is drawn.
  if (step.code_point == base::kReplacementChar &&
      text.compare(0, 3, "\xEF\xBF\xBD") != 0) {
    return 0;
  }
  return step.code_point;
}

}  // namespace

GdiTextRenderer::GdiTextRenderer() : GdiTextRenderer(nullptr) {}

GdiTextRenderer::GdiTextRenderer(platform::GlyphSource* source, FailureSink sink)
    : m_source(source != nullptr ? source : &platform::default_glyph_source()),
      m_sink(std::move(sink)) {}

GdiTextRenderer::~GdiTextRenderer() = default;

void GdiTextRenderer::SetProcessFailureSink(FailureSink sink) { ProcessSink() = std::move(sink); }

// The renderer's own sink wins over the process's, and standard error is the last resort. The
// process sink is looked up at the moment of failure, so one installed later also serves renderers
// that already exist.
void GdiTextRenderer::Fail() {
  if (m_sink) {
    m_sink(kFontFailed);
  } else if (ProcessSink()) {
    ProcessSink()(kFontFailed);
  } else {
    std::fprintf(stderr, "vuma: %s\n", kFontFailed);
  }
}

std::unique_ptr<platform::GlyphFont> GdiTextRenderer::MakeFont(int height, int weight) {
  // A font of no height has nothing to draw; it is not a failure to report.
  if (height <= 0) return nullptr;
  platform::FontRequest request;
  request.face = m_face_name.str();
  request.cell_height = height;
  request.weight = weight;
  request.escapement = m_escapement;
  // A height over the limit never reaches the source, but it is reported like a face that would
  // not open.
  std::unique_ptr<platform::GlyphFont> font =
      height <= platform::kMaxGlyphCellHeight ? m_source->open(request) : nullptr;
  if (font == nullptr) Fail();
  return font;
}

void GdiTextRenderer::SetFont(const CStringUTF8& face, int cell_width, int cell_height,
                              int escapement) {
  // MakeFont reads the face and escapement from the members, so they are stored before it runs. A
  // cell height of 24 gives fonts of 24 and 22; a height of 2 leaves the second font null without
  // a report.
  m_normal.reset();
  m_second.reset();
  m_cell_width = cell_width;
  m_cell_height = cell_height;
  m_escapement = escapement;
  m_face_name = face;
  m_normal = MakeFont(cell_height, 400);
  m_second = MakeFont(cell_height - 2, 700);
}

ILayer* GdiTextRenderer::GetWorkLayer() {
  // A 140 x 20 cell needs 144 x 128: the margin is added on both sides, then the minimum applies.
  const int need_w = std::max(kMinWorkSide, m_cell_width + 2 * kWorkMargin);
  const int need_h = std::max(kMinWorkSide, m_cell_height + 2 * kWorkMargin);
  if (m_work != nullptr && m_work->GetBits() != nullptr && m_work->GetWidth() >= need_w &&
      m_work->GetHeight() >= need_h) {
    return m_work;
  }
  // An own layer that is large enough is reused. Otherwise it is replaced, which ends the life of
  // a pointer returned earlier.
  if (m_own_work == nullptr || m_own_work->GetWidth() < need_w ||
      m_own_work->GetHeight() < need_h) {
    auto layer = std::make_unique<CDIBDC>();
    layer->Create(need_w, need_h, 0);
    m_own_work = std::move(layer);
  }
  return m_own_work.get();
}

const platform::TextMetrics* GdiTextRenderer::GetTextMetrics(int flags) const {
  const platform::GlyphFont* font = (flags & kTextSecondFont) != 0 ? m_second.get() : m_normal.get();
  // The pointer leads into the font, so the next SetFont makes it invalid.
  return font != nullptr ? &font->metrics() : nullptr;
}

std::optional<GlyphMetrics> GdiTextRenderer::GetGlyphMetrics(char32_t code_point, int flags) {
  platform::GlyphFont* font = (flags & kTextSecondFont) != 0 ? m_second.get() : m_normal.get();
  if (font == nullptr) return std::nullopt;
  const platform::GlyphMask& mask = font->glyph(code_point);
  // The measures are copied because the mask belongs to the font and lasts only until its next
  // glyph.
  return GlyphMetrics{mask.origin_x,    mask.origin_y,  mask.black_box_x,
                      mask.black_box_y, mask.advance_x, mask.advance_y};
}

bool GdiTextRenderer::PlaceGlyph(platform::GlyphFont* font, char32_t code_point,
                                 PlacedGlyph& out) {
  if (font == nullptr) return false;
  const platform::GlyphMask& mask = font->glyph(code_point);
  if (!mask.has_image()) return false;
  const platform::TextMetrics& metrics = font->metrics();
  out.mask = &mask;
  if (m_escapement == 0) {
    out.left = mask.origin_x;
    // The origin is measured up from the baseline and the cell down from its top: ascent 20 with
    // origin_y 15 puts the mask at row 5.
    out.top = metrics.ascent - mask.origin_y;
  } else if (m_escapement < 0) {
    // Centres the mask in the average character width: 24 wide with a 10-pixel mask gives 7. A
    // mask wider than that starts at 0 instead of going negative.
    out.left = std::max(0, (metrics.ave_char_width - mask.black_box_x) / 2);
    out.top = std::abs(mask.origin_y);
  } else {
    out.left = mask.origin_x + metrics.ascent;
    out.top = std::abs(mask.origin_y);
  }
  return true;
}

void GdiTextRenderer::WriteGlyph(const PlacedGlyph& glyph, uint32_t colour, ILayer& layer,
                                 int cell_x, int cell_y, int clip_x0, int clip_y0, int clip_x1,
                                 int clip_y1) {
  // Only the visible part of the cell is ever written, so a glyph rising above
  // the ascent or hanging past the cell never writes outside the layer.
  const platform::GlyphMask& mask = *glyph.mask;
  // The cell origin can be negative when the cell was cut, and the sum is 64-bit so that far
  // positions cannot wrap.
  const int64_t left = int64_t{cell_x} + glyph.left;
  const int64_t top = int64_t{cell_y} + glyph.top;
  const int x0 = static_cast<int>(std::max<int64_t>({left, clip_x0, 0}));
  const int y0 = static_cast<int>(std::max<int64_t>({top, clip_y0, 0}));
  const int x1 = static_cast<int>(
      std::min<int64_t>({left + mask.black_box_x, clip_x1, layer.GetWidth()}));
  const int y1 = static_cast<int>(
      std::min<int64_t>({top + mask.black_box_y, clip_y1, layer.GetHeight()}));
  if (x0 >= x1 || y0 >= y1 || layer.GetBits() == nullptr) return;
  std::array<uint32_t, 65> pixels;
  // The colour must arrive with its top byte clear, or it would mix into the alpha. DrawChar masks
  // it.
  for (size_t level = 0; level < pixels.size(); ++level) pixels[level] = kLevelAlpha[level] | colour;
  layer.Lock();
  uint8_t* row = layer.GetPixelPtr(x0, y0);
  const ptrdiff_t step = layer.GetRowStep();
  const size_t pitch = static_cast<size_t>(mask.black_box_x);
  // Skips the mask rows and columns that were clipped away. With left = -3 and x0 = 0, reading
  // starts at column 3.
  const uint8_t* levels = mask.levels.data() + static_cast<size_t>(y0 - top) * pitch +
                          static_cast<size_t>(x0 - left);
  for (int y = y0; y < y1; ++y, row += step, levels += pitch) {
    uint8_t* d = row;
    for (int i = 0; i < x1 - x0; ++i, d += 4) {
      // Level 0 is what the cleared cell already holds.
      if (levels[i] == 0) continue;
      // Levels above 64 are held to 64 to stay inside the table.
      std::memcpy(d, &pixels[std::min<uint8_t>(levels[i], 64)], 4);
    }
  }
  layer.Unlock();
  layer.MarkModified();
}

void GdiTextRenderer::RenderGlyph(platform::GlyphFont* font, char32_t code_point, uint32_t colour,
                                  ILayer& work) {
  // The whole cell becomes the colour with alpha 0, so nothing of an earlier
  // glyph shows through.
  work.FillColor(0, 0, m_cell_width, m_cell_height, colour, 1);
  PlacedGlyph glyph;
  // The cell is already cleared here, so a character without an image comes out blank.
  if (!PlaceGlyph(font, code_point, glyph)) return;
  WriteGlyph(glyph, colour, work, 0, 0, 0, 0, m_cell_width, m_cell_height);
}

void GdiTextRenderer::DrawText(const CStringUTF8& text, int x, int y, uint32_t colour,
                               uint32_t border_colour, ILayer* target, int flags) {
  DrawChar(FirstCodePoint(text.str()), x, y, colour, border_colour, target, flags);
}

void GdiTextRenderer::DrawChar(char32_t code_point, int x, int y, uint32_t colour,
                               uint32_t border_colour, ILayer* target, int flags) {
  if (target == nullptr || m_cell_width <= 0 || m_cell_height <= 0) return;
  colour &= 0xFFFFFFu;
  border_colour &= 0xFFFFFFu;
  int w = m_cell_width;
  int h = m_cell_height;
  int sx = 0;
  int sy = 0;
  if (x < 0) {
    // 64-bit: a far-off position must not overflow the width.
    const int64_t cut = -static_cast<int64_t>(x);
    if (cut >= w) return;
    // With x = -5 and a 24-pixel cell, 19 columns remain, read from source column 5 and drawn at
    // 0.
    w -= static_cast<int>(cut);
    sx = static_cast<int>(cut);
    x = 0;
  }
  if (y < 0) {
    const int64_t cut = -static_cast<int64_t>(y);
    if (cut >= h) return;
    h -= static_cast<int>(cut);
    sy = static_cast<int>(cut);
    y = 0;
  }
  ILayer* work = GetWorkLayer();
  if (work == nullptr || work->GetBits() == nullptr) return;
  platform::GlyphFont* font = (flags & kTextSecondFont) != 0 ? m_second.get() : m_normal.get();
  const bool blend = (flags & kTextBlend) != 0;
  auto put = [&](int px, int py) {
    if (blend) {
      target->BlendAlpha(px, py, w, h, work, sx, sy);
    } else {
      target->Copy(px, py, w, h, work, sx, sy, 1);
    }
  };
  if ((flags & kTextBorder) == 0) {
    if (!blend) {
      // Replacing the cell: the cleared cell and the glyph go straight into
      // the target, the pixels a render into the work layer and a whole copy
      // would give, without the round trip.
      target->FillColor(x, y, w, h, colour, 1);
      PlacedGlyph glyph;
      if (PlaceGlyph(font, code_point, glyph)) {
        // x - sx is where the uncut cell would start, -5 in a cell cut by 5, so the glyph keeps
        // its place while the clip rectangle holds it to the visible part.
        WriteGlyph(glyph, colour, *target, x - sx, y - sy, x, y,
                   static_cast<int>(std::min<int64_t>(int64_t{x} + w, INT32_MAX)),
                   static_cast<int>(std::min<int64_t>(int64_t{y} + h, INT32_MAX)));
      }
      return;
    }
    RenderGlyph(font, code_point, colour, *work);
    put(x, y);
    return;
  }
  // The work layer holds the border glyph for all nine placements, so the text colour may be
  // rendered only after the ring is done.
  RenderGlyph(font, code_point, border_colour, *work);
  put(x, y);
  // Positions past INT_MAX - 2 are off every target anyway.
  if (x > INT32_MAX - 2 || y > INT32_MAX - 2) return;
  static constexpr int kRing[8][2] = {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {1, 1}};
  // The ring cells overlap one another, so they are composited: a replacing copy would wipe the
  // strokes already placed with its transparent pixels.
  for (const auto& d : kRing) target->Composite(x + d[0], y + d[1], w, h, work, sx, sy);
  RenderGlyph(font, code_point, colour, *work);
  // One pixel less each way ends the text at the cell's own right and bottom edge. A 24-pixel cell
  // at x = 10 draws text in columns 11 to 33, while the border reaches 35.
  target->BlendAlpha(x + 1, y + 1, w - 1, h - 1, work, sx, sy);
}

// The sink is stored for the whole process and replaces any earlier one; renderers made with their
// own sink do not use it.
void StartGlyphText(const std::string& game_folder, GdiTextRenderer::FailureSink sink) {
  platform::add_game_fonts(game_folder);
  GdiTextRenderer::SetProcessFailureSink(std::move(sink));
}

}  // namespace render
