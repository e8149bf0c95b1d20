// The IME hook: the three composition kinds, a disabled control, and the end of
// a composition that waits for the finishing key to come up.
#include "core/app/ime_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/input_devices.h"
#include "platform/headless/fake_window.h"
#include "platform/headless/manual_clock.h"
#include "platform/message_record.h"

namespace {

using namespace platform;
using platform::headless::FakeWindow;
using Kind = WindowEvent::Kind;

class ImeControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.create({"Game", 640, 480, ""}));
    input.Create(&window, &hooks);
    ime.Attach(&hooks);
    ime.SetCallback([this](const ImeEvent& e) {
      events.push_back(e);
      decide_at_event.push_back(input.IsButtonDown(CInputDevices::kDecide, false));
    });
  }
  void Inject(Kind kind, std::string text = {}, int32_t cursor = 0, int32_t clause = 0) {
    WindowEvent e = window_event(kind);
    e.text = std::move(text);
    e.cursor = cursor;
    e.length = clause;
    window.inject(std::move(e));
  }
  void Key(Kind kind, uint8_t code) {
    WindowEvent e = window_event(kind);
    e.dik = code;
    window.inject(e);
  }
  // One frame's pump: every waiting message through the hooks.
  void Pump() {
    MessageRecord r;
    while (window.poll_message(r)) hooks.Dispatch(nullptr, r.message, r.wparam, r.lparam);
  }

  platform::headless::ManualClock clock;
  FakeWindow window;
  CWinHookList hooks;
  CInputDevices input{&clock};
  CImeControl ime{&window, &input};
  std::vector<ImeEvent> events;
  std::vector<bool> decide_at_event;
};

TEST_F(ImeControlTest, CompositionStartsChangesAndEnds) {
  window.start_text_input();
  Inject(Kind::kTextEditing, "か", 1);
  Inject(Kind::kTextEditing, "か😀", 2);
  Inject(Kind::kTextInput, "蚊");
  Pump();
  ASSERT_EQ(events.size(), 5u);
  const int kinds[] = {0, 1, 1, 1, 2};
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].kind, kinds[i]) << i;
  EXPECT_EQ(events[1].flags, GCS_COMPSTR | GCS_CURSORPOS);
  EXPECT_EQ(events[1].composition, u"か");
  EXPECT_EQ(events[2].composition, u"か😀");
  EXPECT_EQ(events[2].cursor, 3);  // two code points are three UTF-16 units
  EXPECT_EQ(events[3].flags, GCS_RESULTSTR);
  EXPECT_EQ(events[3].result, u"蚊");
  EXPECT_TRUE(events[3].composition.empty());
  EXPECT_EQ(events[4].result, u"蚊");
  EXPECT_FALSE(ime.IsComposing());
  EXPECT_FALSE(input.GetCompositionFlag());
  // The end closes the IME; the system's open-state notice opens it again.
  EXPECT_TRUE(window.text_input_active());
}

TEST_F(ImeControlTest, DisabledControlPassesEverything) {
  ime.Enable(false);
  for (uint32_t message :
       {WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_IME_NOTIFY}) {
    EXPECT_EQ(ime.OnMessage(nullptr, message, IMN_SETOPENSTATUS, GCS_COMPSTR), 0) << message;
  }
  Inject(Kind::kTextInput, "a");
  Pump();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(input.GetCompositionFlag());
}

TEST_F(ImeControlTest, OpenRequestsOpenAClosedIme) {
  ASSERT_FALSE(window.text_input_active());
  EXPECT_EQ(ime.OnMessage(nullptr, WM_IME_NOTIFY, 0, 0), 0);
  EXPECT_FALSE(window.text_input_active());
  EXPECT_EQ(ime.OnMessage(nullptr, CImeControl::kOpenRequest, 0, 0), 0);
  EXPECT_TRUE(window.text_input_active());
}

