#pragma once
// Registration of the extension layer, called by the engine assembly: script
// module 100, the extension context's creator per id, and the game-mode
// factory's creator per cell. One line per module in ex_modules.cpp.
#include "script/script_vm.h"

namespace gamemode {
class GameModeFactory;
}

namespace extension {

// Module 100 (CFuncExec).
void RegisterExtensionModules(script::ModuleTable& table);
// The creators of the extension ids (ExContext::SetModuleCreator).
void RegisterExtensionCreators();
// The game-mode modules' creators, the local dialog and the system command.
void RegisterGameModeCreators(gamemode::GameModeFactory& factory);

}  // namespace extension
