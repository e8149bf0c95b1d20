// Reads arbitrary bytes as a music list: the reader and the row parse must
// either fill the table or throw MusicListError, and every entry must sit
// under its own ID.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extension/gamemode/music_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  gamemode::MusicTable table;
  try {
    const auto reader = gamemode::ReadMusicList(bytes, "music.csv");
    gamemode::ParseMusicList(*reader, "music.csv", table);
  } catch (const gamemode::MusicListError&) {
  }
  for (const auto& [id, entry] : table) {
    if (entry.id != id || entry.file.str().empty()) __builtin_trap();
  }
  return 0;
}
