#pragma once
// LZSS over a 4,096-byte ring, the format of compressed archive entries.
//
// The stream is a sequence of groups: one flag byte, then eight items, the flag's
// least significant bit first. A set bit is a literal byte. A clear bit is a match of
// two bytes b1 b2: an absolute ring position p = b1 | (b2 & 0xF0) << 4 and a length
// (b2 & 0x0F) + 3, copied byte by byte from ring[p], ring[p + 1], ... (mod 4,096) while
// each copied byte is also written at the ring's write position, so a match may overlap
// its own output. The ring starts with zeros and the first write lands at 0xFEE.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Ring geometry of the format.
constexpr size_t kLzssRingSize = 4096;
constexpr size_t kLzssRingStart = 0xFEE;  // first write position
constexpr size_t kLzssMinMatch = 3;
constexpr size_t kLzssMaxMatch = 18;

// The most bytes any stream of `stored_size` bytes can decode to: a group of 17 bytes
// yields at most 8 x 18 = 144, and a shorter tail never more than 9 bytes per byte.
// A decoded size above this can only come from a damaged index.
constexpr uint64_t lzss_max_decoded_size(uint64_t stored_size) { return stored_size * 9; }

// Decodes `source` into `destination`, which holds `destination_size` bytes (the
// entry's decoded size). Decoding stops at the end of the source or when the
// destination is full, whichever comes first: the decoder never reads past the source
// nor writes past the destination. Ring positions not yet written read as zero. When a
// (damaged or short) stream ends early, the rest of the destination is zero-filled.
// Answers the number of bytes the stream produced (at most `destination_size`).
// Thread-safe: it keeps no state between calls.
size_t DecompressLzss(const uint8_t* source, size_t source_size, uint8_t* destination,
                      size_t destination_size);

namespace base {

// Our LZSS encoder (hash chains over the ring window, one step of lazy matching).
// Any stream it writes decodes with DecompressLzss to exactly `input`.
std::vector<uint8_t> compress_lzss(std::span<const uint8_t> input);

}  // namespace base
