// The input field in-process, on fake glyphs (solid blocks at the top-left of
// their cells) and constructed input-method events: the length limit, the
// composition's colours by attribute, the caret's exact pixels, wrapping at
// the pen only, a line break as a character, long texts and compositions,
// characters outside the BMP and lone surrogates, a result with a new
// composition in one event, and the loader's builder.
#include "ui/input_field.h"

#include <gtest/gtest.h>

#include "core/app/win_hook.h"
#include "tests/ui/style_test_support.h"
#include "tests/ui/text_test_glyphs.h"

namespace {

using ui::test::FakeGlyphSource;
using ui::test::PixelAt;

constexpr uint32_t kFront = 0xFF0000u, kBack = 0x000080u, kBorder = 0x00FF00u;
constexpr uint32_t kChFront = 0xFFFF00u, kChBack = 0x004000u, kChBorder = 0x00FFFFu;
constexpr uint32_t kCaret = CInputStyleObject::kCaretColour;

struct Field {
  explicit Field(int width = 160, int height = 48, uint32_t length = 5, bool cursor = true,
                 int layout = 0) {
    CInputStyleDesc desc;
    desc.definition.name = CStringUTF8("in");
    desc.definition.rect = render::SpriteRect{0, 0, width, height};
    desc.face = CStringUTF8("fake");
    desc.font_size = 16;
    desc.cell_width = 16;
    desc.cell_height = 16;
    desc.layout = layout;
    desc.front_color = kFront;
    desc.back_color = kBack;
    desc.border_color = kBorder;
    desc.chfront_color = kChFront;
    desc.chback_color = kChBack;
    desc.chborder_color = kChBorder;
    desc.length = length;
    desc.cursor = cursor;
    field.Setup(desc, false);
    shown.Create(width, height, 0);
  }
  render::ILayer& Reveal() {
    field.Reveal(&shown);
    return shown;
  }
  FakeGlyphSource glyphs;
  CInputStyleObject field{&glyphs};
  render::CDIB shown;
};

ImeEvent Composition(std::u16string text, std::vector<uint8_t> attributes,
                     std::u16string result = {}) {
  ImeEvent e;
  e.kind = CImeControl::kChanged;
  e.flags =
      CInputStyleObject::kCompositionFlag | (result.empty() ? 0 : CInputStyleObject::kResultFlag);
  e.composition = std::move(text);
  e.attributes = std::move(attributes);
  e.result = std::move(result);
  return e;
}

ImeEvent Result(std::u16string text) {
  ImeEvent e;
  e.kind = CImeControl::kChanged;
  e.flags = CInputStyleObject::kResultFlag;
  e.result = std::move(text);
  return e;
}

ImeEvent Ended() {
  ImeEvent e;
  e.kind = CImeControl::kEnded;
  return e;
}

uint8_t Channel(uint32_t pixel, int shift) { return static_cast<uint8_t>(pixel >> shift & 0xFF); }

TEST(InputField, TheLimitCutsCommittedResults) {
  struct Case {
    uint32_t limit;
    const char* text;
    std::u16string result;
    const char* want;
  };
  const Case cases[] = {
      {5, "あいうえ", u"かきく", "あいうえか"},
      {5, "あいうえおかき", u"", "あいうえお"},  // SetText cuts too
      {0, "", u"かな", ""},
      {0xFFFFFFFFu, "あ", u"いう", "あいう"},
      {3, "ab", u"\U0001F600\U0001F601", "ab\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    Field f(160, 48, c.limit);
    f.field.SetText(CStringUTF8(c.text));
    if (!c.result.empty()) f.field.OnImeEvent(Result(c.result));
    EXPECT_EQ(f.field.GetText().str(), c.want);
    EXPECT_EQ(f.field.GetShownText().str(), c.want);
  }
  EXPECT_EQ(CInputStyleObject::LimitLength(CStringUTF8("あいう"), 2).str(), "あい");
  EXPECT_EQ(CInputStyleObject::LimitLength(CStringUTF8("あいう"), 3).str(), "あいう");
}

TEST(InputField, TheCompositionShowsInItsColoursByAttribute) {
  Field f;
  f.field.SetText(CStringUTF8("あ"));
  EXPECT_TRUE(f.field.TakeChanged() == false);
  // Attribute 1: the composition colours; 2: front and border swapped in from
  // the composition border and front, the back normal.
  f.field.OnImeEvent(Composition(u"かな", {1, 2}));
  EXPECT_TRUE(f.field.TakeChanged());
  EXPECT_EQ(f.field.GetText().str(), "あ");
  EXPECT_EQ(f.field.GetShownText().str(), "あかな");
  EXPECT_EQ(f.field.GetAttributes(), (std::vector<uint8_t>{0, 1, 2}));
  render::ILayer& text = *f.field.GetTextLayer();
  // The glyph box is the whole 16 x 16 cell: its back fills where no ink is.
  EXPECT_EQ(PixelAt(text, 15, 15), 0xFF000000u | kBack);
  EXPECT_EQ(PixelAt(text, 31, 15), 0xFF000000u | kChBack);
  EXPECT_EQ(PixelAt(text, 47, 15), 0xFF000000u | kBack);
  EXPECT_EQ(PixelAt(text, 48, 0), 0u);  // no fourth character
  // Ink at each cell's top-left, in its front colour over its back.
  const uint32_t ink0 = PixelAt(text, 0, 0), ink1 = PixelAt(text, 16, 0),
                 ink2 = PixelAt(text, 32, 0);
  EXPECT_GT(Channel(ink0, 16), 0);  // red over navy
  EXPECT_EQ(Channel(ink0, 8), 0);
  EXPECT_GT(Channel(ink1, 16), 0);  // yellow over dark green
  EXPECT_EQ(Channel(ink1, 0), 0);
  EXPECT_EQ(Channel(ink2, 16), 0);  // cyan over navy
  EXPECT_GT(Channel(ink2, 8), 0);
  // An end without a result shows the committed text again.
  f.field.OnImeEvent(Ended());
  EXPECT_TRUE(f.field.TakeChanged());
  EXPECT_EQ(f.field.GetShownText().str(), "あ");
  EXPECT_EQ(PixelAt(text, 31, 15), 0u);
}

TEST(InputField, CompositionsOfEveryShape) {
  // A result with a new composition: the result is committed first.
  {
    Field f(160, 48, 5);
    f.field.SetText(CStringUTF8("あ"));
    f.field.OnImeEvent(Composition(u"う", {1}, u"い"));
    EXPECT_EQ(f.field.GetText().str(), "あい");
    EXPECT_EQ(f.field.GetShownText().str(), "あいう");
    EXPECT_EQ(f.field.GetAttributes(), (std::vector<uint8_t>{0, 0, 1}));
  }
  // Astral characters take their first unit's attribute; a lone surrogate is U+FFFD.
  {
    Field f;
    f.field.OnImeEvent(Composition(u"\U0001F600か\xD800", {1, 0, 2, 1}));
    EXPECT_EQ(f.field.GetShownText().str(), "\xF0\x9F\x98\x80か\xEF\xBF\xBD");
    EXPECT_EQ(f.field.GetAttributes(), (std::vector<uint8_t>{1, 2, 1}));
  }
  // 2,000 units: the control's 1,000 are kept; attributes shorter than the text read 0.
  {
    Field f(160, 48, 5);
    f.field.OnImeEvent(Composition(std::u16string(2000, u'か'), {1}));
    EXPECT_EQ(f.field.GetAttributes().size(), 1000u);
    EXPECT_EQ(f.field.GetAttributes()[0], 1);
    EXPECT_EQ(f.field.GetAttributes()[999], 0);
    f.Reveal();
  }
  // An empty composition shows the text alone.
  {
    Field f;
    f.field.SetText(CStringUTF8("あ"));
    f.field.OnImeEvent(Composition(u"", {}));
    EXPECT_EQ(f.field.GetShownText().str(), "あ");
    EXPECT_TRUE(f.field.IsChanged());
  }
  // A 2,000-character text without a limit keeps an attribute per character.
  {
    Field f(160, 48, 0xFFFFFFFFu);
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "あ";
    f.field.SetText(CStringUTF8(text));
    EXPECT_EQ(f.field.GetAttributes().size(), 2000u);
    f.field.OnImeEvent(Composition(u"かな", {1, 1}));
    EXPECT_EQ(f.field.GetAttributes().size(), 2002u);
    f.Reveal();
  }
}

TEST(InputField, TheCaretIsAnIBeamAfterTheLastCharacter) {
  Field f;
  render::ILayer& empty = f.Reveal();
  // On an empty text it stands at the first line's origin.
  EXPECT_EQ(f.field.GetCaretPen(), f.field.LineOrigin(0));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool bar = (y == 0 || y == 15) && x >= 4 && x <= 7;
      const bool beam = x == 5 || x == 6;
      EXPECT_EQ(PixelAt(empty, x, y), bar || beam ? kCaret : 0u) << x << "," << y;
    }
  }
  f.field.SetText(CStringUTF8("あa"));
  render::ILayer& two = f.Reveal();
  EXPECT_EQ(f.field.GetCaretPen(), (ui::TextPen{24, 0}));
  EXPECT_EQ(PixelAt(two, 24 + 5, 8), kCaret);
  EXPECT_EQ(PixelAt(two, 24 + 4, 0), kCaret);
  EXPECT_EQ(PixelAt(two, 24 + 4, 8), 0u);
  EXPECT_EQ(PixelAt(two, 15, 15), 0xFF000000u | kBack);  // the cells of the text

