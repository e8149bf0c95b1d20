/*
 * Loads, drops and looks up image sets in the document's registry, and copies pixels from a filed
 * set into a sprite the script already has. Execute pops a function number, then that function's
 * arguments in a fixed order, and hands them to one method. Both copy methods check the set first,
 * then the target, then the source picture, and for a sub item the frame; the first one lacking
 * ends in Refuse, so the target is untouched until all checks have passed. Names go through
 * RegistryBaseName before each lookup, so that filing and finding agree on the key.
 */
#include "modules/func_sprite_pack.h"

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "modules/base_name.h"
#include "modules/module_args.h"
#include "render/sprite.h"

namespace modules {

std::shared_ptr<ImageSetObject> FindImageSet(SharedNamedObjectMap<CDocumentObject>& registry,
                                             const CStringUTF8& key) {
  auto found = registry.find(key);
  if (found == registry.end()) return nullptr;
  // Entries are stored by their base type, so one of another class gives null here, just as an
  // absent key does.
  return std::dynamic_pointer_cast<ImageSetObject>(found->second);
}

}  // namespace modules

void CFuncSpritePack::Execute(CScript& /*script*/) {
  switch (PopInt()) {
    case 0: {
      const int32_t mode = PopInt();
      const CStringUTF8 name = PopText();
      PackCommand(mode, name);
      return;
    }
    case 1: {
      const CStringUTF8 pack = PopText();
      const CStringUTF8 item = PopText();
      const CScriptValue target = PopValue();
      CopyBaseItem(pack, item, target);
      return;
    }
    case 2: {
      const CStringUTF8 pack = PopText();
      const CStringUTF8 sub = PopText();
      const int32_t index = PopInt();
      const CScriptValue target = PopValue();
      CopySubItem(pack, sub, index, target);
      return;
    }
    default:
      return;
  }
}

// Null when the host is not a CVUMAWinDoc. Loading and removing then do nothing, the query pushes
// 0, and the copies report the pack as not registered.
SharedNamedObjectMap<CDocumentObject>* CFuncSpritePack::Registry() const {
  auto* doc = dynamic_cast<CVUMAWinDoc*>(&m_document);
  return doc != nullptr ? &doc->GetPackageImageSets() : nullptr;
}

void CFuncSpritePack::PackCommand(int32_t mode, const CStringUTF8& name) {
  SharedNamedObjectMap<CDocumentObject>* registry = Registry();
  const CStringUTF8 key = modules::RegistryBaseName(name);
  switch (mode) {
    case 0: {
      // Checked before the load, so a second name with the same base name reads no file and keeps
      // the first set.
      if (registry == nullptr || registry->count(key) != 0) return;
      auto entry = std::make_shared<modules::ImageSetObject>();
      if (!entry->Get().Load(name, false)) return;
      registry->emplace(key, std::move(entry));
      return;
    }
    case 1:
      // Only the registry's share: a style package drawing from the set keeps it.
      if (registry != nullptr) registry->erase(key);
      return;
    case 2:
      PushResult(registry != nullptr && registry->count(key) != 0 ? 1 : 0);
      return;
    default:
      return;
  }
}

std::shared_ptr<modules::ImageSetObject> CFuncSpritePack::FindPack(const CStringUTF8& pack) {
  SharedNamedObjectMap<CDocumentObject>* registry = Registry();
  if (registry == nullptr) return nullptr;
  return modules::FindImageSet(*registry, modules::RegistryBaseName(pack));
}

render::ILayer* CFuncSpritePack::TargetPicture(const CScriptValue& target, bool& is_sprite) {
  is_sprite = false;
  render::ISpriteLayer* sprite = modules::SpriteOf(target);
  if (sprite == nullptr) return nullptr;
  const int kind = sprite->GetLayerKind();
  if (kind < 0 || kind > 2) return nullptr;
  // Tells two null results apart: a null with is_sprite false is a wrong target and is refused,
  // while a null with is_sprite true is an accepted sprite without a picture, for which the
  // callers return silently.
  is_sprite = true;
  return sprite->GetPixelLayer();
}

void CFuncSpritePack::CopyBaseItem(const CStringUTF8& pack, const CStringUTF8& item,
                                   const CScriptValue& target) {
  const std::shared_ptr<modules::ImageSetObject> set = FindPack(pack);
  if (!set) return Refuse(FormatString(kNotRegistered, pack));
  bool is_sprite = false;
  render::ILayer* picture = TargetPicture(target, is_sprite);
  if (!is_sprite) return Refuse(CStringUTF8(kNoTarget));
  const render::ImagePackItem* base = set->Get().GetBaseItem(item);
  if (base == nullptr || base->layer == nullptr) {
    return Refuse(FormatString(kNoBaseItem, pack, item));
  }
  // Tested last, so a missing item is still reported when the target has no picture.
  if (picture == nullptr) return;
  picture->Copy(0, 0, base->width, base->height, base->layer.get(), 0, 0, 1);
}

void CFuncSpritePack::CopySubItem(const CStringUTF8& pack, const CStringUTF8& sub, int32_t index,
                                  const CScriptValue& target) {
  const std::shared_ptr<modules::ImageSetObject> set = FindPack(pack);
  if (!set) return Refuse(FormatString(kNotRegistered, pack));
  bool is_sprite = false;
  render::ILayer* picture = TargetPicture(target, is_sprite);
  if (!is_sprite) return Refuse(CStringUTF8(kNoTarget));
  const render::ImagePackItem* item = set->Get().GetSubItem(sub);
  render::ILayer* sheet = item != nullptr && item->sprite ? item->sprite->GetPixelLayer() : nullptr;
  if (sheet == nullptr) return Refuse(FormatString(kNoSubItem, pack, sub));
  const render::FrameRect* frame = set->Get().GetSubFrame(sub, index);
  if (frame == nullptr) return Refuse(FormatString(kNoFrame, pack, sub, index));
  if (picture == nullptr) return;
  // The frame's x and y are the offset in the sheet. A 32 by 32 frame at (64, 0) lands on (0, 0)
  // to (31, 31) of the target.
  picture->Copy(0, 0, frame->w, frame->h, sheet, frame->x, frame->y, 1);
}

void CFuncSpritePack::Refuse(const CStringUTF8& message) {
  ConfirmForceQuit(m_document.FormatScriptError(message));
}
