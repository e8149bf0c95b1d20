// Image tables over arbitrary bytes: load the table from the image archive,
// then decode every entry into a small layer.
#include <cstdint>
#include <string_view>

#include "fuzz/image_fuzz_game.h"
#include "render/image_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_support::ImageGame game;
  game.Write("t.tbl", std::string_view(reinterpret_cast<const char*>(data), size));
  render::CImageTable table(&game.archive());
  if (!table.Load(CStringUTF8("t.tbl"))) return 0;
  std::unique_ptr<render::ILayer> layer = render::CreateLayer(0, 8, 8, 0);
  int decoded = 0;
  for (const auto& [name, entry] : table.GetEntries()) {
    if (++decoded > 16) break;
    (void)table.DecodeEntry(CStringUTF8(name), *layer);
  }
  return 0;
}
