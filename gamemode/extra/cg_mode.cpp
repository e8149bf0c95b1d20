#include "gamemode/extra/cg_mode.h"

#include "extension/gamemode/template_context.h"
#include "gamemode/extra/extra_data.h"
#include "render/package_image_set.h"

namespace gamemode {

CStringUTF8 LowerCgName(const CStringUTF8& name) {
  std::string text = name.str();
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return CStringUTF8(text);
}

CExCgMode::CExCgMode(TemplateContext& context) : m_context(context) {}

CExCgMode::~CExCgMode() = default;

void CExCgMode::Open() {
  m_cgs = GalleryCgList(m_context.GalleryDocument.get());
  if (!m_context.GalleryDocument) ShowGameModeError(m_context, CStringUTF8(kNoGalleryData));
}

void CExCgMode::SetThumbnailSet(const CStringUTF8& file) {
  m_thumbnails.reset();
  auto set = std::make_unique<render::CPackageImageSet>();
  set->Load(file, false);
  m_thumbnails = std::move(set);
  m_variation_sets.clear();
}

void CExCgMode::DeleteThumbnailSet() { m_thumbnails.reset(); }

void CExCgMode::SetVariationSet(const CStringUTF8& name, const CStringUTF8& file) {
  m_variation_sets[LowerCgName(name).str()] = file;
}

CStringUTF8 CExCgMode::FindVariationSet(const CStringUTF8& name) const {
  auto found = m_variation_sets.find(LowerCgName(name).str());
  return found == m_variation_sets.end() ? CStringUTF8() : found->second;
}

}  // namespace gamemode
