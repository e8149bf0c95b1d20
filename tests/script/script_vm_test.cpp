/*
 * Runs small scripts through the VM on a fake host and checks what they leave behind: the value
 * stack, the shown text, error messages, choices, history and variables. Most tests hand assembly
 * source to Run, which assembles it, loads it into a fresh script and runs it to its end; a few
 * feed raw bytes or step single instructions where the exact encoding, position or exception
 * matters. The VM, its value stack and the host outlive a run, so a test that runs several scripts
 * clears what it counts in between.
 */
#include "script/script_vm.h"

#include <gtest/gtest.h>

#include "core/base/exceptions.h"
#include "tests/script/vm_fixture.h"
#include "tools/scdb-asm/assembler.h"

namespace {

using script::testing::FakeScriptHost;

class VmTest : public script::testing::VmFixture {
 protected:
  // These sizes set the edges for the range tests: with eight entries in bank0, index 7 is the
  // last one read.local reaches and index 8 already misses.
  VmTest() {
    host.variables.bank0.resize(8);
    host.variables.bank1.resize(4);
  }

  // Assembles `body` (with `header` directives first) and runs it to its end.
  void Run(const std::string& body, const std::string& header = ".locals 4") {
    RunSource("test.sc", header + "\n" + body);
  }
  // Assembles raw code bytes (no header directives).
  void RunBytes(const std::vector<uint8_t>& code) {
    // Assembling only the directive yields the image's leading part with four script locals; the
    // raw code goes straight behind it, so the bytes under test never pass through the assembler.
    std::vector<uint8_t> image = scdb_asm::assemble_or_throw(".locals 4\n");
    image.insert(image.end(), code.begin(), code.end());
    script = std::make_unique<CScript>(script::kScriptPlain);
    script->LoadFromMemory(CStringUTF8("test.sc"), image);
    host.RunToEnd(*script);
  }
};

TEST_F(VmTest, ArithmeticAndComparisons) {
  struct Case {
    const char* code;
    int32_t expected;
  };
  // The left operand is pushed first, so 5, 3, sub gives 2. Division truncates toward zero (-7 div
  // 2 is -3, remainder -1), and overflow wraps: 0x40000000 times 4 is 2^32, which leaves 0. A text
  // operand makes the whole result 0 rather than counting as 0: "x" bor 3 is 0, not 3.
  const Case cases[] = {
      {"push 5\npush 3\nsub", 2},
      {"push 7\npush 2\nmod", 1},
      {"push -7\npush 2\nmod", -1},
      {"push -7\npush 2\ndiv", -3},
      {"push 6\npush 7\nmul", 42},
      {"push 0x7FFFFFFF\npush 1\nadd", INT32_MIN},
      {"push 0x40000000\npush 4\nmul", 0},
      {"pushs \"a\"\npush 3\nsub", 0},  // a text left operand gives 0
      {"push 2\npush 1\nland", 0},      // only 1 counts as true
      {"push 1\npush 1\nland", 1},
      {"push 2\npush 1\nlor", 1},
      {"push 2\npush 3\nlor", 0},
      {"push 12\npush 10\nband", 8},
      {"push 12\npush 3\nbor", 15},
      {"pushs \"x\"\npush 3\nbor", 0},
      {"push -1\npush 0\nlt", 1},
      {"push 3\npush 3\nle", 1},
      {"push 3\npush 4\ngt", 0},
      {"push 4\npush 4\nge", 1},
      {"pushs \"1\"\npush 1\neq", 0},
      {"pushs \"ab\"\npushs \"ab\"\neq", 1},
      {"pushs \"ab\"\npushs \"ac\"\nne", 1},
  };
  for (const Case& c : cases) {
    stack().clear();
    Run(std::string(c.code) + "\nend");
    ASSERT_EQ(stack().size(), 1u) << c.code;
    EXPECT_EQ(TopInt(), c.expected) << c.code;
    // Type 0 is the integer type; comparing two texts must also leave an integer, not a text.
    EXPECT_EQ(stack().back().GetType(), 0) << c.code;
  }
  EXPECT_TRUE(host.messages.empty());
}

// Pins the byte encoding itself: 50 pushes the four bytes after it, highest byte first, so FF FF
// FF F9 is -7; 53 subtracts, 56 takes the remainder and 0 ends the code.
TEST_F(VmTest, PartExamplesAsBytes) {
  RunBytes({50, 0, 0, 0, 5, 50, 0, 0, 0, 3, 53, 0});
  EXPECT_EQ(TopInt(), 2);
  stack().clear();
  RunBytes({50, 0xFF, 0xFF, 0xFF, 0xF9, 50, 0, 0, 0, 2, 56, 0});
  EXPECT_EQ(TopInt(), -1);
  stack().clear();
  // Escape 1, then the nested code 20 "ab" 0 and its end 0, then the outer end.
  RunBytes({26, 1, 20, 'a', 'b', 0, 0, 50, 0, 0, 0, 9, 0});
  EXPECT_EQ(host.text.str(), "\rab\r");
  EXPECT_EQ(TopInt(), 9) << "execution continues after the nested code's end byte";
}

// Covers zero divisors and the one quotient that does not fit, INT32_MIN by -1, which would trap
// on common processors if divided natively. Each case must show one message, push 0 in place of
// the result and let the script go on to its end.
TEST_F(VmTest, TrapsAreScriptErrorsNotCrashes) {
  const char* cases[] = {"push 1\npush 0\ndiv", "push 1\npush 0\nmod",
                         "push 0x80000000\npush -1\ndiv", "push 0x80000000\npush -1\nmod",
                         "push 0\nrand"};
  for (const char* code : cases) {
    stack().clear();
    host.messages.clear();
    Run(std::string(code) + "\nend");
    ASSERT_EQ(stack().size(), 1u) << code;
    EXPECT_EQ(TopInt(), 0) << code;
    ASSERT_EQ(host.messages.size(), 1u) << code;
    EXPECT_NE(host.messages[0].find("\ntest.sc("), std::string::npos) << "with the trace";
  }
}

TEST_F(VmTest, RandomUsesTheFrameNumberUnsigned) {
  // Read as signed this would be -1, and the remainder by 10 would be negative.
  host.random = 0xFFFFFFFFu;
  Run("push 10\nrand\nend");
  EXPECT_EQ(TopInt(), 5);  // 4294967295 mod 10
}

TEST_F(VmTest, JumpsAndATextJumpsAsZero) {
  Run(R"(
    pushs "text"
    jz yes
    push 1
    end
yes:
    push 2
    end)");
  EXPECT_EQ(TopInt(), 2);
  stack().clear();
  // The jump must pass over push 1 entirely, hence the check that just one value is left.
  Run("jmp over\npush 1\nover:\npush 3\nend");
  ASSERT_EQ(stack().size(), 1u);
  EXPECT_EQ(TopInt(), 3);
}

TEST_F(VmTest, UnusedOpcodeIsAOneByteNoOp) {
  script = std::make_unique<CScript>(script::kScriptPlain);
  script->LoadFromMemory(CStringUTF8("t"), scdb_asm::assemble_or_throw("op 30\nend"));
  host.PushScript(script.get());
  // Stepping one instruction instead of running to the end lets the test see the position right
  // after the opcode: one byte on, with no operand taken.
  vm.ExecuteInstruction(*script);
  EXPECT_EQ(script->GetIP(), 1u);
  EXPECT_TRUE(stack().empty());
  host.GetScriptStack().clear();
}

// A read pops the index first, then the selector, and for selector 3 also n, so the script pushes
// them in the reverse order. An assignment pops the index and then the value.
TEST_F(VmTest, VariableScopesAndSelectors) {
  host.frame_values.push_back(std::make_unique<CVariableTable>());
  host.frame_values.back()->bank0.resize(2);
  Run(R"(
    pushs "あいう"
    push 1
    assign.local          ; local bank 1 := "あいう"
    push 1
    push 3
    push 1
    read.local            ; selector 3, n = 1
    pushs "AbC"
    push 0
    assign.global
    push 4
    push 0
    read.global           ; lower case
    push 5
    push 0
    read.global           ; upper case
    push 2
    push 1
    read.local            ; character count
    push 1
    push 1
    read.local            ; type
    push 77
    push 1
    assign.frame
    push 0
    push 1
    read.frame
    push 8
    push 0
    assign.script
    push 9
    push 0
    read.script           ; unknown selector
    end)");
  ASSERT_EQ(stack().size(), 7u);
  // Selector 3 counts characters from 0, not bytes: n = 1 picks the second character of a text
  // whose characters take three bytes each in UTF-8. The count from selector 2 is 3 for the same
  // reason.
  EXPECT_EQ(stack()[0].ResolveText(), "い");
  EXPECT_EQ(stack()[1].ResolveText(), "abc");
  EXPECT_EQ(stack()[2].ResolveText(), "ABC");
  EXPECT_EQ(stack()[3].GetInt(), 3);
  EXPECT_EQ(stack()[4].GetInt(), 1);
  EXPECT_EQ(stack()[5].GetInt(), 77);
  // An unknown selector gives 0 without a message, unlike an index out of range.
  EXPECT_EQ(stack()[6].GetInt(), 0);
  EXPECT_EQ(script->GetLocals()[0].GetInt(), 8);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(VmTest, SelectorZeroCopiesAReferenceAsAReference) {
  script::ValueBank target(1);
  target[0] = CScriptValue(5);
  host.variables.bank0[0] = target.MakeReference(0);
  Run("push 0\npush 0\nread.local\nend");
  ASSERT_EQ(stack().size(), 1u);
  EXPECT_TRUE(stack()[0].HasReference());
  // Assigning through the copy on the stack must reach target[0]; had the read resolved the
  // reference, the stack would hold a plain 5 and the target would stay unchanged.
  stack()[0].Assign(CScriptValue(6));
  EXPECT_EQ(target[0].GetInt(), 6);
}

TEST_F(VmTest, AssignmentThroughAGoneReferenceFallsBackToTheVariable) {
  {
    // The bank dies at the end of this block while bank0[2] still refers to it, so the assignment
    // below finds no target and must store 4 in the variable itself.
    script::ValueBank gone(1);
    host.variables.bank0[2] = gone.MakeReference(0);
  }
  Run("push 4\npush 2\nassign.local\npush 0\npush 2\nread.local\nend");
  EXPECT_EQ(host.variables.bank0[2].GetInt(), 4);
  EXPECT_EQ(TopInt(), 4);
}

TEST_F(VmTest, OutOfRangeIndicesReadZeroAndDropWrites) {
  const char* cases[] = {
      "push 0\npush 8\nread.local",          "push 0\npush -1\nread.global",
      "push 0\npush 4\nread.script",
      "push 0\npush 0\nread.frame",           // no frame values at all
      "push 5\npush 3\npush 99\nread.local",  // selector 3 still takes its n
  };
  for (const char* code : cases) {
    stack().clear();
    host.messages.clear();
    Run(std::string(code) + "\nend");
    // Exactly one value shows that the operands were all popped even though the read failed. In
    // the last case a leftover n would make it two.
    ASSERT_EQ(stack().size(), 1u) << code;
    EXPECT_EQ(TopInt(), 0) << code;
    EXPECT_EQ(host.messages.size(), 1u) << code;
  }
  stack().clear();
  host.messages.clear();
  Run("push 5\npush 100\nassign.global\nend");
  // The dropped write still has to pop both its value and its index.
  EXPECT_TRUE(stack().empty());
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(VmTest, EmptyStackPopShowsTheMessageAndGivesZero) {
  Run("add\nend");
  // The add pops twice, and each pop of the empty stack reports on its own and yields 0, so the
  // sum is 0.
  EXPECT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].rfind("Stack does not exist.", 0), 0u);
  ASSERT_EQ(stack().size(), 1u);
  EXPECT_EQ(TopInt(), 0);
}

TEST_F(VmTest, UnderflowCheckAndFrameBase) {
  vm.PushInt(1);
  vm.PushInt(2);
  vm.PushInt(3);
  // With 1, 2, 3 on the stack and the base at 2, popping 3 lands exactly on the base and is
  // allowed; popping 2 goes below it and is reported.
  vm.SetFrameBase(2);
  vm.SetUnderflowCheck(true);
  EXPECT_EQ(vm.PopInt(), 3);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(vm.PopInt(), 2) << "the popped value is handed back";
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "Stack under flow.");
  vm.PushInt(5);
  vm.PushInt(6);
  // The stack is 1, 5, 6 here; cutting it to the base leaves 1, 5, and the call also switches the
  // underflow check off.
  vm.PopToFrameBase();
  EXPECT_EQ(stack().size(), 2u);
  EXPECT_FALSE(vm.GetUnderflowCheck());
}

