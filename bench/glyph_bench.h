#pragma once
// The uncached comparison of glyph_bench: FreeType loads and renders every
// character, then the same level conversion and copy into the layer as ours.
#include <cstdint>
#include <string>

#include "render/layer.h"

namespace bench {

struct UncachedRun {
  bool ok = false;
  uint64_t glyphs = 0;
  double seconds = 0;
};

// Draws `text` in rows of `cell` x `cell` cells across `target`, `rounds` times.
UncachedRun RunFreeTypeUncached(const std::string& font_file, int font_index, int cell,
                                const std::u32string& text, int rounds, render::ILayer& target);

}  // namespace bench
