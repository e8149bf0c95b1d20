// Image tables: loading whole, duplicates, damaged tables refused, and the
// exact-fit copy with its report.
#include "render/image_table.h"

#include <gtest/gtest.h>

#include "tests/fixtures/images/png_fixture.h"
#include "tests/render/image_test_support.h"

namespace {

using image_test::GameFolder;
using image_test::PixelAt;

// The same size and seed passed to ExpectedTopLeft give the pixel to compare with, so different
// seeds tell the entries apart.
std::vector<uint8_t> Png(int w, int h, uint32_t seed) {
  return fixture::WritePng(fixture::RgbaSpec(w, h, seed));
}

// The expected bytes start with the top row, so the first four are pixel (0, 0).
uint32_t ExpectedTopLeft(int w, int h, uint32_t seed) {
  const std::vector<uint8_t> bgra = fixture::ExpectedBgra(fixture::RgbaSpec(w, h, seed));
  uint32_t v = 0;
  std::memcpy(&v, bgra.data(), 4);
  return v;
}

struct TableGame : GameFolder {
  // The archive belongs to the base class, so it exists before the table takes its address and is
  // destroyed after it.
  render::CImageTable table{&archive};
  void WriteTable(const std::string& name, const std::vector<uint8_t>& bytes) {
    Write(name, image_test::Bytes(bytes));
  }
  std::vector<uint8_t> Build(const std::vector<render::ImageTableItem>& items) {
    std::vector<uint8_t> out;
    // EXPECT does not stop the test: a failed build is reported, and whatever is in out is still
    // returned.
    EXPECT_TRUE(render::BuildImageTable(items, out));
    return out;
  }
};

TEST(ImageTable, LoadsWholeAndLaterDuplicatesWin) {
  TableGame game;
  game.Open({"png"});
  game.WriteTable("t.tbl", game.Build({{"a", 0, 0, Png(4, 3, 1)},
                                       {"empty", 0, 0, {}},
                                       {"a", 0, 0, Png(4, 3, 2)},
                                       {"顔", 0, 0, Png(4, 3, 3)}}));
  ASSERT_TRUE(game.table.Load(CStringUTF8("t.tbl")));
  // Four records make three entries, because the two named "a" fall together.
  EXPECT_EQ(game.table.GetEntries().size(), 3u);

  auto layer = render::CreateLayer(0, 4, 3, 0);
  ASSERT_TRUE(game.table.DecodeEntry(CStringUTF8("a"), *layer));
  // Seed 2 belongs to the later record, so its picture replaced that of seed 1.
  EXPECT_EQ(PixelAt(*layer, 0, 0), ExpectedTopLeft(4, 3, 2));
  ASSERT_TRUE(game.table.DecodeEntry(CStringUTF8("顔"), *layer));
  EXPECT_EQ(PixelAt(*layer, 0, 0), ExpectedTopLeft(4, 3, 3));

  // No data: found, true, the layer untouched.
  EXPECT_TRUE(game.table.DecodeEntry(CStringUTF8("empty"), *layer));
  // The pixels of the previous decode are still there. True therefore does not promise that
  // anything was drawn.
  EXPECT_EQ(PixelAt(*layer, 0, 0), ExpectedTopLeft(4, 3, 3));
  // An unknown name answers false and shows nothing, so reporting it is up to the caller.
  EXPECT_FALSE(game.table.DecodeEntry(CStringUTF8("absent"), *layer));
  EXPECT_TRUE(game.host.shown.empty());

  // A duplicate without data keeps the earlier data but takes its numbers.
  game.WriteTable("u.tbl", game.Build({{"a", 1, 1, {}}}));
  // A second Load adds to the entries already held. "a" now has x = 1 from u.tbl and still the
  // picture from t.tbl.
  ASSERT_TRUE(game.table.Load(CStringUTF8("u.tbl")));
  EXPECT_EQ(game.table.Find(CStringUTF8("a"))->x, 1);
  EXPECT_FALSE(game.table.Find(CStringUTF8("a"))->data.empty());
}

TEST(ImageTable, ZeroCountLoadsNothingAndMissingTablesAreShown) {
  TableGame game;
  game.Open({"png"});
  // Four zero bytes are a complete table: the count 0 and no records.
  game.WriteTable("zero.tbl", {0, 0, 0, 0});
  ASSERT_TRUE(game.table.Load(CStringUTF8("zero.tbl")));
  auto layer = render::CreateLayer(0, 4, 3, 0);
  EXPECT_FALSE(game.table.DecodeEntry(CStringUTF8("a"), *layer));
  EXPECT_FALSE(game.table.Load(CStringUTF8("none.tbl")));
  ASSERT_EQ(game.host.shown.size(), 1u);
  EXPECT_EQ(game.host.shown[0], "none.tbl が見つかりません。\n[trace]");
}

TEST(ImageTable, DamagedTablesAreRefusedWholeAndChangeNothing) {
  TableGame game;
  game.Open({"png"});
  game.WriteTable("good.tbl", game.Build({{"keep", 0, 0, Png(2, 2, 1)}}));
  // This entry must survive every refused load below.
  ASSERT_TRUE(game.table.Load(CStringUTF8("good.tbl")));

  const std::vector<uint8_t> base = game.Build({{"a", 0, 0, Png(2, 2, 5)}, {"b", 0, 0, Png(2, 2, 6)}});
  // Writes a 32-bit value low byte first, the byte order of the table's number fields.
  auto put = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
  };
  // The 4-byte count plus one record of 536 bytes puts the second record at 540. In a record the
  // name fills the first 512 bytes, the size is at 528 and the offset at 532.
  const size_t second = 4 + 536;
  // Most cases damage only the second record, so the sound first one shows whether anything was
  // stored too early. With the offset 0xFFFFFFF0, adding a size of 16 or more wraps in 32 bits, so
  // a check on that sum alone could pass.
  const Case cases[] = {
      {"too short for the count", [](std::vector<uint8_t>& f) { f.resize(3); }},
      {"a count the file cannot hold", [&](std::vector<uint8_t>& f) { put(f, 0, 3); }},
      {"a huge count", [&](std::vector<uint8_t>& f) { put(f, 0, 0xFFFFFFFFu); }},
      {"a 256-unit name without a zero",
       [&](std::vector<uint8_t>& f) {
         // Sets the low byte of all 256 units, which leaves no zero unit to end the name.
         for (size_t u = 0; u < 256; ++u) f[second + 2 * u] = 'n';
       }},
      {"offset + size past the end",
       [&](std::vector<uint8_t>& f) { put(f, second + 528, static_cast<uint32_t>(f.size())); }},
      {"offset past the end", [&](std::vector<uint8_t>& f) { put(f, second + 532, 0xFFFFFFF0u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = base;
    c.edit(file);
    game.WriteTable("bad.tbl", file);
    // The host is shared by all rounds, so the messages of the previous one have to go first.
    game.host.shown.clear();
    EXPECT_FALSE(game.table.Load(CStringUTF8("bad.tbl")));
    ASSERT_EQ(game.host.shown.size(), 1u);
    EXPECT_EQ(game.host.shown[0], "bad.tbl\n イメージテーブルの形式が正しくありません。\n[trace]");
    // Still only "keep": the valid record "a" was not added either, so the whole table is checked
    // before the entries change.
    ASSERT_EQ(game.table.GetEntries().size(), 1u);
    EXPECT_NE(game.table.Find(CStringUTF8("keep")), nullptr);
  }
  // 255 units and a zero is the longest name.
  std::vector<render::ImageTableItem> longest{{std::string(255, 'n'), 0, 0, {}}};
  game.WriteTable("long.tbl", game.Build(longest));
  EXPECT_TRUE(game.table.Load(CStringUTF8("long.tbl")));
  std::vector<uint8_t> unused;
  // 256 units plus the zero would need 257 places in a field of 256, so the builder refuses the
  // name and does not shorten it.
  EXPECT_FALSE(render::BuildImageTable({{std::string(256, 'n'), 0, 0, {}}}, unused));
}

TEST(ImageTable, OnlyAnExactFitIsCopiedAndAMismatchIsReported) {
  TableGame game;
  game.Open({"png"});
  game.WriteTable("t.tbl", game.Build({{"narrow", 0, 0, Png(3, 3, 1)},
                                       {"moved", 1, 0, Png(4, 3, 1)},
                                       {"bad", 0, 0, {1, 2, 3}}}));
  ASSERT_TRUE(game.table.Load(CStringUTF8("t.tbl")));
  auto layer = render::CreateLayer(0, 4, 3, 0);
  // The picture is 3 wide and the layer 4. A smaller picture is not placed inside the layer; it is
  // refused and reported.
  EXPECT_FALSE(game.table.DecodeEntry(CStringUTF8("narrow"), *layer));
  ASSERT_EQ(game.host.shown.size(), 1u);
  const std::string pad(16, ' ');
  EXPECT_EQ(game.host.shown[0],
            "narrow : Width  =    3, Height =    3\n" + pad + std::string(70, '-') + "\n" + pad +
                "Function Target Area\n" + pad +
                "IMAGE   : X      = 0, Y      = 0, SizeX  =    3, SizeY  =    3\n" + pad +
                "SPRITE  : X      = 0, Y      = 0, SizeX  =    4, SizeY =    3\n[trace]");
  // A fresh layer reads 0, so nothing was copied before the sizes were compared.
  EXPECT_EQ(PixelAt(*layer, 0, 0), 0u);
  // The right size at (1, 0) would pass the layer's edge.
  EXPECT_FALSE(game.table.DecodeEntry(CStringUTF8("moved"), *layer));
  // The size 4 x 3 matches, but from x = 1 the picture would end at 5 in a layer 4 wide. This gets
  // a report of its own.
  EXPECT_EQ(game.host.shown.size(), 2u);
  EXPECT_EQ(PixelAt(*layer, 0, 0), 0u);
  // Undecodable data: false.
  EXPECT_FALSE(game.table.DecodeEntry(CStringUTF8("bad"), *layer));
}

TEST(ImageTable, WithoutAPngLoaderDecodingFails) {
  TableGame game;
  game.Open({});
  game.WriteTable("t.tbl", game.Build({{"a", 0, 0, Png(2, 2, 1)}}));
  // Loading does not decode, so it succeeds without any loader; the lack shows only in
  // DecodeEntry.
  ASSERT_TRUE(game.table.Load(CStringUTF8("t.tbl")));
  auto layer = render::CreateLayer(0, 2, 2, 0);
  EXPECT_FALSE(game.table.DecodeEntry(CStringUTF8("a"), *layer));
}

}  // namespace
