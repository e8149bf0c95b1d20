#pragma once
// Golden pictures of text drawn with IPAGothic (tests/fixtures/ui/golden/): the
// stamp of the FreeType version and font file they were made with (kept in the
// folder's README), and whether a run was asked to rewrite them
// (VUMA_UPDATE_GOLDENS=1). Needs zlib and FreeType in the test's link.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/freetype_glyphs.h"

namespace golden_files {

inline std::filesystem::path Folder() {
  return std::filesystem::path(VUMA_SOURCE_DIR) / "tests/fixtures/ui/golden";
}

// "crc32 XXXXXXXX size N" of the file fontconfig gives for IPAGothic; empty
// when the font is not installed.
inline std::string FontStamp() {
  platform::FreeTypeGlyphSource source(nullptr);
  const auto face = source.resolve("IPAGothic", 400);
  if (!face) return {};
  std::ifstream in(face->file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                          static_cast<uInt>(bytes.size()));
  char buf[64];
  std::snprintf(buf, sizeof buf, "crc32 %08lx size %zu", crc, bytes.size());
  return buf;
}

// The two README lines that name this machine's FreeType and font.
inline std::string MachineStamp() {
  return "- FreeType: `" + platform::FreeTypeGlyphSource::freetype_version() +
         "`\n- IPAGothic: `" + FontStamp() + "`\n";
}

inline std::string Readme() {
  std::ifstream in(Folder() / "README.md");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool UpdateRequested() {
  const char* value = std::getenv("VUMA_UPDATE_GOLDENS");
  return value != nullptr && std::string(value) == "1";
}

}  // namespace golden_files
