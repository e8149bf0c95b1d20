#include "core/app/menu_accelerator.h"

using namespace platform;

void CAcceleratorTable::LoadDefault() {
  m_entries.clear();
  constexpr uint8_t kAltVirt =
      AcceleratorEntry::kVirtKey | AcceleratorEntry::kNoInvert | AcceleratorEntry::kAlt;
  m_entries.push_back({kAltVirt, static_cast<uint16_t>(VK_F4), 40002});
  m_entries.push_back({kAltVirt, static_cast<uint16_t>(VK_RETURN), 40009});
}

uint16_t CAcceleratorTable::Find(const MessageRecord& record, const InputState& keys) const {
  if (record.message != WM_KEYDOWN && record.message != WM_SYSKEYDOWN) return 0;
  const bool alt = (record.lparam & kKeyAltDown) != 0;
  const bool shift = keys.shift_down();
  const bool control = keys.control_down();
  for (const AcceleratorEntry& e : m_entries) {
    if ((e.flags & AcceleratorEntry::kVirtKey) == 0) continue;  // character accelerators: none here
    if (e.key != record.wparam) continue;
    if (((e.flags & AcceleratorEntry::kAlt) != 0) != alt) continue;
    if (((e.flags & AcceleratorEntry::kShift) != 0) != shift) continue;
    if (((e.flags & AcceleratorEntry::kControl) != 0) != control) continue;
    return e.command;
  }
  return 0;
}
