#pragma once
// The commands of arc-pack. Each answers the exit status (0 done, 1 failed) and
// prints its own one-line error on standard error.
#include <filesystem>

namespace arc_pack {

int pack(const std::filesystem::path& src_dir, const std::filesystem::path& out_file, bool lzss);
int list(const std::filesystem::path& archive);
// `force`: 0 detect from the sizes, 1 compressed, -1 plain.
int extract(const std::filesystem::path& archive, const std::filesystem::path& out_dir, int force);

}  // namespace arc_pack
