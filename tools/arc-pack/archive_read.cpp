// Listing and extraction, both through the engine's own archive reader.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/archive_file.h"
#include "core/base/codepage.h"
#include "core/base/exceptions.h"
#include "platform/files.h"
#include "tools/arc-pack/arc_pack.h"

namespace fs = std::filesystem;

namespace arc_pack {

namespace {

int report(const CFileException& e) {
  fprintf(stderr, "arc-pack: %s: %s\n", e.GetFileName().c_str(), e.GetMessage().c_str());
  return 1;
}

// The archive does not record whether it is compressed; a compressed one has an
// entry whose two sizes differ (our packer writes equal sizes into a plain one).
// Loose files are never looked at: only the archive's own bytes count.
void open_archive(CArchiveFile& archive, const fs::path& path, int force) {
  archive.SetLooseFolder(std::nullopt);
  bool compressed = force > 0;
  if (force == 0) {
    archive.OpenArchive(CStringUTF8(path.string()), false, true);
    for (size_t i = 0; i < archive.GetEntryCount(); ++i) {
      const ArchiveIndexEntry& e = archive.GetEntry(i);
      if (e.stored_size != e.decoded_size) compressed = true;
    }
    if (!compressed) return;
  }
  archive.OpenArchive(CStringUTF8(path.string()), compressed, true);
}

// The entry's name as a path under the output folder; empty when the name is empty,
// absolute, or has a ".." part, so that nothing is written outside the folder.
fs::path confined_name(const std::string& utf8_name) {
  if (!platform::is_confined_name(utf8_name)) return {};
  fs::path rel;
  size_t start = 0;
  while (start <= utf8_name.size()) {
    size_t end = utf8_name.find_first_of("\\/", start);
    if (end == std::string::npos) end = utf8_name.size();
    const std::string part = utf8_name.substr(start, end - start);
    if (part == "..") return {};
    if (!part.empty() && part != ".") rel /= part;
    start = end + 1;
  }
  return rel;
}

// Creates the folders of `rel` under `root`, refusing to pass through a symbolic link.
bool make_parents(const fs::path& root, const fs::path& rel, std::string& error) {
  fs::path at = root;
  const fs::path parent = rel.parent_path();
  for (const fs::path& part : parent) {
    at /= part;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (st.type() == fs::file_type::not_found) {
      if (!fs::create_directory(at, ec)) {
        error = ec ? ec.message() : "cannot create the folder";
        return false;
      }
    } else if (st.type() != fs::file_type::directory) {
      error = "not a folder: " + at.string();
      return false;
    }
  }
  return true;
}

}  // namespace

int list(const fs::path& path) {
  CArchiveFile archive;
  try {
    open_archive(archive, path, 0);
  } catch (const CFileException& e) {
    return report(e);
  }
  for (size_t i = 0; i < archive.GetEntryCount(); ++i) {
    const ArchiveIndexEntry& e = archive.GetEntry(i);
    printf("%s %u %u %u\n", Cp932ToUtf8(e.name).c_str(), e.stored_size, e.decoded_size, e.offset);
  }
  return 0;
}

int extract(const fs::path& path, const fs::path& out_dir, int force) {
  CArchiveFile archive;
  try {
    open_archive(archive, path, force);
  } catch (const CFileException& e) {
    return report(e);
  }

  // Every name is checked before anything is written.
  std::vector<fs::path> names;
  for (size_t i = 0; i < archive.GetEntryCount(); ++i) {
    const std::string name = Cp932ToUtf8(archive.GetEntry(i).name);
    names.push_back(confined_name(name));
    if (names.back().empty()) {
      fprintf(stderr, "arc-pack: %s: entry name leaves the output folder: %s\n", path.c_str(),
              name.c_str());
      return 1;
    }
  }

  std::error_code ec;
  fs::create_directories(out_dir, ec);
  if (!fs::is_directory(out_dir, ec)) {
    fprintf(stderr, "arc-pack: %s: cannot create the folder\n", out_dir.c_str());
    return 1;
  }
  std::vector<uint8_t> data;
  for (size_t i = 0; i < names.size(); ++i) {
    const ArchiveIndexEntry& e = archive.GetEntry(i);
    try {
      if (!archive.OpenEntryAt(i)) {
        fprintf(stderr, "arc-pack: %s: cannot open entry %s\n", path.c_str(), names[i].c_str());
        return 1;
      }
      data.resize(archive.GetSize());
      if (!data.empty()) archive.Read(data.data());
    } catch (const CFileException& ex) {
      return report(ex);
    }
    std::string error;
    if (!make_parents(out_dir, names[i], error)) {
      fprintf(stderr, "arc-pack: %s: %s\n", (out_dir / names[i]).c_str(), error.c_str());
      return 1;
    }
    const fs::path target = out_dir / names[i];
    if (fs::is_symlink(target, ec)) fs::remove(target, ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out ||
        !out.write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size())) ||
        !out.flush()) {
      fprintf(stderr, "arc-pack: %s: %s\n", target.c_str(), std::strerror(errno));
      return 1;
    }
    printf("%s %u %u %u\n", Cp932ToUtf8(e.name).c_str(), e.stored_size, e.decoded_size, e.offset);
  }
  return 0;
}

}  // namespace arc_pack
