#pragma once
// Script module 27: the flag banks and the save slots.
//
// The document's variable table holds bank 0 ("Local", saved with each slot)
// and bank 1 ("Global", shared by all slots and kept in the system flag file,
// number "System" "Flag" "SystemNo"). A slot file holds the whole variable
// table followed by the snapshot flag table (the state at the last message
// marker); loading one resumes the game at that marker.
//
// Sub-functions: 0 size the banks and load the Global bank; 1 (n) save slot n;
// 2 (n) load slot n; 3 write the Global bank to the system flag file.
//
// What the player keeps is never lost on the way:
// - every file is written whole to a temporary file and then put in place, so
//   a failed or interrupted write leaves the old file byte for byte;
// - a system flag file that cannot be read is never written over with an
//   empty table, and every live Global value is written;
// - a slot is read and checked in full (both tables, and the scripts and
//   positions its "message stack" names) before anything changes; a damaged
//   one is refused with the read message and the game goes on as it was.
//
// The game-mode layer derives from this class and replaces GetFlagFileName;
// the other operations are virtual for it too. Built on the stack for one call.
#include <cstdint>

#include "core/base/string_utf8.h"
#include "script/func.h"

class CFuncFlag : public CFunc {
 public:
  explicit CFuncFlag(CScriptVM& vm);
  virtual ~CFuncFlag() = default;

  void Execute(CScript& script) override;

  // Sizes both banks from "Local" and "Global"; creates the system flag file
  // (banks of those sizes, zeros) when there is none, else reads it, and
  // copies its Global values into the live bank.
  virtual void InitBanks();
  virtual void SaveByArgument();
  // Saves slot n; false when the slot file could not be written (shown).
  virtual bool SaveSlot(int32_t n);
  virtual void LoadByArgument();
  // Loads slot n and throws the resume event; answers false (nothing changed)
  // when the file is missing or damaged (shown).
  virtual bool LoadSlot(int32_t n);
  // Writes the live Global bank into flag file `no`, keeping the rest of it.
  virtual bool SaveSystemBank(int32_t no);
  virtual bool SaveSystemBankByConfig();
  // Reloads the live Global bank from the system flag file.
  virtual bool CheckSystemFlags();
  // One variable table alone as flag file `no` (shown on failure).
  virtual bool WriteFlagFile(int32_t no, const CVariableTable& table);
  virtual bool ReadFlagFile(int32_t no, CVariableTable& table);
  // The file name of flag file `no`; empty when the name template is refused.
  virtual CStringUTF8 GetFlagFileName(int32_t no);

 protected:
  // The name messages show: the file name, or the template when it was refused.
  CStringUTF8 DisplayName(int32_t no, const CStringUTF8& name);
  void ShowMessage(const CStringUTF8& text);
  int32_t SystemNo();
  // A table with both banks sized as a new system flag file has them.
  CVariableTable NewSystemTable();
  // The "possibly damaged" warning when `file_count` differs from the live bank 1.
  void WarnOnCountMismatch(int32_t no, size_t file_count);

  CFlagTable& m_snapshot;
};
