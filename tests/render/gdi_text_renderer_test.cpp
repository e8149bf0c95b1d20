// GdiTextRenderer's placement, clipping, border and blend rules on a fake glyph
// source: a known 3 x 4 mask with chosen metrics, so no font is needed.
#include "render/gdi_text_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "layer_test_util.h"
#include "render/dib.h"

namespace render {
namespace {

using test::GetPx;
using test::SetPx;

// Level rows of the fake glyph, top row first.
const std::vector<uint8_t> kMask = {
    64, 32, 1,   //
    0,  64, 0,   //
    16, 0,  48,  //
    64, 64, 64,  //
};

// With the defaults the 3 x 4 mask covers columns 1 to 3 and rows 0 to 3 of the cell. Cases change
// single fields to move it.
struct FakeShape {
  int ascent = 6;
  int ave_char_width = 7;
  int origin_x = 1;
  int origin_y = 6;  // ascent - origin_y = 0: the mask starts at the cell's top row
};

// Answers with the same mask for every visible code point. It writes to the source's list through
// m_asked, so the source must outlive each font it opened.
class FakeFont : public platform::GlyphFont {
 public:
  FakeFont(const platform::FontRequest& request, FakeShape shape, std::vector<char32_t>* asked)
      : m_asked(asked) {
    // Taken from the request, so a test can tell by the height which of the two fonts answered.
    m_metrics.height = request.cell_height;
    m_metrics.ascent = shape.ascent;
    m_metrics.descent = request.cell_height - shape.ascent;
    m_metrics.ave_char_width = shape.ave_char_width;
    m_glyph.origin_x = shape.origin_x;
    m_glyph.origin_y = shape.origin_y;
    m_glyph.black_box_x = 3;
    m_glyph.black_box_y = 4;
    m_glyph.advance_x = 5;
    m_glyph.levels = kMask;
  }
  const platform::TextMetrics& metrics() const override { return m_metrics; }
  const platform::GlyphMask& glyph(char32_t cp) override {
    m_asked->push_back(cp);
    // m_blank is never filled in, so a space or code point 0 gets a mask without an image. Every
    // other value, valid or not, gets the visible mask, which makes a wrongly requested glyph show
    // up in the pixels.
    return cp == U' ' || cp == 0 ? m_blank : m_glyph;
  }

 private:
  std::vector<char32_t>* m_asked;
  platform::TextMetrics m_metrics;
  platform::GlyphMask m_glyph;
  platform::GlyphMask m_blank;
};

class FakeSource : public platform::GlyphSource {
 public:
  std::unique_ptr<platform::GlyphFont> open(const platform::FontRequest& request) override {
    // Logged before the refusal, so an empty list proves that the renderer never asked at all.
    requests.push_back(request);
    if (refuse) return nullptr;
    // The shape is copied into the font here; a test has to set it before SetFont, as later
    // changes don't reach an open font.
    return std::make_unique<FakeFont>(request, shape, &asked);
  }
  FakeShape shape;
  bool refuse = false;
  std::vector<platform::FontRequest> requests;
  std::vector<char32_t> asked;
};

// A target that logs the raster calls the renderer makes.
class RecordingLayer : public CDIB {
 public:
  struct Call {
    std::string op;
    int x, y, w, h, sx, sy;
    bool operator==(const Call&) const = default;
  };
  void Copy(int x, int y, int w, int h, ILayer* src, int sx, int sy, int mode) override {
    // The mode goes into the name, so a replacing copy shows as "Copy1". The arguments are logged
    // as the renderer passed them, and the base class then draws, so a case can check both calls
    // and pixels.
    calls.push_back({"Copy" + std::to_string(mode), x, y, w, h, sx, sy});
    CDIB::Copy(x, y, w, h, src, sx, sy, mode);
  }
  void BlendAlpha(int x, int y, int w, int h, ILayer* src, int sx, int sy) override {
    calls.push_back({"BlendAlpha", x, y, w, h, sx, sy});
    CDIB::BlendAlpha(x, y, w, h, src, sx, sy);
  }
  void Composite(int x, int y, int w, int h, ILayer* src, int sx, int sy) override {
    calls.push_back({"Composite", x, y, w, h, sx, sy});
    CDIB::Composite(x, y, w, h, src, sx, sy);
  }
  std::vector<Call> calls;
};

constexpr uint32_t kColour = 0x00ABCDEF;
constexpr uint32_t kBorder = 0x00102030;
constexpr uint32_t kBackground = 0xFF445566;

// The expected pixel, with the mask's alpha in the top byte. The colour must have an empty top
// byte: Glyph(127) is 0x7FABCDEF.
uint32_t Glyph(uint32_t alpha, uint32_t colour = kColour) { return alpha << 24 | colour; }

// The member order matters: the renderer is destroyed before the source its fonts point into. The
// callback holds this, so a Scene must stay where it was built and not be copied.
struct Scene {
  FakeSource source;
  std::vector<std::string> failures;
  GdiTextRenderer renderer{&source, [this](std::string_view m) { failures.emplace_back(m); }};
  RecordingLayer target;

