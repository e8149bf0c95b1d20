// Packing: every regular file under the source folder becomes one entry, named by
// its path relative to that folder with '\' between the parts, stored in code page
// 932. Entries are written in byte order of their names.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/archive_index.h"
#include "core/base/codepage.h"
#include "core/base/lzss.h"
#include "platform/files.h"
#include "tools/arc-pack/arc_pack.h"

namespace fs = std::filesystem;

namespace arc_pack {

namespace {

struct Source {
  fs::path path;
  std::string display;  // UTF-8 entry name, as printed
  std::string stored;   // code page 932 entry name
};

bool read_whole(const fs::path& path, std::vector<uint8_t>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0 || uint64_t(size) > 0xFFFFFFFFu) {
    error = "file larger than 4 GiB";
    return false;
  }
  out.resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    error = "read failed";
    return false;
  }
  return true;
}

bool write_all(int fd, const uint8_t* data, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// Collects the files, or answers false after printing why.
bool collect(const fs::path& src_dir, const fs::path& out_file, std::vector<Source>& sources) {
  std::error_code ec;
  if (!fs::is_directory(src_dir, ec)) {
    fprintf(stderr, "arc-pack: %s: not a folder\n", src_dir.c_str());
    return false;
  }
  const fs::path out_abs = fs::weakly_canonical(out_file, ec);
  fs::recursive_directory_iterator it(src_dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    if (fs::weakly_canonical(it->path(), type_ec) == out_abs) continue;  // our own output
    std::string rel = it->path().lexically_relative(src_dir).generic_string();
    std::replace(rel.begin(), rel.end(), '/', '\\');
    Source s{it->path(), rel, Utf8ToCp932(rel)};
    if (Cp932ToUtf8(s.stored) != rel) {
      fprintf(stderr, "arc-pack: %s: name cannot be stored in code page 932\n", it->path().c_str());
      return false;
    }
    if (s.stored.size() > 255) {
      fprintf(stderr, "arc-pack: %s: name longer than 255 bytes\n", it->path().c_str());
      return false;
    }
    sources.push_back(std::move(s));
  }
  if (ec) {
    fprintf(stderr, "arc-pack: %s: %s\n", src_dir.c_str(), ec.message().c_str());
    return false;
  }
  std::sort(sources.begin(), sources.end(),
            [](const Source& a, const Source& b) { return a.stored < b.stored; });
  return true;
}

}  // namespace

int pack(const fs::path& src_dir, const fs::path& out_file, bool lzss) {
  std::vector<Source> sources;
  if (!collect(src_dir, out_file, sources)) return 1;

  // The engine keys entries by file name alone and keeps the first of a name.
  std::map<std::string, std::string> first_of_name;
  for (const Source& s : sources) {
    const size_t cut = s.display.rfind('\\');
    const std::string file = cut == std::string::npos ? s.display : s.display.substr(cut + 1);
    auto [it, fresh] = first_of_name.emplace(file, s.display);
    if (!fresh) {
      fprintf(stderr, "arc-pack: warning: %s is hidden by %s (same file name)\n", s.display.c_str(),
              it->second.c_str());
    }
  }

  // The index size depends on the names only, so the data can be streamed after a
  // placeholder and the index written last.
  std::vector<ArchiveIndexEntry> entries(sources.size());
  uint64_t index_size = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    entries[i].name = sources[i].stored;
    index_size += base::kArchiveIndexEntryFixedBytes + sources[i].stored.size();
  }
  uint64_t offset = base::kArchiveSizeWordBytes + index_size;

  // Written beside the output and renamed over it, so a failed run leaves any old
  // archive as it was.
  platform::AtomicFile file;
  if (const platform::FileResult r = file.open(out_file); !r) {
    fprintf(stderr, "arc-pack: %s\n", r.error.c_str());
    return 1;
  }
  const int fd = file.descriptor();
  auto fail = [&](const std::string& what, const std::string& why) {
    fprintf(stderr, "arc-pack: %s: %s\n", what.c_str(), why.c_str());
    file.abandon();
    return 1;
  };

  std::vector<uint8_t> data;
  for (size_t i = 0; i < sources.size(); ++i) {
    std::string error;
    if (!read_whole(sources[i].path, data, error)) return fail(sources[i].path.string(), error);
    entries[i].decoded_size = static_cast<uint32_t>(data.size());
    if (lzss) data = base::compress_lzss(data);
    if (offset + data.size() > 0xFFFFFFFFu)
      return fail(out_file.string(), "archive larger than 4 GiB");
    entries[i].stored_size = static_cast<uint32_t>(data.size());
    if (!write_all(fd, data.data(), data.size(), offset)) {
      return fail(out_file.string(), std::strerror(errno));
    }
    offset += data.size();
  }

  std::vector<uint8_t> header;
  try {
    header = base::layout_archive_header(entries);
  } catch (const std::length_error& e) {
    return fail(out_file.string(), e.what());
  }
  if (!write_all(fd, header.data(), header.size(), 0)) {
    return fail(out_file.string(), std::strerror(errno));
  }
  if (const platform::FileResult r = file.commit(); !r) {
    fprintf(stderr, "arc-pack: %s\n", r.error.c_str());
    return 1;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    printf("%s %u %u %u\n", sources[i].display.c_str(), entries[i].stored_size,
           entries[i].decoded_size, entries[i].offset);
  }
  return 0;
}

}  // namespace arc_pack
