#include "platform/sdl/sdl_message_box.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace platform::sdl {
namespace {

const char* button_text(int id) {
  switch (id) {
    case id::kOk:
      return "OK";
    case id::kCancel:
      return "キャンセル";
    case id::kAbort:
      return "中止";
    case id::kRetry:
      return "再試行";
    case id::kIgnore:
      return "無視";
    case id::kYes:
      return "はい";
    case id::kNo:
      return "いいえ";
    case id::kTryAgain:
      return "再実行";
    case id::kContinue:
      return "続行";
    default:
      return "OK";
  }
}

}  // namespace

int SdlMessageBox::show(std::string_view text, std::string_view caption, uint32_t type) {
  const ButtonSet set = buttons_of(type);
  const std::string message(text);
  const std::string title(caption);
  const int default_id = default_button_of(type);
  // Escape (and closing the box) answers Cancel, else No, else the only button.
  int escape_id = set.count == 1 ? set.ids[0] : 0;
  for (int i = 0; i < set.count; ++i) {
    if (set.ids[i] == id::kCancel) escape_id = id::kCancel;
  }
  if (escape_id == 0) {
    for (int i = 0; i < set.count; ++i) {
      if (set.ids[i] == id::kNo) escape_id = id::kNo;
    }
  }
  SDL_MessageBoxButtonData buttons[3];
  for (int i = 0; i < set.count; ++i) {
    Uint32 flags = 0;
    if (set.ids[i] == default_id) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (set.ids[i] == escape_id) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons[i] = SDL_MessageBoxButtonData{flags, set.ids[i], button_text(set.ids[i])};
  }
  Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  switch (type & mb::kIconMask) {
    case mb::kIconError:
      flags |= SDL_MESSAGEBOX_ERROR;
      break;
    case mb::kIconWarning:
      flags |= SDL_MESSAGEBOX_WARNING;
      break;
    case mb::kIconQuestion:
    case mb::kIconInformation:
      flags |= SDL_MESSAGEBOX_INFORMATION;
      break;
    default:
      break;
  }
  const SDL_MessageBoxData data{flags,     m_parent, title.c_str(), message.c_str(),
                                set.count, buttons,  nullptr};
  int answer = -1;
  if (SDL_ShowMessageBox(&data, &answer) != 0) {
    // No one can see the box: its text must not be lost, and the answer is the
    // one a player pressing Return would give, so a question cannot trap the
    // game (the escape answer of a quit question would never end it).
    std::fprintf(stderr, "vuma: cannot show a message box (%s)\n", SDL_GetError());
    answer = default_id;
  } else if (answer < 0) {
    answer = escape_id != 0 ? escape_id : set.ids[set.count - 1];
  }
  // Every box is logged on standard error in the headless runner's form, less
  // the frame number, so a session can be followed (and compared) from a terminal.
  std::fprintf(stderr, "messagebox %u %d %s\n", static_cast<unsigned>(type), answer,
               escape_message_text(message).c_str());
  return answer;
}

}  // namespace platform::sdl
