// The configuration screen's arrow keys over the test package "config": each
// page walked as a table (from an element, a key, the element the pointer
// lands on), with options hidden by the display flags, an empty page, the
// comic page, releases, and the pointer's mapping through the display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/display_placement.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/main_window.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/sys_info.h"
#include "platform/headless/fake_window.h"
#include "tests/gamemode/extra/config_game.h"

namespace {

using config_test::ConfigGame;
using gamemode::CExConfigObject;
using gamemode::ConfigArrow;

IMouse* Mouse() { return GetInputDevices()->GetMouse(); }

// A spot no element covers: where a move that does nothing leaves the pointer.
constexpr platform::Point kAside{316, 236};

platform::Point LogicalPointer() {
  return ClientToLogical(Mouse()->GetPosition(), CurrentDisplayPlacement());
}

std::string UnderPointer() {
  const platform::Point at = LogicalPointer();
  return std::string(ConfigGame::Package("config")->HitTestName(at.x, at.y).str());
}

struct Walk {
  const char* from;  // the current element ("" for none)
  ConfigArrow key;
  const char* to;    // the element under the pointer afterwards ("" for none: not moved)
};

constexpr ConfigArrow U = ConfigArrow::kUp, D = ConfigArrow::kDown, L = ConfigArrow::kLeft,
                      R = ConfigArrow::kRight;

const char* KeyName(ConfigArrow key) {
  switch (key) {
    case ConfigArrow::kUp: return "Up";
    case ConfigArrow::kDown: return "Down";
    case ConfigArrow::kLeft: return "Left";
    case ConfigArrow::kRight: return "Right";
  }
  return "?";
}

// Every walk starts with the pointer aside; a press moves it (or not), the
// release that follows never does and clears the held flag.
void CheckWalks(CExConfigObject& screen, const std::vector<Walk>& walks) {
  for (const Walk& w : walks) {
    SCOPED_TRACE(std::string(w.from) + " " + KeyName(w.key));
    gamemode::MovePointerTo(kAside);
    ASSERT_EQ(UnderPointer(), "");
    screen.SetCurrentElement(CStringUTF8(w.from));
    screen.OnArrow(w.key, 1);
    EXPECT_TRUE(screen.IsHeld());
    const platform::Point pressed_at = Mouse()->GetPosition();
    if (std::string(w.to).empty()) {
      const platform::Point at = LogicalPointer();
      EXPECT_EQ(at.x, kAside.x);
      EXPECT_EQ(at.y, kAside.y);
    } else {
      EXPECT_EQ(UnderPointer(), w.to);
    }
    screen.OnArrow(w.key, 0);
    EXPECT_FALSE(screen.IsHeld());
    EXPECT_EQ(Mouse()->GetPosition().x, pressed_at.x);
    EXPECT_EQ(Mouse()->GetPosition().y, pressed_at.y);
  }
}

// The sound page's volumes at 50: a knob at 100 % hangs past its slider's
// right end in the test package, and its anchor would hit nothing.
void HalfVolumes() {
  for (const char* key : {"Sound:MasterVolume", "Sound:VoiceVolume", "Sound:BGVoiceVolume",
                          "Sound:MusicVolume", "Sound:VoiceMusicVolume", "Sound:MovieVolume",
                          "Sound:EffectVolume", "Sound:BGEffectVolume", "Sound:SystemVolume"}) {
    ConfigGame::Settings()->SetValue(CStringUTF8(key), 50);
  }
}

void RunWalks(ConfigGame& game, int32_t page, const std::vector<Walk>& walks, bool half_volumes = true) {
  game.Check([&] {
    GetDocument()->ChangeSystemFlag(gamemode::kFlagInGame, 1);
    ConfigGame::Settings()->SetValue(CStringUTF8("Config:Page"), page);
    if (half_volumes) HalfVolumes();
    CExConfigObject* screen = ConfigGame::Screen();
    ASSERT_NE(screen, nullptr);
    screen->Start();
    ASSERT_EQ(screen->GetPage(), page);
    CheckWalks(*screen, walks);
    screen->End();
  });
  game.Run(play_test::kCheckpoint, true);
  ASSERT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
}

TEST(ConfigNavigation, SystemPageGridAndBaseButtons) {
  ConfigGame game;
  RunWalks(game, 0,
           {
               {"", U, "adv_system:effect"},
               {"", R, "adv_system:effect"},
               {"adv_system:effect", U, "base:system"},
               {"adv_system:dialog", U, "adv_system:effect"},
               {"adv_system:screen", U, "base:default"},
               {"adv_system:mousemove", U, "adv_system:mousehide"},
               {"adv_system:effect", D, "adv_system:dialog"},
               {"adv_system:continue", D, "base:title"},
               {"adv_system:shooting", D, "base:title"},
               {"adv_system:effect", L, ""},
               {"adv_system:continue", L, ""},
               {"adv_system:screen", L, "adv_system:effect"},
               {"adv_system:shooting", L, "adv_system:icon"},
               {"adv_system:effect", R, "adv_system:screen"},
               {"adv_system:auto", R, "adv_system:mousemove"},
               {"adv_system:continue", R, ""},
               {"adv_system:mousehide", R, ""},
               // The base buttons.
               {"base:system", U, ""},
               {"base:system", D, "adv_system:effect"},
               {"base:system", L, ""},
               {"base:system", R, "base:text"},
               {"base:text", L, "base:system"},
               {"base:text", R, "base:sound"},
               {"base:sound", D, "adv_system:effect"},
               {"base:sound", R, "base:default"},
               {"base:default", U, ""},
               {"base:default", D, "adv_system:screen"},
               {"base:default", L, "base:sound"},
               {"base:default", R, ""},
               {"base:title", U, "adv_system:shooting"},
               {"base:title", D, ""},
               {"base:title", R, "base:back"},
               {"base:back", U, "adv_system:shooting"},
               {"base:back", L, "base:title"},
               {"base:back", R, ""},
           });
}

TEST(ConfigNavigation, SystemPageWithHiddenOptions) {
  // Display flag 8 off: no shooting switch, slot 8 is empty.
  ConfigGame game;
  game.args.Set(26, 0);
  RunWalks(game, 0,
           {
               {"adv_system:icon", R, "adv_system:mousemove"},
               {"adv_system:continue", R, ""},
               {"adv_system:mousemove", D, "base:title"},
               {"base:title", U, "adv_system:mousemove"},
               {"base:back", U, "adv_system:mousemove"},
           });
}

TEST(ConfigNavigation, AnEmptyPageLeavesThePointer) {
  // Every option of the system page hidden: slot 0 is empty, so neither the
  // keys over nothing nor the base buttons' ways down move the pointer.
  ConfigGame game;
  for (int32_t flag : {1, 2, 3, 4, 5, 6, 7, 8, 9}) game.args.Set(18 + flag, 0);
  RunWalks(game, 0,
           {
               {"", U, ""},
               {"", D, ""},
               {"base:system", D, ""},
               {"base:default", D, ""},
               {"base:title", U, ""},
               {"base:title", R, "base:back"},
           });
}

TEST(ConfigNavigation, TextPageGrid) {
  ConfigGame game;
  RunWalks(game, 1,
           {
               {"", L, "adv_textwnd:slider"},
               {"adv_textwnd:slider", U, "base:system"},
               {"adv_textspeed:slider", U, "adv_textwnd:slider"},
               {"adv_text:readcolor", U, "base:default"},
               {"adv_text:onemes", U, "adv_text:allskip"},
               {"adv_textwnd:slider", D, "adv_textspeed:slider"},
               {"adv_autospeed:slider", D, "base:title"},
               {"adv_text:skipcontinue", D, "adv_text:autocancel"},
               {"adv_text:autocancel", D, "base:title"},
               {"adv_textspeed:slider", L, ""},
               {"adv_text:readcolor", L, "adv_textwnd:slider"},
               {"adv_text:allskip", L, "adv_textwnd:slider"},
               {"adv_text:onemes", L, "adv_textspeed:slider"},
               {"adv_text:skipcontinue", L, "adv_textspeed:slider"},
               {"adv_text:autocancel", L, "adv_autospeed:slider"},
               {"adv_textwnd:slider", R, "adv_text:readcolor"},
               {"adv_textspeed:slider", R, "adv_text:onemes"},
               {"adv_autospeed:slider", R, "adv_text:skipcontinue"},
               {"adv_text:readcolor", R, ""},
               {"base:default", D, "adv_text:readcolor"},
               {"base:title", U, "adv_text:autocancel"},
               // A child the index lacks (the number) counts as slot 0.
               {"adv_autospeed:num", D, "adv_textspeed:slider"},
           });
}

TEST(ConfigNavigation, SoundPageKeepsTheColumn) {
  ConfigGame game;
  RunWalks(game, 2,
           {
               {"", D, "adv_master:slider"},
               // Up keeps the column; a group without a mute is entered at its slider.
               {"adv_voice:mute", U, "adv_master:mute"},
               {"adv_voice:slider", U, "adv_master:slider"},
               {"adv_movie:mute", U, "adv_musicvoice:slider"},
               {"adv_master:mute", U, "base:system"},
               {"adv_se:mute", U, "base:default"},
               {"adv_bgse:mute", U, "adv_se:mute"},
               {"adv_sound:voiceskip", U, "adv_sysse:slider"},
               {"adv_sound:autovoice", U, "adv_sound:musicvoice"},
               // Down.
               {"adv_master:mute", D, "adv_voice:mute"},
               {"adv_music:mute", D, "adv_musicvoice:slider"},
               {"adv_musicvoice:slider", D, "adv_movie:slider"},
               {"adv_movie:mute", D, "base:title"},
               {"adv_sysse:mute", D, "adv_sound:voiceskip"},
               {"adv_sound:voiceskip", D, "adv_sound:musicvoice"},
               {"adv_sound:autovoice", D, "base:title"},
               // Left: into the group's mute, then across to the left column.
               {"adv_se:slider", L, "adv_se:mute"},
               {"adv_se:mute", L, "adv_master:slider"},
               {"adv_voice:slider", L, "adv_voice:mute"},
               {"adv_voice:mute", L, ""},
               {"adv_musicvoice:slider", L, ""},
               {"adv_sound:musicvoice", L, "adv_musicvoice:slider"},
               // Right: a mute to its slider; the left sliders across.
               {"adv_master:mute", R, "adv_master:slider"},
               {"adv_se:mute", R, "adv_se:slider"},
               {"adv_master:slider", R, "adv_se:mute"},
               {"adv_bgvoice:slider", R, "adv_sysse:mute"},
               {"adv_music:slider", R, "adv_sound:voiceskip"},
               {"adv_movie:slider", R, "adv_sound:autovoice"},
               {"adv_se:slider", R, ""},
               {"adv_sound:voiceskip", R, ""},
               // The base buttons.
               {"base:default", D, "adv_se:slider"},
               {"base:title", U, "adv_sound:autovoice"},
           });
}

TEST(ConfigNavigation, SoundPageMutesAtFullVolume) {
  // At 100 % the knob (the slot's point) lies past its slider's rectangle
  // and hits nothing there; the mutes are still found by the slot's group.
  ConfigGame game;
  RunWalks(game, 2,
           {
               {"adv_master:mute", D, "adv_voice:mute"},
               {"adv_voice:mute", U, "adv_master:mute"},
               {"adv_master:slider", R, "adv_se:mute"},
               {"adv_bgse:mute", U, "adv_se:mute"},
           },
           /*half_volumes=*/false);
}

TEST(ConfigNavigation, SoundPageWithoutTheRightSliders) {
  // Display flags of se, bgse and sysse off (24, 25, 26): the switches move
  // up to slots 6-8, and the base button's way down takes the first of them.
  ConfigGame game;
  game.args.Set(18 + 24, 0).Set(18 + 25, 0).Set(18 + 26, 0);
  RunWalks(game, 2,
           {
               {"base:default", D, "adv_sound:voiceskip"},
               {"adv_sound:voiceskip", U, "base:default"},
               {"adv_sound:autovoice", D, "base:title"},
               {"adv_sound:voiceskip", L, "adv_master:slider"},
               {"adv_master:slider", R, "adv_sound:voiceskip"},
               {"base:title", U, "adv_sound:autovoice"},
           });
}

TEST(ConfigNavigation, ComicPageMovesOnlyFromTheBaseButtonsAndNothing) {
  ConfigGame game;
  game.args.Set("PresentationMode", "comic");
  RunWalks(game, 3,
           {
               {"", D, "comic_autospeed:slider"},
               {"comic_autospeed:slider", D, ""},
               {"comic_master:mute", R, ""},
               {"comic:screen", L, ""},
               {"base:title", U, "comic:voiceskip"},
               {"base:title", R, "base:back"},
               {"base:back", L, "base:title"},
               {"base:default", D, ""},
           });
}

}  // namespace

