#pragma once
// Script module 24: the already-read record, one bit per message of the game
// (message n is bit 0x80 >> (n % 8) of byte n / 8). The record lives in the
// document and is kept in the file "System" "OneMes" "File", which holds the
// bytes alone.
//
// Sub-functions: 0 create ((Size + 7) / 8 zero bytes for "System" "OneMes"
// "Size"; the file is written when none exists); 1 load; 2 save; 3 (n) mark n
// read; 4 (n) push 1 when n is read, else 0; 5 clear every bit.
//
// The file has no header: one shorter than the record (made before the game
// gained messages) fills the front and the rest keeps its bits; a longer one
// gives only the record's bytes. A failed read changes nothing. Saving is
// atomic: a failure leaves the old file whole.
//
// Using the record before it is created, and a file that cannot be read or
// written, are engine errors. A number past the record is shown with the
// script trace and the script goes on.
//
// The game-mode layer derives from this class and replaces the create, load
// and save operations (its own file name). Built on the stack for one call.
#include <cstdint>
#include <optional>
#include <vector>

#include "script/func.h"

class CFuncOneMes : public CFunc {
 public:
  explicit CFuncOneMes(CScriptVM& vm);
  virtual ~CFuncOneMes() = default;

  void Execute(CScript& script) override;

  virtual void Create();
  virtual void Load();
  virtual void Save();
  virtual void MarkByArgument();
  virtual void MarkRead(uint32_t n);
  virtual void TestByArgument();
  virtual bool IsRead(uint32_t n);
  virtual void Clear();

 protected:
  // The record, after checking that it exists (throws the engine error).
  std::vector<uint8_t>& Buffer();
  // "System" "OneMes" "File" expanded.
  virtual CStringUTF8 FileName();

  std::optional<std::vector<uint8_t>>* m_record;  // the document's; null without one
};
