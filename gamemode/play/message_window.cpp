#include "gamemode/play/message_window.h"

#include "script/modules/format_script_text.h"

namespace gamemode {

ProgressionPolicy MessageWindowPolicy(bool adv) {
  ProgressionPolicy policy;
  policy.sync_after_config = true;
  policy.empty_release_stops_skip = ProgressionPolicy::EmptyReleaseStopsSkip::kIfAllowed;
  policy.music_lowered_under_voice = true;
  policy.typewriter = adv;
  policy.voice_queue = !adv;
  policy.cancel_asks_under_no_record = true;
  policy.wheel_up = ProgressionPolicy::WheelUp::kBacklogOrShow;
  // Turning auto off by a click is an "adv" habit; the comic page keeps auto.
  policy.interruption_cancels_auto = adv;
  policy.advance_closes_child_menu = !adv;
  policy.read_colour = ProgressionPolicy::ReadColour::kReadOnly;
  return policy;
}

const CStringUTF8& PlaceMessageText(MessageProgression& progression, const CStringUTF8& raw,
                                    bool fresh_page) {
  if (fresh_page) progression.ClearPage();
  progression.AppendPage(FormatScriptText(0, raw));
  return progression.PageText();
}

}  // namespace gamemode
