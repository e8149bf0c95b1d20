#pragma once
// Script module 43, CFuncSpritePack: image sets (render::CPackageImageSet) as
// a source of pixels for existing sprites.
//   0 (mode, name): mode 0 loads the set (texture flag false) and files it
//     under the name's base name (modules/base_name.h) unless one is filed
//     there; a failed load files nothing and says nothing more than the
//     loader; mode 1 removes the base name's entry; mode 2 -> 1 when the base
//     name is filed, else 0; other modes do nothing
//   1 (pack, item, target sprite): copies the base item's picture into the
//     target's picture at (0, 0)
//   2 (pack, sub item, frame, target sprite): copies one frame of the sub item
// The copies are unblended (all four bytes), clipped to both pictures (a
// JSON size beyond the decoded picture copies what exists), and leave the
// target's size, position and priority as they were; nothing sets the redraw
// flag. A pack that is not filed, a target that is no sprite of kind 0 to 2,
// an item, sub item or frame the set lacks (an item without a picture
// counts as missing) is asked through ConfirmForceQuit with the script
// trace: Yes ends the game, No ends the call with the target unchanged.
//
// The image-set registry shares ownership with the style packages, which
// file theirs under the file name with its extension: removing an entry
// drops the registry's share only, so a set that a style package still draws
// from lives on until the package lets go.
#include <memory>

#include "core/app/document_registry.h"
#include "render/package_image_set.h"
#include "script/func.h"
#include "ui/style_package.h"

namespace modules {

// The image-set registry holds CStyleImageSet entries (ui/style_package.h)
// for this module and the style packages alike.
using ImageSetObject = CStyleImageSet;

// The image set filed under `key` exactly, or null.
std::shared_ptr<ImageSetObject> FindImageSet(SharedNamedObjectMap<CDocumentObject>& registry,
                                             const CStringUTF8& key);

}  // namespace modules

class CFuncSpritePack : public CFunc {
 public:
  static constexpr const char* kNotRegistered = "%s\nこのパッケージは登録されていません。";
  static constexpr const char* kNoTarget = "コピー先のスプライトを指定してください";
  static constexpr const char* kNoBaseItem =
      "%s\nこのパッケージにはベースアイテム「%s」は存在しません。";
  static constexpr const char* kNoSubItem =
      "%s\nこのパッケージにはサブアイテム「%s」は存在しません。";
  static constexpr const char* kNoFrame =
      "%s\nこのパッケージのサブアイテム「%s」には「%d」存在しません。";

  explicit CFuncSpritePack(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

 private:
  SharedNamedObjectMap<CDocumentObject>* Registry() const;
  void PackCommand(int32_t mode, const CStringUTF8& name);
  void CopyBaseItem(const CStringUTF8& pack, const CStringUTF8& item, const CScriptValue& target);
  void CopySubItem(const CStringUTF8& pack, const CStringUTF8& sub, int32_t index,
                   const CScriptValue& target);
  // The registered set of the pack name's base name, or null.
  std::shared_ptr<modules::ImageSetObject> FindPack(const CStringUTF8& pack);
  // The target's picture when it is a sprite of kind 0 to 2, else null.
  static render::ILayer* TargetPicture(const CScriptValue& target, bool& is_sprite);
  void Refuse(const CStringUTF8& message);
};
