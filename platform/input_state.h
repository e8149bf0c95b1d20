#pragma once
// Live input state that the engine reads between messages: the keyboard as a
// 256-entry table indexed by DirectInput key codes (the codes that scripts and
// settings use), and the last known pointer position in client pixels.
//
// The state is written only by a backend's event translation (see window_host.h)
// on the main thread and read on the main thread.
#include <array>
#include <cstdint>

namespace platform {

// DirectInput key codes (the set-1 scan codes, with 0x80 added for extended keys).
namespace dik {
constexpr uint8_t kEscape = 0x01;
constexpr uint8_t k1 = 0x02;
constexpr uint8_t k0 = 0x0B;
constexpr uint8_t kMinus = 0x0C;
constexpr uint8_t kEquals = 0x0D;
constexpr uint8_t kBack = 0x0E;
constexpr uint8_t kTab = 0x0F;
constexpr uint8_t kQ = 0x10;
constexpr uint8_t kP = 0x19;
constexpr uint8_t kLBracket = 0x1A;
constexpr uint8_t kRBracket = 0x1B;
constexpr uint8_t kReturn = 0x1C;
constexpr uint8_t kLControl = 0x1D;
constexpr uint8_t kA = 0x1E;
constexpr uint8_t kL = 0x26;
constexpr uint8_t kSemicolon = 0x27;
constexpr uint8_t kApostrophe = 0x28;
constexpr uint8_t kGrave = 0x29;
constexpr uint8_t kLShift = 0x2A;
constexpr uint8_t kBackslash = 0x2B;
constexpr uint8_t kZ = 0x2C;
constexpr uint8_t kM = 0x32;
constexpr uint8_t kComma = 0x33;
constexpr uint8_t kPeriod = 0x34;
constexpr uint8_t kSlash = 0x35;
constexpr uint8_t kRShift = 0x36;
constexpr uint8_t kMultiply = 0x37;
constexpr uint8_t kLMenu = 0x38;  // left Alt
constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kCapital = 0x3A;
constexpr uint8_t kF1 = 0x3B;
constexpr uint8_t kF10 = 0x44;
constexpr uint8_t kNumLock = 0x45;
constexpr uint8_t kScroll = 0x46;
constexpr uint8_t kNumpad7 = 0x47;
constexpr uint8_t kNumpad8 = 0x48;
constexpr uint8_t kNumpad9 = 0x49;
constexpr uint8_t kSubtract = 0x4A;
constexpr uint8_t kNumpad4 = 0x4B;
constexpr uint8_t kNumpad5 = 0x4C;
constexpr uint8_t kNumpad6 = 0x4D;
constexpr uint8_t kAdd = 0x4E;
constexpr uint8_t kNumpad1 = 0x4F;
constexpr uint8_t kNumpad2 = 0x50;
constexpr uint8_t kNumpad3 = 0x51;
constexpr uint8_t kNumpad0 = 0x52;
constexpr uint8_t kDecimal = 0x53;
constexpr uint8_t kF11 = 0x57;
constexpr uint8_t kF12 = 0x58;
constexpr uint8_t kNumpadEnter = 0x9C;
constexpr uint8_t kRControl = 0x9D;
constexpr uint8_t kDivide = 0xB5;
constexpr uint8_t kSysRq = 0xB7;
constexpr uint8_t kRMenu = 0xB8;  // right Alt
constexpr uint8_t kPause = 0xC5;
constexpr uint8_t kHome = 0xC7;
constexpr uint8_t kUp = 0xC8;
constexpr uint8_t kPrior = 0xC9;
constexpr uint8_t kLeft = 0xCB;
constexpr uint8_t kRight = 0xCD;
constexpr uint8_t kEnd = 0xCF;
constexpr uint8_t kDown = 0xD0;
constexpr uint8_t kNext = 0xD1;
constexpr uint8_t kInsert = 0xD2;
constexpr uint8_t kDelete = 0xD3;
constexpr uint8_t kLWin = 0xDB;
constexpr uint8_t kRWin = 0xDC;
constexpr uint8_t kApps = 0xDD;
}  // namespace dik

// The virtual-key code of a DirectInput key on a US layout; 0 when the key has none.
uint32_t dik_to_vk(uint8_t code);

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

class InputState {
 public:
  // The DirectInput-style table: 0x80 for a key that is down, 0 otherwise.
  const std::array<uint8_t, 256>& keys() const { return m_keys; }
  bool is_key_down(uint8_t code) const { return (m_keys[code] & 0x80) != 0; }
  void set_key(uint8_t code, bool down) { m_keys[code] = down ? 0x80 : 0; }
  void release_all_keys() { m_keys.fill(0); }
  bool alt_down() const { return is_key_down(dik::kLMenu) || is_key_down(dik::kRMenu); }
  bool shift_down() const { return is_key_down(dik::kLShift) || is_key_down(dik::kRShift); }
  bool control_down() const { return is_key_down(dik::kLControl) || is_key_down(dik::kRControl); }

  Point pointer() const { return m_pointer; }
  void set_pointer(Point p) { m_pointer = p; }

  // Mouse buttons as the window last reported them (for the key flags of mouse messages).
  uint32_t button_flags() const { return m_buttons; }
  void set_button_flags(uint32_t flags) { m_buttons = flags; }

 private:
  std::array<uint8_t, 256> m_keys{};
  Point m_pointer{};
  uint32_t m_buttons = 0;
};

}  // namespace platform
