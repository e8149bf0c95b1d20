// Speech balloons with a recording text area: the frame and the text move, fade,
// turn and layer together, the text rectangle follows the frame's scale with both
// sides truncated, the balloon's offset and factor reach both parts, its parts
// stay out of the draw list, a frame that cannot be decoded changes nothing, and
// the alpha step hooks set frame and text alpha from the step record.
#include "render/fukidashi_sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_render_device.h"
#include "render/display_device.h"
#include "render/image_archive.h"
#include "render/texture_layer.h"
#include "tests/fixtures/images/png_fixture.h"
#include "tests/render/image_test_support.h"

namespace render {
namespace {

using platform::headless::HeadlessRenderDevice;

// Filled in by the recording text area and read by the tests. Both hold it through a shared_ptr,
// so alive can still be read after the balloon has destroyed its text area. The starting values
// mark what was not yet set: priority starts at -2 because -1 already means unlisted.
struct TextLog {
  std::vector<std::string> calls;
  TextAreaSettings settings;
  SpriteRect rect;
  SpritePoint position;
  int alpha = -1;
  int priority = -2;
  float angle = 0.0f;
  int shown = -1;
  int draws = 0;
  SpriteDrawTarget last_target;
  int last_offset_x = 0;
  float last_factor = 0.0f;
  bool listed = false;
  bool alive = true;
};

// Lists itself when given a priority, as the style widgets do.
class RecordingTextArea final : public ITextArea {
 public:
  explicit RecordingTextArea(std::shared_ptr<TextLog> log) : m_log(std::move(log)) {}
  ~RecordingTextArea() override { m_log->alive = false; }
  // Counts as listed as soon as it has a priority other than -1, so a balloon that sets it up and
  // does not unlist it afterwards is caught by the listed flag.
  bool Setup(const TextAreaSettings& settings, int mode) override {
    m_log->calls.push_back("Setup " + std::to_string(mode));
    m_log->settings = settings;
    m_log->priority = settings.priority;
    m_log->listed = settings.priority != -1;
    return true;
  }
  // Only this method and Setup add to calls; the other setters just overwrite their last value.
  // The size of calls therefore tells whether a layout was done.
  void SetTextRect(int l, int t, int r, int b, int redraw) override {
    m_log->calls.push_back("SetTextRect " + std::to_string(redraw));
    m_log->rect = {l, t, r, b};
  }
  void SetPosition(int x, int y) override { m_log->position = {x, y}; }
  void SetPositionXY(float x, float y) override {
    m_log->position = {static_cast<int>(x), static_cast<int>(y)};
  }
  void SetAlpha(int alpha) override { m_log->alpha = alpha; }
  void SetAngle(float degrees) override { m_log->angle = degrees; }
  // Lists the area again on every priority but -1, so the balloon has to unlist it after each
  // priority change, not only after creation.
  void SetPriority(int priority) override {
    m_log->priority = priority;
    m_log->listed = priority != -1;
  }
  void SetShowState(int mode) override { m_log->shown = mode; }
  void Unlist() override { m_log->listed = false; }
  void Draw(const SpriteDrawTarget& target, int offset_x, int, float factor) override {
    ++m_log->draws;
    m_log->last_target = target;
    m_log->last_offset_x = offset_x;
    m_log->last_factor = factor;
  }
  // Shares the draws counter with Draw but leaves last_target alone, so last_target always
  // describes the latest Draw.
  void DrawWith(ILayer*, int offset_x, int, float factor, const SpriteRect*) override {
    ++m_log->draws;
    m_log->last_offset_x = offset_x;
    m_log->last_factor = factor;
  }

 private:
  std::shared_ptr<TextLog> m_log;
};

// Frames of a fixed size from the display's device; "broken" cannot be decoded.
class FrameImages final : public IFrameImageSource {
 public:
  explicit FrameImages(platform::RenderDevice* device) : m_device(device) {}
  std::unique_ptr<ILayer> LoadLayer(const CStringUTF8& name, int kind, int parameter) override {
    // Noted before the name is checked, so a request that fails is recorded as well.
    asked.push_back(name.str() + " " + std::to_string(kind) + " " + std::to_string(parameter));
    if (name.str() == "broken") return nullptr;
    auto layer = std::make_unique<CTextureLayer>(m_device);
    // Odd sizes give fractions at the scales used here, which lets the tests tell truncation from
    // rounding: 21 x 1.5 is 31.5.
    layer->Create(name.str() == "wide" ? 31 : 21, 11, 0);
    layer->FillColor(0, 0, layer->GetWidth(), layer->GetHeight(), 0xFFFFFFFFu, 1);
    return layer;
  }
  std::vector<std::string> asked;

