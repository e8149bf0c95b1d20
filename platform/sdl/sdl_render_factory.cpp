// The render device on the SDL window (kept apart from the device itself, which
// the headless backend shares without the window host).
#include <SDL.h>

#include "platform/sdl/sdl_render_device.h"
#include "platform/sdl/sdl_window_host.h"

namespace platform::sdl {

std::unique_ptr<RenderDevice> SdlRenderDeviceFactory::create(WindowHost& window, int, int,
                                                             std::string* error) {
  auto* host = dynamic_cast<SdlWindowHost*>(&window);
  SDL_Window* sdl_window = host != nullptr ? host->sdl_window() : nullptr;
  if (sdl_window == nullptr) {
    if (error) *error = "the window does not exist";
    return nullptr;
  }
  // No vsync: the frame loop paces itself.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_Renderer* renderer = SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SdlRenderDevice>(renderer);
}

}  // namespace platform::sdl
