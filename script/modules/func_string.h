#pragma once
// Script module 2: the scripts' string functions.
//   sub 0 (n, format, n values): printf formatting -> text
//   sub 1 (selector [, text]): selector 0 pushes the text buffer and empties
//          it; any other selector appends the text to the buffer
//   sub 2 (mode, text): FormatScriptText -> text
//   sub 3 (text, separator, index): the index-th piece of the split -> text
//   sub 4 (value): the text read as a decimal integer (clamped to 32 bits)
//   sub 5 (text): the text without its last character
// Other sub-function numbers do nothing.
//
// Formatting never lets the script's format reach memory it was not given:
// each value becomes one typed slot (an integer, a UTF-8 text, or an object
// shown by a 32-bit id; a type-6 object gives no slot), and the engine's safe
// formatter binds every conversion to a slot of a fitting type and refuses %n.
// A format the formatter refuses is a script error (shown with the trace) and
// gives the empty text. The result is cut to 1,024 bytes at the last whole
// character.
#include <cstdint>
#include <span>
#include <string>

#include "script/func.h"

class CFuncString : public CFunc {
 public:
  // Longest formatting result, in bytes.
  static constexpr size_t kFormatLimit = 1024;

  explicit CFuncString(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

  // The formatting of sub-function 0 over values in formatting order. False
  // with `error` set when the format is refused.
  static bool FormatValues(const CStringUTF8& format, std::span<const CScriptValue> values,
                           std::string& result, std::string& error);
  // The 32-bit id an object value is shown by: stable for the object's life.
  static uint32_t ObjectId(const void* object);
  // The first `limit` bytes of `text`, less a character the cut would split.
  static std::string CutAtCharacter(std::string text, size_t limit);
};
