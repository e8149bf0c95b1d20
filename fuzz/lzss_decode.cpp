// DecompressLzss on arbitrary streams and destination sizes, checked against the
// plain ring decoder; then our encoder's round trip of the same bytes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t out_size = (size_t{data[0]} << 8 | data[1]) * 4;  // up to 256 KiB
  data += 2;
  size -= 2;

  std::vector<uint8_t> out(out_size);
  const size_t produced = DecompressLzss(data, size, out.data(), out.size());
  if (produced > out_size || produced > lzss_max_decoded_size(size)) abort();

  // The ring decoder the format is defined by, with its whole ring zeroed.
  std::vector<uint8_t> ref;
  uint8_t ring[kLzssRingSize] = {};
  size_t r = kLzssRingStart, s = 0;
  unsigned flags = 0;
  while (s < size && ref.size() < out_size) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      flags = data[s++] | 0xFF00u;
      if (s >= size) break;
    }
    size_t p = r, len = 1;
    if (!(flags & 1)) {
      if (size - s < 2) break;
      p = data[s] | (data[s + 1] & 0xF0u) << 4;
      len = (data[s + 1] & 0x0F) + 3;
      s += 2;
    } else {
      ring[r] = data[s++];
    }
    for (size_t k = 0; k < len && ref.size() < out_size; ++k) {
      const uint8_t c = ring[(p + k) & (kLzssRingSize - 1)];
      ref.push_back(c);
      ring[r] = c;
      r = (r + 1) & (kLzssRingSize - 1);
    }
  }
  if (ref.size() != produced) abort();
  if (produced && memcmp(ref.data(), out.data(), produced) != 0) abort();

  const std::vector<uint8_t> packed = base::compress_lzss({data, size});
  std::vector<uint8_t> back(size);
  if (DecompressLzss(packed.data(), packed.size(), back.data(), size) != size) abort();
  if (size && memcmp(back.data(), data, size) != 0) abort();
  return 0;
}
