/*
 * Splits a message box's type word into its button set and default button, and flattens box text
 * for single-line output.
 */
#include "platform/message_box.h"

namespace platform {

// Unused slots hold 0, so read only the first `count` ids.
ButtonSet buttons_of(uint32_t type) {
  switch (type & mb::kButtonMask) {
    case mb::kOk: return {{id::kOk, 0, 0}, 1};
    case mb::kOkCancel: return {{id::kOk, id::kCancel, 0}, 2};
    case mb::kAbortRetryIgnore: return {{id::kAbort, id::kRetry, id::kIgnore}, 3};
    case mb::kYesNoCancel: return {{id::kYes, id::kNo, id::kCancel}, 3};
    case mb::kYesNo: return {{id::kYes, id::kNo, 0}, 2};
    case mb::kRetryCancel: return {{id::kRetry, id::kCancel, 0}, 2};
    case mb::kCancelTryContinue: return {{id::kCancel, id::kTryAgain, id::kContinue}, 3};
    default: return {{id::kOk, 0, 0}, 1};
  }
}

int default_button_of(uint32_t type) {
  const ButtonSet set = buttons_of(type);
  int index = 0;
  if ((type & mb::kDefaultMask) == mb::kDefaultButton2) index = 1;
  if ((type & mb::kDefaultMask) == mb::kDefaultButton3) index = 2;
  // A default beyond the set falls back to the first button: 0x204 asks for the third of Yes/No,
  // so Yes is returned.
  if (index >= set.count) index = 0;
  return set.ids[index];
}

std::string escape_message_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // Doubling backslashes keeps a typed backslash and "n" distinct from an escaped newline.
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace platform
