#pragma once
// CPackageImageSet: the picture list of a style package, in the pack format
// (render/image_pack.h) without "sheet" and "sub_map". Everything is decoded
// while it loads: each base item's picture becomes a pixel layer (kind 2, a
// render target uploaded at once, with the texture flag; else kind 0), and
// each sub item's sprite sheet is read with its picture; a sub item's variants
// are the frame numbers 0 to "cnt" - 1 (a "cnt" beyond the sheet's frames is
// cut to them, with a message).
//
// Failures are shown with the script trace; Load then answers false and the
// set keeps what it had read.
//
// Ownership: the set owns its items, layers, sheets and sheet pictures; the
// image archive is borrowed. Threading: main thread only.
#include <map>
#include <memory>
#include <string>

#include "core/base/string_utf8.h"
#include "render/image_pack.h"

namespace render {

class CPackageImageSet {
 public:
  static constexpr const char* kUnreadable = "%s\n ファイルが存在しません。";
  static constexpr const char* kCountCut =
      "%s\n サブID %s の cnt %d はシートのフレーム数 %d を超えています。";

  // `archive` null: the current image archive.
  explicit CPackageImageSet(CImageArchive* archive = nullptr);
  ~CPackageImageSet();
  CPackageImageSet(const CPackageImageSet&) = delete;
  CPackageImageSet& operator=(const CPackageImageSet&) = delete;

  bool Load(const CStringUTF8& name, bool texture);
  // Deletes every item with its layer, sheet and sheet picture.
  void Clear();
  // Clear, and the file list and text too: the set is empty as when made. The
  // owner deletes the object itself.
  void DeleteThis();

  const ImagePackItem* GetBaseItem(const CStringUTF8& id) const;
  const ImagePackItem* GetSubItem(const CStringUTF8& id) const;
  // Frame `number` of sub item `id`, or null.
  const FrameRect* GetSubFrame(const CStringUTF8& id, int32_t number) const;
  const ImagePackItemMap& GetBaseItems() const { return m_base; }
  const ImagePackItemMap& GetSubItems() const { return m_sub; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }

 private:
  CImageArchive* archive() const;

  CImageArchive* m_archive;
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_texture = false;
  ImagePackItemMap m_base;
  ImagePackItemMap m_sub;
  std::map<std::string, CStringUTF8> m_files;
  std::string m_text;
};

}  // namespace render
