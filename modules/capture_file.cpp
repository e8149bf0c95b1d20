/*
 * Turns layer pixels into the byte form of a capture file and back, and renders the screen into
 * layers of another size. Saving builds the whole byte block in memory with EncodeCaptureFile and
 * then writes it through an atomic file. Loading checks header and length, decodes into a fresh
 * layer and hands that to the sprite last, so a failed load leaves the old picture in place. Both
 * name-based operations go through Expand, where an empty path means the name was refused. Live
 * captures skip the file format and use CaptureIntoLayer.
 */
#include "modules/capture_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/base/exceptions.h"
#include "core/base/path_macros.h"
#include "core/base/system_info.h"
#include "platform/files.h"
#include "render/area_scale.h"
#include "render/dib.h"
#include "render/display_device.h"
#include "render/image_archive.h"
#include "render/sprite_layer.h"

namespace modules {

namespace {

constexpr const char* kNotASprite = "スプライトオブジェクトを渡してください";
constexpr size_t kHeaderBytes = 8;

// Shifting out the low byte first fixes the order whatever the host's: 258 is stored as 2, 1, 0,
// 0.
void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Each byte is widened to unsigned before its shift; a top byte of 128 or more shifted as an int
// would run into the sign bit.
int32_t GetInt32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                              uint32_t{p[3]} << 24);
}

// The name as messages show it: expanded, or (for a name that may not be
// opened at all) lower-cased with its macros replaced.
struct ExpandedName {
  CStringUTF8 path;  // empty: refused
  CStringUTF8 shown;
};

// Expansion works in place and leaves the name empty on refusal, so a copy is taken first to have
// something to show in the message.
ExpandedName Expand(CStringUTF8 name) {
  CStringUTF8 text = name;
  ExpandPathMacros(name);
  if (!name.IsEmpty()) return {name, name};
  ExpandPathMacroText(text);
  return {CStringUTF8(), text};
}

[[noreturn]] void Fail(const char* message) { throw CExecException(CStringUTF8(message)); }

}  // namespace

// The 64-bit parameters keep the product from overflowing. Both limits matter: 8192 x 8192 is
// exactly 2^26 and passes, while 16384 x 16384 meets the side limit but has too many pixels.
bool IsCaptureSize(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxCaptureSide && height <= kMaxCaptureSide &&
         width * height <= kMaxCapturePixels;
}

std::vector<uint8_t> EncodeCaptureFile(render::ILayer& layer) {
  const int w = layer.GetBits() != nullptr ? std::max(0, layer.GetWidth()) : 0;
  const int h = layer.GetBits() != nullptr ? std::max(0, layer.GetHeight()) : 0;
  std::vector<uint8_t> out;
  out.reserve(kHeaderBytes + static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
  PutInt32(out, w);
  PutInt32(out, h);
  // A layer without bits ends here as a header of two zeros, which DecodeCaptureFile refuses.
  if (w == 0 || h == 0) return out;
  layer.Lock();
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* row = layer.GetPixelPtr(0, y);
    out.insert(out.end(), row, row + static_cast<size_t>(w) * 4u);
  }
  layer.Unlock();
  return out;
}

std::unique_ptr<render::ILayer> DecodeCaptureFile(std::span<const uint8_t> bytes, int kind,
                                                  int parameter) {
  if (bytes.size() < kHeaderBytes) return nullptr;
  const int32_t w = GetInt32(bytes.data());
  const int32_t h = GetInt32(bytes.data() + 4);
  if (!IsCaptureSize(w, h)) return nullptr;
  const uint64_t row_bytes = static_cast<uint64_t>(w) * 4u;
  // The subtraction cannot wrap, because the header length was checked first.
  if (bytes.size() - kHeaderBytes < row_bytes * static_cast<uint64_t>(h)) return nullptr;
  std::unique_ptr<render::ILayer> layer = render::CreateLayer(kind, w, h, parameter);
  if (!layer || layer->GetBits() == nullptr) return nullptr;
  // A texture may be cut to the device's largest texture: the rows that fit.
  const int lw = std::min(layer->GetWidth(), w);
  const int lh = std::min(layer->GetHeight(), h);
  layer->Lock();
  for (int y = 0; y < lh; ++y) {
    // Undoes the bottom-first order: with h = 3, layer row 0 comes from stored row 2. Counting
    // from h rather than lh means a shortened layer keeps the top of the picture.
    const uint8_t* src = bytes.data() + kHeaderBytes + static_cast<uint64_t>(h - 1 - y) * row_bytes;
    std::memcpy(layer->GetPixelPtr(0, y), src, static_cast<size_t>(lw) * 4u);
  }
  layer->MarkModified();
  layer->Unlock();
  return layer;
}

