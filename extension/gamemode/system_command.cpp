/*
 * Runs the numbered system commands for quitting, restarting, resuming and preparing the flag and
 * read-record data. The manager overload gathers what the save/load screen, settings and seek
 * manager offer into a SystemCommandParts and passes it to the overload that does the work. A part
 * that does not exist stays empty and its step is skipped. Files are written before a control
 * event is thrown, because the throw leaves the function at once.
 */
#include "extension/gamemode/system_command.h"

#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/ex_func_flag.h"
#include "extension/gamemode/seek_manager.h"
#include "extension/gamemode/temp_manager.h"

namespace gamemode {

namespace {

constexpr int32_t kResumeSeekFirst = 999;
constexpr int32_t kResumeSlot = 99;

}  // namespace

void SaveReadTextAndFlags(CScriptVM& vm, const TemplateContext* context) {
  // The read record goes first. If saving it throws, the flag bank is not written.
  CExFuncOneMes(vm, context).SaveReadRecord();
  CExFuncFlag(vm, context).SaveSystemBankByConfig();
}

void SystemCommand(CScriptVM& vm, const TemplateContext* context, const SystemCommandParts& parts,
                   int32_t command) {
  // The range is checked before the shared save, so an unknown command writes nothing.
  if (command < 0 || command > 5) return;
  if (command <= 3) SaveReadTextAndFlags(vm, context);
  switch (command) {
    case 0:
      if (parts.write_save_load_json) parts.write_save_load_json();
      if (parts.write_settings) parts.write_settings();
      vm.GetHost().ThrowExceptionEvent(script::kEventQuit);
      return;  // not reached
    case 1:
      if (parts.set_start_script) parts.set_start_script();
      vm.GetHost().ThrowExceptionEvent(script::kEventRestart);
      return;  // not reached
    case 2:
      if (parts.seek) {
        parts.seek->SaveSeekFile(vm, kResumeSeekFirst);
        parts.seek->SaveSeekFile(vm, kResumeSlot);
      }
      // The slot index follows every save, the resume save too. It records
      // that a resume point exists, as the save/load module's own resume save
      // does; without the flag the title never offers "continue".
      if (CExFuncFlag(vm, context).SaveSlot(kResumeSlot)) {
        if (parts.mark_resume_point) parts.mark_resume_point();
        if (parts.write_save_load_json) parts.write_save_load_json();
      }
      return;
    case 3:
      if (parts.seek) {
        parts.seek->LoadSeekFile(vm, kResumeSeekFirst);
        parts.seek->LoadSeekFile(vm, kResumeSlot);
      }
      CExFuncFlag(vm, context).LoadSlot(kResumeSlot);
      return;
    case 4:
      CExFuncFlag(vm, context).InitBanks();
      return;
    case 5: {
      CExFuncOneMes record(vm, context);
      record.InitReadRecord();
      record.LoadReadRecord();
      return;
    }
    default:
      return;
  }
}

void SystemCommand(CExTempManager& manager, CScriptVM& vm, int32_t command) {
  SystemCommandParts parts;
  parts.seek = manager.GetSeekManager();
  // Without a save/load module both functions stay empty. The lambdas borrow the module and the
  // manager, which is sound because `parts` lives only for this call.
  if (ISaveLoadServices* save_load = manager.GetSaveLoad<ISaveLoadServices>()) {
    parts.write_save_load_json = [save_load] { save_load->WriteSaveLoadJson(); };
    parts.mark_resume_point = [save_load] { save_load->MarkResumePoint(); };
  }
  parts.write_settings = [&manager] { manager.WriteSystemStatus(); };
  parts.set_start_script = [&manager, &vm] {
    vm.GetHost().SetStartupScriptName(manager.Context().StartupScript);
  };
  SystemCommand(vm, &manager.Context(), parts, command);
}

void SaveReadTextAndFlags(CExTempManager& manager) {
  // The cast also covers a missing host or one of another type: both give null and nothing is
  // saved.
  auto* doc = dynamic_cast<CVUMAWinDoc*>(MessageHost(manager.Context()));
  if (doc == nullptr || doc->GetVM() == nullptr) return;
  SaveReadTextAndFlags(*doc->GetVM(), &manager.Context());
}

}  // namespace gamemode
