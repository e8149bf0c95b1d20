#include "core/base/archive_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/archive_name.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ArchiveName, ScrambleVectors) {
  // Checked-in vectors of our rule: stored = plain - (0x5C + 0x25 n + 0x3B i) mod 256.
  struct Case {
    std::string plain;
    Bytes stored;
  };
  const Case cases[] = {
      {"A", {0xC0}},
      {"BG01.PNG", {0xBE, 0x88, 0x36, 0xFC, 0xBE, 0xA5, 0x68, 0x26}},
      {"bg\\x.png", {0xDE, 0xA8, 0x62, 0x43, 0xBE, 0xC5, 0x88, 0x46}},
      // "スクリプト.DAT" in code page 932.
      {"\x83X\x83N\x83\x8A\x83v\x83g.DAT",
       {0x21, 0xBB, 0xAB, 0x3B, 0x35, 0x01, 0xBF, 0x77, 0x49, 0xF2, 0x7E, 0x59, 0x1B, 0xF3}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    Bytes b(c.plain.begin(), c.plain.end());
    base::scramble_entry_name(b);
    EXPECT_EQ(b, c.stored);
    UnscrambleEntryName(b);
    EXPECT_EQ(std::string(b.begin(), b.end()), c.plain);
  }
  // Every byte value at every position of a 255-byte name survives the round trip.
  for (int v = 0; v < 256; ++v) {
    Bytes b(255, static_cast<uint8_t>(v));
    base::scramble_entry_name(b);
    UnscrambleEntryName(b);
    ASSERT_EQ(b, Bytes(255, static_cast<uint8_t>(v)));
  }
}

ArchiveIndexEntry entry(std::string name, uint32_t stored, uint32_t decoded) {
  ArchiveIndexEntry e;
  e.name = std::move(name);
  e.stored_size = stored;
  e.decoded_size = decoded;
  return e;
}

TEST(ArchiveIndex, LayoutParsesBack) {
  std::vector<ArchiveIndexEntry> entries = {entry("BG01.PNG", 10, 10), entry("bg\\x.png", 0, 0),
                                            entry(std::string(255, 'N'), 7, 60)};
  const Bytes header = base::layout_archive_header(entries);
  const uint32_t s = header[0] | header[1] << 8 | header[2] << 16 | uint32_t{header[3]} << 24;
  ASSERT_EQ(s, 3 * 13 + 8 + 8 + 255u);
  ASSERT_EQ(header.size(), 4 + s);
  EXPECT_EQ(entries[0].offset, 4 + s);
  EXPECT_EQ(entries[1].offset, 4 + s + 10);
  EXPECT_EQ(entries[2].offset, 4 + s + 10);

  const uint64_t file_size = 4 + s + 17;
  const auto parsed =
      base::parse_archive_index(std::span(header).subspan(4), file_size, /*compressed=*/true);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*parsed)[i].name, entries[i].name);
    EXPECT_EQ((*parsed)[i].name_length, entries[i].name.size());
    EXPECT_EQ((*parsed)[i].stored_size, entries[i].stored_size);
    EXPECT_EQ((*parsed)[i].decoded_size, entries[i].decoded_size);
    EXPECT_EQ((*parsed)[i].offset, entries[i].offset);
  }
  // One byte less of file and the last entry's data no longer fits.
  EXPECT_FALSE(base::parse_archive_index(std::span(header).subspan(4), file_size - 1, true));

  std::vector<ArchiveIndexEntry> too_long = {entry(std::string(256, 'N'), 0, 0)};
  EXPECT_THROW(base::layout_archive_header(too_long), std::length_error);
}

// One raw index entry: length byte, name bytes as given (unscrambling is irrelevant to
// the checks), three big-endian words.
Bytes raw_entry(uint8_t n, size_t name_bytes, uint32_t stored, uint32_t decoded, uint32_t offset) {
  Bytes b{n};
  b.resize(1 + name_bytes, 'x');
  for (uint32_t w : {stored, decoded, offset}) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(w >> shift));
  }
  return b;
}

TEST(ArchiveIndex, DamagedIndexesAreRefused) {
  struct Case {
    const char* name;
    Bytes index;
    uint64_t file_size;
    bool compressed;
    bool valid;
  };
  const Bytes good = raw_entry(3, 3, 10, 20, 20);  // 16 bytes; data at 20..29
  Bytes two = good;
  const Bytes second = raw_entry(1, 1, 1, 1, 29);
  two.insert(two.end(), second.begin(), second.end());
  Bytes trailing = good;
  trailing.push_back(0);  // a lone length byte after the last entry
  const Case cases[] = {
      {"one good entry", good, 30, true, true},
      {"two entries", two, 4 + two.size() + 30, true, true},
      {"empty index", {}, 4, true, true},
      {"name runs past the index", raw_entry(200, 3, 10, 20, 20), 300, false, false},
      {"words cut short", Bytes(good.begin(), good.end() - 1), 300, false, false},
      {"partial entry after the last", trailing, 300, false, false},
      {"index larger than the file", good, 4 + good.size() - 1, false, false},
      {"data past the end of the file", good, 29, false, false},
      {"offset plus size wraps 32 bits", raw_entry(3, 3, 2, 2, 0xFFFFFFFF), 300, false, false},
      {"decoded size beyond what the stream can give", raw_entry(3, 3, 10, 91, 20), 30, true,
       false},
      {"largest decoded size the stream can give", raw_entry(3, 3, 10, 90, 20), 30, true, true},
      {"decoded size from an empty stream", raw_entry(3, 3, 0, 1, 20), 30, true, false},
      {"decoded size is unused when not compressed", raw_entry(3, 3, 10, 0xFFFFFFFF, 20), 30, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::parse_archive_index(c.index, c.file_size, c.compressed).has_value(), c.valid);
  }
}

}  // namespace
