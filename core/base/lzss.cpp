#include "core/base/lzss.h"

#include <algorithm>
#include <cstring>
#include <memory>

// The decoder keeps no ring. Output byte o was written at ring position
// (0xFEE + o) mod 4096, so a match at ring position p reads the output `d` bytes back,
// d = (0xFEE + o - p) mod 4096 with 0 meaning a full turn of 4096, and a position the
// stream has not written yet reads the ring's initial zero. This decodes straight into
// the destination, bit for bit what a ring decoder yields for any stream.

namespace {

// Copies a match of `len` bytes from `d` bytes back; the destination has room for them.
inline void copy_match(uint8_t* dst, size_t o, size_t d, size_t len) {
  uint8_t* to = dst + o;
  size_t k = 0;
  if (d > o) {
    // The match starts in the part of the ring the stream has not written: zeros.
    k = std::min(len, d - o);
    std::memset(to, 0, k);
  }
  if (k == len) return;
  const uint8_t* from = to - d;
  if (d >= len) {
    std::memcpy(to + k, from + k, len - k);
  } else if (d == 1) {
    std::memset(to + k, from[k], len - k);
  } else {
    // An overlapping match repeats its own output.
    for (; k < len; ++k) to[k] = from[k];
  }
}

inline size_t match_distance(size_t o, unsigned b1, unsigned b2) {
  const size_t p = b1 | ((b2 & 0xF0u) << 4);
  const size_t d = (kLzssRingStart + o - p) & (kLzssRingSize - 1);
  return d == 0 ? kLzssRingSize : d;
}

}  // namespace

size_t DecompressLzss(const uint8_t* source, size_t source_size, uint8_t* destination,
                      size_t destination_size) {
  size_t s = 0;
  size_t o = 0;

  // Whole groups while a group's largest input (17 bytes) and largest output
  // (8 x 18 bytes) both fit, so the items need no bounds checks of their own.
  constexpr size_t kGroupIn = 1 + 8 * 2;
  constexpr size_t kGroupOut = 8 * kLzssMaxMatch;
  while (source_size - s >= kGroupIn && destination_size - o >= kGroupOut) {
    unsigned flags = source[s++];
    if (flags == 0xFF) {
      std::memcpy(destination + o, source + s, 8);
      s += 8;
      o += 8;
      continue;
    }
    for (int item = 0; item < 8; ++item, flags >>= 1) {
      if (flags & 1) {
        destination[o++] = source[s++];
        continue;
      }
      const unsigned b1 = source[s];
      const unsigned b2 = source[s + 1];
      s += 2;
      const size_t len = (b2 & 0x0F) + kLzssMinMatch;
      const size_t d = match_distance(o, b1, b2);
      if (d >= kLzssMaxMatch && d <= o) {
        // Fixed-size copy: the 18 bytes never overlap their source, and writing past
        // the match is harmless (the group's room is reserved; later items overwrite).
        std::memcpy(destination + o, destination + o - d, kLzssMaxMatch);
      } else {
        copy_match(destination, o, d, len);
      }
      o += len;
    }
  }

  // The tail, item by item, with every read and write checked.
  unsigned flags = 0;
  while (s < source_size && o < destination_size) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      flags = source[s++] | 0xFF00u;
      if (s >= source_size) break;
    }
    if (flags & 1) {
      destination[o++] = source[s++];
      continue;
    }
    if (source_size - s < 2) break;
    const unsigned b1 = source[s];
    const unsigned b2 = source[s + 1];
    s += 2;
    const size_t len = std::min<size_t>((b2 & 0x0F) + kLzssMinMatch, destination_size - o);
    copy_match(destination, o, match_distance(o, b1, b2), len);
    o += len;
  }

  const size_t produced = o;
  if (o < destination_size) std::memset(destination + o, 0, destination_size - o);
  return produced;
}

