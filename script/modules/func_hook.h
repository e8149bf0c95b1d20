#pragma once
// Script module 1: hooks, the numbered entry points into function libraries
// that the engine itself calls (the frame's system requests run the library
// registered under 0 quit, 1 title, 2 configuration, 3 after a resume, 8 game
// menu command, 9 window-event signal).
//   0 number, file name: load the ".lib" (once) and store its file title,
//     lower case, under the number (a new one replaces the old). Another
//     extension is refused with a message box.
//   1 number: run hook `number` now (function `number` of that library, in a
//     frame of its own); nothing when none is registered.
//   2 mask: the hook has served its request: the values above the frame base
//     are dropped and the mask's bits cleared in the active-request word.
//
// The library is loaded under the lower-cased name it was given, folder
// included, while the hook calls "<file title>.lib": a library in a folder is
// only found when its code defines its functions under the bare file title,
// so hook libraries belong at the top of the script archive.
#include "script/func.h"

class CFuncHook final : public CFunc {
 public:
  explicit CFuncHook(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

 private:
  void RegisterHooks(CScript& script);
};