TEST_F(ImeControlTest, ReturnThatEndsACompositionIsNotADecidePress) {
  Inject(Kind::kTextEditing, "かな", 2);
  Pump();
  EXPECT_TRUE(input.GetCompositionFlag());
  EXPECT_FALSE(input.IsButtonDown(platform::dik::kLeft, false));
  Key(Kind::kKeyDown, dik::kReturn);
  Inject(Kind::kTextInput, "仮名");
  Pump();                        // frame 1: Return still held
  ASSERT_EQ(events.size(), 3u);  // started, changed, result; the end waits
  EXPECT_TRUE(ime.IsEndPending());
  EXPECT_FALSE(input.IsButtonDown(CInputDevices::kDecide, false));
  EXPECT_FALSE(input.IsButtonDown(dik::kReturn, false));
  Pump();  // frame 2: nothing new, still held
  EXPECT_EQ(events.size(), 3u);
  Key(Kind::kKeyUp, dik::kReturn);
  Pump();  // frame 3: released
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[3].kind, CImeControl::kEnded);
  EXPECT_EQ(events[3].result, u"仮名");
  EXPECT_FALSE(input.GetCompositionFlag());
  // The key press went to the IME, so the game never saw a decide.
  for (bool decide : decide_at_event) EXPECT_FALSE(decide);
  EXPECT_FALSE(input.IsButtonDown(CInputDevices::kDecide, false));
}

TEST_F(ImeControlTest, NewCompositionFinishesAWaitingEnd) {
  Key(Kind::kKeyDown, dik::kBack);
  Inject(Kind::kTextEditing, "あ", 1);
  Inject(Kind::kTextInput, "亜");
  Pump();
  ASSERT_TRUE(ime.IsEndPending());
  Inject(Kind::kTextEditing, "い", 1);
  Pump();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[3].kind, CImeControl::kEnded);
  EXPECT_EQ(events[3].result, u"亜");
  EXPECT_EQ(events[4].kind, CImeControl::kStarted);
  EXPECT_TRUE(ime.IsComposing());
}

TEST_F(ImeControlTest, ForcedEndsEndOnlyARunningComposition) {
  window.start_text_input();
  Inject(Kind::kTextInput, "a");
  Pump();
  ASSERT_EQ(events.size(), 3u);
  // The frame ends compositions before a menu: with none running, the last
  // result is not handed over again.
  hooks.Dispatch(nullptr, WM_IME_ENDCOMPOSITION, 0, 0);
  EXPECT_EQ(events.size(), 3u);
  // Mid-composition it ends the composition; the next one starts afresh.
  Inject(Kind::kTextEditing, "か", 1);
  Pump();
  hooks.Dispatch(nullptr, WM_IME_ENDCOMPOSITION, 0, 0);
  Pump();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[5].kind, CImeControl::kEnded);
  EXPECT_TRUE(events[5].result.empty());
  EXPECT_FALSE(input.GetCompositionFlag());
  Inject(Kind::kTextEditing, "き", 1);
  Pump();
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(events[6].kind, CImeControl::kStarted);
  EXPECT_EQ(events[7].composition, u"き");
}

TEST_F(ImeControlTest, DestroyedControlLeavesTheHookListAndTheFlag) {
  ime.Enable(false);
  {
    CImeControl field(&window, &input);
    field.Attach(&hooks);
    Inject(Kind::kTextEditing, "x", 1);
    Pump();
    EXPECT_TRUE(input.GetCompositionFlag());
  }
  EXPECT_FALSE(input.GetCompositionFlag());
  Inject(Kind::kTextInput, "y");
  Pump();  // the hook list no longer holds the destroyed control
}

TEST_F(ImeControlTest, TheSelectedClauseIsAttributeOne) {
  struct Row {
    const char* text;
    int32_t cursor, clause;
    std::vector<uint8_t> attributes;  // one per UTF-16 unit
  };
  const Row rows[] = {
      {"かな", 2, 0, {0, 0}},
      {"仮名です", 0, 2, {1, 1, 0, 0}},
      {"か😀な", 1, 1, {0, 1, 1, 0}},  // a pair is two units of the clause
      {"かな", 1, 99, {0, 1}},         // cut at the composition's end
      {"かな", 5, 2, {0, 0}},          // a caret past the end marks nothing
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    events.clear();
    Inject(Kind::kTextEditing, row.text, row.cursor, row.clause);
    Pump();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().attributes, row.attributes);
  }
  // A result carries no attributes.
  Inject(Kind::kTextInput, "仮名");
  Pump();
  EXPECT_TRUE(events.back().attributes.empty());
}

