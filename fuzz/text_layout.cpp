// A text area's layout on fake glyphs: the first 12 bytes choose the cells
// (0-300), the font sizes, the area, the layout (0-9), the line bound (0-3),
// ruby, vertical writing and the border; the rest is the text (line breaks,
// ruby markers, marks, ill-formed UTF-8). It is measured, rendered and
// revealed whole and in part; nothing may write outside a layer (ASan) and
// the walk is linear.
#include "ui/text_layout.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "render/dib.h"
#include "render/gdi_text_renderer.h"
#include "tests/ui/text_test_glyphs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  ui::test::FakeGlyphSource source;
  source.log_enabled = false;
  auto pick = [&](size_t i, int range) { return static_cast<int>(data[i]) * range / 255; };
  ui::TextLayoutSettings s;
  s.cell_width = pick(0, 300);
  s.cell_height = pick(1, 300);
  s.width = pick(2, 600);
  s.height = pick(3, 600);
  s.layout = data[4] % 10;
  s.line_bound = data[5] % 4;
  s.ruby = (data[6] & 1) != 0;
  s.vertical = (data[6] & 2) != 0;
  s.style_flags = (data[6] >> 2) & 3;
  s.front_colour = 0xFFFFFFFFu;
  const int font = pick(7, 300);
  const int ruby_font = pick(8, 150);
  render::GdiTextRenderer main(&source), vmain(&source), ruby(&source), vruby(&source);
  main.SetFont("f", font, font, 0);
  vmain.SetFont("f", font, font, -900);
  ui::TextLayout layout;
  layout.settings = s;
  layout.renderers.main = &main;
  layout.renderers.vertical_main = &vmain;
  if (s.ruby) {
    ruby.SetFont("f", ruby_font, ruby_font, 0);
    vruby.SetFont("f", ruby_font, ruby_font, -900);
    layout.renderers.ruby = &ruby;
    layout.renderers.vertical_ruby = &vruby;
  }
  render::CDIB work, text_layer, inner;
  work.Create(layout.WorkAreaSide(), layout.WorkAreaSide(), 0);
  layout.work = &work;
  text_layer.Create(s.width, s.height, 0);
  inner.Create(s.width, s.height, 0);
  const std::string_view text(reinterpret_cast<const char*>(data) + 12, size - 12);
  const ui::LayoutText decoded = ui::DecodeLayoutText(text);
  layout.Layout(decoded, text_layer);
  if (layout.CellsUsable() && layout.metrics.lines.empty()) abort();
  layout.Reveal(decoded, text_layer, inner);
  const size_t cut = data[9] * decoded.size() / 255;
  layout.Reveal(ui::LayoutText(decoded.begin(), decoded.begin() + static_cast<ptrdiff_t>(cut)),
                text_layer, inner);
  // The other writing direction over the same lines: only the walk changes.
  if (s.vertical) {
    layout.RevealHorizontal(decoded, text_layer, inner);
  } else {
    layout.RevealVertical(decoded, text_layer, inner);
  }
  return 0;
}
