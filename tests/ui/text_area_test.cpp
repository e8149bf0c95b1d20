// The text area widget on fake glyphs (and the loader on the real faces): the
// typewriter reveal, the settings that wait for the next layout, the picture
// made again by SetTextRect, the loader's textarea keys and a balloon's text
// that stays shown when its frame is rescaled.
#include "ui/text_area.h"

#include <gtest/gtest.h>

#include "render/fukidashi_sprite.h"
#include "render/texture_layer.h"
#include "tests/ui/style_test_support.h"
#include "tests/ui/text_test_glyphs.h"

namespace {

using render::SpriteRect;
using style_test::StyleWorld;
using ui::test::FakeGlyphSource;
using ui::test::InkBox;
using ui::test::WholeLayer;

// The rectangle holds edges rather than sizes, so Desc(100, 40, 20) covers 4..104 by 6..46 and
// gives five cells of 20 to a line. Ink boxes of the picture count from its own corner, not from
// (4, 6).
CTextStyleDesc Desc(int w, int h, int cell) {
  CTextStyleDesc d;
  d.definition.name = CStringUTF8("text");
  d.definition.rect = {4, 6, 4 + w, 6 + h};
  d.definition.atr = 5;
  d.face = CStringUTF8("face");
  d.ruby_face = CStringUTF8("face");
  d.font_size = cell;
  d.cell_width = cell;
  d.cell_height = cell;
  d.front_color = 0xFFFFFF;
  return d;
}

// Members are built in order and destroyed in reverse, so the glyph source and the failure list
// must stand before the widget, which holds a pointer to the one and a callback that writes to the
// other. The callback captures this, so an Area must stay at its address.
struct Area {
  FakeGlyphSource glyphs;
  std::vector<std::string> failures;
  CTextAreaStyleObject widget{&glyphs, [this](std::string_view m) { failures.emplace_back(m); }};

