// The data archive as a whole: open it (plain and compressed), open and read
// every entry (the LZSS decoder included), then arc-pack's extraction, whose
// entry names must never place a file outside its output folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/archive_file.h"
#include "core/base/exceptions.h"
#include "tools/arc-pack/arc_pack.h"

namespace fs = std::filesystem;

namespace {

const fs::path& work_folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "vuma-fuzz-arc-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return folder;
}

void read_all(const fs::path& path, bool compressed) {
  CArchiveFile archive;
  archive.SetLooseFolder(std::nullopt);
  try {
    archive.OpenArchive(CStringUTF8(path.string()), compressed, true);
    const size_t count = std::min<size_t>(archive.GetEntryCount(), 64);
    std::vector<uint8_t> buffer;
    for (size_t i = 0; i < count; ++i) {
      try {
        if (!archive.OpenEntryAt(i)) continue;
        const uint32_t size = archive.GetSize();
        if (size > (1u << 22)) continue;  // valid, but not worth the time
        buffer.assign(size, 0);
        archive.Read(buffer.data());
      } catch (const CFileException&) {
      }
    }
  } catch (const CFileException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path folder = work_folder();
  const fs::path archive = folder / "in.arc";
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  read_all(archive, false);
  read_all(archive, true);

  const fs::path out = folder / "out";
  std::error_code ec;
  fs::remove_all(out, ec);
  fs::create_directory(out, ec);
  (void)arc_pack::extract(archive, out, 0);
  // Only the archive and the output folder may be in the work folder.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path name = entry.path().filename();
    if (name != "in.arc" && name != "out") std::abort();
  }
  fs::remove_all(out, ec);
  return 0;
}
