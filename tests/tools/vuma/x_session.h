#pragma once
// The engine as a player starts it: a copy of `vuma` in a game folder, run on a
// private X server. The fixture lists the server's windows, answers message
// boxes with the keys a player would press, sends the close box's request, and
// collects what the engine logs on standard error. Every wait has a time-out
// and ends as soon as the state it waits for is there, so no test passes or
// fails by timing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/ci_skip.h"
#include "tests/support/virtual_display.h"
#include "tests/tools/vuma-run/game_folder.h"

// Xlib defines macros such as None, Bool and Status, so it comes after every
// header of ours and of the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

extern char** environ;

namespace x_session {

namespace fs = std::filesystem;

struct TopWindow {
  Window id;
  std::string name;
  int width;
  int height;
};

// The window's title: the UTF-8 _NET_WM_NAME where it is set, else WM_NAME.
inline std::string WindowName(Display* display, Window window) {
  const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    text.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  if (text.empty()) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
      text = name;
      XFree(name);
    }
  }
  return text;
}

// Every mapped window below the root (and one level further, where a window
// manager would have put its frames), with its name and size.
inline std::vector<TopWindow> ListWindows(Display* display) {
  std::vector<TopWindow> found;
  std::vector<Window> pending{DefaultRootWindow(display)};
  for (int depth = 0; depth < 2 && !pending.empty(); ++depth) {
    std::vector<Window> next;
    for (Window parent : pending) {
      Window root = 0, up = 0;
      Window* children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display, parent, &root, &up, &children, &count)) continue;
      for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        if (attributes.map_state != IsViewable) continue;
        std::string text = WindowName(display, children[i]);
        found.push_back({children[i], text, attributes.width, attributes.height});
        next.push_back(children[i]);
      }
      if (children != nullptr) XFree(children);
    }
    pending = std::move(next);
  }
  return found;
}

