#include "script/modules/func_script.h"

#include <memory>

void CFuncScript::EmptyValueStack() {
  m_vm.GetValueStack().clear();
  m_vm.SetUnderflowCheck(false);
}

void CFuncScript::Execute(CScript& /*script*/) {
  const int32_t sub = PopInt();
  if (sub != 0 && sub != 1) return;
  const CStringUTF8 name = PopText();
  std::unique_ptr<CScript> loaded;
  try {
    loaded = m_document.LoadScript(name, script::kScriptPlain);
  } catch (...) {
    EmptyValueStack();
    throw;
  }
  if (loaded) {
    // A plain script belongs to its frame from here on, which deletes it when
    // it drops it. A jump deletes the running scripts, the caller among them:
    // nothing below touches the caller again.
    CScript* started = loaded.release();
    if (sub == 0) {
      m_document.AttachScript(started);
    } else {
      m_document.PushScript(started);
    }
  }
  EmptyValueStack();
}
