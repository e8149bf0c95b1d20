#pragma once
// Script module 200: the debug module. Every sub-function takes its arguments
// and ignores them:
//   0: value, text, value     1: three values    2: one value
//   3: two values             4: value, text     5, 6: one value
//   100: text, value, value, count n, then n pairs (text, value)
//   101: text, value, count n, then n pairs (text, value)
// A count of 0 or less takes no pairs. Pairs beyond the values on the stack
// take what is there and show "Stack does not exist." once (with the trace).
// Other numbers take nothing more.
#include "script/func.h"

class CFuncDebug : public CFunc {
 public:
  explicit CFuncDebug(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

 private:
  // Pops `n` values, or what the stack holds and one empty-stack message.
  void PopAtMost(int64_t n);
};
