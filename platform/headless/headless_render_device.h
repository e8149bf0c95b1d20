#pragma once
// The headless render device: SDL's software renderer on a memory surface of the
// window's size, without SDL's video subsystem. It runs the same batch
// translation as the window's renderer (platform/sdl/sdl_render_device.h), so
// a headless frame is the picture a player sees, exactly and the same every run.
// Textures count their uploads, so tests can check how often a layer uploaded.
#include <memory>
#include <string>

#include "platform/render_device.h"
#include "platform/sdl/sdl_render_device.h"

namespace platform::headless {

using HeadlessTexture = platform::sdl::SdlTexture;

class HeadlessRenderDevice final : public platform::sdl::SdlRenderDevice {
 public:
  // The maximum side defaults to what current desktop GPUs offer; the back
  // buffer is width x height (at least 1 x 1), opaque black at first.
  explicit HeadlessRenderDevice(int max_texture_size = 16384, int width = 1, int height = 1);
  ~HeadlessRenderDevice() override;

  int output_width() const override { return m_width; }
  int output_height() const override { return m_height; }
  // A new surface of the size (opaque black); false and the old one kept when
  // it cannot be made.
  bool resize_output(int width, int height) override;
  // A surface has nothing to show; presenting counts.
  bool present() override;
  uint32_t present_count() const { return m_present_count; }

 private:
  struct Surface;
  std::unique_ptr<Surface> m_surface;
  int m_width = 0;
  int m_height = 0;
  uint32_t m_present_count = 0;
};

// Makes a headless device whose back buffer is the window's client size.
class HeadlessRenderDeviceFactory final : public RenderDeviceFactory {
 public:
  std::unique_ptr<RenderDevice> create(WindowHost& window, int width, int height,
                                       std::string* error) override;
};

}  // namespace platform::headless
