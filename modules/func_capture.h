#pragma once
// Script module 39, CFuncCapture: pictures of the screen and capture files
// (modules/capture_file.h).
//   0 (width, height) -> a sprite value of a new capture sprite: the whole
//     screen stretched to width x height in a kind-1 sprite at (0, 0),
//     priority -1, filed as sprite -1 (the sprite filed there before is
//     deleted, and values naming it answer as the wrong kind)
//   1 (file, sprite): the sprite's picture becomes the file's
//   2 (file, sprite): writes the sprite's picture to the file
//   3 (sprite, priority limit): the screen, the sprites of priority up to and
//     including the limit (-1: all), stretched into the sprite's picture when
//     it is a kind-1 picture; any other kind only becomes opaque (alpha 255)
// Neither 0 nor 3 sets the redraw flag. A sprite argument that is no sprite
// value (and, for 1, a container or balloon) shows
// "スプライトオブジェクトを渡してください" with the script trace in an OK box
// and the call ends; the file errors end the game with their message alone.
// Every function pops all its arguments first.
#include "core/app/document_registry.h"
#include "script/func.h"

namespace render {
class ISpriteLayer;
}

class CFuncCapture : public CFunc {
 public:
  explicit CFuncCapture(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

 private:
  void LoadCapture(const CStringUTF8& file, const CScriptValue& sprite);
  void SaveCapture(const CStringUTF8& file, const CScriptValue& sprite);
  void CaptureToSprite(const CScriptValue& sprite, int32_t limit);
};

namespace modules {

// CreateCaptureSprite: MakeCaptureSprite (modules/capture_file.h) filed as
// sprite -1 of the document's sprite registry, replacing (deleting) the one
// filed there. Null without a document. Throws as MakeCaptureSprite.
render::ISpriteLayer* CreateCaptureSprite(int32_t width, int32_t height);
// The same into a given sprite registry.
render::ISpriteLayer* CreateCaptureSprite(IdObjectMap& sprites, int32_t width, int32_t height);

}  // namespace modules
