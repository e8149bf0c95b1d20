/*
 * Shifts each name byte by a key taken from its position and the whole length, so a partial span
 * restores wrongly.
 */
#include "core/base/archive_name.h"

void UnscrambleEntryName(std::span<uint8_t> name) {
  for (size_t i = 0; i < name.size(); ++i) {
    name[i] = static_cast<uint8_t>(name[i] + base::entry_name_key(name.size(), i));
  }
}

namespace base {

void scramble_entry_name(std::span<uint8_t> name) {
  for (size_t i = 0; i < name.size(); ++i) {
    name[i] = static_cast<uint8_t>(name[i] - entry_name_key(name.size(), i));
  }
}

}  // namespace base
