#pragma once
// CPackageRunObject: the run object of a package screen. It lends functions 1
// to 21 of a ".package" plug-in as the screen's event handlers: the package
// open files the registry entries in the event map and marks each entry as
// used by this screen; the run object fires handler 1 when it starts and
// handler 3 when it ends, and at its end frees every entry again, so the
// package can be opened anew.
//
// What this class does not do yet: the screen's input cycle (idle, pointer and
// key events firing the other handlers) belongs to the UI package layer that
// extends it; Update here only answers the running flag, which the package
// close clears.
//
// Ownership: pushed with CVUMAWinApp::PushRunObject, which owns it from then
// on (not persistent). The entries belong to the plug-in registry and outlive
// it. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "core/app/run_object.h"
#include "script/plugin_registry.h"
#include "script/script_host.h"
#include "script/script_value.h"
#include "script/script_vm.h"

class CPackageRunObject : public CRunObject {
 public:
  // `vm` runs the handlers (its host is the document); it outlives the screen.
  explicit CPackageRunObject(CScriptVM& vm);
  ~CPackageRunObject() override;

  // Files `entry` under `event` unless the event is present; true when filed.
  bool InsertFunctionEntryById(int32_t event, PluginFunctionEntry* entry);
  bool HasEvent(int32_t event) const { return m_events.count(event) != 0; }
  PluginFunctionEntry* GetEvent(int32_t event) const;

  // Runs the handler of `event`: to its end inside the call, or (as a run
  // object) in a frame of its own above the caller's. The caller pushes the
  // handler's argument table first. An event without a handler does nothing.
  void CallEventHandler(int32_t event, bool as_run_object);

  // Builds an argument table from `values` (slot 0 first), named after the
  // plug-in script of `entry`, and pushes it on the frame-value stack in use.
  void CreateExclusiveFlag(const PluginFunctionEntry& entry, std::vector<CScriptValue> values);

  // Pops the values handler 1 declares (the first popped is its argument 0)
  // and runs it to its end.
  bool Start() override;
  bool Update() override { return m_running; }
  // Fires handler 3 with an empty argument table, then frees every entry.
  void End() override;

 private:
  void ReleaseEntries();

  CScriptVM& m_vm;
  script::ScriptHost& m_host;
  std::map<int32_t, PluginFunctionEntry*> m_events;
};
