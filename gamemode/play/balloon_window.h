#pragma once
// The speech-balloon window's rules over the shared progression: it types
// each message into a balloon that module 52 made, fades balloons 0 to
// BalloonCount - 1 together in place of a window, and shows no name.
#include <cstdint>

#include "core/base/string_utf8.h"
#include "gamemode/play/message_progression.h"

class CScriptVM;
class CTextAreaStyleObject;
namespace render {
class CFukidashiSprite;
class ISpriteAnime;
class ISpriteLayer;
}  // namespace render

namespace gamemode {

// A balloon number the script never made.
inline constexpr const char* kBalloonMissing = "吹き出し番号 %d は作成されていません";

// Skip and auto are not synced after the configuration screen, a release on
// nothing stops skip whenever it is on, the voice leaves the music alone, the
// read colour follows whether skip is allowed, and cancel never asks.
ProgressionPolicy BalloonWindowPolicy();

// The text as typed: the sections the script embeds between carriage
// returns are dropped (the balloon's layout text keeps them).
CStringUTF8 BalloonTypedText(const CStringUTF8& raw);

// Whether the fades and the settings reach balloon `number`: only 0 to
// count - 1; a balloon outside is typed into and otherwise left alone.
inline bool IsWindowBalloon(int32_t number, int32_t balloon_count) {
  return number >= 0 && number < balloon_count;
}

// The fade of one balloon into `sync` (the caller runs it): shown, it
// appears at once and its alpha goes 0 to 1 over `fade_ms`; hidden, the alpha
// goes back and it disappears at the end; without a sync a hide is
// immediate. A balloon the script already showed (or hid) is left alone
// (false).
bool QueueBalloonFade(render::ISpriteLayer& balloon, render::ISpriteAnime* sync, bool show,
                      uint32_t fade_ms);

// A balloon message's four values as its start pops them (the first is the
// message window's continuation, which a balloon has no use for).
struct BalloonArguments {
  CStringUTF8 text;
  int32_t balloon = 0;
  int32_t message_number = -1;
};
BalloonArguments PopBalloonArguments(CScriptVM& vm);

// The balloon's text area as the window drives it (null for a balloon made
// without one).
CTextAreaStyleObject* BalloonTextArea(render::CFukidashiSprite& balloon);

// The window opacity of "Text:WndAlpha" on the balloon and its frame image,
// kept through the balloon's fades (at 100 the frame is gone and the text
// still drawn whole).
void ApplyBalloonOpacity(render::CFukidashiSprite& balloon, int32_t wnd_alpha_percent);

// A message's start on its balloon: the colour, the shown text emptied, the
// raw text (sections kept) as the layout text.
void PlaceBalloonText(render::CFukidashiSprite& balloon, const CStringUTF8& raw, uint32_t colour);

// Extends the balloon's shown text (append) or replaces it.
void ShowBalloonText(render::CFukidashiSprite& balloon, const CStringUTF8& text, bool append);

}  // namespace gamemode
