#pragma once
// The music list: a CSV file that maps music IDs to sound files, titles and
// the Global variables that mark a music as heard. Shared by the game-mode
// audio manager and the audio extension.
//
// Format: comma-separated text, every non-empty line a row (the first one
// too), every row as many fields as the first, at least four:
//   ID, file name, title, flag number
// A row whose first field begins with ";" is a comment (a title line is
// written so). Each field is read as its first blank-separated word, so a
// file name with a blank in it is cut there. The ID and the flag number are
// signed decimals (leading blanks and a sign allowed, reading stops at the
// first non-digit, no digits give 0, clamped to 32 bits). A later row with
// the same ID replaces the earlier one's values.
//
// Errors are MusicListError, whose text is the file name and the cause in the
// engine's words; callers add the script trace (FormatScriptError) and throw
// it as CExecException. The rows before a faulty one stay in the table.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/base/string_utf8.h"
#include "script/modules/csv_table.h"

namespace gamemode {

struct MusicEntry {
  int32_t id = 0;
  CStringUTF8 file;
  CStringUTF8 title;
  int32_t flag = 0;
};

using MusicTable = std::map<int32_t, MusicEntry>;

class MusicListError : public std::runtime_error {
 public:
  explicit MusicListError(const CStringUTF8& text) : std::runtime_error(text.str()) {}
  CStringUTF8 GetText() const { return CStringUTF8(what()); }
};

// Builds the reader over the file's bytes (read up to the first NUL, as the
// archive read's appended zero ends it). A reader error throws
// MusicListError "<file> \n[<reader message>]".
std::unique_ptr<csv::Table> ReadMusicList(std::string_view bytes, const CStringUTF8& file_name);

// Adds the reader's rows to `table`. A missing ID, file name or flag number
// throws MusicListError "<file>(<row>) \n[<message>]" with the zero-based row
// (comment rows counted); a row of fewer than four fields throws the reader's
// own error as ReadMusicList does.
void ParseMusicList(const csv::Table& reader, const CStringUTF8& file_name, MusicTable& table);

// The decimal reading of IDs and flag numbers.
int32_t ParseMusicNumber(std::string_view text);

}  // namespace gamemode
