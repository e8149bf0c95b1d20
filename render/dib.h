#pragma once
// The memory layers. Both keep their rows bottom-up (the bottom row of the picture
// first in memory), because capture and thumbnail files write GetBits() as it stands.
#include <memory>

#include "render/layer.h"
#include "render/pixel_buffer.h"

namespace render {

// Kind 0: a zero-filled block of width x height pixels in ordinary memory.
class CDIB : public ILayer {
 public:
  CDIB();
  ~CDIB() override;

  // Allocates zero-filled pixels, freeing any earlier ones first. A negative size
  // gives an empty layer; a size whose bytes cannot be addressed throws
  // std::bad_alloc, as any failed allocation does.
  void Create(int width, int height, int param) override;
  void Destroy() override;
  int GetLayerKind() const override;
  ptrdiff_t GetPixelOffset(int x, int y) const override;
  ptrdiff_t GetRowStep() const override;
  uint8_t* GetBits() override;

 private:
  PixelBuffer m_bits;
};

// Kind 1: a memory layer that offers a canvas (GetDC), the surface glyph drawing and
// stretch copies accept. Screen captures, the movie renderer and area maps use it;
// the draw pass and the capture module tell it apart by its kind.
class CDIBDC final : public CDIB {
 public:
  int GetLayerKind() const override;
  ILayer* GetDC() override;
};

}  // namespace render
