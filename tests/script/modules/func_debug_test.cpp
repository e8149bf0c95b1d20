// Modules 200 (debug) and 50 (web): they take their arguments and nothing else.
#include "script/modules/func_debug.h"

#include <gtest/gtest.h>

#include "script/modules/func_web.h"
#include "script/modules/register_modules.h"
#include "tests/script/vm_fixture.h"

namespace {

class DebugModule : public script::testing::VmFixture {
 protected:
  DebugModule() { script::RegisterScriptModules(modules); }
  // Runs `call` above ten marker values 1..10; answers how many it took.
  int Taken(const std::string& call) {
    stack().clear();
    host.messages.clear();
    std::string body;
    for (int i = 1; i <= 10; ++i) body += "push " + std::to_string(i) + "\n";
    RunSource("dbg.sc", body + call + "\nend");
    return 10 - static_cast<int>(stack().size());
  }
};

TEST_F(DebugModule, EachSubFunctionTakesItsArguments) {
  const struct {
    const char* call;
    int written;  // arguments written in the call
    int taken;    // values taken after the sub-function number
  } cases[] = {
      {"call 200 0 1 \"t\" 2", 3, 3},
      {"call 200 1 1 2 3", 3, 3},
      {"call 200 2 1", 1, 1},
      {"call 200 3 1 2", 2, 2},
      {"call 200 4 1 \"t\"", 2, 2},
      {"call 200 5 1", 1, 1},
      {"call 200 6 1", 1, 1},
      {"call 200 100 \"t\" 1 2 2 \"a\" 1 \"b\" 2", 8, 8},  // n = 2: eight values
      {"call 200 101 \"t\" 1 1 \"a\" 1", 5, 5},
      {"call 200 100 \"t\" 1 2 0", 4, 4},  // no pairs
      {"call 200 101 \"t\" 1 -3", 3, 3},   // a negative count takes no pairs
      {"call 200 100 \"t\" 1 2 1", 4, 6},  // the pair comes off the markers
      {"call 200 7 1", 1, 0},
      {"call 200 99 1", 1, 0},
      {"call 200 102 1", 1, 0},
      {"call 50 1 \"https://example.com\"", 1, 1},
      {"call 50 0 1", 1, 0},
      {"call 50 2 1", 1, 0},
  };
  for (const auto& c : cases) {
    // What the call took beyond its own arguments came off the markers.
    const int taken = Taken(c.call) + c.written;
    EXPECT_EQ(taken, c.taken) << c.call;
    EXPECT_TRUE(host.messages.empty()) << c.call;
  }
}

TEST_F(DebugModule, HugeCountsTakeWhatIsThereAndSayItOnce) {
  EXPECT_EQ(Taken("call 200 100 \"t\" 1 2 2147483647"), 10);
  ASSERT_EQ(host.messages.size(), 1u) << "one box, not one per missing value";
  EXPECT_EQ(host.messages[0].rfind("Stack does not exist.", 0), 0u);
  EXPECT_EQ(Taken("call 200 101 \"t\" 1 6"), 10);
  EXPECT_EQ(host.messages.size(), 1u);
}

}  // namespace
