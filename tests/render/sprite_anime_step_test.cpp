// The animation step runner on a manual clock: start, step and end rules of
// every kind, the speed modes, loop and stop, the mask transition and the
// cross-fade on tiny layers, and the ownership of user animations.
#include "render/sprite_anime_step.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/base/system_info.h"
#include "render/dib.h"
#include "render/sprite_anime.h"
#include "render/sprite_layer.h"
#include "tests/render/image_test_support.h"

namespace render {
namespace {

using Step = SpriteAnimeStep;

// The tests advance the clock by writing `now`, so an outcome depends on the times passed to At
// and not on real time. Masks come from the `masks` map by name, which lets a test describe a mask
// as a row of bytes.
class AnimeStepTest : public ::testing::Test {
 protected:
  // The services are installed globally and their lambdas capture this fixture, so they must be in
  // place before a sprite is started and removed before the fixture is destroyed.
  void SetUp() override {
    AnimeServices services;
    services.tick_time = [this] { return now; };
    services.set_redraw = [this] { ++redraws; };
    services.load_layer = [this](const CStringUTF8& name) -> std::unique_ptr<ILayer> {
      auto it = masks.find(name.str());
      // An unknown name yields null, which is how the test of a mask that cannot load gets its
      // failure.
      if (it == masks.end()) return nullptr;
      auto layer = std::make_unique<CDIB>();
      layer->Create(static_cast<int>(it->second.size()), 1, 0);
      for (size_t x = 0; x < it->second.size(); ++x) {
        uint8_t* p = layer->GetPixelPtr(static_cast<int>(x), 0);
        // Blue and red hold constants that differ from the green values used in the tests, so
        // reading the wrong channel gives wrong alphas.
        p[0] = 7;  // only green counts
        p[1] = it->second[x];
        p[2] = 9;
        p[3] = 255;
      }
      return layer;
    };
    SetAnimeServices(std::move(services));
    CSystemInfo::Instance().SetSpeedMode(kSpeedModeNormal);
  }
  void TearDown() override {
    // Empty services drop the lambdas that refer to this fixture. The speed mode lives in a
    // singleton, so it is put back as well, or the next test would run with altered times.
    SetAnimeServices({});
    CSystemInfo::Instance().SetSpeedMode(kSpeedModeNormal);
  }

  // Starts the sprite's steps at the current time, as a sprite animation does.
  void Start(ISpriteLayer& sprite) {
    // The animation object is a local and is gone when Start returns. The sprite keeps its steps
    // and base time, and the tests then drive it directly through UpdateAnimes.
    ISpriteAnime anime;
    anime.AddSprite(&sprite);
    anime.Start();
  }
  // The clock is set before the update because the steps read it through the tick_time service.
  // The result tells whether the sprite is still animating; it is also false while a stop step
  // holds the sprite.
  bool At(ISpriteLayer& sprite, uint32_t time) {
    now = time;
    return sprite.UpdateAnimes();
  }
  // Pixels are stored as blue, green, red, alpha, so the alpha is byte 3.
  static uint8_t AlphaAt(ILayer& layer, int x, int y) { return layer.GetPixelPtr(x, y)[3]; }

