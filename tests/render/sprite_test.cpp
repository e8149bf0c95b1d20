// The sprite classes: defaults, positions, depth along a parent chain, listing
// and unlisting, and what Draw hands to the software blend or the batch (a spy
// target layer and a spy batch stand in for the root and the device).
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_render_device.h"
#include "render/display_device.h"
#include "render/sprite_layer.h"

namespace render {
namespace {

using platform::headless::HeadlessRenderDevice;

// One recorded blend or composite call: the place and size on the target, the source layer, the
// first source pixel taken (sx, sy) and the opacity after all factors are applied.
struct BlendCall {
  int x, y, w, h;
  ILayer* src;
  int sx, sy, opacity;
};

// Records the arguments and then runs the real CDIB code, so the geometry a sprite asks for is
// also carried out on real pixels and not just compared.
class SpyLayer final : public CDIB {
 public:
  void BlendAlphaOpacity(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                         int opacity) override {
    calls.push_back({x, y, w, h, src, sx, sy, opacity});
    CDIB::BlendAlphaOpacity(x, y, w, h, src, sx, sy, opacity);
  }
  // A container's picture: DrawWith composites (building the picture's alpha).
  void CompositeOpacity(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                        int opacity) override {
    composites.push_back({x, y, w, h, src, sx, sy, opacity});
    CDIB::CompositeOpacity(x, y, w, h, src, sx, sy, opacity);
  }
  std::vector<BlendCall> calls;
  std::vector<BlendCall> composites;
};

// Keeps each draw instead of forwarding it to the base class, which was built with a null pointer
// and so has nothing to draw with.
class SpyBatch final : public platform::sdl::SdlRenderDevice {
 public:
  SpyBatch() : SdlRenderDevice(nullptr) {}
  void draw(const platform::SpriteDraw& sprite) override { draws.push_back(sprite); }
  std::vector<platform::SpriteDraw> draws;
};

// A sprite standing for a container: it holds children by their parent pointer.
class FakeContainer final : public CSpriteLayer {
 public:
  // Only notes the pointer. The caller may be a sprite in the middle of its destruction, so tests
  // count the entries and do not follow them.
  void RemoveChild(ISpriteLayer* child) override { removed.push_back(child); }
  void SortChildren() override { ++sorts; }
  std::vector<ISpriteLayer*> removed;
  int sorts = 0;
};

// The sprites are locals of the test bodies, so they are destroyed before `display` and can still
// leave its draw list. The target has the display's size, which makes 800 by 600 the clipping
// bounds in the geometry cases.
class SpriteTest : public ::testing::Test {
 protected:
  SpriteTest() {
    display.Create({{800, 600}, {800, 600}, 0},
                   std::make_unique<HeadlessRenderDevice>(16384, 800, 600));
    target.Create(800, 600, 0);
  }
  // No test hands a sprite to this display. A sprite enters the draw list by itself, through its
  // priority and its parent.
  bool Listed(const ISpriteLayer& s) { return display.GetDrawList().Contains(&s); }

