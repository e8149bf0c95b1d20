/*
 * Converts archive index bytes to entries and back. Parsing walks the variable-length records,
 * unscrambles each name and checks each data range before keeping the entry; one bad record
 * discards the whole result, while an empty index gives an empty list. Writing needs two passes
 * before output, because data offsets depend on the total index size.
 */
#include "core/base/archive_index.h"

#include <limits>
#include <stdexcept>

#include "core/base/archive_name.h"
#include "core/base/lzss.h"

namespace base {

namespace {

uint32_t read_be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void append_be32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

std::optional<std::vector<ArchiveIndexEntry>> parse_archive_index(std::span<const uint8_t> index,
                                                                  uint64_t file_size,
                                                                  bool compressed) {
  if (uint64_t{index.size()} + kArchiveSizeWordBytes > file_size) return std::nullopt;
  std::vector<ArchiveIndexEntry> entries;
  size_t pos = 0;
  while (pos < index.size()) {
    const size_t left = index.size() - pos;
    const size_t n = index[pos];
    // The loop condition guarantees only the length byte; this check covers the rest before the
    // name and words are read. A 5-byte name needs 18 bytes, so 17 left fails.
    if (left < kArchiveIndexEntryFixedBytes + n) return std::nullopt;
    ArchiveIndexEntry e;
    e.name_length = static_cast<uint8_t>(n);
    std::vector<uint8_t> name(index.begin() + pos + 1, index.begin() + pos + 1 + n);
    UnscrambleEntryName(name);
    e.name.assign(name.begin(), name.end());
    const uint8_t* words = index.data() + pos + 1 + n;
    e.stored_size = read_be32(words);
    e.decoded_size = read_be32(words + 4);
    e.offset = read_be32(words + 8);
    // Summed in 64 bits: in 32, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass.
    if (uint64_t{e.offset} + e.stored_size > file_size) return std::nullopt;
    if (compressed && e.decoded_size > lzss_max_decoded_size(e.stored_size)) return std::nullopt;
    entries.push_back(std::move(e));
    pos += kArchiveIndexEntryFixedBytes + n;
  }
  return entries;
}

std::vector<uint8_t> layout_archive_header(std::vector<ArchiveIndexEntry>& entries) {
  uint64_t index_size = 0;
  for (const ArchiveIndexEntry& e : entries) {
    if (e.name.size() > 255) throw std::length_error("entry name longer than 255 bytes: " + e.name);
    index_size += kArchiveIndexEntryFixedBytes + e.name.size();
  }
  // Names of 3 and 5 bytes give an index of 16 + 18 = 34 bytes, so data starts at 38.
  uint64_t offset = kArchiveSizeWordBytes + index_size;
  for (ArchiveIndexEntry& e : entries) {
    // Also bounds index_size, which offset starts beyond, so its narrowing to 32 bits below loses
    // nothing. A throw here leaves earlier entries already updated.
    if (offset + e.stored_size > std::numeric_limits<uint32_t>::max()) {
      throw std::length_error("archive larger than 4 GiB");
    }
    e.name_length = static_cast<uint8_t>(e.name.size());
    e.offset = static_cast<uint32_t>(offset);
    offset += e.stored_size;
  }

  std::vector<uint8_t> out;
  out.reserve(kArchiveSizeWordBytes + index_size);
  const auto s = static_cast<uint32_t>(index_size);
  out.push_back(static_cast<uint8_t>(s));
  out.push_back(static_cast<uint8_t>(s >> 8));
  out.push_back(static_cast<uint8_t>(s >> 16));
  out.push_back(static_cast<uint8_t>(s >> 24));
  for (const ArchiveIndexEntry& e : entries) {
    out.push_back(e.name_length);
    std::vector<uint8_t> name(e.name.begin(), e.name.end());
    scramble_entry_name(name);
    out.insert(out.end(), name.begin(), name.end());
    append_be32(out, e.stored_size);
    append_be32(out, e.decoded_size);
    append_be32(out, e.offset);
  }
  return out;
}

}  // namespace base
