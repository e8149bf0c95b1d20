// Text layout on fake glyphs (solid blocks whose size encodes the code point):
// line-break rules, measuring, line origins, rendering into the text layer
// and the reveal, with the four renderers told apart by the glyph log.
#include "ui/text_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "render/dib.h"
#include "render/gdi_text_renderer.h"
#include "text_test_glyphs.h"

namespace ui {
namespace {

using render::CDIB;
using render::SpriteRect;
using test::FakeGlyphSource;
using test::InkBox;

// ---- The line-break checks ----

struct BreakCase {
  const char* name;
  char32_t c;
  TextPen pen;
  bool barred;
  bool start_on;
  TextPen expected_pen;
  bool expected_hung;
};

TEST(TextLayoutRules, HorizontalLineBreakCheck) {
  // Text rectangle (20, 0, 100, 200), column 20, line 30.
  const SpriteRect rect{20, 0, 100, 200};
  const BreakCase cases[] = {
      {"inside the line nothing moves", U'あ', {40, 0}, false, true, {40, 0}, false},
      {"at the end an ordinary character wraps", U'あ', {100, 0}, false, false, {20, 30}, false},
      {"a closing mark at the end hangs", U'。', {100, 0}, false, false, {100, 0}, true},
      {"past the end it still hangs (counts as hung)",
       U'。',
       {110, 0},
       false,
       false,
       {110, 0},
       true},
      {"barred, the closing mark wraps", U'。', {100, 0}, true, false, {20, 30}, false},
      {"an opening mark at the start moves before it", U'「', {20, 0}, false, true, {0, 0}, true},
      {"start-hang off: no move", U'「', {20, 0}, false, false, {20, 0}, false},
      {"barred and not wrapped: no move", U'「', {20, 0}, true, true, {20, 0}, false},
      {"barred but wrapped: moves", U'「', {100, 30}, true, true, {0, 60}, true},
      {"the middle dot is in both tables", U'・', {100, 0}, false, true, {100, 0}, true},
      {"the probe never hangs", kRubyProbe, {100, 0}, false, true, {20, 30}, false},
  };
  for (const BreakCase& c : cases) {
    TextPen pen = c.pen;
    const bool hung = ApplyLineBreakRulesHorizontal(c.c, 20, 30, rect, pen, c.barred, c.start_on);
    EXPECT_EQ(hung, c.expected_hung) << c.name;
    EXPECT_EQ(pen, c.expected_pen) << c.name;
  }
}

TEST(TextLayoutRules, VerticalLineBreakCheckExchangesTheAxes) {
  const SpriteRect rect{0, 30, 200, 120};  // column 25, line 30
  const BreakCase cases[] = {
      {"wraps to the next column on the left", U'あ', {100, 120}, false, false, {75, 30}, false},
      {"a closing bracket hangs at the bottom", U'」', {100, 120}, false, false, {100, 120}, true},
      {"an opening bracket moves above the top", U'『', {100, 30}, false, true, {100, 0}, true},
  };
  for (const BreakCase& c : cases) {
    TextPen pen = c.pen;
    const bool hung = ApplyLineBreakRulesVertical(c.c, 25, 30, rect, pen, c.barred, c.start_on);
    EXPECT_EQ(hung, c.expected_hung) << c.name;
    EXPECT_EQ(pen, c.expected_pen) << c.name;
  }
}

TEST(TextLayoutRules, MarkTablesHoldTheirCodePoints) {
  for (char32_t c : std::u32string(U"）〕］｝〉》」』】。、・？！”’")) {
    EXPECT_TRUE(IsLineEndHangingMark(c)) << static_cast<uint32_t>(c);
  }
  EXPECT_EQ(std::u32string(U"（〔［｛〈《「『【・").size(), 10u);
  for (char32_t c : std::u32string(U"（〔［｛〈《「『【・")) EXPECT_TRUE(IsLineStartHangingMark(c));
  for (char32_t c : std::u32string(U"）〕］｝〉》」』】（〔［｛〈《「『【ー…～－―")) {
    EXPECT_TRUE(IsVerticalRotatedMark(c)) << static_cast<uint32_t>(c);
  }
  for (char32_t c : std::u32string(U"。、．")) EXPECT_TRUE(IsVerticalShiftedMark(c));
  for (char32_t c : std::u32string(U"あ漢a.。")) EXPECT_FALSE(IsVerticalRotatedMark(c));
  EXPECT_FALSE(IsLineEndHangingMark(U'「'));
  EXPECT_FALSE(IsLineStartHangingMark(U'」'));
}

TEST(TextLayoutRules, DecodingFollowsTheEngineCharacterSteps) {
  const LayoutText t = DecodeLayoutText(
      "a\xE3\x81\x82\n\r\xE3"
      "bc\x80");
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].code_point, U'a');
  EXPECT_FALSE(t[0].wide);
  EXPECT_EQ(t[1].code_point, U'あ');
  EXPECT_TRUE(t[1].wide);
  EXPECT_EQ(t[2].code_point, kLineBreak);
  EXPECT_EQ(t[3].code_point, kRubyMarker);
  // A cut-off lead byte takes its three bytes and reads as U+FFFD (wide).
  EXPECT_EQ(t[4].code_point, 0xFFFDu);
  EXPECT_TRUE(t[4].wide);
  EXPECT_EQ(t[5].code_point, 0xFFFDu);
}