namespace base {

namespace {

// Matches reach back at most this far, so a match never reads a ring byte that the
// match itself, or the lookahead of a classic ring encoder, could be overwriting.
constexpr size_t kMaxDistance = kLzssRingSize - kLzssMaxMatch;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 96;

struct Match {
  size_t len = 0;
  size_t dist = 0;
};

class Encoder {
 public:
  explicit Encoder(std::span<const uint8_t> in) : m_in(in) {
    std::fill(std::begin(m_head), std::end(m_head), -1);
    std::fill(std::begin(m_prev), std::end(m_prev), -1);
    m_out.reserve(in.size() + in.size() / 8 + 16);
  }

  std::vector<uint8_t> run() {
    const size_t n = m_in.size();
    size_t pos = 0;
    Match m = find(pos);
    while (pos < n) {
      if (m.len < kLzssMinMatch) {
        literal(pos);
        insert(pos);
        ++pos;
        m = find(pos);
        continue;
      }
      insert(pos);
      if (m.len < kLzssMaxMatch && pos + 1 < n) {
        // One step of lazy matching: a longer match one byte on wins over this one.
        const Match next = find(pos + 1);
        if (next.len > m.len) {
          literal(pos);
          ++pos;
          m = next;
          continue;
        }
      }
      match(pos, m);
      for (size_t k = 1; k < m.len; ++k) insert(pos + k);
      pos += m.len;
      m = find(pos);
    }
    return std::move(m_out);
  }

 private:
  uint32_t hash(size_t pos) const {
    const uint32_t v = (uint32_t{m_in[pos]} << 16) | (uint32_t{m_in[pos + 1]} << 8) | m_in[pos + 2];
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  void insert(size_t pos) {
    if (pos + kLzssMinMatch > m_in.size()) return;
    const uint32_t h = hash(pos);
    m_prev[pos & (kLzssRingSize - 1)] = m_head[h];
    m_head[h] = static_cast<int64_t>(pos);
  }

  Match find(size_t pos) const {
    Match best;
    if (pos + kLzssMinMatch > m_in.size()) return best;
    const size_t limit = std::min(kLzssMaxMatch, m_in.size() - pos);
    const uint8_t* here = m_in.data() + pos;
    int64_t cand = m_head[hash(pos)];
    for (int chain = kMaxChain; cand >= 0 && chain > 0; --chain) {
      const size_t c = static_cast<size_t>(cand);
      if (pos - c > kMaxDistance) break;
      const uint8_t* there = m_in.data() + c;
      // The bytes may overlap `here`: an overlapping match is valid in this format.
      // best.len < limit here, since a match of `limit` bytes ends the search.
      if (there[best.len] == here[best.len]) {
        size_t len = 0;
        while (len < limit && there[len] == here[len]) ++len;
        if (len > best.len) {
          best.len = len;
          best.dist = pos - c;
          if (len == limit) break;
        }
      }
      const int64_t next = m_prev[c & (kLzssRingSize - 1)];
      if (next >= cand) break;  // the slot was reused by a newer position
      cand = next;
    }
    if (best.len < kLzssMinMatch) best.len = 0;
    return best;
  }

  void begin_item() {
    if (m_bit == 8) {
      m_flag_at = m_out.size();
      m_out.push_back(0);
      m_bit = 0;
    }
  }

  void literal(size_t pos) {
    begin_item();
    m_out[m_flag_at] |= static_cast<uint8_t>(1u << m_bit);
    ++m_bit;
    m_out.push_back(m_in[pos]);
  }

  void match(size_t pos, const Match& m) {
    begin_item();
    ++m_bit;
    // The ring position where the source of the match was written.
    const size_t p = (kLzssRingStart + pos - m.dist) & (kLzssRingSize - 1);
    m_out.push_back(static_cast<uint8_t>(p & 0xFF));
    m_out.push_back(static_cast<uint8_t>(((p >> 4) & 0xF0) | (m.len - kLzssMinMatch)));
  }

  std::span<const uint8_t> m_in;
  std::vector<uint8_t> m_out;
  size_t m_flag_at = 0;
  int m_bit = 8;
  int64_t m_head[size_t{1} << kHashBits];
  int64_t m_prev[kLzssRingSize];
};

}  // namespace

std::vector<uint8_t> compress_lzss(std::span<const uint8_t> input) {
  // The tables are large for the stack of a worker thread.
  auto encoder = std::make_unique<Encoder>(input);
  return encoder->run();
}

}  // namespace base
