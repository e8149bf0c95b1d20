#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/script/fake_script_host.h"
#include "tools/scdb-asm/assembler.h"

namespace script::testing {

// A VM on the fake host with its own module table, running scripts assembled
// from source; the base of the VM and module test fixtures.
class VmFixture : public ::testing::Test {
 protected:
  VmFixture() : vm(host, modules) { host.SetVM(&vm); }

  // Assembles `source` as the script `name` and runs it to its end.
  void RunSource(const char* name, const std::string& source) {
    script = std::make_unique<CScript>(kScriptPlain);
    script->LoadFromMemory(CStringUTF8(name), scdb_asm::assemble_or_throw(source));
    host.RunToEnd(*script);
  }
  std::vector<CScriptValue>& stack() { return vm.GetValueStack(); }
  int32_t TopInt() { return stack().empty() ? -999 : stack().back().GetIntDeref(); }

  FakeScriptHost host;
  ModuleTable modules;
  CScriptVM vm;
  std::unique_ptr<CScript> script;
};

}  // namespace script::testing
