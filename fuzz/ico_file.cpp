// The icon reader on a whole .ico file, as the window host reads "System" "Icon":
// any image it answers must have the size it claims.
#include <cstdlib>

#include "platform/sdl/ico_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<platform::sdl::IconImage> icon = platform::sdl::decode_ico({data, size});
  if (icon && icon->rgba.size() != static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height) * 4) abort();
  return 0;
}
