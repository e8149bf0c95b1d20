#pragma once
// Fake glyphs for the text-layout tests and the fuzz target: every code point
// is a solid block whose size encodes it (width 2 + cp % 5, height 2 + cp / 5
// % 5, both cut to the cell), at the top-left of its cell; the three marks
// that vertical writing shifts sit at the bottom-left instead, as a real face
// draws them. A font made with an escapement turns the block (width and
// height swap). ■ (U+25A0) fills its whole cell. Every glyph asked for is logged with the font that
// drew it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/glyphs.h"
#include "render/layer.h"
#include "render/sprite.h"

namespace ui::test {

struct GlyphCall {
  int escapement = 0;
  int cell_height = 0;
  char32_t code_point = 0;
  bool operator==(const GlyphCall&) const = default;
};

inline constexpr char32_t kFullBlock = U'\u25A0';

inline int BlockWidth(char32_t c) { return 2 + static_cast<int>(c % 5); }
inline int BlockHeight(char32_t c) { return 2 + static_cast<int>(c / 5 % 5); }
inline bool SitsLow(char32_t c) { return c == U'\u3002' || c == U'\u3001' || c == U'\uFF0E'; }

class FakeGlyphFont : public platform::GlyphFont {
 public:
  FakeGlyphFont(const platform::FontRequest& request, std::vector<GlyphCall>* log)
      : m_request(request), m_log(log) {
    m_metrics.height = request.cell_height;
    m_metrics.ascent = request.cell_height;
    m_metrics.descent = 0;
    m_metrics.ave_char_width = 0;
  }
  const platform::TextMetrics& metrics() const override { return m_metrics; }
  const platform::GlyphMask& glyph(char32_t c) override {
    if (m_log != nullptr) m_log->push_back({m_request.escapement, m_request.cell_height, c});
    const int cell = m_request.cell_height;
    int w = c == kFullBlock ? cell : std::min(BlockWidth(c), cell);
    int h = c == kFullBlock ? cell : std::min(BlockHeight(c), cell);
    if (m_request.escapement != 0) std::swap(w, h);
    m_mask = platform::GlyphMask{};
    if (c == 0 || c == U' ') return m_mask;
    m_mask.black_box_x = w;
    m_mask.black_box_y = h;
    m_mask.advance_x = cell;
    if (m_request.escapement == 0) {
      m_mask.origin_x = 0;
      m_mask.origin_y = SitsLow(c) ? h : cell;  // top = ascent - origin_y
    } else {
      m_mask.origin_x = 0;
      m_mask.origin_y = 0;  // top = |origin_y|, left = (0 - w) / 2 -> 0
    }
    m_mask.levels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 64);
    return m_mask;
  }

 private:
  platform::FontRequest m_request;
  std::vector<GlyphCall>* m_log;
  platform::TextMetrics m_metrics;
  platform::GlyphMask m_mask;
};

class FakeGlyphSource : public platform::GlyphSource {
 public:
  std::unique_ptr<platform::GlyphFont> open(const platform::FontRequest& request) override {
    if (request.cell_height <= 0 || request.cell_height > platform::kMaxGlyphCellHeight) {
      return nullptr;
    }
    return std::make_unique<FakeGlyphFont>(request, log_enabled ? &log : nullptr);
  }
  bool log_enabled = true;
  std::vector<GlyphCall> log;
};

inline uint32_t PixelAt(render::ILayer& layer, int x, int y) {
  uint32_t v;
  std::memcpy(&v, layer.GetPixelPtr(x, y), 4);
  return v;
}

// The bounding box of the pixels with ink (alpha above 0) inside `within`;
// empty when there are none.
inline render::SpriteRect InkBox(render::ILayer& layer, render::SpriteRect within) {
  within.left = std::max(within.left, 0);
  within.top = std::max(within.top, 0);
  within.right = std::min(within.right, layer.GetWidth());
  within.bottom = std::min(within.bottom, layer.GetHeight());
  render::SpriteRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  bool any = false;
  for (int y = within.top; y < within.bottom; ++y) {
    for (int x = within.left; x < within.right; ++x) {
      if ((PixelAt(layer, x, y) >> 24) == 0) continue;
      any = true;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return any ? box : render::SpriteRect{};
}

inline render::SpriteRect WholeLayer(render::ILayer& layer) {
  return {0, 0, layer.GetWidth(), layer.GetHeight()};
}

}  // namespace ui::test