  uint32_t now = 0;
  int redraws = 0;
  std::map<std::string, std::vector<uint8_t>> masks;
};

TEST_F(AnimeStepTest, MoveAlphaAndTimingRules) {
  CSpriteLayer s;
  s.Create(0, 0, 2, 2, -1);
  s.AddAnime(Step::Make(Step::kMove, 0, 1000, Step::Move{0, 0, 100, 0}));
  s.AddAnime(Step::Make(Step::kAlpha, 0, 1000, Step::Alpha{0.0f, 1.0f}));
  Start(s);
  EXPECT_TRUE(At(s, 0));
  EXPECT_EQ(s.GetPosition().x, 0);
  EXPECT_EQ(s.GetAlpha(), 0);
  EXPECT_TRUE(At(s, 333));
  // 100 * 333 / 1000 is 33.3, and the fraction is dropped.
  EXPECT_EQ(s.GetPosition().x, 33);
  int highest = 0;
  // The samples run from 334 to 963, since the next one would be 1000, the end itself. They look
  // for an alpha that overshoots 255 on the way up.
  for (uint32_t t = 334; t < 1000; t += 37) {
    At(s, t);
    highest = std::max(highest, s.GetAlpha());
  }
  EXPECT_LE(highest, 255);
  // An update exactly at the end time already ends both steps and sets their exact final values.
  EXPECT_FALSE(At(s, 1000));
  EXPECT_EQ(s.GetPosition().x, 100);
  EXPECT_EQ(s.GetAlpha(), 255);
  EXPECT_GT(redraws, 0);
}

TEST_F(AnimeStepTest, SpeedModesAdjustEveryTime) {
  struct Case {
    int32_t mode;
    uint32_t probe;
    int expect_x;
    bool running;
  };
  // The step runs from 0 to 1000 and moves 100 pixels. In half mode it ends at 500, so 250 is
  // halfway and gives x = 50. In instant mode it is over at time 0, on the first update.
  const Case cases[] = {
      {kSpeedModeNormal, 250, 25, true},
      {kSpeedModeHalf, 250, 50, true},
      {kSpeedModeHalf, 500, 100, false},
      {kSpeedModeInstant, 0, 100, false},
      {7, 500, 50, true},  // an unknown mode uses the times themselves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CSystemInfo::Instance().SetSpeedMode(c.mode);
    CSpriteLayer s;
    s.Create(0, 0, 1, 1, -1);
    s.AddAnime(Step::Make(Step::kMove, 0, 1000, Step::Move{0, 0, 100, 0}));
    // The previous case left the clock at its probe time. Without the reset, the second case would
    // start at 250 and its probe at 250 would see no time elapsed.
    now = 0;
    Start(s);
    EXPECT_EQ(At(s, c.probe), c.running);
    EXPECT_EQ(s.GetPosition().x, c.expect_x);
  }
}

TEST_F(AnimeStepTest, StartEqualsEndRunsBeginAndEndTogether) {
  CSpriteLayer s;
  s.Create(0, 0, 1, 1, -1);
  s.AddAnime(Step::Make(Step::kVisible, 200, 200, Step::Visible{1}));
  Start(s);
  EXPECT_TRUE(At(s, 199));
  EXPECT_FALSE(s.IsVisible());
  // With equal start and end there is no moment between them, so one update has to begin the step
  // and end it. Comparing the flags for equality also shows that no other flag is set.
  EXPECT_FALSE(At(s, 200));
  EXPECT_TRUE(s.IsVisible());
  EXPECT_EQ(s.GetAnime(0)->flags, Step::kStarted | Step::kDone);
}

TEST_F(AnimeStepTest, MoveComputesInSixtyFourBits) {
  CSpriteLayer s;
  s.Create(0, 0, 1, 1, -1);
  // 600,000 ms over 1,000,000 pixels: t x distance overflows 32 bits.
  s.AddAnime(Step::Make(Step::kMove, 0, 600000, Step::Move{0, 0, 1000000, -1000000}));
  Start(s);
  // Halfway, 300,000 * 1,000,000 is 3 * 10^11, far above the 32-bit range, and divided by 600,000
  // it gives 500,000. The negative y distance checks that the product stays signed.
  At(s, 300000);
  EXPECT_EQ(s.GetPosition().x, 500000);
  EXPECT_EQ(s.GetPosition().y, -500000);
}

TEST_F(AnimeStepTest, LoopPlaysCountPlusOneTimes) {
  CSpriteLayer s;
  s.Create(0, 0, 1, 1, -1);
  s.AddAnime(Step::Make(Step::kVisible, 10, 10, Step::Visible{1}));
  s.AddAnime(Step::Make(Step::kVisible, 50, 50, Step::Visible{0}));
  // The count is the number of restarts: Loop{2} plays the list once and then twice more, which
  // makes three shows.
  s.AddAnime(Step::Make(Step::kLoop, 100, 100, Step::Loop{2}));
  Start(s);
  int shows = 0;
  bool was = false;
  uint32_t t = 0;
  // A stride of 5 lands exactly on 10, 50 and 100. The limit of 2000 keeps a loop that never ends
  // from hanging the test; the check on t below then fails.
  for (; t < 2000; t += 5) {
    const bool running = At(s, t);
    // A show is counted when the sprite turns from hidden to visible, so the updates during which
    // it stays visible add nothing.
    if (s.IsVisible() && !was) ++shows;
    was = s.IsVisible();
    if (!running) break;
  }
  EXPECT_EQ(shows, 3);
  EXPECT_LT(t, 2000u);

  CSpriteLayer forever;
  forever.Create(0, 0, 1, 1, -1);
  forever.AddAnime(Step::Make(Step::kLoop, 20, 20, Step::Loop{-1}));
  // The first part left the clock well past 0. Starting there would put the base time after the
  // first probes.
  now = 0;
  Start(forever);
  // A count of -1 has no last pass, so the updates in which the loop restarts the list must report
  // running too. ClearAnimes is what ends it, and an empty list reports false.
  for (uint32_t u = 0; u < 5000; u += 15) ASSERT_TRUE(At(forever, u));
  forever.ClearAnimes();
  EXPECT_FALSE(At(forever, 5000));
}

TEST_F(AnimeStepTest, StopStepHoldsTheSpriteBetweenItsTimes) {
  CSpriteLayer s;
  s.Create(0, 0, 1, 1, -1);
  s.AddAnime(Step::Make(Step::kStop, 1000, 2000, Step::Stop{}));
  s.AddAnime(Step::Make(Step::kVisible, 3000, 3000, Step::Visible{1}));
  Start(s);
  EXPECT_TRUE(At(s, 500));
  // False here does not mean that the list is finished: the stop step holds the sprite from 1000
  // to 2000, and the later step still runs. A caller that drops a sprite on the first false would
  // lose the rest.
  EXPECT_FALSE(At(s, 1500));
  EXPECT_TRUE(At(s, 2500));
  EXPECT_FALSE(At(s, 3000));
  EXPECT_TRUE(s.IsVisible());
}

TEST_F(AnimeStepTest, FinishAnimesJumpsToTheEndState) {
  CSpriteLayer s;
  s.Create(0, 0, 1, 1, -1);
  s.AddAnime(Step::Make(Step::kMove, 500, 1000, Step::Move{0, 0, 40, 60}));
  s.AddAnime(Step::Make(Step::kAlpha, 0, 800, Step::Alpha{1.0f, 0.5f}));
  s.AddAnime(Step::Make(Step::kLoop, 2000, 2000, Step::Loop{-1}));
  Start(s);
  At(s, 100);
  // At 100 the move has not begun, since it starts at 500, yet finishing must still apply its end
  // position. The end alpha is 255 * 0.5 = 127.5, cut to 127.
  s.FinishAnimes();
  EXPECT_EQ(s.GetPosition(), (SpritePoint{40, 60}));
  EXPECT_EQ(s.GetAlpha(), 127);
  EXPECT_EQ(s.GetAnime(2)->flags, 0u);  // the loop is left alone
}

TEST_F(AnimeStepTest, AngleAndScaleOnTextureSprites) {
  CSpriteTexture t;
  t.AddAnime(Step::Make(Step::kAngle, 0, 100, Step::Angle{0, 90}));
  t.AddAnime(Step::Make(Step::kScale, 0, 100, Step::Scale{1.0f, 1.0f, 3.0f, 0.0f}));
  Start(t);
  // Halfway, the x scale is between 1 and 3, so 2, and the y scale between 1 and 0, so 0.5. Each
  // axis is interpolated separately.
  At(t, 50);
  EXPECT_NEAR(t.GetAngle(), 45.0f, 0.01f);
  EXPECT_FLOAT_EQ(t.GetScale().x, 2.0f);
  EXPECT_FLOAT_EQ(t.GetScale().y, 0.5f);
  At(t, 100);
  EXPECT_NEAR(t.GetAngle(), 90.0f, 0.01f);
  EXPECT_FLOAT_EQ(t.GetScale().x, 3.0f);
}

// ---- Mask transition ----

int32_t LowByCounting(uint32_t level, float window, float rate) {
  // Reference for MaskWindowLow: it finds the first k for which the window, moved up by k * rate,
  // reaches the level. With len 513 the rate is 1 and the window 257, so level 300 gives k = 43
  // and a low of 43. A level within the window gives 0. The search ends only for a positive rate.
  for (uint64_t k = 0;; ++k) {
    if (window + static_cast<float>(k) * rate >= static_cast<float>(level)) {
      return static_cast<int32_t>(static_cast<float>(k) * rate);
    }
  }
}

TEST(MaskWindowLow, ClosedFormEqualsCounting) {
  // The lengths start at 2 because the rate divides by len - 1. The long ones give rates far below
  // 1, where rounding could separate the closed form from the counting.
  for (uint32_t len : {2u, 3u, 7u, 100u, 513u, 1000u, 4097u, 60000u, 600000u}) {
    const float rate = 512.0f / static_cast<float>(len - 1u);
    const float window = rate + 256.0f;
    // About a hundred samples are taken of a long transition. The minimum stride of 1 keeps short
    // lengths from looping forever on a stride of 0.
    for (uint32_t t = 0; t <= len; t += std::max(1u, len / 97u)) {
      const float raw = static_cast<float>(t) * rate;
      // At t = len the raw value passes 512, for example 1024 for len 2, so the level is capped.
      const uint32_t level = raw >= 512.0f ? 512u : static_cast<uint32_t>(raw);
      ASSERT_EQ(MaskWindowLow(level, window, rate), LowByCounting(level, window, rate))
          << "len " << len << " t " << t;
    }
  }
}

TEST(MaskPlacement, ScreenAlignedOffsets) {
  struct Case {
    SpritePoint pos;
    SpritePointF scale;
    int32_t ox, oy;
    SpriteRect area;
  };
  const Case cases[] = {
      {{0, 0}, {1, 1}, 0, 0, {0, 0, 4, 4}},
      {{-2, -1}, {1, 1}, -2, -1, {2, 1, 4, 4}},  // mask corner inside the sprite
      {{3, 1}, {1, 1}, 3, 1, {0, 0, 3, 4}},      // sprite inside the mask
      {{8, 0}, {2, 1}, 4, 0, {0, 0, 2, 4}},      // position over the scale
      {{5, 5}, {0, -1}, 0, 0, {0, 0, 4, 4}},     // no scale: no offset
      {{6, 0}, {1, 1}, 6, 0, {}},                // beyond the mask
  };
  for (const Case& c : cases) {
    // The sprite is 4x4 and the mask 6x5. The area is left, top, right, bottom in sprite pixels:
    // at (3, 1) the mask has 6 - 3 = 3 columns and 5 - 1 = 4 rows left. At x = 6 no column is left
    // and the area is empty.
    const MaskPlacement p = PlaceMask(c.pos, c.scale, 4, 4, 6, 5);
    EXPECT_EQ(p.offset_x, c.ox);
    EXPECT_EQ(p.offset_y, c.oy);
    EXPECT_EQ(p.area, c.area) << c.pos.x << "," << c.pos.y;
  }
}

TEST_F(AnimeStepTest, MaskTransitionLevelsOverFourPixels) {
  masks["wipe"] = {0, 64, 128, 255};
  CSpriteLayer s;
  s.Create(0, 0, 4, 1, -1);
  s.GetPixelLayer()->FillColor(0, 0, 4, 1, 0xC0102030u, 1);  // alpha 0xC0 = 192
  Step::Mask mask;
  mask.appear = 1;
  mask.name = CStringUTF8("wipe");
  // A length of 513 gives a rate of 512 / 512 = 1, so the time in milliseconds equals the level in
  // the checks below.
  s.AddAnime(Step::Make(Step::kMask, 0, 513, std::move(mask)));
  Start(s);
  ILayer& l = *s.GetPixelLayer();
  // Start alone has cleared the alpha, before the first update, so the sprite cannot flash at full
  // alpha.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(AlphaAt(l, x, 0), 0) << x;  // starts invisible
  // The mask was moved into the step, so its state is read through the sprite's own copy.
  auto* m = std::get_if<Step::Mask>(&s.GetAnime(0)->payload);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->width, 4);
  At(s, 0);
  EXPECT_FLOAT_EQ(m->rate, 1.0f);
  // Expected alpha at each level: min(s, level - m) once level > m.
  const uint8_t values[] = {0, 64, 128, 255};
  // Updated every millisecond, one level each: a pixel holds min(s, level - m)
  // from the moment the level passes its mask value until it is full.
  for (uint32_t t = 1; t < 512; ++t) {
    At(s, t);
    for (int x = 0; x < 4; ++x) {
      const int level = static_cast<int>(t);
      // With mask value 64, level 100 gives 36, and the sprite's own 192 is reached at level 256.
      // Its alpha is the ceiling, not 255.
      const int expect = level > values[x] ? std::min(192, level - values[x]) : 0;
      EXPECT_EQ(AlphaAt(l, x, 0), expect) << "t " << t << " x " << x;
    }
  }
  // The last level comes one millisecond before the end. Even the pixel with mask value 255 is
  // full here, as 512 - 255 exceeds 192.
  At(s, 512);
  EXPECT_EQ(m->last_level, 512u);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(AlphaAt(l, x, 0), 192);
  EXPECT_FALSE(At(s, 513));
  EXPECT_TRUE(s.IsVisible());
  // Ending the step releases the saved alpha.
  EXPECT_TRUE(s.GetSavedAlpha().empty());
}

TEST_F(AnimeStepTest, MaskPositionsAndDisappearing) {
  // A 4x4 sprite over a 6-wide mask row repeated: the sprite at x = 2 uses mask
  // columns 2..5 (screen-aligned), so every column fades, the left ones too.
  masks["ramp"] = {0, 0, 10, 20, 30, 40};
  for (int x_pos : {2, -1}) {
    SCOPED_TRACE(x_pos);
    CSpriteLayer s;
    s.Create(x_pos, 0, 4, 1, -1);
    s.GetPixelLayer()->FillColor(0, 0, 4, 1, 0xFF000000u, 1);
    Step::Mask mask;
    mask.appear = 0;
    mask.name = CStringUTF8("ramp");
    // The second position starts after the first has run the clock to 600.
    now = 0;
    s.AddAnime(Step::Make(Step::kMask, 0, 513, std::move(mask)));
    Start(s);
    ILayer& l = *s.GetPixelLayer();
    // Updated every millisecond (one level each), a pixel with mask value m
    // holds 255 - min(255, level - m) from the moment the level passes m.
    for (uint32_t t = 0; t <= 300; ++t) {
      At(s, t);
      // The alphas are compared at two times only, but the updates before them cannot be skipped,
      // as the expected values assume one level at a time.
      if (t != 100 && t != 300) continue;
      for (int x = 0; x < 4; ++x) {
        // The mask column is the sprite column plus the sprite's position. At x = -1 the first
        // sprite column falls on column -1, outside the mask, and keeps its alpha.
        const int mx = x + x_pos;
        if (mx < 0) {
          EXPECT_EQ(AlphaAt(l, x, 0), 255) << "outside the mask";
          continue;
        }
        const int m = masks["ramp"][mx];
        const int level = static_cast<int>(t);
        // For the sprite at 2, its first pixel has mask value 10: level 100 leaves 255 - 90 = 165,
        // and level 300 leaves 0.
        EXPECT_EQ(AlphaAt(l, x, 0), 255 - std::min(255, level - m)) << "t " << t << " x " << x;
      }
    }
    At(s, 600);
    // A disappearing sprite ends hidden with its alpha restored, so showing it again later does
    // not give a transparent image.
    EXPECT_FALSE(s.IsVisible());
    EXPECT_EQ(AlphaAt(l, 0, 0), 255);  // its own alpha back
  }
}

TEST_F(AnimeStepTest, LoopedMaskStepSavesItsAlphaAgain) {
  masks["flat"] = {0, 0};
  CSpriteLayer s;
  s.Create(0, 0, 2, 1, -1);
  s.GetPixelLayer()->FillColor(0, 0, 2, 1, 0x80FFFFFFu, 1);
  Step::Mask mask;
  mask.appear = 1;
  mask.name = CStringUTF8("flat");
  // A length of 257 gives a rate of 512 / 256 = 2. In the second run, 64 ms therefore reach level
  // 128, just enough for the full alpha of 0x80.
  s.AddAnime(Step::Make(Step::kMask, 0, 257, std::move(mask)));
  s.AddAnime(Step::Make(Step::kLoop, 300, 300, Step::Loop{1}));
  Start(s);
  ILayer& l = *s.GetPixelLayer();
  At(s, 0);
  At(s, 300);  // end, then the loop restarts the list at 300
  // The end must restore the alpha before the next pass saves it. Otherwise the second run would
  // save a cleared layer and fade in to nothing.
  EXPECT_EQ(AlphaAt(l, 0, 0), 0x80);
  At(s, 300);  // second run: begins again with the alpha saved anew
  EXPECT_FALSE(s.GetSavedAlpha().empty());
  EXPECT_EQ(AlphaAt(l, 0, 0), 0);
  At(s, 300 + 64);
  EXPECT_EQ(AlphaAt(l, 0, 0), 0x80);
  // The single restart is used up, so this update ends the mask step for good and releases the
  // saved alpha.
  At(s, 600);
  EXPECT_EQ(AlphaAt(l, 1, 0), 0x80);
  EXPECT_TRUE(s.GetSavedAlpha().empty());
}

TEST_F(AnimeStepTest, MaskDecodedThroughTheImageArchive) {
  image_test::GameFolder game;
  // A 4x1 PNG whose green bytes are the mask (red and blue differ, unused).
  const uint8_t rgba[] = {9, 0, 1, 255, 9, 64, 1, 255, 9, 128, 1, 255, 9, 255, 1, 255};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 4;
  image.height = 1;
  image.format = PNG_FORMAT_RGBA;
  const std::string path = game.game() + "wipe.png";
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba, 0, nullptr));
  game.Open({"png"});
  // The current services are copied and only the loader is replaced, so the fixture's clock and
  // redraw counter stay in use. The loader refers to the local `game`, so masks may be loaded only
  // while that object lives.
  AnimeServices services = GetAnimeServices();
  services.load_layer = [&game](const CStringUTF8& name) {
    return game.archive.LoadLayer(name, 0, 1);
  };
  SetAnimeServices(std::move(services));
  CSpriteLayer s;
  s.Create(0, 0, 4, 1, -1);
  s.GetPixelLayer()->FillColor(0, 0, 4, 1, 0xFFFFFFFFu, 1);
  Step::Mask mask;
  mask.appear = 1;
  mask.name = CStringUTF8("wipe.png");
  s.AddAnime(Step::Make(Step::kMask, 0, 513, std::move(mask)));
  Start(s);
  auto* m = std::get_if<Step::Mask>(&s.GetAnime(0)->payload);
  ASSERT_NE(m, nullptr);
  // The stored mask holds one byte per pixel, the green one.
  EXPECT_EQ(m->mask, (std::vector<uint8_t>{0, 64, 128, 255}));
  EXPECT_TRUE(game.host.shown.empty());
  for (uint32_t t = 0; t <= 100; ++t) At(s, t);
  // At level 100 the mask values 0, 64 and 128 give 100, 36 and 0.
  EXPECT_EQ(AlphaAt(*s.GetPixelLayer(), 0, 0), 100);
  EXPECT_EQ(AlphaAt(*s.GetPixelLayer(), 1, 0), 36);
  EXPECT_EQ(AlphaAt(*s.GetPixelLayer(), 2, 0), 0);
}

