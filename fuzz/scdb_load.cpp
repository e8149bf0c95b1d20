// The compiled-script loader, then a bounded run of whatever code the image holds
// on a fake document. Nothing may crash, hang or read outside the image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/app/run_object.h"
#include "core/base/exceptions.h"
#include "script/func.h"
#include "script/modules/func_hook.h"
#include "script/modules/func_plugin.h"
#include "script/script.h"
#include "script/script_vm.h"
#include "tests/script/fake_script_host.h"

namespace {

// A module that pops its sub-function number and one argument and pushes 0, so
// calls to module 0 exercise the dispatch path; every other number is refused.
void SmallModule(CScriptVM& vm, CScript&) {
  vm.Pop();
  vm.Pop();
  vm.PushInt(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  auto image = script::ParseScriptImage(bytes);
  if (!image) return 0;
  if (image->local_count > 4096) return 0;  // valid, but too slow to be worth a run

  script::testing::FakeScriptHost host;
  host.nested_step_limit = 2000;
  host.variables.bank0.resize(16);
  host.variables.bank1.resize(16);
  host.variables.flag_word = size > 0 ? data[0] & 0x70 : 0;  // history bits from the input
  host.random = 12345;
  script::ModuleTable modules;
  modules.Set(0, &SmallModule);
  // The plug-in modules: definitions, calls in every mode, packages, tasks
  // and user animations (loading files is refused by the fake document).
  modules.Set(1, &script::RunModule<CFuncHook>);
  modules.Set(11, &script::RunModule<CFuncLibrary>);
  modules.Set(12, &script::RunModule<CFuncPackage>);
  modules.Set(13, &script::RunModule<CFuncUserAnime>);
  modules.Set(14, &script::RunModule<CFuncTask>);
  // The script outlives nothing that points at it: the VM (and its plug-in
  // registry) goes first.
  // An odd first byte runs the image as a loaded library, whose top-level code
  // may define functions.
  const bool as_plugin = size > 0 && (data[0] & 1) != 0;
  CScript script(as_plugin ? script::kScriptLibrary : script::kScriptPlain);
  script.LoadImage(CStringUTF8("fuzz.lib"), image);
  {
    CScriptVM vm(host, modules);
    host.SetVM(&vm);
    if (as_plugin) vm.RegisterPlugin(CStringUTF8("fuzz.lib"));
    try {
      host.RunToEnd(script, 4000);
    } catch (const CExecException&) {
    } catch (const CFileException&) {
    } catch (script::ExceptionEvent) {
    }
    // Package screens the fake document was handed: never started, deleted here.
    for (CRunObject* object : host.run_objects) delete object;
    host.run_objects.clear();
    vm.GetValueStack().clear();
    host.SetVM(nullptr);
  }
  // The host keeps no pointer to the script past this point: it is borrowed.
  return 0;
}
