#pragma once
// GdiTextRenderer: draws text one character at a time into pixel layers. It
// holds two fonts made from one face name (the normal font at the cell height,
// weight 400, and the second font at the cell height less 2, weight 700, both
// with one escapement), a work layer into which a glyph is rendered as an alpha
// mask in the text colour, and the cell size. Text areas and input fields own
// their renderers and lay the text out themselves.
//
// What a caller may rely on for DrawText at (x, y) with a cell of w x h:
// - Without a border, exactly the cell rectangle of the target changes (less
//   what lies outside the target), with transparent pixels (alpha 0 in the
//   text colour) where no glyph covers it; a character without a glyph image
//   leaves the cell transparent (with flag 4 the target keeps its pixels).
// - With a border (flag 2) the glyph is drawn in the border colour at the nine
//   positions of the 3 x 3 square from (x, y) and in the text colour one pixel
//   right of and below (x, y), so the call changes up to 2 pixels beyond the
//   cell at the right and the bottom: w + 2 by h + 2 pixels from (x, y).
// - A negative x or y cuts the cell at the left or top edge; every draw is
//   also cut at the target's right and bottom edges, so no call writes outside
//   the target whatever the position and cell.
// - The work layer is at least the cell plus 2 pixels on each side and at
//   least 128 x 128; a work layer set by the owner that is smaller is left
//   alone and the renderer uses one of its own. The whole cell is cleared
//   before each glyph, and a glyph is cut to the cell, so a glyph that rises
//   above the ascent or a cell larger than 128 never reads or writes outside
//   the work layer.
//
// A cell height above 1024, or a face that cannot be opened at all, fails as a
// font that cannot be made: "Failed to create font." goes to the failure sink
// and that font draws blank cells. A cell width or height of 0 or less draws
// nothing.
//
// Ownership: fonts and the renderer's own work layer are owned; a work layer
// set by the owner and the glyph source are borrowed and must outlive the
// renderer. Threading: main thread only; each owner has its own renderer.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/string_utf8.h"
#include "platform/glyphs.h"
#include "render/layer.h"

namespace render {

// DrawText flags.
inline constexpr int kTextSecondFont = 1;  // the second (bold, smaller) font
inline constexpr int kTextBorder = 2;      // a one-pixel border in the border colour
inline constexpr int kTextBlend = 4;       // blend over the target instead of replacing the cell

// A glyph's measures as the layouts use them.
struct GlyphMetrics {
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  int32_t black_box_x = 0;
  int32_t black_box_y = 0;
  int32_t advance_x = 0;
  int32_t advance_y = 0;
};

class GdiTextRenderer {
 public:
  // Receives "Failed to create font." (UTF-8).
  using FailureSink = std::function<void(std::string_view message)>;

  // The process's glyph source and failure sink.
  GdiTextRenderer();
  // `source` borrowed (null: the process's); `sink` empty: the process's.
  explicit GdiTextRenderer(platform::GlyphSource* source, FailureSink sink = {});
  ~GdiTextRenderer();
  GdiTextRenderer(const GdiTextRenderer&) = delete;
  GdiTextRenderer& operator=(const GdiTextRenderer&) = delete;

  // The owner's work layer (borrowed; null: the renderer's own).
  void SetWorkLayer(ILayer* layer) { m_work = layer; }
  // The layer glyphs are rendered into for the current cell.
  ILayer* GetWorkLayer();

  // Makes both fonts again from `face` (UTF-8) and keeps the cell size; a
  // non-zero escapement (tenths of a degree) selects vertical placement.
  void SetFont(const CStringUTF8& face, int cell_width, int cell_height, int escapement);

  // Draws the first character of `text` at (x, y) of `target` in `colour`
  // (0xRRGGBB, the top byte ignored). An empty or ill-formed text draws a
  // blank cell.
  void DrawText(const CStringUTF8& text, int x, int y, uint32_t colour, uint32_t border_colour,
                ILayer* target, int flags);
  // The same for one code point; 0, surrogates and values above U+10FFFF draw
  // a blank cell.
  void DrawChar(char32_t code_point, int x, int y, uint32_t colour, uint32_t border_colour,
                ILayer* target, int flags);

  // The metrics of the normal font (flags without kTextSecondFont) or the
  // second one; null while that font is not made.
  const platform::TextMetrics* GetTextMetrics(int flags) const;
  // A glyph's measures in that font; nothing while the font is not made.
  std::optional<GlyphMetrics> GetGlyphMetrics(char32_t code_point, int flags);

  int GetCellWidth() const { return m_cell_width; }
  int GetCellHeight() const { return m_cell_height; }
  int GetEscapement() const { return m_escapement; }
  const CStringUTF8& GetFaceName() const { return m_face_name; }

  // Where "Failed to create font." goes for renderers made without a sink
  // (the engine shows it in a message box); empty: standard error.
  static void SetProcessFailureSink(FailureSink sink);

 private:
  std::unique_ptr<platform::GlyphFont> MakeFont(int height, int weight);
  struct PlacedGlyph {
    const platform::GlyphMask* mask = nullptr;  // borrowed from the font until its next glyph
    int left = 0;  // the mask's top-left in the cell
    int top = 0;
  };
  bool PlaceGlyph(platform::GlyphFont* font, char32_t code_point, PlacedGlyph& out);
  // Writes the mask's covered pixels with the cell's top-left at (cell_x,
  // cell_y) of `layer`, inside the clip rectangle and the layer only.
  static void WriteGlyph(const PlacedGlyph& glyph, uint32_t colour, ILayer& layer, int cell_x,
                         int cell_y, int clip_x0, int clip_y0, int clip_x1, int clip_y1);
  void RenderGlyph(platform::GlyphFont* font, char32_t code_point, uint32_t colour, ILayer& work);
  void Fail();

  platform::GlyphSource* m_source;
  FailureSink m_sink;
  ILayer* m_work = nullptr;
  std::unique_ptr<ILayer> m_own_work;
  std::unique_ptr<platform::GlyphFont> m_normal;
  std::unique_ptr<platform::GlyphFont> m_second;
  int32_t m_cell_width = 0;
  int32_t m_cell_height = 0;
  int32_t m_escapement = 0;
  CStringUTF8 m_face_name;
};

// Start of the engine's text: the game folder's "fonts" faces join the glyph
// source, and font failures go to `sink`.
void StartGlyphText(const std::string& game_folder, GdiTextRenderer::FailureSink sink);

}  // namespace render