void LoadCaptureData(CStringUTF8 name, render::ISpriteLayer& sprite) {
  const int kind = sprite.GetLayerKind();
  if (kind < 0 || kind > 2) Fail(kNotASprite);
  const ExpandedName file = Expand(std::move(name));
  std::error_code ec;
  const std::filesystem::path path(file.path.str());
  // The error_code overload reports through ec instead of throwing, and a folder counts as
  // missing.
  if (file.path.IsEmpty() || !std::filesystem::is_regular_file(path, ec)) {
    throw CExecException(FormatString(kCaptureMissing, file.shown));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CExecException(FormatString(kCaptureMissing, file.shown));
  const uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) Fail(kCaptureReadFailed);
  uint8_t header[kHeaderBytes];
  if (!in.read(reinterpret_cast<char*>(header), kHeaderBytes)) Fail(kCaptureReadFailed);
  const int32_t w = GetInt32(header);
  const int32_t h = GetInt32(header + 4);
  // The sizes are checked against the limits and the file before anything is
  // allocated; only the bytes the picture needs are read.
  if (!IsCaptureSize(w, h)) Fail(kCaptureReadFailed);
  const uint64_t pixel_bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4u;
  if (size < kHeaderBytes + pixel_bytes) Fail(kCaptureReadFailed);
  std::vector<uint8_t> bytes(kHeaderBytes + pixel_bytes);
  std::memcpy(bytes.data(), header, kHeaderBytes);
  if (!in.read(reinterpret_cast<char*>(bytes.data() + kHeaderBytes),
               static_cast<std::streamsize>(pixel_bytes))) {
    Fail(kCaptureReadFailed);
  }
  std::unique_ptr<render::ILayer> layer =
      DecodeCaptureFile(bytes, kind, kind == 2 && sprite.GetOwner() ? 1 : 0);
  if (!layer) Fail(kCaptureReadFailed);
  const render::SpritePoint at = sprite.GetPosition();
  // Reached only with a complete layer; position and priority are passed back in so that the swap
  // keeps them.
  sprite.AttachLayer(std::move(layer), at.x, at.y, sprite.GetPriority());
}

void SaveCaptureData(CStringUTF8 name, render::ISpriteLayer& sprite) {
  const ExpandedName file = Expand(std::move(name));
  if (file.path.IsEmpty()) throw CExecException(FormatString(kCaptureCreateFailed, file.shown));
  render::ILayer* picture = sprite.GetPixelLayer();
  std::vector<uint8_t> bytes;
  if (picture != nullptr) {
    bytes = EncodeCaptureFile(*picture);
  } else {
    // A sprite with no pixel layer still saves, as eight zero bytes (0 x 0) that LoadCaptureData
    // answers with the read error.
    bytes.assign(kHeaderBytes, 0);
  }
  const std::filesystem::path path(file.path.str());
  platform::AtomicFile out;
  if (!out.open(path)) throw CExecException(FormatString(kCaptureCreateFailed, file.shown));
  if (!out.write(std::span<const uint8_t>(bytes))) Fail(kCaptureWriteFailed);
  if (!out.commit()) Fail(kCaptureWriteFailed);
  platform::invalidate_folder(path.parent_path());
}

void CaptureIntoLayer(int limit, render::ILayer& target) {
  if (target.GetBits() == nullptr || target.GetWidth() <= 0 || target.GetHeight() <= 0) return;
  CSystemInfo& settings = CSystemInfo::Instance();
  const int sw = static_cast<int>(settings.GetScreenSize(CStringUTF8("width")));
  const int sh = static_cast<int>(settings.GetScreenSize(CStringUTF8("height")));
  // An unusable screen size leaves the target as it was, before any bitmap is created for it.
  if (!IsCaptureSize(sw, sh)) return;
  render::CDIBDC screen;
  screen.Create(sw, sh, 1);
  if (render::CDisplayDevice* device = render::GetDisplayDevice())
    device->CaptureTo(limit, &screen);
  render::AreaScaleWhole(target, screen);
  target.FillAlpha(0, 0, target.GetWidth(), target.GetHeight(), 255);
}

std::unique_ptr<render::ISpriteLayer> MakeCaptureSprite(int32_t width, int32_t height) {
  // Only oversize is refused here: -5 x 100 passes and then skips the capture below.
  if (width > kMaxCaptureSide || height > kMaxCaptureSide ||
      (width > 0 && height > 0 && int64_t{width} * height > kMaxCapturePixels)) {
    Fail(kSpriteCreateFailed);
  }
  auto sprite = std::make_unique<render::CSpriteLayer>(1, true);
  sprite->Create(0, 0, width, height, -1);
  if (width > 0 && height > 0) CaptureIntoLayer(-1, *sprite->GetPixelLayer());
  return sprite;
}

}  // namespace modules
