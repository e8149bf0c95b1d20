/*
 * Sizes a byte vector for a bit count, rounding up: 8 bits take 1 byte, 9 take 2.
 */
#include "core/base/bit_array.h"

#include <cstddef>
#include <new>

namespace base {

void ResizeBitArray(std::vector<uint8_t>& bytes, int64_t bits) {
  const uint64_t count = bits > 0 ? (static_cast<uint64_t>(bits) + 7) / 8 : 0;
  if (count > bytes.max_size()) throw std::bad_alloc();
  bytes.resize(static_cast<size_t>(count), 0);
}

}  // namespace base