 private:
  platform::RenderDevice* m_device;
};

// Keeps each sprite draw instead of rendering it; the base class gets a null renderer.
class SpyBatch final : public platform::sdl::SdlRenderDevice {
 public:
  SpyBatch() : SdlRenderDevice(nullptr) {}
  void draw(const platform::SpriteDraw& sprite) override { draws.push_back(sprite); }
  std::vector<platform::SpriteDraw> draws;
};

// One balloon on a 64 x 48 headless display, with its text area replaced by the recorder. The
// placement puts the frame at (10, 20) and the text 4 right and 3 down of it, at (14, 23).
class Balloons : public ::testing::Test {
 protected:
  void SetUp() override {
    display.Create({{64, 48}, {64, 48}, 0}, std::make_unique<HeadlessRenderDevice>(16384, 64, 48));
    // The images borrow the display's render device as a raw pointer, so the display must be
    // created first and outlive them.
    images = std::make_unique<FrameImages>(display.GetRenderDevice());
    balloon = std::make_unique<CFukidashiSprite>(
        false, [this] { return std::make_unique<RecordingTextArea>(log); });
    placement.x = 10;
    placement.y = 20;
    placement.scale = 1.5f;
    placement.priority = 100;
    placement.text_offset_x = 4;
    placement.text_offset_y = 3;
    placement.text.font_name = CStringUTF8("IPAGothic");
    placement.text.style = {16, 1, 0};
  }
  // The balloon goes while the display and its draw list still exist.
  void TearDown() override { balloon.reset(); }
  bool Listed(const ISpriteLayer* s) { return display.GetDrawList().Contains(s); }

