#pragma once
// Script module 50: the web module. Sub-function 1 takes one value and ignores
// it; every other number does nothing. The module opens nothing: a game's web
// links stay closed.
#include "script/func.h"

class CFuncWeb : public CFunc {
 public:
  explicit CFuncWeb(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;
};
