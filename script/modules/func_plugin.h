#pragma once
// Script modules 11-14: the four plug-in kinds, on one base.
//   11 CFuncLibrary   ".lib"      function libraries
//   12 CFuncPackage   ".package"  UI package scripts (a screen with event handlers)
//   13 CFuncUserAnime ".anime"    user animations (functions 0-3 are the stages)
//   14 CFuncTask      ".thread"   periodic tasks (function 0 at start, 1 periodically)
//
// Sub-functions common to all (first listed is popped first):
//   0 mode 0: name [Task: alias]  load the plug-in (once; its top-level code
//                                 defines its functions)
//   0 mode n: base name -> 1 when base name + extension is a loaded plug-in
//   1 base name, id, argument count, call mode: define a function (the 4-byte
//     offset of the code after its body follows in the code)
//   2 base name, id, the function's arguments: call it
// Kind sub-functions:
//   Package 3 base name: open the screen   Package 4 base name, result: close it
//   UserAnime 3 base name -> a user animation
//   Task 3 alias, interval: start            Task 4 alias: stop
//
// A plug-in is loaded under the name the script gives (with its extension);
// its functions are defined and called under a base name to which the module
// appends the extension. A task is registered under its alias, so one
// ".thread" file can run as several tasks. All calls of one plug-in share its
// locals. Plug-ins come only from the script archive or loose files of the
// game folder, never from the save folder (the document's loader refuses it).
//
// Ownership: the loaded plug-in scripts are kept by the document until exit;
// a started task belongs to the periodic task list; a package screen to the
// run-object stack; a user animation is shared by the document (until its next
// reset) and the animation step that runs it, and named by values weakly.
#include <cstdint>

#include "script/func.h"

class CFuncPlugin : public CFunc {
 public:
  explicit CFuncPlugin(CScriptVM& vm) : CFunc(vm) {}

  void Execute(CScript& script) override;
  virtual void ExecuteKindFunction(CScript& script, int32_t sub);
  // Sub-function 0 with mode 0: pops the name and registers it.
  virtual void LoadPluginFile(CScript& script);
  // Loads `name` unless it is loaded already (Library, UserAnime; Package
  // and Task add to it).
  virtual void Register(const CStringUTF8& name, CScript& script);
  bool CallFunction(const CStringUTF8& base_name, int32_t id);
  bool CallFunctionWait(const CStringUTF8& base_name, int32_t id);
  bool CallFunctionTask(const CStringUTF8& base_name, int32_t id);
  virtual int32_t GetScriptKind() const = 0;
  // `base_name` with the kind's extension appended.
  virtual CStringUTF8 GetExtension(const CStringUTF8& base_name) const = 0;

 protected:
  ~CFuncPlugin() = default;
  void DefineFunction(CScript& script);
  // Loads the file of `name`, keeps it, registers `name` and runs its
  // top-level code. A file that cannot be loaded throws the loader's error
  // and leaves the registry as it was.
  void LoadAndRun(const CStringUTF8& name);
  [[noreturn]] void Refuse(const CStringUTF8& message);
};

class CFuncLibrary final : public CFuncPlugin {
 public:
  using CFuncPlugin::CFuncPlugin;
  int32_t GetScriptKind() const override { return script::kScriptLibrary; }
  CStringUTF8 GetExtension(const CStringUTF8& base_name) const override {
    return base_name + CStringUTF8(".lib");
  }
};

class CFuncPackage final : public CFuncPlugin {
 public:
  using CFuncPlugin::CFuncPlugin;
  void ExecuteKindFunction(CScript& script, int32_t sub) override;
  void Register(const CStringUTF8& name, CScript& script) override;
  int32_t GetScriptKind() const override { return script::kScriptPackage; }
  CStringUTF8 GetExtension(const CStringUTF8& base_name) const override {
    return base_name + CStringUTF8(".package");
  }
  // The package close, also used by the extension layer's package module.
  void ClosePackage();

 private:
  void OpenPackage();
};

class CFuncUserAnime final : public CFuncPlugin {
 public:
  using CFuncPlugin::CFuncPlugin;
  void ExecuteKindFunction(CScript& script, int32_t sub) override;
  int32_t GetScriptKind() const override { return script::kScriptUserAnime; }
  CStringUTF8 GetExtension(const CStringUTF8& base_name) const override {
    return base_name + CStringUTF8(".anime");
  }
};

class CFuncTask final : public CFuncPlugin {
 public:
  using CFuncPlugin::CFuncPlugin;
  void ExecuteKindFunction(CScript& script, int32_t sub) override;
  void Register(const CStringUTF8& name, CScript& script) override;
  int32_t GetScriptKind() const override { return script::kScriptTask; }
  CStringUTF8 GetExtension(const CStringUTF8& base_name) const override {
    return base_name + CStringUTF8(".thread");
  }

 private:
  void StartTask();
  void StopTask();
};