  CDisplayDevice display;
  std::unique_ptr<FrameImages> images;
  std::shared_ptr<TextLog> log = std::make_shared<TextLog>();
  std::unique_ptr<CFukidashiSprite> balloon;
  FukidashiPlacement placement;
};

TEST_F(Balloons, CreateLaysOutListsTheBalloonAloneAndKeepsItHidden) {
  ASSERT_TRUE(balloon->Create(CStringUTF8("frame"), placement, *images));
  EXPECT_EQ(images->asked, (std::vector<std::string>{"frame 2 0"}));
  EXPECT_EQ(balloon->GetLayerKind(), 6);
  EXPECT_FALSE(balloon->IsVisible());
  EXPECT_TRUE(Listed(balloon.get()));
  EXPECT_FALSE(Listed(balloon->GetFrame()));
  EXPECT_FALSE(log->listed);  // set up with a priority, then unlisted
  // The text takes the balloon's priority plus one, 100 + 1, which puts it just over the frame.
  EXPECT_EQ(log->priority, 101);
  EXPECT_EQ(log->settings.font_name.str(), "IPAGothic");
  EXPECT_EQ(log->settings.style, (std::vector<int32_t>{16, 1, 0}));
  EXPECT_EQ(log->shown, 0);
  EXPECT_EQ(log->position, (SpritePoint{14, 23}));
  // 21 x 1.5 = 31.5 and 11 x 1.5 = 16.5: both truncated.
  EXPECT_EQ(log->rect, (SpriteRect{14, 23, 45, 39}));
  // The balloon's own settings carry the same rectangle it handed to the text area.
  EXPECT_EQ(balloon->GetTextSettings().text_rect, log->rect);
  // Creation sets the text up once and lays it out once, in that order.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"Setup 1", "SetTextRect 1"}));
  // The balloon's rectangle ignores the scale: 10 + 21 and 20 + 11 both give 31, while the text
  // rectangle above uses the scaled size.
  EXPECT_EQ(balloon->GetRect(), (SpriteRect{10, 20, 31, 31}));
  EXPECT_EQ(balloon->GetPriority(), 100);

  // Scale and a new frame lay the text out again.
  balloon->SetScale(0.5f, 0.7f);
  EXPECT_EQ(log->rect, (SpriteRect{14, 23, 24, 30}));  // 10.5 -> 10, 7.7 -> 7
  // The scale set before outlives the change of frame. Only the width differs, 31 instead of 21,
  // so the bottom stays at 23 + 7 = 30.
  balloon->AttachLayer(images->LoadLayer(CStringUTF8("wide"), 2, 0), 10, 20, 100);
  EXPECT_EQ(log->rect, (SpriteRect{14, 23, 29, 30}));  // 15.5 -> 15
  // Attaching passes a priority of 100, yet the frame must stay out of the draw list, or it would
  // be drawn a second time beside the balloon.
  EXPECT_FALSE(Listed(balloon->GetFrame()));
}

TEST_F(Balloons, MovesFadesTurnsAndLayersBothParts) {
  ASSERT_TRUE(balloon->Create(CStringUTF8("frame"), placement, *images));
  balloon->SetPosition(30, 5);
  EXPECT_EQ(balloon->GetFrame()->GetPosition(), (SpritePoint{30, 5}));
  EXPECT_EQ(log->position, (SpritePoint{34, 8}));  // the text offset kept
  balloon->SetPositionXY(1.5f, 2.5f);
  // The log keeps whole pixels, so 1.5 + 4 and 2.5 + 3 both read 5. The frame keeps its fraction,
  // as the draw position further down shows.
  EXPECT_EQ(log->position, (SpritePoint{5, 5}));
  balloon->SetAlpha(77);
  EXPECT_EQ(balloon->GetFrame()->GetAlpha(), 77);
  EXPECT_EQ(log->alpha, 77);
  balloon->SetAngle(30.0f);
  EXPECT_EQ(log->angle, 30.0f);
  EXPECT_NEAR(balloon->GetFrame()->GetAngle(), 30.0f, 1e-4);

  balloon->SetPriority(200);
  EXPECT_EQ(balloon->GetFrame()->GetPriority(), 200);
  EXPECT_EQ(log->priority, 201);
  // The recorder listed itself on receiving 201, so this holds only if the balloon unlisted it
  // again.
  EXPECT_FALSE(log->listed);
  EXPECT_FALSE(Listed(balloon->GetFrame()));
  EXPECT_TRUE(Listed(balloon.get()));
  balloon->SetPriority(-1);
  EXPECT_FALSE(Listed(balloon.get()));
  balloon->SetPriority(100);

  // Offset and factor reach both parts (a balloon inside a container).
  balloon->Show();
  // Undoes the 77 set above, so that the drawn alpha is the factor alone: 255 / 255 x 0.5.
  balloon->SetAlpha(255);
  SpyBatch batch;
  balloon->Draw({nullptr, &batch, 0.1f}, 7, 9, 0.5f);
  // One draw only, the frame: the text area notes its draw in the log and sends nothing to the
  // batch.
  ASSERT_EQ(batch.draws.size(), 1u);
  EXPECT_EQ(batch.draws[0].x, 1.5f + 7.0f);
  EXPECT_EQ(batch.draws[0].y, 2.5f + 9.0f);
  EXPECT_NEAR(batch.draws[0].alpha, 0.5f, 1e-6);
  EXPECT_EQ(log->draws, 1);
  EXPECT_EQ(log->last_offset_x, 7);
  EXPECT_EQ(log->last_factor, 0.5f);
  // One priority step is 0.001 of depth, so the text lies at 0.1 + 0.001.
  EXPECT_NEAR(log->last_target.depth, 0.101f, 1e-6);  // over the frame
  CDIB picture;
  picture.Create(64, 48, 0);
  balloon->DrawWith(&picture, 3, 0, 0.25f, nullptr);
  EXPECT_EQ(log->last_offset_x, 3);
  EXPECT_EQ(log->last_factor, 0.25f);
  EXPECT_NE(picture.GetPixelPtr(5, 3)[3], 0);  // the frame composited at (1 + 3, 2)

  balloon->Hide();
  balloon->Draw({nullptr, &batch, 0.1f}, 0, 0, 1.0f);
  // The two are the earlier Draw and DrawWith.
  EXPECT_EQ(log->draws, 2);  // hidden: nothing more
}

TEST_F(Balloons, AFrameThatCannotBeDecodedChangesNothing) {
  ASSERT_TRUE(balloon->Create(CStringUTF8("frame"), placement, *images));
  CSpriteTexture* frame = balloon->GetFrame();
  // A replacement text area would write to this same log, so an unchanged count rules out both a
  // new setup and a new layout.
  const size_t calls = log->calls.size();
  FukidashiPlacement other = placement;
  other.x = 99;
  EXPECT_FALSE(balloon->Create(CStringUTF8("broken"), other, *images));
  EXPECT_EQ(balloon->GetFrame(), frame);
  // Destroying the old text area would have cleared this flag, even if another had taken its
  // place.
  EXPECT_TRUE(log->alive);
  EXPECT_EQ(log->calls.size(), calls);
  EXPECT_EQ(balloon->GetPosition(), (SpritePoint{10, 20}));
  // Without a text-area factory the balloon is its frame alone.
  CFukidashiSprite bare;
  ASSERT_TRUE(bare.Create(CStringUTF8("frame"), placement, *images));
  EXPECT_EQ(bare.GetTextArea(), nullptr);
  // The text rectangle is worked out even with no text area to receive it.
  EXPECT_EQ(bare.GetTextSettings().text_rect, (SpriteRect{14, 23, 45, 39}));
  bare.Release();
  EXPECT_FALSE(Listed(&bare));
  balloon.reset();
  EXPECT_FALSE(log->alive);
}

TEST_F(Balloons, AlphaStepsSetFrameAndTextFromTheRecord) {
  ASSERT_TRUE(balloon->Create(CStringUTF8("frame"), placement, *images));
  // Gives the frame its own full value for alpha steps, 200, while the text keeps 255. The two
  // alphas thus differ at every point of the step.
  balloon->SetFrameOpacityFactor(200.0f);
  auto step =
      SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 100, 300, SpriteAnimeStep::Alpha{0.25f, 1.0f});
  balloon->AnimeBegin(step.get(), 100);
  EXPECT_EQ(balloon->GetFrame()->GetAlpha(), 50);  // 200 x 0.25
  EXPECT_EQ(log->alpha, 63);                       // 255 x 0.25, truncated
  // a is 0.25 + 0.75 x 0.5, so the frame gets 200 x 0.625 = 125 and the text 255 x 0.625 =
  // 159.375, cut to 159.
  balloon->AnimeStep(step.get(), 200);             // halfway: a = 0.625
  EXPECT_EQ(balloon->GetFrame()->GetAlpha(), 125);
  EXPECT_EQ(log->alpha, 159);
  balloon->AnimeEnd(step.get(), 300);
  EXPECT_EQ(balloon->GetFrame()->GetAlpha(), 200);
  EXPECT_EQ(log->alpha, 255);

