/*
 * Checks the flag table and the variable table on their own, without a VM: the order and
 * replacement of records, the exact bytes they are saved as, and reading those bytes back.
 * Expected layouts are written out byte by byte, so a change to the saved format fails here even
 * if writer and reader still agree with each other. Damaged input is made from a valid image by
 * cutting it short or overwriting a length or count, and a refused read must leave the target as
 * it was.
 */
#include "script/variable_table.h"

#include <gtest/gtest.h>

namespace {

CFlagRecord Record(const char* name, uint16_t number, std::vector<CScriptValue> values = {}) {
  CFlagRecord r;
  r.name = CStringUTF8(name);
  r.number = number;
  r.values = std::move(values);
  return r;
}

// Lists the records as the table stores them, without sorting, so that tests can compare the order
// itself.
std::vector<std::pair<std::string, int>> Order(const CFlagTable& t) {
  std::vector<std::pair<std::string, int>> out;
  for (const CFlagRecord& r : t.GetRecords()) out.emplace_back(r.name.str(), r.number);
  return out;
}

TEST(FlagTable, KeepsRecordsSortedByNameBytesThenNumber) {
  CFlagTable t;
  t.Set(Record("b", 1));
  t.Set(Record("a", 2));
  t.Set(Record("a", 1));
  t.Set(Record("B", 1));
  t.Set(Record("ab", 0));
  t.Set(Record("\xE3\x81\x82", 0));  // a byte above 0x7F sorts after ASCII
  // Upper case comes first because 'B' is 0x42 and 'a' is 0x61; "a" precedes "ab" as its prefix,
  // and the number decides only between equal names.
  const std::vector<std::pair<std::string, int>> expected = {
      {"B", 1}, {"a", 1}, {"a", 2}, {"ab", 0}, {"b", 1}, {"\xE3\x81\x82", 0}};
  EXPECT_EQ(Order(t), expected);

  // Removal goes by name alone, so both ("a", 1) and ("a", 2) disappear.
  t.Remove("a");
  const std::vector<std::pair<std::string, int>> rest = {
      {"B", 1}, {"ab", 0}, {"b", 1}, {"\xE3\x81\x82", 0}};
  EXPECT_EQ(Order(t), rest);
}

TEST(FlagTable, SetReplacesTheValuesOfAMatchingRecord) {
  CFlagTable t;
  t.Set(Record("x", 3, {CScriptValue(1), CScriptValue(2)}));
  // Name and number together identify a record. The new value list replaces the old one as a
  // whole, so one value is left, not two or three.
  t.Set(Record("x", 3, {CScriptValue(9)}));
  ASSERT_EQ(t.GetCount(), 1u);
  const CFlagRecord* r = t.Find("x", 3);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->values.size(), 1u);
  EXPECT_EQ(r->values[0].GetInt(), 9);
  EXPECT_EQ(t.Find("x", 4), nullptr);
}

TEST(FlagTable, SaveLayout) {
  CFlagTable empty;
  // S counts the bytes after itself; for an empty table that is just the four-byte record count.
  EXPECT_EQ(empty.Serialize(), (std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0}));

  CFlagTable one;
  one.Set(Record("ab", 3, {CScriptValue(7)}));
  // S is 4 for the count, 4 + 2 for the name, 2 for the number, 4 for the value count and 12 for
  // the value, 28 in all. The name has no terminating zero.
  const std::vector<uint8_t> expected = {28, 0, 0, 0,                               // S
                                         1,  0, 0, 0,                               // record count
                                         2,  0, 0, 0, 'a', 'b',                     // name
                                         3,  0,                                     // number
                                         1,  0, 0, 0,                               // value count
                                         0,  0, 0, 0, 7,   0,   0, 0, 0, 0, 0, 0};  // integer 7
  std::vector<uint8_t> bytes;
  script::ByteWriter w(bytes);
  // The returned size includes the four bytes of S: 28 + 4 = 32.
  EXPECT_EQ(one.Save(w), 32u);
  EXPECT_EQ(bytes, expected);

  CFlagTable back;
  script::ByteReader r(bytes);
  ASSERT_TRUE(back.Load(r));
  ASSERT_NE(back.Find("ab", 3), nullptr);
  EXPECT_EQ(back.Find("ab", 3)->values[0].GetInt(), 7);
}

TEST(FlagTable, LoadKeepsTheFileOrder) {
  std::vector<uint8_t> bytes = {20, 0,   0, 0, 2,   0, 0, 0, 1, 0, 0,
                                0,  'b', 1, 0, 0,   0, 0, 0,            // ("b", 1), no values
                                1,  0,   0, 0, 'a', 1, 0, 0, 0, 0, 0};  // ("a", 1)
  // The list holds 30 bytes, so S becomes 26 in place of the 20 written above.
  bytes[0] = static_cast<uint8_t>(bytes.size() - 4);
  CFlagTable t;
  script::ByteReader r(bytes);
  ASSERT_TRUE(t.Load(r));
  EXPECT_EQ(Order(t), (std::vector<std::pair<std::string, int>>{{"b", 1}, {"a", 1}}));
  // Lookup must also work when the loaded records are not in sorted order.
  EXPECT_NE(t.Find("a", 1), nullptr);
}