TEST(TextLayoutRules, ResizeBitArrayKeepsBytesAndCountsNegativeAsZero) {
  std::vector<uint8_t> bytes = {0xAA, 0xBB};
  ResizeBitArray(bytes, 17);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAA, 0xBB, 0x00}));
  ResizeBitArray(bytes, 8);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAA}));
  ResizeBitArray(bytes, -5);
  EXPECT_TRUE(bytes.empty());
}

// ---- A scene: four renderers on the fake glyphs, a work area and layers ----

struct Scene {
  FakeGlyphSource source;
  render::GdiTextRenderer main{&source};
  render::GdiTextRenderer vertical_main{&source};
  render::GdiTextRenderer ruby{&source};
  render::GdiTextRenderer vertical_ruby{&source};
  CDIB work;
  CDIB text_layer;
  CDIB inner;
  TextLayout layout;

  Scene(TextLayoutSettings s, int font, int ruby_font = 0) {
    main.SetFont("face", font, font, 0);
    vertical_main.SetFont("face", font, font, -900);
    layout.settings = s;
    layout.renderers.main = &main;
    layout.renderers.vertical_main = &vertical_main;
    if (s.ruby) {
      ruby.SetFont("face", ruby_font, ruby_font, 0);
      vertical_ruby.SetFont("face", ruby_font, ruby_font, -900);
      layout.renderers.ruby = &ruby;
      layout.renderers.vertical_ruby = &vertical_ruby;
    }
    work.Create(layout.WorkAreaSide(), layout.WorkAreaSide(), 0);
    layout.work = &work;
    text_layer.Create(s.width, s.height, 0);
    inner.Create(s.width, s.height, 0);
    source.log.clear();
  }
  void Set(const std::string& text) { layout.Layout(DecodeLayoutText(text), text_layer); }
  void Show(const std::string& shown) { layout.Reveal(DecodeLayoutText(shown), text_layer, inner); }
  std::vector<char32_t> Drawn(int escapement) const {
    std::vector<char32_t> out;
    for (const test::GlyphCall& g : source.log) {
      if (g.escapement == escapement) out.push_back(g.code_point);
    }
    return out;
  }
  SpriteRect Ink(SpriteRect r) { return InkBox(text_layer, r); }
};

