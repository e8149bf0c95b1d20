#pragma once
// Pixel memory of the layers: zero-filled and aligned to a cache line, so whole
// rows of the usual widths start on one and the vector kernels' stores do not
// straddle lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace render {

inline constexpr std::align_val_t kPixelAlignment{64};

struct PixelBufferDeleter {
  void operator()(uint8_t* p) const { ::operator delete[](p, kPixelAlignment); }
};

using PixelBuffer = std::unique_ptr<uint8_t[], PixelBufferDeleter>;

// Throws std::bad_alloc when the memory cannot be had.
inline PixelBuffer AllocatePixels(size_t bytes) {
  auto* p = static_cast<uint8_t*>(::operator new[](bytes, kPixelAlignment));
  std::memset(p, 0, bytes);
  return PixelBuffer(p);
}

}  // namespace render
