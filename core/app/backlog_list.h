#pragma once
// Stand-in for the message history (the backlog): newest entry first, each
// with the code bytes recorded for its message. The virtual machine opens an
// entry at the first text of a message and records into the newest one. The
// backlog module replaces this with the full entries (value, voice mark and
// the tables of the jump point) and sets the capacity from the settings.
#include <cstdint>
#include <deque>
#include <vector>

struct CBacklogEntry {
  std::vector<uint8_t> code;  // kept zero-terminated once anything was recorded
};

class CBacklogList {
 public:
  // 0 keeps every entry.
  void SetCapacity(uint32_t capacity) { m_capacity = capacity; }
  uint32_t GetCapacity() const { return m_capacity; }

  // A new empty entry at the front, after making room.
  void OpenEntry() {
    while (m_capacity > 0 && !m_entries.empty() && m_entries.size() >= m_capacity) {
      m_entries.pop_back();
    }
    m_entries.emplace_front();
  }
  // Appends a byte to the newest entry's code, keeping the record zero-terminated.
  void AppendCode(uint8_t byte) {
    if (m_entries.empty()) return;
    std::vector<uint8_t>& code = m_entries.front().code;
    if (!code.empty()) code.pop_back();
    code.push_back(byte);
    code.push_back(0);
  }
  const std::deque<CBacklogEntry>& GetEntries() const { return m_entries; }
  void Clear() { m_entries.clear(); }

 private:
  std::deque<CBacklogEntry> m_entries;
  uint32_t m_capacity = 0;
};
