// The built-in PNG loader over arbitrary bytes: the header read and the full
// decode must agree and never read or allocate beyond their limits.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  const auto length = static_cast<uint32_t>(size);
  ImageInfo info{};
  const int32_t info_result = platform::png::GetImageInfo(data, 1, length, &info);
  VumaImageBlock header{nullptr, 0};
  VumaImageBlock pixels{nullptr, 0};
  const int32_t result = platform::png::GetImage(data, 1, length, &header, &pixels);
  if (result == 0) {
    if (info_result != 0 || pixels.data == nullptr || header.size != 12) std::abort();
    int32_t w = 0;
    int32_t h = 0;
    std::memcpy(&w, header.data, 4);
    std::memcpy(&h, static_cast<uint8_t*>(header.data) + 4, 4);
    if (w != info.width || h != info.height) std::abort();
    if (pixels.size != static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4) std::abort();
    // Touch the first and last byte.
    volatile uint8_t first = static_cast<uint8_t*>(pixels.data)[0];
    volatile uint8_t last = static_cast<uint8_t*>(pixels.data)[pixels.size - 1];
    (void)first;
    (void)last;
  }
  std::free(header.data);
  std::free(pixels.data);
  return 0;
}
