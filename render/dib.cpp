#include "render/dib.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace render {

CDIB::CDIB() = default;

CDIB::~CDIB() = default;

void CDIB::Create(int width, int height, int param) {
  // A second Create replaces the earlier pixels instead of leaking them.
  Destroy();
  width = std::max(width, 0);
  height = std::max(height, 0);
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
  // Row strides and offsets are computed in ptrdiff_t and the stride in int.
  if (width > INT32_MAX / 4 || bytes > static_cast<uint64_t>(PTRDIFF_MAX)) throw std::bad_alloc();
  ILayer::Create(width, height, param);
  if (bytes != 0) m_bits = AllocatePixels(static_cast<size_t>(bytes));
}

void CDIB::Destroy() { m_bits.reset(); }

int CDIB::GetLayerKind() const { return 0; }

ptrdiff_t CDIB::GetPixelOffset(int x, int y) const {
  const ptrdiff_t stride = GetStride();
  return static_cast<ptrdiff_t>(GetHeight() - 1 - static_cast<ptrdiff_t>(y)) * stride +
         static_cast<ptrdiff_t>(x) * 4;
}

ptrdiff_t CDIB::GetRowStep() const { return -static_cast<ptrdiff_t>(GetStride()); }

uint8_t* CDIB::GetBits() { return m_bits.get(); }

int CDIBDC::GetLayerKind() const { return 1; }

ILayer* CDIBDC::GetDC() { return this; }

}  // namespace render