  // Centred: the origin of the first line, whatever it is.
  Field centred(160, 48, 5, true, 4);
  centred.Reveal();
  EXPECT_EQ(centred.field.GetCaretPen(), centred.field.LineOrigin(0));
  EXPECT_EQ(centred.field.GetCaretPen(), (ui::TextPen{80, 16}));
  // "cursor" false: no caret.
  Field hidden(160, 48, 5, false);
  render::ILayer& none = hidden.Reveal();
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 160; ++x) ASSERT_EQ(PixelAt(none, x, y), 0u) << x << "," << y;
  }
}

TEST(InputField, WrapsAtThePenOnlyAndDrawsALineBreak) {
  // 40 wide: the cell-aligned area is 32; "aあい" puts い at 24, half a cell
  // from the edge, still on the first line; う wraps.
  Field f(40, 48, 10);
  f.field.SetText(CStringUTF8("aあいう"));
  const ui::TextLayoutMetrics& m = f.field.GetMetrics();
  ASSERT_EQ(m.lines.size(), 2u);
  EXPECT_EQ(m.lines[0].units, 5);
  EXPECT_EQ(m.lines[1].units, 2);
  // The same at a field as wide as the area: the glyph past the right edge is cut.
  Field narrow(32, 48, 10);
  narrow.field.SetText(CStringUTF8("aあいう"));
  EXPECT_EQ(narrow.field.GetMetrics().lines[0].units, 5);
  narrow.Reveal();
  // A line break is a character of its own cell.
  Field breaks;
  breaks.field.SetText(CStringUTF8("a\nb"));
  ASSERT_EQ(breaks.field.GetMetrics().lines.size(), 1u);
  EXPECT_EQ(breaks.field.GetMetrics().lines[0].units, 3);
  EXPECT_EQ(PixelAt(*breaks.field.GetTextLayer(), 15, 15), 0xFF000000u | kBack);
}

