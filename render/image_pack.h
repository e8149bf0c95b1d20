#pragma once
// Image packs and sprite sheets.
//
// An image pack (CImagePack) is a JSON file naming pictures: base items (one
// picture each) and sub items (numbered variants, listed in "sub_map"),
// optionally cut out of sprite sheets ("sheet": true). Its "file" entries are
// taken from the pack's own folder and filed under their file name without
// folder or extension. Sprites are made on first request through the image
// archive and kept by the pack.
//
// A sprite sheet is a JSON file whose "frames" members name rectangles of its
// "meta" "image" picture. A frame counts only when its name is the sub item's
// fileid, "_" and a decimal number; a frame that does not lie inside the sheet
// picture (or has no area) is refused with a message.
//
// Failures are shown to the player with the script trace (through the image
// archive's host); Load then answers false and keeps what it had read; the
// lookups answer null. A missing picture file is the image archive's file
// error.
//
// Ownership: the pack owns every item, sheet and sprite; the sprites answered
// stay valid until Clear or the pack's end. The image archive is borrowed.
// Threading: main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/base/string_utf8.h"
#include "render/image_archive.h"
#include "render/layer.h"
#include "render/sprite.h"

class CProfileJsonDocument;

class IProfileJson;

namespace render {

struct FrameRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
};

// Frame number to rectangle; the first frame of a number wins.
using SheetRecord = std::map<int32_t, FrameRect>;

// A base or sub item of a pack or an image set.
struct ImagePackItem {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t atr = 0;  // sub items only
  int32_t cnt = 0;  // sub items only
  CStringUTF8 fileid;
  std::map<int32_t, CStringUTF8> variants;  // number to picture ID ("%s_%d")
  std::unique_ptr<SheetRecord> sheet;
  // A base item's cached sprite, or a sub item's sheet picture.
  std::unique_ptr<ISpriteLayer> sprite;
  std::map<int32_t, std::unique_ptr<ISpriteLayer>> variant_sprites;
  // An image set's base picture.
  std::unique_ptr<ILayer> layer;
};

using ImagePackItemMap = std::map<std::string, std::unique_ptr<ImagePackItem>>;

// The reading shared by packs and image sets. Every error is raised as a
// CString with the system's message.
namespace pack_reader {

inline constexpr const char* kNotFound = "%s が見つかりません。";
inline constexpr const char* kParseError = "%s\n%s";
inline constexpr const char* kNoVersion = "%s\n version オブジェクトがありません。";
inline constexpr const char* kNoFile = "file オブジェクトが存在しません。";
inline constexpr const char* kNoBase = "base が存在しません。";
inline constexpr const char* kNoSub = "sub が存在しません。";
inline constexpr const char* kNoSubMap = "sub_map が存在しません。";
inline constexpr const char* kUnknownSub = "サブオブジェクト %s が登録されていません。";
inline constexpr const char* kNoFrames = "%s\n frames オブジェクトがありません。";
inline constexpr const char* kNoMeta = "%s\n meta オブジェクトがありません。";
inline constexpr const char* kFrameOutside =
    "%s\n フレーム %s (%d, %d, %d, %d) がシート画像 (%d x %d) の中にありません。";

// The whole entry `name` of the archive; nullopt when it cannot be read.
std::optional<std::string> ReadText(CImageArchive& archive, const CStringUTF8& name);
// The frame number of `name` for `fileid`: fileid, "_" and 1 to 9 decimal
// digits; nullopt for any other name.
std::optional<int32_t> FrameNumber(std::string_view name, std::string_view fileid);
// The member's integer (0 when absent).
int32_t IntMember(IProfileJson* object, const char* name);
// Files "file" entries: ID (file name without extension) to the pack
// folder's file. The first entry of an ID wins.
void ReadFiles(IProfileJson* files, const CStringUTF8& pack_name,
               std::map<std::string, CStringUTF8>& out);
// The part of a pack or image set both readers share: the entry's text (kept
// in `text`, which `document` parses), the JSON, its "version" and "file"
// members (into `files`) and, for version 1, "size". `unreadable` is the
// message for an entry that cannot be read. False for a version other than
// the integer 1, whose file holds nothing more to read.
bool ReadHeader(CImageArchive& archive, const CStringUTF8& name, const char* unreadable,
                std::string& text, CProfileJsonDocument& document,
                std::map<std::string, CStringUTF8>& files, int32_t& width, int32_t& height);
// Reads an object of items (base: x, y, width, height, fileid; sub: also atr,
// cnt). The first member of a name wins.
void ReadItems(IProfileJson* object, bool sub, ImagePackItemMap& out);
// Loads the sheet `sheet_name` into item.sheet and its picture into
// item.sprite (kind 0, parameter 1, priority -1). Failures are shown and
// leave the item without a sheet picture; frames outside the picture are
// dropped with a message.
void LoadSheet(CImageArchive& archive, const CStringUTF8& sheet_name, ImagePackItem& item);

}  // namespace pack_reader

class CImagePack {
 public:
  static constexpr const char* kNoBaseId = "ベースID %s は存在しません";
  static constexpr const char* kNoSubId = "サブID %s は存在しません";
  static constexpr const char* kNoVariant = "サブID %s の %d は存在しません";

  // `archive` null: the current image archive.
  explicit CImagePack(CImageArchive* archive = nullptr);
  ~CImagePack();
  CImagePack(const CImagePack&) = delete;
  CImagePack& operator=(const CImagePack&) = delete;

  // Reads the pack `name`; sprites are made as texture sprites (kind 2) when
  // `texture` is set, else as memory sprites (kind 0). False after a shown
  // failure.
  bool Load(const CStringUTF8& name, bool texture);
  // Deletes every item with its sprites and sheets.
  void Clear();

  ISpriteLayer* GetBaseSprite(const CStringUTF8& id);
  // The variant's sprite, moved to the sub item's (x, y); `position`, when
  // given, receives that position.
  ISpriteLayer* GetSubSprite(const CStringUTF8& id, int32_t number,
                             SpritePoint* position = nullptr);
  ISpriteLayer* GetPicBaseSprite(const CStringUTF8& id) { return GetBaseSprite(id); }
  ISpriteLayer* GetPicSubSprite(const CStringUTF8& id, int32_t number) {
    return GetSubSprite(id, number);
  }

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  bool IsSheet() const { return m_sheet; }
  const ImagePackItemMap& GetBaseItems() const { return m_base; }
  const ImagePackItemMap& GetSubItems() const { return m_sub; }
  const std::map<std::string, CStringUTF8>& GetFiles() const { return m_files; }

 private:
  CImageArchive* archive() const;
  int SpriteKind() const { return m_texture ? 2 : 0; }
  const CStringUTF8* FileOf(const CStringUTF8& id) const;

  CImageArchive* m_archive;
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_sheet = false;
  bool m_texture = false;
  ImagePackItemMap m_base;
  ImagePackItemMap m_sub;
  std::map<std::string, CStringUTF8> m_files;
  std::string m_text;
};

}  // namespace render
