/*
 * Builds save-file names from the mode name and adapts the base flag, read-record and backlog
 * modules to them. A backlog jump makes a temporary flag module on the same VM, which brackets the
 * table swap with a write and a read-back of the Global bank. Loading and saving the read record
 * check the buffer first and rethrow the base class's CString failures as CExecException.
 */
#include "extension/gamemode/ex_func_flag.h"

#include <string>

#include "core/base/exceptions.h"
#include "core/base/path_macros.h"
#include "core/base/system_info.h"
#include "script/modules/save_files.h"

namespace gamemode {

CStringUTF8 ModeFileName(const CStringUTF8& mode_name, const char* pattern_tail, int32_t number) {
  // The mode name comes from a script: its '%' are escaped so that the one
  // conversion of the tail is the only one the formatter sees.
  std::string pattern = "%SAVE%";
  for (char c : mode_name.view()) {
    // A mode name "a%d" becomes "a%%d" here, so `number` is left for the conversion in the tail.
    if (c == '%') pattern += '%';
    pattern += c;
  }
  pattern += pattern_tail;
  return script::FormatFlagFileName(CStringUTF8(pattern), number);
}

namespace {

bool HasPrefix(const TemplateContext* context) {
  return context != nullptr && !context->PresentationMode.IsEmpty();
}

}  // namespace

// ---- CExFuncFlag ----

CExFuncFlag::CExFuncFlag(CScriptVM& vm, const TemplateContext* context)
    : CFuncFlag(vm), m_context(context) {}

CStringUTF8 CExFuncFlag::GetFlagFileName(int32_t no) {
  if (!HasPrefix(m_context)) return CFuncFlag::GetFlagFileName(no);
  return ModeFileName(m_context->PresentationMode, "_SaveData%03d.dat", no);
}

void CExFuncFlag::RestoreKeepingGlobals(const std::function<void()>& restore) {
  if (m_variables == nullptr) {
    restore();
    return;
  }
  // The copy has to be taken before `restore` runs, because the callback may overwrite bank1 with
  // the rest of the table.
  const script::ValueBank kept = m_variables->bank1;
  const bool saved = SaveSystemBankByConfig();
  restore();
  const bool read = CheckSystemFlags();
  // A failed write counts even when the read succeeds: the file then still holds an older bank,
  // which the read has just put into the table.
  if (!saved || !read) m_variables->bank1 = kept;
}

// ---- CExFuncOneMes ----

CExFuncOneMes::CExFuncOneMes(CScriptVM& vm, const TemplateContext* context)
    : CFuncOneMes(vm), m_context(context) {}

CStringUTF8 CExFuncOneMes::GetReadFileName() {
  CStringUTF8 name;
  if (!HasPrefix(m_context)) {
    name = CStringUTF8("%SAVE%_onemes.dat");
  } else {
    IProfileJson* node = CSystemInfo::Instance().GetValueByPath("System:OneMes:File");
    if (node) name = node->GetString();
  }
  return ExpandPathMacros(name);
}

void CExFuncOneMes::CheckBuffer() {
  // The order of the tests matters, since each one guards the dereference in the next.
  if (m_record == nullptr || !m_record->has_value() || (*m_record)->empty()) {
    throw CExecException(CStringUTF8("既読バッファが作成されていません。"));
  }
}

void CExFuncOneMes::InitReadRecord() {
  // The base sizes and clears the record, then saves through SaveReadRecord
  // when no file exists.
  CFuncOneMes::Create();
}

void CExFuncOneMes::LoadReadRecord() {
  CheckBuffer();
  try {
    CFuncOneMes::Load();
  } catch (const CString& text) {
    throw CExecException(CStringUTF8(text.GetString()));
  }
}

void CExFuncOneMes::SaveReadRecord() {
  CheckBuffer();
  try {
    CFuncOneMes::Save();
  } catch (const CString& text) {
    throw CExecException(CStringUTF8(text.GetString()));
  }
}

// ---- CExFuncBacklog ----

CExFuncBacklog::CExFuncBacklog(CScriptVM& vm, const TemplateContext* context)
    : CFuncBacklog(vm), m_context(context) {}

void CExFuncBacklog::JumpToEntry(int32_t n) {
  CBacklogEntry* entry = ValidEntry(n);
  if (entry == nullptr || m_variables == nullptr) return;
  CExFuncFlag flags(m_vm, m_context);
  flags.RestoreKeepingGlobals([&] {
    m_variables->CopyValues(entry->variables);
    m_snapshot.Assign(entry->flags);
  });
  // Raised last, so the variables, the flags and the Global bank are already in place.
  m_document.ThrowExceptionEvent(script::kEventResume);
}

}  // namespace gamemode
