/*
 * Checks the scripted message box and the manual clock, neither of which needs a window or real
 * waiting. The box uses up its queued answers and then falls back to the first button of the
 * requested type, logging calls and telling an observer about them.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"

namespace {

using platform::headless::ScriptedMessageBox;
namespace mb = platform::mb;
namespace id = platform::id;

TEST(ScriptedMessageBox, AnswersInOrderThenFirstButton) {
  ScriptedMessageBox box({id::kNo, id::kCancel});
  EXPECT_EQ(box.show("a", "c", mb::kYesNo), id::kNo);
  EXPECT_EQ(box.show("b", "c", mb::kOkCancel), id::kCancel);
  struct Case {
    uint32_t type;
    int first;
  } cases[] = {{mb::kOk, id::kOk},           {mb::kOkCancel, id::kOk},
               {mb::kYesNoCancel, id::kYes}, {mb::kYesNo | mb::kIconQuestion, id::kYes},
               {mb::kRetryCancel, id::kRetry}, {mb::kAbortRetryIgnore, id::kAbort}};
  // The icon flag in one of the types must not affect which button comes first.
  for (const Case& c : cases) EXPECT_EQ(box.show("x", "c", c.type), c.first) << c.type;
  // Two scripted answers plus six from the table.
  ASSERT_EQ(box.log().size(), 8u);
  EXPECT_EQ(box.log()[0].text, "a");
  EXPECT_EQ(box.log()[0].answer, id::kNo);
}

TEST(ScriptedMessageBox, ObserverSeesEveryBox) {
  ScriptedMessageBox box;
  int seen = 0;
  box.set_observer([&](const platform::headless::MessageBoxRecord& r) {
    ++seen;
    EXPECT_EQ(r.caption, "Title");
  });
  box.show("one", "Title", mb::kOk);
  box.show("two", "Title", mb::kOk);
  EXPECT_EQ(seen, 2);
}

TEST(Clock, ElapsedIsWrapSafe) {
  // From 0xFFFFFFF0 it takes 16 steps to reach zero and 5 more to reach 5, so 21 ms have passed:
  // enough for 20, not for 22.
  EXPECT_TRUE(platform::elapsed_at_least(5, 0xFFFFFFF0u, 20));
  EXPECT_FALSE(platform::elapsed_at_least(5, 0xFFFFFFF0u, 22));
  platform::headless::ManualClock clock(0xFFFFFFFEu);
  uint32_t start = clock.now_ms();
  clock.advance(3);
  EXPECT_EQ(clock.now_ms(), 1u);
  EXPECT_TRUE(platform::elapsed_at_least(clock.now_ms(), start, 3));
  clock.sleep_ms(100);  // no-op by default
  EXPECT_EQ(clock.now_ms(), 1u);
}

}  // namespace
