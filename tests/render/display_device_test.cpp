// The display device: where the logical screen lands (the fit table and the
// viewport as pure functions), the nearest monitor, the error texts, creation
// from the settings, and the window/full-screen switches on a fake window.
#include "render/display_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/base/exceptions.h"
#include "platform/headless/fake_window.h"
#include "platform/headless/headless_render_device.h"

namespace render {
namespace {

using platform::Monitor;
using platform::Rect;
using platform::Size;
using platform::headless::FakeWindow;
using platform::headless::HeadlessRenderDevice;

TEST(DisplayViewport, FitTableAndViewports) {
  struct Case {
    const char* name;
    int display_mode;
    int fit;
    Size logical, output, area;
    Viewport expected;
  };
  const Size l{1280, 720};
  const Case cases[] = {
      {"fit keeps the aspect", 2, 0, l, {}, {1920, 1200}, {0, 60, 1920, 1080, 0.6667f, 0.6667f}},
      {"stretch", 2, 1, l, {}, {1920, 1200}, {0, 0, 1920, 1200, 0.6667f, 0.6f}},
      // 2133 is wider than the area: the origin goes negative, halved toward zero.
      {"fit the height", 2, 2, l, {}, {1920, 1200}, {-106, 0, 2133, 1200, 0.6001f, 0.6f}},
      {"unscaled", 2, 3, l, {}, {1920, 1200}, {320, 240, 1280, 720, 1.0f, 1.0f}},
      {"an unknown fit is unscaled", 2, 9, l, {}, {1920, 1200}, {320, 240, 1280, 720, 1.0f, 1.0f}},
      {"the logical size meeting an edge", 2, 0, l, {}, {1280, 1024}, {0, 152, 1280, 720, 1, 1}},
      // The width matches but the height does not fit: the aspect fit, not L.
      {"one matching side that does not fit",
       2,
       0,
       l,
       {},
       {1280, 600},
       {107, 0, 1066, 600, 1.2008f, 1.2f}},
      {"window mode is the whole output", 0, 0, l, {1600, 900}, {}, {0, 0, 1600, 900, 0.8f, 0.8f}},
      {"window mode at the logical size", 0, 0, l, {1280, 720}, {}, {0, 0, 1280, 720, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Size fitted = ComputeFittedSize(c.logical, c.area, c.fit);
    const Viewport v = ComputeViewport(c.display_mode, c.logical, c.output, c.area, fitted, {});
    EXPECT_EQ(v.x, c.expected.x);
    EXPECT_EQ(v.y, c.expected.y);
    EXPECT_EQ(v.width, c.expected.width);
    EXPECT_EQ(v.height, c.expected.height);
    EXPECT_NEAR(v.scale_x, c.expected.scale_x, 1e-4);
    EXPECT_NEAR(v.scale_y, c.expected.scale_y, 1e-4);
  }
  // Another display mode keeps the last size and scales to the area.
  const Viewport previous{5, 5, 800, 600, 1, 1};
  const Viewport v = ComputeViewport(1, l, {}, {2560, 1440}, {}, previous);
  EXPECT_EQ(v, (Viewport{0, 0, 800, 600, 0.5f, 0.5f}));
}

TEST(DisplayViewport, NearestMonitorFirstOnATie) {
  const std::vector<Monitor> monitors = {{Rect{0, 0, 1000, 1000}, 32},
                                         {Rect{1000, 0, 2000, 1000}, 32},
                                         {Rect{3000, 0, 4000, 1000}, 32}};
  // Centred on the seam between the first two: equally near, the first wins.
  EXPECT_EQ(GetModeRect(monitors, Rect{900, 400, 1100, 600}), 0);
  EXPECT_EQ(GetModeRect(monitors, Rect{1500, 400, 1700, 600}), 1);
  EXPECT_EQ(GetModeRect(monitors, Rect{5000, 0, 5100, 100}), 2);
  EXPECT_EQ(GetModeRect({}, Rect{0, 0, 10, 10}), -1);
}

TEST(DisplayErrors, TextsForKnownAndUnknownCodes) {
  EXPECT_EQ(Direct3DErrorText(0x12345678).str(), "\nDirectX Error\n");
  EXPECT_EQ(Direct3DErrorText(kResultNoRenderer).str(),
            "\nDirectX Error\nThe requested functionality is not supported by the device or the "
            "driver.");
  EXPECT_EQ(Direct3DErrorText(kResultNoMemory).str(),
            "\nDirectX Error\nDirect3D could not allocate sufficient memory to complete the call.");
  EXPECT_EQ(Direct3DErrorText(static_cast<int32_t>(0x887A0024u)).str(),
            "\nDirectX Error\nReserved");
}

// A render device that fails to make a back buffer on request and reports what
// the display device held while it was asked.
class SpyDevice final : public platform::sdl::SdlRenderDevice {
 public:
  explicit SpyDevice(HeadlessRenderDevice* inner) : SdlRenderDevice(nullptr), m_inner(inner) {}
  int max_texture_size() const override { return m_inner->max_texture_size(); }
  std::unique_ptr<platform::Texture> create_texture(int w, int h) override {
    return m_inner->create_texture(w, h);
  }
  int output_width() const override { return m_inner->output_width(); }
  int output_height() const override { return m_inner->output_height(); }
  bool resize_output(int w, int h) override {
    ++resizes;
    if (observe) observe();
    if (fail_resize) return false;
    return m_inner->resize_output(w, h);
  }
  void set_view(const platform::ViewTransform& v) override { m_inner->set_view(v); }
  void clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override { m_inner->clear(r, g, b, a); }
  void begin_batch() override { m_inner->begin_batch(); }
  void draw(const platform::SpriteDraw& s) override { m_inner->draw(s); }
  void end_batch() override { m_inner->end_batch(); }
  bool present() override { return m_inner->present(); }

  std::function<void()> observe;
  bool fail_resize = false;
  int resizes = 0;

 private:
  HeadlessRenderDevice* m_inner;
};

class DisplaySwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    window.create({"t", 640, 360, ""});
    window.set_monitors(
        {Monitor{Rect{0, 0, 1920, 1200}, 32}, Monitor{Rect{1920, 0, 3840, 1080}, 32}});
    DisplayEnvironment env;
    env.window = &window;
    env.render_lock = &render_lock;
    env.lock_task_list = [this](bool lock) { task_depth += lock ? 1 : -1; };
    display.SetEnvironment(env);
    auto spy_device = std::make_unique<SpyDevice>(&inner);
    spy = spy_device.get();
    display.Create({{1280, 720}, {640, 360}, 0}, std::move(spy_device));
  }

  // Whether another thread can take the render lock now.
  bool RenderLockFree() {
    bool free = false;
    std::thread([&] {
      free = render_lock.try_lock();
      if (free) render_lock.unlock();
    }).join();
    return free;
  }

  FakeWindow window;
  std::recursive_mutex render_lock;
  int task_depth = 0;
  HeadlessRenderDevice inner{16384, 640, 360};
  SpyDevice* spy = nullptr;
  CDisplayDevice display;
};

TEST_F(DisplaySwitch, LocksHeldAndReadyBitClearWhileSwitching) {
  int seen = 0;
  spy->observe = [&] {
    ++seen;
    EXPECT_EQ(task_depth, 1);
    EXPECT_FALSE(RenderLockFree());
    EXPECT_FALSE(display.IsReadyToDraw());
  };
  EXPECT_EQ(display.SetFullScreen(), 0);
  EXPECT_EQ(display.GetDisplayMode(), CDisplayDevice::kModeFullScreen);
  EXPECT_TRUE(window.is_fullscreen());
  // The nearest monitor of the window at (0, 0): the first, 1920x1200.
  EXPECT_EQ(display.GetDisplayArea(), (Rect{0, 0, 1920, 1200}));
  EXPECT_EQ(display.GetViewport(), (Viewport{0, 60, 1920, 1080, 1280.0f / 1920, 720.0f / 1080}));
  EXPECT_EQ(inner.output_width(), 1920);
  EXPECT_EQ(display.GetPlacement().origin_y, 60);

  EXPECT_EQ(display.ApplyScreenMode(), 0);
  display.ApplyScreenMode(3);
  EXPECT_EQ(display.GetViewport().x, 320);

  EXPECT_EQ(display.SetFullScreen(), 0);
  EXPECT_EQ(display.GetDisplayMode(), CDisplayDevice::kModeWindow);
  EXPECT_FALSE(window.is_fullscreen());
  EXPECT_EQ(display.GetViewport(), (Viewport{0, 0, 640, 360, 2.0f, 2.0f}));
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(task_depth, 0);
  EXPECT_TRUE(RenderLockFree());
  EXPECT_TRUE(display.IsReadyToDraw());
  // In a window the fit mode waits for the next full screen.
  EXPECT_EQ(display.ApplyScreenMode(), 0);
  EXPECT_EQ(spy->resizes, 4);
}

TEST_F(DisplaySwitch, AFailedResizeReportsKeepsTheOldStateAndIsReadyAgain) {
  spy->fail_resize = true;
  const Viewport before = display.GetViewport();
  EXPECT_EQ(display.SetFullScreen(), kResultNoMemory);
  EXPECT_EQ(display.GetDisplayMode(), CDisplayDevice::kModeWindow);
  EXPECT_FALSE(window.is_fullscreen());
  EXPECT_EQ(display.GetViewport(), before);
  EXPECT_EQ(inner.output_width(), 640);
  EXPECT_TRUE(display.IsReadyToDraw());
  EXPECT_EQ(task_depth, 0);
  EXPECT_TRUE(RenderLockFree());
  EXPECT_EQ(display.UpdateBackBuffer(), kResultNoMemory);
  EXPECT_TRUE(display.IsReadyToDraw());

  // A window that refuses full screen fails the switch before any resize.
  spy->fail_resize = false;
  window.fail_fullscreen(true);
  const int resizes = spy->resizes;
  EXPECT_EQ(display.SetFullScreen(), kResultFail);
  EXPECT_EQ(spy->resizes, resizes);
  EXPECT_EQ(display.GetDisplayMode(), CDisplayDevice::kModeWindow);
}

TEST_F(DisplaySwitch, ACaptureThatCannotBeReadLeavesTheTargetAlone) {
  // The spy has no off-screen picture to give (its own renderer is null).
  CDIB target;
  target.Create(4, 4, 0);
  target.FillColor(0, 0, 4, 4, 0x12345678u, 1);
  EXPECT_NE(display.CaptureTo(-1, &target), 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const uint8_t* p = target.GetPixelPtr(x, y);
      EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24, 0x12345678u);
    }
  }
  EXPECT_NE(display.CaptureTo(-1, nullptr), 0);
}

