#pragma once
// Scripted input for the headless runner (`vuma-run --events FILE`).
//
// One event per line: `<frame> <event> <args>`. Blank lines and lines starting
// with `#` are ignored. Numbers are decimal or 0x-prefixed hex. Coordinates are
// logical-screen pixels; the player scales them to the window's client area.
// Events of frame N are injected before the message pump of frame N (frames count
// from 0), in file order within a frame.
//
//   12 keydown 0x1C          a key goes down (DirectInput code); `keydown 0x1C repeat` auto-repeats
//   13 keyup 0x1C            the key goes up
//   30 mousemove 100 200     the pointer moves
//   31 mousedown left        a button goes down: left, right or middle; optional `x y` moves first
//   32 mouseup left 100 200  the button goes up
//   33 wheel -1              the wheel turns by notches (negative towards the player); 0 resets
//   40 touchdown 10 20       the first finger touches; touchmove x y; touchup x y
//   50 compose 2 かな        the IME composition is now "かな" with the caret after 2 characters;
//                            `compose 0` with no text cancels it
//   50 compose 0,2 仮名      the same with a clause: the 2 characters from the caret are the
//                            clause being converted (CARET,LENGTH, no spaces; LENGTH 0: none)
//   51 text 漢字             finished text arrives (ends a composition); rest of the line,
//                            with \n for a line break and \\ for a backslash
//   60 close                 the player closes the window
//   61 command 40009         a menu command
//   62 choose 1              the next menu or dialog box answers with its button 1 (-1 closes it)
//   70 focus | blur | minimize | maximize | restore | paint
//                            the window gains or loses the focus, is minimised, maximised
//                            or restored by the system, or must be repainted
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_host.h"

namespace platform::headless {

class FakeWindow;

struct ScriptedEvent {
  uint64_t frame = 0;
  int line = 0;
  bool is_choice = false;  // a `choose` answer rather than a window event
  int choice = -1;
  bool has_point = false;  // a mouse button event with its own coordinates
  WindowEvent event;
};

struct EventScript {
  std::vector<ScriptedEvent> events;  // in frame order, file order within a frame
};

// Parses a script; on a bad line returns nothing and sets `error` to
// "line N: <what is wrong>".
std::optional<EventScript> parse_event_script(std::string_view text, std::string* error);

class EventScriptPlayer {
 public:
  explicit EventScriptPlayer(EventScript script) : m_script(std::move(script)) {}

  // The logical screen the script's coordinates are in; unset, they are client pixels.
  void set_logical_size(Size logical) { m_logical = logical; }
  // Where the display shows the logical screen in the client area (its scale
  // and letterbox). Without it, or while it answers nothing, the logical size
  // is stretched over the whole client area.
  void set_placement(std::function<std::optional<Point>(Point logical)> to_client) {
    m_placement = std::move(to_client);
  }
  // Injects every event due at or before `frame` that was not injected yet.
  void inject_due(uint64_t frame, FakeWindow& window);
  bool finished() const { return m_next >= m_script.events.size(); }

 private:
  Point to_client(Point logical, const FakeWindow& window) const;

  EventScript m_script;
  size_t m_next = 0;
  Size m_logical{};
  std::function<std::optional<Point>(Point)> m_placement;
  Point m_last_pointer{};  // client pixels
};

}  // namespace platform::headless
