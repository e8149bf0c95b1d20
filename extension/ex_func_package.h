#pragma once
// Extension 10 of script module 100: ".package" screens that react to style
// widgets by name. A package registered here names a list of style packages
// (their file names joined by ":") and up to three script specs; while its
// screen runs, the style packages of the list are hit-tested under the
// pointer and, wherever the package has no handler of its own, the named
// functions get the name of the widget under the pointer:
//   hover  (name, state)         on the idle step: (old name, 0) when the
//                                pointer leaves a widget, then (new name, 1)
//                                one idle step later ("" for none)
//   decide (name, x, y, value)   left button or Enter, 1 at the press and 0 at
//                                the release, (x, y) in logical pixels
//   cancel (name, x, y, value)   right button or Escape, the same
// A script spec is "kind:name:id": kind "pack", "lib", "task" or "anm" adds
// ".package", ".lib", ".thread" or ".anime" to the name (any other kind adds
// nothing), and id is the function's number in decimal. An empty spec calls
// nothing; a malformed one shows "スクリプト指定 %s が正しくありません。" with
// the script trace and calls nothing. The function runs as a script above the
// screen, which goes on once it has ended; it receives its arguments whatever
// it declares, so it must declare all of them.
//
// Commands (the first argument is popped first):
//   0 mode 0, file name, hit list, hover, decide, cancel: registers the
//     package (once: a registered name changes nothing), runs its top level
//     and its function 0
//   0 mode n, base name -> 1 when base name + ".package" is registered, else 0
//   1, 2 define and call a function, as every plug-in module
//   3 base name: runs the package's screen ("Plugin %s is an unregistered.",
//     "Plugin %s is in use.")
//   4 base name, result: ends that screen, as the package module does
// Any other command pops nothing more.
//
// Ownership: module 100 creates the cell's module (CExPackageModule) on the
// first call of id 10 and deletes it with its other extensions; it keeps the
// specs, and each call runs a CExFuncPackage over them with the call's VM. The
// packages stay registered in the virtual machine for the rest of the run. A
// screen belongs to the run-object stack from its push on. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/app/ex_context.h"
#include "core/base/string_utf8.h"
#include "script/modules/func_plugin.h"
#include "ui/package_run_object.h"

namespace expackage {

// What a registration names: the hit list, two strings left empty, and the
// three script specs.
struct ExPackageSpec {
  CStringUTF8 hit_list;
  CStringUTF8 reserved1;
  CStringUTF8 reserved2;
  CStringUTF8 hover;
  CStringUTF8 decide;
  CStringUTF8 cancel;
};

// A script spec taken apart: the plug-in's file name and the function id.
struct ScriptTarget {
  CStringUTF8 file_name;
  int32_t id = 0;
};

// Parses "kind:name:id": exactly three parts, a kind and a name that are not
// empty, and a decimal id in the 32-bit range. False for anything else.
bool ParseScriptSpec(const CStringUTF8& spec, ScriptTarget& out);

// The package screen with hover, decide and cancel by widget name.
class CExPackageRunObject final : public CPackageRunObject {
 public:
  CExPackageRunObject(CScriptVM& vm, ExPackageSpec spec);

  // The base's start (event 1), then no widget hovered and the hover state 0.
  bool Start() override;
  void FireEvent2() override;
  void FireDecideEvent(int32_t event, int32_t value) override;
  void FireCancelEvent(int32_t event, int32_t value) override;

  // The name of the widget under (x, y) in the first package of the hit list
  // that has one; packages that are not registered are passed over.
  CStringUTF8 HitTestPackages(int32_t x, int32_t y) const;
  // Checks the spec, pushes `arguments` last first and starts the function
  // as a run object above the screen. False when nothing was started (an
  // empty or malformed spec).
  bool RunScriptSpec(const CStringUTF8& spec, const std::vector<CScriptValue>& arguments);

  const ExPackageSpec& GetSpec() const { return m_spec; }
  const CStringUTF8& GetHoveredName() const { return m_hovered; }
  int32_t GetHoverState() const { return m_hover_state; }

 private:
  void FireNamedPointerEvent(const CStringUTF8& spec, int32_t value);

  ExPackageSpec m_spec;
  std::vector<CStringUTF8> m_hit_list;
  int32_t m_hover_state = 0;
  CStringUTF8 m_hovered;
};

// The specs of the packages registered through extension 10, by file name.
using ExPackageRegistry = std::map<CStringUTF8, ExPackageSpec>;

// The plug-in module of one call, over the cell's registry.
class CExFuncPackage final : public CFuncPlugin {
 public:
  CExFuncPackage(CScriptVM& vm, ExPackageRegistry& registry)
      : CFuncPlugin(vm), m_registry(registry) {}
  ~CExFuncPackage() = default;

  void ExecuteKindFunction(CScript& script, int32_t sub) override;
  // Pops the hit list and the three specs, then registers `name` unless the
  // virtual machine has it already.
  void Register(const CStringUTF8& name, CScript& script) override;
  int32_t GetScriptKind() const override { return script::kScriptPackage; }
  CStringUTF8 GetExtension(const CStringUTF8& base_name) const override {
    return base_name + CStringUTF8(".package");
  }

  // Command 3 with the name's ".package" added.
  void RunPackage(const CStringUTF8& file_name);

 private:
  ExPackageRegistry& m_registry;
};

// What module 100 keeps in its cell for id 10: the registry, and the entry
// that runs each call.
class CExPackageModule final : public ExModule {
 public:
  void Execute(CScriptVM& vm, CScript& script) override;
  const ExPackageRegistry& GetRegistry() const { return m_registry; }

 private:
  ExPackageRegistry m_registry;
};

std::unique_ptr<CExPackageModule> CreatePackageModule();

}  // namespace expackage
