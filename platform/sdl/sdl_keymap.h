#pragma once
// The DirectInput key code of an SDL scancode (a USB HID keyboard usage), or 0 for
// a key the engine has no code for. Positional: the code names the key's place on
// the keyboard, whatever the layout prints on it.
#include <cstdint>

namespace platform::sdl {

uint8_t scancode_to_dik(int scancode);

}  // namespace platform::sdl
