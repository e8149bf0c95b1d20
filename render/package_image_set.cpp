/*
 * Loads a package's base pictures and sub item sheets and answers lookups of items and frames.
 * Load reads both item lists into local maps before filing anything, then fetches each new item's
 * picture and moves the item into the members. The lookups return pointers into those members,
 * which end with Clear or DeleteThis.
 */
#include "render/package_image_set.h"

#include <utility>

#include "core/base/exceptions.h"
#include "core/base/profile_json.h"
#include "core/base/profile_json_document.h"

namespace render {

CPackageImageSet::CPackageImageSet(CImageArchive* archive) : m_archive(archive) {}
CPackageImageSet::~CPackageImageSet() = default;

CImageArchive* CPackageImageSet::archive() const {
  return m_archive != nullptr ? m_archive : GetImageArchive();
}

bool CPackageImageSet::Load(const CStringUTF8& name, bool texture) {
  using namespace pack_reader;
  CImageArchive* images = archive();
  if (images == nullptr) return false;
  try {
    CProfileJsonDocument document;
    const bool readable =
        ReadHeader(*images, name, kUnreadable, m_text, document, m_files, m_width, m_height);
    m_texture = texture;
    // Another version counts as a successful load that adds no items.
    if (!readable) return true;

    IProfileJson* base = document.GetMember(CStringUTF8("base"));
    if (base == nullptr || !(base->GetKind() & kJsonObject)) throw CString(CStringUTF8(kNoBase));
    ImagePackItemMap new_base;
    ReadItems(base, false, new_base);
    IProfileJson* sub = document.GetMember(CStringUTF8("sub"));
    if (sub == nullptr || !(sub->GetKind() & kJsonObject)) throw CString(CStringUTF8(kNoSub));
    ImagePackItemMap new_sub;
    ReadItems(sub, true, new_sub);

    for (auto& [id, item] : new_base) {
      item->sheet = std::make_unique<SheetRecord>();
      // An ID filed by an earlier Load keeps its item, and its picture is not loaded again.
      if (m_base.count(id) != 0) continue;
      auto file = m_files.find(item->fileid.str());
      if (file == m_files.end()) {
        // A missing picture is reported but does not stop the load: the item is still filed, with
        // a null layer.
        images->ShowFailure(FormatString(kNotFound, item->fileid));
      } else {
        item->layer = images->LoadLayer(file->second, texture ? 2 : 0, 1);
      }
      m_base.emplace(id, std::move(item));
    }
    for (auto& [id, item] : new_sub) {
      if (m_sub.count(id) != 0) continue;
      auto file = m_files.find(item->fileid.str());
      if (file == m_files.end()) {
        // The empty record stands in for the sheet, so the frame count below reads 0 and the item
        // ends up without variants.
        item->sheet = std::make_unique<SheetRecord>();
        images->ShowFailure(FormatString(kNotFound, item->fileid));
      } else {
        LoadSheet(*images, file->second, *item);
      }
      // Variants 0 .. cnt - 1, no more than the sheet's frames.
      const int32_t frames = static_cast<int32_t>(item->sheet->size());
      // With cnt 5 and 3 frames the count becomes 3, and the variants are the fileid followed by
      // _0, _1 and _2. A negative cnt passes unchanged and yields no variants.
      if (item->cnt > frames) {
        images->ShowFailure(FormatString(kCountCut, name, id, item->cnt, frames));
        item->cnt = frames;
      }
      for (int32_t n = 0; n < item->cnt; ++n) {
        item->variants.emplace(n, FormatString("%s_%d", item->fileid, n));
      }
      m_sub.emplace(id, std::move(item));
    }
    return true;
  } catch (const CString& message) {
    images->ShowFailure(message);
    return false;
  }
}

void CPackageImageSet::Clear() {
  m_base.clear();
  m_sub.clear();
}

// Goes further than Clear, which keeps the file list, the text and the size. The object itself is
// not deleted.
void CPackageImageSet::DeleteThis() {
  Clear();
  m_files.clear();
  m_text.clear();
  m_width = 0;
  m_height = 0;
}

const ImagePackItem* CPackageImageSet::GetBaseItem(const CStringUTF8& id) const {
  auto it = m_base.find(id.str());
  return it == m_base.end() ? nullptr : it->second.get();
}

const ImagePackItem* CPackageImageSet::GetSubItem(const CStringUTF8& id) const {
  auto it = m_sub.find(id.str());
  return it == m_sub.end() ? nullptr : it->second.get();
}

const FrameRect* CPackageImageSet::GetSubFrame(const CStringUTF8& id, int32_t number) const {
  const ImagePackItem* item = GetSubItem(id);
  if (item == nullptr || item->sheet == nullptr || item->variants.count(number) == 0) {
    return nullptr;
  }
  // A listed variant can still lack a frame, because the limit is the number of frames and not
  // their numbering: frames 1, 2 and 3 allow variants 0, 1 and 2, and number 0 then gives null.
  auto it = item->sheet->find(number);
  return it == item->sheet->end() ? nullptr : &it->second;
}

}  // namespace render
