#pragma once
// CFuncExec: script module 100, the scripts' door to the extension modules.
// A call is (extension id, command, the command's arguments); the module
// pops the id through references and hands the rest of the call to the
// module of that id in the extension context, creating it on first use:
// 0 template manager, 1 fade, 2 image, 3 character, 4 audio, 10 package,
// 99 cross animation. Any other id (as unsigned, so negatives too), or an id
// whose module has no creator, returns at once with the rest of the call left
// on the value stack.
#include "script/func.h"

class CFuncExec : public CFunc {
 public:
  using CFunc::CFunc;
  void Execute(CScript& script) override;
};
