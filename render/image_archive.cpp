/*
 * Turns the name of an archive entry into pixels in a layer or sprite. Open fills the loader map;
 * after that a load follows one chain: ReadImageFile brings the entry into memory, DecodeImage
 * picks a loader by extension and lets it fill two blocks, and CopyDecodedPixels turns the rows
 * over into the new object. Decoding failures travel as thrown CString texts, which are caught
 * here and shown through the host. Open has to come before the first load, because reading needs
 * m_archive and decoding needs m_loaders.
 */
#include "render/image_archive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/base/exceptions.h"
#include "core/base/path.h"
#include "core/base/path_macros.h"
#include "core/base/profile_json.h"
#include "core/base/system_info.h"
#include "platform/files.h"
#include "platform/plugin_loader.h"
#include "platform/png_codec.h"
#include "render/dib.h"
#include "render/display_device.h"
#include "render/sprite_layer.h"
#include "render/texture_layer.h"

namespace render {
namespace {

// Borrowed, never deleted here. The destructor clears it only when it still points at the dying
// archive, so an archive installed later stays current.
CImageArchive* g_current = nullptr;

// Folds ASCII letters only, so the result does not depend on the locale, and the bytes of
// multi-byte UTF-8 characters pass through unchanged.
std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The loader name's stem: folders and extension dropped, lower case.
std::string LoaderStem(const CStringUTF8& name) {
  const base::PathParts parts = base::split_path(name.view());
  return Lowered(std::string(parts.name));
}

// The product is taken in 64 bits: two sides of 65536 give 4294967296, which 32 bits cannot hold.
// DecodeImage relies on both sides being positive when it casts them to unsigned.
bool SizeAllowed(const ImageInfo& info) {
  return info.width > 0 && info.height > 0 && info.width <= platform::png::kMaxSide &&
         info.height <= platform::png::kMaxSide &&
         int64_t{info.width} * info.height <= platform::png::kMaxPixels;
}

}  // namespace

// ---- Blocks and loaders -------------------------------------------------------

LoaderBlock& LoaderBlock::operator=(LoaderBlock&& other) noexcept {
  // Without this test a self-move would free the block and then lose it.
  if (this != &other) {
    Reset();
    m_block = other.m_block;
    // Emptying the source leaves one owner; otherwise both destructors would free the same
    // pointer.
    other.m_block = {};
  }
  return *this;
}

// Works on an empty block too, since free accepts null, and clearing the pointer makes a repeated
// call harmless.
void LoaderBlock::Reset() {
  std::free(m_block.data);
  m_block = {nullptr, 0};
}

// Both are defined here because the header only forward-declares PluginLibrary, and unique_ptr
// needs the complete type to delete it.
ImageLoaderModule::ImageLoaderModule() = default;
ImageLoaderModule::~ImageLoaderModule() = default;

// ---- Copy and factories -------------------------------------------------------

bool CopyDecodedPixels(ILayer& layer, const uint8_t* pixels, size_t size, const ImageInfo& info) {
  if (pixels == nullptr || info.width <= 0 || info.height <= 0) return false;
  const size_t row_bytes = static_cast<size_t>(info.width) * 4;
  // Dividing avoids a product that could overflow. With a width of 100 a row has 400 bytes, so a
  // block of 3999 bytes holds 9 whole rows and a height of 10 is refused.
  if (size / row_bytes < static_cast<size_t>(info.height)) return false;
  layer.Lock();
  uint8_t* bits = layer.GetBits();
  const int width = std::min(info.width, layer.GetWidth());
  const int height = std::min(info.height, layer.GetHeight());
  if (bits != nullptr && width > 0 && height > 0) {
    const size_t copy_bytes = static_cast<size_t>(width) * 4;
    // The step is signed and the start comes from GetPixelOffset, so the loop does not assume that
    // the layer's top row is first in memory.
    const ptrdiff_t step = layer.GetRowStep();
    uint8_t* dst = bits + layer.GetPixelOffset(0, 0);
    // The block's last row is the picture's top row.
    const uint8_t* src = pixels + static_cast<size_t>(info.height - 1) * row_bytes;
    // The source walks backwards while the layer walks down. For a picture 3 rows high and a layer
    // of 2, block rows 2 and 1 are copied and row 0, the picture's bottom, is clipped.
    for (int y = 0; y < height; ++y) {
      std::memcpy(dst, src, copy_bytes);
      dst += step;
      src -= row_bytes;
    }
  }
  layer.Unlock();
  return true;
}

std::unique_ptr<ILayer> CreateLayer(int kind, int width, int height, int parameter) {
  std::unique_ptr<ILayer> layer;
  switch (kind) {
    case 0: layer = std::make_unique<CDIB>(); break;
    case 1: layer = std::make_unique<CDIBDC>(); break;
    case 2: {
      CDisplayDevice* device = GetDisplayDevice();
      layer = std::make_unique<CTextureLayer>(device != nullptr ? device->GetRenderDevice()
                                                                : nullptr);
      // Returns from inside the case because the shared Create below passes a fixed 1 and would
      // lose the caller's parameter.
      layer->Create(width, height, parameter);
      return layer;
    }
    default: return nullptr;
  }
  layer->Create(width, height, 1);
  return layer;
}

// The new sprite has no size yet; LoadSprite calls Create on it once the picture's size is known.
std::unique_ptr<ISpriteLayer> CreateSprite(int kind, int parameter) {
  switch (kind) {
    case 0:
    case 1: return std::make_unique<CSpriteLayer>(kind, parameter != 0);
    case 2: return std::make_unique<CSpriteTexture>(parameter != 0);
    default: return nullptr;
  }
}

// ---- CImageArchive ----------------------------------------------------------------

CImageArchive::CImageArchive(IImageArchiveHost* host) : m_host(host) {}

CImageArchive::~CImageArchive() {
  if (g_current == this) g_current = nullptr;
}

void CImageArchive::Open(const std::string& game_folder, const std::string& save_folder) {
  CSystemInfo& settings = CSystemInfo::Instance();
  std::unique_ptr<CArchiveFile> archive;
  // Only running out of memory is turned into CExecException here; other exceptions from the
  // settings or the archive pass unchanged.
  try {
    archive = std::make_unique<CArchiveFile>(settings.GetArchiveName("image"),
                                             settings.GetArchiveEncode("image"),
                                             settings.GetArchiveEnable("image"));
  } catch (const std::bad_alloc&) {
    throw CExecException(CStringUTF8(kArchiveFailed));
  }
  std::vector<CStringUTF8> names;
  // The setting may be one string or an array of them. When it is absent no loader is filed, and
  // each later decode ends with kNoLoader.
  if (IProfileJson* loader = settings.GetValueByPath("Loader")) {
    if (loader->GetKind() & kJsonArray) {
      for (int32_t i = 0; i < loader->GetCount(); ++i) names.push_back(loader->GetAt(i)->GetString());
    } else {
      names.push_back(loader->GetString());
    }
  }
  Open(std::move(archive), names, game_folder, save_folder);
}

void CImageArchive::Open(std::unique_ptr<CArchiveFile> archive,
                         const std::vector<CStringUTF8>& loaders, const std::string& game_folder,
                         const std::string& save_folder) {
  m_archive = std::move(archive);
  if (!m_archive) throw CExecException(CStringUTF8(kArchiveFailed));
  const std::string game = game_folder.empty() ? base::macro_game_folder().str() : game_folder;
  const std::string save = save_folder.empty() ? base::macro_save_folder().str() : save_folder;
  for (const CStringUTF8& name : loaders) AddLoader(name, game, save);
}

// The record is filed only at the end, so a loader that throws on the way leaves no entry behind,
// while those added before it stay.
void CImageArchive::AddLoader(const CStringUTF8& name, const std::string& game_folder,
                              const std::string& save_folder) {
  auto record = std::make_unique<ImageLoaderModule>();
  record->library_name = name;
  // For example, "plugin/PNG.dll" has the stem "png" and takes the built-in functions; module then
  // stays null.
  if (LoaderStem(name) == "png") {
    record->get_exec = &platform::png::GetExec;
    record->get_image_info = &platform::png::GetImageInfo;
    record->get_image = &platform::png::GetImage;
  } else {
    // The plug-in beside the game: the name with ".so" for its extension.
    const base::PathParts parts = base::split_path(name.view());
    // Only the extension is cut off, so folders stay: "fx/webp.dll" becomes "fx/webp.so", and a
    // name without an extension just gains ".so".
    std::string file(name.view().substr(0, name.view().size() - parts.extension.size()));
    file += ".so";
    const CStringUTF8 failed = FormatString(kOpenPluginFailed, name);
    const platform::Lookup found = platform::resolve_under(game_folder, file);
    if (!found.found()) throw CExecException(failed);
    // The path has to be confined before open is called, because loading a shared library can
    // already run code in it.
    const std::optional<std::filesystem::path> path =
        platform::confine_plugin_path(found.path, game_folder, save_folder);
    if (!path) throw CExecException(failed);
    record->module = platform::plugin_loader().open(*path, nullptr);
    if (!record->module) throw CExecException(failed);
    // GetExec is the one function required here, since the extension comes from it. The other two
    // may be null and are tested by DecodeImage before use.
    record->get_exec = reinterpret_cast<VumaGetExecFn>(record->module->symbol("GetExec"));
    record->get_image_info =
        reinterpret_cast<VumaGetImageInfoFn>(record->module->symbol("GetImageInfo"));
    record->get_image = reinterpret_cast<VumaGetImageFn>(record->module->symbol("GetImage"));
    if (record->get_exec == nullptr) throw CExecException(FormatString(kExecFailed, name));
  }
  const char* reported = record->get_exec();
  // A null answer counts as an empty extension, because building a std::string from null is
  // undefined.
  const std::string extension = Lowered(reported != nullptr ? std::string(reported) : std::string());
  // The first loader to report an extension keeps it, so the order of the "Loader" list decides
  // between two that decode the same one.
  if (m_loaders.count(extension) != 0) {
    m_unused.push_back(std::move(record));
    return;
  }
  m_loaders.emplace(extension, std::move(record));
}

const ImageLoaderModule* CImageArchive::FindLoader(const CStringUTF8& extension) const {
  auto it = m_loaders.find(extension.str());
  return it == m_loaders.end() ? nullptr : it->second.get();
}

CStringUTF8 CImageArchive::WithTrace(const CStringUTF8& message) const {
  return m_host != nullptr ? m_host->FormatScriptError(message) : message;
}

void CImageArchive::ShowFailure(const CStringUTF8& message) const {
  if (m_host != nullptr) m_host->ShowWarning(WithTrace(message));
}

bool CImageArchive::ReadImageFile(const CStringUTF8& name, std::vector<uint8_t>& data) {
  data.clear();
  // The reason is only noted at first and thrown at the end, so that an opened entry is closed
  // before the exception leaves.
  const char* failure = nullptr;
  if (!m_archive || !m_archive->OpenEntry(name)) {
    failure = kFileMissing;
  } else {
    const uint32_t size = m_archive->GetSize();
    try {
      data.resize(size);
      // An empty entry is not a read failure: Read is skipped and the loader gets zero bytes to
      // judge.
      if (size != 0 && !m_archive->Read(data.data())) failure = kReadFailed;
    } catch (const std::bad_alloc&) {
      failure = kReadFailed;
    } catch (const CFileException&) {
      failure = kReadFailed;
    }
    m_archive->Close();
  }
  if (failure != nullptr) {
    data.clear();
    throw CFileException(name, WithTrace(CStringUTF8(failure)));
  }
  return true;
}

bool CImageArchive::DecodeImage(const CStringUTF8& name, DecodedImage& out) {
  if (!ReadImageFile(name, out.file_data)) return false;
  try {
    const std::string extension(base::split_path(name.view()).extension);
    const ImageLoaderModule* loader = FindLoader(CStringUTF8(extension));
    // The texts thrown in this block all end in the catch below, which shows them once and answers
    // false.
    if (loader == nullptr) throw CString(FormatString(kNoLoader, name));
    const auto size = static_cast<uint32_t>(out.file_data.size());
    out.info = ImageInfo{0, 0, 0};
    // The size is asked for first because it decides how many bytes the pixel block must have. A
    // result of 0 means success for both loader calls.
    if (loader->get_image_info == nullptr ||
        loader->get_image_info(out.file_data.data(), 1, size, &out.info) != 0 ||
        !SizeAllowed(out.info)) {
      throw CString(FormatString(kInfoFailed, name, loader->library_name));
    }
    // Both blocks are ours from here, also after a failure.
    VumaImageBlock* header = out.header.Receive();
    VumaImageBlock* pixels = out.pixels.Receive();
    // Four bytes per pixel, in 64 bits: a picture of 100 x 50 needs 20000. A larger block is
    // accepted, a shorter one is refused before anyone copies from it.
    const uint64_t needed = uint64_t{static_cast<uint32_t>(out.info.width)} *
                            static_cast<uint32_t>(out.info.height) * 4;
    if (loader->get_image == nullptr ||
        loader->get_image(out.file_data.data(), 1, size, header, pixels) != 0 ||
        out.pixels.data() == nullptr || out.pixels.size() < needed) {
      throw CString(FormatString(kDataFailed, name, loader->library_name));
    }
    return true;
  } catch (const CString& message) {
    ShowFailure(message);
    return false;
  }
}

std::unique_ptr<ILayer> CImageArchive::LoadLayerOrThrowText(const CStringUTF8& name, int kind,
                                                            int parameter) {
  DecodedImage image;
  // DecodeImage has already shown its failure, so null goes back without a second message.
  if (!DecodeImage(name, image)) return nullptr;
  std::unique_ptr<ILayer> layer = CreateLayer(kind, image.info.width, image.info.height, parameter);
  if (layer) CopyDecodedPixels(*layer, image.pixels.data(), image.pixels.size(), image.info);
  return layer;
}

std::unique_ptr<ILayer> CImageArchive::LoadLayer(const CStringUTF8& name, int kind,
                                                 int parameter) {
  try {
    return LoadLayerOrThrowText(name, kind, parameter);
  } catch (const CString& message) {
    ShowFailure(message);
    return nullptr;
  }
}

std::unique_ptr<ISpriteLayer> CImageArchive::LoadSprite(const CStringUTF8& name, int kind,
                                                        int parameter, int priority) {
  try {
    DecodedImage image;
    if (!DecodeImage(name, image)) return nullptr;
    std::unique_ptr<ISpriteLayer> sprite = CreateSprite(kind, parameter);
    if (!sprite) return nullptr;
    // The downcast is unchecked, so a kind added to CreateSprite must also derive from CSprite.
    // Create comes before the copy, which clips to the size of the layer it finds.
    static_cast<CSprite&>(*sprite).Create(0, 0, image.info.width, image.info.height, priority);
    ILayer* layer = sprite->GetPixelLayer();
    if (layer == nullptr) throw CExecException(CStringUTF8(kLayerFailed));
    CopyDecodedPixels(*layer, image.pixels.data(), image.pixels.size(), image.info);
    return sprite;
  } catch (const CString& message) {
    ShowFailure(message);
    return nullptr;
  }
}

ISpriteLayer* CImageArchive::LoadSprite(const CStringUTF8& name, int kind, int parameter,
                                        int priority, ISpriteLayer& sprite) {
  // The new layer is complete before the sprite is touched, so after a failed load the sprite
  // keeps what it had.
  std::unique_ptr<ILayer> layer = LoadLayer(name, kind, parameter);
  if (!layer) return nullptr;
  // The present position is handed back to AttachLayer, so the picture changes without the sprite
  // moving.
  const SpritePoint at = sprite.GetPosition();
  sprite.AttachLayer(std::move(layer), at.x, at.y, priority);
  return &sprite;
}

CImageArchive* GetImageArchive() { return g_current; }
// The earlier archive is neither closed nor deleted; it stays with its owner.
void SetImageArchive(CImageArchive* archive) { g_current = archive; }

}  // namespace render
