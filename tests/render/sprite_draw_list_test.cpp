// The draw list and frames on the headless device: list order and editing, the
// two passes, frame and capture limits, and pixels compared with what the
// raster rules and straight alpha give.
//
// Texture sprites at whole positions, scale 1 and angle 0 draw exactly where
// their alpha is 0 or 255. For partial alpha SDL's software blender rounds its
// own way (platform/headless/README.md): those pixels are allowed 2 levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/headless/headless_render_device.h"
#include "render/display_device.h"
#include "render/sprite_layer.h"

namespace render {
namespace {

using platform::headless::HeadlessRenderDevice;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlack = 0xFF000000u;

class Frames : public ::testing::Test {
 protected:
  void Make(int lw, int lh, int ww, int wh) {
    auto device = std::make_unique<HeadlessRenderDevice>(16384, ww, wh);
    headless = device.get();
    display.Create({{lw, lh}, {ww, wh}, 0}, std::move(device));
  }
  template <typename T>
  T& Add(int x, int y, int w, int h, int priority, uint32_t argb) {
    auto sprite = std::make_unique<T>();
    sprite->Create(x, y, w, h, priority);
    sprite->GetPixelLayer()->FillColor(0, 0, w, h, argb, 1);
    sprite->Show();
    T& ref = *sprite;
    sprites.push_back(std::move(sprite));
    return ref;
  }
  // The priorities of the listed sprites other than the root, in order.
  std::vector<ISpriteLayer*> Listed() {
    std::vector<ISpriteLayer*> out = display.GetDrawList().GetSprites();
    out.erase(std::remove(out.begin(), out.end(), display.GetRootSprite()), out.end());
    return out;
  }
  // The logical picture, through a capture.
  uint32_t CapturedAt(int limit, int x, int y) {
    CDIB full;
    full.Create(logical_w(), logical_h(), 0);
    EXPECT_EQ(display.CaptureTo(limit, &full), 0);
    return Pixel(full, x, y);
  }
  int logical_w() { return display.GetRootSprite()->GetWidth(); }
  int logical_h() { return display.GetRootSprite()->GetHeight(); }
  static uint32_t Pixel(ILayer& layer, int x, int y) {
    const uint8_t* p = layer.GetPixelPtr(x, y);
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }
  uint32_t BackBufferAt(int x, int y) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(display.ReadBackBuffer(px, w, h));
    const uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }

  CDisplayDevice display;
  HeadlessRenderDevice* headless = nullptr;
  std::vector<std::unique_ptr<ISpriteLayer>> sprites;  // destroyed before the display

