#include "ui/package_run_object.h"

#include <memory>

#include "core/base/exceptions.h"
#include "script/script.h"
#include "script/script_vm.h"
#include "script/variable_table.h"

CPackageRunObject::CPackageRunObject(CScriptVM& vm) : m_vm(vm), m_host(vm.GetHost()) {}

CPackageRunObject::~CPackageRunObject() {
  // A screen deleted without its End (the stack torn down at exit) must not
  // leave the package marked as open by a freed object.
  ReleaseEntries();
}

bool CPackageRunObject::InsertFunctionEntryById(int32_t event, PluginFunctionEntry* entry) {
  return m_events.emplace(event, entry).second;
}

PluginFunctionEntry* CPackageRunObject::GetEvent(int32_t event) const {
  auto found = m_events.find(event);
  return found == m_events.end() ? nullptr : found->second;
}

void CPackageRunObject::CallEventHandler(int32_t event, bool as_run_object) {
  PluginFunctionEntry* entry = GetEvent(event);
  if (entry == nullptr || entry->plugin_script == nullptr) return;
  auto handler = std::make_unique<CScript>(script::kScriptPlain);
  entry->plugin_script->Attach(*handler);
  handler->GetIPRef() = static_cast<uint32_t>(entry->code_offset);
  if (as_run_object) {
    m_host.StartScriptAsRunObject(handler.release());
  } else {
    m_host.RunScriptNested(handler.release());
  }
}

void CPackageRunObject::CreateExclusiveFlag(const PluginFunctionEntry& entry,
                                            std::vector<CScriptValue> values) {
  auto table = std::make_unique<CVariableTable>();
  table->bank0.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) table->bank0[i] = std::move(values[i]);
  if (entry.plugin_script != nullptr) table->name = entry.plugin_script->GetName();
  m_host.PushFrameValues(std::move(table));
}

bool CPackageRunObject::Start() {
  m_running = true;
  PluginFunctionEntry* opening = GetEvent(1);
  if (opening == nullptr) return true;
  // The opening handler's arguments are on the value stack, pushed by the
  // script that opened the screen; no more are taken than are there.
  std::vector<CScriptValue> arguments;
  const size_t available = m_vm.GetValueStack().size();
  const size_t count =
      opening->argument_count > 0 ? static_cast<size_t>(opening->argument_count) : 0;
  for (size_t i = 0; i < count && i < available; ++i) arguments.push_back(m_vm.Pop());
  if (arguments.size() < count) arguments.resize(count);
  CreateExclusiveFlag(*opening, std::move(arguments));
  CallEventHandler(1, false);
  return true;
}

void CPackageRunObject::End() {
  try {
    if (PluginFunctionEntry* closing = GetEvent(3)) {
      CreateExclusiveFlag(*closing, {});
      CallEventHandler(3, false);
    }
  } catch (...) {
    ReleaseEntries();
    throw;
  }
  ReleaseEntries();
}

void CPackageRunObject::ReleaseEntries() {
  for (auto& [event, entry] : m_events) {
    if (entry != nullptr && entry->package_run_object == this) entry->package_run_object = nullptr;
  }
}
