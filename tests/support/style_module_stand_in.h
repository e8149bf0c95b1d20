#pragma once
// A stand-in for the style module (38) in in-process game runs, until the
// module itself exists: registered through vuma_run::RunOptions::extra_modules
// in place of the stub. It offers, with the module's own numbers and
// arguments, what the style-package tests need and nothing more; it shows no
// messages and makes no checks of its own:
//   function 0: mode 0 (file, texture flag) loads a package under the file's
//     base name (a failed load deletes it), mode 1 removes it, mode 2 pushes
//     1 when the base name is registered, else 0;
//   function 1: package name, then mode 0 shows, 1 hides the package, 2
//     (container) attaches it to the container, 4 (x, y) pushes the name under
//     the point;
//   function 2: operation, package name, object path ("name" or
//     "group:name"), then 1 shows, 2 hides the object, 3 (percent) sets its
//     opacity, 4 (x, y) moves it, 8 (state) sets its state;
//   function 4: operation, package name, object path, then 0 (text) sets the
//     text area's text, 1 (text) adds to it, 2 (text) sets its shown text, 3
//     pushes the shown text, 4 (text) appends to the shown text.
// Every change sets the redraw flag.
#include "script/func.h"

class CStyleModuleStandIn : public CFunc {
 public:
  static constexpr int32_t kModule = 38;
  explicit CStyleModuleStandIn(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;
};
