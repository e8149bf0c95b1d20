// The SDL window host on a real (virtual) X display: the window opens at the size
// asked, full screen toggles and comes back, and SDL's events reach the engine as
// its messages. Also the scancode table and the icon reader, which need no display.
#include "platform/sdl/sdl_window_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app/display_switch.h"
#include "platform/input_state.h"
#include "platform/message_record.h"
#include "platform/sdl/ico_file.h"
#include "platform/sdl/sdl_keymap.h"
#include "tests/support/ci_skip.h"
#include "tests/support/host_mode_switch.h"
#include "tests/support/virtual_display.h"

// The system's D-Bus library keeps one buffer for the life of the process, which
// SDL cannot hand back; the leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using namespace platform;
using platform::sdl::SdlWindowHost;
using test_support::VirtualDisplay;

class SdlWindowHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_display = new VirtualDisplay();
    if (s_display->start()) {
      ::setenv("DISPLAY", s_display->display().c_str(), 1);
      ::setenv("SDL_VIDEODRIVER", "x11", 1);
      s_driver = "x11 on Xvfb " + s_display->display();
      s_xvfb = true;
    } else {
      ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
      s_driver = "offscreen";
    }
  }
  static void TearDownTestSuite() {
    delete s_display;
    s_display = nullptr;
  }
  void SetUp() override {
    if (!s_xvfb && test_support::in_ci()) {
      VUMA_SKIP_UNLESS_CI() << "no X server could be started (Xvfb missing?)";
    }
    std::string error;
    host = SdlWindowHost::open(&error);
    if (!host) VUMA_SKIP_UNLESS_CI() << "no display for SDL (" << s_driver << "): " << error;
  }
  // Lets the server and SDL settle, translating what arrives.
  std::vector<MessageRecord> Settle(int ms = 300) {
    std::vector<MessageRecord> seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    MessageRecord r;
    while (std::chrono::steady_clock::now() < end) {
      while (host->poll_message(r)) seen.push_back(r);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return seen;
  }
  template <typename Pred>
  bool WaitFor(Pred pred, int ms = 2000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    MessageRecord r;
    while (std::chrono::steady_clock::now() < end) {
      while (host->poll_message(r)) {
      }
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
  }

  static VirtualDisplay* s_display;
  static std::string s_driver;
  static inline bool s_xvfb = false;
  std::unique_ptr<SdlWindowHost> host;
};

VirtualDisplay* SdlWindowHostTest::s_display = nullptr;
std::string SdlWindowHostTest::s_driver;

TEST_F(SdlWindowHostTest, OpensAtTheRequestedSizeAndTogglesFullScreen) {
  ASSERT_TRUE(host->create({"vuma test", 640, 480, ""}));
  host->show();
  Settle();
  EXPECT_TRUE(host->is_visible());
  EXPECT_EQ(host->client_size(), (Size{640, 480}));
  const Monitor desktop = host->desktop();
  EXPECT_GE(desktop.bits_per_pixel, 24) << s_driver;
  EXPECT_GT(desktop.bounds.width(), 0);
  EXPECT_FALSE(host->monitors().empty());

  ASSERT_TRUE(host->set_fullscreen(true));
  EXPECT_TRUE(host->is_fullscreen());
  EXPECT_TRUE(WaitFor([&] {
    return host->client_size() == Size{desktop.bounds.width(), desktop.bounds.height()};
  })) << host->client_size().width
      << "x" << host->client_size().height;
  ASSERT_TRUE(host->set_fullscreen(false));
  EXPECT_FALSE(host->is_fullscreen());
  EXPECT_TRUE(WaitFor([&] {
    return host->client_size() == Size{640, 480};
  })) << host->client_size().width
      << "x" << host->client_size().height;
}

TEST_F(SdlWindowHostTest, SdlEventsBecomeEngineMessages) {
  ASSERT_TRUE(host->create({"vuma test", 320, 240, ""}));
  host->show();
  Settle();
  const Uint32 id = SDL_GetWindowID(host->sdl_window());
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = id;
  e.key.keysym.scancode = SDL_SCANCODE_RETURN;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 12;
  e.button.y = 34;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  bool key = false, click = false, close = false;
  for (const MessageRecord& r : Settle()) {
    if (r.message == WM_KEYDOWN && r.wparam == VK_RETURN) key = true;
    if (r.message == WM_RBUTTONDOWN && point_x(r.lparam) == 12 && point_y(r.lparam) == 34)
      click = true;
    if (r.message == WM_SYSCOMMAND && r.wparam == SC_CLOSE) close = true;
  }
  EXPECT_TRUE(key);
  EXPECT_TRUE(click);
  EXPECT_TRUE(close);
  EXPECT_TRUE(host->input().is_key_down(dik::kReturn));
}

// The display switch of the main window over the SDL host: what it needs of
// its owner, with messages going straight to it.
class SdlDisplayOwner final : public IDisplayOwner {
 public:
  explicit SdlDisplayOwner(SdlWindowHost& host) : m_host(host), m_switch(&host) {}
  WindowHost& GetHost() override { return m_host; }
  IDisplayModeSwitch& GetModeSwitch() override { return m_switch; }
  IKeyboard* GetKeyboard() override { return nullptr; }
  void EndMenuMode() override {}
  void PumpWaiting(int limit) override {
    MessageRecord r;
    for (int i = 0; i < limit && m_host.poll_message(r); ++i) Dispatch(r);
  }
  void StoreFullScreen(bool on) override { full_screen_setting = on; }
  void Wait(uint32_t) override {}
  void Dispatch(const MessageRecord& r) {
    if (display != nullptr) display->OnMessage(nullptr, r.message, r.wparam, r.lparam);
  }

  CDisplay* display = nullptr;
  bool full_screen_setting = false;

 private:
  SdlWindowHost& m_host;
  test_support::HostModeSwitch m_switch;
};

TEST_F(SdlWindowHostTest, RestoringAMinimisedWindowGoesBackToTheStateBefore) {
  ASSERT_TRUE(host->create({"vuma test", 320, 240, ""}));
  host->show();
  Settle();
  SdlDisplayOwner owner(*host);
  CDisplay display(&owner);
  owner.display = &display;
  const Uint32 id = SDL_GetWindowID(host->sdl_window());
  // What the window manager reports when the player minimises the window and
  // then brings it back from the taskbar. (A bare X server has no window
  // manager to iconify the window, so its reports are posted as SDL's own.)
  auto minimise_and_restore_by_the_player = [&] {
    for (Uint8 what : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = id;
      e.window.event = what;
      SDL_PushEvent(&e);
    }
  };
  auto pump_until = [&](auto done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end) {
      owner.PumpWaiting(1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };

  // Window mode: minimised, and back to a window.
  display.Minimize();
  ASSERT_EQ(display.GetState(), CDisplay::kMinimized);
  minimise_and_restore_by_the_player();
  EXPECT_TRUE(pump_until([&] { return display.GetState() == CDisplay::kWindow; }))
      << "state " << display.GetState();
  EXPECT_FALSE(host->is_fullscreen());
  // The minimise works again.
  display.Minimize();
  EXPECT_EQ(display.GetState(), CDisplay::kMinimized);
  minimise_and_restore_by_the_player();
  EXPECT_TRUE(pump_until([&] { return display.GetState() == CDisplay::kWindow; }));

  // Full screen: minimised, and back to full screen.
  display.SetFullScreen();
  ASSERT_EQ(display.GetState(), CDisplay::kFullScreen);
  ASSERT_TRUE(host->is_fullscreen());
  display.Minimize();
  ASSERT_EQ(display.GetState(), CDisplay::kMinimized);
  EXPECT_TRUE(display.IsFromFullScreen());
  EXPECT_FALSE(host->is_fullscreen());
  minimise_and_restore_by_the_player();
  EXPECT_TRUE(pump_until([&] { return display.GetState() == CDisplay::kFullScreen; }))
      << "state " << display.GetState();
  EXPECT_TRUE(host->is_fullscreen());
  EXPECT_TRUE(owner.full_screen_setting);
  Settle();
  owner.PumpWaiting(1000);
  EXPECT_EQ(display.GetState(), CDisplay::kFullScreen);
  EXPECT_FALSE(display.IsBusy());
}

TEST(SdlKeymap, PositionalCodes) {
  struct Case {
    int scancode;
    uint8_t code;
  } cases[] = {{SDL_SCANCODE_A, dik::kA},
               {SDL_SCANCODE_Z, dik::kZ},
               {SDL_SCANCODE_Q, dik::kQ},
               {SDL_SCANCODE_1, dik::k1},
               {SDL_SCANCODE_0, dik::k0},
               {SDL_SCANCODE_RETURN, dik::kReturn},
               {SDL_SCANCODE_KP_ENTER, dik::kNumpadEnter},
               {SDL_SCANCODE_ESCAPE, dik::kEscape},
               {SDL_SCANCODE_F10, dik::kF10},
               {SDL_SCANCODE_F12, dik::kF12},
               {SDL_SCANCODE_LALT, dik::kLMenu},
               {SDL_SCANCODE_RALT, dik::kRMenu},
               {SDL_SCANCODE_RCTRL, dik::kRControl},
               {SDL_SCANCODE_UP, dik::kUp},
               {SDL_SCANCODE_DELETE, dik::kDelete},
               {SDL_SCANCODE_KP_7, dik::kNumpad7},
               {SDL_SCANCODE_UNKNOWN, 0},
               {-5, 0},
               {SDL_NUM_SCANCODES, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(platform::sdl::scancode_to_dik(c.scancode), c.code) << c.scancode;
}

// An icon file of one bitmap entry, built field by field.
std::vector<uint8_t> MakeIco(int bits, bool with_mask, uint32_t alpha) {
  const int w = 2, h = 2;
  std::vector<uint8_t> image;
  auto put32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  auto put16 = [](std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
  };
  put32(image, 40);     // header size
  put32(image, w);      // width
  put32(image, h * 2);  // height of colour and mask together
  put16(image, 1);      // planes
  put16(image, static_cast<uint16_t>(bits));
  for (int i = 0; i < 6; ++i) put32(image, 0);  // no compression, sizes and palette unused
  const int stride = ((w * bits + 31) / 32) * 4;
  for (int y = 0; y < h; ++y) {  // bottom row first: blue below, red on top
    std::vector<uint8_t> row;
    for (int x = 0; x < w; ++x) {
      const uint8_t b = y == 0 ? 255 : 0, r = y == 0 ? 0 : 255;
      row.insert(row.end(), {b, 0, r});
      if (bits == 32) row.push_back(static_cast<uint8_t>(alpha));
    }
    row.resize(static_cast<size_t>(stride), 0);
    image.insert(image.end(), row.begin(), row.end());
  }
  if (with_mask) {
    put32(image, 0x00000000u);  // bottom row opaque
    put32(image, 0x00000040u);  // top row: the right pixel transparent
  }
  std::vector<uint8_t> file;
  put16(file, 0);
  put16(file, 1);  // icon
  put16(file, 1);  // one entry
  file.insert(file.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(h), 0, 0});
  put16(file, 1);
  put16(file, static_cast<uint16_t>(bits));
  put32(file, static_cast<uint32_t>(image.size()));
  put32(file, 22);  // the image follows the one directory entry
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

TEST(IcoFile, DecodesBitmapEntries) {
  std::optional<sdl::IconImage> icon = sdl::decode_ico(MakeIco(32, true, 200));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 2);
  EXPECT_EQ(icon->height, 2);
  // Top-left is red (the bottom-up rows turned over), with its own alpha.
  EXPECT_EQ(icon->rgba[0], 255);
  EXPECT_EQ(icon->rgba[2], 0);
  EXPECT_EQ(icon->rgba[3], 200);
  EXPECT_EQ(icon->rgba[8 + 2], 255);  // bottom-left is blue
  // 24-bit colour takes its transparency from the mask.
  icon = sdl::decode_ico(MakeIco(24, true, 0));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->rgba[3], 255);
  EXPECT_EQ(icon->rgba[4 + 3], 0);
}

TEST(IcoFile, DamagedFilesGiveNothing) {
  const std::vector<uint8_t> good = MakeIco(32, true, 255);
  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
    size_t truncate;
  } cases[] = {
      {"not an icon", 2, 2, 0},
      {"no entries", 4, 0, 0},
      {"entry past the end", 18, 0xFF, 0},
      {"header bigger than the entry", 22, 0xF0, 0},
      {"odd height", 22 + 8, 3, 0},
      {"huge width", 22 + 5, 0x40, 0},
      {"8-bit colour", 22 + 14, 8, 0},
      {"truncated", 0, 0, 30},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    if (c.truncate) {
      bad.resize(c.truncate);
    } else {
      bad[c.at] = c.value;
    }
    EXPECT_FALSE(sdl::decode_ico(bad)) << c.name;
  }
  EXPECT_FALSE(sdl::decode_ico({}));
}

}  // namespace
