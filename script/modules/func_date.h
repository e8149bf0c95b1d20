#pragma once
// Script module 3: the local date and time.
//   sub 0 (eight references): writes, in pop order, year, month (1-12), day
//          of the month, day of the week (0 = Sunday), hour, minute, second
//          and milliseconds into the final values of the references, each of
//          which becomes an integer. A value that is not a reference takes the
//          write in the popped copy only, so the script sees nothing.
// Other sub-function numbers do nothing. The time comes from the installed
// time source (time_source.h).
#include "script/func.h"

class CFuncDate : public CFunc {
 public:
  explicit CFuncDate(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;
};
