#pragma once
// The keyboard: live key state by DirectInput code (read from the window host's
// key table, which its event translation keeps) and a record of the virtual keys
// pressed, learnt from WM_KEYDOWN. The record answers for 10 s after the last
// key-down of any key, until ClearKeys. Each virtual key's last key-down tick is
// kept as well, so a wait can count only the presses made since it began.
//
// The device's acquisition is a flag: while it is released (Alt was held when the
// window lost the keyboard) every key reads as up until Acquire.
//
// Borrowed: the window host and the clock outlive the keyboard. Main thread only.
#include <array>
#include <cstdint>

#include "core/app/win_hook.h"
#include "platform/clock.h"
#include "platform/window_host.h"

class IKeyboard {
 public:
  virtual ~IKeyboard() = default;
  virtual bool IsKeyDown(uint8_t code) = 0;
  virtual void Acquire() = 0;
  virtual void CheckAltRelease() = 0;
  virtual void ClearKeys() = 0;
  virtual bool WasKeyPressed(uint32_t virtual_key) const = 0;
  // True when the key went down at tick `since` or later (and after the last
  // ClearKeys).
  virtual bool WasKeyPressedSince(uint32_t virtual_key, uint32_t since) const = 0;
  virtual bool Create(platform::WindowHost* window) = 0;
};

class CDIKeyboard final : public IKeyboard, public IWinHook {
 public:
  explicit CDIKeyboard(platform::Clock* clock) : m_clock(clock) {}

  // Records WM_KEYDOWN; never handles a message.
  int OnMessage(CWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  bool IsKeyDown(uint8_t code) override;
  void Acquire() override;
  void CheckAltRelease() override;
  void ClearKeys() override { m_pressed.fill(0); }
  bool WasKeyPressed(uint32_t virtual_key) const override;
  bool WasKeyPressedSince(uint32_t virtual_key, uint32_t since) const override;
  // False without a window.
  bool Create(platform::WindowHost* window) override;

  bool IsAcquired() const { return m_acquired; }
  // The raw key-down table (the entry of a virtual key is non-zero once pressed).
  bool IsInKeyTable(uint32_t virtual_key) const {
    return virtual_key < 256 && m_pressed[virtual_key] != 0;
  }

 private:
  // Reads the device state; false while the device is not acquired.
  bool ReadState(std::array<uint8_t, 256>& state) const;
  // The read with one re-acquire when the acquired flag allows it.
  bool ReadWithRetry(std::array<uint8_t, 256>& state);

  platform::Clock* m_clock;
  platform::WindowHost* m_window = nullptr;
  bool m_acquired = true;          // the acquired flag
  bool m_device_acquired = false;  // the device's own state
  std::array<uint8_t, 256> m_pressed{};
  std::array<uint32_t, 256> m_down_tick{};  // each key's last key-down
  uint32_t m_last_key_down = 0;
  bool m_any_key_down = false;
};
