/*
 * Recording and voice marks go to the front entry, the newest, while trimming takes old entries
 * from the back.
 */
#include "core/app/backlog_list.h"

CBacklogEntry* CBacklogList::GetEntry(int64_t n) {
  if (n < 0 || static_cast<uint64_t>(n) >= m_entries.size()) return nullptr;
  return m_entries[static_cast<size_t>(n)].get();
}

void CBacklogList::OpenEntry() {
  if (m_capacity > 0) {
    // With capacity 3 and 5 entries, three are dropped, so the insert below ends at exactly 3.
    while (!m_entries.empty() && m_entries.size() >= static_cast<size_t>(m_capacity)) {
      m_entries.pop_back();
    }
  }
  m_entries.insert(m_entries.begin(), std::make_unique<CBacklogEntry>());
}

void CBacklogList::AppendCode(uint8_t byte) {
  if (m_entries.empty()) return;
  std::vector<uint8_t>& code = m_entries.front()->code;
  // The old terminator goes first: recording 5 then 6 gives 5 0, then 5 6 0.
  if (!code.empty()) code.pop_back();
  code.push_back(byte);
  code.push_back(0);
}

void CBacklogList::MarkVoice(uint32_t flag_word) {
  if (m_entries.empty() || (flag_word & script::kFlagHistoryOn) == 0) return;
  if ((flag_word & (script::kFlagHistoryRecordCode | script::kFlagHistorySuspended)) == 0) return;
  m_entries.front()->voice_mark = 1;
}
