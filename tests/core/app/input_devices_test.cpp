// The input devices: click states and their time windows, button exclusivity,
// touch gestures, the wheel, the key table and the engine's button codes.
#include "core/app/input_devices.h"

#include <gtest/gtest.h>

#include "platform/headless/fake_window.h"
#include "platform/headless/manual_clock.h"
#include "platform/message_record.h"

namespace {

using namespace platform;
using platform::headless::FakeWindow;
using platform::headless::ManualClock;

// Runs the devices without a pump: a test either dispatches messages straight into the hook list
// that the devices join in Create, or sets keys on the fake window's input. Time stands still
// unless a test moves the clock.
class InputDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.create({"Game", 1280, 720, ""}));
    input.Create(&window, &hooks);
    // The lambda reads the member at the moment of the query, so a test can change flag_word
    // between two queries without wiring the devices again.
    input.SetFlagWordSource([this] { return flag_word; });
  }
  void Send(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0) {
    hooks.Dispatch(nullptr, message, wparam, lparam);
  }
  // WM_TOUCH coordinates are in hundredths of a pixel, hence the factor 100: a touch at 5,5 is
  // sent as 500,500. Callers pass whole pixels.
  void Touch(uint32_t flags, int32_t x, int32_t y) {
    Send(WM_TOUCH, flags, make_touch_lparam(x * 100, y * 100));
  }
  // An injected event becomes messages in the fake window's queue. As no pump runs here, the loop
  // drains the queue into the hook list by hand, so the key has reached the devices when this
  // returns.
  void Key(uint8_t code, bool down) {
    WindowEvent e = window_event(down ? WindowEvent::Kind::kKeyDown : WindowEvent::Kind::kKeyUp);
    e.dik = code;
    window.inject(e);
    MessageRecord r;
    while (window.poll_message(r)) hooks.Dispatch(nullptr, r.message, r.wparam, r.lparam);
  }
  IMouse& mouse() { return *input.GetMouse(); }

  // The devices hold pointers to the clock, the window and the hook list. Members are destroyed in
  // reverse order, so input must stay declared after all three.
  ManualClock clock{1000};
  FakeWindow window;
  CWinHookList hooks;
  CInputDevices input{&clock};
  uint32_t flag_word = 0;
};

// The second argument of IsButtonDown chooses the question: false asks whether the button is held
// now, true asks for a finished click that is still fresh. Age counts from the release, so 999 ms
// still answers and 1000 ms does not.
TEST_F(InputDevicesTest, LatchedClickLastsUnderOneSecond) {
  Send(WM_LBUTTONDOWN);
  EXPECT_TRUE(input.IsButtonDown(CInputDevices::kDecide, false));
  EXPECT_FALSE(input.IsButtonDown(CInputDevices::kDecide, true));  // not released yet
  Send(WM_LBUTTONUP);
  EXPECT_FALSE(input.IsButtonDown(CInputDevices::kDecide, false));
  struct Case {
    uint32_t after_ms;
    bool latched;
  } cases[] = {{0, true}, {500, true}, {999, true}, {1000, false}};
  // Case times are set from this fixed point rather than added up, so a row's age does not depend
  // on the rows before it.
  const uint32_t released = clock.now_ms();
  for (const Case& c : cases) {
    clock.set(released + c.after_ms);
    EXPECT_EQ(input.IsButtonDown(CInputDevices::kDecide, true), c.latched) << c.after_ms;
    EXPECT_EQ(input.IsButtonDown(CInputDevices::kLeftButton, true), c.latched) << c.after_ms;
  }
  // The loop ended at 1000 ms, where the click has expired. Going back to 500 ms makes it fresh
  // again, so the false below must come from ResetButtons and not from age.
  clock.set(released + 500);
  mouse().ResetButtons();
  EXPECT_FALSE(input.IsButtonDown(CInputDevices::kDecide, true));
}

// The age has to be an unsigned 32-bit difference. 0x100 - 0xFFFFFF00 gives 0x200, which is 512 ms
// and inside the window; 0x400 - 0xFFFFFF00 gives 0x500, which is 1280 ms and outside it.
TEST_F(InputDevicesTest, TimeWindowsSurviveTheClockWrap) {
  clock.set(0xFFFFFF00u);
  Send(WM_RBUTTONDOWN);
  Send(WM_RBUTTONUP);
  clock.set(0x00000100u);  // 512 ms later, across the wrap
  EXPECT_TRUE(input.IsButtonDown(CInputDevices::kCancel, true));
  clock.set(0x00000400u);  // 1280 ms later
  EXPECT_FALSE(input.IsButtonDown(CInputDevices::kCancel, true));
}

