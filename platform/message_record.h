#pragma once
// Window messages as the engine's hooks, menus and window-event plug-ins speak them:
// a message id with two parameter words, and the classic numbers for the ids,
// virtual keys and sub-codes. These are our own definitions of the numbers that
// plug-ins and scripts expect; no system header is involved.
//
// Only the pump-and-dispatch path (the window host, the main window's procedure
// and the hooks) sees these records.
#include <cstdint>

static_assert(sizeof(intptr_t) == 8, "touch points need a 64-bit lparam");

namespace platform {

struct MessageRecord {
  uint32_t message = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
};

// Message ids.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_IME_STARTCOMPOSITION = 0x010D;
constexpr uint32_t WM_IME_ENDCOMPOSITION = 0x010E;
constexpr uint32_t WM_IME_COMPOSITION = 0x010F;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_TOUCH = 0x0240;
constexpr uint32_t WM_IME_NOTIFY = 0x0282;
constexpr uint32_t WM_USER = 0x0400;

// WM_SYSCOMMAND codes (compare wparam & 0xFFF0).
constexpr uint32_t SC_MINIMIZE = 0xF020;
constexpr uint32_t SC_MAXIMIZE = 0xF030;
constexpr uint32_t SC_CLOSE = 0xF060;
constexpr uint32_t SC_KEYMENU = 0xF100;
constexpr uint32_t SC_RESTORE = 0xF120;

// WM_SIZE wparam.
constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MINIMIZED = 1;
constexpr uint32_t SIZE_MAXIMIZED = 2;

// WM_ACTIVATE low word of wparam.
constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;
constexpr uint32_t WA_CLICKACTIVE = 2;

// Hit-test codes (WM_SETCURSOR low word of lparam, WM_NC* wparam).
constexpr uint32_t HTCLIENT = 1;
constexpr uint32_t HTCAPTION = 2;
constexpr uint32_t HTSYSMENU = 3;
constexpr uint32_t HTLEFT = 10;
constexpr uint32_t HTRIGHT = 11;
constexpr uint32_t HTTOP = 12;
constexpr uint32_t HTTOPLEFT = 13;
constexpr uint32_t HTTOPRIGHT = 14;
constexpr uint32_t HTBOTTOM = 15;
constexpr uint32_t HTBOTTOMLEFT = 16;
constexpr uint32_t HTBOTTOMRIGHT = 17;

// Mouse-message key flags (low word of wparam).
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;
constexpr int32_t WHEEL_DELTA = 120;

// WM_TOUCH wparam: the first touch point's flags.
constexpr uint32_t TOUCHEVENTF_MOVE = 0x0001;
constexpr uint32_t TOUCHEVENTF_DOWN = 0x0002;
constexpr uint32_t TOUCHEVENTF_UP = 0x0004;

// WM_IME_COMPOSITION lparam flags: which parts of the composition changed.
constexpr uint32_t GCS_COMPREADSTR = 0x0001;
constexpr uint32_t GCS_COMPREADATTR = 0x0002;
constexpr uint32_t GCS_COMPREADCLAUSE = 0x0004;
constexpr uint32_t GCS_COMPSTR = 0x0008;
constexpr uint32_t GCS_COMPATTR = 0x0010;
constexpr uint32_t GCS_COMPCLAUSE = 0x0020;
constexpr uint32_t GCS_CURSORPOS = 0x0080;
constexpr uint32_t GCS_DELTASTART = 0x0100;
constexpr uint32_t GCS_RESULTREADSTR = 0x0200;
constexpr uint32_t GCS_RESULTREADCLAUSE = 0x0400;
constexpr uint32_t GCS_RESULTSTR = 0x0800;
constexpr uint32_t GCS_RESULTCLAUSE = 0x1000;

// WM_IME_NOTIFY wparam: the open state changed.
constexpr uint32_t IMN_SETOPENSTATUS = 0x0008;

// Virtual-key codes (WM_KEYDOWN wparam). Letters and digits are their upper-case ASCII.
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_MENU = 0x12;
constexpr uint32_t VK_PAUSE = 0x13;
constexpr uint32_t VK_CAPITAL = 0x14;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_PRIOR = 0x21;
constexpr uint32_t VK_NEXT = 0x22;
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_SNAPSHOT = 0x2C;
constexpr uint32_t VK_INSERT = 0x2D;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_LWIN = 0x5B;
constexpr uint32_t VK_RWIN = 0x5C;
constexpr uint32_t VK_APPS = 0x5D;
constexpr uint32_t VK_NUMPAD0 = 0x60;
constexpr uint32_t VK_MULTIPLY = 0x6A;
constexpr uint32_t VK_ADD = 0x6B;
constexpr uint32_t VK_SUBTRACT = 0x6D;
constexpr uint32_t VK_DECIMAL = 0x6E;
constexpr uint32_t VK_DIVIDE = 0x6F;
constexpr uint32_t VK_F1 = 0x70;
constexpr uint32_t VK_F4 = 0x73;
constexpr uint32_t VK_F10 = 0x79;
constexpr uint32_t VK_F12 = 0x7B;
constexpr uint32_t VK_NUMLOCK = 0x90;
constexpr uint32_t VK_SCROLL = 0x91;
constexpr uint32_t VK_OEM_1 = 0xBA;
constexpr uint32_t VK_OEM_PLUS = 0xBB;
constexpr uint32_t VK_OEM_COMMA = 0xBC;
constexpr uint32_t VK_OEM_MINUS = 0xBD;
constexpr uint32_t VK_OEM_PERIOD = 0xBE;
constexpr uint32_t VK_OEM_2 = 0xBF;
constexpr uint32_t VK_OEM_3 = 0xC0;
constexpr uint32_t VK_OEM_4 = 0xDB;
constexpr uint32_t VK_OEM_5 = 0xDC;
constexpr uint32_t VK_OEM_6 = 0xDD;
constexpr uint32_t VK_OEM_7 = 0xDE;
// A key the IME takes while it composes.
constexpr uint32_t VK_PROCESSKEY = 0xE5;

// Key-message lparam bits.
constexpr intptr_t kKeyAltDown = intptr_t{1} << 29;    // context code: Alt is held
constexpr intptr_t kKeyWasDown = intptr_t{1} << 30;    // previous state (auto-repeat)
constexpr intptr_t kKeyReleasing = intptr_t{1} << 31;  // transition state (key up)

// Word packing as the parameters use it.
constexpr uint32_t lo_word(uintptr_t v) { return static_cast<uint32_t>(v & 0xFFFF); }
constexpr uint32_t hi_word(uintptr_t v) { return static_cast<uint32_t>((v >> 16) & 0xFFFF); }
constexpr uintptr_t make_wparam(uint32_t lo, uint32_t hi) {
  return static_cast<uintptr_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}
// A point in client pixels, as mouse and size messages carry it (signed 16-bit each).
constexpr intptr_t make_point_lparam(int32_t x, int32_t y) {
  return static_cast<intptr_t>(static_cast<uint32_t>(x & 0xFFFF) |
                               (static_cast<uint32_t>(y & 0xFFFF) << 16));
}
constexpr int32_t point_x(intptr_t lparam) {
  return static_cast<int16_t>(static_cast<uint16_t>(lparam & 0xFFFF));
}
constexpr int32_t point_y(intptr_t lparam) {
  return static_cast<int16_t>(static_cast<uint16_t>((lparam >> 16) & 0xFFFF));
}
// The wheel delta of a WM_MOUSEWHEEL (signed high word of wparam).
constexpr int32_t wheel_delta(uintptr_t wparam) {
  return static_cast<int16_t>(static_cast<uint16_t>((wparam >> 16) & 0xFFFF));
}
// WM_TOUCH lparam: the first touch point in hundredths of client pixels, x in the low
// and y in the high 32 bits. (No handle to look up: the record carries the point.)
constexpr intptr_t make_touch_lparam(int32_t x100, int32_t y100) {
  return static_cast<intptr_t>(static_cast<uint64_t>(static_cast<uint32_t>(x100)) |
                               (static_cast<uint64_t>(static_cast<uint32_t>(y100)) << 32));
}
constexpr int32_t touch_x100(intptr_t lparam) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(lparam) & 0xFFFFFFFFu));
}
constexpr int32_t touch_y100(intptr_t lparam) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(lparam) >> 32));
}

}  // namespace platform
