/*
 * Keeps a layer's pixels as a packed four-byte-per-pixel memory copy and mirrors them into a
 * device texture by one of two routes. With a non-zero creation parameter Unlock pushes the whole
 * copy; otherwise Upload does, while the uploaded flag is clear. Before Create there is no
 * texture, so both routes do nothing and return 0.
 */
#include "render/texture_layer.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace render {

namespace {

// The side limit of a layer that has no device to ask.
constexpr int kMaxSideWithoutDevice = 16384;

}  // namespace

CTextureLayer::CTextureLayer(platform::RenderDevice* device) : m_device(device) {}

CTextureLayer::~CTextureLayer() = default;

void CTextureLayer::Create(int width, int height, int render_target) {
  Destroy();
  // A device limit of 0 or less is raised to 1, which keeps the clamp ranges below valid.
  const int max_side =
      m_device != nullptr ? std::max(m_device->max_texture_size(), 1) : kMaxSideWithoutDevice;
  ILayer::Create(width, height, render_target);
  const int tw = std::clamp(width, 0, max_side);
  const int th = std::clamp(height, 0, max_side);
  // Widened before multiplying: 32768 x 32768 x 4 is 2^32, which would wrap to 0 in 32 bits.
  const uint64_t bytes = static_cast<uint64_t>(tw) * static_cast<uint64_t>(th) * 4u;
  // The first test keeps the int result of GetStride from overflowing; a throw here leaves the
  // layer without pixels and with both sizes 0.
  if (tw > INT32_MAX / 4 || bytes > static_cast<uint64_t>(PTRDIFF_MAX)) throw std::bad_alloc();
  m_texture_width = tw;
  m_texture_height = th;
  if (bytes == 0) return;
  m_copy = AllocatePixels(static_cast<size_t>(bytes));
  if (m_device != nullptr) m_texture = m_device->create_texture(tw, th);
}

void CTextureLayer::Destroy() {
  // The texture goes with the memory copy, so nothing later uploads from freed memory.
  m_texture.reset();
  m_copy.reset();
  m_texture_width = 0;
  m_texture_height = 0;
}

int CTextureLayer::GetLayerKind() const { return 2; }

// No bounds check. In a layer 100 wide, x 3 and y 2 give 2 * 400 + 12 = 812.
ptrdiff_t CTextureLayer::GetPixelOffset(int x, int y) const {
  return static_cast<ptrdiff_t>(y) * GetStride() + static_cast<ptrdiff_t>(x) * 4;
}

ptrdiff_t CTextureLayer::GetRowStep() const { return GetStride(); }

uint8_t* CTextureLayer::GetBits() { return m_copy.get(); }

int CTextureLayer::GetWidth() const { return m_texture_width; }

int CTextureLayer::GetHeight() const { return m_texture_height; }

int CTextureLayer::GetStride() const { return m_texture_width * 4; }

int CTextureLayer::Unlock() {
  if (IsRenderTarget() != 0 && m_texture != nullptr && m_copy != nullptr) {
    m_texture->update(m_copy.get(), GetStride());
  }
  return 0;
}

int CTextureLayer::IsRenderTarget() const { return GetCreateParam(); }

int CTextureLayer::CreateRenderTargetView() { return kNotSupported; }

int CTextureLayer::CreateTargetBitmap() { return kNotSupported; }

// Without a target bitmap there is no draw target to set.
int CTextureLayer::SetAsDrawTarget() { return CreateTargetBitmap(); }

int CTextureLayer::Upload() {
  if (IsRenderTarget() != 0 || GetUploadedFlag() != 0) return 0;
  if (m_texture == nullptr || m_copy == nullptr) return 0;
  if (!m_texture->update(m_copy.get(), GetStride())) return kUploadFailed;
  SetUploadedFlag(1);
  return 0;
}

platform::Texture* CTextureLayer::GetTexture() const { return m_texture.get(); }

}  // namespace render