TextLayoutSettings Horizontal(int w, int h, int cell, int bound = 0, bool ruby = false) {
  TextLayoutSettings s;
  s.width = w;
  s.height = h;
  s.cell_width = cell;
  s.cell_height = cell;
  s.line_bound = bound;
  s.ruby = ruby;
  s.front_colour = 0xFFFFFFFFu;
  return s;
}

TextLayoutSettings Vertical(int w, int h, int cell, int bound = 0, bool ruby = false) {
  TextLayoutSettings s = Horizontal(w, h, cell, bound, ruby);
  s.vertical = true;
  return s;
}

std::vector<TextLine> Lines(std::initializer_list<std::pair<int, int>> l) {
  std::vector<TextLine> out;
  for (auto [u, w] : l) out.push_back({u, w});
  return out;
}

// ---- Measuring: the edge list as a table ----

struct MeasureCase {
  const char* name;
  TextLayoutSettings settings;
  std::string text;
  SpriteRect text_rect;
  std::vector<TextLine> lines;
};

TEST(TextLayoutMeasure, EdgeCases) {
  const MeasureCase cases[] = {
      // 100 wide, cells 20: five cells, the fifth reserved with bound 1.
      {"bound 1: the mark after the last free cell hangs in the reserved cell",
       Horizontal(100, 100, 20, 1),
       "ああああ。",
       {0, 0, 80, 100},
       Lines({{10, 10}})},
      {"bound 1: a second mark right after it starts the next line",
       Horizontal(100, 100, 20, 1),
       "ああああ。。",
       {0, 0, 80, 100},
       Lines({{10, 10}, {2, 2}})},
      {"bound 0: nothing hangs",
       Horizontal(100, 100, 20, 0),
       "ああああああ。",
       {0, 0, 100, 100},
       Lines({{10, 10}, {4, 4}})},
      {"bound 2: both ends reserved, a leading bracket hangs before the start",
       Horizontal(100, 100, 20, 2),
       "「あいう",
       {20, 0, 80, 100},
       Lines({{8, 8}})},
      {"ruby takes no room: only the two kanji count",
       Horizontal(200, 100, 20, 0, true),
       "\rかんじ\r漢字",
       {0, 0, 200, 100},
       Lines({{4, 4}})},
      {"three half-width and one full-width make 5 units",
       Horizontal(200, 100, 20),
       "abcあ",
       {0, 0, 200, 100},
       Lines({{5, 5}})},
      {"a line break counts in units only",
       Horizontal(200, 100, 20),
       "あ\nい",
       {0, 0, 200, 100},
       Lines({{3, 2}, {2, 2}})},
      {"a final line break leaves an empty last line",
       Horizontal(200, 40, 20),
       "あ\nい\n",
       {0, 0, 200, 40},
       Lines({{3, 2}, {3, 2}, {0, 0}})},
      {"a text taller than the area stops at the first character that does not fit",
       Horizontal(40, 40, 20),
       "ああいいうう",
       {0, 0, 40, 40},
       Lines({{4, 4}, {4, 4}})},
      {"vertical: every character counts 2, columns wrap to the left",
       Vertical(100, 60, 20),
       "あaいう",
       {0, 0, 100, 60},
       Lines({{6, 6}, {2, 2}})},
      {"a bound outside 0 to 2 reserves nothing and hangs nothing",
       Horizontal(100, 100, 20, 3),
       "あああああ。",
       {0, 0, 100, 100},
       Lines({{10, 10}, {2, 2}})},
  };
  for (const MeasureCase& c : cases) {
    Scene scene(c.settings, 20);
    scene.layout.Measure(DecodeLayoutText(c.text));
    EXPECT_EQ(scene.layout.metrics.text, c.text_rect) << c.name;
    EXPECT_EQ(scene.layout.metrics.lines, c.lines) << c.name;
  }
}

