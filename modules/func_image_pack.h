#pragma once
// Script modules 36 (CFuncCharPack, character packs) and 37 (CFuncPicPack,
// picture packs): image packs (render::CImagePack) filed under the base name
// of their file (modules/base_name.h), one registry per module, handing out
// the sprites of their items. One implementation serves both.
//   0 (file, texture flag): loads the pack unless its base name is filed (the
//     file is not read again); a failed load is reported by the pack alone
//     and files nothing; item sprites are texture sprites when the flag is not 0
//   1 (file or name): removes the pack of that base name and deletes it with
//     its item sprites; an unknown name does nothing
//   2 (pack, base id) -> a sprite value of the base item's sprite
//   3 character packs (pack, sub id, index, ref x, ref y): -> the sprite of
//     variant `index`, placed at the sub item's position, which is also
//     written (typed, as integers) into the two references; picture packs
//     (pack, sub id, index) -> the sprite
//   4 (): deletes every pack, in key order
// A pack name that is not filed, and an item the pack lacks (after the pack's
// own box), end the game with the module's message and the script trace. A
// sprite value of a deleted pack's item answers as a value of the wrong kind.
// Every function pops all its arguments first.
#include <memory>

#include "core/app/document_registry.h"
#include "render/image_pack.h"
#include "script/func.h"

namespace modules {

// What the document's character-pack and picture-pack registries hold.
// The pack is shared: a character manager that filed it keeps a share of
// its own, so removing the registry entry never frees a pack it still uses.
class ImagePackObject : public CDocumentObject {
 public:
  ImagePackObject() : m_pack(std::make_shared<render::CImagePack>()) {}
  explicit ImagePackObject(std::shared_ptr<render::CImagePack> pack) : m_pack(std::move(pack)) {}
  render::CImagePack& pack() { return *m_pack; }
  const std::shared_ptr<render::CImagePack>& share() const { return m_pack; }

 private:
  std::shared_ptr<render::CImagePack> m_pack;
};

}  // namespace modules

class CFuncImagePack : public CFunc {
 public:
  void Execute(CScript& script) override;

 protected:
  enum class Family { kCharacter, kPicture };
  CFuncImagePack(CScriptVM& vm, Family family) : CFunc(vm), m_family(family) {}
  ~CFuncImagePack() = default;

 private:
  NamedObjectMap<CDocumentObject>* Registry() const;
  void Load(const CStringUTF8& file, bool texture);
  void Release(const CStringUTF8& name);
  void ReleaseAll();
  // The filed pack of `name`; throws the module's not-registered error.
  render::CImagePack& Find(const CStringUTF8& name);
  void PushSprite(render::ISpriteLayer* sprite);
  [[noreturn]] void Throw(const CStringUTF8& message);

  Family m_family;
};

class CFuncCharPack final : public CFuncImagePack {
 public:
  explicit CFuncCharPack(CScriptVM& vm) : CFuncImagePack(vm, Family::kCharacter) {}
};

class CFuncPicPack final : public CFuncImagePack {
 public:
  explicit CFuncPicPack(CScriptVM& vm) : CFuncImagePack(vm, Family::kPicture) {}
};

// The document's end empties both registries in key order.
void ClearCharPacks(NamedObjectMap<CDocumentObject>& registry);