TEST(InputField, ItsImeHookReportsToItAndLeavesTheHookListWithIt) {
  CWinHookList hooks;
  hooks.Add(nullptr);  // another hook of the window
  const size_t before = hooks.GetCount();
  {
    Field f;
    CImeControl* ime = f.field.SetImeControl(std::make_unique<CImeControl>(nullptr, nullptr));
    ASSERT_NE(ime, nullptr);
    EXPECT_FALSE(ime->IsEnabled());
    ime->Attach(&hooks);
    EXPECT_EQ(hooks.GetCount(), before + 1);
    // What the hook hands its callback reaches the field.
    CInputStyleObject::ImeCallback(Result(u"かな"), &f.field);
    EXPECT_EQ(f.field.GetText().str(), "かな");
  }
  EXPECT_EQ(hooks.GetCount(), before);
}

TEST(InputField, TheLoaderBuildsItAndNamesAMissingKey) {
  style_test::StyleWorld world;
  const std::string input =
      R"({"base":{"name":"in","no":9,"atr":0,"fbShow":true,"fbGroup":false,"group":"","x":0,"y":0,"w":64,"h":16},)"
      R"("face":"fake","cs":16,"cx":16,"cy":16,"bold":false,"border":false,"layout":0,"length":-1,)"
      R"("cursor":true,"string":"","front_color":16777215,"back_color":0,"border_color":0,)"
      R"("chfront_color":0,"chback_color":0,"chborder_color":0})";
  std::string menu = style_test::ReadFixture("menu.json");
  menu.replace(menu.find(R"("input":[])"), 10, "\"input\":[" + input + "]");
  world.Write("menu.json", menu);
  {
    auto package = world.Load("menu.json", false);
    auto* field = dynamic_cast<CInputStyleObject*>(package->Find(CStringUTF8("in")));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetKind(), CStyleObject::kInput);
    EXPECT_EQ(field->GetDescription().length, 0xFFFFFFFFu);
    EXPECT_TRUE(field->IsCaretShown());
  }
  for (const char* key : {"face", "cs", "length", "cursor", "chborder_color"}) {
    SCOPED_TRACE(key);
    std::string broken = menu;
    const size_t at = broken.find(std::string("\"") + key + "\":");
    broken.replace(at, 1, "\"x");
    world.Write("menu.json", broken);
    world.messages.clear();
    auto package = world.Load("menu.json", false, false);
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0], std::string("in に ") + key + " オブジェクトがありません。");
  }
}

}  // namespace
