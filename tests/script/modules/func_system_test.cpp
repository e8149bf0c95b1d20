/*
 * Runs short scripts against module 0 through the VM and checks what each sub-function leaves on
 * the value stack and in the fake host. A test first sets host state such as the clock, the random
 * number, the settings or the flag word, then runs a script and reads back results, messages and
 * run objects. Stack and host state carry over between runs inside one test, so the loops clear
 * the stack before each case. The last test leaves module 0 and calls the other listed modules
 * with an unknown sub-function.
 */
#include "script/modules/func_system.h"

#include <gtest/gtest.h>

#include <string>

#include "script/modules/register_modules.h"
#include "tests/script/vm_fixture.h"
#include "tools/scdb-asm/assembler.h"

namespace {

using script::testing::FakeScriptHost;

class SystemModuleTest : public script::testing::VmFixture {
 protected:
  SystemModuleTest() { script::RegisterScriptModules(modules); }
  ~SystemModuleTest() override {
    // The host's list holds raw pointers to objects created by scripts, and the fixture owns them.
    // A test must not delete one itself or put a local object in the list.
    for (CRunObject* o : host.run_objects) delete o;
  }

  void Run(const std::string& body) { RunSource("sys.sc", body + "\nend"); }
};

TEST_F(SystemModuleTest, FlagWordOperations) {
  host.variables.flag_word = 7;
  // Traced from 7: setting 0x10 gives 0x17 and clearing 0x01 gives 0x16. Sub 3 then reads 1 for
  // bit 0x10 and 0 for bit 0x01.
  Run("call 0 0\ncall 0 2 0x10 1\ncall 0 2 0x01 0\ncall 0 3 0x10\ncall 0 3 0x01");
  ASSERT_EQ(stack().size(), 3u);
  EXPECT_EQ(stack()[0].GetInt(), 7);
  EXPECT_EQ(stack()[1].GetInt(), 1);
  EXPECT_EQ(stack()[2].GetInt(), 0);
  EXPECT_EQ(host.variables.flag_word, 0x16u);
  // Sub 1 replaces the whole word; merging the bits would have given 0x56.
  Run("call 0 1 0x40");
  EXPECT_EQ(host.variables.flag_word, 0x40u);

  host.SetHasVariableTable(false);
  stack().clear();
  Run("call 0 2 0x10 1\ncall 0 3 0x40\ncall 0 0");
  // Subs 3 and 0 push one value each. Arguments left behind by sub 2 would make the count four.
  EXPECT_EQ(stack().size(), 2u) << "sub 2 pops its arguments even without a table";
  EXPECT_EQ(stack()[0].GetInt(), 0);
}

TEST_F(SystemModuleTest, ActiveSystemRequest) {
  host.active_request = 1;
  // The two directions differ. On overwrites the word, so 1 becomes 2 and not 3; off clears just
  // the given bit, so 7 becomes 5.
  Run("call 0 4 2 1");
  EXPECT_EQ(host.active_request, 2u) << "on = 1 replaces every bit";
  host.active_request = 7;
  Run("call 0 4 2 0");
  EXPECT_EQ(host.active_request, 5u);
}

TEST_F(SystemModuleTest, ClockAndElapsedSpanAcrossTheWrap) {
  host.now = 100;
  Run("call 0 10");
  EXPECT_EQ(TopInt(), 100);
  struct Case {
    const char* name;
    uint32_t now;
    uint32_t since;  // x
    int32_t span;    // y
    int32_t passed;
  };
  // The span is measured modulo 2^32: from 4294967000 to 4 is 296 + 4 = 300 ms, and to 704 exactly
  // 1000 ms, which counts as passed. A start ahead of the clock has not passed even with a span of
  // 0, so a plain unsigned difference is not enough: 1000 - 2000 would look like a huge elapsed
  // time.
  const Case cases[] = {
      {"not yet", 100, 50, 60, 0},
      {"passed", 100, 50, 40, 1},
      {"exactly", 100, 50, 50, 1},
      {"start in the future", 1000, 2000, 0, 0},
      {"start in the future, no span", 0, 1, 0, 0},
      {"same time, no span", 7, 7, 0, 1},
      // Started just before the wrap, 1000 ms asked: 4294967000 + 300 wraps to 4.
      {"across the wrap, not yet", 4, 4294967000u, 1000, 0},
      {"across the wrap, passed", 704, 4294967000u, 1000, 1},
      // now + 1000 taken just before the wrap lies beyond it.
      {"future start beyond the wrap", 4294967000u, 704, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stack().clear();
    host.now = c.now;
    Run("call 0 11 " + std::to_string(c.since) + " " + std::to_string(c.span));
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(TopInt(), c.passed);
  }
}

TEST_F(SystemModuleTest, SettingsByKeyPath) {
  auto setting = [](script::SettingValue::Kind kind) {
    script::SettingValue v;
    v.kind = kind;
    return v;
  };
  // Each value fills just the field that matches its kind.
  script::SettingValue d = setting(script::SettingValue::kDouble);
  d.real = 0.555;
  script::SettingValue f = setting(script::SettingValue::kFloat);
  f.real32 = 1.5f;
  script::SettingValue s = setting(script::SettingValue::kString);
  s.text = CStringUTF8("abc");
  script::SettingValue b = setting(script::SettingValue::kBool);
  b.boolean = true;
  script::SettingValue i = setting(script::SettingValue::kInt);
  i.integer = -5;
  script::SettingValue big = setting(script::SettingValue::kDouble);
  big.real = 1e30;
  host.settings = {{"A:d", d},    {"A:f", f}, {"A:s", s},
                   {"A:b", b},    {"A:i", i}, {"A:o", setting(script::SettingValue::kOther)},
                   {"A:big", big}};
  Run(R"(call 0 8 "A:d"
call 0 8 "A:f"
call 0 8 "A:s"
call 0 8 "A:b"
call 0 8 "A:i"
call 0 8 "A:o"
call 0 8 "A:big"
call 0 8 "A:none")");
  ASSERT_EQ(stack().size(), 8u);
  // Real settings arrive as hundredths, cut toward zero: 0.555 gives 55 and 1.5 gives 150. 1e30
  // does not fit and is clamped to the largest integer.
  EXPECT_EQ(stack()[0].GetInt(), 55);
  EXPECT_EQ(stack()[1].GetInt(), 150);
  EXPECT_EQ(stack()[2].ResolveText(), "abc");
  EXPECT_EQ(stack()[3].GetInt(), 1);
  EXPECT_EQ(stack()[4].GetInt(), -5);
  EXPECT_EQ(stack()[5].GetInt(), 0);
  EXPECT_EQ(stack()[6].GetInt(), INT32_MAX);
  EXPECT_EQ(stack()[7].GetInt(), 0);
  // A setting of another kind reads as 0 silently; the one message comes from the absent key.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "A:none がありません\nsys.sc(" + std::to_string(script->GetIP() - 1) +
                                  ")");  // the call, before the end byte
}

TEST_F(SystemModuleTest, RandomChance) {
  struct Case {
    int32_t percent;
    uint32_t random;
    int32_t expected;
  };
  // The comparison is strict at both ends: 0 percent fails even for a random value of 0, and 100
  // percent still fails for the largest 32-bit value.
  const Case cases[] = {
      {0, 0, 0},     {100, 0, 1},         {100, 4294967294u, 1}, {100, 4294967295u, 0},
      {50, 1000, 1}, {50, 3000000000u, 0}};
  for (const Case& c : cases) {
    stack().clear();
    host.random = c.random;
    Run("call 0 19 " + std::to_string(c.percent));
    EXPECT_EQ(TopInt(), c.expected) << c.percent << " " << c.random;
  }
}

TEST_F(SystemModuleTest, ServicesAndMessages) {
  host.existing_paths = {"%SAVE%/a.dat"};
  Run(R"(call 0 5 "%SAVE%/a.dat"
call 0 5 "nothing"
call 0 12
call 0 14
call 0 15
call 0 16 "careful"
call 0 17 2
pushs "keep"
call 0 18
pushs "v"
call 0 13
call 0 99)");
  // Two path results and the two pushed texts remain. The other calls, the unknown sub 99
  // included, leave the stack as it was.
  ASSERT_EQ(stack().size(), 4u);
  EXPECT_EQ(stack()[0].GetInt(), 1);
  EXPECT_EQ(stack()[1].GetInt(), 0);
  EXPECT_EQ(stack()[2].ResolveText(), "keep") << "sub 18 does nothing";
  EXPECT_EQ(stack()[3].ResolveText(), "v");
  EXPECT_EQ(host.menu_draws, 1);
  EXPECT_TRUE(host.redraw);
  EXPECT_EQ(host.slept, 1u);
  EXPECT_EQ(host.speed_mode, 2);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].rfind("careful\nsys.sc(", 0), 0u);
  EXPECT_EQ(host.message_types[0], 0u);
}

