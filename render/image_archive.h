#pragma once
// CImageArchive: where every picture comes from. It holds the "image" archive
// (a loose file of the same name beside the program comes first) and the image
// loaders named in the "Loader" setting, each filed under the extension it
// decodes. A picture is read whole, decoded by the loader of its name's
// extension into a block of BGRA pixels stored bottom-up, and copied into a new
// layer or sprite with its top row first.
//
// Loaders. A "Loader" name whose stem (folders and extension dropped, case
// ignored) is "png" is the built-in PNG loader. Any other name is a plug-in:
// the name with its extension replaced by ".so", looked up like a loose file of
// the game, and loaded by its absolute path only when that path (every symbolic
// link followed) lies inside the game folder and outside the save folder.
// Plug-ins follow platform/image_loader_abi.h. Keys are lower case; a picture
// name's extension is compared unchanged, so "BG.PNG" finds no loader.
//
// Errors. Open throws CExecException (start-up then fails). A missing picture
// file throws CFileException, which ends the game at the frame loop. A picture
// that cannot be decoded is shown to the player with the script trace (through
// the host) and the load answers null.
//
// Ownership: loads answer new objects owned by the caller. The archive owns its
// loaders; the process's current archive (GetImageArchive) is not owned by the
// accessor. Threading: main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/archive_file.h"
#include "core/base/string_utf8.h"
#include "platform/image_loader_abi.h"
#include "render/layer.h"
#include "render/sprite.h"

namespace platform {
class PluginLibrary;
}

namespace render {

// What the archive needs of the document: the running scripts' trace and a
// message box. The engine connects the document; tests give their own.
class IImageArchiveHost {
 public:
  virtual ~IImageArchiveHost() = default;
  // `message` followed by the trace of the running scripts.
  virtual CStringUTF8 FormatScriptError(const CStringUTF8& message) = 0;
  // Shows `text` in a message box with the warning icon.
  virtual void ShowWarning(const CStringUTF8& text) = 0;
};

// A block a loader allocated with malloc; freed with free.
class LoaderBlock {
 public:
  LoaderBlock() = default;
  ~LoaderBlock() { Reset(); }
  LoaderBlock(const LoaderBlock&) = delete;
  LoaderBlock& operator=(const LoaderBlock&) = delete;
  LoaderBlock(LoaderBlock&& other) noexcept : m_block(other.m_block) { other.m_block = {}; }
  LoaderBlock& operator=(LoaderBlock&& other) noexcept;

  void Reset();
  // Where a loader writes the block; any earlier block is freed first.
  VumaImageBlock* Receive() {
    Reset();
    return &m_block;
  }
  const uint8_t* data() const { return static_cast<const uint8_t*>(m_block.data); }
  // 0 without data.
  uint32_t size() const { return m_block.data != nullptr ? m_block.size : 0; }

 private:
  VumaImageBlock m_block{nullptr, 0};
};

// One loader: the built-in PNG one (no library) or a plug-in.
struct ImageLoaderModule {
  ImageLoaderModule();
  ~ImageLoaderModule();
  ImageLoaderModule(const ImageLoaderModule&) = delete;
  ImageLoaderModule& operator=(const ImageLoaderModule&) = delete;

  std::unique_ptr<platform::PluginLibrary> module;  // null for a built-in loader
  CStringUTF8 library_name;                         // the name from the settings
  VumaGetExecFn get_exec = nullptr;
  VumaGetImageInfoFn get_image_info = nullptr;  // null: the call fails
  VumaGetImageFn get_image = nullptr;           // null: the call fails
};

// A decoded picture: the file bytes, the loader's two blocks and the size.
struct DecodedImage {
  std::vector<uint8_t> file_data;
  LoaderBlock header;
  LoaderBlock pixels;
  ImageInfo info{0, 0, 0};
};

// Copies a decoded bottom-up block of `info` size into `layer` with the
// block's last row on top, clipped to the layer. False (nothing copied) when
// the size is not positive or the block is shorter than width x height x 4.
// Does not mark the layer modified.
bool CopyDecodedPixels(ILayer& layer, const uint8_t* pixels, size_t size, const ImageInfo& info);

// A new empty layer: kind 0 CDIB, 1 CDIBDC (both with parameter 1), 2
// CTextureLayer (the parameter is its render-target flag) on the current
// display device; null for another kind.
std::unique_ptr<ILayer> CreateLayer(int kind, int width, int height, int parameter);
// A new sprite: kinds 0 and 1 a CSpriteLayer (kind, parameter), kind 2 a
// CSpriteTexture (parameter); null for another kind.
std::unique_ptr<ISpriteLayer> CreateSprite(int kind, int parameter);

class CImageArchive {
 public:
  // Messages, as the player sees them.
  static constexpr const char* kArchiveFailed = "Failed to create image archive class.";
  static constexpr const char* kOpenPluginFailed = "Failed to open plugin %s.";
  static constexpr const char* kExecFailed = "Failed to excec function plugin %s.";
  static constexpr const char* kNoLoader = "%s に対応したローダーライブラリがありません。";
  static constexpr const char* kInfoFailed = "%s\n%sより画像情報の取得に失敗しました。";
  static constexpr const char* kDataFailed = "%s\n%sより画像データの取得に失敗しました。";
  static constexpr const char* kFileMissing = "ファイルが存在しません。";
  static constexpr const char* kReadFailed = "イメージの読み込みメモリの確保に失敗しました。";
  static constexpr const char* kLayerFailed = "レイヤーオブジェクトの作成に失敗しました。";