inline std::string Describe(const std::vector<TopWindow>& windows) {
  std::string seen;
  for (const TopWindow& w : windows) {
    seen += " [" + w.name + " " + std::to_string(w.width) + "x" + std::to_string(w.height) + "]";
  }
  return seen.empty() ? " none" : seen;
}

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The "messagebox <type> <answer> <text>" lines of a log, in order.
inline std::vector<std::string> MessageBoxLines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("messagebox ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// Windows come and go while the test lists them (a box closes between the
// listing and the look at its attributes): such a request fails quietly
// instead of ending the test program, as Xlib's default handler would.
inline int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class XSession : public ::testing::Test {
 protected:
  static constexpr int kTimeoutMs = 90000;
  // The demo's scripted player plays on for two minutes of its clock.
  static constexpr int kDemoTimeoutMs = 180000;

  void SetUp() override {
    XSetErrorHandler(&IgnoreXError);
    if (!m_server.start()) VUMA_SKIP_UNLESS_CI() << "no X server could be started (Xvfb missing?)";
    m_display = XOpenDisplay(m_server.display().c_str());
    if (m_display == nullptr) {
      VUMA_SKIP_UNLESS_CI() << "the X server " << m_server.display() << " did not answer";
    }
  }
  void TearDown() override {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
      m_pid = -1;
    }
    if (m_display != nullptr) XCloseDisplay(m_display);
    m_display = nullptr;
  }

  // Copies the engine beside the game's files (it reads the folder it lies in)
  // and starts it on the private display, its standard error going to a file.
  void Start(const test_game::GameFolder& game) {
    const fs::path exe = game.dir() / "vuma";
    fs::copy_file(VUMA_EXE, exe, fs::copy_options::overwrite_existing);
    m_log = game.dir() / "vuma-stderr.log";
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry(*e);
      if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("XDG_RUNTIME_DIR=", 0) == 0 ||
          entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("ASAN_OPTIONS=", 0) == 0) {
        continue;
      }
      env_text.push_back(entry);
    }
    env_text.push_back("DISPLAY=" + m_server.display());
    env_text.push_back("XDG_RUNTIME_DIR=" + game.dir().string());
    env_text.push_back("SDL_VIDEODRIVER=x11");
    // SDL unloads the X libraries it opened before a sanitizer build's leak
    // check runs at exit, so what they still hold cannot be traced to anyone;
    // the engine's own leaks are checked by the in-process tests.
    env_text.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::string path = exe.string();
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
  }

  template <typename Pred>
  std::optional<TopWindow> WaitForWindow(Pred pred, int ms = kTimeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      for (const TopWindow& w : ListWindows(m_display)) {
        if (pred(w)) return w;
      }
      if (!Running()) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  // The game's main window: the one of the settings' size with the game's title.
  // SDL may make its X window again early on, so the main window is known by
  // its size, not its id: ask again for the window to act on.
  std::optional<TopWindow> WaitForMainWindow(const std::string& title, int width, int height) {
    m_main_width = width;
    m_main_height = height;
    return WaitForWindow([&](const TopWindow& w) {
      return w.name == title && w.width == width && w.height == height;
    });
  }

  // A message box: a window captioned with the title that is not the main one.
  std::optional<TopWindow> WaitForBox(const std::string& title, int ms = kTimeoutMs) {
    return WaitForWindow(
        [&](const TopWindow& w) {
          return w.name == title && (w.width != m_main_width || w.height != m_main_height);
        },
        ms);
  }

  bool WaitUntilGone(Window window, int ms = kTimeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      bool there = false;
      for (const TopWindow& w : ListWindows(m_display)) there = there || w.id == window;
      if (!there) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Presses and releases a key on the window, as a player at the keyboard would.
  void PressKey(Window window, KeySym key) {
    SendKey(window, key, true);
    SendKey(window, key, false);
    XFlush(m_display);
  }

  // Moves the pointer to (x, y) of the window (a real motion the server
  // reports), then presses and releases the left button there.
  void ClickAt(Window window, int x, int y) {
    XWarpPointer(m_display, 0, window, 0, 0, 0, 0, x, y);
    XSync(m_display, False);
    for (int type : {ButtonPress, ButtonRelease}) {
      XEvent event{};
      event.xbutton.type = type;
      event.xbutton.display = m_display;
      event.xbutton.window = window;
      event.xbutton.root = DefaultRootWindow(m_display);
      event.xbutton.time = CurrentTime;
      event.xbutton.x = x;
      event.xbutton.y = y;
      event.xbutton.same_screen = True;
      event.xbutton.button = Button1;
      if (type == ButtonRelease) event.xbutton.state = Button1Mask;
      XSendEvent(m_display, window, True,
                 type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
      XFlush(m_display);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }

  // Sends the close box's request to the main window as it is now.
  bool CloseMain(const std::string& title) {
    const std::optional<TopWindow> main = WaitForMainWindow(title, m_main_width, m_main_height);
    if (main) Close(main->id);
    return main.has_value();
  }

  // Presses `key` on the game's box until no box is left. The box is looked
  // up afresh each time: a key that reaches a box before it listens is lost,
  // and a window that only looked like a box for a moment is passed over.
  bool AnswerBox(const std::string& title, KeySym key, int ms = kTimeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      const std::optional<TopWindow> box = WaitForBox(title, 200);
      if (!box) return true;
      PressKey(box->id, key);
      WaitUntilGone(box->id, 500);
    }
    return false;
  }

  // The close box's request (the WM_DELETE_WINDOW protocol).
  void Close(Window window) {
    const Atom protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
  }

  bool Running() {
    if (m_pid <= 0) return false;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == 0) return true;
    if (done == m_pid) {
      m_exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      m_pid = -1;
    }
    return false;
  }

  // Waits for the engine to end; its exit status, or nullopt on a time-out.
  std::optional<int> WaitForExit(int ms = kTimeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (!Running()) return m_exit_status;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  // Waits until the engine's log holds `count` message-box lines.
  std::vector<std::string> WaitForBoxLines(size_t count, int ms = kTimeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::vector<std::string> lines = MessageBoxLines(ReadAll(m_log));
    while (lines.size() < count && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      lines = MessageBoxLines(ReadAll(m_log));
    }
    return lines;
  }

  // Answers every box with Return (its default button) until the game ends.
  // False on a time-out.
  bool PlayToTheEnd(const std::string& title, int ms = kTimeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (!Running()) return true;
      if (WaitForBox(title, 50)) AnswerBox(title, XK_Return, 5000);
    }
    return !Running();
  }

  // The scripted player of a headless run (an events file of vuma-run at its
  // default 1 ms per frame) replayed on the main window in real time, each line
  // at T ms after `start`, in the runner's syntax: "T mousemove X Y",
  // "T mousedown B [X Y]" and "T mouseup B [X Y]" (B left, right or middle),
  // "T wheel N" (N notches, negative towards the player), "T keydown CODE
  // [repeat]" and "T keyup CODE" (a DirectInput code, decimal or 0x hex; the
  // key is pressed by its US keysym, so the engine reads the same code back).
  // Other lines fail the test. The screens that wait for a player wait on, so
  // an event that comes late still lands.
  struct ScriptedPlayer {
    struct Event {
      int64_t ms;
      std::string kind;
      int x, y;
      unsigned int button = 0;  // X button; for "wheel", 4 (up) or 5 (down)
      int count = 0;            // wheel notches
      KeySym key = NoSymbol;
    };
    std::vector<Event> events;
    std::chrono::steady_clock::time_point start;
    size_t next = 0;
    int x = 0, y = 0;
  };
  // The keysym of a DirectInput key code on a US keyboard, or NoSymbol.
  static KeySym DikKeysym(int code) {
    static constexpr struct {
      int dik;
      KeySym sym;
    } kKeys[] = {
        {0x01, XK_Escape},   {0x0E, XK_BackSpace}, {0x0F, XK_Tab},      {0x1C, XK_Return},
        {0x1D, XK_Control_L}, {0x2A, XK_Shift_L},  {0x36, XK_Shift_R},  {0x38, XK_Alt_L},
        {0x39, XK_space},    {0x9C, XK_KP_Enter},  {0x9D, XK_Control_R}, {0xC7, XK_Home},
        {0xC8, XK_Up},       {0xC9, XK_Prior},     {0xCB, XK_Left},     {0xCD, XK_Right},
        {0xCF, XK_End},      {0xD0, XK_Down},      {0xD1, XK_Next},     {0xD2, XK_Insert},
        {0xD3, XK_Delete},   {0x57, XK_F11},       {0x58, XK_F12},
    };
    for (const auto& k : kKeys) {
      if (k.dik == code) return k.sym;
    }
    // The rows of the main block, in their DirectInput order.
    static constexpr struct {
      int first;
      const char* keys;
    } kRows[] = {{0x02, "1234567890"}, {0x10, "qwertyuiop"}, {0x1E, "asdfghjkl"}, {0x2C, "zxcvbnm"}};
    for (const auto& row : kRows) {
      const std::string_view keys(row.keys);
      if (code >= row.first && code < row.first + static_cast<int>(keys.size())) {
        return static_cast<KeySym>(keys[static_cast<size_t>(code - row.first)]);
      }
    }
    if (code >= 0x3B && code <= 0x44) return XK_F1 + static_cast<KeySym>(code - 0x3B);
    return NoSymbol;
  }
  static std::optional<int> ParseNumber(const std::string& word) {
    try {
      size_t used = 0;
      const int value = std::stoi(word, &used, 0);
      if (used == word.size()) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
  }
  static ScriptedPlayer ReadScriptedPlayer(const fs::path& file) {
    ScriptedPlayer player;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      ScriptedPlayer::Event event{-1, "", -1, -1};
      words >> event.ms >> event.kind;
      bool ok = event.ms >= 0;
      std::string word;
      if (event.kind == "mousemove") {
        ok = ok && static_cast<bool>(words >> event.x >> event.y);
      } else if (event.kind == "mousedown" || event.kind == "mouseup") {
        words >> word;
        event.button = word == "left" ? Button1 : word == "middle" ? Button2 : word == "right" ? Button3 : 0;
        ok = ok && event.button != 0;
        if (!(words >> event.x >> event.y)) event.x = event.y = -1;
      } else if (event.kind == "wheel") {
        words >> word;
        const std::optional<int> notches = ParseNumber(word);
        ok = ok && notches.has_value();
        event.count = notches ? (*notches < 0 ? -*notches : *notches) : 0;
        event.button = notches && *notches < 0 ? Button5 : Button4;
      } else if (event.kind == "keydown" || event.kind == "keyup") {
        words >> word;
        const std::optional<int> code = ParseNumber(word);
        event.key = code ? DikKeysym(*code) : NoSymbol;
        ok = ok && event.key != NoSymbol;
        // "repeat" asks the runner to auto-repeat; the X server's key stays
        // down until its keyup, which the engine reads the same way.
        if (words >> word) ok = ok && event.kind == "keydown" && word == "repeat";
      } else {
        ok = false;
      }
      EXPECT_TRUE(ok) << "cannot replay: " << line;
      if (ok) player.events.push_back(event);
    }
    return player;
  }
  void SendButton(Window window, const ScriptedPlayer& player, unsigned int button, bool press) {
    static constexpr unsigned int kMasks[] = {0, Button1Mask, Button2Mask, Button3Mask, Button4Mask,
                                              Button5Mask};
    XEvent event{};
    event.xbutton.type = press ? ButtonPress : ButtonRelease;
    event.xbutton.display = m_display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(m_display);
    event.xbutton.time = CurrentTime;
    event.xbutton.x = player.x;
    event.xbutton.y = player.y;
    event.xbutton.same_screen = True;
    event.xbutton.button = button;
    if (!press) event.xbutton.state = kMasks[button];
    XSendEvent(m_display, window, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
  }
  void SendKey(Window window, KeySym key, bool press) {
    XEvent event{};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = m_display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(m_display);
    event.xkey.subwindow = 0;
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(m_display, key);
    XSendEvent(m_display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
  }
  // Sends the events that are due.
  void Replay(Window window, ScriptedPlayer& player) {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - player.start)
                            .count();
    for (; player.next < player.events.size() && player.events[player.next].ms <= now; ++player.next) {
      const ScriptedPlayer::Event& event = player.events[player.next];
      if (event.x >= 0) {
        player.x = event.x;
        player.y = event.y;
        XWarpPointer(m_display, 0, window, 0, 0, 0, 0, player.x, player.y);
        XSync(m_display, False);
      }
      if (event.kind == "mousedown" || event.kind == "mouseup") {
        SendButton(window, player, event.button, event.kind == "mousedown");
      } else if (event.kind == "wheel") {
        // X reports each notch as a press and release of button 4 or 5.
        for (int i = 0; i < event.count; ++i) {
          SendButton(window, player, event.button, true);
          SendButton(window, player, event.button, false);
        }
      } else if (event.kind == "keydown" || event.kind == "keyup") {
        SendKey(window, event.key, event.kind == "keydown");
      }
      XFlush(m_display);
    }
  }
  // PlayToTheEnd with the scripted player's clicks on the main window.
  bool PlayToTheEnd(const std::string& title, ScriptedPlayer& player, int ms = kTimeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (!Running()) return true;
      if (const std::optional<TopWindow> main = WaitForMainWindow(title, m_main_width, m_main_height)) {
        Replay(main->id, player);
      }
      if (WaitForBox(title, 20)) AnswerBox(title, XK_Return, 5000);
    }
    return !Running();
  }

  std::string Log() const { return ReadAll(m_log); }

  test_support::VirtualDisplay m_server;
  Display* m_display = nullptr;
  pid_t m_pid = -1;
  int m_exit_status = -1;
  int m_main_width = -1;
  int m_main_height = -1;
  fs::path m_log;
};

}  // namespace x_session
