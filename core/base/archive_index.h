#pragma once
// The index of a data archive, as bytes: parsing (checked against the index and the
// file) and writing. Pure functions over memory; CArchiveFile and the archive tool
// both go through them.
//
// Archive layout: a 4-byte little-endian index size S, S bytes of index entries back
// to back, then the entries' data. Each entry: 1 byte name length n, n bytes of
// scrambled name (see archive_name.h), then big-endian 32-bit stored size, decoded
// size and data offset from the start of the file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One parsed index entry; `name` holds the unscrambled code page 932 bytes, with any
// folder parts ("bg\x.png").
struct ArchiveIndexEntry {
  uint8_t name_length = 0;
  std::string name;
  uint32_t stored_size = 0;
  uint32_t decoded_size = 0;
  uint32_t offset = 0;
};

namespace base {

constexpr size_t kArchiveSizeWordBytes = 4;
constexpr size_t kArchiveIndexEntryFixedBytes = 13;  // length byte and three words

// Parses the S bytes of an index. Every entry must lie wholly inside the index, and its
// data (offset + stored size) inside a file of `file_size` bytes; in a compressed
// archive the decoded size must be one the stored stream can produce. Answers nothing
// when any check fails: the index is damaged. Allocation is bounded by the index size.
std::optional<std::vector<ArchiveIndexEntry>> parse_archive_index(std::span<const uint8_t> index,
                                                                  uint64_t file_size,
                                                                  bool compressed);

// Lays out an archive whose entries' data follow the index back to back, in order:
// sets each entry's name length and offset and answers the size word and the index
// (names scrambled). Throws std::length_error for a name over 255 bytes or an archive
// past 4 GiB.
std::vector<uint8_t> layout_archive_header(std::vector<ArchiveIndexEntry>& entries);

}  // namespace base