TEST_F(InputDevicesTest, OneButtonAtATime) {
  Send(WM_LBUTTONDOWN);
  EXPECT_TRUE(window.mouse_captured());
  Send(WM_RBUTTONDOWN);  // ignored while the left one is held
  EXPECT_FALSE(mouse().IsRightDown());
  Send(WM_RBUTTONUP);  // and so is its release
  // This is the click state, not the held state. A release whose press was ignored must not count
  // as a click, or a right click during a left drag would act as cancel.
  EXPECT_FALSE(mouse().GetRightState());
  EXPECT_TRUE(mouse().IsLeftDown());
  Send(WM_LBUTTONUP);
  EXPECT_FALSE(window.mouse_captured());
  EXPECT_TRUE(mouse().GetLeftState());
  // A touch is ignored while a button is down, and a button while a touch is.
  Send(WM_MBUTTONDOWN);
  Touch(TOUCHEVENTF_DOWN, 5, 5);
  EXPECT_FALSE(mouse().IsTouchDown());
  Send(WM_MBUTTONUP);
  Touch(TOUCHEVENTF_DOWN, 5, 5);
  EXPECT_TRUE(mouse().IsTouchDown());
  // The touch from the line above is still down, so this press is dropped. The rule works in both
  // directions.
  Send(WM_LBUTTONDOWN);
  EXPECT_FALSE(mouse().IsLeftDown());
}

