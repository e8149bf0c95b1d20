#pragma once
// The mouse and the touch screen, learnt from the main window's messages:
// the buttons' down and released states with their release times, the wheel, the
// first touch point with its gesture, the cursor. Click states answer true for
// 999 ms after the release; every time comparison is the modular difference
// `now - then`, so a wrap of the 32-bit clock changes nothing.
//
// Borrowed: the window host and the clock outlive the mouse. Main thread only.
#include <cstdint>

#include "core/app/win_hook.h"
#include "platform/clock.h"
#include "platform/input_state.h"
#include "platform/window_host.h"

class IMouse {
 public:
  // Touch gestures.
  static constexpr int kGestureNone = 0;
  static constexpr int kGestureTap = 1;
  static constexpr int kGestureFlickUp = 2;
  static constexpr int kGestureFlickDown = 3;
  static constexpr int kGestureFlickLeft = 4;
  static constexpr int kGestureFlickRight = 5;

  virtual ~IMouse() = default;
  // The cursor position while the system cursor shows, else the last touch point.
  virtual platform::Point GetPointerPosition() const = 0;
  virtual platform::Point GetPosition() const = 0;
  virtual void SetPosition(platform::Point client) = 0;
  virtual void ResetButtons() = 0;
  virtual bool IsLeftDown() const = 0;
  virtual bool IsRightDown() const = 0;
  virtual bool IsMiddleDown() const = 0;
  virtual bool IsTouchDown() const = 0;
  virtual bool IsTouchMoved() const = 0;
  virtual int GetTouchGesture() const = 0;
  virtual bool GetLeftState() const = 0;
  virtual bool GetRightState() const = 0;
  virtual bool GetMiddleState() const = 0;
  virtual bool GetTouchState() const = 0;
  virtual int32_t GetWheelCount() const = 0;
  virtual void SetWheelCount(int32_t count) = 0;
  virtual bool IsCursorShown() const = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual int32_t GetCursorShape() const = 0;
  virtual void SetCursorShape(int32_t id) = 0;
  virtual void ClearPosition() = 0;
  virtual bool Create(platform::WindowHost* window) = 0;
  virtual void ClearTouch() = 0;
};

class CApiMouse final : public IMouse, public IWinHook {
 public:
  explicit CApiMouse(platform::Clock* clock) : m_clock(clock) {}

  // Answers 0 for every message but WM_SETCURSOR.
  int OnMessage(CWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

  platform::Point GetPointerPosition() const override;
  platform::Point GetPosition() const override;
  void SetPosition(platform::Point client) override;
  void ResetButtons() override;
  bool IsLeftDown() const override { return m_buttons[kLeft].down; }
  bool IsRightDown() const override { return m_buttons[kRight].down; }
  bool IsMiddleDown() const override { return m_buttons[kMiddle].down; }
  bool IsTouchDown() const override { return m_touch.down; }
  bool IsTouchMoved() const override { return m_touch.moved; }
  int GetTouchGesture() const override;
  bool GetLeftState() const override { return ClickState(m_buttons[kLeft]); }
  bool GetRightState() const override { return ClickState(m_buttons[kRight]); }
  bool GetMiddleState() const override { return ClickState(m_buttons[kMiddle]); }
  bool GetTouchState() const override { return ClickState(m_touch); }
  int32_t GetWheelCount() const override { return m_wheel; }
  void SetWheelCount(int32_t count) override { m_wheel = count; }
  bool IsCursorShown() const override;
  void ShowCursor(bool show) override;
  int32_t GetCursorShape() const override { return m_cursor_shape; }
  void SetCursorShape(int32_t id) override;
  void ClearPosition() override;
  bool Create(platform::WindowHost* window) override;
  void ClearTouch() override { m_touch.moved = false; }

 private:
  enum { kLeft, kRight, kMiddle };
  struct Button {
    bool down = false;
    bool released = false;
    uint32_t release_time = 0;
  };
  struct Touch : Button {
    uint32_t down_time = 0;
    bool moved = false;
    platform::Point start{-1, -1};
    platform::Point current{-1, -1};
  };

  bool ClickState(const Button& button) const;
  bool AnyOtherDown(int except) const;
  void ButtonDown(int index);
  void ButtonUp(int index);
  void OnTouch(uintptr_t flags, intptr_t lparam);
  uint32_t Now() const { return m_clock ? m_clock->now_ms() : 0; }

  platform::Clock* m_clock;
  platform::WindowHost* m_window = nullptr;
  Button m_buttons[3];
  Touch m_touch;
  bool m_cursor_shown = true;
  int32_t m_wheel = 0;
  int32_t m_cursor_shape = -1;
};
