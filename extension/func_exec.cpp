/*
 * Routes a script call to an extension module, popping just the id so that the module finds its
 * command on top.
 */
#include "extension/func_exec.h"

#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"

void CFuncExec::Execute(CScript& script) {
  const int32_t id = PopInt();
  if (!ExContext::IsModuleId(id)) return;
  ExContext* context = GetExContext();
  if (context == nullptr) return;
  ExModule* module = context->GetOrCreateModule(id, m_vm);
  if (module == nullptr) return;
  module->Execute(m_vm, script);
}
