#pragma once
// The game mode's flag, already-read and backlog modules: the script engine's
// modules with the game mode's file names and jump.
//
// - CExFuncFlag names flag file n "%SAVE%<mode>_savedata%03d.dat" (slot files
//   and the shared Global file, number "System" "Flag" "SystemNo"); four or
//   more digits are written in full. An empty mode name keeps the base names.
// - CExFuncOneMes keeps the read record in "System" "OneMes" "File" while a
//   mode name is set, and in "%SAVE%_onemes.dat" with an empty one. The
//   inversion is deliberate: the game mode shares the plain module's record,
//   and existing save folders rely on these names. An empty record (Size 0 or
//   negative) can be neither saved nor loaded. Failures are CExecException
//   without the script trace.
// - CExFuncBacklog::JumpToEntry restores entry n's tables and keeps the Global
//   bank as it was before the jump.
//
// A jump (backlog or seek) writes the Global bank to the shared file, puts the
// saved tables in place and reads the file back. The bank is also kept in
// memory: when the write or the read back fails, the kept bank is put back,
// so flags earned since the last save are never lost to a stale file.
//
// Built on the stack for one call with the template manager's context: the
// mode name is its PresentationMode (argument 18).
#include <cstdint>
#include <functional>

#include "extension/gamemode/template_context.h"
#include "script/modules/func_backlog.h"
#include "script/modules/func_flag.h"
#include "script/modules/func_one_mes.h"

namespace gamemode {

// The expanded name of `pattern_tail` in the save folder behind the mode
// name: "%SAVE%" + mode name + tail, the tail holding exactly one integer
// conversion formatted with `number`. A '%' in the mode name is literal.
// Empty when the name is refused (it would leave the save folder).
CStringUTF8 ModeFileName(const CStringUTF8& mode_name, const char* pattern_tail, int32_t number);

class CExFuncFlag : public CFuncFlag {
 public:
  CExFuncFlag(CScriptVM& vm, const TemplateContext* context);

  CStringUTF8 GetFlagFileName(int32_t no) override;

  // Saves the Global bank, runs `restore` (which replaces the variable table)
  // and reads the Global bank back; the bank from before is put back when the
  // shared file could not be written or read.
  void RestoreKeepingGlobals(const std::function<void()>& restore);

 private:
  const TemplateContext* m_context;
};

class CExFuncOneMes : public CFuncOneMes {
 public:
  CExFuncOneMes(CScriptVM& vm, const TemplateContext* context);

  CStringUTF8 GetReadFileName();
  void InitReadRecord();
  void LoadReadRecord();
  void SaveReadRecord();

  void Create() override { InitReadRecord(); }
  void Load() override { LoadReadRecord(); }
  void Save() override { SaveReadRecord(); }

 protected:
  CStringUTF8 FileName() override { return GetReadFileName(); }

 private:
  // The buffer message when the record is missing or empty.
  void CheckBuffer();

  const TemplateContext* m_context;
};

class CExFuncBacklog : public CFuncBacklog {
 public:
  CExFuncBacklog(CScriptVM& vm, const TemplateContext* context);

  void JumpToEntry(int32_t n) override;

 private:
  const TemplateContext* m_context;
};

}  // namespace gamemode
