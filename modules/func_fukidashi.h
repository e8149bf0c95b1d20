#pragma once
// Script module 52: numbered speech balloons (render::CFukidashiSprite, layer
// kind 6) in the document's balloon registry: a frame picture from the image
// archive with a text area laid over it at priority + 1. Arguments are popped
// in script order (the call's first argument on top), all of them before any
// check.
//   0 (mode, number; mode 0 also frame name, x, y, scale %, priority, face,
//     font size, cell w, cell h, ruby, ruby size, bold, border, layout, front
//     colour, border colour, line bound, vertical, text x offset, text y
//     offset): mode 0 files a new hidden balloon (ruby on when not 0; bold,
//     border and vertical only when exactly 1; the text area covers the
//     scaled frame moved by the offset); a taken number shows "吹き出し %d は
//     既に登録されています". A frame that cannot be decoded still files the
//     balloon, empty. Mode 1 releases, mode 2 pushes 1 or 0, others nothing.
//   1 (number) pushes the balloon's sprite value (GetBalloon).
//   2 (balloon, twelve properties, set): module 32's function 3, the centre
//     read as 0 and never set.
//   3 (balloon, show), 4 (balloon, priority), 5 (balloon, x, y), 6 (balloon,
//     opacity %: frame and text), 7 (balloon) -> visible 1/0, 8 (balloon) ->
//     1 while its steps run (one update), 9 (balloon) deletes its steps,
//   10 (sub, balloon, the sub's arguments): the text operations below,
//   11 (balloon, opacity %): the frame alone; the value is also the factor
//     alpha steps give the frame (255 until 11 is called).
// 12 and above pop only the function number.
//
// Function 10's subs: 0 set text, 1 add text, 2 set the shown text (revealed
// again from its first character), 3 -> the shown text, 4 append to the shown
// text, 5 font size, 6 line bound (0 unless the layout is 0, 3 or 6), 7 bold,
// 8 border (on when not 0), 9 cell w, h, 10 front colour, 11 border colour
// (opacity byte forced to 255), 12 text x, y offset. 6-11 take effect at the
// next layout; 2, 6, 7, 8, 10 and 11 restart the reveal. Subs above 12 do
// nothing. The sub's own arguments (0, 1 or 2) are popped with the rest, so a
// refused call leaves the stack balanced.
//
// A balloon argument that is no live sprite value of kind 6 shows "吹き出し
// オブジェクトを渡してください"; nothing is done and 7, 8 push 0, sub 3 "".
#include <cstdint>

#include "core/base/string_utf8.h"
#include "script/func.h"

namespace render {
class CFukidashiSprite;
}

namespace modules {

// What the balloon module asks of a balloon's text area. The text-area widget
// answers through an adapter in the module; a text area that implements this
// itself (a test's) is asked directly.
class IFukidashiText {
 public:
  virtual ~IFukidashiText() = default;
  virtual void SetText(const CStringUTF8& text) = 0;
  virtual void AddText(const CStringUTF8& text) = 0;
  virtual void SetSecondText(const CStringUTF8& text) = 0;
  virtual void AppendSecondText(const CStringUTF8& text) = 0;
  virtual CStringUTF8 GetSecondText() const = 0;
  virtual void SetFontSize(int32_t size) = 0;
  virtual int32_t GetLayout() const = 0;
  virtual void SetLineBound(int32_t bound) = 0;
  virtual void SetBold(bool on) = 0;
  virtual void SetBorder(bool on) = 0;
  virtual void SetCellSize(int32_t width, int32_t height) = 0;
  virtual void SetFrontColor(uint32_t colour) = 0;
  virtual void SetBorderColor(uint32_t colour) = 0;
  // The next draw reveals the shown text from its first character.
  virtual void RestartReveal() = 0;
};

}  // namespace modules

class CFuncFukidashi : public CFunc {
 public:
  explicit CFuncFukidashi(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

  // The balloon filed under `number` in `host`'s registry; an unknown number
  // throws kUnknown with the script trace. The balloon screen uses it too.
  static render::CFukidashiSprite& GetBalloon(script::ScriptHost& host, int32_t number);

  static constexpr const char* kTaken = "吹き出し %d は既に登録されています";
  static constexpr const char* kUnknown = "吹き出し番号 %d は作成されていません";
  static constexpr const char* kNeedBalloon = "吹き出しオブジェクトを渡してください";

 private:
  void Register();
  void Properties();
  void TextCommand();
  // The balloon `value` names, or null after the message was shown.
  render::CFukidashiSprite* BalloonOf(const CScriptValue& value);
};
