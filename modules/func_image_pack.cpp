/*
 * Serves script modules 36 and 37 from one body, with m_family choosing the registry, the messages
 * and the item lookup. Execute pops the function number and then that function's arguments; Load
 * files a pack under its base name, and functions 2 and 3 go through Find to a pack and push one
 * of its sprites. Where a lookup in 2 or 3 fails, 0 is pushed before the script error is thrown,
 * so the call still leaves its result on the stack.
 */
#include "modules/func_image_pack.h"

#include <memory>

#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "modules/base_name.h"
#include "modules/module_args.h"

namespace {

constexpr const char* kCharUnregistered = "CharPack %s is an unregistered.";
constexpr const char* kPicUnregistered = "PicPack %s is an unregistered.";
constexpr const char* kCharNoBase = "CharPack %s のベースアイテムはありません";
constexpr const char* kPicNoBase = "PicPack %s のベースアイテム %s はありません";
constexpr const char* kCharNoSub = "CharPack %s のサブアイテム[%d] はありません";
constexpr const char* kPicNoSub = "PicPack %s のサブアイテム[%s][%d] はありません";

}  // namespace

// Erasing from the front, one entry at a time, deletes the packs in the map's own order.
void ClearCharPacks(NamedObjectMap<CDocumentObject>& registry) {
  while (!registry.empty()) registry.erase(registry.begin());
}

NamedObjectMap<CDocumentObject>* CFuncImagePack::Registry() const {
  // A host that is not a CVUMAWinDoc gives null: loading and releasing then do nothing, while Find
  // reports the pack as not registered.
  auto* doc = dynamic_cast<CVUMAWinDoc*>(&m_document);
  if (doc == nullptr) return nullptr;
  return m_family == Family::kCharacter ? &doc->GetCharacterPacks() : &doc->GetPicturePacks();
}

void CFuncImagePack::Execute(CScript& /*script*/) {
  const bool character = m_family == Family::kCharacter;
  switch (PopInt()) {
    case 0: {
      const CStringUTF8 file = PopText();
      const bool texture = PopInt() != 0;
      Load(file, texture);
      return;
    }
    case 1:
      Release(PopText());
      return;
    case 2: {
      const CStringUTF8 name = PopText();
      const CStringUTF8 id = PopText();
      render::CImagePack* pack = nullptr;
      try {
        pack = &Find(name);
      } catch (...) {
        PushResult(0);
        throw;
      }
      render::ISpriteLayer* sprite =
          character ? pack->GetBaseSprite(id) : pack->GetPicBaseSprite(id);
      if (sprite == nullptr) {
        PushResult(0);
        Throw(character ? FormatString(kCharNoBase, name) : FormatString(kPicNoBase, name, id));
      }
      PushSprite(sprite);
      return;
    }
    case 3: {
      const CStringUTF8 name = PopText();
      const CStringUTF8 id = PopText();
      const int32_t index = PopInt();
      CScriptValue ref_x, ref_y;
      // Only character packs take the two references. They are popped before the lookup, so a
      // failing call has consumed them too.
      if (character) {
        PopArgument(ref_x);
        PopArgument(ref_y);
      }
      render::CImagePack* pack = nullptr;
      try {
        pack = &Find(name);
      } catch (...) {
        PushResult(0);
        throw;
      }
      render::SpritePoint position;
      render::ISpriteLayer* sprite =
          character ? pack->GetSubSprite(id, index, &position) : pack->GetPicSubSprite(id, index);
      if (sprite == nullptr) {
        PushResult(0);
        Throw(character ? FormatString(kCharNoSub, name, index)
                        : FormatString(kPicNoSub, name, id, index));
      }
      // Reached only with a sprite found, so a failed call leaves the script's two variables as
      // they were.
      if (character) {
        modules::WriteIntOut(ref_x, position.x);
        modules::WriteIntOut(ref_y, position.y);
      }
      PushSprite(sprite);
      return;
    }
    case 4:
      ReleaseAll();
      return;
    default:
      return;
  }
}

void CFuncImagePack::Load(const CStringUTF8& file, bool texture) {
  NamedObjectMap<CDocumentObject>* registry = Registry();
  if (registry == nullptr) return;
  const CStringUTF8 key = modules::RegistryBaseName(file);
  // Checked before the pack is built: a second load under the same base name returns here and
  // keeps the filed pack, whatever its texture flag was.
  if (registry->count(key) != 0) return;
  auto entry = std::make_unique<modules::ImagePackObject>();
  // The entry is still owned locally, so a failed load deletes it on return and the name stays
  // free.
  if (!entry->pack().Load(file, texture)) return;
  registry->emplace(key, std::move(entry));
}

void CFuncImagePack::Release(const CStringUTF8& name) {
  if (NamedObjectMap<CDocumentObject>* registry = Registry()) {
    registry->erase(modules::RegistryBaseName(name));
  }
}

void CFuncImagePack::ReleaseAll() {
  if (NamedObjectMap<CDocumentObject>* registry = Registry()) ClearCharPacks(*registry);
}

render::CImagePack& CFuncImagePack::Find(const CStringUTF8& name) {
  if (NamedObjectMap<CDocumentObject>* registry = Registry()) {
    // The name is looked up as passed, not reduced with RegistryBaseName as in Load and Release,
    // so scripts must give the base name here.
    auto found = registry->find(name);
    if (found != registry->end()) {
      if (auto* entry = dynamic_cast<modules::ImagePackObject*>(found->second.get())) {
        return entry->pack();
      }
    }
  }
  Throw(FormatString(m_family == Family::kCharacter ? kCharUnregistered : kPicUnregistered, name));
}

void CFuncImagePack::PushSprite(render::ISpriteLayer* sprite) {
  PushResult(modules::MakeSpriteValue(sprite));
}

void CFuncImagePack::Throw(const CStringUTF8& message) {
  modules::ThrowScriptError(m_document, message);
}
