#pragma once
// Registers the script modules of this library in a module table: the system
// module (0) and, for every other listed module number whose subsystem is still
// to come, a stand-in that keeps the value stack balanced (it pops the
// sub-function number and the arguments that sub-function takes, and pushes the
// neutral result: integer 0 or the empty text). A later module library replaces
// a stand-in by registering its own module under the same number afterwards.
//
// The program's entry point calls RegisterScriptModules once before the first
// document starts.
#include "script/script_vm.h"

namespace script {

void RegisterScriptModules(ModuleTable& table = GlobalModuleTable());

// Registers only the stand-in for `number` (tests, and modules that fall back).
bool RegisterStubModule(ModuleTable& table, uint32_t number);

}  // namespace script
