// The window's render device on a virtual X display, SDL's software renderer
// forced: the same drawing reads back exactly as the headless device's does,
// scaled, rotated and translucent sprites included.
//
// SDL's X11 framebuffer for the software renderer keeps buffers inside the X
// libraries that SDL unloads at its end, where the leak checker can no longer
// name them; this test runs without leak detection for that reason (the
// devices themselves are checked for leaks by the headless tests).
#include "platform/sdl/sdl_render_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_render_device.h"
#include "platform/sdl/sdl_window_host.h"
#include "tests/support/virtual_display.h"

extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

using namespace platform;

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// A small scene: an opaque texture scaled up, a translucent one turned, and a
// row of partial alphas added at the end.
std::vector<uint8_t> DrawScene(RenderDevice& device) {
  std::vector<uint8_t> pixels(16 * 16 * 4);
  for (int i = 0; i < 16 * 16; ++i) {
    pixels[i * 4 + 0] = static_cast<uint8_t>(i * 7);
    pixels[i * 4 + 1] = static_cast<uint8_t>(i * 3);
    pixels[i * 4 + 2] = static_cast<uint8_t>(255 - i);
    pixels[i * 4 + 3] = static_cast<uint8_t>(i % 3 == 0 ? 255 : i);
  }
  std::unique_ptr<Texture> texture = device.create_texture(16, 16);
  EXPECT_NE(texture, nullptr);
  if (!texture) return {};
  EXPECT_TRUE(texture->update(pixels.data(), 16 * 4));
  ViewTransform view;
  view.width = 64;
  view.height = 48;
  device.set_view(view);
  device.clear(0, 0, 0, 255);
  device.begin_batch();
  SpriteDraw a;
  a.texture = texture.get();
  a.src_right = 16;
  a.src_bottom = 16;
  a.x = 2;
  a.y = 2;
  a.scale_x = 2;
  a.scale_y = 1.5f;
  a.blend = SpriteBlend::kOpaque;
  a.depth = 0.1f;
  SpriteDraw b = a;
  b.x = 40;
  b.y = 24;
  b.origin_x = 8;
  b.origin_y = 8;
  b.scale_x = b.scale_y = 1;
  b.rotation = 0.5f;
  b.alpha = 0.6f;
  b.blend = SpriteBlend::kStraight;
  b.depth = 0.3f;
  SpriteDraw c = a;
  c.x = 0;
  c.y = 40;
  c.scale_x = c.scale_y = 1;
  c.src_bottom = 4;
  c.blend = SpriteBlend::kAdditive;
  c.depth = 0.2f;
  device.draw(b);
  device.draw(a);
  device.draw(c);
  device.end_batch();
  std::vector<uint8_t> out;
  int w = 0, h = 0;
  EXPECT_TRUE(device.read_back(out, w, h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  return out;
}

TEST(SdlRenderDevice, SoftwareRendererOnTheWindowReadsBackAsHeadless) {
  test_support::VirtualDisplay server;
  if (!server.start()) {
    if (InCi()) FAIL() << "no X server could be started (Xvfb missing?)";
    GTEST_SKIP() << "no X server could be started (Xvfb missing?)";
  }
  ::setenv("DISPLAY", server.display().c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  ::setenv("SDL_RENDER_DRIVER", "software", 1);
  std::string error;
  std::unique_ptr<sdl::SdlWindowHost> host = sdl::SdlWindowHost::open(&error);
  ASSERT_NE(host, nullptr) << error;
  ASSERT_TRUE(host->create({"render", 64, 48, ""}));
  host->show();
  sdl::SdlRenderDeviceFactory factory;
  std::unique_ptr<RenderDevice> window_device = factory.create(*host, 64, 48, &error);
  ASSERT_NE(window_device, nullptr) << error;
  EXPECT_GE(window_device->max_texture_size(), 1);

  headless::HeadlessRenderDevice headless_device(16384, 64, 48);
  const std::vector<uint8_t> expected = DrawScene(headless_device);
  const std::vector<uint8_t> seen = DrawScene(*window_device);
  ASSERT_EQ(seen.size(), expected.size());
  // The window's surface has no alpha channel (a 24-bit visual), so only the
  // colours are compared; the engine never reads the back buffer's alpha.
  size_t differing = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (i % 4 != 3) differing += seen[i] != expected[i];
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_TRUE(window_device->present());
  window_device.reset();  // before the window: the renderer belongs to it
  host->destroy();
}

}  // namespace
