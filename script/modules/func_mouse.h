#pragma once
// Script module 19: the mouse cursor, the pointer position in the logical
// screen's coordinates, and the wheel.
//   sub 0: shows the cursor when it is hidden.
//   sub 1: hides the cursor when it is shown.
//   sub 2 (reference x, reference y): writes the pointer position, as logical
//          pixels, into the final values of the references (each becomes an
//          integer): the position the mouse last recorded in client pixels,
//          mapped with the display's placement read at the call:
//          logical = (client - origin) x factor, truncated toward zero.
//   sub 3 (x, y): moves the pointer to that logical point:
//          client = logical / factor + origin, truncated toward zero.
//   sub 4: -> the wheel count (notches since it was set; up +1, down -1).
//   sub 5 (count): sets the wheel count.
// Other sub-function numbers do nothing. Without input devices the
// sub-functions only take their arguments (sub 2 writes 0, sub 4 answers 0);
// without a display the placement is the identity.
#include <cstdint>

#include "script/func.h"

class CFuncMouse : public CFunc {
 public:
  explicit CFuncMouse(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;
};