// The rows sit around the limits. Movement of 3 px keeps a tap and 11 px loses it; a flick works
// at 100 px but not at 99, and at 149 ms but not at 200. With equal distances, as in 120,120, the
// vertical direction wins.
TEST_F(InputDevicesTest, TouchGestures) {
  struct Case {
    const char* name;
    // Offset in pixels from the touch-down point 100,100; positive dy is downwards.
    int32_t dx, dy;
    // Milliseconds from touch-down to release.
    uint32_t duration;
    bool moved;
    int gesture;
  } cases[] = {
      {"tap", 3, 3, 200, false, IMouse::kGestureTap},
      {"long press", 0, 0, 1000, false, IMouse::kGestureNone},
      {"11 px is not a tap", 11, 0, 200, true, IMouse::kGestureNone},
      {"quick flick right", 150, 0, 120, true, IMouse::kGestureFlickRight},
      {"slow flick", 150, 0, 200, true, IMouse::kGestureNone},
      {"flick left", -120, 30, 100, true, IMouse::kGestureFlickLeft},
      {"flick up", 10, -100, 100, true, IMouse::kGestureFlickUp},
      {"flick down", 0, 140, 149, true, IMouse::kGestureFlickDown},
      {"diagonal is vertical", 120, 120, 100, true, IMouse::kGestureFlickDown},
      {"too short", 99, 0, 100, true, IMouse::kGestureNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Touch(TOUCHEVENTF_DOWN, 100, 100);
    clock.advance(c.duration / 2);
    Touch(TOUCHEVENTF_MOVE, 100 + c.dx, 100 + c.dy);
    // The remainder is used instead of a second half so that odd durations add up: 149 is 74
    // before the move and 75 after it. Two halves would give 148.
    clock.advance(c.duration - c.duration / 2);
    Touch(TOUCHEVENTF_UP, 100 + c.dx, 100 + c.dy);
    EXPECT_EQ(mouse().IsTouchMoved(), c.moved);
    EXPECT_EQ(mouse().GetTouchGesture(), c.gesture);
    EXPECT_TRUE(input.IsButtonDown(CInputDevices::kTouch, true));  // just released
    EXPECT_EQ(input.IsButtonDown(CInputDevices::kTouchMoved, false), c.moved);
    // The clock moves on by just 100 to 1000 ms a case, so what one touch left behind could still
    // be read in the next one without these resets.
    mouse().ClearPosition();
    mouse().ResetButtons();
  }
  // A new touch that moves ends the click of the last one.
  Touch(TOUCHEVENTF_DOWN, 100, 100);
  Touch(TOUCHEVENTF_UP, 100, 100);
  Touch(TOUCHEVENTF_DOWN, 100, 100);
  EXPECT_TRUE(input.IsButtonDown(CInputDevices::kTouch, true));
  // 11 px from the start, just as in the table, so this touch is no longer a tap. The old click
  // ends here, while the held state asked for below goes on.
  Touch(TOUCHEVENTF_MOVE, 100, 111);
  EXPECT_FALSE(input.IsButtonDown(CInputDevices::kTouch, true));
  EXPECT_TRUE(input.IsButtonDown(CInputDevices::kTouch, false));
  Touch(TOUCHEVENTF_UP, 100, 111);
  // The hidden cursor makes the last touch point the pointer position.
  Touch(TOUCHEVENTF_DOWN, 40, 50);
  mouse().ShowCursor(false);
  EXPECT_EQ(mouse().GetPointerPosition(), (Point{40, 50}));
  // With the position cleared there is no last touch to fall back on, and -1,-1 stands for no
  // position.
  mouse().ClearPosition();
  EXPECT_EQ(mouse().GetPointerPosition(), (Point{-1, -1}));
}

// The sign of the wheel delta counts and its size does not: -360, three notches in one message, is
// one step down. A delta of 0 counts as a step up, which takes the last count from -1 to 0.
TEST_F(InputDevicesTest, WheelStepsOncePerMessage) {
  Send(WM_MOUSEWHEEL, make_wparam(0, static_cast<uint32_t>(-360)));
  Send(WM_MOUSEWHEEL, make_wparam(0, static_cast<uint32_t>(-120)));
  EXPECT_EQ(mouse().GetWheelCount(), -2);
  Send(WM_MOUSEWHEEL, make_wparam(0, 120));
  EXPECT_EQ(mouse().GetWheelCount(), -1);
  Send(WM_MOUSEWHEEL, make_wparam(0, 0));
  EXPECT_EQ(mouse().GetWheelCount(), 0);
}

// With Return pressed at 0 s and A at 9 s, the query at 18 s is 9 s after the last key-down and
// still answers. At 19 s it is exactly 10 s and the answer ends.
TEST_F(InputDevicesTest, KeyTableAnswersForTenSecondsAfterTheLastKeyDown) {
  Key(dik::kReturn, true);
  Key(dik::kReturn, false);
  EXPECT_TRUE(input.IsButtonDown(CInputDevices::kDecide, false));  // the key table remembers Return
  clock.advance(9000);
  Key(dik::kA, true);  // any key-down extends the window for every recorded key
  clock.advance(9000);
  EXPECT_TRUE(input.IsButtonDown(CInputDevices::kDecide, false));
  clock.advance(1000);
  EXPECT_FALSE(input.IsButtonDown(CInputDevices::kDecide, false));
  Key(dik::kA, false);
  // A new key-down opens the time window again after it has run out.
  Key(dik::kZ, true);
  EXPECT_TRUE(input.IsButtonDown(CInputDevices::kDecide, false));
  // ClearKeys ends the answer at once, although the clock has not moved since the last key-down.
  input.GetKeyboard()->ClearKeys();
  EXPECT_FALSE(input.IsButtonDown(CInputDevices::kDecide, false));
}

// Keys are set directly on the window's input and no key message is sent, so these rows test the
// held state and not the table of remembered keys. Composition blocks Return, the up arrow, decide
// and cancel, but lets letters and fast-forward through.
TEST_F(InputDevicesTest, ButtonCodeTable) {
  struct Case {
    const char* name;
    uint8_t key;  // held DirectInput key, 0 for none
    // The flag word for the row. Bit 0x200 is the ctrl mode of the row names: the same held skip
    // flag gives false with 0 and true with 0x200.
    uint32_t flags;
    bool composing, skip, second;
    uint32_t code;
    bool expected;
  } cases[] = {
      {"key code", dik::kA, 0, false, false, false, dik::kA, true},
      {"key up", 0, 0, false, false, false, dik::kA, false},
      {"enter blocked while composing", dik::kReturn, 0, true, false, false, dik::kReturn, false},
      {"up arrow blocked", dik::kUp, 0, true, false, false, dik::kUp, false},
      {"letters pass while composing", dik::kA, 0, true, false, false, dik::kA, true},
      {"decide by numpad enter", dik::kNumpadEnter, 0, false, false, false, CInputDevices::kDecide,
       true},
      {"decide blocked", dik::kReturn, 0, true, false, false, CInputDevices::kDecide, false},
      {"cancel by delete", dik::kDelete, 0, false, false, false, CInputDevices::kCancel, true},
      {"cancel blocked", dik::kEscape, 0, true, false, false, CInputDevices::kCancel, false},
      {"shift", dik::kRShift, 0, false, false, false, CInputDevices::kShift, true},
      {"control needs ctrl mode", dik::kLControl, 0, false, false, false, CInputDevices::kControl,
       false},
      {"control in ctrl mode", dik::kRControl, 0x200, false, false, false, CInputDevices::kControl,
       true},
      {"skip outside ctrl mode", 0, 0, false, true, false, CInputDevices::kSkip, false},
      {"skip", 0, 0x200, false, true, false, CInputDevices::kSkip, true},
      {"second mode", 0, 0x200, false, false, true, CInputDevices::kSecondMode, true},
      {"fast-forward while composing", dik::kLControl, 0x200, true, false, false,
       CInputDevices::kFastForward, true},
      {"fast-forward by skip", 0, 0x200, false, true, false, CInputDevices::kFastForward, true},
      {"fast-forward off", 0, 0x200, false, false, false, CInputDevices::kFastForward, false},
      {"unknown code", dik::kA, 0x200, false, true, true, 0x300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A key set by one row stays held until it is released, so without this a Return from an
    // earlier row would answer a later decide query.
    window.input().release_all_keys();
    if (c.key) window.input().set_key(c.key, true);
    flag_word = c.flags;
    input.SetCompositionFlag(c.composing);
    input.SetSkipFlag(c.skip);
    input.SetSecondModeFlag(c.second);
    EXPECT_EQ(input.IsButtonDown(c.code, false), c.expected);
  }
}

// CheckAltRelease gives the keyboard up because left Alt is held. A stays down in the window's
// input throughout, so the first result shows that the device reports up by itself, and Acquire
// brings the real state back without a new key press.
TEST_F(InputDevicesTest, ReleasedKeyboardReadsUpUntilAcquired) {
  window.input().set_key(dik::kLMenu, true);
  window.input().set_key(dik::kA, true);
  input.GetKeyboard()->CheckAltRelease();  // Alt held as the window loses the keyboard
  EXPECT_FALSE(input.IsButtonDown(dik::kA, false));
  input.GetKeyboard()->Acquire();
  EXPECT_TRUE(input.IsButtonDown(dik::kA, false));
}

TEST_F(InputDevicesTest, SetCursorShowsSizingCursorsOnTheFrame) {
  struct Case {
    uint32_t hit;
    CursorShape shape;
  } cases[] = {{HTCLIENT, CursorShape::kArrow},        {HTLEFT, CursorShape::kSizeWE},
               {HTBOTTOM, CursorShape::kSizeNS},       {HTTOPLEFT, CursorShape::kSizeNWSE},
               {HTBOTTOMLEFT, CursorShape::kSizeNESW}, {HTCAPTION, CursorShape::kArrow}};
  for (const Case& c : cases) {
    // WM_SETCURSOR carries the hit-test code in the low word of lparam and the mouse message in
    // the high word. The result 1 marks the message as handled, which keeps default processing
    // from setting another cursor.
    EXPECT_EQ(hooks.Dispatch(nullptr, WM_SETCURSOR, 0,
                             static_cast<intptr_t>(make_wparam(c.hit, WM_MOUSEMOVE))),
              1);
    EXPECT_EQ(window.cursor_shape(), c.shape) << c.hit;
  }
}

}  // namespace

namespace {

// Where the window system refuses to warp its pointer, the engine's own
// pointer (which every hit test reads) still moves; the system's is left.
TEST_F(InputDevicesTest, APointerWarpMovesTheEnginePointerAlsoWhenTheSystemRefuses) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "allowed");
    window.set_refuse_warps(refuse);
    // Starting away from the target in both passes makes the move visible; otherwise the second
    // pass would begin where the first one ended.
    window.input().set_pointer({3, 4});
    mouse().SetPosition({640, 360});
    EXPECT_EQ(mouse().GetPosition().x, 640);
    EXPECT_EQ(mouse().GetPosition().y, 360);
    EXPECT_EQ(window.log().back(), refuse ? "warp refused 640,360" : "warp 640,360");
  }
}

}  // namespace
