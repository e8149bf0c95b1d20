#pragma once
// Registers the presentation modules (sprites, containers and what builds on
// them) in a module table, over the stand-ins that script::RegisterScriptModules
// put there. The engine assembly calls it once, after RegisterScriptModules.
#include "script/script_vm.h"

namespace modules {

void RegisterPresentationModules(script::ModuleTable& table);

}  // namespace modules