  void TearDown() override { sprites.clear(); }
};

TEST_F(Frames, ListOrderAndEditing) {
  Make(16, 16, 16, 16);
  auto& a = Add<CSpriteTexture>(0, 0, 1, 1, 5, kRed);
  auto& b = Add<CSpriteLayer>(0, 0, 1, 1, 5, kRed);
  auto& c = Add<CSpriteTexture>(0, 0, 1, 1, 5, kRed);
  using L = std::vector<ISpriteLayer*>;
  EXPECT_EQ(Listed(), (L{&a, &b, &c}));  // equal priorities: the order they came in
  a.SetPriority(10);
  a.SetPriority(5);
  EXPECT_EQ(Listed(), (L{&b, &c, &a}));  // it stood after them in the vector
  b.SetPriority(3);
  b.SetPriority(5);
  EXPECT_EQ(Listed(), (L{&b, &c, &a}));  // it stood before them
  c.SetPriority(-1);
  EXPECT_EQ(Listed(), (L{&b, &a}));
  c.SetPriority(4);
  EXPECT_EQ(Listed(), (L{&c, &b, &a}));
  display.EditLayerList(0, &c);
  display.EditLayerList(7, &c);  // an unknown op does nothing
  EXPECT_EQ(Listed(), (L{&c, &b, &a}));
  display.RemoveLayer(&c);
  display.RemoveLayer(&c);
  EXPECT_EQ(Listed(), (L{&b, &a}));
}

TEST_F(Frames, PassesLimitsAndCaptures) {
  Make(32, 24, 32, 24);
  // An empty list still draws the background: opaque black.
  EXPECT_EQ(display.RenderFrame(-1, true), 0);
  EXPECT_EQ(BackBufferAt(5, 5), kBlack);
  EXPECT_EQ(headless->present_count(), 1u);

  // A software sprite of priority 5000 lies under a texture sprite of priority 10.
  Add<CSpriteLayer>(0, 0, 16, 16, 5000, kRed);
  Add<CSpriteTexture>(8, 8, 16, 16, 10, kBlue);
  // Equal priorities draw in the order they were added, in either pass.
  Add<CSpriteTexture>(20, 0, 4, 4, 100, kGreen);
  Add<CSpriteTexture>(22, 0, 4, 4, 100, kRed);
  Add<CSpriteTexture>(28, 0, 4, 4, 101, kBlue);
  display.RenderFrame(-1, false);
  EXPECT_EQ(BackBufferAt(4, 4), kRed);
  EXPECT_EQ(BackBufferAt(10, 10), kBlue);  // the overlap
  EXPECT_EQ(BackBufferAt(21, 1), kGreen);
  EXPECT_EQ(BackBufferAt(23, 1), kRed);

  // A frame's limit leaves out its own priority; a capture's takes it in.
  display.RenderFrame(100, false);
  EXPECT_EQ(BackBufferAt(21, 1), kBlack);
  // A limit that leaves out the root itself still clears the screen.
  display.RenderFrame(0, false);
  EXPECT_EQ(BackBufferAt(10, 10), kBlack);
  display.RenderFrame(100, false);
  EXPECT_EQ(BackBufferAt(10, 10), kBlue);
  EXPECT_EQ(CapturedAt(100, 21, 1), kGreen);
  EXPECT_EQ(CapturedAt(100, 29, 1), kBlack);
  EXPECT_EQ(CapturedAt(-1, 29, 1), kBlue);
  EXPECT_EQ(CapturedAt(10, 10, 10), kBlue);
  // Below the texture sprite's priority only the root is left: the software
  // sprite (5000) is outside the limit too.
  EXPECT_EQ(CapturedAt(9, 10, 10), kBlack);
  EXPECT_EQ(CapturedAt(5000, 4, 4), kRed);
}

TEST_F(Frames, CaptureIsTheLogicalPictureWhateverTheWindow) {
  // A window twice the logical size: the back buffer is scaled, the capture not.
  Make(16, 12, 32, 24);
  EXPECT_EQ(display.GetViewport().scale_x, 0.5f);
  auto& half = Add<CSpriteTexture>(0, 0, 16, 12, 10, 0x80FFFFFFu);  // half-transparent white
  Add<CSpriteLayer>(8, 0, 8, 12, 20, kRed);
  (void)half;
  display.DrawFrame();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(display.ReadBackBuffer(px, w, h));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 24);
  CDIB picture;
  picture.Create(16, 12, 0);
  ASSERT_EQ(display.CaptureTo(-1, &picture), 0);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x) {
      const uint32_t p = Pixel(picture, x, y);
      ASSERT_EQ(p >> 24, 255u) << x << "," << y;  // alpha 255 everywhere
      // The white at alpha 128 over black, or over the software sprite's red.
      const int expected_r = x < 8 ? 128 : 255;
      const int expected_gb = 128;
      EXPECT_NEAR(static_cast<int>(p >> 16 & 0xFF), expected_r, 2) << x << "," << y;
      EXPECT_NEAR(static_cast<int>(p & 0xFF), x < 8 ? expected_gb : 128, 2) << x << "," << y;
    }
  }
  // A smaller target takes what fits; a larger one keeps the rest.
  CDIB small;
  small.Create(4, 4, 0);
  EXPECT_EQ(display.CaptureTo(-1, &small), 0);
  EXPECT_EQ(Pixel(small, 3, 3) >> 24, 255u);
  CDIB large;
  large.Create(40, 40, 0);
  EXPECT_EQ(display.CaptureTo(-1, &large), 0);
  EXPECT_EQ(Pixel(large, 39, 39), 0u);
  EXPECT_EQ(Pixel(large, 15, 11) >> 24, 255u);
}

TEST_F(Frames, TexturePixelsFollowStraightAlpha) {
  Make(8, 2, 8, 2);
  // Opaque grey background in software, then a texture row of alphas over it.
  Add<CSpriteLayer>(0, 0, 8, 2, 1, 0xFF404040u);
  auto& row = Add<CSpriteTexture>(0, 0, 8, 1, 10, 0);
  const uint8_t alphas[8] = {0, 1, 64, 127, 128, 200, 254, 255};
  ILayer* layer = row.GetPixelLayer();
  for (int x = 0; x < 8; ++x) {
    uint8_t* p = layer->GetPixelPtr(x, 0);
    p[0] = 250;  // blue
    p[1] = 10;   // green
    p[2] = 128;  // red
    p[3] = alphas[x];
  }
  layer->MarkModified();
  CDIB picture;
  picture.Create(8, 2, 0);
  ASSERT_EQ(display.CaptureTo(-1, &picture), 0);
  int worst = 0;
  for (int x = 0; x < 8; ++x) {
    const uint32_t p = Pixel(picture, x, 0);
    const int a = alphas[x];
    const int src[3] = {250, 10, 128};
    for (int c = 0; c < 3; ++c) {
      const int got = static_cast<int>(p >> (8 * c) & 0xFF);
      const int want = static_cast<int>(std::lround((src[c] * a + 0x40 * (255 - a)) / 255.0));
      if (a == 0 || a == 255) {
        EXPECT_EQ(got, want) << "x " << x << " channel " << c;
      } else {
        EXPECT_NEAR(got, want, 2) << "x " << x << " channel " << c;
        worst = std::max(worst, std::abs(got - want));
      }
    }
  }
  // The row below is the software background, exactly.
  EXPECT_EQ(Pixel(picture, 3, 1), 0xFF404040u);
  RecordProperty("worst_partial_alpha_difference", worst);
}

}  // namespace
}  // namespace render
