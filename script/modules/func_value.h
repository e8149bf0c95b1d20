#pragma once
// Script module 26: a number as text.
//   sub 0 (format, number, mode): the format applied to the number; mode 1
//          turns ASCII digits into full-width digits (U+FF10-U+FF19) and blanks
//          into ideographic spaces (U+3000); other modes keep the text.
// Other sub-function numbers do nothing.
//
// The format comes from the script and has exactly one integer to work on, so
// only integer conversions (%d %i %u %o %x %X %c, with flags, width and
// precision, and %%) are served; any other conversion, %n, or a second
// conversion is a script error shown with the trace and gives the empty text.
// Every other character of the formatted text is kept as it stands.
#include <string>
#include <string_view>

#include "script/func.h"

class CFuncValue : public CFunc {
 public:
  explicit CFuncValue(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

  static std::string ToFullWidth(std::string_view text);
};