namespace {

TEST(ConfigNavigation, TheKeysMoveTheEnginePointerWhereverTheSystemRefusesAndMouseMoveIsOff) {
  ConfigGame game;
  game.Check([&] {
    ConfigGame::Settings()->SetValue(CStringUTF8("System:MouseMove"), 0);
    auto* view = dynamic_cast<CVUMAWinView*>(&GetApp()->GetWindow());
    ASSERT_NE(view, nullptr);
    auto* window = dynamic_cast<platform::headless::FakeWindow*>(&view->GetHost());
    ASSERT_NE(window, nullptr);
    window->set_refuse_warps(true);
    CExConfigObject* screen = ConfigGame::Screen();
    screen->Start();
    gamemode::MovePointerTo(kAside);
    screen->SetCurrentElement(CStringUTF8());
    screen->OnArrow(D, 1);
    EXPECT_EQ(UnderPointer(), "adv_system:effect");
    EXPECT_EQ(window->log().back().rfind("warp refused ", 0), 0u) << window->log().back();
    screen->SetCurrentElement(CStringUTF8("adv_system:effect"));
    screen->OnArrow(R, 1);
    EXPECT_EQ(UnderPointer(), "adv_system:screen");
    screen->End();
    window->set_refuse_warps(false);
  });
  game.Run(play_test::kCheckpoint, true);
  ASSERT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
}

TEST(ConfigNavigation, ThePointerPointIsMappedInSinglePrecision) {
  struct Case {
    platform::Point logical;
    DisplayPlacement placement;
    platform::Point client;
  };
  const Case cases[] = {
      {{100, 50}, {0, 0, 1.0, 1.0}, {100, 50}},
      {{100, 50}, {40, 10, 0.5, 0.5}, {240, 110}},
      // Where single and double precision part: 9 / 0.6 gives 15 in double
      // and 14 in single; 33 / 1.1 gives 29 in double and 30 in single.
      {{9, 33}, {0, 0, 0.6, 1.1}, {14, 30}},
      // Toward zero on the negative side; a factor that cannot map counts as 1.
      {{-7, 9}, {0, 0, 2.0, 0.0}, {-3, 9}},
  };
  for (const Case& c : cases) {
    const platform::Point at = gamemode::ConfigKeyPointerPoint(c.logical, c.placement);
    EXPECT_EQ(at.x, c.client.x) << c.logical.x << " / " << c.placement.factor_x;
    EXPECT_EQ(at.y, c.client.y) << c.logical.y << " / " << c.placement.factor_y;
  }
}

}  // namespace
