// The engine as a player starts it: a copy of `vuma` in a game folder, on a
// private X server. The window opens at the "Screen" "Window" size with the
// game's title, and the close box brings up the quit question.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct TopWindow {
  Window id;
  std::string name;
  int width;
  int height;
};

// The window's title: the UTF-8 _NET_WM_NAME where it is set, else WM_NAME.
std::string WindowName(Display* display, Window window) {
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
std::vector<TopWindow> ListWindows(Display* display) {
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

template <typename Pred>
std::optional<TopWindow> WaitForWindow(Display* display, Pred pred, int ms = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    for (const TopWindow& w : ListWindows(display)) {
      if (pred(w)) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

class VumaWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!m_server.start()) VUMA_SKIP_UNLESS_CI() << "no X server could be started (Xvfb missing?)";
    m_display = XOpenDisplay(m_server.display().c_str());
    if (m_display == nullptr) VUMA_SKIP_UNLESS_CI() << "the X server " << m_server.display() << " did not answer";
  }
  void TearDown() override {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    if (m_display != nullptr) XCloseDisplay(m_display);
  }

  // Copies the engine beside the game's files (it reads the folder it lies in)
  // and starts it on the private display.
  void Start(const test_game::GameFolder& game) {
    const fs::path exe = game.dir() / "vuma";
    fs::copy_file(VUMA_EXE, exe, fs::copy_options::overwrite_existing);
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry(*e);
      if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("XDG_RUNTIME_DIR=", 0) == 0 ||
          entry.rfind("SDL_VIDEODRIVER=", 0) == 0) {
        continue;
      }
      env_text.push_back(entry);
    }
    env_text.push_back("DISPLAY=" + m_server.display());
    env_text.push_back("XDG_RUNTIME_DIR=" + game.dir().string());
    env_text.push_back("SDL_VIDEODRIVER=x11");
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::string path = exe.string();
    char* argv[] = {path.data(), nullptr};
    ASSERT_EQ(posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, argv, env.data()), 0);
  }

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

  bool Running() { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }

  test_support::VirtualDisplay m_server;
  Display* m_display = nullptr;
  pid_t m_pid = -1;
};

TEST_F(VumaWindowTest, OpensAtTheWindowSizeAndAsksBeforeQuitting) {
  test_game::GameFolder game;
  // A long wait keeps the game running while the test looks at its window.
  game.AddScript("start.scd", "call 0 9 600000\nend\n");
  game.Write();
  Start(game);

  const std::optional<TopWindow> main = WaitForWindow(m_display, [](const TopWindow& w) {
    return w.name == "Test" && w.width == 640 && w.height == 480;
  });
  ASSERT_TRUE(main.has_value()) << "no 640x480 window titled \"Test\" appeared";
  ASSERT_TRUE(Running());

  Close(main->id);
  // The quit question is a second window with the game's title as its caption.
  const std::optional<TopWindow> question = WaitForWindow(m_display, [&](const TopWindow& w) {
    return w.id != main->id && w.name == "Test";
  });
  std::string seen;
  for (const TopWindow& w : ListWindows(m_display)) {
    seen += " [" + w.name + " " + std::to_string(w.width) + "x" + std::to_string(w.height) + "]";
  }
  EXPECT_TRUE(question.has_value()) << "the close box brought up no question; windows:" << seen;
  EXPECT_TRUE(Running()) << "the game ended without asking";
}

}  // namespace
