#include "script/modules/register_modules.h"

#include "script/modules/func_backlog.h"
#include "script/modules/func_backup.h"
#include "script/modules/func_debug.h"
#include "script/modules/func_flag.h"
#include "script/modules/func_hook.h"
#include "script/modules/func_key.h"
#include "script/modules/func_mouse.h"
#include "script/modules/func_one_mes.h"
#include "script/modules/func_plugin.h"
#include "script/modules/func_reference.h"
#include "script/modules/func_stub.h"
#include "script/modules/func_system.h"
#include "script/modules/func_web.h"
#include "script/modules/func_window.h"
#include "script/modules/register_data_modules.h"

namespace script {

void RegisterScriptModules(ModuleTable& table) {
  for (uint32_t n = 1; n <= kMaxModuleNumber; ++n) {
    if (IsListedModuleNumber(n) && n != kBareModuleNumber) RegisterStubModule(table, n);
  }
  table.Set(0, &RunModule<CFuncSystem>);
  table.Set(1, &RunModule<CFuncHook>);
  table.Set(11, &RunModule<CFuncLibrary>);
  table.Set(12, &RunModule<CFuncPackage>);
  table.Set(13, &RunModule<CFuncUserAnime>);
  table.Set(14, &RunModule<CFuncTask>);
  table.Set(23, &RunModule<CFuncBacklog>);
  table.Set(24, &RunModule<CFuncOneMes>);
  table.Set(27, &RunModule<CFuncFlag>);
  table.Set(28, &RunModule<CFuncBackup>);
  RegisterDataModules(table);
  table.Set(17, &RunModule<CFuncReference>);
  table.Set(18, &RunModule<CFuncWindow>);
  table.Set(19, &RunModule<CFuncMouse>);
  table.Set(20, &RunModule<CFuncKeybord>);
  table.Set(50, &RunModule<CFuncWeb>);
  table.Set(200, &RunModule<CFuncDebug>);
}

}  // namespace script
