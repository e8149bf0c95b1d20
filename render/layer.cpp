/*
 * Supplies the parts of a layer that do not depend on where its pixels live, and the process-wide
 * choice of raster kernels. The first layer built also builds the shared multiplication table. The
 * kernel choice starts as the best path the processor offers, SetRasterPath can change it, and
 * ActiveKernels turns it into a kernel set on each call.
 */
#include "render/layer.h"

#include <atomic>

#include "render/raster_kernels.h"
#include "render/raster_path.h"

namespace render {

namespace {

// Integer division rounds down: 100 * 200 / 255 is stored as 78. That rounding keeps the sum of
// two complementary weights within a byte.
struct MulTableHolder {
  MulTable table;
  MulTableHolder() {
    for (int a = 0; a < 256; ++a) {
      for (int i = 0; i < 256; ++i) table[a][i] = static_cast<uint8_t>(a * i / 255);
    }
  }
};

}  // namespace

const MulTable& ILayer::GetMulTable() {
  // Built once, on first use (the first layer's construction), and never freed.
  static const MulTableHolder holder;
  return holder.table;
}

ILayer::ILayer() { GetMulTable(); }

ILayer::~ILayer() = default;

void ILayer::Create(int width, int height, int param) {
  InitHeader(width, height);
  m_param = param;
}

const BitmapInfoHeader* ILayer::InitHeader(int width, int height) {
  m_header = BitmapInfoHeader{};
  m_header.width = width;
  m_header.height = height;
  // Multiplied in 64 bits, since width * height * 4 can pass the range of int before it is
  // narrowed.
  m_header.size_image =
      static_cast<uint32_t>(static_cast<int64_t>(width) * static_cast<int64_t>(height) * 4);
  return &m_header;
}

uint8_t* ILayer::GetPixelPtr(int x, int y) {
  uint8_t* bits = GetBits();
  return bits != nullptr ? bits + GetPixelOffset(x, y) : nullptr;
}

ILayer* ILayer::GetDC() { return nullptr; }

const BitmapInfoHeader* ILayer::GetHeader() const { return &m_header; }

int ILayer::GetWidth() const { return m_header.width; }

int ILayer::GetHeight() const { return m_header.height; }

// Positive whatever the row order; code walking from row to row needs GetRowStep, which carries
// the sign.
int ILayer::GetStride() const { return m_header.bit_count / 8 * m_header.width; }

int ILayer::Lock() { return 0; }

int ILayer::Unlock() { return 0; }

void ILayer::SetOrigin(int x, int y) { m_origin = LayerOrigin{x, y}; }

LayerOrigin ILayer::GetOrigin() const { return m_origin; }

int ILayer::IsRenderTarget() const { return 0; }

void ILayer::MarkModified() { m_uploaded = 0; }

// --- Kernel selection ------------------------------------------------------------

namespace {

RasterPath BestPath() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? RasterPath::kAvx2 : RasterPath::kSse2;
}

// Being a local static, the choice is initialised on first use, even when that happens during
// another file's static initialisation.
std::atomic<int>& SelectedPath() {
  static std::atomic<int> path{static_cast<int>(BestPath())};
  return path;
}

}  // namespace

bool IsRasterPathSupported(RasterPath path) {
  if (path == RasterPath::kAvx2) {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
  }
  return true;  // SSE2 is part of x86-64
}

bool SetRasterPath(RasterPath path) {
  // An unsupported path is refused and the former one stays, as running its kernels would hit
  // instructions the processor lacks.
  if (!IsRasterPathSupported(path)) return false;
  SelectedPath().store(static_cast<int>(path), std::memory_order_relaxed);
  return true;
}

RasterPath GetRasterPath() {
  return static_cast<RasterPath>(SelectedPath().load(std::memory_order_relaxed));
}

namespace detail {

const RowKernels& ActiveKernels() {
  switch (GetRasterPath()) {
    case RasterPath::kScalar:
      return kScalarKernels;
    case RasterPath::kSse2:
      return kSse2Kernels;
    case RasterPath::kAvx2:
      return kAvx2Kernels;
  }
  return kScalarKernels;
}

}  // namespace detail

}  // namespace render
