// An area map file as the area module loads it, then hit tests around and inside
// the map and a scale taken from the input: a refused file makes nothing, and a
// hit test never reads outside the numbers.
#include "render/area_map.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  render::CArea area;
  const bool loaded = area.LoadAreaMapBytes({data, size});
  if (!loaded && (area.HasMap() || area.GetAreaAt(0, 0) != render::kNoArea)) abort();
  if (!loaded) return 0;
  const int w = area.GetMapWidth();
  const int h = area.GetMapHeight();
  const int points[][2] = {{0, 0}, {w - 1, h - 1}, {w, h}, {-1, 0}, {w / 2, h / 2}};
  for (const auto& p : points) (void)area.GetAreaAt(p[0], p[1]);
  // The last 8 bytes as a scale pair (often NaN, huge or negative).
  if (size >= 16) {
    float s[2];
    std::memcpy(s, data + size - 8, sizeof s);
    area.SetScale(s[0], s[1]);
    area.SetPosition(3, -2);
    area.SetCenter(1.5f, 0.5f);
    const int sw = area.GetScaledWidth();
    const int sh = area.GetScaledHeight();
    if (sw < 0 || sh < 0 || sw > render::kAreaMapMaxSide || sh > render::kAreaMapMaxSide) abort();
    for (const auto& p : points) (void)area.GetAreaAt(p[0] * 2, p[1] * 3);
    (void)area.GetAreaAt(sw + 1, sh - 3);
  }
  return 0;
}