  CDisplayDevice display;
  SpyLayer target;
  SpyBatch batch;
};

TEST_F(SpriteTest, ConstructedDefaultsAndPlainFields) {
  CSpriteTexture t;
  CSpriteLayer l;
  // The casts give both list elements one type; without them the braced list of two different
  // pointer types would not compile.
  for (ISpriteLayer* s : {static_cast<ISpriteLayer*>(&t), static_cast<ISpriteLayer*>(&l)}) {
    EXPECT_EQ(s->GetPriority(), -1);
    EXPECT_FALSE(s->IsVisible());
    EXPECT_EQ(s->GetAlpha(), 255);
    EXPECT_EQ(s->GetPosition(), (SpritePoint{0, 0}));
    EXPECT_EQ(s->GetScale().x, 1.0f);
    EXPECT_EQ(s->GetAngle(), 0.0f);
    EXPECT_EQ(s->GetCenter().x, 0.0f);
    EXPECT_FALSE(Listed(*s));
  }
  l.Show();
  // State 2 leaves a shown sprite visible, while SetShowState2 does not bring a hidden one back.
  l.SetShowState(2);
  EXPECT_TRUE(l.IsVisible());
  l.Hide();
  l.SetShowState2();
  EXPECT_FALSE(l.IsVisible());
  l.SetAlpha(300);  // not clamped here
  EXPECT_EQ(l.GetAlpha(), 300);
  l.Create(0, 0, 4, 4, -1);
  // Fractions are cut toward zero, not rounded down: -3.7 becomes -3. The rect is that position
  // plus the 4 by 4 size, so its right edge is 10 + 4 = 14 and its bottom -3 + 4 = 1.
  l.SetPositionXY(10.9f, -3.7f);
  EXPECT_EQ(l.GetPosition(), (SpritePoint{10, -3}));
  EXPECT_EQ(l.GetRect(), (SpriteRect{10, -3, 14, 1}));
  t.SetAngle(90.0f);
  EXPECT_NEAR(t.GetAngle(), 90.0f, 1e-4);
  EXPECT_FALSE(t.GetOwner());
  EXPECT_TRUE(CSpriteTexture(true).GetOwner());
}

TEST_F(SpriteTest, DepthAndAbsolutePositionFollowTheParent) {
  FakeContainer box;
  box.Create(100, 50, 10, 10, -1);
  box.SetPriority(1000);
  CSpriteLayer child;
  child.Create(5, 7, 2, 2, -1);
  child.SetPriority(500);
  // Depth is the priority over 1000, plus the depth of the parent if there is one. Here 500 gives
  // 0.5; below, under a box of priority 1000, the same child gives 1.0 + 0.5 = 1.5. Positions add
  // up the same way: 100 + 5 and 50 + 7.
  EXPECT_NEAR(child.GetDepth(), 0.5f, 1e-6);
  EXPECT_TRUE(Listed(child));
  // Priority -1 takes the sprite off the list, so that it is unlisted when it moves under the box.
  child.SetPriority(-1);
  EXPECT_FALSE(Listed(child));

  child.SetParent(&box);
  child.SetPriority(500);  // a child is sorted by its container, never listed
  EXPECT_EQ(box.sorts, 1);
  EXPECT_FALSE(Listed(child));
  EXPECT_NEAR(child.GetDepth(), 1.5f, 1e-6);
  EXPECT_EQ(child.GetAbsolutePosition(), (SpritePoint{105, 57}));
  {
    // The inner block ends this sprite's life while the box still exists. Its destructor calls
    // RemoveChild on the parent, so a container has to outlive its children or be cleared from
    // them first.
    CSpriteLayer leaving;
    leaving.SetParent(&box);
  }
  ASSERT_EQ(box.removed.size(), 1u);  // a destroyed child leaves its container
  child.SetParent(nullptr);
}

TEST_F(SpriteTest, CreationListsAndDestructionUnlists) {
  // Declared outside the block so that it outlives the sprite and can show that the sprite is
  // gone.
  script::Liveness alive;
  {
    CSpriteTexture t;
    // Creating with priority -1 leaves the sprite unlisted until SetPriority gives it a place. The
    // layer sprite below is created with 3 and is listed at once.
    t.Create(0, 0, 8, 8, -1);
    EXPECT_FALSE(Listed(t));
    t.SetPriority(10);
    EXPECT_TRUE(Listed(t));
    alive = t.GetLiveness();
    EXPECT_FALSE(alive.expired());
    CSpriteLayer l;
    l.Create(0, 0, 8, 8, 3);
    EXPECT_TRUE(Listed(l));
  }
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(display.GetDrawList().GetSprites().size(), 1u);  // the root alone
}

TEST_F(SpriteTest, SoftwareBlendGeometry) {
  struct Case {
    const char* name;
    SpriteRect rect;  // after Create, maybe changed by SetRect
    int layer_w, layer_h;
    std::vector<BlendCall> expected;
  };
  // Whatever hangs over the left or top edge moves into the source offset. A 200 by 100 picture at
  // (-50, -20) is drawn at (0, 0) from source pixel (50, 20), with 200 - 50 = 150 columns and 100
  // - 20 = 80 rows. An empty list means that no blend call may be made.
  const Case cases[] = {
      {"hanging off the top left",
       {-50, -20, 150, 80},
       200,
       100,
       {{0, 0, 150, 80, nullptr, 50, 20, 128}}},
      {"entirely outside", {900, 0, 1000, 10}, 100, 10, {}},
      {"inside", {10, 20, 30, 25}, 20, 5, {{10, 20, 20, 5, nullptr, 0, 0, 128}}},
      // A rect larger than the picture never reads past the picture.
      {"rect set larger than the picture",
       {790, 0, 1000, 500},
       4,
       4,
       {{790, 0, 4, 4, nullptr, 0, 0, 128}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSpriteLayer s;
    s.Create(c.rect.left, c.rect.top, c.layer_w, c.layer_h, -1);
    // SetRect replaces the rect that Create made but leaves the picture's size alone. That is how
    // the last case gets a rect of 210 by 500 around a 4 by 4 picture.
    s.SetRect(c.rect);
    s.Show();
    s.SetAlpha(128);
    target.calls.clear();
    s.Draw({&target, &batch, 0.0f}, 0, 0, 1.0f);
    ASSERT_EQ(target.calls.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const BlendCall& got = target.calls[i];
      const BlendCall& want = c.expected[i];
      EXPECT_EQ(got.x, want.x);
      EXPECT_EQ(got.y, want.y);
      EXPECT_EQ(got.w, want.w);
      EXPECT_EQ(got.h, want.h);
      // The table cannot know the layer, which is created inside the loop, so its src stays null
      // and the sprite's own layer is compared instead.
      EXPECT_EQ(got.src, s.GetPixelLayer());
      EXPECT_EQ(got.sx, want.sx);
      EXPECT_EQ(got.sy, want.sy);
      EXPECT_EQ(got.opacity, want.opacity);
    }
  }
}

TEST_F(SpriteTest, OpacityAndBatchValues) {
  CSpriteLayer soft;
  soft.Create(0, 0, 4, 4, -1);
  soft.Show();
  soft.SetAlpha(128);
  // The last argument scales the sprite's own alpha: 128 * 0.5 = 64.
  soft.Draw({&target, &batch, 0.0f}, 0, 0, 0.5f);
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0].opacity, 64);
  // Containers draw with a clip rectangle.
  target.calls.clear();
  // The clip is left, top, right, bottom, so 3 - 1 = 2 columns and 2 - 1 = 1 row remain. The
  // sprite stands at (0, 0), so the source starts at column 1. DrawWith goes through
  // CompositeOpacity, which is why `calls` stays empty.
  const SpriteRect clip{1, 1, 3, 2};
  soft.DrawWith(&target, 0, 0, 1.0f, &clip);
  EXPECT_TRUE(target.calls.empty());
  ASSERT_EQ(target.composites.size(), 1u);
  EXPECT_EQ(target.composites[0].w, 2);
  EXPECT_EQ(target.composites[0].h, 1);
  EXPECT_EQ(target.composites[0].sx, 1);
  EXPECT_EQ(target.composites[0].opacity, 128);

  CSpriteTexture tex;
  tex.Create(0, 0, 16, 8, -1);
  // The rect holds whole numbers, but the sprite keeps the fraction for the batch. With the offset
  // (1, 2) passed to Draw below, it is drawn at 10.75 + 1 = 11.75 and 3.5 + 2 = 5.5.
  tex.SetPositionXY(10.75f, 3.5f);
  EXPECT_EQ(tex.GetRect(), (SpriteRect{10, 3, 26, 11}));
  tex.SetCenter(8, 4);
  tex.SetScale(2, 0.5f);
  tex.SetAngle(90);
  tex.SetAlpha(128);
  tex.Draw({&target, &batch, 0.25f}, 0, 0, 0.5f);
  EXPECT_TRUE(batch.draws.empty());  // hidden
  tex.Show();
  tex.Draw({&target, &batch, 0.25f}, 1, 2, 0.5f);
  ASSERT_EQ(batch.draws.size(), 1u);
  const platform::SpriteDraw& d = batch.draws[0];
  EXPECT_FLOAT_EQ(d.x, 11.75f);
  EXPECT_FLOAT_EQ(d.y, 5.5f);
  // 128 / 255 * 0.5 is about 0.25098. The rotation is handed over in radians, though SetAngle took
  // 90 degrees.
  EXPECT_NEAR(d.alpha, 0.2509804f, 1e-6);
  EXPECT_NEAR(d.rotation, 1.5707960f, 1e-5);
  EXPECT_EQ(d.origin_x, 8.0f);
  EXPECT_EQ(d.scale_y, 0.5f);
  EXPECT_EQ(d.src_right, 16);
  EXPECT_EQ(d.depth, 0.25f);
  // A texture sprite never blends in software: only the layer's DrawWith above.
  EXPECT_EQ(target.calls.size() + target.composites.size(), 1u);
}

TEST_F(SpriteTest, AttachResetAndBorrow) {
  FakeContainer box;
  box.Create(0, 0, 4, 4, 100);
  CSpriteTexture child;
  child.SetParent(&box);
  auto layer = std::make_unique<CTextureLayer>(display.GetRenderDevice());
  layer->Create(6, 3, 1);
  // Kept before the move, so that the layer handed back by ResetTransform can be recognised.
  ILayer* raw = layer.get();
  child.AttachLayer(std::move(layer), 2, 3, 20);
  // In a container: sorted there, not listed, and no box for the player.
  EXPECT_FALSE(Listed(child));
  EXPECT_EQ(box.sorts, 1);
  EXPECT_TRUE(child.GetOwner());  // the layer uploads at every unlock
  EXPECT_EQ(child.GetSourceRect(), (SpriteRect{0, 0, 6, 3}));
  // The rect takes its size from the attached layer: 2 + 6 = 8 and 3 + 3 = 6.
  EXPECT_EQ(child.GetRect(), (SpriteRect{2, 3, 8, 6}));
  child.SetParent(nullptr);

  child.SetScale(3, 3);
  // The caller owns the layer from here on. The sprite is left with no pixel layer and with its
  // scale back at 1.
  SpriteLayers back = child.ResetTransform();
  EXPECT_EQ(back.layer.get(), raw);  // handed back, not leaked
  EXPECT_EQ(child.GetPixelLayer(), nullptr);
  EXPECT_EQ(child.GetScale().x, 1.0f);

  // A borrowed surface is never deleted by the sprite (ASan would see it).
  CDIB shared;
  shared.Create(5, 5, 0);
  {
    // Destroyed at the end of this block, before the shared surface's bits are checked.
    CSpriteLayer borrower;
    borrower.AttachBorrowedLayer(&shared, 1, 1, 7);
    EXPECT_EQ(borrower.GetRect(), (SpriteRect{1, 1, 6, 6}));
    EXPECT_EQ(borrower.GetWidth(), 5);
  }
  EXPECT_NE(shared.GetBits(), nullptr);

  CSpriteLayer owner;
  owner.Create(0, 0, 3, 3, -1);
  ILayer* own = owner.GetPixelLayer();
  std::unique_ptr<ILayer> detached = owner.DetachLayer();
  EXPECT_EQ(detached.get(), own);
  // Detaching leaves priority 0, not the -1 of a new sprite, and an empty rect.
  EXPECT_EQ(owner.GetPriority(), 0);
  EXPECT_EQ(owner.GetRect(), SpriteRect{});
}

TEST_F(SpriteTest, StepsAreOwnedDataAndClearedWithTheSprite) {
  CSpriteLayer s;
  s.AddAnime(
      SpriteAnimeStep::Make(SpriteAnimeStep::kMove, 0, 1000, SpriteAnimeStep::Move{0, 0, 100, 0}));
  s.AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kLoop, 0, 0, SpriteAnimeStep::Loop{-1}));
  ASSERT_EQ(s.GetAnimeCount(), 2u);
  // std::get throws if the payload holds another kind of step, so this checks the stored type as
  // well as the value.
  EXPECT_EQ(std::get<SpriteAnimeStep::Move>(s.GetAnime(0)->payload).x1, 100);
  EXPECT_EQ(s.GetAnime(1)->kind, SpriteAnimeStep::kLoop);
  // The answer tells whether steps are still running, so it turns false once ClearAnimes has
  // emptied the list.
  EXPECT_TRUE(s.UpdateAnimes());  // a loop for ever keeps the sprite animating
  s.ClearAnimes();
  EXPECT_FALSE(s.UpdateAnimes());
  EXPECT_EQ(s.GetAnimeCount(), 0u);
}

}  // namespace
}  // namespace render
