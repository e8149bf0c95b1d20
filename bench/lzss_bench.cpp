// Decoding throughput of DecompressLzss against a textbook ring decoder, on the same
// 64 MiB of text, repetitive and random data packed by our encoder; and the encoder.
// Prints: lzss ours <MB/s> textbook <MB/s> ratio <ours/textbook>
//         encode <MB/s>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/base/lzss.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kTotal = size_t{64} << 20;
constexpr size_t kChunk = size_t{1} << 20;  // entries of 1 MiB, as archive entries go

std::vector<uint8_t> make_chunk(size_t index, std::mt19937& rng) {
  std::vector<uint8_t> out;
  out.reserve(kChunk);
  switch (index % 3) {
    case 0: {  // text: words from a small vocabulary
      static const char* words[] = {"the ",   "scene ", "fades ",  "to ",    "black ", "and ",
                                    "a ",     "voice ", "says ",   "hello ", "world ", ".\n",
                                    "music ", "plays ", "softly ", "while ", "rain ",  "falls "};
      while (out.size() < kChunk) {
        const char* w = words[rng() % (sizeof words / sizeof *words)];
        out.insert(out.end(), w, w + strlen(w));
      }
      break;
    }
    case 1: {  // repetitive: runs and short patterns, like flat image areas
      while (out.size() < kChunk) {
        const uint8_t v = static_cast<uint8_t>(rng());
        const size_t run = 16 + rng() % 400;
        const size_t period = 1 + rng() % 8;
        for (size_t k = 0; k < run; ++k) out.push_back(static_cast<uint8_t>(v + k % period));
      }
      break;
    }
    default:  // random: incompressible, all literals
      while (out.size() < kChunk) out.push_back(static_cast<uint8_t>(rng()));
  }
  out.resize(kChunk);
  return out;
}

// The textbook decoder: every byte goes through the ring, and the output is copied
// out of a staging buffer at the end.
void textbook_decode(const uint8_t* src, size_t n, uint8_t* dst, size_t dst_size) {
  uint8_t ring[kLzssRingSize];
  memset(ring, 0, sizeof ring);
  std::vector<uint8_t> staging;
  staging.reserve(dst_size);
  size_t r = kLzssRingStart, s = 0;
  unsigned flags = 0;
  while (s < n) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (s >= n) break;
      flags = src[s++] | 0xFF00u;
    }
    if (flags & 1) {
      if (s >= n) break;
      const uint8_t c = src[s++];
      staging.push_back(c);
      ring[r++] = c;
      r &= kLzssRingSize - 1;
    } else {
      if (s + 1 >= n) break;
      const size_t p = src[s] | (src[s + 1] & 0xF0u) << 4;
      const size_t len = (src[s + 1] & 0x0F) + 3;
      s += 2;
      for (size_t k = 0; k < len; ++k) {
        const uint8_t c = ring[(p + k) & (kLzssRingSize - 1)];
        staging.push_back(c);
        ring[r++] = c;
        r &= kLzssRingSize - 1;
      }
    }
  }
  memcpy(dst, staging.data(), std::min(staging.size(), dst_size));
}

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

int main() {
  std::mt19937 rng(2026);
  std::vector<std::vector<uint8_t>> plain;
  for (size_t i = 0; i < kTotal / kChunk; ++i) plain.push_back(make_chunk(i, rng));

  std::vector<std::vector<uint8_t>> packed;
  size_t packed_bytes = 0;
  const auto t_enc = Clock::now();
  for (const auto& p : plain) {
    packed.push_back(base::compress_lzss(p));
    packed_bytes += packed.back().size();
  }
  const double enc_s = seconds_since(t_enc);

  std::vector<uint8_t> out(kChunk);
  auto run = [&](auto&& decoder) {
    double best = 1e9;
    for (int pass = 0; pass < 3; ++pass) {
      const auto t = Clock::now();
      for (size_t i = 0; i < packed.size(); ++i) {
        decoder(packed[i].data(), packed[i].size(), out.data(), out.size());
        if (pass == 0 && memcmp(out.data(), plain[i].data(), kChunk) != 0) {
          fprintf(stderr, "lzss_bench: chunk %zu decoded wrongly\n", i);
          exit(1);
        }
      }
      best = std::min(best, seconds_since(t));
    }
    return best;
  };
  const double ours_s =
      run([](const uint8_t* s, size_t n, uint8_t* d, size_t dn) { DecompressLzss(s, n, d, dn); });
  const double book_s = run(textbook_decode);

  const double mb = double(kTotal) / 1e6;
  printf("lzss ours %.1f textbook %.1f ratio %.2f\n", mb / ours_s, mb / book_s, book_s / ours_s);
  printf("encode %.1f\n", mb / enc_s);
  printf("packed %zu of %zu bytes (%.1f%%)\n", packed_bytes, kTotal, 100.0 * packed_bytes / kTotal);
  return 0;
}
