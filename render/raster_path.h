#pragma once
// Which row kernels the hot raster operations use. Every path gives the same bytes;
// the scalar one is the reference the vector ones are checked against. The default
// is the fastest path the CPU has. Meant for start-up and for tests: switching while
// another thread runs raster operations is safe but mixes paths between rows.
namespace render {

enum class RasterPath { kScalar, kSse2, kAvx2 };

bool IsRasterPathSupported(RasterPath path);
// False (and nothing changes) when the CPU lacks the path.
bool SetRasterPath(RasterPath path);
RasterPath GetRasterPath();

}  // namespace render
