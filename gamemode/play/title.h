#pragma once
// The title menu's rules that do not depend on its sprites: the picture the
// "mode" button shows for a state, the fade-in schedule of the logo and the
// buttons, and where the arrow keys move the cursor. The title screen object
// reads them.
#include <cstdint>
#include <string>
#include <string_view>

namespace gamemode {

inline constexpr const char* kTitleContainerFailed = "タイトルコンテナの作成に失敗しました";
// The buttons start this long after the logo has faded in.
inline constexpr int32_t kTitleButtonDelayMs = 300;

// The picture of "mode" for a requested state (0 normal, 1 cursor over, 2
// pressed) in presentation mode `mode`: "adv" 3, 0, 1; "comic" 1, 2, 3; any
// other state, or any other mode, unchanged.
int32_t TitleModePicture(std::string_view mode, int32_t state);

// When an element fades in, with D the screen fade time: the logo and brand
// over [0, D], the buttons over [D + 300, 2D + 300].
struct TitleFade {
  int32_t start_ms;
  int32_t end_ms;
};
TitleFade TitleLogoFade(int32_t fade_ms);
TitleFade TitleButtonFade(int32_t fade_ms);
// The opacity (0-255) of an element fading over `fade` at time `t_ms`.
int32_t TitleFadeAlpha(const TitleFade& fade, int32_t t_ms);

// The button an arrow key moves the cursor to from `pressed` (the button
// pressed or under the cursor; empty for none), or empty for none. With no
// pressed button every arrow goes to "start"; left and right do nothing
// otherwise. "mode" and "extra" are skipped while they are not offered;
// "resume" is a target also while it is disabled.
enum class TitleArrow { kUp, kDown, kLeft, kRight };
std::string TitleArrowTarget(std::string_view pressed, TitleArrow arrow, bool mode_enabled,
                             bool extra_enabled);

}  // namespace gamemode