  // `host` is not owned and may be null (failures are then only returned).
  explicit CImageArchive(IImageArchiveHost* host = nullptr);
  ~CImageArchive();
  CImageArchive(const CImageArchive&) = delete;
  CImageArchive& operator=(const CImageArchive&) = delete;

  // Opens the archive of kind "image" and the loaders that the settings
  // (CSystemInfo) name. Plug-ins must lie in `game_folder` and not in
  // `save_folder` (empty folders: the path macros' ones). Throws CExecException.
  void Open(const std::string& game_folder = {}, const std::string& save_folder = {});
  // The same with the archive and the "Loader" names given (tests, tools).
  void Open(std::unique_ptr<CArchiveFile> archive, const std::vector<CStringUTF8>& loaders,
            const std::string& game_folder, const std::string& save_folder);

  // Reads the whole entry `name` into `data`. Throws CFileException (name,
  // message and trace) when it is missing or unreadable.
  bool ReadImageFile(const CStringUTF8& name, std::vector<uint8_t>& data);
  // True with `out` filled; false after the failure was shown.
  bool DecodeImage(const CStringUTF8& name, DecodedImage& out);
  // A new layer of that kind holding the picture, or null (failure shown).
  std::unique_ptr<ILayer> LoadLayer(const CStringUTF8& name, int kind, int parameter);
  // A new sprite of that kind at (0, 0) holding the picture, or null.
  std::unique_ptr<ISpriteLayer> LoadSprite(const CStringUTF8& name, int kind, int parameter,
                                           int priority);
  // Attaches a new layer of the picture to `sprite` at its position with the
  // priority; answers `sprite`, or null when the picture could not be loaded.
  ISpriteLayer* LoadSprite(const CStringUTF8& name, int kind, int parameter, int priority,
                           ISpriteLayer& sprite);

  // The loader filed under `extension` (lower case, dot included), or null.
  const ImageLoaderModule* FindLoader(const CStringUTF8& extension) const;
  size_t GetLoaderCount() const { return m_loaders.size(); }
  CArchiveFile* GetArchive() { return m_archive.get(); }
  IImageArchiveHost* GetHost() const { return m_host; }
  void SetHost(IImageArchiveHost* host) { m_host = host; }

  // Shows `message` with the script trace in a warning box (nothing without a host).
  void ShowFailure(const CStringUTF8& message) const;
  // `message` with the script trace (the message alone without a host).
  CStringUTF8 WithTrace(const CStringUTF8& message) const;

 private:
  void AddLoader(const CStringUTF8& name, const std::string& game_folder,
                 const std::string& save_folder);
  std::unique_ptr<ILayer> LoadLayerOrThrowText(const CStringUTF8& name, int kind, int parameter);

  IImageArchiveHost* m_host;
  std::unique_ptr<CArchiveFile> m_archive;
  std::map<std::string, std::unique_ptr<ImageLoaderModule>> m_loaders;
  // Loaders whose extension was taken first: kept loaded, never called.
  std::vector<std::unique_ptr<ImageLoaderModule>> m_unused;
};

// The archive the engine opened at start, or null.
CImageArchive* GetImageArchive();
// Makes `archive` the current one (not owned), or none with null.
void SetImageArchive(CImageArchive* archive);

}  // namespace render
