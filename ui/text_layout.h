#pragma once
// The setting of Japanese text in character cells for the text areas: the
// measuring that breaks a text into lines (or columns, in vertical writing),
// the start point of each line for the nine alignments, the rendering of every
// glyph and ruby glyph into a text layer, the reveal that copies the cells of
// the shown characters into the picture, and the hanging-punctuation rules.
//
// A text is decoded once into LayoutChar (one per character as the engine's
// strings count them) and walked by index; no walk looks a character up by
// its number. Three characters are special: the line break (10) ends a line,
// the ruby marker (13) opens and closes a ruby run "\r ruby \r base", and
// everything else is set in a full cell (East Asian Width F, W, A) or half a
// cell.
//
// What a caller may rely on:
// - Every copy is clipped to its layers (and a reveal to the cell-aligned
//   area), so no text, cell size or rectangle writes outside a layer.
// - Measuring, rendering and the reveal pass over ruby runs alike, with or
//   without ruby fonts: without them the ruby is simply not drawn.
// - A line whose walk leaves it early (it lies above or below the area) skips
//   the rest of its measured characters, so the next line starts with its own.
// - A layout value outside 0 to 8 is taken as 0; cell sizes of 0 or less, or
//   above kMaxTextCell, lay nothing out.
// - Time is linear in the length of the text; positions are 64-bit inside.
//
// Ownership: the renderers, the work area and the targets are borrowed.
// Threading: main thread only.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/bit_array.h"
#include "render/sprite.h"

namespace render {
class GdiTextRenderer;
class ILayer;
}  // namespace render

namespace ui {

inline constexpr char32_t kLineBreak = 10;
inline constexpr char32_t kRubyMarker = 13;
// Stands in for every ruby character when a ruby run is tested for wrapping,
// so ruby characters never hang.
inline constexpr char32_t kRubyProbe = U'\u3042';
// Larger cells than the largest picture side lay nothing out.
inline constexpr int32_t kMaxTextCell = 16384;

struct LayoutChar {
  char32_t code_point = 0;
  bool wide = false;  // a full cell
};
using LayoutText = std::vector<LayoutChar>;

// One character per step of the engine's strings (the lead byte's length,
// cut at the end); an ill-formed step reads as U+FFFD, which is wide.
LayoutText DecodeLayoutText(std::string_view utf8);
void AppendLayoutText(LayoutText& text, std::string_view utf8);

// The mark tables.
bool IsLineEndHangingMark(char32_t c);
bool IsLineStartHangingMark(char32_t c);
bool IsVerticalRotatedMark(char32_t c);
bool IsVerticalShiftedMark(char32_t c);

struct TextPen {
  int64_t x = 0;
  int64_t y = 0;
  friend bool operator==(const TextPen&, const TextPen&) = default;
};

// The line-break checks. `rect` is the text rectangle, `column` and `line`
// the pitches. True when the character hung: a closing mark that stays on its
// line at or past the end (the pen stays), or an opening mark moved into the
// cell before the line start. A closing mark past the end counts as hung
// whatever its distance, so the next one is barred and wraps.
bool ApplyLineBreakRulesHorizontal(char32_t c, int32_t column, int32_t line,
                                   const render::SpriteRect& rect, TextPen& pen,
                                   bool end_hang_barred, bool start_hang_on);
bool ApplyLineBreakRulesVertical(char32_t c, int32_t column, int32_t line,
                                 const render::SpriteRect& rect, TextPen& pen, bool end_hang_barred,
                                 bool start_hang_on);

using base::ResizeBitArray;

struct TextLine {
  int32_t units = 0;        // width units plus 1 for the line break that ends it
  int32_t width_units = 0;  // half-width 1, full-width 2 (vertical: always 2)
  friend bool operator==(const TextLine&, const TextLine&) = default;
};

struct TextLayoutMetrics {
  render::SpriteRect text;  // where lines start and end
  render::SpriteRect area;  // the cell-aligned area, (0, 0, right, bottom)
  int32_t column_pitch = 0;
  int32_t line_pitch = 0;
  int32_t ruby_cell_width = 0;
  int32_t ruby_cell_height = 0;
  int32_t cell_width = 0;
  int32_t cell_height = 0;
  render::SpriteRect ruby_box;   // a ruby glyph inside its ruby cell
  render::SpriteRect glyph_box;  // a main glyph inside its cell
  std::vector<TextLine> lines;
};

struct TextLayoutSettings {
  int32_t layout = 0;      // 0..8: row = layout / 3, column = layout % 3
  int32_t line_bound = 0;  // 0, 1 or 2 cells reserved for hanging marks
  bool ruby = false;       // ruby cells are made (half the cell)
  bool vertical = false;
  int32_t cell_width = 0;
  int32_t cell_height = 0;
  int32_t width = 0;  // the widget's size
  int32_t height = 0;
  uint32_t front_colour = 0xFF000000u;
  uint32_t border_colour = 0xFF000000u;
  int32_t style_flags = 0;  // bit 0 bold, bit 1 border
};

// Borrowed. The ruby pair is null without ruby fonts.
struct TextRenderers {
  render::GdiTextRenderer* main = nullptr;
  render::GdiTextRenderer* vertical_main = nullptr;
  render::GdiTextRenderer* ruby = nullptr;
  render::GdiTextRenderer* vertical_ruby = nullptr;
};

class TextLayout {
 public:
  TextLayoutSettings settings;
  TextRenderers renderers;
  // Each glyph is rendered here and its box copied out: at least as large as
  // the largest glyph box (the font size plus 2).
  render::ILayer* work = nullptr;
  TextLayoutMetrics metrics;

  // Fills the metrics and the line list for `text` (nothing with unusable cells).
  void Measure(const LayoutText& text);
  // The start point of line (column) k of the last measure.
  TextPen LineOrigin(size_t k) const;
  // Measures `text` and renders it into `target` (cleared first); nothing at
  // all with unusable cells (the previous rendering and lines stay).
  void LayoutHorizontal(const LayoutText& text, render::ILayer& target);
  void LayoutVertical(const LayoutText& text, render::ILayer& target);
  void Layout(const LayoutText& text, render::ILayer& target);
  // Clears `target` and copies from `text_layer` the cells of the characters of
  // `shown`, walked along the lines of the last measure.
  void RevealHorizontal(const LayoutText& shown, render::ILayer& text_layer,
                        render::ILayer& target) const;
  void RevealVertical(const LayoutText& shown, render::ILayer& text_layer,
                      render::ILayer& target) const;
  void Reveal(const LayoutText& shown, render::ILayer& text_layer, render::ILayer& target) const;

  bool CellsUsable() const;
  int32_t EffectiveLayout() const;
  // The side of a work area that holds every glyph box of the renderers.
  int32_t WorkAreaSide() const;

 private:
  void Render(const LayoutText& text, render::ILayer& target);
  void RenderGlyph(render::GdiTextRenderer* renderer, char32_t c, int x, int y,
                   const render::SpriteRect& box, int64_t dx, int64_t dy, render::ILayer& target);
  bool LineStartShift(char32_t c, TextPen& pen, bool& previous_hung, bool vertical) const;
  TextPen LineOriginFor(size_t k, bool vertical) const;
  void RevealWalk(const LayoutText& shown, render::ILayer& text_layer, render::ILayer& target,
                  bool vertical) const;
};

}  // namespace ui
