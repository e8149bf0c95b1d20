// Module 20: the skip queries, gated by the skip-enable bit, with the IME case.
#include "script/modules/func_key.h"

#include <gtest/gtest.h>

#include "tests/script/modules/window_rig.h"

namespace {

using platform::WindowEvent;

class KeyModule : public script::testing::WindowRig {
 protected:
  // The four answers stay on the stack in call order, so element i belongs to sub i. A sub that
  // pushed nothing would shorten the vector and fail the comparison.
  std::vector<int32_t> Queries() {
    stack().clear();
    Run("call 20 0\ncall 20 1\ncall 20 2\ncall 20 3");
    std::vector<int32_t> out;
    for (const CScriptValue& v : stack()) out.push_back(v.GetInt());
    stack().clear();
    return out;
  }
};

// Sub 0 answers 1 when the script byte, the game-mode byte or a held Ctrl asks for a skip; subs 1,
// 2 and 3 report these one by one. While the IME composes, sub 3 ignores Ctrl but sub 0 still
// counts it.
TEST_F(KeyModule, SkipQueriesFollowTheEnableBitTheBytesCtrlAndTheIme) {
  CreateWindow();
  const struct {
    const char* what;
    bool enabled, script_skip, game_skip;
    uint8_t ctrl;  // 0: none held
    bool composing;
    std::vector<int32_t> answers;  // subs 0, 1, 2, 3
  } cases[] = {
      {"all off", true, false, false, 0, false, {0, 0, 0, 0}},
      {"disabled, everything on", false, true, true, 0x1D, false, {0, 0, 0, 0}},
      {"script byte", true, true, false, 0, false, {1, 1, 0, 0}},
      {"game-mode byte", true, false, true, 0, false, {1, 0, 1, 0}},
      {"left Ctrl", true, false, false, 0x1D, false, {1, 0, 0, 1}},
      {"right Ctrl", true, false, false, 0x9D, false, {1, 0, 0, 1}},
      {"Ctrl while the IME composes", true, false, false, 0x1D, true, {1, 0, 0, 0}},
      {"composing, disabled", false, false, false, 0x1D, true, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // The two words differ only in 0x200, the enable bit; the low bits are set in both and must
    // not enable anything.
    host.variables.flag_word = c.enabled ? 0x207 : 0x007;
    input.SetSecondModeFlag(c.script_skip);
    input.SetSkipFlag(c.game_skip);
    input.SetCompositionFlag(c.composing);
    if (c.ctrl != 0) Key(WindowEvent::Kind::kKeyDown, c.ctrl);
    PumpAll();
    EXPECT_EQ(Queries(), c.answers) << c.what;
    // Released and pumped within the row, or the held key would leak into the next one.
    if (c.ctrl != 0) Key(WindowEvent::Kind::kKeyUp, c.ctrl);
    PumpAll();
  }
}

TEST_F(KeyModule, ScriptSkipByteAndTheIgnoredCall) {
  CreateWindow();
  host.variables.flag_word = 0x200;
  // The 7 lies below the arguments and shows later that no call popped too much.
  Run("push 7\ncall 20 4 2");
  EXPECT_TRUE(input.GetSecondModeFlag()) << "any non-zero flag sets the byte to 1";
  Run("call 20 1");
  EXPECT_EQ(TopInt(), 1);
  Run("call 20 4 0\ncall 20 5 99\ncall 20 1");
  EXPECT_FALSE(input.GetSecondModeFlag());
  // The three values are the 7, the 1 from the first query and the 0 from the second.
  ASSERT_EQ(stack().size(), 3u) << "sub 5 takes its value and pushes nothing";
  EXPECT_EQ(stack()[0].GetInt(), 7);
  EXPECT_EQ(stack()[2].GetInt(), 0);
}

}  // namespace
