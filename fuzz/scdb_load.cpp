// The compiled-script loader, then a bounded run of whatever code the image holds
// on a fake document. Nothing may crash, hang or read outside the image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base/exceptions.h"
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
  CScriptVM vm(host, modules);
  host.SetVM(&vm);

  CScript script(script::kScriptPlain);
  script.LoadImage(CStringUTF8("fuzz.sc"), image);
  try {
    host.RunToEnd(script, 4000);
  } catch (const CExecException&) {
  } catch (const CFileException&) {
  } catch (script::ExceptionEvent) {
  }
  // The host keeps no pointer to the script past this point: it is borrowed.
  return 0;
}