TEST_F(AnimeStepTest, MaskThatCannotLoadOnlyShowsAtItsEnd) {
  CSpriteLayer s;
  s.Create(0, 0, 2, 2, -1);
  s.GetPixelLayer()->FillColor(0, 0, 2, 2, 0x40FFFFFFu, 1);
  Step::Mask mask;
  mask.appear = 1;
  mask.name = CStringUTF8("missing");
  s.AddAnime(Step::Make(Step::kMask, 0, 100, std::move(mask)));
  Start(s);
  // A failed load does not cancel the step: it keeps its times, leaves the pixels' alpha alone and
  // shows the sprite when it ends.
  EXPECT_TRUE(At(s, 50));
  EXPECT_FALSE(s.IsVisible());
  EXPECT_EQ(AlphaAt(*s.GetPixelLayer(), 1, 1), 0x40);
  EXPECT_FALSE(At(s, 100));
  EXPECT_TRUE(s.IsVisible());
}

// ---- Cross-fade ----

TEST_F(AnimeStepTest, CrossFadeFromAnotherSprite) {
  CSpriteLayer from;
  from.Create(0, 0, 2, 2, -1);
  from.GetPixelLayer()->FillColor(0, 0, 2, 2, 0xFF0000FFu, 1);
  CSpriteLayer s;
  s.Create(0, 0, 2, 2, -1);
  s.GetPixelLayer()->FillColor(0, 0, 2, 2, 0xFFFF0000u, 1);
  Step::CrossFade fade;
  fade.other = &from;
  // `other` is a plain pointer that does not keep the source alive. The liveness value goes with
  // it so that the step can tell when the source has been destroyed.
  fade.other_life = from.GetLiveness();
  fade.a0 = 0.0f;
  fade.a1 = 1.0f;
  fade.rect = SpriteRect{0, 0, 2, 1};  // the top row only
  s.AddAnime(Step::Make(Step::kCrossFade, 0, 100, std::move(fade)));
  Start(s);
  // The snapshot of the sprite's own pixels exists as soon as the steps are started, before the
  // first update blends anything.
  ASSERT_NE(s.GetSnapshot(), nullptr);
  ILayer& l = *s.GetPixelLayer();
  At(s, 50);
  const uint8_t* mid = l.GetPixelPtr(0, 0);
  EXPECT_GT(mid[0], 0);                    // blue from the other sprite
  EXPECT_GT(mid[2], 0);                    // red from the snapshot
  EXPECT_EQ(l.GetPixelPtr(0, 1)[2], 255);  // outside the rectangle
  // At the end weight 1.0 the source replaces the sprite's pixels completely, so no red is left,
  // and the snapshot is released.
  At(s, 100);
  EXPECT_EQ(l.GetPixelPtr(1, 0)[0], 255);
  EXPECT_EQ(l.GetPixelPtr(1, 0)[2], 0);
  EXPECT_EQ(s.GetSnapshot(), nullptr);
}

