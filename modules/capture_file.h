#pragma once
// Screen captures and capture files: the operations the capture module (39),
// the save and load screen (its thumbnails) and the template manager share.
//
// Capture file (little-endian): int32 width, int32 height, then width x height
// pixels of 4 bytes (blue, green, red, alpha), the bottom row of the picture
// first, rows without gaps. Bytes after the pixels are ignored.
//
// Names are expanded with ExpandPathMacros (lower-cased, then the macros), so
// they lie in the save folder or inside the game folder; a name that would
// leave them (absolute, "..") is a file that does not exist, or cannot be
// created.
//
// Every failure is thrown as a CExecException holding the message alone (the
// caller adds the script trace where it wants one):
// - load: "%s がありません。" (the expanded name) for a missing file;
//   "キャプチャーデータの読み込みに失敗しました" for a file that cannot be
//   read, a width or height outside 1 to 16384, more than 2^26 pixels or a
//   pixel block shorter than the sizes say. The sprite is untouched then.
// - save: "%s の作成に失敗しました。" when the file cannot be created,
//   "キャプチャーデータの書き込みに失敗しました" when writing fails. Saving
//   is atomic: on either failure the old file is left as it was.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/base/string_utf8.h"
#include "render/layer.h"
#include "render/sprite.h"

namespace modules {

inline constexpr const char* kCaptureMissing = "%s がありません。";
inline constexpr const char* kCaptureReadFailed = "キャプチャーデータの読み込みに失敗しました";
inline constexpr const char* kCaptureCreateFailed = "%s の作成に失敗しました。";
inline constexpr const char* kCaptureWriteFailed = "キャプチャーデータの書き込みに失敗しました";
inline constexpr const char* kSpriteCreateFailed = "スプライトオブジェクトの作成に失敗しました。";

// The largest side and pixel count of a capture picture.
inline constexpr int32_t kMaxCaptureSide = 16384;
inline constexpr int64_t kMaxCapturePixels = int64_t{1} << 26;

// True for a picture size that a capture file or a capture sprite may have.
bool IsCaptureSize(int64_t width, int64_t height);

// The bytes of a capture file of `layer`'s picture (kind 0, 1 or 2; a texture
// layer's top-down rows are written bottom row first like the others).
std::vector<uint8_t> EncodeCaptureFile(render::ILayer& layer);

// A new layer of `kind` (0 CDIB, 1 CDIBDC, 2 texture with `parameter` as its
// render-target flag) holding the picture of a capture file; null when the
// bytes are not a capture file (see the size rules above).
std::unique_ptr<render::ILayer> DecodeCaptureFile(std::span<const uint8_t> bytes, int kind,
                                                  int parameter);

// The sprite's picture becomes the file's: a new layer of the sprite's own
// kind (a texture keeps the sprite's dynamic flag), at the sprite's position
// and priority. Sprites of other kinds (containers, balloons) are refused
// with "スプライトオブジェクトを渡してください".
void LoadCaptureData(CStringUTF8 name, render::ISpriteLayer& sprite);
// Writes the sprite's picture as a capture file.
void SaveCaptureData(CStringUTF8 name, render::ISpriteLayer& sprite);

// Renders every listed sprite of priority up to and including `limit` (every
// sprite for -1) at the logical screen size off screen and stretches the
// picture into the whole of `target` (area average, alpha 255). Without a
// display device the capture is black.
void CaptureIntoLayer(int limit, render::ILayer& target);

// A capture sprite of width x height, not filed anywhere: a kind-1 sprite with
// the dynamic flag, at (0, 0), priority -1, holding the whole screen (limit
// -1) stretched to its size. A side of 0 or less gives an empty picture; a
// side above 16384 or more than 2^26 pixels throws
// "スプライトオブジェクトの作成に失敗しました。".
std::unique_ptr<render::ISpriteLayer> MakeCaptureSprite(int32_t width, int32_t height);

}  // namespace modules
