#pragma once
// A growable array of bits kept as bytes (bit n in byte n / 8), as the
// already-read record and the game-mode read marks store them.
#include <cstdint>
#include <vector>

namespace base {

// Resizes `bytes` to (bits + 7) / 8 bytes, computed in 64 bits; a negative
// count counts as 0. New bytes are zero, kept bytes unchanged. A count whose
// bytes cannot be held throws std::bad_alloc, as any failed allocation does.
void ResizeBitArray(std::vector<uint8_t>& bytes, int64_t bits);

}  // namespace base
