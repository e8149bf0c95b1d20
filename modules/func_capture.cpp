/*
 * Makes sprites from the screen and moves pictures between sprites, the screen and capture files.
 * Execute pops a call's arguments and hands them to a handler, which resolves the sprite value
 * with SpriteOf and, when that fails, shows a message and gives up. The picture work itself is
 * done by the functions of capture_file.h. A capture sprite belongs to the sprite registry under
 * number -1, and the pointers passed around here only borrow it.
 */
#include "modules/func_capture.h"

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "modules/capture_file.h"
#include "modules/module_args.h"
#include "modules/sprite_registry.h"
#include "render/sprite.h"

using modules::SpriteOf;

namespace modules {

render::ISpriteLayer* CreateCaptureSprite(int32_t width, int32_t height) {
  CVUMAWinDoc* doc = GetDocument();
  if (doc == nullptr) return nullptr;
  return CreateCaptureSprite(doc->GetSprites(), width, height);
}

render::ISpriteLayer* CreateCaptureSprite(IdObjectMap& sprites, int32_t width, int32_t height) {
  std::unique_ptr<render::ISpriteLayer> sprite = MakeCaptureSprite(width, height);
  render::ISpriteLayer* made = sprite.get();
  // The new sprite is made before the old one is released, so when MakeCaptureSprite throws, the
  // sprite filed as -1 is still there. The release must come before the filing, because both use
  // the same number.
  ReleaseRegistered(sprites, -1);
  // Ownership goes to the registry here; `made` is handed out only when the filing succeeded.
  if (!FileRegistered(sprites, -1, std::move(sprite))) return nullptr;
  return made;
}

}  // namespace modules

void CFuncCapture::Execute(CScript& /*script*/) {
  switch (PopInt()) {
    case 0: {
      const int32_t width = PopInt();
      const int32_t height = PopInt();
      render::ISpriteLayer* sprite = nullptr;
      try {
        // Without a sprite registry `sprite` stays null, and the result pushed below is made from
        // that null.
        if (IdObjectMap* sprites = modules::FindSpriteRegistry(m_document)) {
          sprite = modules::CreateCaptureSprite(*sprites, width, height);
        }
      } catch (const CExecException& e) {
        // The result is pushed before the throw, so the stack holds one value for this call on the
        // error path as well.
        PushResult(0);
        throw CExecException(m_document.FormatScriptError(e));
      }
      PushResult(modules::MakeSpriteValue(sprite));
      return;
    }
    case 1: {
      const CStringUTF8 file = PopText();
      const CScriptValue sprite = PopValue();
      LoadCapture(file, sprite);
      return;
    }
    case 2: {
      const CStringUTF8 file = PopText();
      const CScriptValue sprite = PopValue();
      SaveCapture(file, sprite);
      return;
    }
    case 3: {
      const CScriptValue sprite = PopValue();
      const int32_t limit = PopInt();
      CaptureToSprite(sprite, limit);
      return;
    }
    default:
      return;
  }
}

void CFuncCapture::LoadCapture(const CStringUTF8& file, const CScriptValue& value) {
  render::ISpriteLayer* sprite = SpriteOf(value);
  // A container or a balloon has no picture of its own to replace.
  if (sprite == nullptr || sprite->GetLayerKind() < 0 || sprite->GetLayerKind() > 2) {
    modules::ShowScriptError(m_document, CStringUTF8(modules::kNeedSprite));
    return;
  }
  modules::LoadCaptureData(file, *sprite);
}

void CFuncCapture::SaveCapture(const CStringUTF8& file, const CScriptValue& value) {
  render::ISpriteLayer* sprite = SpriteOf(value);
  if (sprite == nullptr) {
    modules::ShowScriptError(m_document, CStringUTF8(modules::kNeedSprite));
    return;
  }
  modules::SaveCaptureData(file, *sprite);
}

void CFuncCapture::CaptureToSprite(const CScriptValue& value, int32_t limit) {
  render::ISpriteLayer* sprite = SpriteOf(value);
  if (sprite == nullptr) {
    modules::ShowScriptError(m_document, CStringUTF8(modules::kNeedSprite));
    return;
  }
  render::ILayer* picture = sprite->GetPixelLayer();
  // A sprite without a pixel layer is left as it is, with no message.
  if (picture == nullptr) return;
  // Only a picture with a canvas takes the stretched screen; the others only
  // become opaque.
  if (picture->GetLayerKind() == 1) {
    modules::CaptureIntoLayer(limit, *picture);
  } else {
    picture->FillAlpha(0, 0, picture->GetWidth(), picture->GetHeight(), 255);
  }
}
