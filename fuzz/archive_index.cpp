// The archive index parser on a whole archive file image, as the archive reader
// sees it: the size word, the index, the data; compressed and plain; then the
// index keys of the parsed names.
#include "core/base/archive_index.h"

#include <cstdlib>

#include "core/base/archive_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < base::kArchiveSizeWordBytes) return 0;
  const uint64_t s = data[0] | data[1] << 8 | data[2] << 16 | uint64_t{data[3]} << 24;
  if (s > size - base::kArchiveSizeWordBytes) return 0;  // the reader refuses this itself
  const std::span<const uint8_t> index(data + base::kArchiveSizeWordBytes, s);
  for (bool compressed : {false, true}) {
    const auto entries = base::parse_archive_index(index, size, compressed);
    if (!entries) continue;
    for (const ArchiveIndexEntry& e : *entries) {
      if (uint64_t{e.offset} + e.stored_size > size) abort();
      if (e.name.size() != e.name_length) abort();
      base::archive_entry_key(e.name);  // code page 932 to UTF-8, then the file name
    }
  }
  return 0;
}
