/*
 * Copies, orders and converts to and from bytes the two containers of script values. Each writer
 * has a mirror-image reader, and both formats share the same helpers for value lists. A reader
 * works on a copy of the caller's cursor and on local containers, then assigns the members and
 * moves the caller's cursor once everything has parsed. Flag records are kept sorted by the calls
 * that add or assign them, while loading keeps the order it finds, so lookups scan from the front
 * and do not rely on the order.
 */
#include "script/variable_table.h"

#include <algorithm>
#include <cstring>

namespace {

// Smallest encoded value: type, int and length words with no text.
constexpr uint64_t kMinValueBytes = 12;
// Smallest encoded flag record: name length, number, value count.
constexpr uint64_t kMinRecordBytes = 10;

bool ReadValues(script::ByteReader& in, std::vector<CScriptValue>& out) {
  uint32_t count = 0;
  if (!in.read_u32(count)) return false;
  // Bounds the allocation below by the input size: with 30 bytes left, 30 / 12 = 2, so a count of
  // 3 is refused before any value is built.
  if (count > in.remaining() / kMinValueBytes) return false;
  std::vector<CScriptValue> values(count);
  for (CScriptValue& v : values) {
    if (!v.ReadFrom(in)) return false;
  }
  out = std::move(values);
  return true;
}

size_t WriteValues(script::ByteWriter& out, const std::vector<CScriptValue>& values) {
  // The 4 is the count word, so an empty list still takes 4 bytes.
  size_t written = 4;
  out.write_u32(static_cast<uint32_t>(values.size()));
  for (const CScriptValue& v : values) written += v.WriteTo(out);
  return written;
}

std::string TextUpToZero(std::span<const uint8_t> bytes) {
  const void* zero = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
  const size_t n =
      zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes.data()) : bytes.size();
  if (n == 0) return std::string();
  return std::string(reinterpret_cast<const char*>(bytes.data()), n);
}

}  // namespace

void CVariableTable::CopyValues(const CVariableTable& other) {
  if (&other == this) return;
  name = other.name;
  marker = other.marker;
  flag_word = other.flag_word;
  bank0 = other.bank0;
  bank1 = other.bank1;
}

size_t CVariableTable::WriteTo(script::ByteWriter& out) const {
  const std::string& n = name.str();
  // Length word, name, closing zero, then marker and flag word. The name "ab" gives 4 + 2 + 1 + 8
  // = 15 with a length word of 3; two empty banks add 4 each, 23 in total.
  size_t written = 4 + n.size() + 1 + 8;
  out.write_u32(static_cast<uint32_t>(n.size() + 1));
  out.write_bytes(n.data(), n.size());
  out.write_u8(0);
  out.write_i32(marker);
  out.write_u32(flag_word);
  written += WriteValues(out, bank0.values());
  written += WriteValues(out, bank1.values());
  return written;
}

std::vector<uint8_t> CVariableTable::Serialize() const {
  std::vector<uint8_t> bytes;
  script::ByteWriter w(bytes);
  WriteTo(w);
  return bytes;
}

bool CVariableTable::ReadFrom(script::ByteReader& in) {
  // A failed read must not move the caller's position, so parsing advances this copy and the
  // caller's reader is assigned last.
  script::ByteReader r = in;
  uint32_t name_length = 0;
  std::span<const uint8_t> name_bytes;
  int32_t new_marker = 0;
  uint32_t new_flags = 0;
  std::vector<CScriptValue> values0;
  std::vector<CScriptValue> values1;
  if (!r.read_u32(name_length) || !r.read_span(name_length, name_bytes) ||
      !r.read_i32(new_marker) || !r.read_u32(new_flags) || !ReadValues(r, values0) ||
      !ReadValues(r, values1)) {
    return false;
  }
  name = CStringUTF8(TextUpToZero(name_bytes));
  marker = new_marker;
  flag_word = new_flags;
  // Values go into the existing banks, so references into them stay valid.
  bank0.values() = std::move(values0);
  bank1.values() = std::move(values1);
  in = r;
  return true;
}

