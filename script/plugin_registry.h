#pragma once
// The plug-in registry kept by the virtual machine: every loaded plug-in (a
// ".lib", ".package", ".thread" or ".anime" script) under the name it was
// loaded with, and the functions its top-level code defined, by signed id.
//
// Names are ordered byte-wise, so they are case-sensitive. A name present with
// no functions is a registered plug-in that defines nothing.
//
// Stability: entries live in std::map nodes. Their addresses stay valid until
// the registry is destroyed (the VM's end, at exit), across later
// registrations and across a rename, which moves the nodes without copying
// them. Tasks, user animations and package screens keep pointers to entries.
//
// Threading: main thread only.
#include <cstdint>
#include <map>

#include "core/base/string_utf8.h"

class CScript;
class CPackageRunObject;
class CScriptTask;

struct PluginFunctionEntry {
  int32_t function_id = 0;
  int32_t argument_count = 0;
  // Offset of the function's first instruction in the plug-in's code.
  int32_t code_offset = 0;
  // Defined with call mode 1: a call that lets the entry decide runs it to its
  // end inside the call.
  bool run_nested = false;
  // The loaded plug-in script whose code and locals every call shares. Owned by
  // the document's list of plug-in scripts (kept until exit).
  CScript* plugin_script = nullptr;
  // The package screen that uses this function as an event handler, or null.
  CPackageRunObject* package_run_object = nullptr;
  // The periodic task that runs this function, or null.
  CScriptTask* task = nullptr;
};

using PluginFunctionMap = std::map<int32_t, PluginFunctionEntry>;
using PluginRegistry = std::map<CStringUTF8, PluginFunctionMap>;

namespace script {

class ScriptHost;

// Runs the function of `entry` to its end inside the call, with whatever
// argument table the caller pushed (none for a task): a kind-6 copy of the
// plug-in script, at the function's first instruction, run nested.
void RunPluginEntryNested(ScriptHost& host, const PluginFunctionEntry& entry);

}  // namespace script
