#pragma once
// Resource limits of the engine, in one place. Each is far beyond what a real
// game meets and low enough that no script or data file can make the engine
// allocate more than the machine can give. Passing one is a clear error (a
// script error with the trace, or the file's own message), never a crash.
#include <cstddef>
#include <cstdint>

namespace base {

// Whole-file reads: scripts, JSON and CSV files, loose files and entries read
// whole into memory. Sizes are taken as 64-bit values before this check, so a
// file of 4 GiB and more is never read modulo 2^32.
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t{256} << 20;
// The message of a file over that size (with the file's name before it).
inline constexpr char kFileTooLarge[] = "ファイルが大きすぎます";

// SystemInfo.json, the game's description: a few kilobytes in practice.
inline constexpr uint64_t kMaxSystemInfoBytes = uint64_t{4} << 20;

// Values on the script value stack at once.
inline constexpr size_t kMaxValueStack = size_t{1} << 20;

// Scripts on the running frame's script stack (calls inside calls).
inline constexpr size_t kMaxScriptStackDepth = 1024;

// Local variables one compiled script may declare (refused at load), and the
// locals of all scripts on the running frame's stack together.
inline constexpr uint32_t kMaxScriptLocals = 65536;
inline constexpr uint64_t kMaxStackLocals = uint64_t{1} << 20;
// File bytes of the scripts on the running frame's stack together (each call
// of a script file holds its own copy).
inline constexpr uint64_t kMaxStackScriptBytes = uint64_t{512} << 20;

// Bytes in the message text buffer.
inline constexpr size_t kMaxTextBuffer = size_t{4} << 20;

// Sides of the main window's client area from the settings.
inline constexpr uint32_t kMaxWindowSide = 16384;

// Nesting of embedded code (text escape 1, choice captions) in the assembler
// and the lister, the same as the engine's.
inline constexpr int kMaxCodeNesting = 64;

}  // namespace base
