#pragma once
// A window that exists only in memory. It keeps the state a real window would have,
// records every call in a log (one short line each, for tests and the runner), and
// produces the same events a real window would report: minimising queues a
// minimised event, and so on. Input comes from `inject`, which goes through the
// same translation as a real backend's events.
#include <deque>
#include <string>
#include <vector>

#include "platform/window_host.h"

namespace platform::headless {

class FakeWindow final : public WindowHost {
 public:
  FakeWindow();

  bool create(const WindowParams& params) override;
  void destroy() override;
  bool is_created() const override { return m_created; }

  void show() override;
  void hide() override;
  void minimize() override;
  void maximize() override;
  void restore() override;
  bool set_fullscreen(bool on) override;
  bool is_visible() const override { return m_visible; }
  bool is_minimized() const override { return m_minimized; }
  bool is_maximized() const override { return m_maximized; }
  bool is_fullscreen() const override { return m_fullscreen; }
  void raise() override;
  void set_enabled(bool enabled) override;
  void set_title(std::string_view title) override;

  Size client_size() const override { return {m_client.width(), m_client.height()}; }
  Point client_origin() const override { return {m_client.left, m_client.top}; }
  void set_client_rect(const Rect& client) override;
  FrameExtents frame() const override { return m_frame; }

  Monitor desktop() const override;
  std::vector<Monitor> monitors() const override { return m_monitors; }

  bool poll_message(MessageRecord& out) override;

  void show_cursor(bool show) override;
  bool cursor_shown() const override { return m_cursor_shown; }
  void set_cursor_shape(CursorShape shape) override;
  void warp_pointer(Point client) override;
  void capture_mouse(bool capture) override;
  bool mouse_captured() const override { return m_captured; }

  void start_text_input() override;
  void stop_text_input() override;
  bool text_input_active() const override { return m_text_input; }
  void set_text_input_rect(const Rect& client) override;
  // Queues an empty composition, as a system reports a cancelled one (unless
  // `ignore_cancel` is set: an input method that keeps composing).
  void cancel_composition() override;

  // Takes the next queued answer (see `push_choice`); -1 when none is left.
  int choose(std::string_view caption, std::string_view text,
             const std::vector<std::string>& buttons) override;

  // --- Test and runner controls -------------------------------------------------
  // Queues an event as if the system had reported it.
  void inject(WindowEvent event) { m_pending.push_back(std::move(event)); }
  void push_choice(int index) { m_choices.push_back(index); }
  // The first monitor is where the window is; defaults to one 1920x1080 32-bit screen.
  void set_monitors(std::vector<Monitor> monitors) { m_monitors = std::move(monitors); }
  void set_frame(FrameExtents frame) { m_frame = frame; }
  void fail_create(bool fail) { m_fail_create = fail; }
  void fail_fullscreen(bool fail) { m_fail_fullscreen = fail; }
  void ignore_cancel(bool ignore) { m_ignore_cancel = ignore; }

  const std::vector<std::string>& log() const { return m_log; }
  void clear_log() { m_log.clear(); }
  const std::string& title() const { return m_title; }
  const std::string& icon_file() const { return m_icon_file; }
  bool enabled() const { return m_enabled; }
  CursorShape cursor_shape() const { return m_shape; }
  Rect text_input_rect() const { return m_text_rect; }
  Rect client_rect() const { return m_client; }
  bool has_pending() const { return !m_pending.empty() || !queue_empty(); }
  // A window system that refuses pointer warps (some compositors do): the
  // warp is logged as refused and the pointer stays where it is.
  void set_refuse_warps(bool refuse) { m_refuse_warps = refuse; }

 private:
  void note(std::string line) { m_log.push_back(std::move(line)); }
  // poll_message once something is pending.
  [[gnu::noinline]] bool poll_queued(MessageRecord& out);

  std::vector<std::string> m_log;
  std::deque<WindowEvent> m_pending;
  std::deque<int> m_choices;
  std::vector<Monitor> m_monitors;
  FrameExtents m_frame{1, 30, 1, 1};
  Rect m_client{};
  Rect m_saved_client{};
  std::string m_title;
  std::string m_icon_file;
  Rect m_text_rect{};
  CursorShape m_shape = CursorShape::kArrow;
  bool m_created = false;
  bool m_visible = false;
  bool m_minimized = false;
  bool m_maximized = false;
  bool m_fullscreen = false;
  bool m_enabled = true;
  bool m_cursor_shown = true;
  bool m_captured = false;
  bool m_refuse_warps = false;
  bool m_text_input = false;
  bool m_fail_create = false;
  bool m_fail_fullscreen = false;
  bool m_ignore_cancel = false;
};

}  // namespace platform::headless