TEST_F(DisplaySwitch, ResizedWindowGetsItsBackBufferAndViewport) {
  window.set_client_rect(Rect{0, 0, 1600, 900});
  EXPECT_EQ(display.UpdateBackBuffer(), 0);
  EXPECT_EQ(inner.output_width(), 1600);
  EXPECT_EQ(display.GetViewport(), (Viewport{0, 0, 1600, 900, 0.8f, 0.8f}));
}

TEST(DisplayCreate, SettingsAndMonitors) {
  FakeWindow window;
  window.create({"t", 0, 0, ""});
  window.set_monitors({});  // the system gives no monitor list
  platform::headless::HeadlessRenderDeviceFactory factory;
  DisplayEnvironment env;
  env.window = &window;
  env.factory = &factory;
  CDisplayDevice display(env);
  // A screen without a size stops start-up with a clear message.
  EXPECT_THROW(display.Create({{0, 720}, {640, 480}, 0}), tagDirect3DException);
  EXPECT_FALSE(display.IsDeviceCreated());

  // "Screen" "Window" 0 takes the logical size; the desktop stands in for the
  // missing monitor list.
  EXPECT_EQ(display.Create({{320, 200}, {0, 0}, 0}), 1);
  EXPECT_TRUE(display.IsDeviceCreated());
  EXPECT_EQ(display.GetViewport(), (Viewport{0, 0, 320, 200, 1, 1}));
  ASSERT_EQ(display.GetMonitors().size(), 1u);
  ASSERT_NE(display.GetRootSprite(), nullptr);
  EXPECT_EQ(display.GetRootSprite()->GetPriority(), 0);
  EXPECT_TRUE(display.GetDrawList().Contains(display.GetRootSprite()));
  EXPECT_EQ(GetDisplayDevice(), &display);
  display.Shutdown();
  EXPECT_FALSE(display.IsDeviceCreated());
}

TEST(DisplayCreate, NoRendererIsTheNotSupportedError) {
  class NoRenderer final : public platform::RenderDeviceFactory {
   public:
    std::unique_ptr<platform::RenderDevice> create(platform::WindowHost&, int, int,
                                                   std::string* error) override {
      *error = "no driver";
      return nullptr;
    }
  } factory;
  FakeWindow window;
  window.create({"t", 64, 64, ""});
  DisplayEnvironment env;
  env.window = &window;
  env.factory = &factory;
  CDisplayDevice display(env);
  try {
    display.Create({{64, 64}, {64, 64}, 0});
    FAIL() << "no exception";
  } catch (const tagDirect3DException& e) {
    EXPECT_EQ(e.GetResult(), kResultNoRenderer);
    EXPECT_EQ(e.GetText().str(), Direct3DErrorText(kResultNoRenderer).str());
  }
}

}  // namespace
}  // namespace render
