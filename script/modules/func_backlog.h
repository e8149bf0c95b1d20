#pragma once
// Script module 23: the message history (core/app/backlog_list.h).
//
// Sub-functions (pops in pop order): 0 capacity := "System" "BackLog";
// 1 clear; 2 open an entry; 3 close the entry; 4 (n) store the jump point;
// 5 (n) push the entry's text; 6 (n) jump back to the entry; 7 (mode, n, and
// for mode 0 a value v) set the entry's value (mode 0) or push a copy of it;
// 8 (n) push its voice mark; 9 push the number of entries. An invalid entry
// number is shown with the script trace; the arguments are popped all the
// same and sub-function 8 pushes 0.
//
// Clearing also ends an open entry, so nothing is recorded into an entry that
// is gone. The text of an entry is made by running a copy of its record with
// history off, so the run neither opens entries (which could drop the very
// entry being run and shift every number) nor records into the newest one.
//
// The game-mode layer derives from this class and replaces JumpToEntry.
// Built on the stack for one call; needs the engine's document (a host
// without a history only sees the neutral results).
#include <cstdint>

#include "core/app/backlog_list.h"
#include "script/func.h"

class CFuncBacklog : public CFunc {
 public:
  explicit CFuncBacklog(CScriptVM& vm);
  virtual ~CFuncBacklog() = default;

  void Execute(CScript& script) override;

  // Opens a new newest entry when history is on and none is open.
  virtual void BeginEntry();
  // Saves the Global bank, puts entry n's tables in place and throws the
  // resume event; shows the invalid-number message and returns otherwise.
  virtual void JumpToEntry(int32_t n);

  // Sub-function 5: pushes entry n's text (nothing for an invalid n).
  void GetEntryText(int32_t n);

 protected:
  // Entry n, or null after showing the invalid-number message.
  CBacklogEntry* ValidEntry(int32_t n);

  CBacklogList* m_list;  // the document's history; null without a document
  CFlagTable& m_snapshot;
};
