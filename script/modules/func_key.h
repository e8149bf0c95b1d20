#pragma once
// Script module 20: the skip state that the Ctrl keys, the scripts and the
// game-mode layer drive. Every query answers 0 while the skip-enable bit
// (0x200 of the variable table's flag word) is clear. "Ctrl" is the left or
// the right Ctrl key (keyboard codes 0x1D and 0x9D) held now.
//   sub 0: -> 1 when skipping is on: the script skip byte, the game-mode skip
//          byte or Ctrl.
//   sub 1: -> the script skip byte (the input devices' second-mode flag).
//   sub 2: -> the game-mode skip byte (the input devices' skip flag).
//   sub 3: -> 0 while the IME composes; else 1 when Ctrl is held.
//   sub 4 (flag): the script skip byte := flag is not 0.
//   sub 5 (value): taken and ignored.
// Other sub-function numbers do nothing. Without input devices every byte
// reads 0 and sub 4 changes nothing.
#include <cstdint>

#include "script/func.h"

class CFuncKeybord : public CFunc {
 public:
  // The flag-word bit that allows skipping.
  static constexpr uint32_t kSkipEnable = 0x200;
  static constexpr uint8_t kLeftCtrl = 0x1D;
  static constexpr uint8_t kRightCtrl = 0x9D;

  explicit CFuncKeybord(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;
};
