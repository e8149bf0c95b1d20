// Module 17: references to runs of variables, and the refusal of runs that
// leave their bank.
#include "script/modules/func_reference.h"

#include <gtest/gtest.h>

#include "script/modules/register_modules.h"
#include "tests/script/vm_fixture.h"

namespace {

class ReferenceModule : public script::testing::VmFixture {
 protected:
  ReferenceModule() { script::RegisterScriptModules(modules); }
  void Run(const std::string& body) { RunSource("ref.sc", body + "\nend"); }
};

TEST_F(ReferenceModule, ReferencesPopInAscendingOrderAndWriteThrough) {
  host.variables.bank0.resize(16);
  host.variables.bank0[11].SetInt(111);
  Run("call 17 0 0 10 3");
  ASSERT_EQ(stack().size(), 3u);
  // The top of the stack is the reference to variable 10.
  EXPECT_EQ(stack()[2].GetReferenced(), &host.variables.bank0[10]);
  EXPECT_EQ(stack()[1].GetReferenced(), &host.variables.bank0[11]);
  EXPECT_EQ(stack()[0].GetReferenced(), &host.variables.bank0[12]);
  EXPECT_EQ(stack()[1].GetIntDeref(), 111);
  // An assignment through the first (as a module writes an out-parameter).
  CScriptValue first = vm.Pop();
  first.ResolveValue().SetInt(42);
  EXPECT_EQ(host.variables.bank0[10].GetInt(), 42);
}

TEST_F(ReferenceModule, GlobalsAndScriptLocals) {
  host.variables.bank1.resize(4);
  Run(".locals 3\ncall 17 0 1 3 1\ncall 17 0 2 0 3");
  ASSERT_EQ(stack().size(), 4u);
  EXPECT_EQ(stack()[0].GetReferenced(), &host.variables.bank1[3]);
  EXPECT_EQ(stack()[3].GetReferenced(), &script->GetLocals()[0]);
}

TEST_F(ReferenceModule, OtherScopesAndEmptyRunsPushNothing) {
  host.variables.bank0.resize(4);
  Run("push 7\ncall 17 0 3 0 2\ncall 17 0 0 0 0\ncall 17 0 0 0 -5");
  ASSERT_EQ(stack().size(), 1u) << "three arguments taken, nothing pushed";
  EXPECT_EQ(stack()[0].GetInt(), 7);
  Run("call 17 1 0 0 2");
  EXPECT_EQ(stack().size(), 4u) << "another sub-function takes only its number";
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ReferenceModule, RunsOutsideTheBankAreRefused) {
  host.variables.bank0.resize(4);
  const char* calls[] = {
      "call 17 0 0 2 3",           // past the end
      "call 17 0 0 -1 2",          // before the start
      "call 17 0 0 2147483647 2",  // first + count wraps in 32 bits
      "call 17 0 2 0 1",           // a script without locals
  };
  for (const char* call : calls) {
    host.messages.clear();
    stack().clear();
    Run(std::string("push 7\n") + call);
    ASSERT_EQ(stack().size(), 1u) << call;
    EXPECT_EQ(stack()[0].GetInt(), 7) << call;
    ASSERT_EQ(host.messages.size(), 1u) << call;
    EXPECT_EQ(host.messages[0].rfind("Reference out of range.\nref.sc(", 0), 0u)
        << call << ": " << host.messages[0];
  }
  host.SetHasVariableTable(false);
  host.messages.clear();
  stack().clear();
  Run("call 17 0 1 0 1");
  EXPECT_TRUE(stack().empty());
  EXPECT_EQ(host.messages.size(), 1u) << "no table: no bank to refer into";
}

}  // namespace
