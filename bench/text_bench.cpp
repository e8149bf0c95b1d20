// text_bench: a message page in a 1184 x 240 text area (cells 32 with ruby,
// line pitch 48, line bound 1: 36 cells to a line and the 37th reserved), five
// full lines of full-width text with ten ruby runs of two or three kana, on
// IPAGothic with the glyph cache warm.
//   text layout: SetText of the page, against the same glyphs and ruby glyphs
//     drawn by DrawText straight into a layer at the positions the layout gave;
//   text frame: one frame on the headless device at 1280 x 720 with the whole
//     page shown, against one copy of the text layer into a plain sprite and
//     the same frame.
// Medians of 200 runs, in microseconds. No arguments.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/base/unicode_utf8.h"
#include "platform/headless/headless_render_device.h"
#include "render/display_device.h"
#include "render/gdi_text_renderer.h"
#include "render/sprite_layer.h"
#include "ui/text_area.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 200;
constexpr int kCell = 32;
constexpr int kRubyCell = 16;
constexpr int kFont = 30;
constexpr int kRubyFont = 15;
constexpr int kLinePitch = 48;
constexpr int kPerLine = 36;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

constexpr char kPool[] =
    "日一人年大十二本中長出三時行見月分後前生五間上東四今金九入学高円子外八六下来気小七山話女北午"
    "百書先名川千水半男西電校語土木聞食車何南万毎白天母火右読友左休父雨私彼事言思手自方体目心物"
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん";
constexpr const char* kRuby[] = {"かん",   "じん",   "ねん", "だい", "ほん",
                                 "ちゅう", "じかん", "みる", "げつ", "ぶん"};

struct Glyph {
  bool ruby;
  char32_t code_point;
  int x, y;
};

std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const base::Utf8Step step = base::decode_utf8(s, i);
    out.push_back(step.code_point);
    i += step.length;
  }
  return out;
}

// The page, and where the layout puts each glyph (left-aligned lines, the
// ruby run from the left edge of the character that follows it).
std::string Page(std::vector<Glyph>& glyphs) {
  const std::vector<char32_t> pool = Decode(kPool);
  std::string text;
  int ruby = 0;
  for (int line = 0; line < 5; ++line) {
    for (int col = 0; col < kPerLine; ++col) {
      const int x = col * kCell;
      const int y = line * kLinePitch;
      if (col % 18 == 3 && ruby < 10) {
        text += '\r';
        text += kRuby[ruby];
        text += '\r';
        const std::vector<char32_t> kana = Decode(kRuby[ruby]);
        for (size_t j = 0; j < kana.size(); ++j) {
          glyphs.push_back({true, kana[j], x + static_cast<int>(j) * kRubyCell, y});
        }
        ++ruby;
      }
      const char32_t c = pool[(line * 37 + col * 11) % pool.size()];
      base::append_utf8(text, c);
      glyphs.push_back({false, c, x + (kCell - kFont) / 2, y + kRubyCell + (kCell - kFont) / 2});
    }
    if (line < 4) text += '\n';
  }
  return text;
}

}  // namespace

int main() {
  render::CDisplayDevice display;
  display.Create({{1280, 720}, {1280, 720}, 0},
                 std::make_unique<platform::headless::HeadlessRenderDevice>(16384, 1280, 720));
  std::vector<Glyph> glyphs;
  const CStringUTF8 page(Page(glyphs));

  CTextStyleDesc desc;
  desc.definition.rect = {48, 440, 48 + 1184, 440 + 240};
  desc.definition.atr = 10;
  desc.face = CStringUTF8("ＭＳ ゴシック");
  desc.ruby_face = desc.face;
  desc.font_size = kFont;
  desc.cell_width = kCell;
  desc.cell_height = kCell;
  desc.ruby = true;
  desc.ruby_font_size = kRubyFont;
  desc.line_bound = 1;
  desc.front_color = 0xFFFFFF;
  CTextAreaStyleObject area;
  area.Setup(desc, false);
  area.SetText(page);  // warms the glyph cache
  if (area.GetMetrics().lines.size() != 5) {
    std::fprintf(stderr, "text_bench: the page took %zu lines, not 5\n",
                 area.GetMetrics().lines.size());
    return 1;
  }

  // (a) Layout.
  render::GdiTextRenderer main;
  render::GdiTextRenderer ruby;
  main.SetFont(desc.face, kFont, kFont, 0);
  ruby.SetFont(desc.face, kRubyFont, kRubyFont, 0);
  render::CDIB plain_layer;
  plain_layer.Create(1184, 240, 0);
  std::vector<double> ours, plain;
  for (int run = 0; run < kRuns + 5; ++run) {
    const auto t0 = Clock::now();
    area.SetText(page);
    const auto t1 = Clock::now();
    plain_layer.FillColor(0, 0, 1184, 240, 0, 1);
    for (const Glyph& g : glyphs) {
      (g.ruby ? ruby : main).DrawChar(g.code_point, g.x, g.y, 0xFFFFFF, 0, &plain_layer, 0);
    }
    const auto t2 = Clock::now();
    if (run < 5) continue;
    ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    plain.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  double o = Median(ours);
  double p = Median(plain);
  std::printf("text layout ours %.1f plain %.1f ratio %.3f\n", o, p, p / o);

  // (b) One frame with the whole page shown.
  area.SetSecondText(page);
  area.SetParent(nullptr);
  render::CSpriteLayer plain_sprite(0);
  plain_sprite.Create(48, 440, 1184, 240, 10);
  ours.clear();
  plain.clear();
  for (int run = 0; run < kRuns + 5; ++run) {
    area.SetVisible(1);
    plain_sprite.SetVisible(0);
    const auto t0 = Clock::now();
    display.DrawFrame();
    const auto t1 = Clock::now();
    area.SetVisible(0);
    plain_sprite.SetVisible(1);
    const auto t2 = Clock::now();
    plain_sprite.GetPixelLayer()->Copy(0, 0, 1184, 240, area.GetTextLayer(), 0, 0, 1);
    display.DrawFrame();
    const auto t3 = Clock::now();
    if (run < 5) continue;
    ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    plain.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
  }
  o = Median(ours);
  p = Median(plain);
  std::printf("text frame ours %.1f plain %.1f ratio %.3f\n", o, p, p / o);
  return 0;
}
