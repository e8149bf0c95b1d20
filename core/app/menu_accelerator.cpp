/*
 * Find searches the active list, while script entries gather in a pending list that
 * BuildFromPending copies over it.
 */
#include "core/app/menu_accelerator.h"

#include <iterator>

using namespace platform;

namespace {

constexpr uint8_t kAltVirt =
    AcceleratorEntry::kVirtKey | AcceleratorEntry::kNoInvert | AcceleratorEntry::kAlt;
constexpr AcceleratorEntry kBuiltIn[] = {
    {kAltVirt, static_cast<uint16_t>(VK_F4), 40002},
    {kAltVirt, static_cast<uint16_t>(VK_RETURN), 40009},
};

}  // namespace

void CAcceleratorTable::LoadDefault() {
  m_entries.assign(std::begin(kBuiltIn), std::end(kBuiltIn));
}

void CAcceleratorTable::ResetPending() {
  m_pending.assign(std::begin(kBuiltIn), std::end(kBuiltIn));
}

bool CAcceleratorTable::AddPending(const AcceleratorEntry& entry) {
  for (const AcceleratorEntry& e : m_pending) {
    // The command is not compared, so a second Alt+F4 with flags 0x13 is refused. With flags 0x11
    // it counts as new, yet Find still stops at the earlier 40002.
    if (e.flags == entry.flags && e.key == entry.key) return false;
  }
  m_pending.push_back(entry);
  return true;
}

void CAcceleratorTable::BuildFromPending() {
  m_entries = m_pending;
  ResetPending();
}

uint16_t CAcceleratorTable::Find(const MessageRecord& record, const InputState& keys) const {
  // Windows reports keys pressed with Alt as WM_SYSKEYDOWN, so both messages must pass.
  if (record.message != WM_KEYDOWN && record.message != WM_SYSKEYDOWN) return 0;
  const bool alt = (record.lparam & kKeyAltDown) != 0;
  const bool shift = keys.shift_down();
  const bool control = keys.control_down();
  for (const AcceleratorEntry& e : m_entries) {
    if ((e.flags & AcceleratorEntry::kVirtKey) == 0) continue;  // character accelerators: none here
    if (e.key != record.wparam) continue;
    // Modifiers must match both ways: Ctrl+Alt+Enter does not trigger the Alt+Enter entry, because
    // that entry lacks kControl.
    if (((e.flags & AcceleratorEntry::kAlt) != 0) != alt) continue;
    if (((e.flags & AcceleratorEntry::kShift) != 0) != shift) continue;
    if (((e.flags & AcceleratorEntry::kControl) != 0) != control) continue;
    return e.command;
  }
  return 0;
}
