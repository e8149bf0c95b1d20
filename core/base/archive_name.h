#pragma once
// The scramble rule for entry names stored in a data archive index. The engine and
// the archive tool share this one definition; an archive built with another rule
// does not load.
//
// A stored name of n bytes (n = 0..255, code page 932 text) is unscrambled byte by
// byte: plain[i] = stored[i] + key(n, i) mod 256, with
//
//     key(n, i) = (0x5C + 0x25 * n + 0x3B * i) mod 256.
//
// Scrambling subtracts the same key, so the rule is its own inverse pair and every
// byte value round-trips. The step 0x3B is odd, so the keys of one name run through
// all 256 values before repeating, and the length term makes equal prefixes of names
// of different lengths look different in the index. The rule hides nothing from a
// determined reader and is not meant to: it only keeps names from showing as plain
// text, as archives of this kind have always done.
#include <cstddef>
#include <cstdint>
#include <span>

// Restores a stored (scrambled) name in place; the span is the whole name.
void UnscrambleEntryName(std::span<uint8_t> name);

namespace base {

// The key added to byte `index` of a stored name of `length` bytes.
constexpr uint8_t entry_name_key(size_t length, size_t index) {
  return static_cast<uint8_t>(0x5C + 0x25 * length + 0x3B * index);
}

// Scrambles a plain name in place for storing in an index; the span is the whole name.
void scramble_entry_name(std::span<uint8_t> name);

}  // namespace base
