#include "gamemode/play/title.h"

#include <algorithm>

namespace gamemode {

int32_t TitleModePicture(std::string_view mode, int32_t state) {
  if (state < 0 || state > 2) return state;
  static constexpr int32_t kAdv[] = {3, 0, 1};
  static constexpr int32_t kComic[] = {1, 2, 3};
  if (mode == "adv") return kAdv[state];
  if (mode == "comic") return kComic[state];
  return state;
}

TitleFade TitleLogoFade(int32_t fade_ms) { return {0, fade_ms}; }

TitleFade TitleButtonFade(int32_t fade_ms) {
  const int32_t start = fade_ms + kTitleButtonDelayMs;
  return {start, start + fade_ms};
}

int32_t TitleFadeAlpha(const TitleFade& fade, int32_t t_ms) {
  if (t_ms < fade.start_ms) return 0;
  if (t_ms >= fade.end_ms) return 255;
  const int64_t span = fade.end_ms - fade.start_ms;
  return static_cast<int32_t>((int64_t{t_ms - fade.start_ms} * 255) / span);
}

std::string TitleArrowTarget(std::string_view pressed, TitleArrow arrow, bool mode_enabled,
                             bool extra_enabled) {
  if (pressed.empty()) return "start";
  if (arrow == TitleArrow::kLeft || arrow == TitleArrow::kRight) return {};
  const bool up = arrow == TitleArrow::kUp;
  struct Row {
    std::string_view name, up, down;
  };
  const Row rows[] = {
      {"mode", "", "start"},
      {"start", mode_enabled ? "mode" : "", "resume"},
      {"resume", "start", "load"},
      {"load", "resume", "config"},
      {"config", "load", extra_enabled ? "extra" : "exit"},
      {"extra", "config", "exit"},
      {"exit", extra_enabled ? "extra" : "config", ""},
  };
  for (const Row& row : rows) {
    if (row.name == pressed) return std::string(up ? row.up : row.down);
  }
  return {};
}

}  // namespace gamemode
