#pragma once
// The window host on SDL2: one SDL window, its events translated into the
// engine's messages, the system cursor, SDL's text input for the IME, and
// message boxes for the menu and dialog stand-ins.
//
// `open` initialises SDL's video (and events); the host shuts them down again.
// Main thread only; one host per process.
#include <memory>
#include <string>

#include "platform/window_host.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace platform::sdl {

class SdlWindowHost final : public WindowHost {
 public:
  // Null with `error` set when SDL's video cannot start (no display).
  static std::unique_ptr<SdlWindowHost> open(std::string* error);
  ~SdlWindowHost() override;

  bool create(const WindowParams& params) override;
  void destroy() override;
  bool is_created() const override { return m_window != nullptr; }

  void show() override;
  void hide() override;
  void minimize() override;
  void maximize() override;
  void restore() override;
  bool set_fullscreen(bool on) override;
  bool is_visible() const override;
  bool is_minimized() const override;
  bool is_maximized() const override;
  bool is_fullscreen() const override;
  void raise() override;
  void set_enabled(bool enabled) override { m_enabled = enabled; }
  void set_title(std::string_view title) override;

  Size client_size() const override;
  Point client_origin() const override;
  void set_client_rect(const Rect& client) override;
  FrameExtents frame() const override;

  Monitor desktop() const override;
  std::vector<Monitor> monitors() const override;

  bool poll_message(MessageRecord& out) override;

  void show_cursor(bool show) override;
  bool cursor_shown() const override;
  void set_cursor_shape(CursorShape shape) override;
  void warp_pointer(Point client) override;
  void capture_mouse(bool capture) override;
  bool mouse_captured() const override { return m_captured; }

  void start_text_input() override;
  void stop_text_input() override;
  bool text_input_active() const override;
  void set_text_input_rect(const Rect& client) override;
  void cancel_composition() override;

  // Escape answers the last button.
  int choose(std::string_view caption, std::string_view text,
             const std::vector<std::string>& buttons) override;

  SDL_Window* sdl_window() const { return m_window; }

 private:
  SdlWindowHost() = default;
  void translate_sdl(const SDL_Event& event);
  Monitor monitor(int index) const;

  SDL_Window* m_window = nullptr;
  SDL_Cursor* m_cursors[5] = {};
  CursorShape m_shape = CursorShape::kArrow;
  Rect m_windowed{};  // the client area before full screen
  bool m_enabled = true;
  bool m_captured = false;
  bool m_finger_down = false;
  int64_t m_finger = 0;
};

}  // namespace platform::sdl
