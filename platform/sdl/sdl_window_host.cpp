/*
 * Runs one SDL window and turns SDL's events into the engine's messages. open() sets the hints and
 * starts SDL's video, create() then makes a hidden window, and show() brings it up. poll_message()
 * drives the input: translate_sdl() fills a WindowEvent from an SDL event and passes it to
 * translate(), and the resulting messages are taken from the queue. Text input and pointer warps
 * also change the ime() and input() state directly, without waiting for an event. The destructor
 * undoes open() once the window and the cursors are gone.
 */
#include "platform/sdl/sdl_window_host.h"

#include <SDL.h>

#include <fstream>
#include <iterator>

#include "platform/sdl/ico_file.h"
#include "platform/sdl/sdl_keymap.h"

namespace platform::sdl {
namespace {

using Kind = WindowEvent::Kind;

// Gives back the whole file, or an empty vector when it cannot be opened, is empty, is larger than
// 8 << 20 = 8388608 bytes, or reads short. The caller cannot tell these cases apart.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  // tellg gives -1 after a failed seek, so the range test has to come before the cast to size_t,
  // which would turn -1 into a huge allocation.
  const std::streamoff size = in.tellg();
  // An icon file is small; anything past a few megabytes is not one.
  if (size <= 0 || size > (8 << 20)) return {};
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (!in) return {};
  return bytes;
}

// Each failure here simply returns and leaves the window with its default icon; create() does not
// learn of it.
void set_icon(SDL_Window* window, const std::string& path) {
  if (path.empty()) return;
  const std::vector<uint8_t> bytes = read_file(path);
  std::optional<IconImage> icon = decode_ico(bytes);
  if (!icon) return;  // no icon rather than no game
  // The surface borrows the pixels of `icon` instead of copying them, so `icon` must outlive it.
  // The pitch is in bytes: a 32 pixel row takes 32 * 4 = 128. SDL keeps its own copy of a window
  // icon, which is why the surface can be freed right after the call.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon->rgba.data(), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

std::unique_ptr<SdlWindowHost> SdlWindowHost::open(std::string* error) {
  // Compositions arrive whole, however long; the last window's close is ours to
  // handle (the game asks before it quits); full screen stays up when focus goes.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // With this hint on, SDL would follow the last window's close event with SDL_QUIT. Both become
  // kCloseRequested in translate_sdl, so one click would ask twice.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The click that gives the window focus is also delivered as a mouse press, not swallowed.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // SIGINT and SIGTERM keep their usual meaning: player data is written atomically,
  // so ending at once loses nothing that was saved.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot reach it.
  return std::unique_ptr<SdlWindowHost>(new SdlWindowHost());
}

// The window and the cursors belong to SDL's video subsystem and have to go before it is shut
// down.
SdlWindowHost::~SdlWindowHost() {
  destroy();
  for (SDL_Cursor*& cursor : m_cursors) {
    if (cursor) SDL_FreeCursor(cursor);
    cursor = nullptr;
  }
  // SDL counts subsystem starts; this balances the one SDL_InitSubSystem in open().
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // The last one out also releases what SDL keeps for the process (its D-Bus link).
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

// Holds one window at a time: a second call fails until destroy() has run. The window starts
// hidden, so the icon is in place before show() makes it visible.
bool SdlWindowHost::create(const WindowParams& params) {
  if (m_window) return false;
  m_window = SDL_CreateWindow(params.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              params.client_width, params.client_height, SDL_WINDOW_HIDDEN);
  if (!m_window) return false;
  set_icon(m_window, params.icon_file);
  return true;
}

// Calling it again does nothing. Capture is released while the window still exists, and clearing
// m_window lets create() run again; the cached cursors stay for the next window.
void SdlWindowHost::destroy() {
  if (!m_window) return;
  if (m_captured) SDL_CaptureMouse(SDL_FALSE);
  m_captured = false;
  SDL_DestroyWindow(m_window);
  m_window = nullptr;
}

void SdlWindowHost::show() {
  if (m_window) SDL_ShowWindow(m_window);
}
void SdlWindowHost::hide() {
  if (m_window) SDL_HideWindow(m_window);
}
void SdlWindowHost::minimize() {
  if (m_window) SDL_MinimizeWindow(m_window);
}
void SdlWindowHost::maximize() {
  // A desktop full-screen window covers its monitor already; maximising it would
  // only leave it maximised once it is a window again.
  if (m_window && !is_fullscreen()) SDL_MaximizeWindow(m_window);
}
void SdlWindowHost::restore() {
  if (m_window) SDL_RestoreWindow(m_window);
}

bool SdlWindowHost::set_fullscreen(bool on) {
  if (!m_window) return false;
  // Besides saving work, this protects m_windowed: a second "on" call would otherwise record the
  // full-screen area as the place to return to.
  if (on == is_fullscreen()) return true;
  if (on) {
    // The place must be read before the switch, because afterwards SDL reports the full-screen
    // area. A client area at (100, 50) of 800x600 is kept as {100, 50, 900, 650}, right and bottom
    // exclusive.
    const Point origin = client_origin();
    const Size size = client_size();
    m_windowed = Rect{origin.x, origin.y, origin.x + size.width, origin.y + size.height};
  }
  if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  // Without a window manager nobody gives the window its old place back.
  if (!on && m_windowed.width() > 0) set_client_rect(m_windowed);
  return true;
}

bool SdlWindowHost::is_visible() const {
  return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN);
}
bool SdlWindowHost::is_minimized() const {
  return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED);
}
bool SdlWindowHost::is_maximized() const {
  return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED);
}
bool SdlWindowHost::is_fullscreen() const {
  // SDL's desktop full-screen value contains the plain full-screen bit as well, so testing for any
  // shared bit accepts either kind.
  return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindowHost::raise() {
  if (m_window) SDL_RaiseWindow(m_window);
}

void SdlWindowHost::set_title(std::string_view title) {
  // A string_view need not end in a null character, so a std::string is built for SDL.
  if (m_window) SDL_SetWindowTitle(m_window, std::string(title).c_str());
}

Size SdlWindowHost::client_size() const {
  int w = 0, h = 0;
  if (m_window) SDL_GetWindowSize(m_window, &w, &h);
  return {w, h};
}

Point SdlWindowHost::client_origin() const {
  int x = 0, y = 0;
  if (m_window) SDL_GetWindowPosition(m_window, &x, &y);
  return {x, y};
}

void SdlWindowHost::set_client_rect(const Rect& client) {
  // An empty or inverted rectangle is ignored, so the window keeps its present size and place.
  if (!m_window || client.width() <= 0 || client.height() <= 0) return;
  SDL_SetWindowSize(m_window, client.width(), client.height());
  SDL_SetWindowPosition(m_window, client.left, client.top);
}

FrameExtents SdlWindowHost::frame() const {
  int top = 0, left = 0, bottom = 0, right = 0;
  // SDL fills the borders in the order top, left, bottom, right, while FrameExtents is built as
  // left, top, right, bottom. With no window, or when SDL cannot tell, the extents are
  // value-initialised.
  if (!m_window || SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0) return {};
  return {left, top, right, bottom};
}

// The two queries fail independently; whichever fails leaves its part of the Monitor at its
// default. Bounds are in desktop coordinates: a 1920 wide display starting at x = 1920 has its
// right edge at 3840.
Monitor SdlWindowHost::monitor(int index) const {
  Monitor m;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(index, &bounds) == 0)
    m.bounds = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(index, &mode) == 0) {
    m.bits_per_pixel = static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format));
  }
  return m;
}

