/*
 * Pushes references to a run of variables, checking the whole run against the chosen bank before
 * the first push, so a refusal leaves no partial result.
 */
#include "script/modules/func_reference.h"

void CFuncReference::Execute(CScript& script) {
  if (PopInt() != 0) return;
  const int32_t scope = PopInt();
  const int32_t first = PopInt();
  const int32_t count = PopInt();
  if (scope < 0 || scope > 2 || count <= 0) return;
  const script::ValueBank* bank = nullptr;
  if (scope == 2) {
    bank = &script.GetLocals();
  } else if (m_variables != nullptr) {
    bank = scope == 0 ? &m_variables->bank0 : &m_variables->bank1;
  }
  // 64-bit, so first + count cannot wrap.
  const int64_t end = int64_t{first} + count;
  if (bank == nullptr || first < 0 || end > static_cast<int64_t>(bank->size())) {
    m_document.ShowMessageBox(m_document.FormatScriptError(CStringUTF8("Reference out of range.")),
                              0);
    return;
  }
  // With first 5 and count 3, end is 8 and the pushes go 7, 6, 5.
  for (int64_t index = end - 1; index >= first; --index) {
    PushResult(bank->MakeReference(static_cast<uint32_t>(index)));
  }
}
