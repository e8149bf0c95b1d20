// Containers on the headless device: children leave the draw list and are
// composited into the container's cleared picture at their own opacity, the
// container's opacity is applied once, the clip is in the container's own
// pixels, texture children are queued in the texture pass over the picture, and
// the parent links survive either order of destruction.
//
// Expected pixels come from the raster rules themselves: CompositeOpacity of each
// child into a cleared layer, then BlendAlphaOpacity of that picture into the
// background at the container's opacity.
#include "render/container_sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_render_device.h"
#include "render/display_device.h"
#include "render/sprite_layer.h"

namespace render {
namespace {

using platform::headless::HeadlessRenderDevice;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

uint32_t Pixel(ILayer& layer, int x, int y) {
  const uint8_t* p = layer.GetPixelPtr(x, y);
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Records what reaches the batch, and whether the batch had begun.
class SpyBatch final : public platform::sdl::SdlRenderDevice {
 public:
  SpyBatch() : SdlRenderDevice(nullptr) {}
  void begin_batch() override { begun = true; }
  void end_batch() override { begun = false; }
  void draw(const platform::SpriteDraw& sprite) override {
    draws.push_back(sprite);
    draws_before_begin += begun ? 0 : 1;
  }
  std::vector<platform::SpriteDraw> draws;
  bool begun = false;
  int draws_before_begin = 0;
};

class Containers : public ::testing::Test {
 protected:
  void SetUp() override {
    display.Create({{kW, kH}, {kW, kH}, 0}, std::make_unique<HeadlessRenderDevice>(16384, kW, kH));
  }
  void TearDown() override { sprites.clear(); }

  template <typename T>
  T& Add(int x, int y, int w, int h, int priority, uint32_t argb) {
    auto sprite = std::make_unique<T>();
    sprite->Create(x, y, w, h, priority);
    sprite->GetPixelLayer()->FillColor(0, 0, w, h, argb, 1);
    sprite->GetPixelLayer()->MarkModified();
    sprite->Show();
    T& ref = *sprite;
    sprites.push_back(std::move(sprite));
    return ref;
  }
  CContainerSprite& AddContainer(int kind, int x, int y, int w, int h, int priority) {
    auto c = std::make_unique<CContainerSprite>(kind);
    c->Create(x, y, w, h, priority);
    c->Show();
    CContainerSprite& ref = *c;
    sprites.push_back(std::move(c));
    return ref;
  }
  bool Listed(const ISpriteLayer& s) { return display.GetDrawList().Contains(&s); }
  std::unique_ptr<CDIB> Capture() {
    auto picture = std::make_unique<CDIB>();
    picture->Create(kW, kH, 0);
    EXPECT_EQ(display.CaptureTo(-1, picture.get()), 0);
    return picture;
  }
  // The background the capture starts from.
  static std::unique_ptr<CDIB> Background() { return Solid(kW, kH, kBlack); }
  static std::unique_ptr<CDIB> Solid(int w, int h, uint32_t argb) {
    auto s = std::make_unique<CDIB>();
    s->Create(w, h, 0);
    s->FillColor(0, 0, w, h, argb, 1);
    return s;
  }
  static void ExpectSame(ILayer& got, ILayer& want, int tolerance = 0) {
    int bad = 0;
    for (int y = 0; y < kH && bad < 5; ++y) {
      for (int x = 0; x < kW && bad < 5; ++x) {
        const uint32_t g = Pixel(got, x, y);
        const uint32_t w = Pixel(want, x, y);
        for (int c = 0; c < 32; c += 8) {
          const int d = static_cast<int>(g >> c & 0xFF) - static_cast<int>(w >> c & 0xFF);
          if (d > tolerance || d < -tolerance) {
            ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << g << " want " << w;
            ++bad;
            break;
          }
        }
      }
    }
  }

  static constexpr int kW = 32;
  static constexpr int kH = 24;
  CDisplayDevice display;
  std::vector<std::unique_ptr<ISpriteLayer>> sprites;  // destroyed before the display
};

TEST_F(Containers, SoftwareChildrenAreCompositedAndTheContainerAlphaAppliesOnce) {
  CContainerSprite& box = AddContainer(3, 10, 5, 8, 8, 100);
  auto& a = Add<CSpriteLayer>(1, 1, 4, 4, 10, 0xFF20A0E0u);
  auto& b = Add<CSpriteLayer>(3, 3, 4, 4, 20, 0x80FF0000u);  // half-transparent red
  a.SetAlpha(200);
  ASSERT_TRUE(box.AddChild(&b));
  ASSERT_TRUE(box.AddChild(&a));
  EXPECT_FALSE(Listed(a));
  EXPECT_FALSE(Listed(b));
  EXPECT_FALSE(Listed(*box.GetInnerSprite()));
  EXPECT_TRUE(Listed(box));
  EXPECT_EQ(box.GetChildren(), (std::vector<ISpriteLayer*>{&a, &b}));
  box.SetAlpha(128);

  CDIB picture;
  picture.Create(8, 8, 0);
  auto sa = Solid(4, 4, 0xFF20A0E0u), sb = Solid(4, 4, 0x80FF0000u);
  picture.CompositeOpacity(1, 1, 4, 4, sa.get(), 0, 0, 200);
  picture.CompositeOpacity(3, 3, 4, 4, sb.get(), 0, 0, 255);
  auto want = Background();
  want->BlendAlphaOpacity(10, 5, 8, 8, &picture, 0, 0, 128);
  auto got = Capture();
  ExpectSame(*got, *want);
  // At 128 an opaque child shows at opacity 128 (not 64): red 0x20 x 128/255 etc.
  EXPECT_NE(Pixel(*got, 11, 6), kBlack);

  // Hidden: none of the children; removed: drawn by nobody.
  box.Hide();
  auto hidden = Capture();
  auto black = Background();
  ExpectSame(*hidden, *black);
  box.Show();
  box.RemoveChild(&a);
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_FALSE(Listed(a));
  box.RemoveChild(&b);
  auto empty = Capture();
  ExpectSame(*empty, *black);
  // Given a priority again, a removed child is top-level once more.
  a.SetPriority(5);
  EXPECT_TRUE(Listed(a));
}

TEST_F(Containers, EqualPrioritiesKeepInsertionOrderAndMinusOneIsNeverDrawn) {
  CContainerSprite& box = AddContainer(3, 0, 0, 8, 8, 100);
  auto& red = Add<CSpriteLayer>(0, 0, 4, 4, 7, kRed);
  auto& blue = Add<CSpriteLayer>(0, 0, 4, 4, 7, kBlue);
  auto& hidden = Add<CSpriteLayer>(4, 4, 4, 4, 7, kRed);
  box.AddChild(&red);
  box.AddChild(&blue);
  box.AddChild(&hidden);
  hidden.SetPriority(-1);  // a child given -1 leaves its container
  EXPECT_EQ(hidden.GetParent(), nullptr);
  EXPECT_FALSE(Listed(hidden));
  // A child whose priority is -1 stays a child but is never drawn.
  auto& unset = Add<CSpriteLayer>(4, 4, 4, 4, -1, kRed);
  ASSERT_TRUE(box.AddChild(&unset));
  auto got = Capture();
  EXPECT_EQ(Pixel(*got, 1, 1), kBlue);
  EXPECT_EQ(Pixel(*got, 5, 5), kBlack);
  // Composing the picture alone leaves the -1 child out too.
  box.Compose();
  EXPECT_EQ(Pixel(*box.GetPixelLayer(), 1, 1), kBlue);
  EXPECT_EQ(Pixel(*box.GetPixelLayer(), 5, 5), 0u);
  // Re-prioritised children re-sort inside the container.
  blue.SetPriority(1);
  EXPECT_EQ(box.GetChildren(), (std::vector<ISpriteLayer*>{&unset, &blue, &red}));
  auto again = Capture();
  EXPECT_EQ(Pixel(*again, 1, 1), kRed);
}

TEST_F(Containers, NestedContainerAwayFromTheOriginClipsInItsOwnPixels) {
  CContainerSprite& outer = AddContainer(3, 4, 4, 16, 16, 100);
  CContainerSprite& inner = AddContainer(3, 6, 2, 8, 8, 10);
  auto& red = Add<CSpriteLayer>(0, 0, 8, 8, 1, kRed);
  EXPECT_EQ(inner.GetClipRect(), (SpriteRect{0, 0, 8, 8}));  // not the screen rectangle
  inner.AddChild(&red);
  outer.AddChild(&inner);
  EXPECT_FALSE(Listed(inner));
  inner.SetClipRect(2, 2, 4, 4);
  outer.SetClipRect(0, 0, 10, 16);  // cuts the inner container at its x 4
  auto got = Capture();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Screen = 4 + 6 + inner x; red where inner x in [2, 4) (outer clip) and y in [2, 6).
      const bool in = x >= 12 && x < 14 && y >= 8 && y < 12;
      ASSERT_EQ(Pixel(*got, x, y), in ? kRed : kBlack) << x << "," << y;
    }
  }
  // Without the outer clip the inner clip alone decides.
  outer.SetClipRect(0, 0, 16, 16);
  auto wide = Capture();
  EXPECT_EQ(Pixel(*wide, 15, 11), kRed);
  EXPECT_EQ(Pixel(*wide, 16, 11), kBlack);
  EXPECT_EQ(Pixel(*wide, 11, 11), kBlack);
}

TEST_F(Containers, TextureChildrenOfASoftwareContainerWaitForTheTexturePass) {
  CContainerSprite& box = AddContainer(3, 8, 4, 8, 8, 100);
  auto& soft = Add<CSpriteLayer>(0, 0, 8, 8, 1, kBlue);
  auto& tex = Add<CSpriteTexture>(2, 2, 2, 2, 5, kRed);
  box.AddChild(&soft);
  box.AddChild(&tex);
  EXPECT_FALSE(Listed(tex));
  auto got = Capture();
  EXPECT_EQ(Pixel(*got, 9, 5), kBlue);
  EXPECT_EQ(Pixel(*got, 10, 6), kRed);  // over the picture, at container + child position
  EXPECT_EQ(Pixel(*got, 12, 6), kBlue);

  SpyBatch spy;
  box.SetAlpha(102);  // 0.4
  display.GetDrawList().Draw(nullptr, -1, &spy);
  EXPECT_EQ(spy.draws_before_begin, 0);
  ASSERT_EQ(spy.draws.size(), 2u);  // the root, then the child
  const platform::SpriteDraw& d = spy.draws[1];
  EXPECT_EQ(d.src_right, 2);
  EXPECT_EQ(d.x, 10.0f);
  EXPECT_EQ(d.y, 6.0f);
  EXPECT_NEAR(d.alpha, 0.4f, 1e-6);
  EXPECT_NEAR(d.depth, 0.105f, 1e-6);
}

TEST_F(Containers, TextureContainerWithSoftwareAndTextureChildren) {
  CContainerSprite& box = AddContainer(4, 4, 4, 8, 8, 3000);
  auto& soft = Add<CSpriteLayer>(1, 1, 4, 4, 10, kBlue);
  auto& half = Add<CSpriteLayer>(4, 4, 2, 2, 11, 0xFF00FF00u);
  auto& tex = Add<CSpriteTexture>(0, 0, 2, 2, 20, kRed);
  half.SetAlpha(128);
  box.AddChild(&soft);
  box.AddChild(&half);
  box.AddChild(&tex);
  CDIB picture;
  picture.Create(8, 8, 0);
  auto ss = Solid(4, 4, kBlue), sh = Solid(2, 2, 0xFF00FF00u);
  picture.CompositeOpacity(1, 1, 4, 4, ss.get(), 0, 0, 255);
  picture.CompositeOpacity(4, 4, 2, 2, sh.get(), 0, 0, 128);
  auto want = Background();
  want->BlendAlphaOpacity(4, 4, 8, 8, &picture, 0, 0, 255);
  want->FillColor(4, 4, 2, 2, kRed, 1);
  auto got = Capture();
  // The batch blends partial alpha its own way: 2 levels.
  ExpectSame(*got, *want, 2);

  SpyBatch spy;
  box.SetAlpha(128);
  box.Draw({nullptr, &spy, box.GetDepth()}, 0, 0, 0.5f);
  ASSERT_EQ(spy.draws.size(), 2u);  // the picture, then the texture child over it
  EXPECT_NEAR(spy.draws[0].alpha, 128.0f / 255.0f * 0.5f, 1e-6);
  EXPECT_NEAR(spy.draws[0].depth, 3.0f, 1e-6);
  EXPECT_NEAR(spy.draws[1].depth, 3.02f, 1e-5);
  EXPECT_NEAR(spy.draws[1].alpha, 128.0f / 255.0f * 0.5f, 1e-6);
  EXPECT_EQ(spy.draws[1].x, 4.0f);
}

TEST_F(Containers, PriorityChangesListTheContainerNotItsPicture) {
  CContainerSprite& a = AddContainer(3, 0, 0, 4, 4, 50);
  CContainerSprite& b = AddContainer(4, 0, 0, 4, 4, 60);
  a.SetPriority(70);
  EXPECT_EQ(a.GetPriority(), 70);
  EXPECT_FALSE(Listed(*a.GetInnerSprite()));
  std::vector<ISpriteLayer*> listed = display.GetDrawList().GetSprites();
  EXPECT_LT(std::find(listed.begin(), listed.end(), &b),
            std::find(listed.begin(), listed.end(), &a));
  a.SetPriority(-1);
  EXPECT_FALSE(Listed(a));
  a.SetPriority(10);
  EXPECT_TRUE(Listed(a));
  EXPECT_FALSE(Listed(*a.GetInnerSprite()));
  b.AttachLayer(std::make_unique<CDIB>(), 0, 0, 60);
  EXPECT_FALSE(Listed(*b.GetInnerSprite()));
}

TEST_F(Containers, MembershipMovesOnceAndRefusesCycles) {
  CContainerSprite& one = AddContainer(3, 0, 0, 8, 8, 10);
  CContainerSprite& two = AddContainer(3, 0, 0, 8, 8, 20);
  CContainerSprite& three = AddContainer(3, 0, 0, 8, 8, 30);
  auto& child = Add<CSpriteLayer>(0, 0, 2, 2, 1, kRed);
  EXPECT_TRUE(one.AddChild(&child));
  EXPECT_TRUE(one.AddChild(&child));  // twice: once
  EXPECT_EQ(one.GetChildren().size(), 1u);
  EXPECT_TRUE(two.AddChild(&child));  // moves
  EXPECT_TRUE(one.GetChildren().empty());
  EXPECT_EQ(child.GetParent(), &two);

  // two inside three inside one; one into two would close a loop.
  EXPECT_TRUE(three.AddChild(&two));
  EXPECT_TRUE(one.AddChild(&three));
  EXPECT_FALSE(two.AddChild(&one));
  EXPECT_FALSE(two.AddChild(&three));
  EXPECT_FALSE(two.AddChild(&two));
  EXPECT_FALSE(two.AddChild(nullptr));
  EXPECT_EQ(one.GetParent(), nullptr);
  EXPECT_TRUE(Listed(one));
  EXPECT_EQ(two.GetChildren(), (std::vector<ISpriteLayer*>{&child}));

  three.RemoveAllChildren();
  EXPECT_EQ(two.GetParent(), nullptr);
  EXPECT_TRUE(three.GetChildren().empty());
  EXPECT_FALSE(Listed(two));
}

TEST(ContainerLifetime, ChildAndContainerDieInEitherOrder) {
  CDisplayDevice display;
  display.Create({{16, 16}, {16, 16}, 0}, std::make_unique<HeadlessRenderDevice>(16384, 16, 16));
  {
    // The child first: it leaves the container.
    CContainerSprite box;
    box.Create(0, 0, 8, 8, 10);
    {
      CSpriteLayer child;
      child.Create(0, 0, 2, 2, 1);
      box.AddChild(&child);
    }
    EXPECT_TRUE(box.GetChildren().empty());
    box.Show();
    display.RenderFrame(-1, false);
  }
  {
    // The container first: its children keep no parent and stay unlisted.
    auto child = std::make_unique<CSpriteTexture>();
    child->Create(0, 0, 2, 2, 1);
    auto nested = std::make_unique<CContainerSprite>(4);
    nested->Create(0, 0, 4, 4, 2);
    {
      CContainerSprite box;
      box.Create(0, 0, 8, 8, 10);
      box.AddChild(child.get());
      box.AddChild(nested.get());
      box.Release();  // released, not yet destroyed: children stay its own
      EXPECT_EQ(child->GetParent(), &box);
    }
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(nested->GetParent(), nullptr);
    EXPECT_FALSE(display.GetDrawList().Contains(child.get()));
    child->SetPriority(3);
    EXPECT_TRUE(display.GetDrawList().Contains(child.get()));
    display.RenderFrame(-1, false);
  }
  EXPECT_EQ(display.GetDrawList().GetSprites().size(), 1u);  // the root alone
}

}  // namespace
}  // namespace render

