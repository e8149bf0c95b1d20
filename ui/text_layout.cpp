/*
 * Breaks text into lines of fixed cells, renders its glyphs into an off-screen layer, and copies
 * the cells of a shown part of it into a picture. Text is first decoded into a list of code points
 * with a wide flag. Measure turns that list into lines counted in half-cell units, and Render and
 * RevealWalk use those counts to take the same characters line by line, so the three must count
 * characters, line breaks and ruby alike or glyphs and revealed cells drift apart. Reveal reads
 * the metrics left by the last measurement, so Layout has to run first. Horizontal and vertical
 * writing share one break check with the roles of x and y swapped.
 */
#include "ui/text_layout.h"

#include <algorithm>
#include <array>

#include "core/base/east_asian_width.h"
#include "core/base/unicode_utf8.h"
#include "platform/glyphs.h"
#include "render/gdi_text_renderer.h"
#include "render/layer.h"

namespace ui {
namespace {

using render::ILayer;
using render::SpriteRect;

// Closing marks that may stand in the reserved cell at a line end.
constexpr std::array<char32_t, 16> kLineEndHanging = [] {
  std::array<char32_t, 16> t = {U'\uFF09', U'\u3015', U'\uFF3D', U'\uFF5D', U'\u3009', U'\u300B',
                                U'\u300D', U'\u300F', U'\u3011', U'\u3002', U'\u3001', U'\u30FB',
                                U'\uFF1F', U'\uFF01', U'\u201D', U'\u2019'};
  // Sorted at compile time because InTable does a binary search, so marks can be listed in any
  // order. The array size must match the list: a spare element would be zero and make U+0000 count
  // as a mark.
  std::sort(t.begin(), t.end());
  return t;
}();

// Opening marks that, first on a line, move into the cell before its start.
constexpr std::array<char32_t, 10> kLineStartHanging = [] {
  std::array<char32_t, 10> t = {U'\uFF08', U'\u3014', U'\uFF3B', U'\uFF5B', U'\u3008',
                                U'\u300A', U'\u300C', U'\u300E', U'\u3010', U'\u30FB'};
  std::sort(t.begin(), t.end());
  return t;
}();

// Drawn turned 90 degrees clockwise in vertical writing: the nine closing and
// nine opening brackets, the long vowel mark, the ellipsis, the wave dash, the
// full-width hyphen-minus and the horizontal bar.
constexpr std::array<char32_t, 23> kVerticalRotated = [] {
  std::array<char32_t, 23> t = {U'\uFF09', U'\u3015', U'\uFF3D', U'\uFF5D', U'\u3009', U'\u300B',
                                U'\u300D', U'\u300F', U'\u3011', U'\uFF08', U'\u3014', U'\uFF3B',
                                U'\uFF5B', U'\u3008', U'\u300A', U'\u300C', U'\u300E', U'\u3010',
                                U'\u30FC', U'\u2026', U'\uFF5E', U'\uFF0D', U'\u2015'};
  std::sort(t.begin(), t.end());
  return t;
}();

// Drawn upright in the upper right of their cell in vertical writing.
constexpr std::array<char32_t, 3> kVerticalShifted = {U'\u3001', U'\u3002', U'\uFF0E'};

template <size_t N>
bool InTable(const std::array<char32_t, N>& table, char32_t c) {
  // Needs an ascending table. The three tables built by a lambda sort themselves; kVerticalShifted
  // does not, so its literals must be kept in code point order.
  return std::binary_search(table.begin(), table.end(), c);
}

// Far-off positions stay far off: every copy is clipped to its layers.
int ToLayerCoord(int64_t v) {
  // Positions are computed in 64 bits. Clamping to 2^30 keeps the cast to int exact and leaves
  // room to add a glyph's width without overflowing.
  constexpr int64_t kLimit = int64_t{1} << 30;
  return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

// The lower bound matters as much as the cap: cell sizes become the divisors in Measure, so zero
// must not get through.
bool ValidCell(int32_t v) { return v > 0 && v <= kMaxTextCell; }

// The check on one axis: `along` is the pen's coordinate along the line,
// `across` the other one; `end` the line's end, `start` its start. A wrap
// moves `across` by `wrap_step` and `along` back to the start.
bool LineBreakCheck(char32_t c, int64_t& along, int64_t& across, int64_t start, int64_t end,
                    int64_t wrap_step, int64_t start_step, bool end_hang_barred,
                    bool start_hang_on) {
  // Returns true when the mark hangs at either end. With start 0, end 216 and a step of 24, a
  // closing mark at 216 keeps its place and returns true; the caller passes that back as the bar,
  // so a second closing mark at 240 wraps to 0.
  bool wrapped = false;
  if (along >= end) {
    if (!end_hang_barred && IsLineEndHangingMark(c)) {
      // The mark stays on its line, past the end however far it is: it counts
      // as hung so that the next mark is barred and wraps.
      return true;
    }
    across += wrap_step;
    along = start;
    wrapped = true;
  }
  // An opening mark moved to start - start_step brings the pen back to exactly start once it is
  // drawn. The bar then keeps a second opening mark from moving onto the first; a character that
  // has just wrapped is exempt, since it is the first on its new line.
  if (start_hang_on && along == start && (wrapped || !end_hang_barred) &&
      IsLineStartHangingMark(c)) {
    along = start - start_step;
    return true;
  }
  return false;
}

// Copies the rectangle (x, y, w, h) from `from` to the same place of `to`,
// clipped to `clip`.
void CopyClipped(ILayer& to, ILayer& from, int64_t x, int64_t y, int64_t w, int64_t h,
                 const SpriteRect& clip) {
  // Intersects in 64 bits first, so the casts below only see values inside the clip rectangle. An
  // empty intersection copies nothing.
  const int64_t x0 = std::max<int64_t>(x, clip.left);
  const int64_t y0 = std::max<int64_t>(y, clip.top);
  const int64_t x1 = std::min<int64_t>(x + w, clip.right);
  const int64_t y1 = std::min<int64_t>(y + h, clip.bottom);
  if (x0 >= x1 || y0 >= y1) return;
  to.Copy(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
          static_cast<int>(y1 - y0), &from, static_cast<int>(x0), static_cast<int>(y0), 1);
}

// Adjacent or overlapping cells of one line merged into one copy: the copies
// replace pixels with the text layer's own, so the union gives the same picture.
class CellSpan {
 public:
  CellSpan(ILayer& from, ILayer& to, const SpriteRect& clip, bool vertical)
      : m_from(from), m_to(to), m_clip(clip), m_vertical(vertical) {}
  // Copies the last pending span. Both layers are held by reference and must outlive this object.
  ~CellSpan() { Flush(); }
  void Add(int64_t x, int64_t y, int64_t w, int64_t h) {
    const int64_t a0 = m_vertical ? y : x;
    const int64_t a1 = a0 + (m_vertical ? h : w);
    const int64_t across = m_vertical ? x : y;
    // Touching counts as overlapping: cells 0-24, 24-48 and 48-72 at the same height become one
    // copy of 0-72. A gap or another line starts a new span. Thickness is not compared, so the
    // cells of one line must share it.
    if (m_open && across == m_across && a0 <= m_a1 && a1 >= m_a0) {
      m_a0 = std::min(m_a0, a0);
      m_a1 = std::max(m_a1, a1);
      return;
    }
    Flush();
    m_open = true;
    m_a0 = a0;
    m_a1 = a1;
    m_across = across;
    m_thickness = m_vertical ? w : h;
  }
  void Flush() {
    if (!m_open) return;
    // Closing the span first makes a repeated Flush do nothing, so the destructor is harmless
    // after the flush at a line's end.
    m_open = false;
    if (m_vertical) {
      CopyClipped(m_to, m_from, m_across, m_a0, m_thickness, m_a1 - m_a0, m_clip);
    } else {
      CopyClipped(m_to, m_from, m_a0, m_across, m_a1 - m_a0, m_thickness, m_clip);
    }
  }

 private:
  ILayer& m_from;
  ILayer& m_to;
  SpriteRect m_clip;
  bool m_vertical;
  bool m_open = false;
  int64_t m_a0 = 0;
  int64_t m_a1 = 0;
  int64_t m_across = 0;
  int64_t m_thickness = 0;
};

// Passes over the rest of a line's measured characters from index i, so the
// next line's walk starts with its own.
void SkipRestOfLine(const LayoutText& text, size_t& i, int64_t counter, int64_t units,
                    bool& in_ruby, bool vertical) {
  // Must count as Measure does: 1 for a line break, 2 for a wide or vertical character, 1 for a
  // narrow one, 0 for ruby. The index and the ruby state belong to the caller, because a ruby run
  // may continue past the line.
  while (counter < units && i < text.size()) {
    const LayoutChar& ch = text[i++];
    if (in_ruby || ch.code_point == kRubyMarker) {
      if (ch.code_point == kRubyMarker) in_ruby = !in_ruby;
    } else if (ch.code_point == kLineBreak) {
      counter += 1;
    } else {
      counter += vertical || ch.wide ? 2 : 1;
    }
  }
}

}  // namespace

void AppendLayoutText(LayoutText& text, std::string_view utf8) {
  size_t p = 0;
  while (p < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[p]);
    // ASCII bytes are stored directly as narrow characters, without the decoder or the width
    // lookup.
    if (byte < 0x80) {
      text.push_back({byte, false});
      ++p;
      continue;
    }
    // The step comes from the sequence length and not from the decoder, so the loop advances only
    // if that length is at least 1.
    const uint32_t length = base::utf8_char_length(utf8, p);
    const char32_t c = base::decode_utf8(utf8.substr(p, length), 0).code_point;
    text.push_back({c, base::is_wide_code_point(c)});
    p += length;
  }
}

LayoutText DecodeLayoutText(std::string_view utf8) {
  LayoutText text;
  // Only a first guess: 30 bytes of three-byte kana give 10 characters in 16 reserved places,
  // while 30 ASCII bytes make the list grow.
  text.reserve(utf8.size() / 2 + 1);
  AppendLayoutText(text, utf8);
  return text;
}

bool IsLineEndHangingMark(char32_t c) { return InTable(kLineEndHanging, c); }
bool IsLineStartHangingMark(char32_t c) { return InTable(kLineStartHanging, c); }
bool IsVerticalRotatedMark(char32_t c) { return InTable(kVerticalRotated, c); }
bool IsVerticalShiftedMark(char32_t c) { return InTable(kVerticalShifted, c); }

bool ApplyLineBreakRulesHorizontal(char32_t c, int32_t column, int32_t line, const SpriteRect& rect,
                                   TextPen& pen, bool end_hang_barred, bool start_hang_on) {
  // Along the line is x and across is y: a wrap moves down by `line`, and an opening mark moves
  // left by `column`.
  return LineBreakCheck(c, pen.x, pen.y, rect.left, rect.right, line, column, end_hang_barred,
                        start_hang_on);
}

bool ApplyLineBreakRulesVertical(char32_t c, int32_t column, int32_t line, const SpriteRect& rect,
                                 TextPen& pen, bool end_hang_barred, bool start_hang_on) {
  // Along the line is y and across is x. The wrap step is negative because vertical lines run from
  // right to left, and an opening mark moves up by `line`.
  return LineBreakCheck(c, pen.y, pen.x, rect.top, rect.bottom, -int64_t{column}, line,
                        end_hang_barred, start_hang_on);
}

// Checked before measuring and before either layout, so the pitches derived from the cells are at
// least 1.
bool TextLayout::CellsUsable() const {
  return ValidCell(settings.cell_width) && ValidCell(settings.cell_height);
}

// Values outside 0 to 8 fall back to 0. LineOriginFor splits the result into a row (value / 3) and
// a column (value % 3).
int32_t TextLayout::EffectiveLayout() const {
  return settings.layout >= 0 && settings.layout <= 8 ? settings.layout : 0;
}

// The side of a square that fits the largest glyph box: at least 128, otherwise the largest
// renderer cell plus 2 pixels for the border. A 150-pixel cell gives 152 if the glyph cap allows
// it.
int32_t TextLayout::WorkAreaSide() const {
  int32_t side = 128;
  for (const render::GdiTextRenderer* r :
       {renderers.main, renderers.vertical_main, renderers.ruby, renderers.vertical_ruby}) {
    if (r == nullptr) continue;
    // A font above the glyph cap is never made and draws nothing: the area
    // stays within the cap whatever size was asked for.
    side = std::max({side, std::min(r->GetCellWidth(), platform::kMaxGlyphCellHeight) + 2,
                     std::min(r->GetCellHeight(), platform::kMaxGlyphCellHeight) + 2});
  }
  return side;
}

void TextLayout::Measure(const LayoutText& text) {
  TextLayoutMetrics& m = metrics;
  // Cleared before the check, so unusable cells leave no lines and a later reveal copies nothing.
  // The other metrics keep their previous values.
  m.lines.clear();
  if (!CellsUsable()) return;
  const bool vertical = settings.vertical;
  const int32_t bound =
      settings.line_bound >= 0 && settings.line_bound <= 2 ? settings.line_bound : 0;
  m.cell_width = settings.cell_width;
  m.cell_height = settings.cell_height;
  m.ruby_cell_width = settings.ruby ? m.cell_width / 2 : 0;
  m.ruby_cell_height = settings.ruby ? m.cell_height / 2 : 0;
  // Ruby widens the line's step only across the writing direction. With 24-pixel cells and ruby,
  // horizontal lines are 36 apart with characters 24 apart; vertical lines are 36 apart with
  // characters 24 down.
  m.column_pitch = vertical ? m.cell_width + m.ruby_cell_width : m.cell_width;
  m.line_pitch = vertical ? m.cell_height : m.cell_height + m.ruby_cell_height;
  const int32_t w = std::max(0, settings.width);
  const int32_t h = std::max(0, settings.height);
  // Trimmed to whole cells along the line only: a width of 250 with a pitch of 24 gives 240. The
  // other direction keeps its full size.
  m.area = vertical ? SpriteRect{0, 0, w, h - h % m.line_pitch}
                    : SpriteRect{0, 0, w - w % m.column_pitch, h};
  m.text = m.area;
  // Reserves the last cell for closing marks, so 240 becomes 216 and a mark may stand at 216-240.
  // Setting 2 also reserves the first cell for opening marks. The reserved cells stay inside
  // `area`, which is what the reveal clips to.
  if (bound >= 1) {
    if (vertical) {
      m.text.bottom -= m.line_pitch;
    } else {
      m.text.right -= m.column_pitch;
    }
  }
  if (bound == 2) {
    if (vertical) {
      m.text.top += m.line_pitch;
    } else {
      m.text.left += m.column_pitch;
    }
  }

  TextPen pen;
  pen.y = m.text.top;
  pen.x = vertical ? int64_t{m.text.right} - m.text.left - m.column_pitch : m.text.left;
  // There is at least one line, even for an empty text, so lines.back() below is valid.
  m.lines.emplace_back();
  bool hung = false;
  bool in_ruby = false;
  for (const LayoutChar& ch : text) {
    const char32_t c = ch.code_point;
    if (in_ruby || c == kRubyMarker) {
      // Ruby takes no room in the line.
      if (c == kRubyMarker) in_ruby = !in_ruby;
      continue;
    }
    if (c == kLineBreak) {
      // The break counts one unit on the line it ends, so the later walks consume it there. It is
      // left out of width_units and does not disturb centring.
      m.lines.back().units += 1;
      m.lines.emplace_back();
      if (vertical) {
        pen.x -= m.column_pitch;
        pen.y = m.text.top;
      } else {
        pen.y += m.line_pitch;
        pen.x = m.text.left;
      }
      continue;
    }
    const TextPen before = pen;
    const bool barred = bound == 0 || hung;
    hung = vertical ? ApplyLineBreakRulesVertical(c, m.column_pitch, m.line_pitch, m.text, pen,
                                                  barred, bound == 2)
                    : ApplyLineBreakRulesHorizontal(c, m.column_pitch, m.line_pitch, m.text, pen,
                                                    barred, bound == 2);
    // Tested before a line is added, so a character that no longer fits opens no line and ends the
    // measurement; the text after it belongs to no line and is not drawn. With a bottom of 72 and
    // a pitch of 36, a line at 36 fits and one at 72 stops here.
    if (vertical ? pen.x < 0 : pen.y + m.line_pitch > m.text.bottom) break;
    // The check moves the pen across only when it wraps, so a changed cross coordinate is the sign
    // of a new line.
    if (vertical ? pen.x != before.x : pen.y != before.y) m.lines.emplace_back();
    TextLine& line = m.lines.back();
    // Units are half cells: 2 for a wide character, 1 for a narrow one. Vertical writing gives
    // narrow characters a full cell too.
    const int32_t units = vertical || ch.wide ? 2 : 1;
    line.units += units;
    line.width_units += units;
    if (vertical) {
      pen.y += m.line_pitch;
    } else {
      pen.x += ch.wide ? m.column_pitch : m.column_pitch / 2;
    }
  }

  // Centres the renderer's cell, plus the border, in the layout cell and never exceeds it. A
  // 24-pixel font with a border in a 32-pixel cell gives 26 pixels from 3 to 29.
  auto box = [](int32_t cell_w, int32_t cell_h, const render::GdiTextRenderer* r, int32_t b) {
    const int32_t size1 = r != nullptr ? std::clamp(r->GetCellWidth(), 0, kMaxTextCell) : 0;
    const int32_t size2 = r != nullptr ? std::clamp(r->GetCellHeight(), 0, kMaxTextCell) : 0;
    const int32_t bw = std::max(0, std::min(cell_w, size1 + b));
    const int32_t bh = std::max(0, std::min(cell_h, size2 + b));
    const int32_t left = std::max(0, (cell_w - bw) / 2);
    const int32_t top = std::max(0, (cell_h - bh) / 2);
    return SpriteRect{left, top, left + bw, top + bh};
  };
  const int32_t b = (settings.style_flags & 2) != 0 ? 2 : 0;
  m.glyph_box = box(m.cell_width, m.cell_height, renderers.main, b);
  m.ruby_box = settings.ruby && renderers.ruby != nullptr
                   ? box(m.ruby_cell_width, m.ruby_cell_height, renderers.ruby, b)
                   : SpriteRect{};
}

TextPen TextLayout::LineOrigin(size_t k) const { return LineOriginFor(k, settings.vertical); }

TextPen TextLayout::LineOriginFor(size_t k, bool vertical) const {
  const TextLayoutMetrics& m = metrics;
  const auto n = static_cast<int64_t>(m.lines.size());
  // An index past the last line is allowed and counts as width 0: wrapped ruby may ask for a line
  // that was not measured.
  const int64_t u = k < m.lines.size() ? m.lines[k].width_units : 0;
  const auto kk = static_cast<int64_t>(k);
  const int32_t a = EffectiveLayout();
  const int32_t row = a / 3;
  const int32_t column = a % 3;
  const int64_t height = settings.height;
  const SpriteRect& t = m.text;
  TextPen pen;
  if (!vertical) {
    const int64_t width = m.area.right;
    // Half-cell units to pixels: 10 units at a pitch of 24 are 120 pixels, so a centred line in a
    // width of 240 starts at 60.
    const auto s =
        static_cast<int64_t>(static_cast<float>(u) * static_cast<float>(m.column_pitch) * 0.5f);
    pen.x = column == 0 ? t.left : column == 1 ? t.left + (width - s) / 2 : t.left + width - s;
    pen.y = row == 0   ? t.top + kk * m.line_pitch
            : row == 1 ? (height - n * m.line_pitch) / 2 + kk * m.line_pitch
                       : height - (n - kk) * m.line_pitch;
  } else {
    const auto s =
        static_cast<int64_t>(static_cast<float>(u) * static_cast<float>(m.line_pitch) * 0.5f);
    pen.x = row == 0   ? t.right - (kk + 1) * m.column_pitch
            : row == 1 ? t.left + (t.right - n * m.column_pitch - t.left) / 2 +
                             (n - kk - 1) * m.column_pitch
                       : t.left + (n - kk - 1) * m.column_pitch;
    pen.y = column == 0 ? t.top : column == 1 ? t.top + (height - s) / 2 : t.top + height - s;
  }
  return pen;
}

void TextLayout::Layout(const LayoutText& text, ILayer& target) {
  if (settings.vertical) {
    LayoutVertical(text, target);
  } else {
    LayoutHorizontal(text, target);
  }
}

void TextLayout::LayoutHorizontal(const LayoutText& text, ILayer& target) {
  if (!CellsUsable()) return;
  // The direction is stored, not just used once: Measure, LineOrigin and a later Reveal read it.
  // With unusable cells the return above leaves the setting, the metrics and the target untouched.
  settings.vertical = false;
  Render(text, target);
}

void TextLayout::LayoutVertical(const LayoutText& text, ILayer& target) {
  if (!CellsUsable()) return;
  settings.vertical = true;
  Render(text, target);
}

void TextLayout::RenderGlyph(render::GdiTextRenderer* renderer, char32_t c, int x, int y,
                             const SpriteRect& box, int64_t dx, int64_t dy, ILayer& target) {
  const int32_t bw = box.width();
  const int32_t bh = box.height();
  // Without a work area, or with an empty glyph box, the target is left as it is.
  if (work == nullptr || bw <= 0 || bh <= 0) return;
  const int flags = settings.style_flags & 3;
  // The renderer replaces its whole cell when it draws at (0, 0) without a
  // border; only what it leaves untouched needs the clear.
  const bool covered = renderer != nullptr && x == 0 && y == 0 && (flags & 2) == 0 &&
                       renderer->GetCellWidth() >= bw && renderer->GetCellHeight() >= bh;
  // The mask drops the top byte of the border colour and keeps its colour bits.
  if (!covered) work->FillColor(0, 0, bw, bh, settings.border_colour & 0xFFFFFFu, 1);
  if (renderer != nullptr) {
    renderer->DrawChar(c, x, y, settings.front_colour, settings.border_colour, work, flags);
  }
  // Only the box is copied, so parts of a glyph drawn beyond it in the work area do not reach the
  // target.
  target.Copy(ToLayerCoord(dx), ToLayerCoord(dy), bw, bh, work, 0, 0, 1);
}

bool TextLayout::LineStartShift(char32_t c, TextPen& pen, bool& previous_hung,
                                bool vertical) const {
  const TextLayoutMetrics& m = metrics;
  // The check runs on a copy, because it may also wrap, and wrapping was already settled by
  // Measure. `previous_hung` carries the result to the next call: after a moved mark the pen is
  // back at the line's start, and the following character is tested there as well.
  TextPen moved = pen;
  const bool hung = vertical ? ApplyLineBreakRulesVertical(c, m.column_pitch, m.line_pitch, m.text,
                                                           moved, previous_hung, true)
                             : ApplyLineBreakRulesHorizontal(c, m.column_pitch, m.line_pitch,
                                                             m.text, moved, previous_hung, true);
  previous_hung = hung;
  // Only the move into the cell before the start is taken: the line itself
  // is the measured one.
  if (hung && (vertical ? moved.x == pen.x : moved.y == pen.y)) pen = moved;
  return hung;
}

void TextLayout::Render(const LayoutText& text, ILayer& target) {
  // Cleared before measuring, so a text without drawable lines leaves an empty layer and no
  // remains of the previous one.
  target.FillColor(0, 0, target.GetWidth(), target.GetHeight(), 0, 1);
  Measure(text);
  const TextLayoutMetrics& m = metrics;
  const bool vertical = settings.vertical;
  const bool start_hang = settings.line_bound == 2;
  const int32_t cw = m.cell_width;
  const int32_t ch = m.cell_height;
  const int32_t rcw = m.ruby_cell_width;
  const int32_t rch = m.ruby_cell_height;
  const bool ruby_fonts = renderers.ruby != nullptr && settings.ruby;
  // One index runs through the whole text. Lines hold no character positions, only how many units
  // to take, so a wrong count on one line would shift the lines after it.
  size_t i = 0;
  bool in_ruby = false;
  bool start_hung = false;
  TextPen ruby_pen;
  size_t ruby_line = 0;
  for (size_t k = 0; k < m.lines.size() && i < text.size(); ++k) {
    TextPen pen = LineOrigin(k);
    int64_t counter = 0;
    const int64_t units = m.lines[k].units;
    while (counter < units && i < text.size()) {
      // Lines opened by line breaks are not checked against the area when measured, and centred or
      // end-aligned lines can start before 0. Their characters are skipped, not left, so that the
      // next line begins with its own.
      const bool outside = vertical ? pen.x < 0 || pen.x + m.column_pitch > m.text.right
                                    : pen.y < 0 || pen.y + m.line_pitch > m.text.bottom;
      if (outside) {
        SkipRestOfLine(text, i, counter, units, in_ruby, vertical);
        break;
      }
      const LayoutChar& cur = text[i++];
      const char32_t c = cur.code_point;
      if (in_ruby || c == kRubyMarker) {
        if (c == kRubyMarker) {
          in_ruby = !in_ruby;
          if (in_ruby) {
            // The ruby starts at the cell of the character that follows it. Horizontally it uses
            // the band at the top of the line; vertically it uses the column to the right of the
            // cell.
            ruby_pen = vertical ? TextPen{pen.x + cw, pen.y} : pen;
            ruby_line = k;
          }
          continue;
        }
        // Ruby is still consumed when it cannot be drawn. A line break inside it is ignored and
        // not counted, as in Measure.
        if (!ruby_fonts || c == kLineBreak) continue;
        render::GdiTextRenderer* r = renderers.ruby;
        int wx = 0;
        int wy = 0;
        if (vertical && IsVerticalRotatedMark(c)) {
          r = renderers.vertical_ruby;
        } else if (vertical && IsVerticalShiftedMark(c)) {
          wx = rcw / 2;
          wy = -(rch / 2);
        }
        const TextPen before = ruby_pen;
        if (vertical) {
          // A fixed probe character with hanging barred makes this a pure wrap test, the same for
          // each ruby character.
          ApplyLineBreakRulesVertical(kRubyProbe, rcw, rch, m.text, ruby_pen, true, false);
        } else {
          ApplyLineBreakRulesHorizontal(kRubyProbe, rcw, rch, m.text, ruby_pen, true, false);
        }
        if (vertical ? ruby_pen.x != before.x : ruby_pen.y != before.y) {
          ++ruby_line;
          // The check moved the pen by a ruby cell, 12 pixels for a 24-pixel cell, and to the
          // plain start of the text. The real line is a full pitch away and may be centred, so its
          // origin replaces the result.
          ruby_pen = LineOrigin(ruby_line);
          if (vertical) ruby_pen.x += cw;
        }
        const int64_t shift = vertical && !cur.wide ? rcw / 4 : 0;
        RenderGlyph(r, c, wx, wy, m.ruby_box, ruby_pen.x + m.ruby_box.left + shift,
                    ruby_pen.y + m.ruby_box.top, target);
        if (vertical) {
          ruby_pen.y += rch;
        } else {
          ruby_pen.x += cur.wide ? rcw : rcw / 2;
        }
        continue;
      }
      if (c == kLineBreak) {
        counter += 1;
        continue;
      }
      // True for the first character, and again for the one after a moved opening mark, because
      // drawing that mark brings the pen back to the start.
      if (start_hang && (vertical ? pen.y == m.text.top : pen.x == m.text.left)) {
        LineStartShift(c, pen, start_hung, vertical);
      }
      if (vertical) {
        render::GdiTextRenderer* r = renderers.main;
        int wx = 0;
        int wy = 0;
        if (IsVerticalRotatedMark(c)) {
          r = renderers.vertical_main;
        } else if (IsVerticalShiftedMark(c)) {
          // Draws the glyph off its usual place: in a 24-pixel cell at (12, -12), which carries a
          // mark from the lower left to the upper right.
          wx = cw / 2;
          wy = -(ch / 2);
        }
        // Centres a half-width glyph in the column: in a 24-pixel cell, 12 pixels of glyph move
        // right by 6.
        const int64_t shift = cur.wide ? 0 : cw / 4;
        RenderGlyph(r, c, wx, wy, m.glyph_box, pen.x + m.glyph_box.left + shift,
                    pen.y + m.glyph_box.top, target);
        pen.y += ch;
        counter += 2;
      } else {
        // Lowered by the ruby cell's height to leave the ruby band free above; that height is 0
        // without ruby.
        RenderGlyph(renderers.main, c, 0, 0, m.glyph_box, pen.x + m.glyph_box.left,
                    pen.y + rch + m.glyph_box.top, target);
        pen.x += cur.wide ? cw : cw / 2;
        counter += cur.wide ? 2 : 1;
      }
    }
  }
}

void TextLayout::Reveal(const LayoutText& shown, ILayer& text_layer, ILayer& target) const {
  if (settings.vertical) {
    RevealVertical(shown, text_layer, target);
  } else {
    RevealHorizontal(shown, text_layer, target);
  }
}

void TextLayout::RevealHorizontal(const LayoutText& shown, ILayer& text_layer,
                                  ILayer& target) const {
  // The direction is passed on and not read from the settings. The metrics must have been measured
  // for the same direction, since the pitches depend on it.
  RevealWalk(shown, text_layer, target, false);
}

void TextLayout::RevealVertical(const LayoutText& shown, ILayer& text_layer, ILayer& target) const {
  RevealWalk(shown, text_layer, target, true);
}

void TextLayout::RevealWalk(const LayoutText& shown, ILayer& text_layer, ILayer& target,
                            bool vertical) const {
  // The picture is rebuilt from empty on each call, so a shorter shown text removes the cells
  // copied before.
  target.FillColor(0, 0, target.GetWidth(), target.GetHeight(), 0, 1);
  const TextLayoutMetrics& m = metrics;
  const bool start_hang = settings.line_bound == 2;
  // Clipped to the whole area and not to the text rectangle, so marks hanging in the reserved
  // cells are shown too.
  CellSpan span(text_layer, target, m.area, vertical);
  size_t i = 0;
  bool in_ruby = false;
  bool start_hung = false;
  for (size_t k = 0; k < m.lines.size() && i < shown.size(); ++k) {
    // Origins and units come from the full text, so a centred line does not move while it is being
    // revealed. This works as long as the shown text is the beginning of the measured one: 5 shown
    // characters of 20 then take the first five cells.
    TextPen pen = LineOriginFor(k, vertical);
    int64_t counter = 0;
    const int64_t units = m.lines[k].units;
    while (counter < units && i < shown.size()) {
      const bool outside = vertical ? pen.x < 0 || pen.x + m.column_pitch > m.text.right
                                    : pen.y < 0 || pen.y + m.line_pitch > m.text.bottom;
      if (outside) {
        SkipRestOfLine(shown, i, counter, units, in_ruby, vertical);
        break;
      }
      const LayoutChar& cur = shown[i++];
      const char32_t c = cur.code_point;
      if (in_ruby || c == kRubyMarker) {
        // Ruby adds no cells of its own; it is read only to keep the index and the ruby state in
        // step.
        if (c == kRubyMarker) in_ruby = !in_ruby;
        continue;
      }
      if (c == kLineBreak) {
        counter += 1;
        continue;
      }
      // Must repeat the shift made in Render, or the cell of a moved opening mark would not be
      // copied.
      if (start_hang && (vertical ? pen.y == m.text.top : pen.x == m.text.left)) {
        LineStartShift(c, pen, start_hung, vertical);
      }
      // The cell holds the ruby band (or column) too, so the ruby shows with it.
      span.Add(pen.x, pen.y, m.column_pitch, m.line_pitch);
      if (vertical) {
        pen.y += m.cell_height;
        counter += 2;
      } else {
        pen.x += cur.wide ? m.cell_width : m.cell_width / 2;
        counter += cur.wide ? 2 : 1;
      }
    }
    span.Flush();
  }
}

}  // namespace ui
