/*
 * Answers live key reads with a fresh copy of the window host's key table, and press questions
 * from the tables that OnMessage fills. ReadWithRetry can turn the device flag back on by itself
 * while m_acquired is set; CheckAltRelease clears both flags, which leaves that step to Acquire.
 */
#include "core/app/keyboard.h"

#include "platform/message_record.h"

using namespace platform;

namespace {
constexpr uint32_t kKeyTableWindowMs = 9999;
}

bool CDIKeyboard::Create(WindowHost* window) {
  m_window = window;
  if (window == nullptr) return false;
  if (m_acquired) m_device_acquired = true;
  return true;
}

int CDIKeyboard::OnMessage(CWindow*, uint32_t message, uintptr_t wparam, intptr_t) {
  if (message == WM_KEYDOWN && wparam < 256) {
    m_pressed[wparam] = 1;
    m_last_key_down = m_clock ? m_clock->now_ms() : 0;
    m_down_tick[wparam] = m_last_key_down;
    m_any_key_down = true;
  }
  return 0;
}

bool CDIKeyboard::WasKeyPressed(uint32_t virtual_key) const {
  if (virtual_key >= 256 || !m_any_key_down) return false;
  const uint32_t now = m_clock ? m_clock->now_ms() : 0;
  // The unsigned difference stays right when the clock wraps: a press at 0xFFFFFFF0 asked about at
  // 0x10 is 32 ms old.
  if (static_cast<uint32_t>(now - m_last_key_down) > kKeyTableWindowMs) return false;
  return m_pressed[virtual_key] != 0;
}

bool CDIKeyboard::WasKeyPressedSince(uint32_t virtual_key, uint32_t since) const {
  if (virtual_key >= 256 || m_pressed[virtual_key] == 0) return false;
  // The signed difference also survives a wrap: since 0xFFFFFFF0 and a press at 5 give 21, so the
  // press counts.
  return static_cast<int32_t>(m_down_tick[virtual_key] - since) >= 0;
}

bool CDIKeyboard::ReadState(std::array<uint8_t, 256>& state) const {
  if (m_window == nullptr || !m_device_acquired) return false;
  state = m_window->input().keys();
  return true;
}

bool CDIKeyboard::ReadWithRetry(std::array<uint8_t, 256>& state) {
  if (ReadState(state)) return true;
  if (!m_acquired || m_window == nullptr) return false;
  m_device_acquired = true;
  return ReadState(state);
}

bool CDIKeyboard::IsKeyDown(uint8_t code) {
  std::array<uint8_t, 256> state{};
  if (!ReadWithRetry(state)) return false;
  return (state[code] & 0x80) != 0;
}

void CDIKeyboard::CheckAltRelease() {
  std::array<uint8_t, 256> state{};
  if (!ReadWithRetry(state)) return;
  // The DirectInput codes of left and right Alt.
  if ((state[0x38] & 0x80) || (state[0xB8] & 0x80)) {
    m_acquired = false;
    m_device_acquired = false;
  }
}

void CDIKeyboard::Acquire() {
  if (m_acquired) return;
  m_acquired = true;
  if (m_window) m_device_acquired = true;
}