TEST_F(VmTest, TextEscapesChoicesAndMarker) {
  CFlagRecord rec;
  rec.name = CStringUTF8("f");
  rec.values = {CScriptValue(3)};
  host.live_flags.Set(rec);
  Run(R"(
    text "a"
    escape 0
    push 7
    choice {
        text "caption"
    }
    marker 12 34
    escape 9
    end)");
  // The caption is missing here because choice only records where its code starts, along with the
  // popped value 7.
  EXPECT_EQ(host.text.str(), "a\n");
  ASSERT_EQ(host.choices.size(), 1u);
  EXPECT_EQ(host.choices[0].value, 7);
  EXPECT_EQ(host.variables.marker, 12);
  EXPECT_EQ(host.seek_points, std::vector<int32_t>{34});
  EXPECT_NE(host.snapshot_flags.Find("f", 0), nullptr);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].rfind("Unknown escape sequence is used.", 0), 0u);

  // The caption runs later from its own start, even after its script is gone.
  const script::CodeAddress caption = host.choices[0].caption;
  script.reset();
  host.text = CStringUTF8();
  host.RunCodeNested(caption);
  EXPECT_EQ(host.text.str(), "caption");
}

// The label inside the braces is an offset within the nested block, so a jump there must not be
// taken from the start of the outer script.
TEST_F(VmTest, NestedEscapeJumpsCountFromTheBlockStart) {
  Run(R"(
    escape 1 {
        jmp skip
        text "no"
    skip:
        text "yes"
    }
    text "!"
    end)");
  EXPECT_EQ(host.text.str(), "\ryes\r!");
}