// Switching on and off, as an input field's IME is switched from scripts.
class ImeSwitchTest : public ImeControlTest {
 protected:
  void SetUp() override {
    ImeControlTest::SetUp();
    ime.Enable(false);
    field.SetCallback([this](const ImeEvent& e) { seen.push_back(e); });
    field.Enable(false);
    base_hooks = hooks.GetCount();
  }
  // SwitchOff's pump: one frame's pump, counted; false once `closing_after` ran.
  bool CountedPump() {
    ++pumps;
    Pump();
    return pumps != closing_after;
  }
  void SwitchOff() {
    field.SwitchOff([this] { return CountedPump(); }, [this] { ++pauses; });
  }

  CImeControl field{&window, &input};
  std::vector<ImeEvent> seen;
  size_t base_hooks = 0;
  int pumps = 0;
  int pauses = 0;
  int closing_after = -1;
};

TEST_F(ImeSwitchTest, OnJoinsOnceAndOpensTheIme) {
  field.SwitchOn(&hooks);
  field.SwitchOn(&hooks);
  EXPECT_TRUE(field.IsActive());
  EXPECT_EQ(hooks.GetCount(), base_hooks + 1);
  EXPECT_FALSE(window.text_input_active());
  Pump();  // the open request reaches the hook
  EXPECT_TRUE(window.text_input_active());
  Inject(Kind::kTextInput, "字");
  Pump();
  ASSERT_EQ(seen.size(), 3u);  // seen once: started, changed, ended
  EXPECT_EQ(seen[1].result, u"字");
  // Off without a composition pumps nothing, leaves the list and closes the IME.
  SwitchOff();
  EXPECT_EQ(pumps, 0);
  EXPECT_FALSE(field.IsActive());
  EXPECT_EQ(hooks.GetCount(), base_hooks);
  EXPECT_FALSE(window.text_input_active());
  Pump();
  EXPECT_FALSE(window.text_input_active());  // nothing opens it again
  Inject(Kind::kTextInput, "x");
  Pump();
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ImeSwitchTest, OffWithoutOnDoesNothing) {
  window.start_text_input();
  SwitchOff();
  EXPECT_EQ(pumps, 0);
  EXPECT_TRUE(window.text_input_active());
  EXPECT_EQ(hooks.GetCount(), base_hooks);
}

TEST_F(ImeSwitchTest, OffCancelsAComposition) {
  struct Row {
    const char* name;
    bool ignore_cancel;
    int closing_after;  // the pump reports the window closing after this many; -1 never
    int pumps, pauses;
  };
  const Row rows[] = {
      {"the cancel ends it at the first pump", false, -1, 1, 0},
      {"an IME that keeps composing: the end is forced at the bound", true, -1,
       CImeControl::kMaxOffPumps, CImeControl::kMaxOffPumps - 1},
      {"the window closes meanwhile: forced at once", true, 3, 3, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    window.ignore_cancel(row.ignore_cancel);
    closing_after = row.closing_after;
    pumps = pauses = 0;
    seen.clear();
    field.SwitchOn(&hooks);
    Pump();
    Inject(Kind::kTextEditing, "かな", 2, 2);
    Pump();
    ASSERT_TRUE(field.IsComposing());
    ASSERT_TRUE(input.GetCompositionFlag());
    SwitchOff();
    EXPECT_EQ(pumps, row.pumps);
    EXPECT_EQ(pauses, row.pauses);
    EXPECT_FALSE(field.IsComposing());
    EXPECT_FALSE(input.GetCompositionFlag());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().kind, CImeControl::kEnded);
    EXPECT_TRUE(seen.back().result.empty());  // cancelled, nothing committed
    EXPECT_EQ(hooks.GetCount(), base_hooks);
    EXPECT_FALSE(window.text_input_active());
    EXPECT_FALSE(field.IsActive());
    window.ime().clear();
    Pump();
  }
}

}  // namespace
