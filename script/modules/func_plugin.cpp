#include "script/modules/func_plugin.h"

#include <memory>

#include "core/app/vuma_win_app.h"
#include "core/base/exceptions.h"
#include "script/modules/script_task.h"
#include "script/modules/script_user_anime.h"
#include "ui/package_run_object.h"

namespace {

constexpr const char kUnregistered[] = "Plugin %s is an unregistered.";
constexpr const char kFunctionUnregistered[] = "Plugin %s ID:%u is an unregistered function.";
constexpr const char kInUse[] = "Plugin %s is in use.";
constexpr const char kNotOpen[] = "Plugin %s は使用できません";
constexpr const char kNotPluginCode[] =
    "Plugin functions can only be defined by a plug-in's own code.";

// The package screen's event handlers are functions 1 to 21.
constexpr int32_t kFirstEvent = 1;
constexpr int32_t kLastEvent = 21;

bool IsPluginScript(const CScript& script) {
  const int32_t kind = script.GetKind();
  return kind >= script::kScriptLibrary && kind <= script::kScriptTask;
}

}  // namespace

// ---- CFuncPlugin ----

void CFuncPlugin::Refuse(const CStringUTF8& message) {
  throw CExecException(m_document.FormatScriptError(message));
}

void CFuncPlugin::Execute(CScript& script) {
  const int32_t sub = PopInt();
  switch (sub) {
    case 0: {
      const int32_t mode = PopInt();
      if (mode == 0) {
        LoadPluginFile(script);
      } else {
        const CStringUTF8 base_name = PopText();
        PushResult(m_vm.IsPluginRegistered(GetExtension(base_name)) ? 1 : 0);
      }
      return;
    }
    case 1:
      DefineFunction(script);
      return;
    case 2: {
      const CStringUTF8 base_name = PopText();
      const int32_t id = PopInt();
      CallFunction(base_name, id);
      return;
    }
    default:
      if (sub >= 3) ExecuteKindFunction(script, sub);
      return;
  }
}

void CFuncPlugin::ExecuteKindFunction(CScript&, int32_t) {}

void CFuncPlugin::LoadPluginFile(CScript& script) { Register(PopText(), script); }

void CFuncPlugin::Register(const CStringUTF8& name, CScript&) {
  if (m_vm.IsPluginRegistered(name)) return;
  LoadAndRun(name);
}

void CFuncPlugin::LoadAndRun(const CStringUTF8& name) {
  // Loaded before the name is registered, so a file that is missing, damaged
  // or refused changes nothing and a later load can still succeed.
  std::unique_ptr<CScript> loaded = m_document.LoadScript(name, GetScriptKind());
  if (!m_vm.IsPluginRegistered(name) && !m_vm.RegisterPlugin(name)) return;
  CScript* plugin = loaded.get();
  m_document.KeepPluginScript(std::move(loaded));
  // The top-level code defines the functions; the plug-in script itself is
  // never owned by a frame.
  m_document.RunScriptNested(plugin);
}

void CFuncPlugin::DefineFunction(CScript& script) {
  const CStringUTF8 base_name = PopText();
  const int32_t id = PopInt();
  const int32_t argument_count = PopInt();
  const int32_t call_mode = PopInt();
  const uint32_t after_body = m_vm.ReadCodeWord(script);
  if (IsPluginScript(script)) {
    PluginFunctionEntry entry;
    entry.function_id = id;
    entry.argument_count = argument_count;
    entry.code_offset = static_cast<int32_t>(script.GetIP());
    entry.run_nested = call_mode == 1;
    entry.plugin_script = &script;
    m_vm.RegisterPluginFunction(GetExtension(base_name), entry);
  } else {
    // Only a loaded plug-in lives until exit; an entry pointing into any other
    // script would outlive it.
    m_vm.ShowScriptError(CStringUTF8(kNotPluginCode));
  }
  // The body is skipped whether or not the function was registered. An offset
  // past the code's end ends the code there.
  script.GetIPRef() = after_body;
}

bool CFuncPlugin::CallFunction(const CStringUTF8& base_name, int32_t id) {
  return m_vm.CallPluginFunction(GetExtension(base_name), id);
}

bool CFuncPlugin::CallFunctionWait(const CStringUTF8& base_name, int32_t id) {
  return m_vm.CallPluginFunctionNested(GetExtension(base_name), id);
}

bool CFuncPlugin::CallFunctionTask(const CStringUTF8& base_name, int32_t id) {
  return m_vm.CallPluginFunctionAsRunObject(GetExtension(base_name), id);
}

// ---- CFuncPackage ----

void CFuncPackage::Register(const CStringUTF8& name, CScript& script) {
  if (m_vm.IsPluginRegistered(name)) return;
  CFuncPlugin::Register(name, script);
  // The package's initialisation runs at once.
  if (m_vm.IsPluginFunctionRegistered(name, 0)) m_vm.CallPluginFunctionNested(name, 0);
}

void CFuncPackage::ExecuteKindFunction(CScript&, int32_t sub) {
  if (sub == 3) OpenPackage();
  if (sub == 4) ClosePackage();
}