TEST(TextLayoutMeasure, PitchesAreaAndGlyphBoxes) {
  TextLayoutSettings s = Horizontal(250, 100, 24, 0, true);
  s.cell_height = 20;
  s.style_flags = 2;  // border: boxes grow by 2
  Scene scene(s, 16, 8);
  scene.layout.Measure(DecodeLayoutText("あ"));
  const TextLayoutMetrics& m = scene.layout.metrics;
  EXPECT_EQ(m.column_pitch, 24);
  EXPECT_EQ(m.line_pitch, 30);  // 20 + 10 of ruby
  EXPECT_EQ(m.ruby_cell_width, 12);
  EXPECT_EQ(m.ruby_cell_height, 10);
  EXPECT_EQ(m.area, (SpriteRect{0, 0, 240, 100}));  // 250 cut to whole columns
  EXPECT_EQ(m.glyph_box, (SpriteRect{3, 1, 21, 19}));
  EXPECT_EQ(m.ruby_box, (SpriteRect{1, 0, 11, 10}));

  Scene vertical(Vertical(100, 250, 20, 0, true), 20, 10);
  vertical.layout.Measure(DecodeLayoutText("あ"));
  EXPECT_EQ(vertical.layout.metrics.column_pitch, 30);
  EXPECT_EQ(vertical.layout.metrics.line_pitch, 20);
  EXPECT_EQ(vertical.layout.metrics.area, (SpriteRect{0, 0, 100, 240}));
}

// ---- Line origins: the nine layouts in both directions ----

TEST(TextLayoutOrigin, NineLayoutsHorizontal) {
  // Cells 20; 205 x 130: W = 200, H = 130; widths 4, 6, 3 units: s = 40, 60, 30.
  const TextPen expected[9][3] = {
      {{0, 0}, {0, 20}, {0, 40}},         {{80, 0}, {70, 20}, {85, 40}},
      {{160, 0}, {140, 20}, {170, 40}},   {{0, 35}, {0, 55}, {0, 75}},
      {{80, 35}, {70, 55}, {85, 75}},     {{160, 35}, {140, 55}, {170, 75}},
      {{0, 70}, {0, 90}, {0, 110}},       {{80, 70}, {70, 90}, {85, 110}},
      {{160, 70}, {140, 90}, {170, 110}},
  };
  for (int a = 0; a < 9; ++a) {
    TextLayoutSettings s = Horizontal(205, 130, 20);
    s.layout = a;
    Scene scene(s, 20);
    scene.layout.Measure(DecodeLayoutText("ああ\nあいう\nabc"));
    ASSERT_EQ(scene.layout.metrics.lines.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(scene.layout.LineOrigin(k), expected[a][k]) << "layout " << a << " line " << k;
    }
  }
}

TEST(TextLayoutOrigin, NineLayoutsVertical) {
  // Cells 20; 130 x 205: columns of 20 from the right, H = 205 uncut; lengths
  // 4, 6, 6 units: s = 40, 60, 60.
  const int64_t xs[3][3] = {{110, 90, 70}, {75, 55, 35}, {40, 20, 0}};
  const int64_t ys[3][3] = {{0, 0, 0}, {82, 72, 72}, {165, 145, 145}};
  for (int a = 0; a < 9; ++a) {
    TextLayoutSettings s = Vertical(130, 205, 20);
    s.layout = a;
    Scene scene(s, 20);
    scene.layout.Measure(DecodeLayoutText("ああ\nあいう\nabc"));
    ASSERT_EQ(scene.layout.metrics.lines.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(scene.layout.LineOrigin(k), (TextPen{xs[a / 3][k], ys[a % 3][k]}))
          << "layout " << a << " column " << k;
    }
  }
}

