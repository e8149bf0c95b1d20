/*
 * Translates a keyboard scan code into a virtual key by trying three sources in turn: arithmetic
 * for F1 to F10, four strings for digits and letters, then a table for the rest. The lookup is
 * stateless, so held modifiers or Num Lock don't change the result.
 */
#include "platform/input_state.h"

#include "platform/message_record.h"

namespace platform {
namespace {

// Rows of the US keyboard in scan-code order, as their virtual keys.
constexpr char kTopRow[] = "1234567890";  // 0x02..0x0B
constexpr char kQRow[] = "QWERTYUIOP";    // 0x10..0x19
constexpr char kARow[] = "ASDFGHJKL";     // 0x1E..0x26
constexpr char kZRow[] = "ZXCVBNM";       // 0x2C..0x32

struct Pair {
  uint8_t code;
  uint32_t vk;
};

// Searched linearly by code. Left and right Shift, Control and Alt share one virtual key, as do
// both Enter keys, so the mapping can't be inverted.
constexpr Pair kOthers[] = {
    {dik::kEscape, VK_ESCAPE},
    {dik::kMinus, VK_OEM_MINUS},
    {dik::kEquals, VK_OEM_PLUS},
    {dik::kBack, VK_BACK},
    {dik::kTab, VK_TAB},
    {dik::kLBracket, VK_OEM_4},
    {dik::kRBracket, VK_OEM_6},
    {dik::kReturn, VK_RETURN},
    {dik::kLControl, VK_CONTROL},
    {dik::kSemicolon, VK_OEM_1},
    {dik::kApostrophe, VK_OEM_7},
    {dik::kGrave, VK_OEM_3},
    {dik::kLShift, VK_SHIFT},
    {dik::kBackslash, VK_OEM_5},
    {dik::kComma, VK_OEM_COMMA},
    {dik::kPeriod, VK_OEM_PERIOD},
    {dik::kSlash, VK_OEM_2},
    {dik::kRShift, VK_SHIFT},
    {dik::kMultiply, VK_MULTIPLY},
    {dik::kLMenu, VK_MENU},
    {dik::kSpace, VK_SPACE},
    {dik::kCapital, VK_CAPITAL},
    {dik::kNumLock, VK_NUMLOCK},
    {dik::kScroll, VK_SCROLL},
    {dik::kNumpad7, VK_NUMPAD0 + 7},
    {dik::kNumpad8, VK_NUMPAD0 + 8},
    {dik::kNumpad9, VK_NUMPAD0 + 9},
    {dik::kSubtract, VK_SUBTRACT},
    {dik::kNumpad4, VK_NUMPAD0 + 4},
    {dik::kNumpad5, VK_NUMPAD0 + 5},
    {dik::kNumpad6, VK_NUMPAD0 + 6},
    {dik::kAdd, VK_ADD},
    {dik::kNumpad1, VK_NUMPAD0 + 1},
    {dik::kNumpad2, VK_NUMPAD0 + 2},
    {dik::kNumpad3, VK_NUMPAD0 + 3},
    {dik::kNumpad0, VK_NUMPAD0},
    {dik::kDecimal, VK_DECIMAL},
    {dik::kF11, VK_F1 + 10},
    {dik::kF12, VK_F12},
    {dik::kNumpadEnter, VK_RETURN},
    {dik::kRControl, VK_CONTROL},
    {dik::kDivide, VK_DIVIDE},
    {dik::kSysRq, VK_SNAPSHOT},
    {dik::kRMenu, VK_MENU},
    {dik::kPause, VK_PAUSE},
    {dik::kHome, VK_HOME},
    {dik::kUp, VK_UP},
    {dik::kPrior, VK_PRIOR},
    {dik::kLeft, VK_LEFT},
    {dik::kRight, VK_RIGHT},
    {dik::kEnd, VK_END},
    {dik::kDown, VK_DOWN},
    {dik::kNext, VK_NEXT},
    {dik::kInsert, VK_INSERT},
    {dik::kDelete, VK_DELETE},
    {dik::kLWin, VK_LWIN},
    {dik::kRWin, VK_RWIN},
    {dik::kApps, VK_APPS},
};

// A character's position stands for its offset from `first`, and its ASCII value is the virtual
// key. With kQRow from 0x10, code 0x12 matches at i = 2 and gives 'E' (0x45). A code outside the
// row gives 0.
uint32_t row(const char* keys, uint8_t first, uint8_t code) {
  for (uint8_t i = 0; keys[i] != '\0'; ++i) {
    if (code == first + i) return static_cast<uint8_t>(keys[i]);
  }
  return 0;
}

}  // namespace

uint32_t dik_to_vk(uint8_t code) {
  // Both numberings run without gaps here: 0x3D is F1 + 2, giving 0x72. F11 and F12 have scan
  // codes apart from these, so they are in kOthers.
  if (code >= dik::kF1 && code <= dik::kF10) return VK_F1 + (code - dik::kF1);
  // The rows cover separate code ranges, so at most one result is nonzero and their order doesn't
  // matter.
  for (uint32_t vk : {row(kTopRow, dik::k1, code), row(kQRow, dik::kQ, code),
                      row(kARow, dik::kA, code), row(kZRow, dik::kZ, code)}) {
    if (vk != 0) return vk;
  }
  for (const Pair& p : kOthers) {
    if (p.code == code) return p.vk;
  }
  return 0;
}

}  // namespace platform
