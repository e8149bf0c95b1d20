#pragma once
// Script module 33: numbered containers in the document's container registry.
// A container is a sprite with a picture of its own into which its child
// sprites are composed; it is placed, faded and shown as one sprite. Arguments
// are popped in script order (the call's first argument is on top).
//   0 (mode, number; mode 0 also x, y, width, height, priority, kind, dynamic):
//     mode 0 creates a container of layer kind 3 (kinds 0, 1, 3: memory) or 4
//     (kinds 2, 4: texture), with its picture fully opaque, and files it; a
//     taken number shows "%d は既に登録されています", a bad kind (or a picture
//     side above 16384, more than 2^26 pixels) throws "コンテナオブジェクトの作成
//     に失敗しました。". Mode 1 releases, mode 2 pushes 1 or 0, others nothing.
//   1 (number): pushes a sprite value; an unknown number throws "コンテナ番号 %d
//     は作成されていません".
//   2 (container, sprite, mode): mode 0 adds the sprite as a child, any other
//     removes it (a removed child is drawn again once given a priority).
//   3 (container): every child leaves, the picture is cleared.
//   4: module 32's function 3 on the container.
//   5 show (container, show), 6 priority, 7 move (x, y), 8 opacity 0-255 as
//     given, 9 centre (x, y), 10 -> visible 1/0, 11 -> 1 while its animation
//     steps run (one update), 14 deletes its steps.
//   12 (container, x, y, width, height, opacity): the clip rectangle becomes
//     (x, y, x + width, y + height) in the container's own pixels; the opacity
//     is taken and has no effect.
//   13 (container): composes the children into the picture now.
// Other function numbers pop nothing more.
//
// A container argument that is no live sprite value shows "コンテナオブジェクトを
// 渡してください" (so does a sprite value that is no container, given to 2, 3, 12
// or 13); a child that is none shows "スプライトオブジェクトを渡してください".
// Every argument is popped first; 10 and 11 then push 0.
#include <cstdint>

#include "script/func.h"

class CFuncContainer : public CFunc {
 public:
  explicit CFuncContainer(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

  static constexpr const char* kTaken = "%d は既に登録されています";
  static constexpr const char* kCreateFailed = "コンテナオブジェクトの作成に失敗しました。";
  static constexpr const char* kUnknown = "コンテナ番号 %d は作成されていません";

 private:
  void Register();
  void GetContainer();
  void SetChild();
  void SetClip();
};
