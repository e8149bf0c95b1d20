#include "script/modules/func_flag.h"

#include <algorithm>
#include <vector>

#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/system_info.h"
#include "script/modules/save_files.h"

namespace {

constexpr const char* kCreateFailed = "%s の作成に失敗しました。";
constexpr const char* kReadFailed = "%s の読み込みに失敗しました。";
constexpr const char* kMaybeDamaged = "%s が壊れている可能性があります";

size_t BankSize(int32_t setting) { return setting > 0 ? static_cast<size_t>(setting) : 0; }

// Assigns the first `count` values of `from` into `to`.
void AssignValues(script::ValueBank& to, const script::ValueBank& from, size_t count) {
  for (size_t i = 0; i < count; ++i) to[i].Assign(from[i]);
}

}  // namespace

CFuncFlag::CFuncFlag(CScriptVM& vm) : CFunc(vm), m_snapshot(m_document.GetSnapshotFlagTable()) {}

void CFuncFlag::Execute(CScript& /*script*/) {
  switch (PopInt()) {
    case 0:
      InitBanks();
      return;
    case 1:
      SaveByArgument();
      return;
    case 2:
      LoadByArgument();
      return;
    case 3:
      SaveSystemBankByConfig();
      return;
    default:
      return;
  }
}

// ---- Names, settings and messages ----

CStringUTF8 CFuncFlag::GetFlagFileName(int32_t no) {
  IProfileJson* node = CSystemInfo::Instance().GetValueByPath("System:Flag:Name");
  return script::FormatFlagFileName(node ? node->GetString() : CStringUTF8(), no);
}

CStringUTF8 CFuncFlag::DisplayName(int32_t /*no*/, const CStringUTF8& name) {
  if (!name.IsEmpty()) return name;
  IProfileJson* node = CSystemInfo::Instance().GetValueByPath("System:Flag:Name");
  return node ? node->GetString() : CStringUTF8();
}

void CFuncFlag::ShowMessage(const CStringUTF8& text) { m_document.ShowMessageBox(text, 0); }

int32_t CFuncFlag::SystemNo() { return CSystemInfo::Instance().GetFlag("SystemNo"); }

CVariableTable CFuncFlag::NewSystemTable() {
  CVariableTable table;
  table.bank0.resize(BankSize(CSystemInfo::Instance().GetFlag("Local")));
  table.bank1.resize(BankSize(CSystemInfo::Instance().GetFlag("Global")));
  return table;
}

void CFuncFlag::WarnOnCountMismatch(int32_t no, size_t file_count) {
  if (m_variables == nullptr || file_count == m_variables->bank1.size()) return;
  ShowMessage(FormatString(kMaybeDamaged, DisplayName(no, GetFlagFileName(no))));
}

// ---- Flag files ----

bool CFuncFlag::WriteFlagFile(int32_t no, const CVariableTable& table) {
  const CStringUTF8 name = GetFlagFileName(no);
  if (!script::WriteSaveFile(name, table.Serialize())) {
    ShowMessage(FormatString(kCreateFailed, DisplayName(no, name)));
    return false;
  }
  return true;
}

bool CFuncFlag::ReadFlagFile(int32_t no, CVariableTable& table) {
  const CStringUTF8 name = GetFlagFileName(no);
  std::vector<uint8_t> bytes;
  if (script::ReadSaveFile(name, bytes)) {
    // Bytes after the table are not part of it and are ignored.
    script::ByteReader in(bytes);
    CVariableTable read;
    if (read.ReadFrom(in)) {
      table = std::move(read);
      return true;
    }
  }
  ShowMessage(FormatString(kReadFailed, DisplayName(no, name)));
  return false;
}

// ---- Banks ----