TEST(FlagTable, DamagedInputIsRefusedAndChangesNothing) {
  CFlagTable good;
  good.Set(Record("ab", 3, {CScriptValue("text")}));
  const std::vector<uint8_t> valid = good.Serialize();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Tries each shorter prefix, from no bytes at all up to one byte missing. From the fourth byte
  // on, S still announces the full size.
  for (size_t cut = 0; cut < valid.size(); ++cut) {
    cases.push_back({"truncated", std::vector<uint8_t>(valid.begin(), valid.begin() + cut)});
  }
  {
    std::vector<uint8_t> b = valid;
    b[4] = 0xFF;  // record count far beyond the block
    b[5] = 0xFF;
    cases.push_back({"huge record count", b});
  }
  {
    std::vector<uint8_t> b = valid;
    // Offset 8 is the first name length, after S and the record count; it now claims 64 bytes.
    b[8] = 0x40;  // name length past the block
    cases.push_back({"name past the block", b});
  }
  {
    std::vector<uint8_t> b = valid;
    b[0] = 0xF0;  // S past the end
    cases.push_back({"size past the end", b});
  }
  for (const Case& c : cases) {
    CFlagTable t;
    // A record present beforehand shows whether a failed load cleared or partly filled the table.
    t.Set(Record("keep", 1));
    script::ByteReader r(c.bytes);
    EXPECT_FALSE(t.Load(r)) << c.name << " " << c.bytes.size();
    EXPECT_EQ(Order(t), (std::vector<std::pair<std::string, int>>{{"keep", 1}})) << c.name;
  }
}

TEST(VariableTable, Layout) {
  CVariableTable t;
  t.name = CStringUTF8("main");
  t.marker = 0x01020304;
  t.flag_word = 7;
  // Here the name's length includes its terminating zero, 5 for "main", unlike in the flag table.
  // Marker and flag word follow, lowest byte first, then the counts of two empty banks: 4 + 5 + 4
  // + 4 + 4 + 4 = 25.
  const std::vector<uint8_t> expected = {5, 0, 0, 0, 'm', 'a', 'i', 'n', 0, 4, 3, 2, 1,
                                         7, 0, 0, 0, 0,   0,   0,   0,   0, 0, 0, 0};
  EXPECT_EQ(t.Serialize(), expected);
  EXPECT_EQ(expected.size(), 25u);
}

TEST(VariableTable, RoundTripAndCopy) {
  CVariableTable t;
  t.name = CStringUTF8("scene");
  t.flag_word = 0x50;
  t.marker = -3;
  t.bank0.resize(2);
  t.bank0[1] = CScriptValue("x");
  t.bank1.resize(1);
  t.bank1[0] = CScriptValue(12);
  const std::vector<uint8_t> bytes = t.Serialize();

  CVariableTable back;
  script::ValueBank& bank0 = back.bank0;
  // Made while the bank is still empty, so index 1 exists only after the read. ReadFrom has to
  // fill the existing bank; putting another in its place would cut the reference off.
  CScriptValue ref = bank0.MakeReference(1);
  script::ByteReader r(bytes);
  ASSERT_TRUE(back.ReadFrom(r));
  EXPECT_EQ(back.name.str(), "scene");
  EXPECT_EQ(back.flag_word, 0x50u);
  EXPECT_EQ(back.marker, -3);
  EXPECT_EQ(back.bank1[0].GetInt(), 12);
  EXPECT_EQ(ref.ResolveText(), "x") << "references into a bank survive a read";

  CVariableTable copy;
  copy.CopyValues(t);
  // Comparing the saved bytes covers name, marker, flag word and both banks at once.
  EXPECT_EQ(copy.Serialize(), bytes);
}

TEST(VariableTable, DamagedInputIsRefusedAndChangesNothing) {
  CVariableTable t;
  t.name = CStringUTF8("n");
  t.bank0.resize(1);
  t.bank1.resize(1);
  const std::vector<uint8_t> valid = t.Serialize();
  for (size_t cut = 0; cut < valid.size(); ++cut) {
    CVariableTable target;
    target.name = CStringUTF8("old");
    target.flag_word = 9;
    std::vector<uint8_t> bytes(valid.begin(), valid.begin() + cut);
    script::ByteReader r(bytes);
    EXPECT_FALSE(target.ReadFrom(r)) << cut;
    // The name is the first field in the data, so a reader that stored fields as it went would
    // already have overwritten "old" when a later field turned out to be cut off.
    EXPECT_EQ(target.name.str(), "old");
    EXPECT_EQ(target.flag_word, 9u);
  }
  std::vector<uint8_t> huge = valid;
  // Offset 14 follows the length (4), "n" with its zero (2), the marker (4) and the flag word (4);
  // the bank now claims 255 values.
  huge[14] = 0xFF;  // bank-0 count: far more values than bytes follow
  CVariableTable target;
  script::ByteReader r(huge);
  EXPECT_FALSE(target.ReadFrom(r));
}

}  // namespace
