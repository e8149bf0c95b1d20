#include "platform/headless/headless_render_device.h"

#include <SDL.h>

#include <algorithm>

#include "platform/window_host.h"

namespace platform::headless {

// The back buffer is a target texture, so resizing it keeps the renderer (and
// every texture made on it).
struct HeadlessRenderDevice::Surface {
  SDL_Texture* back = nullptr;
  ~Surface() {
    if (back != nullptr) SDL_DestroyTexture(back);
  }
};

namespace {

// The software renderer needs a surface of its own, which it never draws on
// once a target is set: one 1 x 1 surface serves every device for the life of
// the process.
SDL_Renderer* MakeRenderer() {
  static SDL_Surface* const surface =
      SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  return surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
}

}  // namespace

HeadlessRenderDevice::HeadlessRenderDevice(int max_texture_size, int width, int height)
    : SdlRenderDevice(MakeRenderer(), std::max(max_texture_size, 1)), m_surface(new Surface) {
  if (renderer() != nullptr) resize_output(width, height);
}

HeadlessRenderDevice::~HeadlessRenderDevice() = default;

bool HeadlessRenderDevice::resize_output(int width, int height) {
  if (renderer() == nullptr) return false;
  width = std::max(width, 1);
  height = std::max(height, 1);
  SDL_Texture* back = SDL_CreateTexture(renderer(), SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, width, height);
  if (back == nullptr) return false;
  set_back_target(back);
  if (m_surface->back != nullptr) SDL_DestroyTexture(m_surface->back);
  m_surface->back = back;
  m_width = width;
  m_height = height;
  clear(0, 0, 0, 255);
  return true;
}

bool HeadlessRenderDevice::present() {
  // Nothing to show, but every queued draw must have reached the back buffer.
  SDL_RenderFlush(renderer());
  ++m_present_count;
  return true;
}

std::unique_ptr<RenderDevice> HeadlessRenderDeviceFactory::create(WindowHost& window, int width,
                                                                  int height, std::string* error) {
  const Size client = window.client_size();
  auto device = std::make_unique<HeadlessRenderDevice>(
      16384, client.width > 0 ? client.width : width, client.height > 0 ? client.height : height);
  if (device->output_width() < 1) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  return device;
}

}  // namespace platform::headless
