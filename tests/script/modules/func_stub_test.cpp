#include "script/modules/func_stub.h"

#include <gtest/gtest.h>

#include "script/modules/register_modules.h"
#include "tests/script/fake_script_host.h"
#include "tools/scdb-asm/assembler.h"

namespace {

using script::testing::FakeScriptHost;

// A table of stand-ins only (real modules registered later do not replace them here).
void RegisterStandIns(script::ModuleTable& modules) {
  for (uint32_t n = 1; n <= script::kMaxModuleNumber; ++n) script::RegisterStubModule(modules, n);
}

// Each call leaves "push 7777" below its arguments; after the call the stack must
// hold that marker and then exactly the results.
struct Case {
  const char* call;
  std::vector<int32_t> results;  // integers expected above the marker (-1000 = a text)
};

TEST(StubModules, PopTheirArgumentsAndPushNeutralResults) {
  const Case cases[] = {
      {"call 2 0 2 \"%d %d\" 1 2", {-1000}},
      {"call 2 1 0", {-1000}},
      {"call 2 1 1 \"x\"", {}},
      {"call 15 2 1 2 3", {}},
      {"call 14 0 0 \"t.thread\" \"alias\"", {}},
      {"call 11 0 1 \"base\"", {0}},
      {"call 16 2 \"t\" \"1:1\" 0", {-1000}},
      {"call 22 2 0", {-1000}},
      {"call 100 3 1 2", {2, 1}},  // module 100's stand-in pops only its sub-function
  };
  for (const Case& c : cases) {
    FakeScriptHost host;
    script::ModuleTable modules;
    RegisterStandIns(modules);
    CScriptVM vm(host, modules);
    host.SetVM(&vm);
    CScript s(script::kScriptPlain);
    s.LoadFromMemory(CStringUTF8("stub.sc"),
                     scdb_asm::assemble_or_throw(std::string("push 7777\n") + c.call + "\nend"));
    host.RunToEnd(s);
    const auto& stack = vm.GetValueStack();
    ASSERT_GE(stack.size(), 1u) << c.call;
    EXPECT_EQ(stack[0].GetInt(), 7777) << c.call;
    ASSERT_EQ(stack.size(), c.results.size() + 1) << c.call;
    for (size_t i = 0; i < c.results.size(); ++i) {
      if (c.results[i] == -1000) {
        EXPECT_EQ(stack[i + 1].GetType(), CScriptValue::kTypeText) << c.call;
      } else {
        EXPECT_EQ(stack[i + 1].GetInt(), c.results[i]) << c.call;
      }
    }
    EXPECT_TRUE(host.messages.empty())
        << c.call << ": " << (host.messages.empty() ? "" : host.messages[0]);
  }
}

TEST(StubModules, HugeCountsNeverPopMoreThanTheStackHolds) {
  FakeScriptHost host;
  script::ModuleTable modules;
  RegisterStandIns(modules);
  CScriptVM vm(host, modules);
  host.SetVM(&vm);
  CScript s(script::kScriptPlain);
  s.LoadFromMemory(CStringUTF8("stub.sc"),
                   scdb_asm::assemble_or_throw("call 2 0 0x7FFFFFFF \"f\"\nend"));
  host.RunToEnd(s);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(vm.GetValueStack().size(), 1u);
}

}  // namespace