  explicit Area(const CTextStyleDesc& d, bool texture = false) { widget.Setup(d, texture); }
  // The layer is fetched on every call because SetTextRect makes the picture again, and it is
  // revealed before it is handed out. There is no null check, so use it only where a picture
  // exists.
  render::ILayer& Picture() {
    render::ILayer* layer = widget.GetInnerSprite()->GetPixelLayer();
    widget.Reveal(layer);
    return *layer;
  }
  // Both arguments call Picture(), so one call reveals twice; an expected box must hold for a
  // repeated reveal too. A picture without ink gives SpriteRect{}.
  SpriteRect Shown() { return InkBox(Picture(), WholeLayer(Picture())); }
};

// The package string becomes the second text, the part to be shown, but no SetText has laid
// anything out, so the reveal finds no measured line to copy.
TEST(TextArea, NothingShowsAfterSetupEvenWithAPackageString) {
  CTextStyleDesc d = Desc(100, 40, 20);
  d.string = CStringUTF8("あいう");
  Area area(d);
  EXPECT_EQ(area.widget.GetSecondText().str(), "あいう");
  EXPECT_EQ(area.Shown(), SpriteRect{});
  EXPECT_EQ(area.widget.GetKind(), 4);
  EXPECT_EQ(area.widget.GetAnchorPoint(0), (render::SpritePoint{-1, -1}));
}

TEST(TextArea, EachAppendedCharacterRevealsOneMoreCell) {
  Area area(Desc(100, 40, 20));
  area.widget.SetText(CStringUTF8("あいうえおか"));
  area.widget.SetSecondText(CStringUTF8(""));
  EXPECT_EQ(area.Shown(), SpriteRect{});
  const char* chars[] = {"あ", "い", "う", "え", "お", "か"};
  for (int k = 0; k < 6; ++k) {
    area.widget.AppendSecondText(CStringUTF8(chars[k]));
    EXPECT_EQ(area.widget.GetRefreshMode(), 2);
    // The previous length counts characters, not bytes: before the third append two kana are
    // shown, which is 6 bytes of UTF-8, and the value is 2. It has to be read after the append,
    // which is what sets it.
    EXPECT_EQ(area.widget.GetPreviousLength(), k);
    const SpriteRect ink = area.Shown();
    // Five cells to a line: the sixth character starts the second line.
    EXPECT_EQ(ink.bottom > 20, k == 5) << k;
    // For k = 2 the right edge must lie in 41..60: above 40 the newest cell has ink, up to 60 no
    // later cell shows. The sixth character is left out because the box then spans both lines and
    // its right edge still comes from the fifth cell.
    if (k < 5) {
      EXPECT_GT(ink.right, k * 20) << k;
      EXPECT_LE(ink.right, (k + 1) * 20) << k;
    }
  }
  // Replacing the shown text, unlike appending, starts again from length 0, and the ink of the
  // other five characters has to leave the picture.
  area.widget.SetSecondText(CStringUTF8("あ"));
  EXPECT_EQ(area.widget.GetRefreshMode(), 1);
  EXPECT_EQ(area.widget.GetPreviousLength(), 0);
  EXPECT_LE(area.Shown().right, 20);
}

TEST(TextArea, SettingsWaitForTheNextLayout) {
  CTextStyleDesc d = Desc(100, 40, 20);
  d.ruby = true;
  d.ruby_font_size = 10;
  d.layout = 4;
  d.line_bound = 2;
  Area area(d);
  // A centred layout never hangs.
  EXPECT_EQ(area.widget.GetLineBound(), 0);
  area.widget.SetFontSize(25);
  EXPECT_EQ(area.widget.GetFontSize(), 25);
  // Setting the main font size also replaces the ruby size of 10 with half the new size, rounded
  // down: 25 / 2 = 12.
  EXPECT_EQ(area.widget.GetRubyFontSize(), 12);
  area.widget.SetFrontColor(0x000000);
  // Colours come in as 0xRRGGBB and are kept with full alpha, so black reads back as 0xFF000000
  // and not as 0.
  EXPECT_EQ(area.widget.GetFrontColor(), 0xFF000000u);
  area.widget.SetBorderColor(0x123456);
  EXPECT_EQ(area.widget.GetBorderColor(), 0xFF123456u);
  area.widget.SetLineBound(2);
  EXPECT_EQ(area.widget.GetLineBound(), 0);
  // Nothing was laid out by the setters.
  EXPECT_TRUE(area.widget.GetMetrics().lines.empty());
}

TEST(TextArea, SetTextRectEmptiesThePictureUntilTheNextText) {
  Area area(Desc(100, 40, 20));
  area.widget.SetText(CStringUTF8("あい"));
  area.widget.SetSecondText(CStringUTF8("あい"));
  ASSERT_NE(area.Shown(), SpriteRect{});
  // Visibility and opacity are set before the rectangle changes, so that the checks below can tell
  // values carried over from defaults.
  area.widget.SetVisible(1);
  area.widget.SetAlpha(128);
  area.widget.SetTextRect(10, 10, 90, 50, 0);
  EXPECT_EQ(area.Shown(), SpriteRect{});
  EXPECT_EQ(area.widget.GetRect(), (SpriteRect{10, 10, 90, 50}));
  // The new picture keeps the old one's visibility and opacity.
  EXPECT_TRUE(area.widget.IsVisible());
  EXPECT_EQ(area.widget.GetAlpha(), 128);
  // Only the layout text is set again. The shown text survives both SetTextRect and SetText, so
  // the ink returns without another SetSecondText.
  area.widget.SetText(CStringUTF8("あい"));
  EXPECT_NE(area.Shown(), SpriteRect{});
}

TEST(TextArea, EscapedTextBecomesTextAndShownText) {
  CTextStyleDesc d = Desc(100, 60, 20);
  d.ruby = true;
  d.ruby_font_size = 10;
  // The doubled backslashes put a backslash and a letter into the string, as a package would hold
  // them; SetEscapedText turns these pairs into the real ruby marker and line break. With ruby the
  // line pitch is 20 + 10 = 30, so two lines exactly fill the height of 60.
  d.string = CStringUTF8("\\rかな\\r仮名\\nあ");
  Area area(d);
  area.widget.SetEscapedText();
  EXPECT_EQ(area.widget.GetText().str(), "\rかな\r仮名\nあ");
  EXPECT_EQ(area.widget.GetSecondText().str(), "\rかな\r仮名\nあ");
  EXPECT_EQ(area.widget.GetMetrics().lines.size(), 2u);
  EXPECT_NE(area.Shown(), SpriteRect{});
}

TEST(TextArea, DrawRevealsAndDrawWithSkipsTheRevealOfATexture) {
  StyleWorld world;
  Area memory(Desc(40, 20, 20));
  memory.widget.SetText(CStringUTF8("あ"));
  memory.widget.SetSecondText(CStringUTF8("あ"));
  memory.widget.SetVisible(1);
  render::CDIB target;
  target.Create(64, 48, 0);
  // The widget covers 4..44 by 6..26, inside the 64 x 48 target, so revealed ink is not lost to
  // clipping.
  memory.widget.DrawWith(&target, 0, 0, 1.0f, nullptr);
  EXPECT_NE(InkBox(target, WholeLayer(target)), SpriteRect{});

  Area texture(Desc(40, 20, 20), true);
  texture.widget.SetText(CStringUTF8("あ"));
  texture.widget.SetSecondText(CStringUTF8("あ"));
  texture.widget.SetVisible(1);
  // The layer is taken straight from the sprite because Area::Picture() would reveal it and so
  // hide whether DrawWith did.
  render::ILayer* picture = texture.widget.GetInnerSprite()->GetPixelLayer();
  texture.widget.DrawWith(&target, 0, 0, 1.0f, nullptr);
  EXPECT_EQ(InkBox(*picture, WholeLayer(*picture)), SpriteRect{});
  texture.widget.Draw({}, 0, 0, 1.0f);
  EXPECT_NE(InkBox(*picture, WholeLayer(*picture)), SpriteRect{});
}

TEST(TextArea, AGroupMemberStaysOutOfTheDrawList) {
  StyleWorld world;
  CTextStyleDesc d = Desc(40, 20, 20);
  d.definition.fbGroup = true;
  Area area(d);
  EXPECT_FALSE(world.Listed(&area.widget));
  EXPECT_FALSE(world.Listed(area.widget.GetInnerSprite()));
  // A new rectangle makes the picture again, so the inner sprite is fetched and checked a second
  // time: the rebuild must not put it into the draw list either.
  area.widget.SetTextRect(0, 0, 30, 30, 0);
  EXPECT_FALSE(world.Listed(&area.widget));
  EXPECT_FALSE(world.Listed(area.widget.GetInnerSprite()));
}

TEST(TextArea, UnusableSizesDrawNothingAndNeverFail) {
  struct Case {
    const char* name;
    int font, cell;
  };
  for (const Case& c :
       {Case{"cell 0", 20, 0}, Case{"font 0", 0, 20}, Case{"font 1025", 1025, 20}}) {
    CTextStyleDesc d = Desc(100, 40, c.cell);
    d.font_size = c.font;
    Area area(d);
    area.widget.SetText(CStringUTF8("あい"));
    area.widget.SetSecondText(CStringUTF8("あい"));
    EXPECT_EQ(area.Shown(), SpriteRect{}) << c.name;
    // Only a font that cannot be made is reported (once per font of each renderer).
    EXPECT_EQ(area.failures.empty(), c.font != 1025) << c.name;
  }
  // A rectangle past the caps makes an empty picture.
  CTextStyleDesc huge = Desc(100, 40, 20);
  huge.definition.rect = {0, 0, 20000, 10};
  Area area(huge);
  area.widget.SetText(CStringUTF8("あい"));
  // The width is read instead of calling Shown(), which would dereference the layer unchecked.
  EXPECT_EQ(area.widget.GetInnerSprite()->GetWidth(), 0);
  // Released twice, and never set up: both harmless.
  area.widget.Release();
  area.widget.Release();
  CTextAreaStyleObject bare;
}

// ---- The loader ----

const char* kTextAreaElement =
    R"({"base":{"name":"msg","no":1,"atr":3,"fbShow":true,"fbGroup":false,"group":"",)"
    R"("x":2,"y":4,"w":60,"h":40},"face":"ＭＳ ゴシック","cs":16,"cx":16,"cy":16,)"
    R"("rubi":true,"rubi_face":"ＭＳ ゴシック","rubi_cs":8,"bold":false,"border":true,)"
    R"("layout":0,"string":"あ","front_color":4294967295,"border_color":255,)"
    R"("line_bound":1,"vertical":false})";

// The fixture must hold the empty array in exactly this spelling, without spaces; otherwise find
// returns npos and replace throws std::out_of_range.
std::string PackageWith(const std::string& element) {
  std::string menu = style_test::ReadFixture("menu.json");
  const std::string empty = R"("textarea":[])";
  menu.replace(menu.find(empty), empty.size(), R"("textarea":[)" + element + "]");
  return menu;
}

TEST(TextAreaLoader, ATextareaElementBuildsATextArea) {
  StyleWorld world;
  world.Write("text.json", PackageWith(kTextAreaElement));
  auto package = world.Load("text.json", false);
  auto* area = dynamic_cast<CTextAreaStyleObject*>(package->Find(CStringUTF8("msg")));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->GetRect(), (SpriteRect{2, 4, 62, 44}));
  EXPECT_EQ(area->GetFrontColor(), 0xFFFFFFFFu);
  // The element's 255 is 0x0000FF, blue, and gains full alpha like the colours given to the
  // setters.
  EXPECT_EQ(area->GetBorderColor(), 0xFF0000FFu);
  EXPECT_EQ(area->GetStyleFlags(), 2);
  EXPECT_EQ(area->GetLineBound(), 1);
  EXPECT_EQ(area->GetDescription().ruby_font_size, 8);
  EXPECT_TRUE(world.messages.empty());
}

