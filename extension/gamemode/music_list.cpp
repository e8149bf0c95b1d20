/*
 * Turns the text of a music list into entries keyed by number. ReadMusicList makes a CSV table
 * from the raw bytes, and ParseMusicList then copies its rows into the caller's table; both report
 * CSV errors as MusicListError with the file name. A bad row ends the parse by throwing, and
 * entries stored from earlier rows stay in the table.
 */
#include "extension/gamemode/music_list.h"

#include <limits>

namespace gamemode {

namespace {

constexpr const char kNoId[] = "ID が指定されていません。";
constexpr const char kNoFile[] = "ファイル名 が指定されていません。";
constexpr const char kNoFlag[] = "フラグ番号 が指定されていません。";

[[noreturn]] void ThrowReaderError(const CStringUTF8& file_name, const std::string& message) {
  throw MusicListError(FormatString("%s \n[%s]", file_name, CStringUTF8(message)));
}

[[noreturn]] void ThrowFieldError(const CStringUTF8& file_name, size_t row, const char* message) {
  throw MusicListError(
      FormatString("%s(%d) \n[%s]", file_name, static_cast<int32_t>(row), CStringUTF8(message)));
}

}  // namespace

int32_t ParseMusicNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Once value reaches kLimit (2147483648), further digits are consumed but not added, so a long
    // digit string cannot overflow int64_t.
    if (value < kLimit) value = value * 10 + (text[i] - '0');
  }
  if (value > kLimit) value = kLimit;
  // The limit is the magnitude of the lowest int32_t, so "-2147483648" is kept exactly while
  // "2147483648" becomes 2147483647. Text without leading digits gives 0.
  if (negative) return static_cast<int32_t>(-value);
  return value >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(value);
}

std::unique_ptr<csv::Table> ReadMusicList(std::string_view bytes, const CStringUTF8& file_name) {
  // Text ends at the first NUL; without one, find returns npos and substr keeps everything.
  const std::string_view text = bytes.substr(0, bytes.find('\0'));
  try {
    return std::make_unique<csv::Table>(std::string(text), csv::Table::kSourceText);
  } catch (const csv::Error& error) {
    ThrowReaderError(file_name, error.GetMessage());
  }
}

void ParseMusicList(const csv::Table& reader, const CStringUTF8& file_name, MusicTable& table) {
  for (size_t row_index = 0; row_index < reader.GetRowCount(); ++row_index) {
    std::string id, file, title, flag;
    try {
      const csv::TableRow& row = reader.GetRow(row_index);
      id = row.GetString(0);
      file = row.GetString(1);
      title = row.GetString(2);
      flag = row.GetString(3);
    } catch (const csv::Error& error) {
      ThrowReaderError(file_name, error.GetMessage());
    }
    // Skipped before the field checks, so a comment row may leave its other fields empty.
    if (!id.empty() && id[0] == ';') continue;
    if (id.empty()) ThrowFieldError(file_name, row_index, kNoId);
    if (file.empty()) ThrowFieldError(file_name, row_index, kNoFile);
    if (flag.empty()) ThrowFieldError(file_name, row_index, kNoFlag);
    const int32_t key = ParseMusicNumber(id);
    // IDs "7" and "007" both give key 7, and the later row overwrites the earlier one.
    MusicEntry& entry = table[key];
    entry.id = key;
    entry.file = CStringUTF8(std::move(file));
    entry.title = CStringUTF8(std::move(title));
    entry.flag = ParseMusicNumber(flag);
  }
}

}  // namespace gamemode
