// glyph_bench: a fixed 2,000-character Japanese passage drawn into a 1280x720
// layer at cells 24 and 32 by GdiTextRenderer with the glyph cache, against
// FreeType loading and rendering every character uncached. No arguments.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "bench/glyph_bench.h"
#include "core/base/unicode_utf8.h"
#include "platform/freetype_glyphs.h"
#include "platform/glyph_cache.h"
#include "render/dib.h"
#include "render/gdi_text_renderer.h"

namespace {

// Common kana, kanji and punctuation of a novel's page.
constexpr char kCommon[] =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
    "がぎぐげござじずぜぞだでどばびぶべぼぱぴぷぺぽっゃゅょ"
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン"
    "日一人年大十二本中長出三時行見月分後前生五間上東四今金九入学高円子外八六下来気小七山話女北午"
    "百書先名川千水半男西電校語土木聞食車何南万毎白天母火右読友左休父雨私彼事言思手自方体目心物"
    "、。「」！？ー…";

// Decodes kCommon into code points before picking from it, since an index into the UTF-8 bytes
// could land in the middle of a character.
std::u32string Passage() {
  std::u32string pool;
  const std::string_view common(kCommon);
  for (size_t i = 0; i < common.size();) {
    const base::Utf8Step step = base::decode_utf8(common, i);
    pool += step.code_point;
    i += step.length;
  }
  // The fixed seed and a plain modulo give the same passage on every run; the standard fixes
  // mt19937's output sequence, but not that of its distributions.
  std::mt19937 random(20260101);
  std::u32string text;
  for (int i = 0; i < 2000; ++i) text += pool[random() % pool.size()];
  return text;
}

// Answers the seconds taken by all rounds together. The cell walk must stay the same as in
// RunFreeTypeUncached, or the two sides would draw to different places.
double DrawOurs(render::GdiTextRenderer& renderer, int cell, const std::u32string& text,
                int rounds, render::ILayer& target) {
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    int x = 0, y = 0;
    for (char32_t cp : text) {
      // Wraps before a cell would cross the right edge: at cell 24 a row holds 53 cells, as 1272 +
      // 24 exceeds 1280. The passage needs more rows than fit, so y returns to 0 and later
      // characters draw over earlier ones.
      if (x + cell > target.GetWidth()) {
        x = 0;
        y += cell;
        if (y + cell > target.GetHeight()) y = 0;
      }
      renderer.DrawChar(cp, x, y, 0xFFFFFF, 0, &target, 0);
      x += cell;
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const std::u32string text = Passage();
  const auto face = platform::default_freetype_source().resolve("ＭＳ ゴシック", 400);
  // A default face is refused like a missing one, so the rates are not taken on a substitute font.
  if (!face || face->is_default) {
    std::fprintf(stderr, "glyph_bench: IPAGothic is not installed (fonts-ipafont-gothic)\n");
    return 1;
  }
  render::CDIB target;
  target.Create(1280, 720, 0);
  for (int cell : {24, 32}) {
    render::GdiTextRenderer renderer;
    renderer.SetFont("ＭＳ ゴシック", cell, cell, 0);
    DrawOurs(renderer, cell, text, 1, target);  // the cache fills once
    const int ours_rounds = 100;
    const double ours = DrawOurs(renderer, cell, text, ours_rounds, target);
    // Fewer rounds than ours, which is fair because each rate divides by its own glyph count:
    // 10,000 here against 200,000.
    const int ft_rounds = 5;
    const bench::UncachedRun ft =
        bench::RunFreeTypeUncached(face->file, face->index, cell, text, ft_rounds, target);
    if (!ft.ok) {
      std::fprintf(stderr, "glyph_bench: FreeType cannot open %s\n", face->file.c_str());
      return 1;
    }
    // Thousands of glyphs per second: 200,000 glyphs in 0.5 s print as 400.0. A ratio above 1
    // means ours is faster.
    const double ours_rate = text.size() * double(ours_rounds) / ours / 1000.0;
    const double ft_rate = double(ft.glyphs) / ft.seconds / 1000.0;
    std::printf("glyph %d ours %.1f freetype-uncached %.1f ratio %.2f\n", cell, ours_rate, ft_rate,
                ours_rate / ft_rate);
  }
  const platform::GlyphCache& cache = platform::process_glyph_cache();
  std::printf("cache %zu entries %zu bytes of %zu\n", cache.entries(), cache.bytes(),
              cache.capacity());
  return 0;
}
