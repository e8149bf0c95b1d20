#pragma once
// The accelerator table of the main window: key combinations that become menu
// commands before the key reaches anything else. Entries keep the classic flag
// bits, since scripts add their own (virtual key, Shift, Ctrl, Alt).
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "platform/input_state.h"
#include "platform/message_record.h"

struct AcceleratorEntry {
  static constexpr uint8_t kVirtKey = 0x01;
  static constexpr uint8_t kNoInvert = 0x02;
  static constexpr uint8_t kShift = 0x04;
  static constexpr uint8_t kControl = 0x08;
  static constexpr uint8_t kAlt = 0x10;

  uint8_t flags = 0;
  uint16_t key = 0;
  uint16_t command = 0;
};

class CAcceleratorTable {
 public:
  CAcceleratorTable() { ResetPending(); }

  // Table 103 of the resources: Alt+F4 quits, Alt+Enter toggles full screen.
  void LoadDefault();

  // The entries scripts add for the next build, starting with the two built-in
  // ones. An entry whose flags and key are pending already is not added (the
  // first one wins); false then.
  bool AddPending(const AcceleratorEntry& entry);
  // The pending entries replace the active table; the pending list starts
  // again from the built-in entries, Alt+F4 then Alt+Enter.
  void BuildFromPending();
  const std::vector<AcceleratorEntry>& GetPending() const { return m_pending; }
  void Add(const AcceleratorEntry& entry) { m_entries.push_back(entry); }
  void Clear() { m_entries.clear(); }
  const std::vector<AcceleratorEntry>& GetEntries() const { return m_entries; }

  // The command a key-down message stands for, or 0. Modifiers come from the
  // message (Alt) and the live key state (Shift, Ctrl).
  uint16_t Find(const platform::MessageRecord& record, const platform::InputState& keys) const;

 private:
  void ResetPending();

  std::vector<AcceleratorEntry> m_entries;
  std::vector<AcceleratorEntry> m_pending;
};
