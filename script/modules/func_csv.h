#pragma once
// Script module 16: CSV tables (csv_table.h) kept in the document's CSV
// registry under the base name of the file they were read from.
//   sub 0 (path): load from the data archive
//   sub 1 (path): load from disk (the expanded path, whose base name is used)
//   sub 2 (table, "row:column", mode): one cell; mode 0 -> its text, any
//          other mode -> the text read as a decimal integer
//   sub 3 (table) -> the number of rows, the first line included
// Other sub-function numbers do nothing.
//
// A table that does not parse ends the run: "%s \n[%s]" (the path read and the
// reader's message) with the script trace is thrown as CExecException. Loading
// a name a second time parses the file again and keeps the first table.
//
// Reading a cell of a table that is not loaded, with an address that is not
// one row and one column, or outside the table is a script error shown with
// the trace; the result is then the empty text (mode 0) or -1, and sub 3 gives
// -1 for a table that is not loaded, so the stack stays balanced.
#include "script/func.h"

class CFuncCsv : public CFunc {
 public:
  explicit CFuncCsv(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

 private:
  void Load(const CStringUTF8& path, bool from_disk);
  void ReadCell(const CStringUTF8& name, const CStringUTF8& address, int32_t mode);
};