TEST_F(VmTest, DeeplyNestedEmbeddedCodeIsRefusedNotAStackOverflow) {
  // 50,000 escape-1 blocks that never end: one error at the first level past
  // the cap ends the run, instead of a box from every level below it.
  std::vector<uint8_t> code;
  for (int i = 0; i < 50000; ++i) code.insert(code.end(), {script::op::kEscape, 1});
  code.insert(code.end(), {script::op::kText, 'd', 0, 0});
  try {
    RunBytes(code);
    FAIL() << "the nesting passed the cap";
  } catch (const CExecException& e) {
    EXPECT_NE(e.str().find("Embedded code is nested too deeply."), std::string::npos) << e.str();
  }
  EXPECT_TRUE(host.messages.empty());
  // Each level entered writes a "\r" before its nested code, so the length of the text bounds how
  // many levels ran.
  EXPECT_TRUE(host.text.IsEmpty() || host.text.view().size() <= 64u);
}

TEST_F(VmTest, ResultWordGoesToTheTopScript) {
  Run("push 42\nresult\nend");
  EXPECT_EQ(script->GetResult(), 42);
}

TEST_F(VmTest, HistoryRecordsEachByteOnce) {
  // History on with code recording: the code-byte reader records every byte.
  host.variables.flag_word = script::kFlagHistoryOn | script::kFlagHistoryRecordCode;
  Run("text \"ab\"\nend");
  ASSERT_EQ(host.history.size(), 1u);
  // The two zeros after the text's own terminator are the byte of end and one more that follows
  // it.
  EXPECT_EQ(host.history[0], (std::vector<uint8_t>{20, 'a', 'b', 0, 0, 0}));

  // History on without code recording: the text instruction records itself.
  host.history.clear();
  host.variables.flag_word = script::kFlagHistoryOn;
  Run("push 1\ndrop\ntext \"ab\"\nescape 0\nend");
  ASSERT_EQ(host.history.size(), 1u);
  // Without code recording, push and drop leave no bytes; the text and the escape do.
  EXPECT_EQ(host.history[0], (std::vector<uint8_t>{20, 'a', 'b', 0, 26, 0, 0}));

  // Both bits: still once per byte.
  host.history.clear();
  host.variables.flag_word =
      script::kFlagHistoryOn | script::kFlagHistoryEntryOpen | script::kFlagHistoryRecordCode;
  // The flag word already marks an entry as open, so an empty one is put at the front to take the
  // bytes.
  host.history.push_front({});
  Run("text \"ab\"\nend");
  EXPECT_EQ(host.history[0], (std::vector<uint8_t>{20, 'a', 'b', 0, 0, 0}));
}

