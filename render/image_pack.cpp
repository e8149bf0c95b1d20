/*
 * Reads a picture pack, a JSON text that lists picture files and the base and sub items using
 * them, and hands out sprites for those items. Load fills the maps and, when the pack uses sheets,
 * loads the sheet of each sub item at once. Other pictures wait until GetBaseSprite or
 * GetSubSprite first asks for them and are then cached in their item, so the returned pointers
 * belong to the pack. Faults in the pack text are thrown as CString and shown by Load, which does
 * not undo what it has read by then. Pixels come through CImageArchive.
 */
#include "render/image_pack.h"

#include <utility>

#include "core/base/exceptions.h"
#include "core/base/path.h"
#include "core/base/profile_json.h"
#include "core/base/profile_json_document.h"
#include "render/sprite_layer.h"

namespace render {
namespace pack_reader {

// No archive, a missing entry and a failed read all give the same empty result; the caller chooses
// the message.
std::optional<std::string> ReadText(CImageArchive& archive, const CStringUTF8& name) {
  CArchiveFile* file = archive.GetArchive();
  if (file == nullptr || !file->OpenEntry(name)) return std::nullopt;
  std::string text(file->GetSize(), '\0');
  bool read = false;
  try {
    // An empty entry counts as read and gives an empty text, without a call to Read.
    read = text.empty() || file->Read(text.data());
  } catch (const CFileException&) {
    read = false;
  }
  // Closed before the result is judged, so a failed read does not leave the entry open.
  file->Close();
  if (!read) return std::nullopt;
  return text;
}

// Takes the number from a frame name made of the file id, an underscore and digits. With the id
// "face", "face_12" gives 12, while "face_" has no digits and "face2_1" has no underscore after
// the id. The length test comes first and keeps the index of the underscore in range.
std::optional<int32_t> FrameNumber(std::string_view name, std::string_view fileid) {
  if (name.size() <= fileid.size() + 1 || name.substr(0, fileid.size()) != fileid ||
      name[fileid.size()] != '_') {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(fileid.size() + 1);
  // Nine digits reach 999999999 at most, which fits in int32_t; ten could overflow in the loop
  // below.
  if (digits.size() > 9) return std::nullopt;
  int32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Anything missing reads as 0, a null object included. LoadSheet uses this for a frame without a
// rectangle: its size becomes 0 x 0 and the bounds test drops it.
int32_t IntMember(IProfileJson* object, const char* name) {
  if (object == nullptr || !(object->GetKind() & kJsonObject)) return 0;
  IProfileJson* member = object->GetMember(CStringUTF8(name));
  return member != nullptr ? member->GetInt() : 0;
}

namespace {

bool IsObject(IProfileJson* node) { return node != nullptr && (node->GetKind() & kJsonObject); }

// The same leniency for texts: a missing member or a node that is no object gives an empty string.
CStringUTF8 StringMember(IProfileJson* object, const char* name) {
  if (!IsObject(object)) return CStringUTF8();
  IProfileJson* member = object->GetMember(CStringUTF8(name));
  return member != nullptr ? member->GetString() : CStringUTF8();
}

}  // namespace

// Files are keyed by their stem, which is what a fileid refers to. The folder written in an entry
// is dropped: "old/face.png" is filed as "face" and looked for as "face.png" in the pack's own
// folder.
void ReadFiles(IProfileJson* files, const CStringUTF8& pack_name,
               std::map<std::string, CStringUTF8>& out) {
  const std::string folder = PathGetFolder(pack_name).str();
  for (IProfileJson* entry : files->GetChildren()) {
    const std::string text = entry->GetString().str();
    const base::PathParts parts = base::split_path(text);
    if (parts.name.empty()) continue;
    const std::string file = folder + std::string(parts.name) + std::string(parts.extension);
    // emplace does not overwrite, so of two entries with the same stem the first one counts.
    out.emplace(std::string(parts.name), CStringUTF8(file));
  }
}

void ReadItems(IProfileJson* object, bool sub, ImagePackItemMap& out) {
  for (IProfileJson* member : object->GetChildren()) {
    const std::string id = member->GetName().str();
    // The first item with an id stays. A second Load therefore does not replace items whose
    // sprites have already been handed out.
    if (out.count(id) != 0) continue;
    auto item = std::make_unique<ImagePackItem>();
    item->x = IntMember(member, "x");
    item->y = IntMember(member, "y");
    item->width = IntMember(member, "width");
    item->height = IntMember(member, "height");
    if (sub) {
      item->atr = IntMember(member, "atr");
      item->cnt = IntMember(member, "cnt");
    }
    item->fileid = StringMember(member, "fileid");
    out.emplace(id, std::move(item));
  }
}

void LoadSheet(CImageArchive& archive, const CStringUTF8& sheet_name, ImagePackItem& item) {
  // The empty record is set before anything can fail. It marks the sheet as tried, so a later Load
  // skips this item, and without a sheet sprite GetSubSprite falls back to single files.
  item.sheet = std::make_unique<SheetRecord>();
  try {
    const std::optional<std::string> text = ReadText(archive, sheet_name);
    if (!text) throw CString(FormatString(kNotFound, sheet_name));
    CProfileJsonDocument document;
    document.LoadBuffer(*text);
    if (document.HasError()) {
      throw CString(FormatString(kParseError, sheet_name, document.GetErrorText()));
    }
    IProfileJson* frames = document.GetMember(CStringUTF8("frames"));
    if (!IsObject(frames)) throw CString(FormatString(kNoFrames, sheet_name));
    IProfileJson* meta = document.GetMember(CStringUTF8("meta"));
    if (!IsObject(meta)) throw CString(FormatString(kNoMeta, sheet_name));

    // Frames are collected in a local record, so the item receives only those that pass the bounds
    // test.
    SheetRecord record;
    const std::string fileid = item.fileid.str();
    std::map<int32_t, std::string> names;
    for (IProfileJson* frame : frames->GetChildren()) {
      const std::optional<int32_t> number = FrameNumber(frame->GetName().view(), fileid);
      // Different names can give the same number, such as "face_1" and "face_01"; the first one is
      // kept.
      if (!number || record.count(*number) != 0) continue;
      IProfileJson* rect = IsObject(frame) ? frame->GetMember(CStringUTF8("frame")) : nullptr;
      record.emplace(*number, FrameRect{IntMember(rect, "x"), IntMember(rect, "y"),
                                        IntMember(rect, "w"), IntMember(rect, "h")});
      names.emplace(*number, frame->GetName().str());
    }
    // The sheet is loaded as kind 0 whatever the pack's texture flag says; GetSubSprite cuts kind
    // 0 sprites out of it.
    item.sprite = archive.LoadSprite(StringMember(meta, "image"), 0, 1, -1);
    if (!item.sprite) return;  // the archive has shown why
    ILayer* picture = item.sprite->GetPixelLayer();
    // A sprite without a pixel layer counts as 0 x 0, which refuses every frame.
    const int64_t width = picture != nullptr ? picture->GetWidth() : 0;
    const int64_t height = picture != nullptr ? picture->GetHeight() : 0;
    CStringUTF8 refused;
    for (auto it = record.begin(); it != record.end();) {
      const FrameRect& f = it->second;
      // The sums are taken in 64 bits so that large values cannot wrap round. In a sheet 256 wide,
      // a frame at x 200 with width 64 ends at 264 and is refused; one at x 192 ends at exactly
      // 256 and is kept.
      const bool inside = f.w > 0 && f.h > 0 && f.x >= 0 && f.y >= 0 &&
                          int64_t{f.x} + f.w <= width && int64_t{f.y} + f.h <= height;
      if (inside) {
        ++it;
        continue;
      }
      // Only the first refused frame is reported, so a bad sheet brings up one message instead of
      // one for each frame. The text has to be built before the erase, because f refers into the
      // element that is removed.
      if (refused.IsEmpty()) {
        refused = FormatString(kFrameOutside, sheet_name, names[it->first], f.x, f.y, f.w, f.h,
                               static_cast<int32_t>(width), static_cast<int32_t>(height));
      }
      it = record.erase(it);
    }
    *item.sheet = std::move(record);
    // Shown after the record is stored: the frames that passed stay usable in spite of the
    // warning.
    if (!refused.IsEmpty()) archive.ShowFailure(refused);
  } catch (const CString& message) {
    archive.ShowFailure(message);
  }
}

// Reads the part that comes before the items. False means a version other than the integer 1: the
// file list is filled then, but the size is not read. Faults are thrown as CString for the caller
// to show.
bool ReadHeader(CImageArchive& archive, const CStringUTF8& name, const char* unreadable,
                std::string& text, CProfileJsonDocument& document,
                std::map<std::string, CStringUTF8>& files, int32_t& width, int32_t& height) {
  std::optional<std::string> read = ReadText(archive, name);
  if (!read) throw CString(FormatString(unreadable, name));
  text = std::move(*read);
  document.LoadBuffer(text);
  if (document.HasError()) throw CString(FormatString(kParseError, name, document.GetErrorText()));
  IProfileJson* version = document.GetMember(CStringUTF8("version"));
  if (version == nullptr) throw CString(FormatString(kNoVersion, name));
  IProfileJson* list = document.GetMember(CStringUTF8("file"));
  // Checked before the version's value, so a pack of another version also needs its "file" array.
  if (list == nullptr || !(list->GetKind() & kJsonArray)) throw CString(CStringUTF8(kNoFile));
  ReadFiles(list, name, files);
  // The kind is a set of bits, so one mask covers both integer widths. A version written as the
  // string "1" is not numeric and gives false.
  const bool numeric = (version->GetKind() & (kJsonInt | kJsonInt64)) != 0;
  if (!numeric || version->GetInt() != 1) return false;
  IProfileJson* size = document.GetMember(CStringUTF8("size"));
  width = IntMember(size, "width");
  height = IntMember(size, "height");
  return true;
}

}  // namespace pack_reader

// ---- CImagePack -----------------------------------------------------------------

CImagePack::CImagePack(CImageArchive* archive) : m_archive(archive) {}
CImagePack::~CImagePack() = default;

// Looked up again at each call, so a pack made without an archive follows whichever one is current
// at that moment.
CImageArchive* CImagePack::archive() const {
  return m_archive != nullptr ? m_archive : GetImageArchive();
}

bool CImagePack::Load(const CStringUTF8& name, bool texture) {
  using namespace pack_reader;
  CImageArchive* images = archive();
  if (images == nullptr) return false;
  try {
    CProfileJsonDocument document;
    const bool readable =
        ReadHeader(*images, name, kNotFound, m_text, document, m_files, m_width, m_height);
    m_texture = texture;
    // Another version is no failure: the pack simply gets no items from this call.
    if (!readable) return true;

    IProfileJson* sheet = document.GetMember(CStringUTF8("sheet"));
    // Only a real JSON boolean switches sheets on; a number such as 1 leaves them off.
    m_sheet = sheet != nullptr && (sheet->GetKind() & kJsonBool) && sheet->GetBool();
    IProfileJson* base = document.GetMember(CStringUTF8("base"));
    if (base == nullptr || !(base->GetKind() & kJsonObject)) throw CString(CStringUTF8(kNoBase));
    ReadItems(base, false, m_base);
    IProfileJson* sub = document.GetMember(CStringUTF8("sub"));
    if (sub == nullptr || !(sub->GetKind() & kJsonObject)) throw CString(CStringUTF8(kNoSub));
    // The sub items have to be in m_sub before "sub_map" is read, because its ids are looked up
    // there and an unknown one ends the load.
    ReadItems(sub, true, m_sub);
    IProfileJson* sub_map = document.GetMember(CStringUTF8("sub_map"));
    if (sub_map == nullptr || !(sub_map->GetKind() & kJsonObject)) {
      throw CString(CStringUTF8(kNoSubMap));
    }
    for (IProfileJson* member : sub_map->GetChildren()) {
      auto it = m_sub.find(member->GetName().str());
      if (it == m_sub.end()) throw CString(FormatString(kUnknownSub, member->GetName()));
      ImagePackItem& item = *it->second;
      for (IProfileJson* element : member->GetChildren()) {
        const int32_t n = element->GetInt();
        // With the fileid "face", the number 2 is stored as "face_2", the key under which FileOf
        // later finds the single picture. When a sheet is used, the number itself selects the
        // frame.
        item.variants.emplace(n, FormatString("%s_%d", item.fileid, n));
      }
    }
    if (m_sheet) {
      for (auto& [id, item] : m_sub) {
        if (item->sheet) continue;  // loaded by an earlier Load
        const CStringUTF8* file = FileOf(item->fileid);
        // A missing sheet file costs only this item: it gets an empty record, the message is shown
        // and the loop goes on.
        if (file == nullptr) {
          item->sheet = std::make_unique<SheetRecord>();
          images->ShowFailure(FormatString(kNotFound, item->fileid));
          continue;
        }
        LoadSheet(*images, *file, *item);
      }
    }
    return true;
  } catch (const CString& message) {
    images->ShowFailure(message);
    return false;
  }
}

// Destroys the items with their cached sprites, so pointers obtained from GetBaseSprite or
// GetSubSprite must no longer be used.
void CImagePack::Clear() {
  m_base.clear();
  m_sub.clear();
}

// The pointer leads into m_files; a std::map does not move its elements, so adding other files
// leaves it valid.
const CStringUTF8* CImagePack::FileOf(const CStringUTF8& id) const {
  auto it = m_files.find(id.str());
  return it == m_files.end() ? nullptr : &it->second;
}

ISpriteLayer* CImagePack::GetBaseSprite(const CStringUTF8& id) {
  CImageArchive* images = archive();
  if (images == nullptr) return nullptr;
  auto it = m_base.find(id.str());
  if (it == m_base.end()) {
    images->ShowFailure(FormatString(kNoBaseId, id));
    return nullptr;
  }
  ImagePackItem& item = *it->second;
  // Loaded at the first request. A failed load leaves the pointer null, so the next call tries
  // again.
  if (!item.sprite) {
    const CStringUTF8* file = FileOf(item.fileid);
    if (file == nullptr) {
      images->ShowFailure(FormatString(pack_reader::kNotFound, item.fileid));
      return nullptr;
    }
    item.sprite = images->LoadSprite(*file, SpriteKind(), 0, 0);
  }
  return item.sprite.get();
}

ISpriteLayer* CImagePack::GetSubSprite(const CStringUTF8& id, int32_t number,
                                       SpritePoint* position) {
  CImageArchive* images = archive();
  if (images == nullptr) return nullptr;
  auto it = m_sub.find(id.str());
  if (it == m_sub.end()) {
    images->ShowFailure(FormatString(kNoSubId, id));
    return nullptr;
  }
  ImagePackItem& item = *it->second;
  // The number must be listed in "sub_map", even when the sheet has a frame for it.
  auto variant = item.variants.find(number);
  if (variant == item.variants.end()) {
    images->ShowFailure(FormatString(kNoVariant, id, number));
    return nullptr;
  }
  // operator[] adds an empty slot for a new number. The failure branches below erase it again and
  // leave at once, because the reference dies with the slot.
  std::unique_ptr<ISpriteLayer>& cached = item.variant_sprites[number];
  if (!cached) {
    // Both are needed for cutting: the sprite holds the sheet's pixels and the record its
    // rectangles. Otherwise the variant comes from its own file.
    if (item.sprite && item.sheet) {
      auto frame = item.sheet->find(number);
      ILayer* sheet = item.sprite->GetPixelLayer();
      if (frame == item.sheet->end() || sheet == nullptr) {
        item.variant_sprites.erase(number);
        images->ShowFailure(FormatString(kNoVariant, id, number));
        return nullptr;
      }
      const FrameRect& f = frame->second;
      auto sprite = std::make_unique<CSpriteLayer>(0, false);
      static_cast<CSprite&>(*sprite).Create(0, 0, f.w, f.h, -1);
      ILayer* layer = sprite->GetPixelLayer();
      if (layer == nullptr) {
        item.variant_sprites.erase(number);
        throw CExecException(CStringUTF8(CImageArchive::kLayerFailed));
      }
      // The frame goes to the corner of a sprite of just its size. LoadSheet kept only frames
      // inside the sheet, so the rectangle needs no clipping here.
      layer->Copy(0, 0, f.w, f.h, sheet, f.x, f.y, 1);
      cached = std::move(sprite);
    } else {
      const CStringUTF8* file = FileOf(variant->second);
      if (file == nullptr) {
        item.variant_sprites.erase(number);
        images->ShowFailure(FormatString(kNoVariant, id, number));
        return nullptr;
      }
      std::unique_ptr<ISpriteLayer> sprite = images->LoadSprite(*file, SpriteKind(), 0, 0);
      if (!sprite) {
        item.variant_sprites.erase(number);
        return nullptr;
      }
      cached = std::move(sprite);
    }
  }
  // Set on every call, also for a cached sprite, so one that was moved meanwhile returns to the
  // item's place.
  cached->SetPosition(item.x, item.y);
  if (position != nullptr) *position = SpritePoint{item.x, item.y};
  return cached.get();
}

}  // namespace render
