// The plug-in registry of the virtual machine and the three call modes.
#include <algorithm>

#include "core/base/exceptions.h"
#include "script/script_vm.h"

namespace {

constexpr const char kRegistered[] = "Plugin %s is a registered.";
constexpr const char kUnregistered[] = "Plugin %s is an unregistered.";
constexpr const char kFunctionRegistered[] = "Plugin %s ID:%u is a registered function.";
constexpr const char kFunctionUnregistered[] = "Plugin %s ID:%u is an unregistered function.";

// More argument slots than this are not made for values the stack does not
// hold: a damaged count must not allocate gigabytes.
constexpr int64_t kMaxEmptyArgumentSlots = 256;

}  // namespace

bool CScriptVM::RegisterPlugin(CStringUTF8 name) {
  if (m_plugins.count(name) != 0) {
    m_host.ShowMessageBox(FormatString(kRegistered, name), 0);
    return false;
  }
  m_plugins.emplace(std::move(name), PluginFunctionMap());
  return true;
}

bool CScriptVM::RegisterPluginFunction(CStringUTF8 name, PluginFunctionEntry entry) {
  auto plugin = m_plugins.find(name);
  if (plugin == m_plugins.end()) {
    m_host.ShowMessageBox(FormatString(kUnregistered, name), 0);
    return false;
  }
  if (plugin->second.count(entry.function_id) != 0) {
    m_host.ShowMessageBox(
        FormatString(kFunctionRegistered, name, static_cast<uint32_t>(entry.function_id)), 0);
    return false;
  }
  plugin->second.emplace(entry.function_id, entry);
  return true;
}

bool CScriptVM::IsPluginFunctionRegistered(CStringUTF8 name, int32_t function_id) const {
  auto plugin = m_plugins.find(name);
  return plugin != m_plugins.end() && plugin->second.count(function_id) != 0;
}

bool CScriptVM::RenamePlugin(CStringUTF8 old_name, CStringUTF8 new_name) {
  auto plugin = m_plugins.find(old_name);
  if (plugin == m_plugins.end()) {
    m_host.ShowMessageBox(FormatString(kUnregistered, old_name), 0);
    return false;
  }
  if (m_plugins.count(new_name) != 0) {
    m_host.ShowMessageBox(FormatString(kRegistered, new_name), 0);
    return false;
  }
  // The node moves with its function map, so every entry keeps its address.
  auto node = m_plugins.extract(plugin);
  node.key() = std::move(new_name);
  m_plugins.insert(std::move(node));
  return true;
}

bool CScriptVM::CheckPluginFunction(CStringUTF8 name, int32_t function_id) {
  auto plugin = m_plugins.find(name);
  if (plugin == m_plugins.end()) {
    throw CExecException(m_host.FormatScriptError(FormatString(kUnregistered, name)));
  }
  if (plugin->second.count(function_id) == 0) {
    throw CExecException(m_host.FormatScriptError(
        FormatString(kFunctionUnregistered, name, static_cast<uint32_t>(function_id))));
  }
  return true;
}

PluginFunctionMap* CScriptVM::FindPlugin(const CStringUTF8& name) {
  auto plugin = m_plugins.find(name);
  return plugin == m_plugins.end() ? nullptr : &plugin->second;
}

PluginFunctionEntry* CScriptVM::FindPluginFunction(const CStringUTF8& name, int32_t function_id) {
  PluginFunctionMap* functions = FindPlugin(name);
  if (functions == nullptr) return nullptr;
  auto entry = functions->find(function_id);
  return entry == functions->end() ? nullptr : &entry->second;
}

bool CScriptVM::CallPluginFunction(CStringUTF8 name, int32_t function_id) {
  return CallPlugin(name, function_id, CallMode::kAsDefined);
}

bool CScriptVM::CallPluginFunctionNested(CStringUTF8 name, int32_t function_id) {
  return CallPlugin(name, function_id, CallMode::kNested);
}

bool CScriptVM::CallPluginFunctionAsRunObject(CStringUTF8 name, int32_t function_id) {
  return CallPlugin(name, function_id, CallMode::kRunObject);
}

bool CScriptVM::CallPlugin(const CStringUTF8& name, int32_t function_id, CallMode mode) {
  // The check comes before anything is popped, so a refused call leaves both
  // stacks as they were.
  CheckPluginFunction(name, function_id);
  const PluginFunctionEntry& entry = *FindPluginFunction(name, function_id);

  // The argument table: the value pushed last goes to slot 0. Values are
  // copied whole, so a reference argument still reaches the caller's variable.
  auto arguments = std::make_unique<CVariableTable>();
  const int64_t count = std::max<int32_t>(entry.argument_count, 0);
  if (count > 0) {
    const int64_t available = static_cast<int64_t>(m_stack.size());
    const int64_t slots =
        count <= available ? count : std::min(count, std::max(available, kMaxEmptyArgumentSlots));
    arguments->bank0.resize(static_cast<size_t>(slots));
    const int64_t popped = std::min(slots, available);
    for (int64_t i = 0; i < popped; ++i) {
      Pop(arguments->bank0[static_cast<size_t>(i)]);
    }
    // One report for the values that were not there, not one per missing value.
    if (popped < count) ShowScriptError(CStringUTF8("Stack does not exist."));
  }
  arguments->name = entry.plugin_script->GetName();
  m_host.PushFrameValues(std::move(arguments));

  // The function's own code never enters the history entry of the message
  // that called it; popping back to a plain script resumes recording.
  if (CVariableTable* table = m_host.GetVariableTable()) {
    const uint32_t bits = script::kFlagHistoryOn | script::kFlagHistoryRecordCode;
    if ((table->flag_word & bits) == bits) {
      table->flag_word |= script::kFlagHistorySuspended;
      table->flag_word &= ~script::kFlagHistoryRecordCode;
    }
  }

  // A kind-6 copy sharing the plug-in's code and locals; the frame owns it.
  auto function = std::make_unique<CScript>(script::kScriptPlain);
  entry.plugin_script->Attach(*function);
  function->GetIPRef() = static_cast<uint32_t>(entry.code_offset);

  const bool nested = mode == CallMode::kNested || entry.run_nested;
  if (nested) {
    m_host.RunScriptNested(function.release());
  } else if (mode == CallMode::kRunObject) {
    m_host.StartScriptAsRunObject(function.release());
  } else {
    m_host.PushScript(function.release());
  }
  return true;
}

namespace script {

void RunPluginEntryNested(ScriptHost& host, const PluginFunctionEntry& entry) {
  auto function = std::make_unique<CScript>(kScriptPlain);
  entry.plugin_script->Attach(*function);
  function->GetIPRef() = static_cast<uint32_t>(entry.code_offset);
  host.RunScriptNested(function.release());
}

}  // namespace script
