#pragma once
// Script module 32: numbered sprites in the document's sprite registry, the
// pictures in them and their display properties. Arguments are popped in
// script order (the call's first argument is on top).
//   0 (mode, number; mode 0 also priority, kind, dynamic): mode 0 creates a
//     sprite of kind 0 (memory), 1 (memory with a canvas) or 2 (texture),
//     dynamic only for exactly 1, gives it the priority (-1: not drawn) and
//     files it; a taken number shows "スプライト %d は既に登録されています", a
//     bad kind throws "スプライトオブジェクトの作成に失敗しました。". Mode 1
//     releases the number (unknown: nothing), mode 2 pushes 1 or 0, other
//     modes do nothing.
//   1 (file name, number): loads the picture into the sprite (its kind,
//     dynamic flag and priority; it keeps its position and takes the size).
//   2 (number): pushes a sprite value. 1 and 2 throw "スプライト番号 %d は作成
//     されていません" for a number that names no sprite.
//   3 (sprite, priority, opacity %, visible, x, y, width, height, scale x %,
//     scale y %, angle, centre x, centre y, set): set 0 writes the twelve
//     properties as integers into the arguments that are references; otherwise
//     applies priority, opacity, visible, position, scale, angle and centre in
//     that order (width and height never).
//   4 (sprite, show), 5 (sprite, priority), 6 (sprite, x, y), 7 (sprite,
//     opacity %), 8 (sprite, centre x, y), 9 (sprite) -> visible 1/0,
//   10 (sprite) -> 1 while its animation steps run (one update), 13 (sprite)
//     deletes its steps.
//   11 (destination, source): the destination gets a new picture of its own
//     kind, the source's size and dynamic flag, holding the source's pixels.
//   12 (sprite, x, y, width, height, colour 0xAARRGGBB): a new width x height
//     picture with the rectangle (clipped to it) filled with whole pixels.
// Other function numbers pop nothing more.
//
// A wrong object in 3-13 (not a sprite value, released, or, as the destination
// of 11 and 12, a container or balloon) shows "スプライトオブジェクトを渡して
// ください"; every argument is popped and 9 and 10 push 0. A picture side above
// 16384 or more than 2^26 pixels in 12 throws the creation message.
#include <cstdint>

#include "script/func.h"

namespace render {
class ISpriteLayer;
}

class CFuncSprite : public CFunc {
 public:
  explicit CFuncSprite(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

  // Function 3, shared with the container module's function 4 and the balloon
  // module's function 2: pops the object and the thirteen further arguments; a
  // wrong object (no live sprite value, or not of `kind` when that is not -1)
  // shows `wrong_kind`. Without `centre` the centre reads as 0 and is not set.
  static void Properties(CScriptVM& vm, script::ScriptHost& host, const char* wrong_kind,
                         int kind = -1, bool centre = true);

  static constexpr const char* kTaken = "スプライト %d は既に登録されています";
  static constexpr const char* kCreateFailed = "スプライトオブジェクトの作成に失敗しました。";
  static constexpr const char* kUnknown = "スプライト番号 %d は作成されていません";

 private:
  void Register();
  void LoadImage();
  void GetSprite();
  void CopyImage();
  void CreateFilled();
  // The registered sprite `number`; throws kUnknown when there is none.
  render::ISpriteLayer& Registered(int32_t number);
};
