#include "platform/message_box.h"

namespace platform {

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

}  // namespace platform
