// The title menu's rules as data: the "mode" button's pictures, the fade-in
// schedule, and the arrow keys' targets with the optional buttons offered or
// not.
#include "gamemode/play/title.h"

#include <gtest/gtest.h>

namespace {

using gamemode::TitleArrow;
using gamemode::TitleArrowTarget;

// "adv" turns states 0, 1, 2 into pictures 3, 0, 1 and "comic" into 1, 2, 3. States outside 0-2,
// and modes other than these two, come back unchanged.
TEST(Title, ModePicturesFollowThePresentationMode) {
  struct Case {
    const char* mode;
    int32_t state, picture;
  } cases[] = {
      {"adv", 0, 3},   {"adv", 1, 0},   {"adv", 2, 1},   {"adv", 3, 3},   {"adv", -1, -1},
      {"comic", 0, 1}, {"comic", 1, 2}, {"comic", 2, 3}, {"comic", 5, 5}, {"other", 0, 0},
      {"", 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gamemode::TitleModePicture(c.mode, c.state), c.picture) << c.mode << " " << c.state;
  }
}

// The logo fades from 0 to D; the buttons start 300 ms after it ends and also take D. Opacity is
// cut to a whole number: 250 / 500 * 255 = 127.5 gives 127.
TEST(Title, TheLogoThenTheButtonsFadeIn) {
  const auto logo = gamemode::TitleLogoFade(500);
  const auto buttons = gamemode::TitleButtonFade(500);
  EXPECT_EQ(gamemode::TitleFadeAlpha(logo, 0), 0);
  EXPECT_EQ(gamemode::TitleFadeAlpha(logo, 250), 127);
  EXPECT_EQ(gamemode::TitleFadeAlpha(logo, 500), 255);
  EXPECT_EQ(gamemode::TitleFadeAlpha(buttons, 700), 0);
  // The last millisecond before the buttons start at 500 + 300 = 800; 1050 is then half way.
  EXPECT_EQ(gamemode::TitleFadeAlpha(buttons, 799), 0);
  EXPECT_EQ(gamemode::TitleFadeAlpha(buttons, 1050), 127);
  EXPECT_EQ(gamemode::TitleFadeAlpha(buttons, 1300), 255);
  // No fade time: everything at once, nothing divides by zero.
  EXPECT_EQ(gamemode::TitleFadeAlpha(gamemode::TitleLogoFade(0), 0), 255);
  // The 300 ms delay stays even when D is 0, so the buttons jump from 0 to 255 between 299 and
  // 300.
  EXPECT_EQ(gamemode::TitleFadeAlpha(gamemode::TitleButtonFade(0), 299), 0);
  EXPECT_EQ(gamemode::TitleFadeAlpha(gamemode::TitleButtonFade(0), 300), 255);
}

// Up and down walk the column mode, start, resume, load, config, extra, exit, and an empty target
// means no move. With nothing pressed, the arrows tried lead to "start".
TEST(Title, ArrowKeysMoveAlongTheOfferedButtons) {
  struct Case {
    const char* pressed;
    TitleArrow arrow;
    // Whether "mode" and "extra" are offered. One that is not is stepped over: down from "config"
    // goes to "exit" without "extra". Without "mode", "start" is the top and up leads nowhere.
    bool mode, extra;
    const char* target;
  } cases[] = {
      {"", TitleArrow::kUp, true, true, "start"},
      {"", TitleArrow::kLeft, false, false, "start"},
      {"start", TitleArrow::kLeft, true, true, ""},
      {"exit", TitleArrow::kRight, true, true, ""},
      {"mode", TitleArrow::kUp, true, true, ""},
      {"mode", TitleArrow::kDown, true, true, "start"},
      {"start", TitleArrow::kUp, true, true, "mode"},
      {"start", TitleArrow::kUp, false, true, ""},
      {"start", TitleArrow::kDown, true, true, "resume"},
      {"resume", TitleArrow::kUp, true, true, "start"},
      {"resume", TitleArrow::kDown, true, true, "load"},
      {"load", TitleArrow::kUp, true, true, "resume"},
      {"load", TitleArrow::kDown, true, true, "config"},
      {"config", TitleArrow::kUp, true, true, "load"},
      {"config", TitleArrow::kDown, true, true, "extra"},
      {"config", TitleArrow::kDown, true, false, "exit"},
      {"extra", TitleArrow::kUp, true, true, "config"},
      {"extra", TitleArrow::kDown, true, true, "exit"},
      {"exit", TitleArrow::kUp, true, true, "extra"},
      {"exit", TitleArrow::kUp, true, false, "config"},
      {"exit", TitleArrow::kDown, true, true, ""},
      {"logo", TitleArrow::kDown, true, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleArrowTarget(c.pressed, c.arrow, c.mode, c.extra), c.target)
        << c.pressed << " " << static_cast<int>(c.arrow) << " " << c.mode << c.extra;
  }
}

}  // namespace
