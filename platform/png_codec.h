#pragma once
// The built-in PNG loader: the three loader calls of image_loader_abi.h over
// libpng's low-level reader, for the extension ".png".
//
// Decoding keeps the stored samples: no gamma or colour-space conversion (gAMA,
// cHRM, sRGB and iCCP are ignored). Palettes, grey and depths below 8 are
// expanded, tRNS becomes alpha, 16-bit samples are scaled to 8, interlaced
// pictures are de-interlaced. The pixel block is BGRA, bottom row first; the
// header block is int32 width, int32 height, int32 0.
//
// Limits: width and height 1..16384 and at most 2^26 pixels; a CRC error in a
// critical chunk fails, one in an ancillary chunk drops that chunk. A damaged
// file fails the call (non-zero) without allocating more than its limits.
//
// Threading: every call is independent; safe from any thread.
#include <cstdint>

#include "platform/image_loader_abi.h"

namespace platform::png {

inline constexpr int32_t kMaxSide = 16384;
inline constexpr int64_t kMaxPixels = int64_t{1} << 26;

// ".png".
const char* GetExec();
// Reads the signature and the IHDR chunk only.
int32_t GetImageInfo(const void* data, int32_t flag, uint32_t size, ImageInfo* info);
int32_t GetImage(const void* data, int32_t flag, uint32_t size, VumaImageBlock* header,
                 VumaImageBlock* pixels);

}  // namespace platform::png
