#pragma once
// Message boxes through SDL_ShowMessageBox, over the game window when one is set.
// Buttons, icon and default button follow the type word; closing the box answers
// Cancel (or No, or the only button) as the classic boxes do.
#include "platform/message_box.h"

struct SDL_Window;

namespace platform::sdl {

class SdlMessageBox final : public MessageBox {
 public:
  int show(std::string_view text, std::string_view caption, uint32_t type) override;
  // The window the box belongs to; null shows it on its own.
  void set_parent(SDL_Window* window) { m_parent = window; }

 private:
  SDL_Window* m_parent = nullptr;
};

}  // namespace platform::sdl
