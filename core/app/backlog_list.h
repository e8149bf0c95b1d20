#pragma once
// The message history (the backlog): one entry per message the game has
// shown, newest first. Each entry keeps the code that printed its message
// (re-run to show the text again), one script value (the game-mode screens
// show it as the speaker's name), a voice mark, and the tables of its jump
// point. The virtual machine opens entries and records into the newest one;
// the backlog module (script module 23) sizes, closes, reads, re-runs and
// jumps to them.
//
// Capacity: 0 until a script sets it from the settings, and 0 keeps every
// entry. Above 0, opening an entry first drops the oldest ones while the list
// holds at least the capacity, so a capacity lowered below the count trims
// the list at the next message instead of letting it grow without end.
//
// Ownership: the document owns the list, the list owns its entries. Entry
// pointers stay valid until the next OpenEntry or Clear. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "script/script_value.h"
#include "script/variable_table.h"

struct CBacklogEntry {
  // Recorded code bytes, kept ending in a zero byte (an end instruction) once
  // anything was recorded, so the record run as code always ends.
  std::vector<uint8_t> code;
  CScriptValue value;  // integer 0
  uint8_t voice_mark = 0;
  CFlagTable flags;          // the jump point's flags, "message stack" records included
  CVariableTable variables;  // the jump point's variables
};

class CBacklogList {
 public:
  void SetCapacity(int32_t capacity) { m_capacity = capacity; }
  int32_t GetCapacity() const { return m_capacity; }
  size_t GetCount() const { return m_entries.size(); }

  // Entry n (0 = newest), or null when n is outside the list.
  CBacklogEntry* GetEntry(int64_t n);
  CBacklogEntry* GetNewest() { return GetEntry(0); }

  // A new empty entry at the front, after making room (see the capacity rule).
  void OpenEntry();
  // Appends a byte to the newest entry's code, keeping it zero-terminated;
  // nothing when the list is empty.
  void AppendCode(uint8_t byte);
  // The voice module's mark: when `flag_word` has history on and code being
  // recorded (or recording suspended by a plug-in call), the newest entry's
  // voice mark becomes 1. Nothing when the list is empty.
  void MarkVoice(uint32_t flag_word);
  // Deletes every entry; the capacity stays.
  void Clear() { m_entries.clear(); }

 private:
  std::vector<std::unique_ptr<CBacklogEntry>> m_entries;  // newest first
  int32_t m_capacity = 0;
};

// The entry at n of `list`, or null when n < 0 or n >= count.
inline CBacklogEntry* GetBacklogEntry(CBacklogList& list, int64_t n) { return list.GetEntry(n); }
