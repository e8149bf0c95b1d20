#pragma once
// The template manager's system commands (its sub-command 9) and its save of
// the read record and the shared Global bank.
//
// Commands: 0 save and quit; 1 restart with the start-up script of argument
// 97; 2 resume save (seek files 999 and 99, flag slot 99, then the slot
// index with its resume flag set, so the title offers "continue"); 3 resume
// load (seek
// files 999 then 99, flag slot 99); 4 size the banks and load the Global bank;
// 5 create (when absent) and load the read record. 0 to 3 first save the read
// record and the Global bank. Other commands do nothing.
//
// The resume load reads seek file 999 and then 99; the second load replaces
// the first, so file 999 is written but never read back. Kept as it is: saves
// made so far rely on both files.
//
// Every failure is the operation's own message (a read-record failure is a
// CExecException that reaches the run loop).
#include <cstdint>
#include <functional>

#include "extension/gamemode/template_context.h"
#include "script/script_vm.h"

namespace gamemode {

class CExTempManager;
class CSeekManager;

// The template manager's parts a system command reaches beyond the flag,
// read-record and seek modules. An empty function is a part that does not
// exist (no save/load screen, for one).
struct SystemCommandParts {
  CSeekManager* seek = nullptr;
  std::function<void()> write_save_load_json;  // the save/load screen's slot index
  std::function<void()> mark_resume_point;     // the slot index's "resume:flag" set
  std::function<void()> write_settings;        // "%SAVE%<mode>_systemstatus.json"
  std::function<void()> set_start_script;      // SetStartScript with argument 97
};

// The read record (CExFuncOneMes::SaveReadRecord), then the Global bank into
// the shared flag file ("System" "Flag" "SystemNo").
void SaveReadTextAndFlags(CScriptVM& vm, const TemplateContext* context);

// One system command. Commands 0, 1 and a successful 3 end in a control event
// (quit, restart, resume) and do not return.
void SystemCommand(CScriptVM& vm, const TemplateContext* context, const SystemCommandParts& parts,
                   int32_t command);

// The template manager's hooks: its parts (the seek manager, the save/load
// screen's slot index, the settings file and argument 97) and the above.
void SystemCommand(CExTempManager& manager, CScriptVM& vm, int32_t command);
// With the VM of the document that made the last template call; nothing
// without one.
void SaveReadTextAndFlags(CExTempManager& manager);

}  // namespace gamemode
