#include "gamemode/play/balloon_window.h"

#include "script/modules/format_script_text.h"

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

}  // namespace gamemode