void CFuncFlag::InitBanks() {
  if (m_variables == nullptr) return;
  m_variables->bank0.resize(BankSize(CSystemInfo::Instance().GetFlag("Local")));
  m_variables->bank1.resize(BankSize(CSystemInfo::Instance().GetFlag("Global")));
  const int32_t no = SystemNo();
  CVariableTable table;
  bool ok = false;
  if (!script::SaveFileExists(GetFlagFileName(no))) {
    table = NewSystemTable();
    ok = WriteFlagFile(no, table);
  } else {
    ok = ReadFlagFile(no, table);
  }
  if (!ok) return;
  WarnOnCountMismatch(no, table.bank1.size());
  AssignValues(m_variables->bank1, table.bank1,
               std::min(table.bank1.size(), m_variables->bank1.size()));
}

bool CFuncFlag::SaveSystemBank(int32_t no) {
  if (m_variables == nullptr) return false;
  CVariableTable table;
  // A file that cannot be read starts again as a new one, and a short bank 1
  // grows: every live Global value is written, none is lost to a damaged file.
  if (!ReadFlagFile(no, table)) table = NewSystemTable();
  WarnOnCountMismatch(no, table.bank1.size());
  const size_t live = m_variables->bank1.size();
  if (table.bank1.size() < live) table.bank1.resize(live);
  AssignValues(table.bank1, m_variables->bank1, live);
  table.name = m_variables->name;
  return WriteFlagFile(no, table);
}

bool CFuncFlag::SaveSystemBankByConfig() { return SaveSystemBank(SystemNo()); }

bool CFuncFlag::CheckSystemFlags() {
  if (m_variables == nullptr) return false;
  const int32_t no = SystemNo();
  CVariableTable table;
  if (!ReadFlagFile(no, table)) return false;
  WarnOnCountMismatch(no, table.bank1.size());
  AssignValues(m_variables->bank1, table.bank1,
               std::min(table.bank1.size(), m_variables->bank1.size()));
  return true;
}

// ---- Slots ----

void CFuncFlag::SaveByArgument() { SaveSlot(PopInt()); }

void CFuncFlag::LoadByArgument() { LoadSlot(PopInt()); }

bool CFuncFlag::SaveSlot(int32_t n) {
  if (m_variables == nullptr) return false;
  // The system flag file takes the current main script's name. One that
  // cannot be read is left as it is rather than written over with nothing.
  const int32_t no = SystemNo();
  CVariableTable system;
  if (ReadFlagFile(no, system)) {
    WarnOnCountMismatch(no, system.bank1.size());
    system.name = m_variables->name;
    WriteFlagFile(no, system);
  }
  m_document.SaveMessageStack(m_snapshot);
  std::vector<uint8_t> bytes;
  script::ByteWriter out(bytes);
  m_variables->WriteTo(out);
  m_snapshot.Save(out);
  const CStringUTF8 name = GetFlagFileName(n);
  if (!script::WriteSaveFile(name, bytes)) {
    ShowMessage(FormatString(kCreateFailed, DisplayName(n, name)));
    return false;
  }
  return true;
}

bool CFuncFlag::LoadSlot(int32_t n) {
  if (m_variables == nullptr) return false;
  const CStringUTF8 name = GetFlagFileName(n);
  auto refuse = [&] {
    ShowMessage(FormatString(kReadFailed, DisplayName(n, name)));
    return false;
  };
  std::vector<uint8_t> bytes;
  if (!script::ReadSaveFile(name, bytes)) return refuse();
  script::ByteReader in(bytes);
  CVariableTable variables;
  CFlagTable flags;
  if (!variables.ReadFrom(in) || !flags.Load(in)) return refuse();
  // The scripts the slot resumes in must load and hold the positions it
  // names; the resume itself only runs once everything is known to be good.
  if (auto* doc = dynamic_cast<CVUMAWinDoc*>(&m_document)) {
    try {
      (void)doc->LoadMessageStack(flags);
    } catch (const CExecException&) {
      return refuse();
    }
  }
  m_variables->CopyValues(variables);
  m_snapshot = std::move(flags);
  CheckSystemFlags();
  m_document.ThrowExceptionEvent(script::kEventResume);
  return true;  // not reached: the resume event leaves the module
}