void FakeModule(CScriptVM& vm, CScript&) {
  // The sub-number lies on top and must come off before the argument: call 3 4 5 gives 4 * 10 + 5
  // = 45.
  const int32_t sub = vm.PopInt();
  vm.PushInt(sub * 10 + vm.PopInt());
}

TEST_F(VmTest, ModuleDispatch) {
  EXPECT_TRUE(modules.Set(3, &FakeModule));
  EXPECT_FALSE(modules.Set(21, &FakeModule)) << "21 is not a module number";
  Run("call 3 4 5\nend");
  EXPECT_EQ(TopInt(), 45);

  stack().clear();
  Run("push 8\npush 51\ncallm\nend");
  ASSERT_EQ(stack().size(), 1u) << "module 51 pops nothing but its number";
  EXPECT_EQ(TopInt(), 8);

  for (const char* number : {"21", "42", "-1", "201", "2"}) {
    stack().clear();
    script = std::make_unique<CScript>(script::kScriptPlain);
    script->LoadFromMemory(
        CStringUTF8("m.sc"),
        scdb_asm::assemble_or_throw(std::string("push ") + number + "\ncallm\nend"));
    host.PushScript(script.get());
    // The first step runs the push, the second the callm. Stepping by hand lets the exception
    // reach the test directly.
    vm.ExecuteInstruction(*script);
    try {
      vm.ExecuteInstruction(*script);
      ADD_FAILURE() << number << " did not throw";
    } catch (const CExecException& e) {
      // The traced position is the one after callm: five bytes for the push and one for the callm
      // make 6.
      EXPECT_EQ(e.str(), "Calling a function that is not registered.\nm.sc(6)") << number;
    }
    // The script must leave the host's stack before the next pass replaces the object that the
    // stack points to.
    host.GetScriptStack().clear();
  }
}

TEST_F(VmTest, EndAndReturnThrowTheDocumentCodes) {
  script = std::make_unique<CScript>(script::kScriptPlain);
  script->LoadFromMemory(CStringUTF8("t"), scdb_asm::assemble_or_throw("return\nend"));
  // The position has already moved past return when it throws, so the next step runs end.
  EXPECT_THROW(vm.ExecuteInstruction(*script), tagDOCUMENT_CODE);
  try {
    vm.ExecuteInstruction(*script);
  } catch (tagDOCUMENT_CODE code) {
    EXPECT_EQ(code, DOCUMENT_CODE_END);
  }
}

}  // namespace