bool CFlagTable::RecordLess(const CFlagRecord& a, const CFlagRecord& b) {
  const std::string& x = a.name.str();
  const std::string& y = b.name.str();
  const size_t n = std::min(x.size(), y.size());
  const int c = n == 0 ? 0 : std::memcmp(x.data(), y.data(), n);  // memcmp compares unsigned bytes
  // "ab" and "abc" tie on their 2 common bytes and are decided by length; only equal names get as
  // far as the number.
  if (c != 0) return c < 0;
  if (x.size() != y.size()) return x.size() < y.size();
  return a.number < b.number;
}

// Stable, because a loaded table may hold two records with the same name and number: the earlier
// one stays in front and remains the one Find returns.
void CFlagTable::Sort() { std::stable_sort(m_records.begin(), m_records.end(), RecordLess); }

void CFlagTable::Set(const CFlagRecord& record) {
  if (CFlagRecord* existing = Find(record.name.view(), record.number)) {
    // The argument may be the stored record itself, which then needs no copy.
    if (existing != &record) {
      existing->values = record.values;
    }
    return;
  }
  // Growing and sorting move records, so a pointer from an earlier Find may be invalid or name
  // another record afterwards.
  m_records.push_back(record);
  Sort();
}

CFlagRecord* CFlagTable::Find(std::string_view name, uint16_t number) {
  for (CFlagRecord& r : m_records) {
    if (r.number == number && r.name.view() == name) return &r;
  }
  return nullptr;
}

const CFlagRecord* CFlagTable::Find(std::string_view name, uint16_t number) const {
  return const_cast<CFlagTable*>(this)->Find(name, number);
}

void CFlagTable::Remove(std::string_view name) {
  std::erase_if(m_records, [&](const CFlagRecord& r) { return r.name.view() == name; });
}

void CFlagTable::Assign(const CFlagTable& other) {
  if (&other == this) return;
  m_records = other.m_records;
  Sort();
}

size_t CFlagTable::Save(script::ByteWriter& out) const {
  const size_t start = out.size();
  out.write_u32(0);  // S, patched below
  out.write_u32(static_cast<uint32_t>(m_records.size()));
  for (const CFlagRecord& r : m_records) {
    const std::string& n = r.name.str();
    // Unlike the variable table's name, this length counts no closing zero and none is written.
    out.write_u32(static_cast<uint32_t>(n.size()));
    out.write_bytes(n.data(), n.size());
    out.write_u16(r.number);
    WriteValues(out, r.values);
  }
  const size_t total = out.size() - start;
  // The size word leaves itself out: an empty table writes 8 bytes and stores 4. The offset is
  // start, not 0, since the writer may already hold data.
  out.patch_u32(start, static_cast<uint32_t>(total - 4));
  return total;
}

std::vector<uint8_t> CFlagTable::Serialize() const {
  std::vector<uint8_t> bytes;
  script::ByteWriter w(bytes);
  Save(w);
  return bytes;
}

bool CFlagTable::Load(script::ByteReader& in) {
  script::ByteReader r = in;
  uint32_t size = 0;
  std::span<const uint8_t> block;
  // Records are parsed inside this span, so none can read past the announced size into what
  // follows.
  if (!r.read_u32(size) || !r.read_span(size, block)) return false;
  if (!LoadFromMemory(block)) return false;
  in = r;
  return true;
}

bool CFlagTable::LoadFromMemory(std::span<const uint8_t> block) {
  script::ByteReader r(block);
  uint32_t count = 0;
  if (!r.read_u32(count)) return false;
  if (count > r.remaining() / kMinRecordBytes) return false;
  std::vector<CFlagRecord> records(count);
  for (CFlagRecord& rec : records) {
    uint32_t name_length = 0;
    std::span<const uint8_t> name_bytes;
    if (!r.read_u32(name_length) || !r.read_span(name_length, name_bytes) ||
        !r.read_u16(rec.number) || !ReadValues(r, rec.values)) {
      return false;
    }
    rec.name = CStringUTF8(TextUpToZero(name_bytes));
  }
  // Not sorted here; the next Set that adds a record sorts the whole table.
  m_records = std::move(records);
  return true;
}
