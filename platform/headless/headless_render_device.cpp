#include "platform/headless/headless_render_device.h"

#include <algorithm>
#include <cstring>

namespace platform::headless {

HeadlessTexture::HeadlessTexture(int width, int height)
    : m_width(width),
      m_height(height),
      m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0) {}

bool HeadlessTexture::update(const uint8_t* pixels, int pitch) {
  if (pixels == nullptr) return false;
  const size_t row_bytes = static_cast<size_t>(m_width) * 4u;
  for (int y = 0; y < m_height; ++y) {
    std::memcpy(m_pixels.data() + static_cast<size_t>(y) * row_bytes,
                pixels + static_cast<ptrdiff_t>(y) * pitch, row_bytes);
  }
  ++m_upload_count;
  return true;
}

HeadlessRenderDevice::HeadlessRenderDevice(int max_texture_size)
    : m_max_texture_size(std::max(max_texture_size, 1)) {}

std::unique_ptr<Texture> HeadlessRenderDevice::create_texture(int width, int height) {
  if (width < 1 || height < 1 || width > m_max_texture_size || height > m_max_texture_size) {
    return nullptr;
  }
  ++m_created_count;
  return std::make_unique<HeadlessTexture>(width, height);
}

}  // namespace platform::headless
