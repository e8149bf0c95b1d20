#pragma once
// The 16-bit multiplier behind the vector over compositing's colour mix. Internal
// to the render library.
#include <cstdint>

namespace render::detail {

// T[v][x] = floor(v * x / 255) is floor(x * MixMultiplier(v) / 65536), one unsigned
// high multiply, for v in 0..254 and x in 0..255:
//   x (257 v + 1) / 65536 = v x / 255 + x (255 - v) / (255 * 65536),
// since 257 * 255 = 65535. The second term lies in [0, 255 / 65536), below 1/255;
// v x / 255 is an integer plus at most 254/255, so adding it never reaches the next
// integer. v = 255 would need 65536, one past 16 bits: the kernels wrap it to 0 and
// take those pixels' colour elsewhere.
constexpr uint32_t MixMultiplier(uint32_t v) { return 257u * v + 1u; }

}  // namespace render::detail
