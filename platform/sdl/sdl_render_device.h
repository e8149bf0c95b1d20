#pragma once
// The render device over an SDL_Renderer: the one translation of the sprite
// batch that both backends use (a window's renderer, or the headless software
// renderer on a memory surface), so headless pictures are the window's pictures.
//
// Textures are streaming SDL textures with linear scaling. The batch keeps its
// queue between frames, so a frame allocates nothing once the queue has grown.
//
// Main thread only, except Texture::update under the global render lock.
#include <memory>
#include <string>
#include <vector>

#include "platform/render_device.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace platform::sdl {

class SdlTexture final : public Texture {
 public:
  // Takes ownership of `texture`.
  SdlTexture(SDL_Texture* texture, int width, int height);
  ~SdlTexture() override;
  int width() const override { return m_width; }
  int height() const override { return m_height; }
  bool update(const uint8_t* pixels, int pitch) override;

  SDL_Texture* sdl_texture() const { return m_texture; }
  // Rows top-down, width() x 4 bytes each, with no padding (a copy of the content).
  std::vector<uint8_t> pixels() const;
  // The number of successful updates so far.
  uint32_t upload_count() const { return m_upload_count; }

 private:
  SDL_Texture* m_texture;
  int m_width;
  int m_height;
  uint32_t m_upload_count = 0;
};

class SdlRenderDevice : public RenderDevice {
 public:
  // Takes ownership of `renderer`. `max_texture_size` 0: what the renderer
  // reports (16384 when it reports 0).
  explicit SdlRenderDevice(SDL_Renderer* renderer, int max_texture_size = 0);
  ~SdlRenderDevice() override;
  SdlRenderDevice(const SdlRenderDevice&) = delete;
  SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

  int max_texture_size() const override { return m_max_texture_size; }
  std::unique_ptr<Texture> create_texture(int width, int height) override;
  int output_width() const override;
  int output_height() const override;
  bool resize_output(int width, int height) override;
  bool begin_offscreen(int width, int height) override;
  void end_offscreen() override;
  void set_view(const ViewTransform& view) override;
  void clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
  void begin_batch() override;
  void draw(const SpriteDraw& sprite) override;
  void end_batch() override;
  bool present() override;
  bool read_back(std::vector<uint8_t>& pixels, int& width, int& height) override;

  SDL_Renderer* renderer() const { return m_renderer; }
  // The number of textures created so far.
  uint32_t created_count() const { return m_created_count; }

 protected:
  // A target texture that stands for the back buffer (the headless device's,
  // whose size it chooses); null: the renderer's own output. Not owned.
  void set_back_target(SDL_Texture* texture);

 private:
  void apply_view();
  void draw_now(const SpriteDraw& sprite);

  SDL_Renderer* m_renderer;
  SDL_Texture* m_back = nullptr;
  int m_max_texture_size;
  SDL_Texture* m_offscreen = nullptr;
  int m_offscreen_width = 0;
  int m_offscreen_height = 0;
  bool m_offscreen_active = false;
  ViewTransform m_view;
  bool m_view_set = false;
  std::vector<SpriteDraw> m_queue;
  uint32_t m_created_count = 0;
};

// Makes the device on the SDL window host's window: an accelerated renderer
// where the machine has one, else SDL's software renderer; never vsync.
class SdlRenderDeviceFactory final : public RenderDeviceFactory {
 public:
  std::unique_ptr<RenderDevice> create(WindowHost& window, int width, int height,
                                       std::string* error) override;
};

}  // namespace platform::sdl
