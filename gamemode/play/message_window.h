#pragma once
// The message window's rules over the shared progression: its policy for
// each presentation, the slide of "wnd", and the placing of a message's text
// on a fresh or continued page.
#include <cstdint>

#include "core/base/string_utf8.h"
#include "gamemode/play/message_progression.h"

namespace gamemode {

// The creation failure of the window's module.
inline constexpr const char* kMesWndCreateFailed = "メッセージウィンドウオブジェクトの作成に失敗しました。";

// "wnd" slides between these y values (x 0) over ScreenFadeTime, on every
// screen height: the window's package is laid out for a 720-line screen.
inline constexpr int32_t kWindowHiddenY = 720;
inline constexpr int32_t kWindowShownY = 470;

// "adv" types the text and its voice lowers the music; the comic
// presentation shows no text and plays the queued voices one by one.
ProgressionPolicy MessageWindowPolicy(bool adv);

// Places a message's raw text: a fresh page starts empty, a continued one
// keeps what is shown so typing goes on after it. The page gets the text as
// it is typed (embedded sections dropped); the result is the whole page, which
// becomes the current message text that saves take as their comment.
const CStringUTF8& PlaceMessageText(MessageProgression& progression, const CStringUTF8& raw,
                                    bool fresh_page);

// The fresh-page byte after a message ends: only continuation 1 keeps the page.
inline bool NextPageIsFresh(int32_t continuation) { return continuation != 1; }

}  // namespace gamemode
