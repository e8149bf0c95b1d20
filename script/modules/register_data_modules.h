#pragma once
// Registers the text and data modules in a module table, replacing the
// stand-ins registered before them: string (2), date (3), file name (4),
// script (10), JSON (15), CSV (16), select (22) and value (26).
#include "script/script_vm.h"

namespace script {

void RegisterDataModules(ModuleTable& table);

}  // namespace script