TEST(TextLayoutOrigin, HalvingsAreSignedAndSingleLinesUseFloatProducts) {
  // Three lines of 20 in a 30-high area, centred: (30 - 60) / 2 = -15.
  TextLayoutSettings s = Horizontal(100, 30, 20);
  s.layout = 4;
  Scene scene(s, 20);
  scene.layout.metrics.lines = Lines({{2, 2}, {2, 2}, {2, 2}});
  scene.layout.metrics.line_pitch = 20;
  scene.layout.metrics.column_pitch = 20;
  scene.layout.metrics.area = {0, 0, 100, 30};
  scene.layout.metrics.text = {0, 0, 100, 30};
  EXPECT_EQ(scene.layout.LineOrigin(0), (TextPen{40, -15}));
  // Three half-width and one full-width in layout 1: s = floor(5 x 15 x 0.5) = 37.
  TextLayoutSettings odd = Horizontal(150, 30, 15);
  odd.layout = 1;
  Scene centred(odd, 15);
  centred.layout.Measure(DecodeLayoutText("abcあ"));
  EXPECT_EQ(centred.layout.LineOrigin(0).x, (150 - 37) / 2);
}

TEST(TextLayoutOrigin, LayoutOutsideZeroToEightIsTakenAsZero) {
  for (int a : {9, -1, 1000}) {
    TextLayoutSettings s = Horizontal(205, 130, 20);
    s.layout = a;
    Scene scene(s, 20);
    scene.layout.Measure(DecodeLayoutText("ああ\nあいう"));
    EXPECT_EQ(scene.layout.LineOrigin(1), (TextPen{0, 20})) << a;
  }
}

// ---- Rendering ----

TEST(TextLayoutRender, GlyphsStandInTheirCellsAndRubyOverTheKanji) {
  // Cells 20 with ruby (10): line pitch 30, ruby band on top.
  Scene scene(Horizontal(200, 60, 20, 0, true), 20, 10);
  scene.Set("\rかんじ\r漢字");
  EXPECT_EQ(scene.Drawn(0), (std::vector<char32_t>{U'か', U'ん', U'じ', U'漢', U'字'}));
  // Each ruby glyph in the band from the left edge of 漢, one ruby cell apart.
  const char32_t ruby[] = {U'か', U'ん', U'じ'};
  for (int j = 0; j < 3; ++j) {
    const SpriteRect ink = scene.Ink({10 * j, 0, 10 * j + 10, 10});
    EXPECT_EQ(ink.left, 10 * j) << j;
    EXPECT_EQ(ink.width(), test::BlockWidth(ruby[j])) << j;
  }
  const SpriteRect kan = scene.Ink({0, 10, 20, 30});
  EXPECT_EQ(kan, (SpriteRect{0, 10, test::BlockWidth(U'漢'), 10 + test::BlockHeight(U'漢')}));
  EXPECT_EQ(scene.Ink({20, 10, 40, 30}).left, 20);
}

TEST(TextLayoutRender, ARubyRunPastTheLineEndWrapsToTheNextLineStart) {
  // Ruby cells 10; the run starts over 漢 at 80 and reaches the edge (100)
  // after two kana: the rest goes to the start of the next line's band.
  Scene scene(Horizontal(100, 60, 20, 0, true), 20, 10);
  scene.Set("ああああ\rかなかな\r漢");
  EXPECT_EQ(scene.layout.metrics.lines, Lines({{10, 10}}));
  EXPECT_EQ(scene.Ink({80, 0, 90, 10}).left, 80);
  EXPECT_EQ(scene.Ink({90, 0, 100, 10}).left, 90);
  EXPECT_EQ(scene.Ink({0, 30, 10, 40}).left, 0);
  EXPECT_EQ(scene.Ink({10, 30, 20, 40}).left, 10);
  EXPECT_EQ(scene.Ink({20, 30, 100, 60}), SpriteRect{});
}

TEST(TextLayoutRender, BoundTwoPutsALeadingBracketInTheReservedCell) {
  Scene bound2(Horizontal(100, 40, 20, 2), 20);
  bound2.Set("「あ");
  EXPECT_EQ(bound2.Ink({0, 0, 20, 20}).left, 0);    // 「 in the reserved cell
  EXPECT_EQ(bound2.Ink({20, 0, 40, 20}).left, 20);  // あ at the text start
  Scene bound0(Horizontal(100, 40, 20, 0), 20);
  bound0.Set("「あ");
  EXPECT_EQ(bound0.Ink({0, 0, 20, 20}).width(), test::BlockWidth(U'「'));
  EXPECT_EQ(bound0.Ink({20, 0, 40, 20}).width(), test::BlockWidth(U'あ'));
}

