#pragma once
// The CG gallery, mode 1 of the extra menu: its data side. CExCgMode holds the
// gallery page's thumbnail image set, the variation sets (lower-cased CG name
// to the file of the CG's variation image set) and the CG list copied from the
// gallery data when the mode opens. Opening the gallery without gallery data
// is a script error ("The gallery data is not loaded.") and the page opens
// empty.
//
// Ownership: the template manager owns the mode; the mode owns its image set.
// Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app/ex_context.h"
#include "core/base/string_utf8.h"
#include "gamemode/extra/extra_menu.h"

class IProfileJson;
namespace render {
class CPackageImageSet;
}

namespace gamemode {

struct TemplateContext;

class CExCgMode : public ExModule, public IExtraObject {
 public:
  static constexpr const char* kNoGalleryData = "The gallery data is not loaded.";

  explicit CExCgMode(TemplateContext& context);
  ~CExCgMode() override;

  void Open() override;
  CRunObject* GetRunObject() override { return m_page; }
  // A new thumbnail image set from the file; every variation set is removed.
  void SetThumbnailSet(const CStringUTF8& file) override;
  // The variation image set of a CG, stored under the lower-cased name.
  void SetVariationSet(const CStringUTF8& name, const CStringUTF8& file);
  // The file registered for the CG, looked up lower-cased; empty for none.
  CStringUTF8 FindVariationSet(const CStringUTF8& name) const;
  // Deletes the thumbnail image set (the page's end).
  void DeleteThumbnailSet();

  // The gallery page to push on the menu's sub-command 1 (null until a page
  // exists).
  void SetPage(CRunObject* page) { m_page = page; }

  render::CPackageImageSet* GetThumbnailSet() const { return m_thumbnails.get(); }
  const std::vector<IProfileJson*>& GetCgList() const { return m_cgs; }
  size_t GetVariationSetCount() const { return m_variation_sets.size(); }

 private:
  TemplateContext& m_context;
  std::unique_ptr<render::CPackageImageSet> m_thumbnails;
  std::map<std::string, CStringUTF8> m_variation_sets;
  std::vector<IProfileJson*> m_cgs;
  CRunObject* m_page = nullptr;
};

// The lower-cased form of a CG name (ASCII letters; other bytes kept).
CStringUTF8 LowerCgName(const CStringUTF8& name);

}  // namespace gamemode
