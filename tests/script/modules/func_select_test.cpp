// The script module (10) and the choice module (22), run through the VM.
#include "script/modules/func_select.h"

#include <gtest/gtest.h>

#include "script/modules/func_script.h"
#include "tests/script/modules/data_module_host.h"

namespace {

using script::testing::DataModuleTest;

class SelectModuleTest : public DataModuleTest {};

// Each push supplies the value that the choice after it takes, so the entries hold 10, 20 and 30.
// The second caption has a nested escape block, which the caption test needs.
constexpr const char* kThreeChoices =
    "push 10\n"
    "choice {\n  text \"first\"\n}\n"
    "push 20\n"
    "choice {\n  text \"second\"\n  escape 1 {\n    text \"inner\"\n  }\n}\n"
    "push 30\n"
    "choice {\n  text \"third\"\n}\n";

TEST_F(SelectModuleTest, CountClearAndValues) {
  // Sub 1 pushes the count, sub 3 the value at a zero-based index, and sub 0 clears the list and
  // pushes nothing. The five calls therefore leave four results: 3, then 10 and 30 for indexes 0
  // and 2, then 0 for the emptied list.
  Run(std::string(kThreeChoices) + "call 22 1\ncall 22 3 0\ncall 22 3 2\ncall 22 0\ncall 22 1");
  EXPECT_EQ(StackText(), (std::vector<std::string>{"3", "10", "30", "0"}));
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SelectModuleTest, CaptionRunsNestedAndEmptiesTheBuffer) {
  // "before:" is still in the host's text buffer when the first caption runs, so it becomes part
  // of that result. Taking the result empties the buffer, so the second caption starts clean. Its
  // escape block comes back between two carriage returns.
  Run(std::string(kThreeChoices) + "text \"before:\"\ncall 22 2 0\ncall 22 2 1");
  EXPECT_EQ(StackText(), (std::vector<std::string>{"\"before:first\"", "\"second\rinner\r\""}));
  EXPECT_TRUE(host.text.IsEmpty());
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SelectModuleTest, IndexOutOfRangeIsAScriptErrorWithANeutralResult) {
  const char* codes[] = {"call 22 2 3", "call 22 3 3", "call 22 2 -1", "call 22 3 -1"};
  // The neutral result keeps the type the caller expects: an empty text from sub 2, the integer 0
  // from sub 3.
  const char* results[] = {"\"\"", "0", "\"\"", "0"};
  for (size_t i = 0; i < std::size(codes); ++i) {
    stack().clear();
    // Choices outlive a run. Without this the second pass would hold six entries, and index 3
    // would be valid.
    host.choices.clear();
    Run(std::string(kThreeChoices) + codes[i]);
    EXPECT_EQ(StackText(), (std::vector<std::string>{results[i]})) << codes[i];
    const std::vector<std::string> shown = TakeMessages();
    ASSERT_EQ(shown.size(), 1u) << codes[i];
    EXPECT_EQ(shown[0], "invalid vector subscript");
  }
}

TEST_F(SelectModuleTest, CaptionWithoutCodeIsRefused) {
  // The default address means the entry has no code to run, yet its value 5 can still be read.
  host.choices.push_back(script::ChoiceEntry{script::CodeAddress{}, 5});
  Run("call 22 2 0\ncall 22 3 0");
  EXPECT_EQ(StackText(), (std::vector<std::string>{"\"\"", "5"}));
  EXPECT_EQ(TakeMessages().size(), 1u);
}

class ScriptModuleTest : public DataModuleTest {};

TEST_F(ScriptModuleTest, CallRunsTheScriptOnTopThenTheCallerGoesOn) {
  host.scripts["sub.sc"] = "text \"sub ran\"\npush 77\nend";
  Run("push 1\npush 2\ncall 10 1 \"sub.sc\"\ntext \"|caller\"\n");
  // The call emptied the stack (1 and 2 are gone); the sub-script's 77 is
  // what the caller finds when it resumes.
  EXPECT_EQ(host.text.str(), "sub ran|caller");
  EXPECT_EQ(StackText(), (std::vector<std::string>{"77"}));
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(ScriptModuleTest, CalledScriptFindsAnEmptyStack) {
  // Module 2 sub 0 with a count of 2 takes the caller's 6 and 5 if they were
  // left; on an empty stack both read 0 with the empty-stack error.
  host.scripts["probe.sc"] = "call 2 0 2 \"%d|%d\"\nend";
  Run("push 5\npush 6\ncall 10 1 \"probe.sc\"\n");
  EXPECT_EQ(StackText(), (std::vector<std::string>{"\"0|0\""}));
  const std::vector<std::string> shown = TakeMessages();
  ASSERT_EQ(shown.size(), 2u);
  for (const std::string& message : shown) {
    // Only the start is compared, because the position after the bracket depends on the assembled
    // code. The name shows that the error belongs to the called script, not to the caller.
    EXPECT_EQ(message.rfind("Stack does not exist.\nprobe.sc(", 0), 0u) << message;
  }
}

TEST_F(ScriptModuleTest, JumpReplacesTheRunningScripts) {
  host.scripts["next.sc"] = "text \"next\"\npush 0\npush 0\npush 0\nend";
  Run("push 3\ncall 10 0 \"next.sc\"\ntext \"never\"\n");
  // The caller was replaced: its text after the jump never ran, the jumped-to
  // script ran to its end in its place, and the frame is empty.
  EXPECT_EQ(host.text.str(), "next");
  EXPECT_EQ(stack().size(), 3u) << "only what the new script pushed";
  EXPECT_TRUE(host.GetScriptStack().empty());
}

TEST_F(ScriptModuleTest, MissingScriptEmptiesTheStackAndPassesTheErrorOn) {
  scripts_run.push_back(std::make_unique<CScript>(script::kScriptPlain));
  CScript& s = *scripts_run.back();
  s.LoadFromMemory(CStringUTF8("test.sc"),
                   scdb_asm::assemble_or_throw("push 4\ncall 10 1 \"gone.sc\"\nend"));
  // The script is pushed and stepped by hand so that the exception leaves the loop and reaches
  // EXPECT_THROW.
  host.PushScript(&s);
  EXPECT_THROW(
      {
        while (host.Step()) {
        }
      },
      CExecException);
  EXPECT_TRUE(stack().empty());
  // The throw cut the run short, so the pointer is taken off the host's script stack here; erasing
  // does nothing if it is already gone.
  std::erase(host.GetScriptStack(), &s);
}

TEST_F(ScriptModuleTest, FrameBaseIsKeptAndTheUnderflowCheckTurnedOff) {
  host.scripts["x.sc"] = "end";
  for (int i = 0; i < 3; ++i) vm.PushInt(i);
  // All three values lie below the frame base, and the call still removes them. The base stays 3
  // although the stack is then empty.
  vm.SetFrameBase(3);
  vm.SetUnderflowCheck(true);
  Run("call 10 1 \"x.sc\"");
  EXPECT_TRUE(stack().empty());
  EXPECT_FALSE(vm.GetUnderflowCheck());
  EXPECT_EQ(vm.GetFrameBase(), 3u);
  EXPECT_TRUE(TakeMessages().empty());
}

}  // namespace