TEST(TextLayoutRender, VerticalTurnsShiftsAndKeepsUpright) {
  // Cells 20, 100 x 100: the first column at 100 - 20 = 80.
  Scene scene(Vertical(100, 100, 20), 20);
  scene.Set("ー。あ");
  EXPECT_EQ(scene.Drawn(-900), (std::vector<char32_t>{U'ー'}));
  EXPECT_EQ(scene.Drawn(0), (std::vector<char32_t>{U'。', U'あ'}));
  // ー turned: its block's width and height swapped.
  const SpriteRect bar = scene.Ink({80, 0, 100, 20});
  EXPECT_EQ(bar, (SpriteRect{80, 0, 80 + test::BlockHeight(U'ー'), test::BlockWidth(U'ー')}));
  // 。 drawn at (10, -10) of its cell: from the bottom-left to the upper right.
  const int h = test::BlockHeight(U'。');
  EXPECT_EQ(scene.Ink({80, 20, 100, 40}),
            (SpriteRect{90, 20 + 20 - h - 10, 90 + test::BlockWidth(U'。'), 20 + 20 - 10}));
  EXPECT_EQ(scene.Ink({80, 40, 100, 60}).left, 80);
}

TEST(TextLayoutRender, HalfWidthInVerticalMovesRightByAQuarterCell) {
  Scene scene(Vertical(100, 100, 20), 20);
  scene.Set("a");
  EXPECT_EQ(scene.Ink({80, 0, 100, 20}).left, 85);
}

TEST(TextLayoutRender, LaterCharactersOfATooTallTextAreNeitherMeasuredNorDrawn) {
  Scene scene(Horizontal(40, 40, 20), 20);
  scene.Set("ああいいうう");
  EXPECT_EQ(scene.Drawn(0).size(), 4u);
}

TEST(TextLayoutRender, UnusableCellsKeepThePreviousRendering) {
  for (int cell : {0, -5, kMaxTextCell + 1}) {
    Scene scene(Horizontal(100, 40, 20), 20);
    scene.Set("あい");
    const auto lines = scene.layout.metrics.lines;
    scene.layout.settings.cell_width = cell;
    scene.Set("うえおか");
    EXPECT_EQ(scene.layout.metrics.lines, lines) << cell;
    EXPECT_EQ(scene.Ink({0, 0, 20, 20}).width(), test::BlockWidth(U'あ')) << cell;
  }
}

// ---- Mends ----

TEST(TextLayoutMends, ARunOfClosingMarksPastTheEdgeWraps) {
  // Bound 1, 100 wide, cells 20 (R = 80): 'a' leaves the pen half a cell off,
  // the first 。 fits at 70, the second stays at 90 past R and counts as hung,
  // so the third wraps: never two hanging in a row, nothing runs off the layer.
  Scene scene(Horizontal(100, 100, 20, 1), 20);
  scene.Set("aあああ。。。。");
  EXPECT_EQ(scene.layout.metrics.lines, Lines({{11, 11}, {4, 4}}));
  EXPECT_EQ(scene.Ink({80, 0, 100, 20}).left, 90);
  EXPECT_EQ(scene.Ink({0, 20, 20, 40}).left, 0);
  EXPECT_EQ(scene.Ink({20, 20, 40, 40}).left, 20);
}