  // Mask and cross-fade steps are not run; a move step goes to the frame only.
  auto mask = SpriteAnimeStep::Make(SpriteAnimeStep::kMask, 0, 10, SpriteAnimeStep::Mask{});
  auto fade =
      SpriteAnimeStep::Make(SpriteAnimeStep::kCrossFade, 0, 10, SpriteAnimeStep::CrossFade{});
  // Each step goes through all four hooks, and the alphas must still be the 200 and 255 the
  // finished alpha step left.
  for (SpriteAnimeStep* s : {mask.get(), fade.get()}) {
    balloon->AnimePrepare(s);
    balloon->AnimeBegin(s, 0);
    balloon->AnimeStep(s, 5);
    balloon->AnimeEnd(s, 10);
  }
  EXPECT_EQ(balloon->GetFrame()->GetAlpha(), 200);
  EXPECT_EQ(log->alpha, 255);
}

TEST_F(Balloons, FramesComeFromTheImageArchive) {
  image_test::GameFolder game;
  // The same 21 x 11 size as the fake frames, so the text rectangle must come out the same as in
  // the first test.
  game.Write("frame.png", image_test::Bytes(fixture::WritePng(fixture::RgbaSpec(21, 11))));
  game.Write("bad.png", "not a picture");
  game.Open({"png"});
  ASSERT_TRUE(balloon->Create(CStringUTF8("frame.png"), placement, game.archive));
  CSpriteTexture* frame = balloon->GetFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetPixelLayer()->GetLayerKind(), 2);
  EXPECT_EQ(log->rect, (SpriteRect{14, 23, 45, 39}));
  // A damaged frame is shown by the archive; a missing one is its file error.
  EXPECT_FALSE(balloon->Create(CStringUTF8("bad.png"), placement, game.archive));
  EXPECT_EQ(game.host.shown.size(), 1u);
  // The exception passes through Create to the caller, and the checks below show that the old
  // frame and text area survive it just as they survive a false result.
  EXPECT_THROW(balloon->Create(CStringUTF8("gone.png"), placement, game.archive), CFileException);
  EXPECT_EQ(balloon->GetFrame(), frame);
  EXPECT_TRUE(log->alive);
}

}  // namespace
}  // namespace render
