/*
 * Takes a module's shared references from the VM's host; negative counts pop nothing.
 */
#include "script/func.h"

CFunc::CFunc(CScriptVM& vm)
    : m_vm(vm),
      m_document(vm.GetHost()),
      m_variables(vm.GetHost().GetVariableTable()),
      m_request(vm.GetHost().GetSystemRequestWord()) {}

void CFunc::PopArguments(int32_t n) {
  for (int32_t i = 0; i < n; ++i) m_vm.Pop();
}
