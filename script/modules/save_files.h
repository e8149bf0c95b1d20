#pragma once
// The files of the flag and already-read modules: whole-file reads with a size
// cap, atomic writes, the exact-name existence test, and the flag-file name
// template.
//
// Every write goes to a temporary file beside the target and replaces it only
// once complete and flushed, so a failed or interrupted save leaves the old
// file byte for byte. Names are engine paths after ExpandPathMacros.
//
// Threading: main thread only (the settings are read on it).
#include <cstdint>
#include <span>
#include <vector>

#include "core/base/string_utf8.h"

namespace script {

// Larger files are not read (a save holds tables of script values, far less).
inline constexpr uint64_t kMaxSaveFileBytes = uint64_t{64} << 20;

// The whole file at `path` into `out`; false (out unchanged) when it cannot be
// opened or read, or is larger than `max_bytes`.
bool ReadSaveFile(const CStringUTF8& path, std::vector<uint8_t>& out,
                  uint64_t max_bytes = kMaxSaveFileBytes);
// `bytes` as the new contents of `path`, atomically; false when any step failed
// (the old file is then unchanged). After a save, the temporary files that
// writers which died mid-save left beside it are removed.
bool WriteSaveFile(const CStringUTF8& path, std::span<const uint8_t> bytes);
// True when a file of exactly this name exists (letter case aside).
bool SaveFileExists(const CStringUTF8& path);

// The flag-file name for number `no` from the template `pattern` ("System"
// "Flag" "Name"): the folder macros expanded, with the template formatted as
// printf would with `no` as its one argument. The template must hold exactly
// one integer conversion (flags, width and precision allowed; "%%" is a '%').
// A '%' inside a substituted folder is an ordinary character. Empty when the
// template is refused or the name would leave its folder.
CStringUTF8 FormatFlagFileName(const CStringUTF8& pattern, int32_t no);

}  // namespace script
