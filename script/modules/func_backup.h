#pragma once
// Script module 28: named and numbered arrays of values in the document's
// live flag table ("parent" name, "child" number). The table is copied into
// the snapshot at every message marker, so the records travel with saved
// slots and history entries and come back with a resume.
//
// Sub-functions (pops in pop order): 0 (name, number) push 1 when the record
// exists; 1 (name, number, index) push a copy of its value, -1 when there is
// no such record, 0 and a message when the index is past its values; 2 (name,
// number, count c, then c values) store the record (the value pushed last
// becomes value 0; only integers and texts are kept, anything else is stored
// as integer 0); 3 (name, number) remove it; 4 (name) remove every record of
// the name; 5 remove every record.
//
// Numbers and indices are the low 16 bits of the integer (65536 is 0). A
// count larger than the values on the stack takes what is there, shows one
// "Stack does not exist." and stores nothing. Built on the stack for one call.
#include <cstdint>

#include "script/func.h"

class CFuncBackup : public CFunc {
 public:
  explicit CFuncBackup(CScriptVM& vm) : CFunc(vm), m_table(m_document.GetLiveFlagTable()) {}

  void Execute(CScript& script) override;

 private:
  void SetRecord();
  void GetValue();

  CFlagTable& m_table;
};
