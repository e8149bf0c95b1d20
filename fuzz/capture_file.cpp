// A capture file as a thumbnail load reads it, into a small sprite: a refused
// file leaves the sprite as it was, and an accepted one gives back exactly the
// bytes it was read from when written again.
#include "modules/capture_file.h"

#include <cstdlib>
#include <cstring>

#include "render/sprite_layer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  render::CSpriteLayer sprite(0);
  sprite.Create(5, 7, 2, 2, -1);
  for (int kind : {0, 1}) {
    std::unique_ptr<render::ILayer> layer = modules::DecodeCaptureFile({data, size}, kind, 0);
    if (!layer) {
      if (sprite.GetWidth() != 2 || sprite.GetHeight() != 2) abort();
      continue;
    }
    sprite.AttachLayer(std::move(layer), 5, 7, -1);
    const std::vector<uint8_t> again = modules::EncodeCaptureFile(*sprite.GetPixelLayer());
    if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0) abort();
    if (sprite.GetPosition().x != 5 || sprite.GetPosition().y != 7) abort();
  }
  return 0;
}