TEST(TextAreaLoader, EachMissingOrMistypedKeyHasItsMessage) {
  const std::string element = kTextAreaElement;
  for (const char* key :
       {"face", "cs", "cx", "cy", "rubi", "rubi_face", "rubi_cs", "bold", "border", "layout",
        "string", "front_color", "border_color", "line_bound", "vertical"}) {
    StyleWorld world;
    // The quotes and the colon belong to the needle, so "rubi" does not match "rubi_face" or
    // "rubi_cs", and "face" does not match the end of "rubi_face".
    const std::string needle = std::string("\"") + key + "\":";
    const size_t at = element.find(needle);
    ASSERT_NE(at, std::string::npos) << key;
    // Mistyped: the value becomes an array.
    std::string broken = element;
    // The old value moves under a new key: "cs":16 becomes "cs":[0],"was":16. The JSON stays well
    // formed, so the one message comes from the type of the key and not from the parser.
    broken.insert(at + needle.size(), "[0],\"was\":");
    world.Write("text.json", PackageWith(broken));
    world.Load("text.json", false, false);
    ASSERT_EQ(world.messages.size(), 1u) << key;
    EXPECT_EQ(world.messages[0], std::string("msg に ") + key + " オブジェクトがありません。");
  }
}

TEST(TextAreaLoader, ARectanglePastTheCapsFailsTheObject) {
  StyleWorld world;
  std::string element = kTextAreaElement;
  // The 6 is the length of the replaced text "w":60 with its quotes. All keys keep their types, so
  // the load gets past the key checks and fails when the object is made.
  element.replace(element.find(R"("w":60)"), 6, R"("w":20000)");
  world.Write("text.json", PackageWith(element));
  world.Load("text.json", false, false);
  ASSERT_EQ(world.messages.size(), 1u);
  EXPECT_EQ(world.messages[0], "スタイルオブジェクトの作成に失敗しました。");
}