Monitor SdlWindowHost::desktop() const {
  // SDL reports a failure as a negative index; display 0 stands in for it, as it does when there
  // is no window.
  const int index = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
  return monitor(index < 0 ? 0 : index);
}

std::vector<Monitor> SdlWindowHost::monitors() const {
  std::vector<Monitor> all;
  // A failure gives a negative count, so the loop does not run and the list is empty.
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) all.push_back(monitor(i));
  return all;
}

// SDL is asked for more only while the queue is empty, so messages already waiting go out first.
// The loop is needed because an SDL event may yield no message at all: it goes on until something
// is queued or SDL has nothing left.
bool SdlWindowHost::poll_message(MessageRecord& out) {
  SDL_Event event;
  while (queue_empty() && SDL_PollEvent(&event)) translate_sdl(event);
  return pop_queued(out);
}

// Fills one WindowEvent and hands it to translate() at the end. A case that breaks delivers its
// event; a case that returns drops it.
void SdlWindowHost::translate_sdl(const SDL_Event& e) {
  WindowEvent w;
  switch (e.type) {
    case SDL_QUIT:
      w.kind = Kind::kCloseRequested;
      break;
    case SDL_WINDOWEVENT:
      // Events may still be queued for a window that has been destroyed, or carry another window's
      // id; neither describes the current window.
      if (m_window == nullptr || e.window.windowID != SDL_GetWindowID(m_window)) return;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          w.kind = Kind::kExposed;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          w.kind = Kind::kFocusGained;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          w.kind = Kind::kFocusLost;
          break;
        case SDL_WINDOWEVENT_ENTER:
          w.kind = Kind::kMouseEnter;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          w.kind = Kind::kMinimized;
          break;
        case SDL_WINDOWEVENT_MAXIMIZED:
          // Some window managers report entering full screen as a maximise.
          if (is_fullscreen()) return;
          w.kind = Kind::kMaximized;
          break;
        case SDL_WINDOWEVENT_RESTORED:
          w.kind = Kind::kRestored;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          w.kind = Kind::kCloseRequested;
          break;
        default:
          return;
      }
      // Each window event that gets here carries the present client size, so a size change needs
      // no kind of its own and travels as kExposed.
      w.width = client_size().width;
      w.height = client_size().height;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      w.kind = e.type == SDL_KEYDOWN ? Kind::kKeyDown : Kind::kKeyUp;
      w.dik = scancode_to_dik(e.key.keysym.scancode);
      w.repeat = e.key.repeat != 0;
      // Keys for which the map gives 0 produce no message, neither down nor up.
      if (w.dik == 0) return;
      break;
    case SDL_MOUSEMOTION:
      w.kind = Kind::kMouseMove;
      w.x = e.motion.x;
      w.y = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // A finger is reported as a finger; its mouse copy would fight the touch rules.
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      w.kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::kMouseDown : Kind::kMouseUp;
      if (e.button.button == SDL_BUTTON_LEFT) {
        w.button = MouseButton::kLeft;
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        w.button = MouseButton::kRight;
      } else if (e.button.button == SDL_BUTTON_MIDDLE) {
        w.button = MouseButton::kMiddle;
      } else {
        return;
      }
      w.x = e.button.x;
      w.y = e.button.y;
      break;
    case SDL_MOUSEWHEEL: {
      // A purely sideways scroll has y == 0 and is dropped, like wheel events made from touch.
      if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) return;
      int notches = e.wheel.y;
      // Under flipped ("natural") scrolling SDL reports the opposite sign; negating it gives the
      // wheel's own direction, so a reported 1 becomes -1.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      w.kind = Kind::kMouseWheel;
      w.wheel = notches;
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The first finger only, as the game's touch rules expect.
      if (e.type == SDL_FINGERDOWN) {
        // While one finger is held, a further finger's press is ignored. m_finger has a meaning
        // only while m_finger_down is true.
        if (m_finger_down) return;
        m_finger_down = true;
        m_finger = e.tfinger.fingerId;
        w.kind = Kind::kTouchDown;
      } else {
        // Moves and releases count only for the finger that was accepted, so lifting a second
        // finger does not end the touch.
        if (!m_finger_down || e.tfinger.fingerId != m_finger) return;
        w.kind = e.type == SDL_FINGERUP ? Kind::kTouchUp : Kind::kTouchMove;
        if (e.type == SDL_FINGERUP) m_finger_down = false;
      }
      // Fingers come in 0..1 of the window; the engine counts client pixels.
      const Size size = client_size();
      // On an 800 pixel wide client, x = 0.25 gives 200; fractions are cut off.
      w.x = static_cast<int32_t>(e.tfinger.x * static_cast<float>(size.width));
      w.y = static_cast<int32_t>(e.tfinger.y * static_cast<float>(size.height));
      break;
    }
    case SDL_TEXTEDITING:
      w.kind = Kind::kTextEditing;
      w.text = e.edit.text;
      w.cursor = e.edit.start;
      w.length = e.edit.length;
      break;
    case SDL_TEXTEDITING_EXT:
      w.kind = Kind::kTextEditing;
      if (e.editExt.text) {
        w.text = e.editExt.text;
        // SDL allocates the text of this extended event and leaves it to the receiver, so it is
        // copied first and then freed. The plain SDL_TEXTEDITING text sits inside the event and
        // needs no freeing.
        SDL_free(e.editExt.text);
      }
      w.cursor = e.editExt.start;
      w.length = e.editExt.length;
      break;
    case SDL_TEXTINPUT:
      w.kind = Kind::kTextInput;
      w.text = e.text.text;
      if (w.text.empty()) return;
      break;
    default:
      return;
  }
  translate(w);
}

