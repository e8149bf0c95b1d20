#pragma once
// Script module 34: timed animation steps. Each function appends one step to a
// sprite's step list (the sprite owns it); nothing starts until a sprite
// animation runs the sprite or the script steps it.
//   0 (sprite, visible, time)                      show state at time
//   1 (sprite, x0, y0, x1, y1, start, end)         move
//   2 (sprite, from %, to %, start, end)           opacity
//   3 (sprite, from, to, start, end)               angle, degrees
//   4 (sprite, sx0, sy0, sx1, sy1 %, start, end)   scale
//   5 (sprite, mask name, appear, start, end)      mask transition
//   6 (target, source, from %, to %, start, end)   cross-fade from source
//   7 (sprite, user animation, start, end)         user animation
//   8 (sprite, count, time)                        loop (-1 for ever)
// Every function pops all its arguments before any check and pushes nothing.
// A sprite argument that is no sprite (or whose sprite is gone) is reported in
// a message box with the script trace and builds nothing; so is function 7's
// user animation. A negative time is stored as 0: times are unsigned, and -1
// would never come. Numbers 9 and above pop only the number.
#include "script/func.h"

class CFuncAction : public CFunc {
 public:
  explicit CFuncAction(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

 private:
  void Report(const char* message);
};
