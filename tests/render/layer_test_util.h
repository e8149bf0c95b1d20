/*
 * Builds layers of a chosen kind and size, fills them from a top-down list and reads them back in
 * the same order, so a test can state one expected list for bottom-up and top-down layers alike.
 * Reads and writes of single pixels go through GetPixelPtr, which hides the row order. Texture
 * layers made here share one static headless device. PathScope switches the process-wide raster
 * path for the length of a block and puts the former one back.
 */
#pragma once
// Helpers for the layer tests: layers of each kind filled from top-down pixel
// lists, and pixel access by (x, y) whatever the row order.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless_render_device.h"
#include "render/dib.h"
#include "render/layer.h"
#include "render/raster_path.h"
#include "render/texture_layer.h"

namespace render::test {

enum class Kind { kDib, kDibDc, kTexture };

inline const char* KindName(Kind k) {
  switch (k) {
    case Kind::kDib:
      return "Dib";
    case Kind::kDibDc:
      return "DibDc";
    case Kind::kTexture:
      return "Texture";
  }
  return "?";
}

inline const char* PathName(RasterPath p) {
  switch (p) {
    case RasterPath::kScalar:
      return "Scalar";
    case RasterPath::kSse2:
      return "Sse2";
    case RasterPath::kAvx2:
      return "Avx2";
  }
  return "?";
}

// Built on first use and kept until the program ends, so it outlives the layers that tests create
// on it.
inline platform::headless::HeadlessRenderDevice& TestDevice() {
  static platform::headless::HeadlessRenderDevice device;
  return device;
}

inline std::unique_ptr<ILayer> MakeLayer(Kind kind, int w, int h) {
  std::unique_ptr<ILayer> layer;
  switch (kind) {
    case Kind::kDib:
      layer = std::make_unique<CDIB>();
      break;
    case Kind::kDibDc:
      layer = std::make_unique<CDIBDC>();
      break;
    case Kind::kTexture:
      layer = std::make_unique<CTextureLayer>(&TestDevice());
      break;
  }
  layer->Create(w, h, 0);
  return layer;
}

inline uint32_t GetPx(ILayer& layer, int x, int y) {
  uint32_t v;
  // The coordinates go unchecked here, so the caller keeps x and y inside the layer.
  std::memcpy(&v, layer.GetPixelPtr(x, y), 4);
  return v;
}

inline void SetPx(ILayer& layer, int x, int y, uint32_t v) {
  std::memcpy(layer.GetPixelPtr(x, y), &v, 4);
}

// Pixels of a layer, top row first.
inline std::vector<uint32_t> Pixels(ILayer& layer) {
  std::vector<uint32_t> out;
  for (int y = 0; y < layer.GetHeight(); ++y) {
    for (int x = 0; x < layer.GetWidth(); ++x) out.push_back(GetPx(layer, x, y));
  }
  return out;
}

inline void Fill(ILayer& layer, const std::vector<uint32_t>& top_down) {
  size_t i = 0;
  for (int y = 0; y < layer.GetHeight(); ++y) {
    // at() throws when the list is shorter than width * height; surplus entries are ignored.
    for (int x = 0; x < layer.GetWidth(); ++x) SetPx(layer, x, y, top_down.at(i++));
  }
}

inline std::unique_ptr<ILayer> MakeFilled(Kind kind, int w, int h,
                                          const std::vector<uint32_t>& top_down) {
  auto layer = MakeLayer(kind, w, h);
  Fill(*layer, top_down);
  return layer;
}

// Random pixels whose alpha is often exactly 0 or 255, so every special case of
// the rules is met.
inline uint32_t RandomPixel(std::mt19937& rng) {
  const uint32_t colour = rng() & 0xFFFFFFu;
  uint32_t alpha;
  // Two of the five outcomes pin alpha to 0 or 255; the other three draw it from the whole range.
  switch (rng() % 5) {
    case 0:
      alpha = 0;
      break;
    case 1:
      alpha = 255;
      break;
    default:
      alpha = rng() & 0xFFu;
  }
  return colour | (alpha << 24);
}

inline std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// Restores the default raster path when a test ends.
class PathScope {
 public:
  // Members are initialised in the order they are declared, so m_saved must stay ahead of m_ok: it
  // has to read the old path before SetRasterPath changes it.
  explicit PathScope(RasterPath path) : m_saved(GetRasterPath()), m_ok(SetRasterPath(path)) {}
  ~PathScope() { SetRasterPath(m_saved); }
  bool ok() const { return m_ok; }

 private:
  RasterPath m_saved;
  bool m_ok;
};

inline std::vector<RasterPath> AllPaths() {
  return {RasterPath::kScalar, RasterPath::kSse2, RasterPath::kAvx2};
}

}  // namespace render::test
