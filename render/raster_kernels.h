#pragma once
// Row kernels of the hot raster operations, one table per instruction set. A kernel
// processes n pixels of one row, left to right; the vector kernels give exactly the
// bytes of the scalar ones. Internal to the render library.
#include <cstdint>

namespace render::detail {

struct RowKernels {
  // Whole pixels. Only the scalar kernel (a memory move) may meet overlapping rows.
  void (*copy)(uint8_t* d, const uint8_t* s, int n);
  // Colour channels from the source, destination alpha kept.
  void (*copy_colour)(uint8_t* d, const uint8_t* s, int n);
  void (*blend_alpha)(uint8_t* d, const uint8_t* s, int n);
  // 0 < o < 255 for the opacity kernels.
  void (*blend_alpha_opacity)(uint8_t* d, const uint8_t* s, int n, int o);
  void (*blend_constant)(uint8_t* d, const uint8_t* s, int n, int o, bool with_alpha);
  void (*cross_fade)(uint8_t* d, const uint8_t* p, const uint8_t* f, int n, int o);
  void (*composite_opacity)(uint8_t* d, const uint8_t* s, int n, int o);
  void (*composite)(uint8_t* d, const uint8_t* s, int n);
  // Every pixel becomes the 32-bit value.
  void (*fill)(uint8_t* d, int n, uint32_t value);
  // Colour channels from the colour, alpha kept.
  void (*fill_colour)(uint8_t* d, int n, uint32_t colour);
};

extern const RowKernels kScalarKernels;
extern const RowKernels kSse2Kernels;
extern const RowKernels kAvx2Kernels;

// The table of the selected path.
const RowKernels& ActiveKernels();

}  // namespace render::detail