void SdlWindowHost::show_cursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

bool SdlWindowHost::cursor_shown() const { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

void SdlWindowHost::set_cursor_shape(CursorShape shape) {
  // The cursor must exist as well as match: m_shape starts as kArrow with nothing created, so the
  // first request for the arrow has to go through.
  if (shape == m_shape && m_cursors[static_cast<size_t>(shape)]) return;
  // Indexed by the value of CursorShape, as m_cursors is. The order must follow that enum, and a
  // new shape needs an entry here and a larger m_cursors.
  static constexpr SDL_SystemCursor kSystem[] = {
      SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS,
      SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW};
  const auto index = static_cast<size_t>(shape);
  // Cursors are made on first use and kept until the destructor. A failed creation leaves null, so
  // the next request tries again.
  if (!m_cursors[index]) m_cursors[index] = SDL_CreateSystemCursor(kSystem[index]);
  if (m_cursors[index]) SDL_SetCursor(m_cursors[index]);
  m_shape = shape;
}

void SdlWindowHost::warp_pointer(Point client) {
  if (!m_window) return;
  SDL_WarpMouseInWindow(m_window, client.x, client.y);
  // Sets the pointer state at once, so code that reads it before SDL's motion event arrives sees
  // the new place.
  input().set_pointer(client);
}

void SdlWindowHost::capture_mouse(bool capture) {
  if (capture == m_captured) return;
  // Capture may be refused (no focus); the engine's button rules hold either way.
  SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
  // Records what was asked for, not SDL's answer, so mouse_captured() can be true after a refusal.
  m_captured = capture;
}

void SdlWindowHost::start_text_input() {
  // Returning early keeps the notification tied to a real change of state; stop_text_input() does
  // the same.
  if (SDL_IsTextInputActive()) return;
  SDL_StartTextInput();
  // The system reports every change of the IME's open state.
  post_message({WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0});
}

void SdlWindowHost::stop_text_input() {
  if (!SDL_IsTextInputActive()) return;
  SDL_StopTextInput();
  // Closing the IME drops whatever it was composing.
  ime().clear();
  post_message({WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0});
}

void SdlWindowHost::cancel_composition() {
  SDL_ClearComposition();
  // Not every input method reports the cleared composition: end it here (an empty
  // report that follows finds no composition and is dropped).
  translate(window_event(WindowEvent::Kind::kTextEditing));
}

bool SdlWindowHost::text_input_active() const { return SDL_IsTextInputActive() == SDL_TRUE; }

void SdlWindowHost::set_text_input_rect(const Rect& client) {
  // A caret rectangle without width or height is widened to one pixel, so SDL gets a non-empty
  // area.
  SDL_Rect rect{client.left, client.top, client.width() > 0 ? client.width() : 1,
                client.height() > 0 ? client.height() : 1};
  SDL_SetTextInputRect(&rect);
}

// Blocks until the box is answered and returns the index of the chosen button, or -1 when there
// are no buttons, the box fails, or it is closed without a choice.
int SdlWindowHost::choose(std::string_view caption, std::string_view text,
                          const std::vector<std::string>& buttons) {
  if (buttons.empty()) return -1;
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = 0;
    // Return picks the first button and Escape the last: 0 and 2 out of three. A single button
    // gets both flags.
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i + 1 == buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    // SDL gets pointers into `buttons`, not copies, so the strings must stay unchanged until the
    // box closes.
    data.push_back({flags, static_cast<int>(i), buttons[i].c_str()});
  }
  const std::string title(caption);
  const std::string message(text);
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                               m_window,
                               title.c_str(),
                               message.c_str(),
                               static_cast<int>(data.size()),
                               data.data(),
                               nullptr};
  int answer = -1;
  if (SDL_ShowMessageBox(&box, &answer) != 0) return -1;
  return answer;
}

}  // namespace platform::sdl