TEST_F(AnimeStepTest, CrossFadeSourceGoneEndsWithoutCopying) {
  CSpriteLayer s;
  s.Create(0, 0, 2, 2, -1);
  s.GetPixelLayer()->FillColor(0, 0, 2, 2, 0xFFFF0000u, 1);
  {
    // The source lives through Start and is destroyed at the end of this block, before the first
    // update. From then on the step holds a pointer that it must not follow.
    auto from = std::make_unique<CSpriteLayer>();
    from->Create(0, 0, 2, 2, -1);
    Step::CrossFade fade;
    fade.other = from.get();
    fade.other_life = from->GetLiveness();
    fade.a0 = 0.0f;
    fade.a1 = 1.0f;
    fade.rect = SpriteRect{0, 0, 2, 2};
    s.AddAnime(Step::Make(Step::kCrossFade, 0, 100, std::move(fade)));
    Start(s);
  }
  At(s, 50);
  // The step still ends at its time, leaves the red pixels as they were and releases its snapshot.
  EXPECT_FALSE(At(s, 100));
  EXPECT_EQ(s.GetPixelLayer()->GetPixelPtr(0, 0)[2], 255);
  EXPECT_EQ(s.GetSnapshot(), nullptr);
}

// ---- User animations ----

class RecordingAnime final : public IUserAnime {
 public:
  // Neither pointer is owned, so the log and the sprite must outlive the calls. With `clear` set,
  // the object empties that sprite's step list from inside its own step callback.
  explicit RecordingAnime(std::vector<std::string>* log, CSpriteAnimeBase* clear = nullptr)
      : m_log(log), m_clear(clear) {}
  void AnimePrepare(SpriteAnimeStep*) override { m_log->push_back("prepare"); }
  void AnimeBegin(SpriteAnimeStep*, uint32_t e) override {
    m_log->push_back("begin " + std::to_string(e));
  }
  void AnimeStep(SpriteAnimeStep*, uint32_t e) override {
    m_log->push_back("step " + std::to_string(e));
    if (m_clear != nullptr) m_clear->ClearAnimes();
  }
  void AnimeEnd(SpriteAnimeStep*, uint32_t e) override {
    m_log->push_back("end " + std::to_string(e));
  }

