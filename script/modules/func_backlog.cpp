/*
 * Serves the script's numbered requests on the document's message history: Execute pops the
 * sub-function number, then that request's own arguments. Request 2 opens an entry and 3 closes
 * it, with bits of the variable table's flag word marking the state in between. Request 4 stores
 * variables and flags in an entry, and 6 puts them back. A host that is not the engine's document
 * has no list, so every entry lookup there ends in the error message.
 */
#include "script/modules/func_backlog.h"

#include <memory>

#include "core/app/vuma_win_doc.h"
#include "core/base/system_info.h"
#include "script/modules/func_flag.h"

namespace {

CBacklogList* FindBacklog(script::ScriptHost& host) {
  auto* doc = dynamic_cast<CVUMAWinDoc*>(&host);
  return doc ? &doc->GetBacklog() : nullptr;
}

}  // namespace

CFuncBacklog::CFuncBacklog(CScriptVM& vm)
    : CFunc(vm), m_list(FindBacklog(m_document)), m_snapshot(m_document.GetSnapshotFlagTable()) {}

CBacklogEntry* CFuncBacklog::ValidEntry(int32_t n) {
  CBacklogEntry* entry = m_list ? m_list->GetEntry(n) : nullptr;
  if (entry == nullptr) {
    m_document.ShowMessageBox(
        m_document.FormatScriptError(FormatString("履歴番号 %d は不正です", n)), 0);
  }
  return entry;
}

// Safe to repeat: while the open bit is set, a second call adds no further entry.
void CFuncBacklog::BeginEntry() {
  if (m_variables == nullptr || m_list == nullptr) return;
  uint32_t& flags = m_variables->flag_word;
  if ((flags & script::kFlagHistoryOn) == 0) return;
  if ((flags & script::kFlagHistoryEntryOpen) == 0) m_list->OpenEntry();
  flags |= script::kFlagHistoryEntryOpen;
}

// The order matters: the system bank is saved before the entry's values replace the current ones,
// and the system flags are checked against the restored state.
void CFuncBacklog::JumpToEntry(int32_t n) {
  CBacklogEntry* entry = ValidEntry(n);
  if (entry == nullptr || m_variables == nullptr) return;
  CFuncFlag flags(m_vm);
  flags.SaveSystemBankByConfig();
  m_variables->CopyValues(entry->variables);
  m_snapshot.Assign(entry->flags);
  flags.CheckSystemFlags();
  m_document.ThrowExceptionEvent(script::kEventResume);
}

void CFuncBacklog::GetEntryText(int32_t n) {
  CBacklogEntry* entry = ValidEntry(n);
  if (entry == nullptr) return;
  // A copy of the record runs, with history off for the run: the entry may
  // not change or go away while its code is running.
  auto image = std::make_shared<script::ScriptImage>();
  image->bytes = entry->code;
  // The code must end in a zero byte: {5} becomes {5, 0}, and an empty record becomes {0}.
  if (image->bytes.empty() || image->bytes.back() != 0) image->bytes.push_back(0);
  const uint32_t history = m_variables ? m_variables->flag_word & script::kFlagHistoryOn : 0;
  if (m_variables) m_variables->flag_word &= ~script::kFlagHistoryOn;
  // Restoring in a destructor also covers a run left by an exception; if history was off, the
  // saved bit is 0 and it stays off.
  struct RestoreHistory {
    CVariableTable* table;
    uint32_t bit;
    ~RestoreHistory() {
      if (table) table->flag_word |= bit;
    }
  } restore{m_variables, history};
  m_document.RunCodeNested(script::CodeAddress{image, 0});
  CStringUTF8& text = m_document.GetTextBuffer();
  // Pushed before the clearing below, because text refers to the document's own buffer.
  PushResult(text);
  text = CStringUTF8();
}

void CFuncBacklog::Execute(CScript& /*script*/) {
  const int32_t sub = PopInt();
  switch (sub) {
    case 0:
      if (m_list) {
        IProfileJson* node = CSystemInfo::Instance().GetValueByPath("System:BackLog");
        m_list->SetCapacity(node ? node->GetInt() : 0);
      }
      return;
    case 1:
      if (m_list) m_list->Clear();
      // An entry left open would have nothing to record into.
      if (m_variables) {
        m_variables->flag_word &= ~(script::kFlagHistoryEntryOpen | script::kFlagHistoryRecordCode);
      }
      return;
    case 2:
      BeginEntry();
      return;
    case 3:
      if (m_variables == nullptr || (m_variables->flag_word & script::kFlagHistoryOn) == 0) return;
      // The terminating zero goes only into an entry that is still open, so closing twice adds
      // one.
      if ((m_variables->flag_word & script::kFlagHistoryEntryOpen) && m_list) m_list->AppendCode(0);
      m_variables->flag_word &= ~(script::kFlagHistoryEntryOpen | script::kFlagHistoryRecordCode);
      return;
    case 4: {
      CBacklogEntry* entry = ValidEntry(PopInt());
      if (entry == nullptr) return;
      // The snapshot must be refreshed first, since the next line copies it into the entry.
      m_document.SaveMessageStack(m_snapshot);
      entry->flags.Assign(m_snapshot);
      if (m_variables) entry->variables.CopyValues(*m_variables);
      return;
    }
    case 5:
      GetEntryText(PopInt());
      return;
    case 6:
      JumpToEntry(PopInt());
      return;
    case 7: {
      // Popped from the top: mode, entry number, then for mode 0 the value to store.
      const int32_t mode = PopInt();
      const int32_t n = PopInt();
      // The value to store is taken off the stack also when n is invalid.
      CScriptValue value;
      if (mode == 0) PopArgument(value);
      CBacklogEntry* entry = ValidEntry(n);
      if (entry == nullptr) return;
      if (mode == 0) {
        entry->value.Assign(value);
      } else {
        PushResult(entry->value);
      }
      return;
    }
    case 8: {
      CBacklogEntry* entry = ValidEntry(PopInt());
      // An invalid number still pushes 0, whereas requests 5 and 7 push nothing then.
      PushResult(entry != nullptr && entry->voice_mark != 0 ? 1 : 0);
      return;
    }
    case 9:
      PushResult(static_cast<int32_t>(m_list ? m_list->GetCount() : 0));
      return;
    default:
      return;
  }
}
