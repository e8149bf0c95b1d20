// The balloon window's side of a message on a real balloon: the opacity on
// the balloon and its frame, the layout text with its sections and the typed
// text without them.
#include "gamemode/play/balloon_window.h"

#include <gtest/gtest.h>

#include "render/fukidashi_sprite.h"
#include "render/sprite_anime.h"
#include "render/texture_layer.h"
#include "tests/ui/style_test_support.h"
#include "tests/ui/text_test_glyphs.h"
#include "ui/text_area.h"

namespace gamemode {
namespace {

// Answers each frame request with a new 80 x 40 layer whatever name is asked for, so the balloon
// needs no picture on disk. The device is only borrowed and must outlive this object.
class Frames final : public render::IFrameImageSource {
 public:
  explicit Frames(platform::RenderDevice* device) : m_device(device) {}
  std::unique_ptr<render::ILayer> LoadLayer(const CStringUTF8&, int, int) override {
    auto layer = std::make_unique<render::CTextureLayer>(m_device);
    layer->Create(80, 40, 0);
    return layer;
  }

 private:
  platform::RenderDevice* m_device;
};

// Member order matters: the sprite's text factory uses glyphs and frames takes its device from
// world, so both are built first and destroyed last. The factory also captures this, so a Balloon
// must stay where it was built.
struct Balloon {
  style_test::StyleWorld world;
  ui::test::FakeGlyphSource glyphs;
  render::CFukidashiSprite sprite{
      false, [this] { return std::make_unique<CTextAreaStyleObject>(&glyphs); }};
  Frames frames{world.display.GetRenderDevice()};

  Balloon() {
    CTextStyleDesc d;
    d.definition.name = CStringUTF8("text");
    d.face = CStringUTF8("face");
    d.ruby_face = CStringUTF8("face");
    d.font_size = d.cell_width = d.cell_height = 16;
    render::FukidashiPlacement placement;
    placement.priority = 100;
    placement.text = MakeBalloonTextSettings(d);
    // An ASSERT cannot be used in a constructor, so a failed Create is recorded here and the test
    // body still runs.
    EXPECT_TRUE(sprite.Create(CStringUTF8("frame"), placement, frames));
  }
};

TEST(BalloonWindow, OpacityReachesTheBalloonAndItsFrame) {
  Balloon b;
  ASSERT_NE(b.sprite.GetFrame(), nullptr);
  // The setting counts transparency: 30 leaves 70 percent of 255, 178.5, expected as 178.
  for (auto [percent, alpha] : {std::pair{0, 255}, std::pair{30, 178}, std::pair{100, 0}}) {
    ApplyBalloonOpacity(b.sprite, percent);
    EXPECT_EQ(b.sprite.GetAlpha(), alpha) << percent;
    EXPECT_EQ(b.sprite.GetFrame()->GetAlpha(), alpha) << percent;
    // The text keeps its opacity; a fade of the balloon ends at this frame
    // opacity, not at full.
    EXPECT_EQ(BalloonTextArea(b.sprite)->GetAlpha(), 255) << percent;
    // The factor is on the 0 to 255 scale, not 0 to 1.
    EXPECT_EQ(b.sprite.GetFrameOpacityFactor(), static_cast<float>(alpha)) << percent;
  }
}

TEST(BalloonWindow, TheLayoutKeepsTheSectionsTheTypedTextDropsThem) {
  Balloon b;
  CTextAreaStyleObject* area = BalloonTextArea(b.sprite);
  ASSERT_NE(area, nullptr);
  // Leftover text, so the empty check below shows that placing a new message clears what was typed
  // before.
  area->SetSecondText(CStringUTF8("old"));
  const CStringUTF8 raw("a\rmark\rb");
  PlaceBalloonText(b.sprite, raw, 0xFF8080FF);
  EXPECT_EQ(area->GetText().str(), "a\rmark\rb");
  EXPECT_EQ(area->GetSecondText().str(), "");
  EXPECT_EQ(area->GetFrontColor(), 0xFF8080FFu);
  const CStringUTF8 typed = BalloonTypedText(raw);
  // The carriage returns enclose the section "mark", so the typed text is "ab". With true, each
  // call appends: "a", then "ab".
  ShowBalloonText(b.sprite, typed.CharAt(0), true);
  ShowBalloonText(b.sprite, typed.CharAt(1), true);
  EXPECT_EQ(area->GetSecondText().str(), "ab");
  EXPECT_EQ(area->GetRefreshMode(), 2);
  ShowBalloonText(b.sprite, typed, false);
  EXPECT_EQ(area->GetRefreshMode(), 1);
}

TEST(BalloonWindow, FadesLeaveBalloonsTheScriptShowedOrHidAlone) {
  using Step = render::SpriteAnimeStep;
  Balloon hidden;
  hidden.sprite.SetVisible(0);
  Balloon shown;
  shown.sprite.SetVisible(1);
  render::ISpriteAnime sync;
  EXPECT_TRUE(QueueBalloonFade(hidden.sprite, &sync, true, 250));
  // A balloon already visible is refused a fade in and is not added to the sync.
  EXPECT_FALSE(QueueBalloonFade(shown.sprite, &sync, true, 250));
  EXPECT_TRUE(sync.HasSprite(&hidden.sprite));
  EXPECT_FALSE(sync.HasSprite(&shown.sprite));
  ASSERT_EQ(hidden.sprite.GetAnimeCount(), 2u);
  const auto& fade = *hidden.sprite.GetAnime(1);
  EXPECT_EQ(fade.kind, Step::kAlpha);
  EXPECT_EQ(fade.end, 250u);
  EXPECT_EQ(std::get<Step::Alpha>(fade.payload).a1, 1.0f);

  EXPECT_TRUE(QueueBalloonFade(shown.sprite, &sync, false, 250));
  // Exactly two steps also shows that the refused fade in above queued nothing on this balloon.
  ASSERT_EQ(shown.sprite.GetAnimeCount(), 2u);
  EXPECT_EQ(shown.sprite.GetAnime(0)->start, 250u);
  EXPECT_EQ(std::get<Step::Alpha>(shown.sprite.GetAnime(1)->payload).a1, 0.0f);
}

}  // namespace
}  // namespace gamemode