void CFuncPackage::OpenPackage() {
  const CStringUTF8 file_name = GetExtension(PopText());
  PluginFunctionMap* functions = m_vm.FindPlugin(file_name);
  if (functions == nullptr) Refuse(FormatString(kUnregistered, file_name));
  for (int32_t id = kFirstEvent; id <= kLastEvent; ++id) {
    auto found = functions->find(id);
    if (found != functions->end() && found->second.package_run_object != nullptr) {
      Refuse(FormatString(kInUse, file_name));
    }
  }
  auto screen = std::make_unique<CPackageRunObject>(m_vm);
  for (int32_t id = kFirstEvent; id <= kLastEvent; ++id) {
    auto found = functions->find(id);
    if (found == functions->end()) continue;
    screen->InsertFunctionEntryById(id, &found->second);
    found->second.package_run_object = screen.get();
  }
  // The stack owns the screen from the push on; the calling script waits
  // below it until the screen ends.
  m_document.PushRunObject(screen.release());
}

void CFuncPackage::ClosePackage() {
  const CStringUTF8 file_name = GetExtension(PopText());
  CScriptValue result;
  PopArgument(result);
  PluginFunctionEntry* entry = nullptr;
  if (PluginFunctionMap* functions = m_vm.FindPlugin(file_name)) {
    for (auto& [id, function] : *functions) {
      if (id >= kFirstEvent && id <= kLastEvent) {
        entry = &function;
        break;
      }
    }
  }
  if (entry == nullptr) Refuse(FormatString(kUnregistered, file_name));
  if (entry->package_run_object == nullptr) Refuse(FormatString(kNotOpen, file_name));
  entry->package_run_object->SetRunning(false);
  // The result as its final value: an integer, a text or an object, never a
  // reference into the screen's variables.
  CScriptValue copy = result.ResolveValue();
  if (copy.HasReference()) copy.ClearLinks();
  PushResult(copy);
}

// ---- CFuncUserAnime ----

void CFuncUserAnime::ExecuteKindFunction(CScript&, int32_t sub) {
  if (sub != 3) return;
  const CStringUTF8 file_name = GetExtension(PopText());
  PluginFunctionMap* functions = m_vm.FindPlugin(file_name);
  if (functions == nullptr) Refuse(FormatString(kUnregistered, file_name));
  auto anime = std::make_shared<CScriptUserAnime>(m_document);
  for (int32_t id = 0; id <= 3; ++id) {
    auto found = functions->find(id);
    if (found != functions->end()) anime->RegisterCallback(id, &found->second);
  }
  CScriptValue value;
  value.SetUserAnime(anime.get(), anime->Watch());
  m_document.KeepObjectShare(std::move(anime));
  PushResult(value);
}

// ---- CFuncTask ----

void CFuncTask::Register(const CStringUTF8& name, CScript&) {
  const CStringUTF8 alias = PopText();
  if (m_vm.IsPluginRegistered(alias)) return;
  // Each alias loads the file anew: its own script, locals and functions.
  LoadAndRun(name);
  m_vm.RenamePlugin(name, alias);
}

void CFuncTask::ExecuteKindFunction(CScript&, int32_t sub) {
  if (sub == 3) StartTask();
  if (sub == 4) StopTask();
}

void CFuncTask::StartTask() {
  const CStringUTF8 name = PopText();
  const int32_t interval = PopInt();
  if (!m_vm.IsPluginRegistered(name)) Refuse(FormatString(kUnregistered, name));
  PluginFunctionEntry* periodic = m_vm.FindPluginFunction(name, 1);
  if (periodic == nullptr) Refuse(FormatString(kFunctionUnregistered, name, 1u));
  if (periodic->task != nullptr) Refuse(FormatString(kInUse, name));
  if (m_vm.IsPluginFunctionRegistered(name, 0)) m_vm.CallPluginFunctionNested(name, 0);
  CVUMAWinApp* app = GetApp();
  CAppTask* tasks = app ? app->GetTaskList() : nullptr;
  if (tasks == nullptr) return;
  auto* task = new CScriptTask(m_document, static_cast<uint32_t>(interval));
  task->RegisterCallback(periodic);
  periodic->task = task;
  tasks->Add(task);  // the list owns it from here
}

void CFuncTask::StopTask() {
  const CStringUTF8 name = PopText();
  if (!m_vm.IsPluginRegistered(name)) Refuse(FormatString(kUnregistered, name));
  PluginFunctionEntry* periodic = m_vm.FindPluginFunction(name, 1);
  if (periodic == nullptr) return;
  if (CScriptTask* task = periodic->task) {
    if (CVUMAWinApp* app = GetApp(); app && app->GetTaskList()) app->GetTaskList()->Remove(task);
    periodic->task = nullptr;
    CScriptTask::Retire(task);
  }
  // A new start begins with fresh locals.
  if (periodic->plugin_script != nullptr) ClearValueVector(periodic->plugin_script->GetLocals());
  periodic->package_run_object = nullptr;
}