// ---- Balloons ----

class Frames final : public render::IFrameImageSource {
 public:
  // The device is borrowed, so it must outlive this source and the layers made from it.
  explicit Frames(platform::RenderDevice* device) : m_device(device) {}
  // Name and size arguments are ignored: every frame is 80 x 40, and the rectangles expected of
  // the balloon follow from that.
  std::unique_ptr<render::ILayer> LoadLayer(const CStringUTF8&, int, int) override {
    auto layer = std::make_unique<render::CTextureLayer>(m_device);
    layer->Create(80, 40, 0);
    return layer;
  }

 private:
  platform::RenderDevice* m_device;
};

TEST(TextAreaBalloon, ARescaledBalloonStillShowsItsText) {
  StyleWorld world;
  FakeGlyphSource glyphs;
  // The balloon makes its text area through this factory, which refers to glyphs; glyphs is
  // therefore declared first and destroyed last of the two.
  render::CFukidashiSprite balloon(
      false, [&glyphs] { return std::make_unique<CTextAreaStyleObject>(&glyphs); });
  Frames frames(world.display.GetRenderDevice());
  render::FukidashiPlacement placement;
  placement.x = 10;
  placement.y = 5;
  placement.priority = 100;
  placement.text_offset_x = 3;
  placement.text_offset_y = 2;
  // The description has no size of its own, since the text area takes its size from the frame.
  placement.text = MakeBalloonTextSettings(Desc(0, 0, 16));
  ASSERT_TRUE(balloon.Create(CStringUTF8("frame"), placement, frames));
  auto* text = dynamic_cast<CTextAreaStyleObject*>(balloon.GetTextArea());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetPriority(), 101);
  // Left is 10 + 3 and top 5 + 2; the frame's 80 x 40 then gives 13 + 80 = 93 and 7 + 40 = 47.
  EXPECT_EQ(text->GetRect(), (SpriteRect{13, 7, 93, 47}));
  text->SetText(CStringUTF8("あいう"));
  text->SetSecondText(CStringUTF8("あいう"));
  EXPECT_TRUE(text->IsVisible());
  balloon.SetScale(1.5f, 1.5f);
  EXPECT_TRUE(text->IsVisible());
  // Only the size is scaled, to 120 x 60; the text offset stays at (3, 2), so the corner remains
  // (13, 7) and the far edges are 133 and 67.
  EXPECT_EQ(text->GetRect(), (SpriteRect{13, 7, 133, 67}));
  text->SetText(CStringUTF8("あいう"));
  // The layer is fetched after the rescale, as the new rectangle may have replaced the earlier
  // one, and Draw must run before the ink is read because it does the reveal.
  render::ILayer* picture = text->GetInnerSprite()->GetPixelLayer();
  text->Draw({}, 0, 0, 1.0f);
  EXPECT_NE(InkBox(*picture, WholeLayer(*picture)), SpriteRect{});
  EXPECT_EQ(picture->GetLayerKind(), 2);
}

}  // namespace
