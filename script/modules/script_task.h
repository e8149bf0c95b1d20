#pragma once
// CScriptTask: a periodic task that runs function 1 of a ".thread" plug-in
// each time its interval has passed. The function runs to its end inside the
// task's run, with the document's second frame-value stack in use, so the
// argument tables of the script that happens to be running are untouched.
//
// Ownership: the periodic task list owns a started task. The callback entries
// belong to the plug-in registry (they outlive the task). A task stopped while
// its own function runs (the function stops its own task) is deleted when that
// run ends, not under it.
// Main thread only.
#include <cstdint>
#include <map>

#include "core/app/app_task.h"
#include "script/plugin_registry.h"
#include "script/script_host.h"

class CScriptTask final : public IAppTask {
 public:
  CScriptTask(script::ScriptHost& host, uint32_t interval_ms)
      : IAppTask(interval_ms, false), m_host(host) {}

  ~CScriptTask() override = default;

  // Files `entry` under key 1 unless key 1 is present; true when filed.
  bool RegisterCallback(PluginFunctionEntry* entry);
  void Execute() override;

  // Deletes a task that is no longer listed: now, or when its running
  // function has ended.
  static void Retire(CScriptTask* task);

 private:
  script::ScriptHost& m_host;
  std::map<int32_t, PluginFunctionEntry*> m_callbacks;
  bool m_running = false;
  bool m_retired = false;
};
