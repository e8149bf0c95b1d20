#pragma once
// Script module 17: references to a run of variables.
//   sub 0 (scope, first index, count): pushes `count` references, to the
//          variables first, first + 1, ..., first + count - 1 of the scope,
//          so that the reference to the first one is on top (the next pops
//          yield them in ascending order). Scope 0 is the "Local" bank of the
//          document's variable table, 1 its "Global" bank, 2 the locals of the
//          running script. Another scope, or a count of 0 or less, pushes
//          nothing.
// A run that does not lie inside the scope's bank (or a scope 0 or 1 with no
// variable table) is refused: the script error "Reference out of range." with
// the trace, and nothing is pushed. No reference ever points outside a bank.
// Other sub-function numbers do nothing.
#include "script/func.h"

class CFuncReference : public CFunc {
 public:
  explicit CFuncReference(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;
};
