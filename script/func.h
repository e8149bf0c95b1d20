#pragma once
// CFunc: the base of every script module. A module object is built for one
// instruction 23, runs its Execute with the running script and is destroyed; it
// keeps no state between calls (what must last lives in the document).
//
// Stack convention: the code pushes the arguments (last argument first), the
// sub-function number and the module number. The dispatcher pops the module
// number; Execute pops the sub-function number, then the arguments top first, and
// pushes its results. Integers are read from the final value of the chain.
//
// Registering a module: script::ModuleTable::Set(number, &script::RunModule<T>),
// where T is built from a CScriptVM&.
#include <cstdint>

#include "core/base/string_utf8.h"
#include "script/script.h"
#include "script/script_host.h"
#include "script/script_value.h"
#include "script/script_vm.h"
#include "script/variable_table.h"

class CFunc {
 public:
  explicit CFunc(CScriptVM& vm);
  CFunc(const CFunc&) = delete;
  CFunc& operator=(const CFunc&) = delete;

  virtual void Execute(CScript& script) = 0;

  void PushResult(const CScriptValue& value) { m_vm.Push(value); }
  void PushResult(int32_t value) { m_vm.PushInt(value); }
  void PushResult(const CStringUTF8& text) { m_vm.PushText(text); }
  void PopArgument(CScriptValue& out) { m_vm.Pop(out); }
  CScriptValue PopValue() { return m_vm.Pop(); }
  int32_t PopInt() { return m_vm.PopInt(); }
  CStringUTF8 PopText() { return m_vm.PopText(); }
  // Pops and drops n values.
  void PopArguments(int32_t n);

 protected:
  // Destroyed as the concrete object that was built (on the stack).
  ~CFunc() = default;

  CScriptVM& m_vm;
  script::ScriptHost& m_document;  // the document, through its script interface
  CVariableTable* m_variables;     // the document's variable table; may be null
  uint32_t& m_request;             // the application's system-request word
};

namespace script {

// The module entry for a CFunc-derived class T constructible from CScriptVM&.
template <class T>
void RunModule(CScriptVM& vm, CScript& script) {
  T module(vm);
  module.Execute(script);
}

}  // namespace script
