#pragma once
// Script module 4: a path taken apart by the split rule of the game's paths
// (core/base/path.h): a drive is a first character followed by ':', the folder
// runs to the last '\' or '/', the file name to its last dot, and the
// extension is that dot and what follows. No part has a length limit.
//   sub 0 (path): the path after ExpandPathMacros (lower-cased, macros
//          replaced), then its drive and folder with the trailing separator
//   sub 1 (path): the file name without its extension (case kept)
//   sub 2 (path): the extension with its dot, or the empty text
// Other sub-function numbers do nothing.
#include "script/func.h"

class CFuncFileName : public CFunc {
 public:
  explicit CFuncFileName(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;
};
