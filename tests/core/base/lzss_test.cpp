#include "core/base/lzss.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The plain ring decoder the format is defined by: whole ring zeroed, one byte at a
// time. The fast decoder must agree with it on every stream, valid or not.
Bytes ring_decode(const Bytes& src, size_t out_size) {
  uint8_t ring[kLzssRingSize] = {};
  size_t r = kLzssRingStart;
  Bytes out;
  unsigned flags = 0;
  size_t s = 0;
  auto put = [&](uint8_t c) {
    if (out.size() < out_size) out.push_back(c);
    ring[r] = c;
    r = (r + 1) & (kLzssRingSize - 1);
  };
  while (s < src.size() && out.size() < out_size) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      flags = src[s++] | 0xFF00u;
      if (s >= src.size()) break;
    }
    if (flags & 1) {
      put(src[s++]);
    } else {
      if (src.size() - s < 2) break;
      const size_t p = src[s] | ((src[s + 1] & 0xF0u) << 4);
      const size_t len = (src[s + 1] & 0x0F) + 3;
      s += 2;
      for (size_t k = 0; k < len; ++k) put(ring[(p + k) & (kLzssRingSize - 1)]);
    }
  }
  out.resize(out_size, 0);
  return out;
}

Bytes decode(const Bytes& src, size_t out_size, size_t* produced = nullptr) {
  // One guard byte on each side catches a write outside the destination even
  // without a sanitizer.
  Bytes buf(out_size + 2, 0xA5);
  const size_t n = DecompressLzss(src.data(), src.size(), buf.data() + 1, out_size);
  EXPECT_EQ(buf.front(), 0xA5);
  EXPECT_EQ(buf.back(), 0xA5);
  if (produced) *produced = n;
  return Bytes(buf.begin() + 1, buf.end() - 1);
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Lzss, DecodesTheFormatVectors) {
  struct Case {
    const char* name;
    Bytes stream;
    Bytes expected;
  };
  const Case cases[] = {
      {"all literals",
       {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0xFF, 'I'},
       text("ABCDEFGHI")},
      // "A" written at 0xFEE, then a match at 0xFEE of length 18 repeats it.
      {"match on the last byte", {0x01, 'A', 0xEE, 0xFF}, Bytes(19, 'A')},
      {"match into the zeroed ring", {0x00, 0x00, 0x00}, Bytes(3, 0)},
      // Ring bytes 0xFEE..0xFFF are zero too before the stream writes them.
      {"match into the unwritten ring tail", {0x00, 0xF0, 0xFF}, Bytes(18, 0)},
      {"length nibble 0xF copies 18 bytes",
       {0x0F, 'a', 'b', 'c', 'd', 0xEE, 0xFF},
       text("abcdabcdabcdabcdabcdab")},
      {"empty stream", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t produced = 0;
    EXPECT_EQ(decode(c.stream, c.expected.size(), &produced), c.expected);
    EXPECT_EQ(produced, c.expected.size());
    EXPECT_EQ(ring_decode(c.stream, c.expected.size()), c.expected);
  }
}

TEST(Lzss, MatchAFullTurnBackReadsTheOldestRingByte) {
  // 4096 literals fill the ring once; a match at the write position itself (0xFEE)
  // then reads the bytes written 4096 earlier, before the match overwrites them.
  Bytes stream;
  Bytes expected;
  for (int g = 0; g < 512; ++g) {
    stream.push_back(0xFF);
    for (int i = 0; i < 8; ++i) {
      const auto b = static_cast<uint8_t>((g * 8 + i) % 251 + 1);
      stream.push_back(b);
      expected.push_back(b);
    }
  }
  stream.insert(stream.end(), {0x00, 0xEE, 0xF0});
  expected.insert(expected.end(), {expected[0], expected[1], expected[2]});
  EXPECT_EQ(decode(stream, expected.size()), expected);
  EXPECT_EQ(ring_decode(stream, expected.size()), expected);
}

TEST(Lzss, StopsAtTheEndOfSourceAndDestination) {
  // A destination shorter than the stream: the match is cut, nothing is written past.
  EXPECT_EQ(decode({0x01, 'A', 0xEE, 0xFF}, 5), Bytes(5, 'A'));
  // A stream that ends inside a match or after a flag byte: the rest is zero-filled.
  size_t produced = 0;
  EXPECT_EQ(decode({0x01, 'A', 0xEE}, 4, &produced), (Bytes{'A', 0, 0, 0}));
  EXPECT_EQ(produced, 1u);
  EXPECT_EQ(decode({0xFF}, 3, &produced), Bytes(3, 0));
  EXPECT_EQ(produced, 0u);
  // Nothing to write into.
  EXPECT_EQ(DecompressLzss(nullptr, 0, nullptr, 0), 0u);
}

TEST(Lzss, FastDecoderMatchesTheRingDecoderOnArbitraryStreams) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    Bytes stream(rng() % 3000);
    // Mostly matches, to exercise every distance and overlap.
    for (size_t i = 0; i < stream.size(); ++i) {
      stream[i] = static_cast<uint8_t>(rng());
      if (i % 17 == 0 && round % 2) stream[i] &= 0x11;
    }
    const size_t out_size = rng() % 20000;
    ASSERT_EQ(decode(stream, out_size), ring_decode(stream, out_size)) << "round " << round;
  }
}

