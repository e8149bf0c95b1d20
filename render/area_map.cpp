/*
 * Turns an area file into two copies of its numbers: a pixel layer for callers that ask for a
 * layer, and the plain cell array that hit tests read. Loading goes from archive bytes through
 * parsing to a complete replacement of the old map, so a failed load changes neither copy.
 * Position, centre and scale are then set independently, and `GetAreaAt` combines them on each
 * query without building a resized picture.
 */
#include "render/area_map.h"

#include <cmath>

#include "script/script_host.h"

namespace render {

CArea::~CArea() { CArea::Release(); }

void CArea::Release() {
  m_map.reset();
  m_cells.clear();
  m_cells.shrink_to_fit();
  m_width = 0;
  m_height = 0;
  m_scaled_width = 0;
  m_scaled_height = 0;
}

void CArea::Report(const CStringUTF8& message) const {
  if (m_host != nullptr) m_host->ShowMessageBox(m_host->FormatScriptError(message), 0);
}

bool CArea::LoadAreaMap(const CStringUTF8& name, script::ScriptHost& host) {
  // Set before anything can fail, because `Report` stays silent without a host.
  m_host = &host;
  std::vector<uint8_t> bytes;
  // The document reports a missing file itself, with the script trace.
  if (!host.ReadArchiveFile(name, bytes)) return false;
  if (!LoadAreaMapBytes(bytes)) {
    Report(CStringUTF8(name.str() + " のエリアマップが壊れています。"));
    return false;
  }
  m_name = name;
  return true;
}

bool CArea::LoadAreaMapBytes(std::span<const uint8_t> bytes) {
  AreaMapData data;
  if (!ParseAreaMap(bytes, data)) return false;
  auto map = std::make_unique<CDIBDC>();
  map->Create(data.width, data.height, 0);
  uint8_t* bits = map->GetBits();
  for (int32_t y = 0; y < data.height; ++y) {
    const uint16_t* row = data.cells.data() + static_cast<size_t>(y) * data.width;
    for (int32_t x = 0; x < data.width; ++x) {
      uint8_t* p = bits + map->GetPixelOffset(x, y);
      p[0] = static_cast<uint8_t>(row[x] >> 8);
      p[1] = static_cast<uint8_t>(row[x] & 0xFF);
    }
  }
  // Members change only from here on, after the parse and the pixel fill. Placement and scale
  // return to their defaults with each new map.
  m_map = std::move(map);
  m_cells = std::move(data.cells);
  m_width = data.width;
  m_height = data.height;
  m_position = {};
  m_center = {};
  m_scale = {1.0f, 1.0f};
  m_scaled_width = m_width;
  m_scaled_height = m_height;
  return true;
}

namespace {

// Truncated toward zero and held inside 32 bits (a float of 2^31 has no int32).
int32_t WholePixels(float v) {
  // NaN is the one value unequal to itself; it becomes 0. 7.9 gives 7 and -7.9 gives -7.
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

void CArea::SetCenter(float x, float y) { m_center = {WholePixels(x), WholePixels(y)}; }

SpritePointF CArea::GetCenter() const {
  return {static_cast<float>(m_center.x), static_cast<float>(m_center.y)};
}

void CArea::SetScale(float sx, float sy) {
  // Width 5 at scale 0.5 gives 2.5, so 2 pixels. A negative scale passes the size check and ends
  // as an empty side below.
  const double w = std::trunc(static_cast<double>(m_width) * sx);
  const double h = std::trunc(static_cast<double>(m_height) * sy);
  if (!std::isfinite(w) || !std::isfinite(h) || w > kAreaMapMaxSide || h > kAreaMapMaxSide) {
    Report(CStringUTF8((m_name.IsEmpty() ? std::string("?") : m_name.str()) +
                       " のエリアマップは大きすぎて拡大できません。"));
    return;
  }
  m_scale = {sx, sy};
  // A side that truncates to 0 (or below) leaves an empty map: no area anywhere.
  m_scaled_width = w > 0 ? static_cast<int32_t>(w) : 0;
  m_scaled_height = h > 0 ? static_cast<int32_t>(h) : 0;
}

uint16_t CArea::GetAreaAt(int x, int y) const {
  if (m_cells.empty() || m_scaled_width <= 0 || m_scaled_height <= 0) return kNoArea;
  // Widened first, since position minus centre can exceed 32 bits.
  const int64_t left = static_cast<int64_t>(m_position.x) - m_center.x;
  const int64_t top = static_cast<int64_t>(m_position.y) - m_center.y;
  const int64_t dx = x - left;
  const int64_t dy = y - top;
  if (dx < 0 || dy < 0 || dx >= m_scaled_width || dy >= m_scaled_height) return kNoArea;
  // The cell nearest the centre of the scaled pixel.
  const int64_t cx = (2 * dx + 1) * m_width / (2 * static_cast<int64_t>(m_scaled_width));
  // With 4 cells scaled to 2 pixels, pixel 0 reads cell 1 and pixel 1 reads cell 3.
  const int64_t cy = (2 * dy + 1) * m_height / (2 * static_cast<int64_t>(m_scaled_height));
  return m_cells[static_cast<size_t>(cy * m_width + cx)];
}

}  // namespace render
