#pragma once
// The headless render device: a texture is a block of memory that receives an
// exact copy of every update, and counts them, so tests can check both what a
// layer uploaded and how often.
#include <cstdint>
#include <vector>

#include "platform/render_device.h"

namespace platform::headless {

class HeadlessTexture final : public Texture {
 public:
  HeadlessTexture(int width, int height);
  int width() const override { return m_width; }
  int height() const override { return m_height; }
  bool update(const uint8_t* pixels, int pitch) override;

  // Rows top-down, width() x 4 bytes each, with no padding.
  const std::vector<uint8_t>& pixels() const { return m_pixels; }
  uint32_t upload_count() const { return m_upload_count; }

 private:
  int m_width;
  int m_height;
  std::vector<uint8_t> m_pixels;
  uint32_t m_upload_count = 0;
};

class HeadlessRenderDevice final : public RenderDevice {
 public:
  // The maximum side defaults to what current desktop GPUs offer.
  explicit HeadlessRenderDevice(int max_texture_size = 16384);
  int max_texture_size() const override { return m_max_texture_size; }
  std::unique_ptr<Texture> create_texture(int width, int height) override;

  // The number of textures created so far.
  uint32_t created_count() const { return m_created_count; }

 private:
  int m_max_texture_size;
  uint32_t m_created_count = 0;
};

}  // namespace platform::headless