TEST(Lzss, EncoderRoundTrips) {
  std::mt19937 rng(99);
  struct Input {
    const char* name;
    Bytes data;
    size_t max_ratio_percent;  // packed size as a share of the input, at most
  };
  std::vector<Input> inputs;
  inputs.push_back({"empty", {}, 100});
  inputs.push_back({"one byte", {7}, 200});
  inputs.push_back({"zeros", Bytes(100000, 0), 13});
  Bytes random(70000);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  inputs.push_back({"random", random, 113});
  Bytes prose;
  const std::string words[] = {"the ", "archive ", "ring ", "buffer ", "match ", "\n", "literal "};
  while (prose.size() < 200000) {
    const std::string& w = words[rng() % 7];
    prose.insert(prose.end(), w.begin(), w.end());
  }
  inputs.push_back({"text", prose, 50});
  Bytes periodic(50000);
  for (size_t i = 0; i < periodic.size(); ++i) periodic[i] = static_cast<uint8_t>(i % 4093);
  inputs.push_back({"period near the window", periodic, 100});

  for (const Input& in : inputs) {
    SCOPED_TRACE(in.name);
    const Bytes packed = base::compress_lzss(in.data);
    EXPECT_LE(packed.size(), in.data.size() + in.data.size() / 8 + 1);
    EXPECT_LE(packed.size() * 100, std::max<size_t>(in.data.size(), 1) * in.max_ratio_percent);
    EXPECT_EQ(decode(packed, in.data.size()), in.data);
    EXPECT_EQ(ring_decode(packed, in.data.size()), in.data);
  }
}

TEST(Lzss, MaxDecodedSizeBoundsEveryStream) {
  // The densest stream: all matches of 18 bytes.
  for (size_t groups : {0, 1, 2, 5}) {
    for (size_t tail = 0; tail <= 16; ++tail) {
      Bytes stream;
      for (size_t g = 0; g < groups; ++g) {
        stream.push_back(0x00);
        for (int i = 0; i < 8; ++i) stream.insert(stream.end(), {0x00, 0x0F});
      }
      if (tail) {
        stream.push_back(0x00);
        for (size_t i = 1; i < tail; ++i) stream.push_back(0x0F);
      }
      size_t produced = 0;
      decode(stream, 10000, &produced);
      EXPECT_LE(produced, lzss_max_decoded_size(stream.size()));
    }
  }
}

}  // namespace