namespace render {
namespace {

// The step hooks reach the container's inner sprite, except the mask and
// cross-fade kinds, whose pixels the container makes again at every draw.
TEST_F(Containers, StepHooksReachTheInnerSpriteButNotMasksOrCrossFades) {
  CContainerSprite& container = AddContainer(4, 0, 0, 16, 16, 10);
  auto scale = SpriteAnimeStep::Make(SpriteAnimeStep::kScale, 0, 100,
                                     SpriteAnimeStep::Scale{1.0f, 1.0f, 3.0f, 2.0f});
  container.AnimeBegin(scale.get(), 0);
  container.AnimeEnd(scale.get(), 100);
  EXPECT_FLOAT_EQ(container.GetInnerSprite()->GetScale().x, 3.0f);
  EXPECT_FLOAT_EQ(container.GetInnerSprite()->GetScale().y, 2.0f);
  auto angle = SpriteAnimeStep::Make(SpriteAnimeStep::kAngle, 0, 100, SpriteAnimeStep::Angle{0, 90});
  container.AnimeBegin(angle.get(), 0);
  container.AnimeEnd(angle.get(), 100);
  EXPECT_FLOAT_EQ(container.GetInnerSprite()->GetAngle(), 90.0f);

  // A mask step the inner sprite saw would have its rate set at its start.
  auto mask = SpriteAnimeStep::Make(SpriteAnimeStep::kMask, 0, 100, SpriteAnimeStep::Mask{});
  container.AnimePrepare(mask.get());
  container.AnimeBegin(mask.get(), 0);
  EXPECT_EQ(std::get<SpriteAnimeStep::Mask>(mask->payload).rate, 0.0f);
}

}  // namespace
}  // namespace render
