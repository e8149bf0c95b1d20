#pragma once
// What the game mode's save files are named after and switched by: the mode
// name (the template manager's start argument 18, such as "adv") and the seek
// switch (argument 90). The template manager owns one and keeps it current;
// the flag, read-record and seek classes hold a pointer to it.
#include <cstdint>

#include "core/base/string_utf8.h"

namespace gamemode {

struct SaveContext {
  CStringUTF8 mode_name;
  bool seek_enabled = false;
};

// The expanded name of `pattern_tail` in the save folder behind the mode
// name: "%SAVE%" + mode name + tail, the tail holding exactly one integer
// conversion formatted with `number`. A '%' in the mode name is literal.
// Empty when the name is refused (it would leave the save folder).
CStringUTF8 ModeFileName(const CStringUTF8& mode_name, const char* pattern_tail, int32_t number);

}  // namespace gamemode
