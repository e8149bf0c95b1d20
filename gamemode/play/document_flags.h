#pragma once
// The bits of the document's flag word (the variable table's) that the play
// screens read. One home for them, so any screen's header can be included
// beside any other's.
//
// 0x4 is set while a game is in progress (saving, the title command and the
// configuration's "base:title" work only then). 0x1000 marks a section that
// leaves no record: messages are not marked read, nothing is saved, going
// forward is refused. The screens name these bits by what they test of them;
// the names of one bit are the same value.
#include <cstdint>

namespace gamemode {

inline constexpr uint32_t kFlagInGame = 0x4;
inline constexpr uint32_t kFlagSaveAllowed = kFlagInGame;
inline constexpr uint32_t kFlagCtrlSkip = 0x200;
inline constexpr uint32_t kFlagClickLatch = 0x400;
inline constexpr uint32_t kFlagNoRecord = 0x1000;
inline constexpr uint32_t kFlagNoForward = kFlagNoRecord;
inline constexpr uint32_t kFlagNoReadMark = kFlagNoRecord;

}  // namespace gamemode
