#include "extension/ex_modules.h"

#include <memory>

#include "core/app/ex_context.h"
#include "extension/audio_ext_manager.h"
#include "extension/ex_func_package.h"
#include "extension/func_exec.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/sys_info.h"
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
  ExContext::SetModuleCreator(ExContext::kAudioManager,
                              [](CScriptVM&) { return CreateAudioManager(); });
  ExContext::SetModuleCreator(ExContext::kPackage,
                              [](CScriptVM&) { return expackage::CreatePackageModule(); });
}

void RegisterGameModeCreators(gamemode::GameModeFactory& factory) {
  // One line per cell, in creation order.
  factory.Set(GameModeCell::kSysInfo, [](const ModuleCreateArgs& args) {
    return std::make_unique<gamemode::CExSysInfo>(args.context);
  });
}

}  // namespace extension
