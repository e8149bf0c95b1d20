#include "gamemode/play/balloon_window.h"

#include "render/fukidashi_sprite.h"
#include "render/sprite_layer.h"
#include "script/modules/format_script_text.h"
#include "ui/text_area.h"

namespace gamemode {

ProgressionPolicy BalloonWindowPolicy() {
  ProgressionPolicy policy;
  policy.sync_after_config = false;
  policy.empty_release_stops_skip = ProgressionPolicy::EmptyReleaseStopsSkip::kAlways;
  policy.music_lowered_under_voice = false;
  policy.typewriter = true;
  policy.voice_queue = false;
  policy.cancel_asks_under_no_record = false;
  policy.wheel_up = ProgressionPolicy::WheelUp::kBacklogOrShow;
  policy.interruption_cancels_auto = true;
  policy.advance_closes_child_menu = false;
  policy.read_colour = ProgressionPolicy::ReadColour::kSkipAllowed;
  return policy;
}

CStringUTF8 BalloonTypedText(const CStringUTF8& raw) { return FormatScriptText(0, raw); }

CTextAreaStyleObject* BalloonTextArea(render::CFukidashiSprite& balloon) {
  return dynamic_cast<CTextAreaStyleObject*>(balloon.GetTextArea());
}

void ApplyBalloonOpacity(render::CFukidashiSprite& balloon, int32_t wnd_alpha_percent) {
  const int opacity = WindowOpacity(wnd_alpha_percent);
  balloon.SetAlpha(opacity);
  if (auto* frame = balloon.GetFrame()) frame->SetAlpha(opacity);
}

void PlaceBalloonText(render::CFukidashiSprite& balloon, const CStringUTF8& raw, uint32_t colour) {
  CTextAreaStyleObject* area = BalloonTextArea(balloon);
  if (area == nullptr) return;
  area->SetFrontColor(colour);
  area->SetSecondText(CStringUTF8());
  area->SetText(raw);
}

void ShowBalloonText(render::CFukidashiSprite& balloon, const CStringUTF8& text, bool append) {
  CTextAreaStyleObject* area = BalloonTextArea(balloon);
  if (area == nullptr) return;
  if (append) {
    area->AppendSecondText(text);
  } else {
    area->SetSecondText(text);
  }
}

}  // namespace gamemode
