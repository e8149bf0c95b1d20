// The seek file codec: the hand-written golden files read by the test's own
// reader and by the decoder, the writer reproducing them byte for byte, and a
// table of damaged files that are all refused with nothing changed.
#include "extension/gamemode/seek_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/script/modules/save_game.h"

namespace {

using gamemode::SeekPoint;
using save_test::HexFixture;

// The test's own reader: little-endian fields at explicit offsets.
struct Cursor {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{bytes.at(at + i)} << (8 * i);
    at += 4;
    return v;
  }
  uint16_t u16() {
    const uint16_t v = static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
    at += 2;
    return v;
  }
  uint8_t u8() { return bytes.at(at++); }
  std::string text(size_t n) {
    std::string s(reinterpret_cast<const char*>(&bytes.at(at)), n);
    at += n;
    return s;
  }
};

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// The one-point file as a program would build it.
void OnePoint(std::vector<SeekPoint>& points, std::vector<CVariableTable>& records) {
  SeekPoint point;
  point.record_index = 0;
  point.message_id = 5;
  point.kind = 1;
  point.flags.Set(CFlagRecord{CStringUTF8("message stack"), 0, {CScriptValue("main(12)")}});
  points = {point};
  CVariableTable record;
  record.name = CStringUTF8("main");
  record.marker = 5;
  records = {record};
}

TEST(SeekFile, GoldenFilesReadAndWriteByteForByte) {
  const std::vector<uint8_t> empty = HexFixture("seek_empty.hex");
  ASSERT_EQ(empty.size(), 12u);
  EXPECT_EQ(gamemode::EncodeSeekFile({}, {}), empty);

  const std::vector<uint8_t> golden = HexFixture("seek_one_point.hex");
  // Read by hand: S, P, the entry and its flag table, then R and the record.
  Cursor in{golden};
  const uint32_t section = in.u32();
  EXPECT_EQ(section, 64u);
  EXPECT_EQ(in.u32(), 1u);        // P
  EXPECT_EQ(in.u32(), 0u);        // record index
  EXPECT_EQ(in.u32(), 5u);        // message id
  EXPECT_EQ(in.u8(), 1u);         // kind
  const uint32_t flag_bytes = in.u32();
  const size_t flags_end = in.at + flag_bytes;
  EXPECT_EQ(in.u32(), 1u);        // record count
  EXPECT_EQ(in.text(in.u32()), "message stack");
  EXPECT_EQ(in.u16(), 0u);
  EXPECT_EQ(in.u32(), 1u);        // one value
  EXPECT_EQ(in.u32(), 1u);        // of text type
  EXPECT_EQ(in.u32(), 0u);
  EXPECT_EQ(in.text(in.u32()), "main(12)");
  EXPECT_EQ(in.at, flags_end);
  EXPECT_EQ(in.at, 4 + section);  // the point section ends where S says
  EXPECT_EQ(in.u32(), 1u);        // R
  EXPECT_EQ(in.u32(), 5u);
  EXPECT_EQ(in.text(5), std::string("main\0", 5));
  EXPECT_EQ(in.at + 16, golden.size());

  std::vector<SeekPoint> built_points;
  std::vector<CVariableTable> built_records;
  OnePoint(built_points, built_records);
  EXPECT_EQ(gamemode::EncodeSeekFile(built_points, built_records), golden);

  std::vector<SeekPoint> points;
  std::vector<CVariableTable> records;
  ASSERT_TRUE(gamemode::DecodeSeekFile(golden, points, records));
  ASSERT_EQ(points.size(), 1u);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(points[0].message_id, 5);
  EXPECT_EQ(points[0].kind, 1);
  const CFlagRecord* stack = points[0].flags.Find("message stack", 0);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->values.at(0).GetText(), "main(12)");
  EXPECT_EQ(records[0].name, "main");
  EXPECT_EQ(records[0].marker, 5);
  EXPECT_EQ(gamemode::EncodeSeekFile(points, records), golden);

  ASSERT_TRUE(gamemode::DecodeSeekFile(empty, points, records));
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(records.empty());
}

TEST(SeekFile, DamagedFilesAreRefusedWithNothingChanged) {
  const std::vector<uint8_t> golden = HexFixture("seek_one_point.hex");
  // Offsets in the one-point file.
  constexpr size_t kS = 0, kP = 4, kIndex = 8, kFlagBytes = 17, kR = 68, kNameLength = 72;
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
  };
  const Case cases[] = {
      {"S below 4", kS, 3},
      {"S zero", kS, 0},
      {"S negative", kS, 0xFFFFFFFFu},
      {"S past the end", kS, static_cast<uint32_t>(golden.size() - 7)},
      {"S huge", kS, 0x7FFFFFFFu},
      {"P negative", kP, 0xFFFFFFFFu},
      {"P one too many", kP, 2},
      {"P huge", kP, 0x10000000u},
      {"snapshot longer than the section", kFlagBytes, 0x1000},
      {"snapshot shorter than its records", kFlagBytes, 20},
      {"R truncated", kR, 2},
      {"R negative", kR, 0xFFFFFFFFu},
      {"R huge", kR, 0x7FFFFFFFu},
      {"record name past the end", kNameLength, 1000},
      {"record index equal to R", kIndex, 1},
      {"record index negative", kIndex, 0xFFFFFFFFu},
  };
  std::vector<SeekPoint> points(3);
  std::vector<CVariableTable> records(2);
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = golden;
    PutU32(bytes, c.offset, c.value);
    EXPECT_FALSE(gamemode::DecodeSeekFile(bytes, points, records)) << c.what;
  }
  // Cut short anywhere: no prefix of the file is a whole file.
  for (size_t n = 0; n < golden.size(); ++n) {
    const std::vector<uint8_t> cut(golden.begin(), golden.begin() + static_cast<long>(n));
    EXPECT_FALSE(gamemode::DecodeSeekFile(cut, points, records)) << "cut at " << n;
  }
  EXPECT_EQ(points.size(), 3u);
  EXPECT_EQ(records.size(), 2u);
  // Bytes after the last record are not part of the file.
  std::vector<uint8_t> longer = golden;
  longer.push_back(0xEE);
  EXPECT_TRUE(gamemode::DecodeSeekFile(longer, points, records));
}

}  // namespace
