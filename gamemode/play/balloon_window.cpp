/*
 * Supplies what sets balloon messages apart from the shared progression: a policy, plus helpers
 * that pop a message's arguments, set its text and colour, and dim or fade balloons. Nothing here
 * keeps state between calls, so the order rests with the caller. PlaceBalloonText empties the
 * second text, so it has to run before the ShowBalloonText calls that fill it for the same
 * message.
 */
#include "gamemode/play/balloon_window.h"

#include "render/fukidashi_sprite.h"
#include "render/sprite.h"
#include "render/sprite_anime.h"
#include "render/sprite_layer.h"
#include "script/modules/format_script_text.h"
#include "script/script_vm.h"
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

bool QueueBalloonFade(render::ISpriteLayer& balloon, render::ISpriteAnime* sync, bool show,
                      uint32_t fade_ms) {
  using Step = render::SpriteAnimeStep;
  if (show == balloon.IsVisible()) return false;
  if (!show && sync == nullptr) {
    balloon.SetVisible(0);
    return true;
  }
  if (show) {
    balloon.AddAnime(Step::Make(Step::kVisible, 0, 0, Step::Visible{1}));
    balloon.AddAnime(Step::Make(Step::kAlpha, 0, fade_ms, Step::Alpha{0.0f, 1.0f}));
  } else {
    // The hide step sits at the end of the fade, since at time 0 it would cut the fade off: with
    // fade_ms 300, alpha falls from 0 to 300 and the balloon goes at 300.
    balloon.AddAnime(Step::Make(Step::kVisible, fade_ms, fade_ms, Step::Visible{0}));
    balloon.AddAnime(Step::Make(Step::kAlpha, 0, fade_ms, Step::Alpha{1.0f, 0.0f}));
  }
  if (sync != nullptr) sync->AddSprite(&balloon);
  return true;
}

BalloonArguments PopBalloonArguments(CScriptVM& vm) {
  BalloonArguments args;
  // Popped though unused: left on the stack, it would be taken for the text and shift each later
  // value by one.
  vm.PopInt();
  args.text = vm.PopText();
  args.balloon = vm.PopInt();
  args.message_number = vm.PopInt();
  return args;
}

// The cast also gives null for a text area of another class, and the two text functions below then
// do nothing.
CTextAreaStyleObject* BalloonTextArea(render::CFukidashiSprite& balloon) {
  return dynamic_cast<CTextAreaStyleObject*>(balloon.GetTextArea());
}

void ApplyBalloonOpacity(render::CFukidashiSprite& balloon, int32_t wnd_alpha_percent) {
  const int opacity = WindowOpacity(wnd_alpha_percent);
  // The balloon's own opacity and its frame's; the text stays whole. The
  // frame's factor is what the balloon's alpha steps scale, so a fade in or
  // out keeps the window's opacity instead of ending at full.
  balloon.render::ISpriteLayer::SetAlpha(opacity);
  balloon.SetFrameOpacityFactor(static_cast<float>(opacity));
  if (auto* frame = balloon.GetFrame()) frame->SetAlpha(opacity);
}

void PlaceBalloonText(render::CFukidashiSprite& balloon, const CStringUTF8& raw, uint32_t colour) {
  CTextAreaStyleObject* area = BalloonTextArea(balloon);
  if (area == nullptr) return;
  area->SetFrontColor(colour);
  // Emptied first, so that an appending ShowBalloonText cannot continue the previous message.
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
