// The sprite-animation wait in-process, on a main window's input devices and
// the manual clock: its 15 ms stepping, the skip flags behind the Ctrl-skip
// bit, cancels that an open IME composition holds back, presses made before
// it began, and the end state it leaves however it ends.
#include <gtest/gtest.h>

#include "modules/sprite_anime_sync.h"
#include "render/sprite_anime_step.h"
#include "render/sprite_layer.h"
#include "tests/script/modules/window_rig.h"

namespace {

using render::SpriteAnimeStep;
using Step = render::SpriteAnimeStep;

class SyncTest : public script::testing::WindowRig {
 protected:
  SyncTest() {
    CreateWindow();
    render::AnimeServices services;
    services.tick_time = [this] { return clock.now_ms(); };
    render::SetAnimeServices(services);
    sprite.Create(0, 0, 4, 4, 10);
  }
  ~SyncTest() override { render::SetAnimeServices({}); }

  // A wait on a 1000 ms move of the sprite, started now.
  void StartMove() {
    sprite.AddAnime(Step::Make(Step::kMove, 0, 1000, Step::Move{0, 0, 100, 0}));
    sync.AddSprite(&sprite);
    sync.RunStart();
  }
  void Advance(uint32_t ms) { clock.advance(ms); }

  render::CSpriteLayer sprite;
  modules::CSpriteAnimeSync sync;
};

TEST_F(SyncTest, StepsAtMostEvery15MsAndEndsWithTheFinalState) {
  StartMove();
  EXPECT_TRUE(sync.RunUpdate());  // the first update steps at once
  EXPECT_EQ(sprite.GetPosition().x, 0);
  Advance(14);
  EXPECT_TRUE(sync.RunUpdate());
  EXPECT_EQ(sprite.GetPosition().x, 0);  // not yet 15 ms
  Advance(1);
  EXPECT_TRUE(sync.RunUpdate());
  EXPECT_EQ(sprite.GetPosition().x, 1);  // 15 ms of 1000
  sync.End();
  EXPECT_EQ(sprite.GetPosition().x, 100);
  EXPECT_EQ(sprite.GetAnimeCount(), 0u);
  EXPECT_EQ(sync.GetSpriteCount(), 0);
  EXPECT_TRUE(sync.IsPersistent());  // made with the constructor: its creator keeps it
}

TEST_F(SyncTest, SkipFlagsOnlyWithTheCtrlSkipBit) {
  struct Case {
    bool ctrl_bit, second_mode, game_skip;
    bool ends;
  };
  const Case cases[] = {
      {false, true, false, false}, {false, false, true, false}, {true, true, false, true},
      {true, false, true, true},   {true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ctrl_bit) + std::to_string(c.second_mode) +
                 std::to_string(c.game_skip));
    host.variables.flag_word = c.ctrl_bit ? modules::CSpriteAnimeSync::kCtrlSkipFlag : 0;
    input.SetSecondModeFlag(c.second_mode);
    input.SetSkipFlag(c.game_skip);
    StartMove();
    EXPECT_EQ(sync.RunUpdate(), !c.ends);
    sync.End();
    EXPECT_EQ(sprite.GetPosition().x, 100);
  }
}

TEST_F(SyncTest, AnOpenCompositionHoldsBackTheCancels) {
  for (bool composing : {false, true}) {
    SCOPED_TRACE(composing);
    input.SetCompositionFlag(composing);
    StartMove();
    EXPECT_TRUE(sync.RunUpdate());
    Key(platform::WindowEvent::Kind::kKeyDown, 0x01);  // Escape held
    PumpAll();
    EXPECT_EQ(sync.RunUpdate(), composing);
    Key(platform::WindowEvent::Kind::kKeyUp, 0x01);
    PumpAll();
    sync.Abort();
    input.GetKeyboard()->ClearKeys();
  }
}

TEST_F(SyncTest, OnlyPressesSinceTheStartCancel) {
  Key(platform::WindowEvent::Kind::kKeyDown, 0x01);  // Escape tapped before the wait
  Key(platform::WindowEvent::Kind::kKeyUp, 0x01);
  PumpAll();
  ASSERT_TRUE(input.GetKeyboard()->WasKeyPressed(0x1B));
  Advance(100);
  StartMove();
  EXPECT_TRUE(sync.RunUpdate());
  Advance(15);
  Key(platform::WindowEvent::Kind::kKeyDown, 0xD3);  // Delete tapped during it
  Key(platform::WindowEvent::Kind::kKeyUp, 0xD3);
  PumpAll();
  EXPECT_FALSE(sync.RunUpdate());
  sync.Abort();  // no end state: the sprite stays where the last step put it
  EXPECT_EQ(sprite.GetPosition().x, 1);
  EXPECT_EQ(sprite.GetAnimeCount(), 0u);
}

}  // namespace
