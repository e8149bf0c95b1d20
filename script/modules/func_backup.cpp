/*
 * Keeps named, numbered value lists in a flag table and lets scripts test, read, store and remove
 * them. Execute pops the request number first and the chosen branch then pops its own arguments,
 * so the order of the pops is the calling convention. Testing and reading push one result; storing
 * and removing push none.
 */
#include "script/modules/func_backup.h"

#include <algorithm>

namespace {

// Going through unsigned makes negative numbers wrap in a defined way: -1 becomes 65535 and 65537
// becomes 1.
uint16_t Low16(int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF); }

}  // namespace

void CFuncBackup::SetRecord() {
  CFlagRecord record;
  record.name = PopText();
  record.number = Low16(PopInt());
  const int32_t count = PopInt();
  // A count of zero or less pops no values and still reaches Set, with an empty list.
  if (count > 0) {
    std::vector<CScriptValue>& stack = m_vm.GetValueStack();
    // The check comes before the reserve, so a huge count allocates nothing. A count of 3 with two
    // values left empties the stack and skips Set, leaving the table as it was.
    if (static_cast<size_t>(count) > stack.size()) {
      // Popping the missing values one by one would show a message for each.
      stack.clear();
      m_document.ShowMessageBox(m_document.FormatScriptError(CStringUTF8("Stack does not exist.")),
                                0);
      return;
    }
    record.values.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const CScriptValue popped = PopValue();
      // The resolved value may be the popped copy itself, so that copy has to stay alive until the
      // switch is done.
      const CScriptValue& v = popped.ResolveValue();
      switch (v.GetType()) {
        case CScriptValue::kTypeText:
          record.values.emplace_back(v.GetOwnText());
          break;
        case CScriptValue::kTypeInt:
          record.values.emplace_back(v.GetInt());
          break;
        default:
          record.values.emplace_back(0);
          break;
      }
    }
  }
  m_table.Set(record);
}

void CFuncBackup::GetValue() {
  const CStringUTF8 name = PopText();
  const uint16_t number = Low16(PopInt());
  const uint16_t index = Low16(PopInt());
  const CFlagRecord* record = m_table.Find(name.view(), number);
  if (record == nullptr) {
    PushResult(-1);
    return;
  }
  // An index of -1 arrives here as 65535 and so normally counts as past the end.
  if (index < record->values.size()) {
    PushResult(record->values[index]);
    return;
  }
  PushResult(0);
  m_document.ShowMessageBox(m_document.FormatScriptError(FormatString(
                                "parent[%s]のchild[%d]の%dは存在しません", name,
                                static_cast<int32_t>(number), static_cast<int32_t>(index))),
                            0);
}

void CFuncBackup::Execute(CScript& /*script*/) {
  switch (PopInt()) {
    case 0: {
      const CStringUTF8 name = PopText();
      const uint16_t number = Low16(PopInt());
      PushResult(m_table.Find(name.view(), number) != nullptr ? 1 : 0);
      return;
    }
    case 1:
      GetValue();
      return;
    case 2:
      SetRecord();
      return;
    case 3: {
      const CStringUTF8 name = PopText();
      const uint16_t number = Low16(PopInt());
      if (m_table.Find(name.view(), number) == nullptr) return;
      // The other records of the name go back after the name is removed.
      std::vector<CFlagRecord> others;
      // Remove works on a whole name, so its siblings are copied out first: removing number 2 of
      // 1, 2 and 3 puts 1 and 3 back.
      for (const CFlagRecord& r : m_table.GetRecords()) {
        if (r.name == name && r.number != number) others.push_back(r);
      }
      m_table.Remove(name.view());
      for (const CFlagRecord& r : others) m_table.Set(r);
      return;
    }
    case 4:
      m_table.Remove(PopText().view());
      return;
    case 5:
      m_table.Clear();
      return;
    default:
      return;
  }
}