TEST_F(SystemModuleTest, QuitAndRestartThrowTheControlEvents) {
  EXPECT_THROW(Run("call 0 6"), script::ExceptionEvent);
  // EXPECT_THROW checks the type alone, so the event's value is caught and compared here.
  // ADD_FAILURE covers a run that returns normally.
  try {
    Run("call 0 7 \"title.sc\"");
    ADD_FAILURE();
  } catch (script::ExceptionEvent e) {
    EXPECT_EQ(e, script::kEventRestart);
  }
  EXPECT_EQ(host.startup_name, "title.sc");
}

TEST_F(SystemModuleTest, TimeWaitIsARunObjectThatEndsOnTheClock) {
  host.now = 1000;
  Run("call 0 9 500");
  ASSERT_EQ(host.run_objects.size(), 1u);
  CRunObject* wait = host.run_objects[0];
  EXPECT_FALSE(wait->IsPersistent());
  EXPECT_TRUE(wait->Start());
  // Update returns true while the wait goes on. At 1499 ms, 499 of the 500 have passed; at 1500
  // the full span ends it.
  host.now = 1499;
  EXPECT_TRUE(wait->Update());
  host.now = 1500;
  EXPECT_FALSE(wait->Update());

  CTimeWait zero(host, 0);
  zero.Start();
  EXPECT_FALSE(zero.Update()) << "a 0 ms wait ends on its first update";

  // Pushed just before the clock wraps, it still lasts its full duration.
  host.now = 0xFFFFFF00u;
  CTimeWait wrap(host, 1000);
  wrap.Start();
  // From 0xFFFFFF00 to 0x10 is 256 + 16 = 272 ms, short of 1000. The sum below wraps to 0x2E8,
  // exactly 1000 ms after the start.
  host.now = 0x10;
  EXPECT_TRUE(wrap.Update());
  host.now = 0xFFFFFF00u + 1000u;
  EXPECT_FALSE(wrap.Update());
}

TEST_F(SystemModuleTest, StandInsKeepTheStackBalanced) {
  // Every listed module but the system module has a module or a stand-in; a call
  // with an unknown sub-function number pops only that number.
  for (uint32_t n = 1; n <= script::kMaxModuleNumber; ++n) {
    if (!script::IsListedModuleNumber(n) || n == script::kBareModuleNumber) continue;
    stack().clear();
    // The marker 123 shows errors both ways: a call that popped too much would take it, and one
    // that pushed a result would bury it.
    Run("push 123\ncall " + std::to_string(n) + " 30000");
    ASSERT_EQ(stack().size(), 1u) << n;
    EXPECT_EQ(TopInt(), 123) << n;
  }
}

}  // namespace
