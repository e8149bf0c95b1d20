#include "extension/ex_modules.h"

#include <memory>

#include "core/app/ex_context.h"
#include "extension/func_exec.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/seek_manager.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/system_command.h"
#include "extension/gamemode/temp_manager.h"
#include "script/func.h"

namespace extension {

using gamemode::GameModeCell;
using gamemode::ModuleCreateArgs;

void RegisterExtensionModules(script::ModuleTable& table) {
  table.Set(100, &script::RunModule<CFuncExec>);
}

void RegisterExtensionCreators() {
  // One line per extension id.
  ExContext::SetModuleCreator(ExContext::kTempManager, [](CScriptVM&) {
    return std::make_unique<gamemode::CExTempManager>();
  });
}

void RegisterGameModeCreators(gamemode::GameModeFactory& factory) {
  // One line per cell, in creation order.
  factory.Set(GameModeCell::kSysInfo, [](const ModuleCreateArgs& args) {
    return std::make_unique<gamemode::CExSysInfo>(args.context);
  });
  factory.Set(GameModeCell::kSeekManager, [](const ModuleCreateArgs& args) {
    auto seek = std::make_unique<gamemode::CSeekManager>(&args.context);
    seek->ConnectToMarkers();
    return seek;
  });
  factory.SetSystemCommand([](gamemode::CExTempManager& manager, CScriptVM& vm, int32_t command) {
    gamemode::SystemCommand(manager, vm, command);
  });
  factory.SetSaveReadText(
      [](gamemode::CExTempManager& manager) { gamemode::SaveReadTextAndFlags(manager); });
}

}  // namespace extension