TEST(TextLayoutMends, BottomAlignedTextWithAFinalLineBreakDrawsEachLineInItsPlace) {
  // Two lines of 20 fill the 40-high area; the final break leaves a third
  // line below, so bottom alignment puts line 0 above the area: it is skipped
  // with its characters, and line 1 draws its own.
  TextLayoutSettings s = Horizontal(100, 40, 20);
  s.layout = 6;
  Scene scene(s, 20);
  scene.Set("ああ\nいい\n");
  EXPECT_EQ(scene.Drawn(0), (std::vector<char32_t>{U'い', U'い'}));
  EXPECT_EQ(scene.Ink({0, 0, 20, 20}).width(), test::BlockWidth(U'い'));
  EXPECT_EQ(scene.Ink({0, 20, 100, 40}), SpriteRect{});
}

TEST(TextLayoutMends, RubyMarkupWithoutRubyFontsIsSkippedAlike) {
  Scene scene(Horizontal(200, 40, 20), 20);
  scene.Set("\rかんじ\r漢字");
  EXPECT_EQ(scene.Drawn(0), (std::vector<char32_t>{U'漢', U'字'}));
  EXPECT_EQ(scene.Ink({0, 0, 20, 20}).width(), test::BlockWidth(U'漢'));
  EXPECT_EQ(scene.Ink({40, 0, 200, 40}), SpriteRect{});
  scene.Show("\rかんじ\r漢");
  EXPECT_EQ(InkBox(scene.inner, test::WholeLayer(scene.inner)).right, test::BlockWidth(U'漢'));
}

TEST(TextLayoutMends, ALargeBorderedFontFitsTheWorkArea) {
  // Font 200 with a border in 256 cells: a glyph box of 202 x 202, all of it
  // ink for a block filling its cell (the ring adds 2 pixels).
  TextLayoutSettings s = Horizontal(512, 256, 256);
  s.style_flags = 2;
  Scene scene(s, 200);
  ASSERT_GE(scene.work.GetWidth(), 202);
  scene.Set("\u25A0");
  EXPECT_EQ(scene.layout.metrics.glyph_box, (SpriteRect{27, 27, 229, 229}));
  EXPECT_EQ(InkBox(scene.text_layer, test::WholeLayer(scene.text_layer)),
            (SpriteRect{27, 27, 229, 229}));
}

TEST(TextLayoutMends, TheWorkAreaStaysWithinTheGlyphCap) {
  // "cs" 5000 makes no font (above 1024): no 5002-pixel work area either.
  Scene scene(Horizontal(100, 40, 20), 5000);
  EXPECT_EQ(scene.layout.WorkAreaSide(), 1026);
  scene.Set("あ");
  EXPECT_EQ(InkBox(scene.text_layer, test::WholeLayer(scene.text_layer)), SpriteRect{});
}

TEST(TextLayoutMends, AFullWidthCharacterHalfACellLeftOfTheEdgeStandsCutAtTheLayer) {
  // 45 wide, cells 20: area 40; after 'a' the second ■ starts at 30, still
  // on the line, and is cut at the layer's edge (45).
  Scene scene(Horizontal(45, 20, 20), 20);
  scene.Set("a\u25A0\u25A0");
  EXPECT_EQ(scene.layout.metrics.lines, Lines({{5, 5}}));
  EXPECT_EQ(InkBox(scene.text_layer, {30, 0, 45, 20}), (SpriteRect{30, 0, 45, 20}));
}

TEST(TextLayoutMends, LongAndBrokenTextsStayLinearAndInsideTheLayers) {
  std::string kana;
  for (int i = 0; i < 100000; ++i) kana += "あ";
  struct Case {
    const char* name;
    std::string text;
    size_t lines;           // horizontal: two lines of two cells fit
    size_t vertical_lines;  // vertical: one column of two cells fits
  };
  const Case cases[] = {
      {"100,000 characters stop at the area's end", kana, 2, 1},
      {"an unclosed ruby run takes no room", "い\r" + kana, 1, 1},
      {"only line breaks: one line each", std::string(100000, '\n'), 100001, 100001},
      {"ill-formed UTF-8 and lone surrogates", std::string(5000, '\xE3') + "\xED\xA0\x80\xC0\x80",
       2, 1},
  };
  for (const Case& c : cases) {
    for (bool vertical : {false, true}) {
      TextLayoutSettings s =
          vertical ? Vertical(40, 40, 20, 0, true) : Horizontal(40, 60, 20, 0, true);
      s.layout = 8;
      Scene scene(s, 20, 10);
      scene.source.log_enabled = false;
      scene.Set(c.text);
      EXPECT_EQ(scene.layout.metrics.lines.size(), vertical ? c.vertical_lines : c.lines)
          << c.name << vertical;
      scene.Show(c.text);
    }
  }
}

