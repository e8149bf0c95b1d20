#pragma once
// Modal message boxes. The type word and the answers use the classic numbering that
// scripts and settings speak: button sets in the low nibble, icons in the next one.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

namespace mb {
// Button sets (type & kButtonMask).
constexpr uint32_t kOk = 0x0;
constexpr uint32_t kOkCancel = 0x1;
constexpr uint32_t kAbortRetryIgnore = 0x2;
constexpr uint32_t kYesNoCancel = 0x3;
constexpr uint32_t kYesNo = 0x4;
constexpr uint32_t kRetryCancel = 0x5;
constexpr uint32_t kCancelTryContinue = 0x6;
constexpr uint32_t kButtonMask = 0xF;
// Icons (type & kIconMask).
constexpr uint32_t kIconError = 0x10;
constexpr uint32_t kIconQuestion = 0x20;
constexpr uint32_t kIconWarning = 0x30;
constexpr uint32_t kIconInformation = 0x40;
constexpr uint32_t kIconMask = 0xF0;
// Default button (type & kDefaultMask).
constexpr uint32_t kDefaultButton2 = 0x100;
constexpr uint32_t kDefaultButton3 = 0x200;
constexpr uint32_t kDefaultMask = 0xF00;
}  // namespace mb

// Answers.
namespace id {
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kAbort = 3;
constexpr int kRetry = 4;
constexpr int kIgnore = 5;
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kTryAgain = 10;
constexpr int kContinue = 11;
}  // namespace id

// The buttons of a button set, left to right; `count` is 0 for an unknown set.
struct ButtonSet {
  int ids[3];
  int count;
};
ButtonSet buttons_of(uint32_t type);

// The id of the box's default button (the one Return presses): the first, or
// the second or third where the type word asks for it and the set has one.
int default_button_of(uint32_t type);

// A box's text on one line: a backslash is written as two, a newline as a
// backslash and "n", a carriage return as a backslash and "r".
std::string escape_message_text(std::string_view text);

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // Shows `text` (UTF-8) and blocks until the player answers; returns the button id.
  // Called on the main thread only.
  virtual int show(std::string_view text, std::string_view caption, uint32_t type) = 0;
};

}  // namespace platform
