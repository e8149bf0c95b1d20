#pragma once
// The two containers of script values that carry the game's state and go into
// save files: CVariableTable (two banks, a name, a flag word and a marker) and
// CFlagTable (sorted, named and numbered arrays of values).
//
// Binary forms are byte-exact (little-endian, no padding). The readers check every
// count and length against the bytes that follow and parse into temporaries: a
// damaged or truncated input answers false and leaves the table untouched.
//
// Threading: main thread only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/base/string_utf8.h"
#include "script/byte_io.h"
#include "script/script_value.h"

// Bits of the document table's flag word used by the history recorder.
namespace script {
constexpr uint32_t kFlagHistoryOn = 0x10;
constexpr uint32_t kFlagHistoryEntryOpen = 0x20;
constexpr uint32_t kFlagHistoryRecordCode = 0x40;
constexpr uint32_t kFlagHistorySuspended = 0x20000000;
}  // namespace script

class CVariableTable {
 public:
  CVariableTable() = default;
  CVariableTable(const CVariableTable& other) = default;
  CVariableTable& operator=(const CVariableTable& other) = default;
  ~CVariableTable() = default;

  // name, marker, flag word and both banks := other's (nothing when other is this).
  void CopyValues(const CVariableTable& other);

  // Layout: u32 L = name bytes + 1, name bytes and a zero, u32 marker, u32 flag
  // word, u32 count and values of bank 0, u32 count and values of bank 1.
  // Answers the bytes written.
  size_t WriteTo(script::ByteWriter& out) const;
  std::vector<uint8_t> Serialize() const;
  // Replaces name (up to its first zero byte), marker, flag word and both banks.
  // False (table unchanged) when the input is short or a count is impossible.
  bool ReadFrom(script::ByteReader& in);

  script::ValueBank bank0;  // scope 0 ("Local") in the document's table; call arguments in a frame
  script::ValueBank bank1;  // scope 1 ("Global")
  CStringUTF8 name;         // in the document's table: the main script's file name
  uint32_t flag_word = 0;
  int32_t marker = 0;  // first operand of the last message marker
};

struct CFlagRecord {
  CStringUTF8 name;
  uint16_t number = 0;
  std::vector<CScriptValue> values;
};

class CFlagTable {
 public:
  // Replaces the record with the same name and number, or adds a copy and sorts.
  void Set(const CFlagRecord& record);
  // The record with byte-equal name and equal number, searched from the front.
  CFlagRecord* Find(std::string_view name, uint16_t number);
  const CFlagRecord* Find(std::string_view name, uint16_t number) const;
  // Removes every record with that name, keeping the order of the rest.
  void Remove(std::string_view name);
  // A copy of other, sorted.
  void Assign(const CFlagTable& other);
  void Clear() { m_records.clear(); }

  const std::vector<CFlagRecord>& GetRecords() const { return m_records; }
  size_t GetCount() const { return m_records.size(); }

  // Layout: u32 S = bytes that follow, u32 record count, records (u32 N, name,
  // u16 number, u32 value count, values). Answers S + 4.
  size_t Save(script::ByteWriter& out) const;
  std::vector<uint8_t> Serialize() const;
  // Reads S, then S bytes of records, keeping the file's order. False (table
  // unchanged) when the input is short or any count or length lies.
  bool Load(script::ByteReader& in);
  // Parses the records of an S-byte block (count first).
  bool LoadFromMemory(std::span<const uint8_t> block);

  // Record order: name bytes as unsigned, a shorter name first on an equal
  // prefix, then number ascending.
  static bool RecordLess(const CFlagRecord& a, const CFlagRecord& b);

 private:
  void Sort();
  std::vector<CFlagRecord> m_records;
};
