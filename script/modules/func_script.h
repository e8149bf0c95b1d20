#pragma once
// Script module 10: starts another compiled script.
//   sub 0 (name): jump. The script loaded from the script archive becomes the
//                 only running script of the current frame.
//   sub 1 (name): call. The script goes on top of the running scripts; it runs
//                 from the next tick and the caller goes on when it has ended.
// After either, loaded or not, the value stack is emptied with its underflow
// check off (the frame base stays). A script that cannot be loaded is reported
// by the document's loader, whose error passes on after the stack is emptied.
// Other sub-function numbers do nothing.
#include "script/func.h"

class CFuncScript : public CFunc {
 public:
  explicit CFuncScript(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

 private:
  void EmptyValueStack();
};
