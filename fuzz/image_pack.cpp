// Packs, sprite sheets and image sets over arbitrary JSON. The input is split
// at zero bytes into the pack file, a sheet ("face.json") and an image set;
// "sheet.png" (4 x 2) and "face_0.png" are real pictures, so frames and
// variants can be cut. Every base and sub sprite named is then asked for.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/exceptions.h"
#include "fuzz/image_fuzz_game.h"
#include "platform/png_write.h"
#include "render/image_pack.h"
#include "render/package_image_set.h"

namespace {

std::string SmallPng(int w, int h) {
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4, 0x7F);
  const std::vector<uint8_t> png = platform::encode_png_opaque(bgra.data(), w, h);
  return std::string(png.begin(), png.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_support::ImageGame game_folder;
  static const bool written = [] {
    game_folder.Write("sheet.png", SmallPng(4, 2));
    game_folder.Write("face_0.png", SmallPng(2, 2));
    game_folder.Write("body.png", SmallPng(3, 3));
    return true;
  }();
  (void)written;
  fuzz_support::ImageGame* game = &game_folder;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= input.size() && parts.size() < 3; ++i) {
    if (i == input.size() || input[i] == '\0') {
      parts.push_back(input.substr(start, i - start));
      start = i + 1;
    }
  }
  while (parts.size() < 3) parts.push_back(parts.empty() ? input : parts.back());
  game->Write("pack.json", parts[0]);
  game->Write("face.json", parts[1]);
  game->Write("set.json", parts[2]);

  try {
    render::CImagePack pack(&game->archive());
    pack.Load(CStringUTF8("pack.json"), false);
    int asked = 0;
    for (const auto& [id, item] : pack.GetBaseItems()) {
      if (++asked > 8) break;
      (void)pack.GetBaseSprite(CStringUTF8(id));
    }
    for (const auto& [id, item] : pack.GetSubItems()) {
      for (const auto& [n, picture] : item->variants) {
        if (++asked > 32) break;
        (void)pack.GetSubSprite(CStringUTF8(id), n);
      }
    }
    render::CPackageImageSet set(&game->archive());
    set.Load(CStringUTF8("set.json"), false);
  } catch (const CFileException&) {
    // A picture name the files do not hold: the game would end with it shown.
  }
  return 0;
}