  Scene(int target_w, int target_h) {
    target.Create(target_w, target_h, 0);
    // An opaque fill lets a check tell an untouched pixel from a transparent one the renderer
    // wrote. It isn't logged, so calls starts out empty.
    target.FillColor(0, 0, target_w, target_h, kBackground, 1);
  }
};

// One drawn character with its font shape, cell, target and arguments. The check runs after the
// drawing and sees the whole scene.
struct PlacementCase {
  const char* name;
  FakeShape shape;
  int cell_w, cell_h, escapement;
  int target_w, target_h;
  char32_t code_point;
  int x, y, flags;
  std::function<void(Scene&)> check;
};

TEST(GdiTextRendererTest, PlacementTable) {
  const std::vector<PlacementCase> cases = {
      {"levels 64, 32 and 1 give alpha 255, 127 and 3; the rest of the cell is transparent",
       {}, 8, 8, 0, 16, 16, U'あ', 2, 3, 0,
       [](Scene& s) {
         // origin x 1, top = ascent - origin y = 0: the mask's (0, 0) lands on (3, 3).
         EXPECT_EQ(GetPx(s.target, 3, 3), Glyph(255));
         // Levels run to 64 and scale as level * 255 / 64, rounded down: 32 gives 127.5, so 127,
         // and 1 gives 3.98, so 3.
         EXPECT_EQ(GetPx(s.target, 4, 3), Glyph(127));
         EXPECT_EQ(GetPx(s.target, 5, 3), Glyph(3));
         EXPECT_EQ(GetPx(s.target, 3, 5), Glyph(63));   // level 16
         EXPECT_EQ(GetPx(s.target, 5, 5), Glyph(191));  // level 48
         // Without kTextBlend the whole cell is replaced, so pixels beside the mask lose the
         // background and hold the text colour at alpha 0.
         EXPECT_EQ(GetPx(s.target, 2, 3), Glyph(0));
         // An 8 x 8 cell at (2, 3) covers x 2 to 9 and y 3 to 10.
         EXPECT_EQ(GetPx(s.target, 9, 10), Glyph(0));  // the cell's last pixel
         EXPECT_EQ(GetPx(s.target, 10, 10), kBackground);
         EXPECT_EQ(GetPx(s.target, 1, 3), kBackground);
       }},
      {"a blank cell replaces the cell with transparent pixels in the text colour",
       {}, 8, 8, 0, 16, 16, U' ', 2, 3, 0,
       [](Scene& s) {
         for (int y = 3; y < 11; ++y)
           for (int x = 2; x < 10; ++x) ASSERT_EQ(GetPx(s.target, x, y), Glyph(0)) << x << "," << y;
         EXPECT_EQ(GetPx(s.target, 10, 3), kBackground);
       }},
      {"a blank cell blended over the target leaves it as it was",
       {}, 8, 8, 0, 16, 16, U' ', 2, 3, kTextBlend,
       [](Scene& s) {
         for (int y = 0; y < 16; ++y)
           for (int x = 0; x < 16; ++x) ASSERT_EQ(GetPx(s.target, x, y), kBackground);
       }},
      {"a blended glyph mixes over the target's colour",
       {}, 8, 8, 0, 16, 16, U'あ', 0, 0, kTextBlend,
       [](Scene& s) {
         EXPECT_EQ(GetPx(s.target, 1, 0), Glyph(255));
         EXPECT_EQ(GetPx(s.target, 0, 0), kBackground);
         // The exact mix isn't pinned down here, only that it is neither the background nor the
         // plain text colour.
         const uint32_t half = GetPx(s.target, 2, 0);  // alpha 127 over the background
         EXPECT_NE(half, kBackground);
         EXPECT_NE(half & 0xFFFFFF, kColour);
       }},
      {"x = -3 draws the cell from its fourth column at x = 0, 3 narrower",
       {.origin_x = 4}, 8, 8, 0, 16, 16, U'あ', -3, 0, 0,
       [](Scene& s) {
         // Cell column c lands on x = c - 3, so columns 0 to 2 are lost and column 7 ends at x =
         // 4. The origin of 4 keeps the whole mask visible.
         EXPECT_EQ(GetPx(s.target, 0, 0), Glyph(0));    // cell column 3
         EXPECT_EQ(GetPx(s.target, 1, 0), Glyph(255));  // cell column 4: the mask's first
         EXPECT_EQ(GetPx(s.target, 3, 0), Glyph(3));
         EXPECT_EQ(GetPx(s.target, 4, 7), Glyph(0));  // cell column 7, the last
         EXPECT_EQ(GetPx(s.target, 5, 0), kBackground);
         EXPECT_EQ(GetPx(s.target, 4, 0), Glyph(0));
       }},
      {"y = -2 draws the cell from its third row at y = 0",
       {}, 8, 8, 0, 16, 16, U'あ', 0, -2, 0,
       [](Scene& s) {
         // Mask rows 0 and 1 fall above the target. Row 2 starts with level 16, alpha 63, and row
         // 3 with 64, alpha 255; the cell's last row lands on y = 5.
         EXPECT_EQ(GetPx(s.target, 1, 0), Glyph(63));  // mask row 2
         EXPECT_EQ(GetPx(s.target, 1, 1), Glyph(255));
         EXPECT_EQ(GetPx(s.target, 0, 6), kBackground);
       }},
      {"border: the border glyph at the nine positions in order, the glyph at (+1, +1)",
       {}, 8, 8, 0, 16, 16, U'あ', 2, 3, kTextBorder,
       [](Scene& s) {
         using C = RecordingLayer::Call;
         // The first call replaces the cell and so clears it; the other eight must add to it,
         // clockwise round the edge and then the centre. The text glyph comes last or the border
         // would cover it. Its 7 x 7 size, one less than the cell, makes it end at (9, 10), the
         // last pixel of the cell at (2, 3).
         const std::vector<C> expected = {
             {"Copy1", 2, 3, 8, 8, 0, 0},     {"Composite", 3, 3, 8, 8, 0, 0},
             {"Composite", 4, 3, 8, 8, 0, 0}, {"Composite", 4, 4, 8, 8, 0, 0},
             {"Composite", 4, 5, 8, 8, 0, 0}, {"Composite", 3, 5, 8, 8, 0, 0},
             {"Composite", 2, 5, 8, 8, 0, 0}, {"Composite", 2, 4, 8, 8, 0, 0},
             {"Composite", 3, 4, 8, 8, 0, 0}, {"BlendAlpha", 3, 4, 7, 7, 0, 0},
         };
         EXPECT_EQ(s.target.calls, expected);
         EXPECT_EQ(GetPx(s.target, 3, 3), Glyph(255, kBorder));  // border at (x, y) + mask (1, 0)
         EXPECT_EQ(GetPx(s.target, 4, 4), Glyph(255));           // main glyph at (+1, +1)
       }},
      {"escapement -900: left = (average width - black box) / 2, top = |origin y|",
       {.ave_char_width = 9, .origin_x = -5, .origin_y = -2}, 10, 10, -900, 16, 16, U'あ', 0, 0, 0,
       [](Scene& s) {
         // Left is (9 - 3) / 2 = 3 and top is |-2| = 2. The negative origin x plays no part in
         // this direction.
         EXPECT_EQ(GetPx(s.target, 3, 2), Glyph(255));
         EXPECT_EQ(GetPx(s.target, 2, 2), Glyph(0));
         EXPECT_EQ(GetPx(s.target, 3, 1), Glyph(0));
       }},
      {"escapement -900 never places the mask left of the cell",
       {.ave_char_width = 1, .origin_x = -5, .origin_y = 3}, 10, 10, -900, 16, 16, U'あ', 0, 0, 0,
       [](Scene& s) { EXPECT_EQ(GetPx(s.target, 0, 3), Glyph(255)); }},
      {"escapement 900: left = origin x + ascent, top = |origin y|",
       {.ascent = 4, .origin_x = 1, .origin_y = -3}, 10, 10, 900, 16, 16, U'あ', 0, 0, 0,
       [](Scene& s) {
         // Left is 1 + 4 = 5 and top is |-3| = 3.
         EXPECT_EQ(GetPx(s.target, 5, 3), Glyph(255));
         EXPECT_EQ(GetPx(s.target, 4, 3), Glyph(0));
       }},
      {"a glyph rising above the ascent is cut at the cell's top",
       {.ascent = 6, .origin_y = 8}, 8, 8, 0, 16, 16, U'あ', 0, 0, 0,
       [](Scene& s) {
         // Top is 6 - 8 = -2, so the first two mask rows are cut and the third one lands on the
         // cell's top row.
         EXPECT_EQ(GetPx(s.target, 1, 0), Glyph(63));  // mask row 2 at the top row
         EXPECT_EQ(GetPx(s.target, 1, 1), Glyph(255));
         EXPECT_EQ(GetPx(s.target, 1, 2), Glyph(0));
       }},
      {"a glyph past the cell's right and bottom edges is cut there",
       {.ascent = 6, .origin_x = 6, .origin_y = 0}, 8, 8, 0, 16, 16, U'あ', 0, 0, 0,
       [](Scene& s) {
         // The mask starts at column 6 and row 6 - 0 = 6, so only its first two columns and rows
         // fit into the 8 x 8 cell. The third column would land on x = 8.
         EXPECT_EQ(GetPx(s.target, 6, 6), Glyph(255));
         EXPECT_EQ(GetPx(s.target, 7, 7), Glyph(255));  // mask (1, 1)
         EXPECT_EQ(GetPx(s.target, 8, 6), kBackground);
       }},
      {"a cell above 128 renders in a work area of its own size",
       {.ascent = 190, .origin_x = 196, .origin_y = 2}, 200, 200, 0, 210, 210, U'あ', 5, 5,
       kTextBorder,
       [](Scene& s) {
         // The position is the cell's corner at 5, plus 1 for the glyph inside its border, plus
         // the mask's place: origin x 196 and top 190 - 2 = 188.
         EXPECT_EQ(GetPx(s.target, 5 + 1 + 196, 5 + 1 + 188), Glyph(255));
         // The work area needs the cell plus 4 pixels, here 200 + 4.
         EXPECT_GE(s.renderer.GetWorkLayer()->GetWidth(), 204);
       }},
      {"a bordered cell at the target's right and bottom edges is cut to the target",
       {}, 8, 8, 0, 10, 10, U'あ', 6, 6, kTextBorder | kTextBlend,
       [](Scene& s) {
         EXPECT_EQ(GetPx(s.target, 8, 7), Glyph(255));  // main glyph: 6 + 1 + 1, 6 + 1 + 0
         EXPECT_EQ(GetPx(s.target, 5, 9), kBackground);
       }},
      {"a cell far off the target draws nothing",
       {}, 8, 8, 0, 10, 10, U'あ', INT32_MAX - 1, 0, kTextBorder,
       [](Scene& s) {
         // Adding the cell's width of 8 to this x goes past the range of int. A sum that wrapped
         // round could bring the cell back onto the target.
         for (int y = 0; y < 10; ++y)
           for (int x = 0; x < 10; ++x) ASSERT_EQ(GetPx(s.target, x, y), kBackground);
       }},
      {"a replacing cell far off the target draws nothing",
       {}, 8, 8, 0, 10, 10, U'あ', INT32_MAX - 1, INT32_MAX, 0,
       [](Scene& s) {
         // The same limit on the replacing path, with both coordinates at the edge of the range.
         for (int y = 0; y < 10; ++y)
           for (int x = 0; x < 10; ++x) ASSERT_EQ(GetPx(s.target, x, y), kBackground);
       }},
      {"a code point outside the basic plane is asked for whole",
       {}, 8, 8, 0, 16, 16, U'\U00020B9F', 0, 0, 0,
       [](Scene& s) {
         // U+20B9F takes two units in UTF-16, D842 and DF9F. The font has to see the one value
         // instead of either half.
         ASSERT_FALSE(s.source.asked.empty());
         EXPECT_EQ(s.source.asked.back(), U'\U00020B9F');
         EXPECT_EQ(GetPx(s.target, 1, 0), Glyph(255));
       }},
      {"the second font is made 2 smaller at weight 700 and used with flag 1",
       {}, 12, 12, 0, 16, 16, U'あ', 0, 0, kTextSecondFont,
       [](Scene& s) {
         // SetFont opens both fonts at once, the normal one first, whatever flags are drawn with
         // later.
         ASSERT_EQ(s.source.requests.size(), 2u);
         EXPECT_EQ(s.source.requests[0].cell_height, 12);
         EXPECT_EQ(s.source.requests[0].weight, 400);
         EXPECT_EQ(s.source.requests[1].cell_height, 10);
         EXPECT_EQ(s.source.requests[1].weight, 700);
         // The fake font repeats the requested height, so 10 proves that the flag picked the
         // second request, 12 - 2.
         EXPECT_EQ(s.renderer.GetTextMetrics(kTextSecondFont)->height, 10);
         EXPECT_EQ(s.renderer.GetGlyphMetrics(U'あ', 0)->advance_x, 5);
       }},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so neither logged calls nor requests carry over.
    Scene scene(c.target_w, c.target_h);
    scene.source.shape = c.shape;
    scene.renderer.SetFont("Fake", c.cell_w, c.cell_h, c.escapement);
    // The colour goes in with a full top byte although the checks expect the mask's alpha there,
    // so every case also shows that the top byte is ignored.
    scene.renderer.DrawChar(c.code_point, c.x, c.y, kColour | 0xFF000000u, kBorder, &scene.target,
                            c.flags);
    c.check(scene);
    EXPECT_TRUE(scene.failures.empty());
  }
}

TEST(GdiTextRendererTest, BlankInputs) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Code point 0 needs the counted constructor, since a plain literal would end at the zero. ED A0
  // 80 would decode to D800, and E3 81 is あ without its last byte, 82.
  const std::vector<Case> cases = {
      {"empty text", ""},
      {"code point 0", std::string(1, '\0')},
      {"a lone surrogate", "\xED\xA0\x80"},
      {"a cut-off sequence", "\xE3\x81"},
      {"a stray continuation byte", "\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(16, 16);
    scene.renderer.SetFont("Fake", 8, 8, 0);
    scene.renderer.DrawText(c.text, 0, 0, kColour, kBorder, &scene.target, 0);
    // With an image this pixel would have alpha 255, and with no drawing at all it would keep the
    // background. Alpha 0 in the text colour shows that a blank cell was drawn, even for empty
    // text.
    EXPECT_EQ(GetPx(scene.target, 1, 0), Glyph(0));
    // The fake font has an image for the replacement character, so broken input must not be turned
    // into it on the way to the font.
    for (char32_t asked : scene.source.asked) EXPECT_NE(asked, base::kReplacementChar);
  }
  // Out-of-range code points reach the font as blanks; the font contract gives no image.
  for (char32_t cp : {char32_t{0xD800}, char32_t{0x110000}}) {
    Scene scene(16, 16);
    scene.renderer.SetFont("Fake", 8, 8, 0);
    scene.renderer.DrawChar(cp, 0, 0, kColour, kBorder, &scene.target, 0);
  }
}

TEST(GdiTextRendererTest, CellsOfNoSizeDrawNothing) {
  for (auto [w, h] : {std::pair{0, 8}, std::pair{8, 0}, std::pair{-4, 8}, std::pair{8, -1}}) {
    Scene scene(16, 16);
    scene.renderer.SetFont("Fake", w, h, 0);
    scene.renderer.DrawChar(U'あ', 0, 0, kColour, kBorder, &scene.target, kTextBorder);
    // No raster call may be made, not even one of zero size. Such a cell is no error either, so
    // nothing is reported.
    EXPECT_TRUE(scene.target.calls.empty()) << w << "x" << h;
    EXPECT_TRUE(scene.failures.empty());
  }
}

TEST(GdiTextRendererTest, FontsThatCannotBeMadeReportAndDrawBlank) {
  {
    Scene scene(16, 16);
    scene.source.refuse = true;
    scene.renderer.SetFont("Fake", 8, 8, 0);
    // SetFont tries both fonts and reports each one, hence the same message twice.
    EXPECT_EQ(scene.failures,
              (std::vector<std::string>{"Failed to create font.", "Failed to create font."}));
    scene.renderer.DrawChar(U'あ', 0, 0, kColour, kBorder, &scene.target, 0);
    // Without a font the cell is still replaced by transparent pixels, as for a space.
    EXPECT_EQ(GetPx(scene.target, 1, 0), Glyph(0));
    EXPECT_EQ(scene.renderer.GetTextMetrics(0), nullptr);
  }
  {
    // A cell height above 1024 is refused before any face is asked for it.
    Scene scene(16, 16);
    // The second font is 2 smaller, so 1027 is the lowest height at which both, 1027 and 1025, lie
    // above the limit.
    scene.renderer.SetFont("Fake", 8, 1027, 0);  // the second font at 1025
    ASSERT_EQ(scene.source.requests.size(), 0u);
    EXPECT_EQ(scene.failures.size(), 2u);
  }
}

TEST(GdiTextRendererTest, EveryLayerKindTakesTheSamePixels) {
  for (int flags : {0, kTextBlend, kTextBorder, kTextBorder | kTextBlend}) {
    // Filled by the first layer kind; the later ones are compared with it, so the plain DIB sets
    // the standard for each flag value.
    std::vector<uint32_t> reference;
    for (test::Kind kind : {test::Kind::kDib, test::Kind::kDibDc, test::Kind::kTexture}) {
      SCOPED_TRACE(std::string(test::KindName(kind)) + " flags " + std::to_string(flags));
      FakeSource source;
      GdiTextRenderer renderer(&source, [](std::string_view) {});
      renderer.SetFont("Fake", 8, 8, 0);
      auto target = test::MakeLayer(kind, 12, 12);
      target->FillColor(0, 0, 12, 12, kBackground, 1);
      if (kind == test::Kind::kTexture) {
        // Uploading first sets the flag to 1. Otherwise the check after drawing could pass without
        // the renderer having marked the texture as changed.
        static_cast<CTextureLayer*>(target.get())->Upload();
        ASSERT_EQ(target->GetUploadedFlag(), 1);
      }
      // The negative x makes every layer kind go through clipping at the left edge as well.
      renderer.DrawChar(U'あ', -1, 2, kColour, kBorder, target.get(), flags);
      EXPECT_EQ(target->GetUploadedFlag(), 0);  // a texture uploads the new pixels
      const std::vector<uint32_t> pixels = test::Pixels(*target);
      if (reference.empty()) {
        reference = pixels;
      } else {
        EXPECT_EQ(pixels, reference);
      }
    }
  }
}

TEST(GdiTextRendererTest, OwnersWorkLayerIsUsedOnlyWhenLargeEnough) {
  Scene scene(16, 16);
  CDIBDC small;
  small.Create(128, 128, 0);
  scene.renderer.SetWorkLayer(&small);
  // The work area needs 4 pixels more than the cell: 124 + 4 = 128 just fits into the owner's
  // layer, while 125 + 4 = 129 doesn't.
  scene.renderer.SetFont("Fake", 124, 124, 0);
  EXPECT_EQ(scene.renderer.GetWorkLayer(), &small);
  // The choice is made again for each font, so the renderer moves to a layer of its own although
  // the owner's one is still set.
  scene.renderer.SetFont("Fake", 125, 125, 0);
  EXPECT_NE(scene.renderer.GetWorkLayer(), &small);
  EXPECT_GE(scene.renderer.GetWorkLayer()->GetHeight(), 129);
}

}  // namespace
}  // namespace render
