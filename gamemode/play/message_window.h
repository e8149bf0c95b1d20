#pragma once
// The message window's rules over the shared progression: its policy for
// each presentation, the slide of "wnd", and the placing of a message's text
// on a fresh or continued page.
#include <cstdint>
#include <functional>

#include "core/base/string_utf8.h"
#include "gamemode/play/message_progression.h"

namespace render {
class ISpriteAnime;
class ISpriteLayer;
}  // namespace render
class CBacklogList;
class CScriptVM;
class CStyleObject;
class CStylePackage;
class CTextAreaStyleObject;

namespace gamemode {

// The creation failure of the window's module.
inline constexpr const char* kMesWndCreateFailed = "メッセージウィンドウオブジェクトの作成に失敗しました。";

// "wnd" slides between these y values (x 0) over ScreenFadeTime, on every
// screen height: the window's package is laid out for a 720-line screen.
inline constexpr int32_t kWindowHiddenY = 720;
inline constexpr int32_t kWindowShownY = 470;

// Template sub-command 16's call as popped: the sub-command, then its
// arguments in pop order. Sub-command 4 pops nothing here (the message's
// start pops its three); an unknown sub-command pops nothing more.
struct MesWndCall {
  int32_t sub = -1;
  int32_t show = 0;                                        // 1
  int32_t colour = 0;                                      // 2
  int32_t font_size = 0, cell_width = 0, cell_height = 0;  // 3
  int32_t count = 0;                                       // 5
};
MesWndCall PopMesWndCall(CScriptVM& vm);

// A message's arguments as its start pops them.
struct MessageArguments {
  CStringUTF8 text;
  int32_t continuation = 0;
  int32_t message_number = -1;
};
MessageArguments PopMessageArguments(CScriptVM& vm);

// The slide of "wnd" into `sync` (the caller runs it): shown, it appears at
// once at the bottom edge and moves up over `fade_ms`; hidden, it moves down
// and disappears at the end. A hide without a sync is immediate. Nothing is
// queued for a window already in that state (false).
bool QueueWindowSlide(render::ISpriteLayer& window, render::ISpriteAnime* sync, bool show,
                      uint32_t fade_ms);

// "adv" types the text and its voice lowers the music; the comic
// presentation shows no text and plays the queued voices one by one.
ProgressionPolicy MessageWindowPolicy(bool adv);

// Places a message's raw text: a fresh page starts empty, a continued one
// keeps what is shown so typing goes on after it. The page gets the text as
// it is typed (embedded sections dropped); the result is the whole page, which
// becomes the current message text that saves take as their comment.
const CStringUTF8& PlaceMessageText(MessageProgression& progression, const CStringUTF8& raw,
                                    bool fresh_page);

// The speaker's name: the text of the value the newest history entry keeps
// (what the backlog module stored for this message); empty without history.
CStringUTF8 SpeakerName(CBacklogList& history);

// The fresh-page byte after a message ends: only continuation 1 keeps the page.
inline bool NextPageIsFresh(int32_t continuation) { return continuation != 1; }

// The four elements of "meswnd" the window works on.
struct MessageWindowElements {
  CStyleObject* window = nullptr;        // "wnd": shown, hidden and slid whole
  CStyleObject* base = nullptr;          // "wnd:base": alpha from "Text:WndAlpha"
  CTextAreaStyleObject* text = nullptr;  // "wnd:text"
  CTextAreaStyleObject* name = nullptr;  // "wnd:name"
};

// The package the window is built on and the lookup of an element path in it.
inline constexpr const char* kMesWndPackage = "meswnd";
using ElementLookup = std::function<CStyleObject*(const CStringUTF8& path)>;

// Finds the four elements; a missing one (or a text element that is not a
// text area) throws the module's creation message with a line naming it, so
// the template start fails there rather than the first message crashing.
MessageWindowElements FindMessageWindowElements(const ElementLookup& find);
MessageWindowElements FindMessageWindowElements(const CStylePackage& package);

// The window's text side over its elements.
class MessageWindowText {
 public:
  explicit MessageWindowText(const MessageWindowElements& elements) : m_e(elements) {}

  // "wnd:base" takes the opacity of "Text:WndAlpha".
  void ApplyOpacity(int32_t wnd_alpha_percent);
  // The colour of "wnd:text"; the text laid out again so what is shown
  // takes it.
  void SetTextColour(uint32_t colour, const CStringUTF8& page);
  // Extends the shown text (append) or makes `text` the whole shown text.
  void ShowText(const CStringUTF8& text, bool append);
  // A fresh page empties both shown texts and sets the raw text as the full
  // text; a continued one adds it, keeping what is shown.
  void PlaceText(const CStringUTF8& raw, bool fresh_page);
  // The speaker's name in its colour at full opacity; empty clears it.
  void SetName(const CStringUTF8& name, uint32_t colour);
  // Both shown texts empty.
  void ClearTexts();

 private:
  MessageWindowElements m_e;
};

}  // namespace gamemode
