#pragma once
// Script module 22: the list of choices that the choice-entry instruction
// builds in the document.
//   sub 0: empties the list.
//   sub 1: pushes the number of choices.
//   sub 2 (index): runs the caption code of that choice nested, then pushes
//          the whole text buffer (text that was already there first) and
//          empties the buffer.
//   sub 3 (index): pushes the value of that choice.
// An index that is not below the number of choices (compared unsigned, so a
// negative index too) is a script error shown with the trace, and the neutral
// result is pushed (the empty text or 0); so is a caption whose code is gone.
// Other sub-function numbers do nothing.
#include "script/func.h"

class CFuncSelect : public CFunc {
 public:
  explicit CFuncSelect(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

 private:
  // The choice at the index, or null after showing the error.
  const script::ChoiceEntry* FindChoice(int32_t index);
};
