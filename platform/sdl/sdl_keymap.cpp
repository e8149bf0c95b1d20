#include "platform/sdl/sdl_keymap.h"

#include <array>
#include <cstddef>

namespace platform::sdl {
namespace {

// Indexed by scancode (the USB HID usage ids that SDL uses): 0 means no code.
constexpr std::array<uint8_t, 232> make_table() {
  std::array<uint8_t, 232> t{};
  // Letters A..Z (4..29) in alphabetical order.
  constexpr uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) t[4 + i] = letters[i];
  // Digits 1..9, 0 (30..39).
  for (int i = 0; i < 10; ++i) t[30 + i] = static_cast<uint8_t>(0x02 + i);
  t[40] = 0x1C;                                                             // Return
  t[41] = 0x01;                                                             // Escape
  t[42] = 0x0E;                                                             // Backspace
  t[43] = 0x0F;                                                             // Tab
  t[44] = 0x39;                                                             // Space
  t[45] = 0x0C;                                                             // -
  t[46] = 0x0D;                                                             // =
  t[47] = 0x1A;                                                             // [
  t[48] = 0x1B;                                                             // ]
  t[49] = 0x2B;                                                             // backslash
  t[50] = 0x2B;                                                             // non-US #
  t[51] = 0x27;                                                             // ;
  t[52] = 0x28;                                                             // '
  t[53] = 0x29;                                                             // `
  t[54] = 0x33;                                                             // ,
  t[55] = 0x34;                                                             // .
  t[56] = 0x35;                                                             // /
  t[57] = 0x3A;                                                             // Caps Lock
  for (int i = 0; i < 10; ++i) t[58 + i] = static_cast<uint8_t>(0x3B + i);  // F1..F10
  t[68] = 0x57;                                                             // F11
  t[69] = 0x58;                                                             // F12
  t[70] = 0xB7;                                                             // Print Screen
  t[71] = 0x46;                                                             // Scroll Lock
  t[72] = 0xC5;                                                             // Pause
  t[73] = 0xD2;                                                             // Insert
  t[74] = 0xC7;                                                             // Home
  t[75] = 0xC9;                                                             // Page Up
  t[76] = 0xD3;                                                             // Delete
  t[77] = 0xCF;                                                             // End
  t[78] = 0xD1;                                                             // Page Down
  t[79] = 0xCD;                                                             // Right
  t[80] = 0xCB;                                                             // Left
  t[81] = 0xD0;                                                             // Down
  t[82] = 0xC8;                                                             // Up
  t[83] = 0x45;                                                             // Num Lock
  t[84] = 0xB5;                                                             // keypad /
  t[85] = 0x37;                                                             // keypad *
  t[86] = 0x4A;                                                             // keypad -
  t[87] = 0x4E;                                                             // keypad +
  t[88] = 0x9C;                                                             // keypad Enter
  constexpr uint8_t keypad[9] = {0x4F, 0x50, 0x51, 0x4B, 0x4C,
                                 0x4D, 0x47, 0x48, 0x49};  // keypad 1..9
  for (int i = 0; i < 9; ++i) t[89 + i] = keypad[i];
  t[98] = 0x52;   // keypad 0
  t[99] = 0x53;   // keypad .
  t[100] = 0x56;  // non-US backslash
  t[101] = 0xDD;  // Application
  t[103] = 0x8D;  // keypad =
  t[135] = 0x73;  // international 1 (Japanese ro)
  t[136] = 0x70;  // international 2 (kana)
  t[137] = 0x7D;  // international 3 (yen)
  t[138] = 0x79;  // international 4 (henkan)
  t[139] = 0x7B;  // international 5 (muhenkan)
  t[224] = 0x1D;  // left Ctrl
  t[225] = 0x2A;  // left Shift
  t[226] = 0x38;  // left Alt
  t[227] = 0xDB;  // left GUI
  t[228] = 0x9D;  // right Ctrl
  t[229] = 0x36;  // right Shift
  t[230] = 0xB8;  // right Alt
  t[231] = 0xDC;  // right GUI
  return t;
}

constexpr std::array<uint8_t, 232> kTable = make_table();

}  // namespace

uint8_t scancode_to_dik(int scancode) {
  if (scancode < 0 || static_cast<size_t>(scancode) >= kTable.size()) return 0;
  return kTable[static_cast<size_t>(scancode)];
}

}  // namespace platform::sdl
