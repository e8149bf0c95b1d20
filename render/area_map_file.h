#pragma once
// The area map file: int32 width, int32 height (little-endian), then width x
// height uint16 area numbers, rows top first, left to right; 0xFFFF is no area.
// Both sides lie in 1..32768 and the file holds at least 8 + 2 x width x height
// bytes (later bytes are ignored). Shared by the engine's reader and the
// areamap-pack tool; nothing here allocates before the size is checked.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace render {

inline constexpr int32_t kAreaMapMaxSide = 32768;
inline constexpr uint16_t kNoArea = 0xFFFF;

struct AreaMapData {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> cells;  // width x height, top row first
};

// False (and `out` untouched) for a file that is too short or whose sizes are
// out of range.
inline bool ParseAreaMap(std::span<const uint8_t> bytes, AreaMapData& out) {
  if (bytes.size() < 8) return false;
  auto i32 = [&](size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[at]) |
                                (static_cast<uint32_t>(bytes[at + 1]) << 8) |
                                (static_cast<uint32_t>(bytes[at + 2]) << 16) |
                                (static_cast<uint32_t>(bytes[at + 3]) << 24));
  };
  const int32_t w = i32(0);
  const int32_t h = i32(4);
  if (w <= 0 || h <= 0 || w > kAreaMapMaxSide || h > kAreaMapMaxSide) return false;
  const uint64_t count = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  if (static_cast<uint64_t>(bytes.size()) - 8 < count * 2) return false;
  AreaMapData map;
  map.width = w;
  map.height = h;
  map.cells.resize(static_cast<size_t>(count));
  const uint8_t* p = bytes.data() + 8;
  for (size_t i = 0; i < map.cells.size(); ++i) {
    map.cells[i] = static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  }
  out = std::move(map);
  return true;
}

inline std::vector<uint8_t> EncodeAreaMap(const AreaMapData& map) {
  std::vector<uint8_t> out;
  out.reserve(8 + map.cells.size() * 2);
  for (int32_t v : {map.width, map.height}) {
    const auto u = static_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(u >> (8 * b)));
  }
  for (uint16_t c : map.cells) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

}  // namespace render
