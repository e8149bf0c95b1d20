/*
 * Simulates a window in memory: calls change stored state, mostly add a line to the log, and queue
 * the events a system would send back. Those events and the injected ones wait together in
 * m_pending until poll_message finds no finished message and translates them in order, so they
 * reach the program when it polls, not during the call. Answers for choose wait in a separate
 * queue.
 */
#include "platform/headless/fake_window.h"

namespace platform::headless {
namespace {

// Gives position, then size, as in "0,0 640x480".
std::string rect_text(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

const char* shape_name(CursorShape shape) {
  switch (shape) {
    case CursorShape::kArrow:
      return "arrow";
    case CursorShape::kSizeWE:
      return "size-we";
    case CursorShape::kSizeNS:
      return "size-ns";
    case CursorShape::kSizeNWSE:
      return "size-nwse";
    case CursorShape::kSizeNESW:
      return "size-nesw";
  }
  return "arrow";
}

}  // namespace

FakeWindow::FakeWindow() : m_monitors{Monitor{Rect{0, 0, 1920, 1080}, 32}} {}

bool FakeWindow::create(const WindowParams& params) {
  note("create " + std::to_string(params.client_width) + "x" +
       std::to_string(params.client_height) + " " + params.title);
  // The call is logged first, so a creation made to fail still shows in the log.
  if (m_fail_create) return false;
  m_created = true;
  m_title = params.title;
  m_icon_file = params.icon_file;
  m_client = Rect{0, 0, params.client_width, params.client_height};
  return true;
}

void FakeWindow::destroy() {
  note("destroy");
  m_created = false;
  m_visible = false;
}

void FakeWindow::show() {
  note("show");
  // A repeated show is logged but must not report focus and repaint a second time.
  if (m_visible) return;
  m_visible = true;
  inject(window_event(WindowEvent::Kind::kFocusGained));
  inject(window_event(WindowEvent::Kind::kExposed));
}

void FakeWindow::hide() {
  note("hide");
  m_visible = false;
}

void FakeWindow::minimize() {
  note("minimize");
  if (m_minimized) return;
  m_minimized = true;
  inject(window_event(WindowEvent::Kind::kMinimized));
}

void FakeWindow::maximize() {
  note("maximize");
  // A full-screen window covers its monitor already; maximising it changes nothing.
  if (m_fullscreen || m_maximized) return;
  m_maximized = true;
  m_minimized = false;
  // Maximising does not resize m_client here, so the event carries the size the window already
  // had.
  inject(window_event(WindowEvent::Kind::kMaximized, m_client.width(), m_client.height()));
}

void FakeWindow::restore() {
  note("restore");
  if (!m_minimized && !m_maximized) return;
  // Both flags go at once, so a window minimised while maximised comes back as neither.
  m_minimized = false;
  m_maximized = false;
  inject(window_event(WindowEvent::Kind::kRestored, m_client.width(), m_client.height()));
}

bool FakeWindow::set_fullscreen(bool on) {
  note(on ? "fullscreen on" : "fullscreen off");
  if (m_fail_fullscreen) return false;
  // An unchanged state must stop here: a second "on" would save the monitor's bounds over the
  // client rectangle that "off" puts back.
  if (on == m_fullscreen) return true;
  m_fullscreen = on;
  if (on) {
    m_saved_client = m_client;
    m_client = desktop().bounds;
  } else {
    m_client = m_saved_client;
  }
  inject(window_event(WindowEvent::Kind::kExposed));
  return true;
}

void FakeWindow::raise() { note("raise"); }

void FakeWindow::set_enabled(bool enabled) {
  note(enabled ? "enable" : "disable");
  m_enabled = enabled;
}

void FakeWindow::set_title(std::string_view title) {
  m_title = std::string(title);
  note("title " + m_title);
}

void FakeWindow::set_client_rect(const Rect& client) {
  note("client " + rect_text(client));
  m_client = client;
}

// An empty monitor list gives a default Monitor, since front() on an empty vector is undefined.
Monitor FakeWindow::desktop() const { return m_monitors.empty() ? Monitor{} : m_monitors.front(); }

bool FakeWindow::poll_message(MessageRecord& out) {
  // Most frames find nothing at all: that answer stays a leaf, with the
  // translation work (and its register saves) out of line.
  if (m_pending.empty() && queue_empty()) return false;
  return poll_queued(out);
}

bool FakeWindow::poll_queued(MessageRecord& out) {
  // Does not count on an event yielding a message: it goes on until one is queued or nothing is
  // pending. Events behind that one stay untranslated until a later poll.
  while (queue_empty() && !m_pending.empty()) {
    WindowEvent event = std::move(m_pending.front());
    m_pending.pop_front();
    translate(event);
  }
  return pop_queued(out);
}

void FakeWindow::show_cursor(bool show) {
  note(show ? "cursor show" : "cursor hide");
  m_cursor_shown = show;
}

void FakeWindow::set_cursor_shape(CursorShape shape) {
  // Unlike show_cursor, an unchanged shape is not logged, so setting it repeatedly does not fill
  // the log.
  if (shape == m_shape) return;
  m_shape = shape;
  note(std::string("cursor ") + shape_name(shape));
}

void FakeWindow::warp_pointer(Point client) {
  if (m_refuse_warps) {
    note("warp refused " + std::to_string(client.x) + "," + std::to_string(client.y));
    return;
  }
  note("warp " + std::to_string(client.x) + "," + std::to_string(client.y));
  input().set_pointer(client);
}

void FakeWindow::capture_mouse(bool capture) { m_captured = capture; }

void FakeWindow::start_text_input() {
  // A repeated start returns before the log line and posts no second notification.
  if (m_text_input) return;
  note("text-input on");
  m_text_input = true;
  // The system reports every change of the IME's open state.
  post_message({WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0});
}

void FakeWindow::stop_text_input() {
  if (!m_text_input) return;
  note("text-input off");
  m_text_input = false;
  // Closing the IME drops whatever it was composing.
  ime().clear();
  post_message({WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0});
}

void FakeWindow::set_text_input_rect(const Rect& client) { m_text_rect = client; }

void FakeWindow::cancel_composition() {
  note("cancel composition");
  // The event carries no text and waits behind input already pending, so the cancellation takes
  // effect in order, at a later poll.
  if (!m_ignore_cancel) inject(window_event(WindowEvent::Kind::kTextEditing));
}

int FakeWindow::choose(std::string_view caption, std::string_view text,
                       const std::vector<std::string>& buttons) {
  int answer = -1;
  if (!m_choices.empty()) {
    answer = m_choices.front();
    m_choices.pop_front();
  }
  // With two buttons, -1, 0 and 1 pass and a queued 5 becomes -1. The answer has already left the
  // queue, so a bad one does not carry over to the next box.
  if (answer < -1 || answer >= static_cast<int>(buttons.size())) answer = -1;
  std::string line = "choose " + std::string(caption) + ": " + std::string(text) + " [";
  // A bar goes before each button but the first, giving a line such as "choose Quit: Sure?
  // [Yes|No] -> 0".
  for (size_t i = 0; i < buttons.size(); ++i) line += (i ? "|" : "") + buttons[i];
  note(line + "] -> " + std::to_string(answer));
  return answer;
}

}  // namespace platform::headless
