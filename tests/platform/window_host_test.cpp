// The window host's event translation, driven through the headless fake window:
// the same translation the SDL backend uses.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/fake_window.h"
#include "platform/input_state.h"
#include "platform/message_record.h"

namespace {

using namespace platform;
using platform::headless::FakeWindow;
using Kind = WindowEvent::Kind;

WindowEvent key(Kind kind, uint8_t code, bool repeat = false) {
  WindowEvent e = window_event(kind);
  e.dik = code;
  e.repeat = repeat;
  return e;
}

WindowEvent at(Kind kind, int32_t x, int32_t y, MouseButton button = MouseButton::kLeft) {
  WindowEvent e = window_event(kind);
  e.x = x;
  e.y = y;
  e.button = button;
  return e;
}

// The callers give the cursor in characters, not bytes: 2 stands after two kana, which take six
// bytes in UTF-8.
WindowEvent text(Kind kind, std::string t, int32_t cursor = 0) {
  WindowEvent e = window_event(kind);
  e.text = std::move(t);
  e.cursor = cursor;
  return e;
}

// Key, pointer and composition state move on with each message polled, so after a drain only the
// final state can be seen. Tests that check the state in between poll one message at a time.
std::vector<MessageRecord> drain(FakeWindow& window) {
  std::vector<MessageRecord> out;
  MessageRecord r;
  while (window.poll_message(r)) out.push_back(r);
  return out;
}

// The mapping is not one to one: both Enter keys give VK_RETURN, and codes without a key give 0.
TEST(DirectInputToVirtualKey, UsLayout) {
  struct Case {
    uint8_t code;
    uint32_t vk;
  } cases[] = {{dik::kReturn, VK_RETURN},
               {dik::kNumpadEnter, VK_RETURN},
               {dik::kEscape, VK_ESCAPE},
               {dik::kA, 'A'},
               {dik::kZ, 'Z'},
               {dik::kL, 'L'},
               {dik::kP, 'P'},
               {dik::k1, '1'},
               {dik::k0, '0'},
               {dik::kF1, VK_F1},
               {dik::kF10, VK_F10},
               {dik::kF12, VK_F12},
               {dik::kDelete, VK_DELETE},
               {dik::kUp, VK_UP},
               {dik::kLMenu, VK_MENU},
               {dik::kNumpad0, VK_NUMPAD0},
               {0x00, 0},
               {0xFF, 0}};
  // The code is cast to int because a uint8_t would be printed as a character.
  for (const Case& c : cases) EXPECT_EQ(dik_to_vk(c.code), c.vk) << int(c.code);
}

TEST(WindowHostTranslation, KeysBecomeKeyMessagesAndKeyState) {
  FakeWindow window;
  // All four events are queued before the first poll, so the release is already waiting when the
  // key is still expected to be down.
  window.inject(key(Kind::kKeyDown, dik::kReturn));
  window.inject(key(Kind::kKeyDown, dik::kReturn, true));
  window.inject(key(Kind::kKeyUp, dik::kReturn));
  window.inject(key(Kind::kKeyDown, dik::kUp));
  MessageRecord r;
  ASSERT_TRUE(window.poll_message(r));
  // The key table changes with the message that reports it, not before.
  EXPECT_TRUE(window.input().is_key_down(dik::kReturn));
  EXPECT_EQ(r.message, WM_KEYDOWN);
  EXPECT_EQ(r.wparam, VK_RETURN);
  // Bits 16 to 23 of a key message's lparam carry the scan code, here the DirectInput code that
  // was injected.
  EXPECT_EQ((r.lparam >> 16) & 0xFF, dik::kReturn);
  EXPECT_EQ(r.lparam & kKeyWasDown, 0);
  ASSERT_TRUE(window.poll_message(r));
  EXPECT_NE(r.lparam & kKeyWasDown, 0);  // auto-repeat
  ASSERT_TRUE(window.poll_message(r));
  EXPECT_EQ(r.message, WM_KEYUP);
  EXPECT_FALSE(window.input().is_key_down(dik::kReturn));
  ASSERT_TRUE(window.poll_message(r));
  EXPECT_EQ(r.wparam, VK_UP);
  // Bit 24 tells the arrow keys from the numpad keys that share their scan codes.
  EXPECT_NE(r.lparam & (intptr_t{1} << 24), 0);  // extended key
  EXPECT_FALSE(window.poll_message(r));
}

TEST(WindowHostTranslation, AltCombinationsAndF10AreSystemKeys) {
  FakeWindow window;
  window.inject(key(Kind::kKeyDown, dik::kLMenu));
  // The codes of F1 to F10 are consecutive, so F1 plus 3 is F4.
  window.inject(key(Kind::kKeyDown, dik::kF1 + 3));  // F4
  window.inject(key(Kind::kKeyUp, dik::kF1 + 3));
  window.inject(key(Kind::kKeyUp, dik::kLMenu));
  // Alt is up again by now. F10 is a system key by itself, so its message has the system kind but
  // no Alt bit, and the A after it is an ordinary key.
  window.inject(key(Kind::kKeyDown, dik::kF10));
  window.inject(key(Kind::kKeyDown, dik::kA));
  const std::vector<MessageRecord> m = drain(window);
  ASSERT_EQ(m.size(), 6u);
  const uint32_t expected[] = {WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP,
                               WM_SYSKEYUP,   WM_SYSKEYDOWN, WM_KEYDOWN};
  for (size_t i = 0; i < m.size(); ++i) EXPECT_EQ(m[i].message, expected[i]) << i;
  EXPECT_EQ(m[1].wparam, VK_F4);
  EXPECT_NE(m[1].lparam & kKeyAltDown, 0);
  EXPECT_NE(m[3].lparam & kKeyAltDown, 0);  // releasing Alt itself still reports it held
  EXPECT_EQ(m[4].lparam & kKeyAltDown, 0);
}

TEST(WindowHostTranslation, MouseWheelAndTouch) {
  FakeWindow window;
  window.inject(at(Kind::kMouseMove, 100, 200));
  window.inject(at(Kind::kMouseDown, 101, 201, MouseButton::kRight));
  window.inject(at(Kind::kMouseUp, 102, 202, MouseButton::kRight));
  WindowEvent wheel = window_event(Kind::kMouseWheel);
  wheel.wheel = -2;
  window.inject(wheel);
  wheel.wheel = 1000;  // clamped to the 16-bit word, not wrapped
  window.inject(wheel);
  window.inject(at(Kind::kTouchDown, 10, 20));
  window.inject(at(Kind::kTouchMove, 30, 40));
  window.inject(at(Kind::kTouchUp, 31, 41));
  const std::vector<MessageRecord> m = drain(window);
  ASSERT_EQ(m.size(), 8u);
  EXPECT_EQ(m[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(point_x(m[0].lparam), 100);
  EXPECT_EQ(point_y(m[0].lparam), 200);
  EXPECT_EQ(m[1].message, WM_RBUTTONDOWN);
  // The button bits give the state after the event: a press includes its own button, and a release
  // no longer does.
  EXPECT_EQ(m[1].wparam & MK_RBUTTON, MK_RBUTTON);
  EXPECT_EQ(m[2].message, WM_RBUTTONUP);
  EXPECT_EQ(m[2].wparam & MK_RBUTTON, 0u);
  // This is the place of the last mouse event. The touches that followed, ending at (31, 41), did
  // not move the pointer.
  EXPECT_EQ(window.input().pointer(), (Point{102, 202}));
  EXPECT_EQ(m[3].message, WM_MOUSEWHEEL);
  // One notch is 120 units, so -2 notches give -240.
  EXPECT_EQ(wheel_delta(m[3].wparam), -240);
  // 1000 notches would be 120000 units. Cut to 16 bits that would read as -11072, a turn the other
  // way, so the value stops at 32767.
  EXPECT_EQ(wheel_delta(m[4].wparam), 32767);
  EXPECT_EQ(m[5].message, WM_TOUCH);
  EXPECT_EQ(m[5].wparam, TOUCHEVENTF_DOWN);
  // Touch positions travel in hundredths of a pixel: x 10 arrives as 1000, and y 41 as 4100 below.
  EXPECT_EQ(touch_x100(m[5].lparam), 1000);
  EXPECT_EQ(touch_y100(m[5].lparam), 2000);
  EXPECT_EQ(m[6].wparam, TOUCHEVENTF_MOVE);
  EXPECT_EQ(m[7].wparam, TOUCHEVENTF_UP);
  EXPECT_EQ(touch_y100(m[7].lparam), 4100);
}

TEST(WindowHostTranslation, CompositionsAndTypedText) {
  FakeWindow window;
  window.inject(text(Kind::kTextEditing, "か", 1));
  window.inject(text(Kind::kTextEditing, "かな", 2));
  window.inject(text(Kind::kTextInput, "仮名"));
  window.inject(text(Kind::kTextInput, "a"));
  window.inject(text(Kind::kTextEditing, "x", 1));
  window.inject(text(Kind::kTextEditing, ""));  // cancelled
  window.inject(text(Kind::kTextEditing, ""));  // nothing to cancel
  // The seven events give twelve messages. The first edit opens the composition and later ones
  // only update it; a result closes it. Emptying the text sends one last empty update and then the
  // end, and a second empty edit sends nothing. The two text columns are compared only on
  // WM_IME_COMPOSITION rows.
  struct Step {
    uint32_t message;
    intptr_t lparam;
    const char* composition;
    const char* result;
  } steps[] = {
      {WM_IME_STARTCOMPOSITION, 0, "", ""},
      {WM_IME_COMPOSITION, GCS_COMPSTR | GCS_CURSORPOS, "か", ""},
      {WM_IME_COMPOSITION, GCS_COMPSTR | GCS_CURSORPOS, "かな", ""},
      {WM_IME_COMPOSITION, GCS_RESULTSTR, "", "仮名"},
      {WM_IME_ENDCOMPOSITION, 0, "", "仮名"},
      // Typed text without a composition arrives as a whole one.
      {WM_IME_STARTCOMPOSITION, 0, "", "a"},
      {WM_IME_COMPOSITION, GCS_RESULTSTR, "", "a"},
      {WM_IME_ENDCOMPOSITION, 0, "", "a"},
      {WM_IME_STARTCOMPOSITION, 0, "", ""},
      {WM_IME_COMPOSITION, GCS_COMPSTR | GCS_CURSORPOS, "x", ""},
      {WM_IME_COMPOSITION, GCS_COMPSTR | GCS_CURSORPOS, "", ""},
      {WM_IME_ENDCOMPOSITION, 0, "", ""},
  };
  MessageRecord r;
  for (const Step& s : steps) {
    ASSERT_TRUE(window.poll_message(r));
    EXPECT_EQ(r.message, s.message);
    EXPECT_EQ(r.lparam, s.lparam);
    // Each event's texts are in place while its own messages are handled.
    if (s.message == WM_IME_COMPOSITION) {
      EXPECT_EQ(window.ime().composition(), s.composition);
      EXPECT_EQ(window.ime().result(), s.result);
    }
  }
  // Nothing is left in the queue, which shows that the last empty edit added no second end
  // message.
  EXPECT_FALSE(window.poll_message(r));
  EXPECT_FALSE(window.ime().composing());
}

TEST(WindowHostTranslation, WindowOperationsReportWhatTheSystemWould) {
  FakeWindow window;
  ASSERT_TRUE(window.create({"Game", 640, 480, ""}));
  window.show();
  window.minimize();
  window.minimize();  // already minimised: nothing more
  window.restore();
  window.inject(window_event(Kind::kCloseRequested));
  WindowEvent command = window_event(Kind::kCommand);
  command.command = 40009;
  window.inject(command);
  const std::vector<MessageRecord> m = drain(window);
  // Showing gives two messages, the first minimise one, the restore two, and the close request and
  // the command one each: seven. The second minimise would make it eight if it were reported.
  ASSERT_EQ(m.size(), 7u);
  EXPECT_EQ(m[0].message, WM_ACTIVATE);
  // Only the low word holds the activation state; the high word of WM_ACTIVATE tells whether the
  // window is minimised.
  EXPECT_EQ(lo_word(m[0].wparam), WA_ACTIVE);
  EXPECT_EQ(m[1].message, WM_PAINT);
  EXPECT_EQ(m[2].message, WM_SIZE);
  EXPECT_EQ(m[2].wparam, SIZE_MINIMIZED);
  // Bringing the minimised window back is the restore command, then its size.
  EXPECT_EQ(m[3].message, WM_SYSCOMMAND);
  EXPECT_EQ(m[3].wparam, SC_RESTORE);
  EXPECT_EQ(m[4].message, WM_SIZE);
  EXPECT_EQ(m[4].wparam, SIZE_RESTORED);
  // The size message carries the client width the window was created with, so minimising has not
  // lost it.
  EXPECT_EQ(point_x(m[4].lparam), 640);
  EXPECT_EQ(m[5].message, WM_SYSCOMMAND);
  // A close request arrives as a system command, and the window does not close by itself.
  EXPECT_EQ(m[5].wparam, SC_CLOSE);
  EXPECT_EQ(m[6].message, WM_COMMAND);
  EXPECT_EQ(lo_word(m[6].wparam), 40009u);
}

TEST(WindowHostTranslation, OnlyARestoreFromMinimisedIsTheRestoreCommand) {
  FakeWindow window;
  ASSERT_TRUE(window.create({"Game", 640, 480, ""}));
  // Drops whatever creating the window queued, so that the first case sees only its own messages.
  drain(window);
  struct Case {
    const char* name;
    std::vector<Kind> events;
    std::vector<uint32_t> size_or_command;  // SC_RESTORE for the command, else the WM_SIZE kind
  };
  const Case cases[] = {
      {"restore from minimised",
       {Kind::kMinimized, Kind::kRestored},
       {SIZE_MINIMIZED, SC_RESTORE, SIZE_RESTORED}},
      {"restore of a window that was not minimised", {Kind::kRestored}, {SIZE_RESTORED}},
      {"one command per minimise",
       {Kind::kMinimized, Kind::kRestored, Kind::kRestored},
       {SIZE_MINIMIZED, SC_RESTORE, SIZE_RESTORED, SIZE_RESTORED}},
      {"maximised from minimised, then restored",
       {Kind::kMinimized, Kind::kMaximized, Kind::kRestored},
       {SIZE_MINIMIZED, SIZE_MAXIMIZED, SIZE_RESTORED}},
  };
  // All cases share one window, so each starts in the state the last one left. Every list ends
  // with a restore, which is why the second case begins with a window that is not minimised. In
  // the last case maximising already ends the minimised state, so the restore after it sends no
  // command.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Kind k : c.events) window.inject(window_event(k, 640, 480));
    std::vector<uint32_t> seen;
    for (const MessageRecord& r : drain(window)) {
      ASSERT_TRUE(r.message == WM_SIZE || (r.message == WM_SYSCOMMAND && r.wparam == SC_RESTORE));
      // Both kinds of message fit in one list because SC_RESTORE is far above the small SIZE_
      // values and cannot be taken for one.
      seen.push_back(static_cast<uint32_t>(r.wparam));
    }
    EXPECT_EQ(seen, c.size_or_command);
  }
}

TEST(FakeWindow, FullScreenCoversTheMonitorAndComesBack) {
  FakeWindow window;
  window.set_monitors({Monitor{Rect{0, 0, 1920, 1080}, 32}});
  ASSERT_TRUE(window.create({"Game", 1280, 720, ""}));
  // The rectangle is given by its edges: 1600 - 320 = 1280 and 900 - 180 = 720, centred on the
  // monitor. It differs from a window at the origin, so coming back has to restore the position as
  // well as the size.
  window.set_client_rect(Rect{320, 180, 1600, 900});
  ASSERT_TRUE(window.set_fullscreen(true));
  EXPECT_EQ(window.client_size(), (Size{1920, 1080}));
  window.maximize();  // no-op in full screen
  EXPECT_FALSE(window.is_maximized());
  ASSERT_TRUE(window.set_fullscreen(false));
  EXPECT_EQ(window.client_rect(), (Rect{320, 180, 1600, 900}));
  // From here the fake refuses to switch; a refused switch must leave the window in windowed
  // state.
  window.fail_fullscreen(true);
  EXPECT_FALSE(window.set_fullscreen(true));
  EXPECT_FALSE(window.is_fullscreen());
}

// Answers are queued ahead and used up one per question. The 7 lies outside the two options and
// gives -1, and so does the third question, which finds the queue empty.
TEST(FakeWindow, ChoicesAnswerInOrderThenClose) {
  FakeWindow window;
  window.push_choice(1);
  window.push_choice(7);  // out of range: closed
  EXPECT_EQ(window.choose("c", "t", {"a", "b"}), 1);
  EXPECT_EQ(window.choose("c", "t", {"a", "b"}), -1);
  EXPECT_EQ(window.choose("c", "t", {"a", "b"}), -1);
  // The log keeps the order of the calls, so its front is the first question together with the
  // answer it got.
  EXPECT_EQ(window.log().front(), "choose c: t [a|b] -> 1");
}

}  // namespace