// ---- The reveal ----

TEST(TextLayoutReveal, EachShownCharacterRevealsItsCell) {
  Scene scene(Horizontal(200, 60, 20, 0, true), 20, 10);
  const std::string text = "\rかん\r漢字あ";
  scene.Set(text);
  const LayoutText full = DecodeLayoutText(text);
  for (size_t k = 0; k <= full.size(); ++k) {
    scene.layout.Reveal(LayoutText(full.begin(), full.begin() + k), scene.text_layer, scene.inner);
    // Markers and ruby reveal nothing; each base character one more cell of 20.
    int cells = 0;
    for (size_t j = 0; j < k; ++j) cells += j >= 4 ? 1 : 0;
    const SpriteRect ink = InkBox(scene.inner, test::WholeLayer(scene.inner));
    if (cells == 0) {
      EXPECT_EQ(ink, SpriteRect{}) << k;
    } else {
      EXPECT_LE(ink.right, cells * 20) << k;
      EXPECT_GT(ink.right, (cells - 1) * 20) << k;
      EXPECT_EQ(ink.top, 0) << "the ruby band comes with the cell, k = " << k;
    }
  }
}

TEST(TextLayoutReveal, ShownTextLongerThanTheTextRevealsOnlyMeasuredLines) {
  Scene scene(Horizontal(40, 40, 20), 20);
  scene.Set("ああいいう");
  scene.Show("ああいいううううう");
  EXPECT_EQ(InkBox(scene.inner, test::WholeLayer(scene.inner)),
            InkBox(scene.text_layer, test::WholeLayer(scene.text_layer)));
}

TEST(TextLayoutReveal, AHalfWidthCellShowsItsNeighbourInTheSameCell) {
  Scene scene(Horizontal(100, 20, 20), 20);
  scene.Set("ab");
  scene.Show("a");
  // The cell of 'a' is a whole column pitch: 'b' at 10 shows with it.
  EXPECT_EQ(InkBox(scene.inner, {10, 0, 20, 20}).left, 10);
}

TEST(TextLayoutReveal, VerticalRevealCopiesTheRubyColumnToo) {
  Scene scene(Vertical(100, 100, 20, 0, true), 20, 10);
  scene.Set("\rか\rあい");
  scene.Show("\rか\rあ");
  // Column pitch 30 from the right: x 70..100; the ruby column at 90..100.
  EXPECT_EQ(InkBox(scene.inner, {90, 0, 100, 20}).left, 90);
  EXPECT_EQ(InkBox(scene.inner, {70, 20, 100, 40}), SpriteRect{});
}

TEST(TextLayoutReveal, ClippedToTheCellAlignedArea) {
  Scene scene(Horizontal(50, 20, 20), 20);
  scene.Set("a\u25A0\u25A0");
  scene.Show("a\u25A0\u25A0");
  // The area is 40 wide; the second ■ reaches 50 on the text layer only.
  EXPECT_EQ(InkBox(scene.text_layer, {40, 0, 50, 20}), (SpriteRect{40, 0, 50, 20}));
  EXPECT_EQ(InkBox(scene.inner, {40, 0, 50, 20}), SpriteRect{});
  EXPECT_EQ(InkBox(scene.inner, {30, 0, 40, 20}), (SpriteRect{30, 0, 40, 20}));
}

}  // namespace
}  // namespace ui