 private:
  std::vector<std::string>* m_log;
  CSpriteAnimeBase* m_clear;
};

TEST_F(AnimeStepTest, UserAnimationCallsAndTimes) {
  std::vector<std::string> log;
  CSpriteLayer s;
  s.Create(0, 0, 1, 1, -1);
  s.AddAnime(Step::Make(Step::kUser, 100, 300, Step::User{std::make_shared<RecordingAnime>(&log)}));
  // A base time other than 0 separates elapsed time from clock time: at 1150 the callbacks get
  // 150.
  now = 1000;
  Start(s);
  At(s, 1150);
  // The clock is past the end, yet the step callback still runs once with the unclamped 400 before
  // the end callback gets 400 - 100 = 300.
  At(s, 1400);
  // Begin and step get the time since the base time, end the time since the
  // step's start.
  EXPECT_EQ(log,
            (std::vector<std::string>{"prepare", "begin 150", "step 150", "step 400", "end 300"}));
}

TEST_F(AnimeStepTest, UserAnimationSharedWithItsHolder) {
  std::vector<std::string> log;
  // A weak pointer does not count as a share, so it shows when the last real owner lets go.
  std::weak_ptr<IUserAnime> watch;
  {
    auto held = std::make_shared<RecordingAnime>(&log);  // the script value's share
    watch = held;
    CSpriteLayer s;
    s.Create(0, 0, 1, 1, -1);
    s.AddAnime(Step::Make(Step::kUser, 0, 100, Step::User{held}));
    s.ClearAnimes();  // drops the step's share only
    EXPECT_FALSE(watch.expired());
    s.AddAnime(Step::Make(Step::kUser, 0, 100, Step::User{held}));
    held.reset();  // the holder goes first: the step keeps it
    EXPECT_FALSE(watch.expired());
    // The step is the sole owner now, and its callbacks must still work. Destroying the sprite at
    // the end of the block drops the last share.
    Start(s);
    At(s, 10);
  }
  EXPECT_TRUE(watch.expired());
}

TEST_F(AnimeStepTest, ClearingFromInsideAnUpdateIsSafe) {
  std::vector<std::string> log;
  CSpriteLayer s;
  s.Create(0, 0, 1, 1, -1);
  s.AddAnime(
      Step::Make(Step::kUser, 0, 100, Step::User{std::make_shared<RecordingAnime>(&log, &s)}));
  s.AddAnime(Step::Make(Step::kMove, 0, 100, Step::Move{0, 0, 10, 10}));
  Start(s);
  // The user step comes first in the list and clears it during the update, so the runner must stop
  // there. Had the move step still run, 10 of 100 ms would have put x at 1 instead of 0.
  EXPECT_FALSE(At(s, 10));
  EXPECT_EQ(s.GetAnimeCount(), 0u);
  EXPECT_EQ(s.GetPosition().x, 0);
}

}  // namespace
}  // namespace render
