#pragma once
// The one top-level window of the game, as the engine needs it: create it with a
// client size, a title and an icon; show, hide, minimise, maximise, restore; desktop
// full screen over the window's monitor; the desktop's size and depth; the pointer
// and the text-input (IME) switch; and the window's message queue.
//
// Messages: every backend turns what its system reports into a `WindowEvent`, and
// one translation step (`WindowHost::translate`) turns each event into input-state
// changes and the message records of message_record.h. Events are translated
// lazily, one at a time, when the queue has run dry, so that the key table and the
// IME texts a handler reads are those of the message it is handling.
//
// Threading: main thread only. The host owns its input and IME state; the engine
// reads them through `input()` and `ime()` for as long as the host lives.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ime.h"
#include "platform/input_state.h"
#include "platform/message_record.h"

namespace platform {

struct Size {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A monitor in desktop coordinates with its colour depth.
struct Monitor {
  Rect bounds;
  int32_t bits_per_pixel = 32;
};

// The window frame's thickness on each side, so that outer = client grown by these.
struct FrameExtents {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct WindowParams {
  std::string title;  // UTF-8
  int32_t client_width = 0;
  int32_t client_height = 0;
  std::string icon_file;  // a Windows .ico file; empty or unreadable: no icon
};

enum class CursorShape : uint8_t { kArrow, kSizeWE, kSizeNS, kSizeNWSE, kSizeNESW };

enum class MouseButton : uint8_t { kLeft, kRight, kMiddle };

// What a backend reports, before translation. Coordinates are client pixels.
struct WindowEvent {
  enum class Kind : uint8_t {
    kKeyDown,      // dik, repeat
    kKeyUp,        // dik
    kMouseMove,    // x, y
    kMouseDown,    // button, x, y
    kMouseUp,      // button, x, y
    kMouseWheel,   // wheel: notches, positive away from the player; 0 resets
    kTouchDown,    // x, y (first finger only)
    kTouchMove,    // x, y
    kTouchUp,      // x, y
    kTextEditing,  // text, cursor, length: the composition so far (empty: cancelled)
    kTextInput,    // text: finished text
    kFocusGained,
    kFocusLost,
    kMouseEnter,
    kMinimized,
    kMaximized,  // width, height
    kRestored,   // width, height
    kExposed,
    kCloseRequested,
    kCommand,  // command: a menu command id
  };
  Kind kind = Kind::kExposed;
  uint8_t dik = 0;
  bool repeat = false;
  MouseButton button = MouseButton::kLeft;
  int32_t x = 0;
  int32_t y = 0;
  int32_t wheel = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t command = 0;
  int32_t cursor = 0;
  // kTextEditing: the clause being converted, in characters from `cursor` (0: none).
  int32_t length = 0;
  std::string text;
};

inline WindowEvent window_event(WindowEvent::Kind kind, int32_t width = 0, int32_t height = 0) {
  WindowEvent event;
  event.kind = kind;
  event.width = width;
  event.height = height;
  return event;
}

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // The window starts hidden. False when the system refused it.
  virtual bool create(const WindowParams& params) = 0;
  virtual void destroy() = 0;
  virtual bool is_created() const = 0;

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void minimize() = 0;
  virtual void maximize() = 0;
  virtual void restore() = 0;
  // Desktop full screen over the monitor the window is on (no display-mode change).
  // False when the system refused; the window is then as it was.
  virtual bool set_fullscreen(bool on) = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_fullscreen() const = 0;
  // Brings the window to the front and gives it the keyboard.
  virtual void raise() = 0;
  // A disabled window ignores the player while a modal box runs.
  virtual void set_enabled(bool enabled) = 0;
  virtual void set_title(std::string_view title) = 0;

  virtual Size client_size() const = 0;
  // The client area's top-left corner in desktop coordinates.
  virtual Point client_origin() const = 0;
  // Places the client area at `client` (desktop coordinates).
  virtual void set_client_rect(const Rect& client) = 0;
  virtual FrameExtents frame() const = 0;

  // The monitor the window is on (the primary one before the window exists).
  virtual Monitor desktop() const = 0;
  virtual std::vector<Monitor> monitors() const = 0;

  // Takes the next message without waiting; false when there is none.
  virtual bool poll_message(MessageRecord& out) = 0;
  // Queues a message for the window (after those already translated).
  void post_message(const MessageRecord& record) { m_queue.push_back(record); }

  virtual void show_cursor(bool show) = 0;
  virtual bool cursor_shown() const = 0;
  virtual void set_cursor_shape(CursorShape shape) = 0;
  // Moves the pointer to a point in client pixels.
  virtual void warp_pointer(Point client) = 0;
  virtual void capture_mouse(bool capture) = 0;
  virtual bool mouse_captured() const = 0;

  // The IME: text input on or off, and where the candidate list goes (client pixels).
  virtual void start_text_input() = 0;
  virtual void stop_text_input() = 0;
  virtual bool text_input_active() const = 0;
  virtual void set_text_input_rect(const Rect& client) = 0;
  // Drops the composition under way, if any: the IME reports it ended empty
  // (an empty composition, then its end), without a result.
  virtual void cancel_composition() = 0;

  // A modal choice among buttons (the stand-in for menus and dialogs): the index of
  // the chosen button, or -1 when the player closed the box.
  virtual int choose(std::string_view caption, std::string_view text,
                     const std::vector<std::string>& buttons) = 0;

  InputState& input() { return m_input; }
  const InputState& input() const { return m_input; }
  ImeState& ime() { return m_ime; }
  const ImeState& ime() const { return m_ime; }

 protected:
  // Turns one event into state changes and queued records.
  void translate(const WindowEvent& event);
  bool pop_queued(MessageRecord& out);
  bool queue_empty() const { return m_queue.empty(); }

 private:
  void push(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    m_queue.push_back(MessageRecord{message, wparam, lparam});
  }
  uintptr_t mouse_flags() const;
  void key(const WindowEvent& event, bool down);
  void mouse_button(const WindowEvent& event, bool down);

  std::deque<MessageRecord> m_queue;
  InputState m_input;
  ImeState m_ime;
  // The system last reported the window minimised (and not restored since).
  bool m_minimized_reported = false;
};

}  // namespace platform
