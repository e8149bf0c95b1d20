/*
 * Pins down the helpers behind the extra screens, mostly with tables of literal inputs and
 * expected results. JSON text goes through the real parser, flags come from a small variable bank
 * built in memory, and the nodes found by the gallery readers feed the lock checks and the viewer
 * stepping. Grid layout, arrow targets, help texts and tab states are checked from plain numbers
 * and path strings alone. The loader tests at the end put an in-memory archive behind the file
 * reads and compare the messages the host collected.
 */
#include "gamemode/extra/extra_data.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "script/variable_table.h"
#include "tests/gamemode/extra/archive_host.h"
#include "tests/script/fake_script_host.h"

namespace gamemode {
namespace {

using extra_test::ArchiveHost;

// The caller keeps the returned document in a local for as long as it uses nodes looked up in it.
// A parse error is reported but does not stop the test, because a fatal assertion cannot be used
// in a function that returns a value.
std::unique_ptr<CProfileJsonDocument> Json(const std::string& text) {
  auto doc = ParseExtraData(text);
  EXPECT_FALSE(doc->HasError()) << doc->GetErrorText().str();
  return doc;
}

// The position in the list is the flag number: Bank({0, 2}) makes flag 0 hold 0 and flag 1 hold 2,
// and flag 2 is already past the end.
CVariableTable Bank(std::vector<int32_t> values) {
  CVariableTable table;
  table.bank1.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) table.bank1[i].SetInt(values[i]);
  return table;
}

TEST(ExtraData, VariationFlagReadsOnlyNonNegativeIntegersInsideTheBank) {
  // Valid flags are 0 to 3. The 7 in the last slot shows that the stored value comes back as it
  // is, not reduced to 0 or 1.
  CVariableTable table = Bank({0, 1, 2, 7});
  struct Case {
    const char* variation;
    int32_t expected;
  };
  const Case cases[] = {
      {R"({"flag": 1})", 1},
      {R"({"flag": 3})", 7},
      {R"({"flag": 4})", 0},                     // past the bank
      {R"({"flag": 4294967297})", 0},            // wraps to 1 as 32 bits: refused
      {R"({"flag": 99999999999999999999})", 0},  // beyond 64 bits
      {R"({"flag": -1})", 0},
      {R"({"flag": "1"})", 0},
      {R"({"flag": 1.0})", 0},
      {R"({"base": "a"})", 0},
  };
  for (const Case& c : cases) {
    // Wrapping the text as member "v" lets the test fetch the variation as a node of a larger
    // document. The value 1.0 gives 0 although flag 1 holds 1: a number written with a fraction
    // does not count as an integer.
    auto doc = Json(std::string(R"({"v": )") + c.variation + "}");
    EXPECT_EQ(ReadVariationFlag(&table, doc->GetMember(CStringUTF8("v"))), c.expected) << c.variation;
  }
  auto doc = Json(R"({"v": [1]})");
  EXPECT_EQ(ReadVariationFlag(&table, doc->GetMember(CStringUTF8("v"))), 0) << "an array is no variation";
  EXPECT_EQ(ReadVariationFlag(nullptr, doc->GetMember(CStringUTF8("v"))), 0);
}

TEST(ExtraData, FlagReferencesAreFollowed) {
  CVariableTable table = Bank({0, 0});
  table.bank1[0].SetInt(1);
  // Slot 1 held 0 before it became a reference to slot 0, so the 1 expected below can only have
  // come through the reference.
  table.bank1[1] = table.bank1.MakeReference(0);
  auto doc = Json(R"({"v": {"flag": 1}})");
  EXPECT_EQ(ReadVariationFlag(&table, doc->GetMember(CStringUTF8("v"))), 1);
}

// One variation whose flag holds 1 is enough to unlock the CG. In the first case the flags read 0,
// 2 and 1, and the last one decides; without it the 2 does not count and the CG stays locked.
TEST(ExtraData, UnlockNeedsAFlagOfExactlyOne) {
  // Flags 0..3 hold 0, 2, 1, 0; flag 9 lies past the bank.
  CVariableTable table = Bank({0, 2, 1, 0});
  struct Case {
    const char* cg;
    bool unlocked;
  };
  const Case cases[] = {
      {R"([{"flag": 0}, {"flag": 1}, {"flag": 2}])", true},
      {R"([{"flag": 0}, {"flag": 1}])", false},
      {R"([{"flag": 9}])", false},
      {R"([{"base": "x"}])", false},
      {R"([])", false},
      {R"({"flag": 2})", false},  // not an array
  };
  for (const Case& c : cases) {
    auto doc = Json(std::string(R"({"cg": )") + c.cg + "}");
    EXPECT_EQ(IsCgUnlocked(&table, doc->GetMember(CStringUTF8("cg"))), c.unlocked) << c.cg;
  }
}

// Leading blanks and a sign are accepted, reading stops at the first character that is not a
// digit, and text without a leading number gives 0. Values outside 32 bits end at the nearest
// limit. The lower limit is written as -2147483647 - 1 because 2147483648 does not fit an int
// literal.
TEST(ExtraData, LeadingNumberReadsLikeStrtolAndClamps) {
  const std::pair<const char*, int32_t> cases[] = {
      {"7:bt", 7},   {"19", 19}, {"back", 0},           {"", 0},
      {"-3:bt", -3}, {" 4", 4},  {"99999999999:bt", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (const auto& [path, value] : cases) EXPECT_EQ(LeadingNumber(path), value) << path;
}

TEST(ExtraData, CgListAndColumnsTolerateWrongTypes) {
  auto good = Json(R"({"image": {"b": [], "a": [], "c": []}, "cx": 3})");
  std::vector<IProfileJson*> cgs = GalleryCgList(good.get());
  // Fatal on a wrong size, since the next check indexes the list. The keys are written b, a, c so
  // that a sorted container would put "a" first and fail.
  ASSERT_EQ(cgs.size(), 3u);
  EXPECT_EQ(cgs[0]->GetName().str(), "b") << "file order is kept";
  EXPECT_EQ(GalleryColumns(good.get()), 3);

  // An "image" that is an array, a number or absent gives an empty list, and a "cx" that is zero,
  // negative, text or fractional falls back to one column.
  for (const char* text : {R"({"image": [1, 2], "cx": 0})", R"({"image": 5, "cx": -2})",
                           R"({"cx": "4"})", R"({"cx": 2.5})"}) {
    auto doc = Json(text);
    EXPECT_TRUE(GalleryCgList(doc.get()).empty()) << text;
    EXPECT_EQ(GalleryColumns(doc.get()), 1) << text;
  }
  EXPECT_TRUE(GalleryCgList(nullptr).empty());
  EXPECT_EQ(GalleryColumns(nullptr), 1);
}

// Columns are the smaller of n and cx, rows are n divided by columns and rounded up, and the
// origin is half of the space left over. For n 5 and cx 3: 3 columns, 2 rows, x0 = (320 - 3 * 40)
// / 2 = 100, y0 = (240 - 2 * 30) / 2 = 90.
TEST(ExtraData, VariationGridIsCentred) {
  struct Case {
    int32_t n, cx;
    VariationGrid grid;
  };
  // A 320x240 screen with 40x30 cells.
  const Case cases[] = {
      {5, 3, {3, 2, 100, 90}},
      {2, 4, {2, 1, 120, 105}},
      {3, 0, {1, 3, 140, 75}},    // cx 0 counts as 1
      {1, -5, {1, 1, 140, 105}},  // so does a negative one
      {0, 3, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const VariationGrid g = LayoutVariationGrid(c.n, c.cx, 320, 240, 40, 30);
    EXPECT_EQ(g.columns, c.grid.columns) << c.n << "," << c.cx;
    EXPECT_EQ(g.rows, c.grid.rows) << c.n << "," << c.cx;
    // With no variations only the zero column and row counts are checked; the origin is left open.
    if (c.n > 0) {
      EXPECT_EQ(g.x0, c.grid.x0) << c.n << "," << c.cx;
      EXPECT_EQ(g.y0, c.grid.y0) << c.n << "," << c.cx;
    }
  }
  const VariationGrid five = LayoutVariationGrid(5, 3, 320, 240, 40, 30);
  // Cells fill row by row. Index 4 over 3 columns is column 1, row 1, so x = 100 + 40 and y = 90 +
  // 30.
  const GridPoint p4 = VariationCellOrigin(five, 4, 40, 30);
  EXPECT_EQ(p4.x, 140);
  EXPECT_EQ(p4.y, 120);
  // A grid wider than the screen starts left of it (truncation toward zero).
  EXPECT_EQ(LayoutVariationGrid(3, 3, 100, 100, 51, 10).x0, -26);
  // 10,000 variations of huge cells: no overflow.
  const VariationGrid big = LayoutVariationGrid(10000, 10000, 320, 240, 1 << 30, 1 << 30);
  // The total width is 10000 * 2^30, far beyond 32 bits, so the centred origin is clamped to the
  // lowest 32-bit value.
  EXPECT_EQ(big.columns, 10000);
  EXPECT_EQ(big.x0, -2147483647 - 1);
}

// A page holds up to 20 CGs in rows of five, and an empty target means the pointer does not move.
// Up and down change the index by 5: from 14 they reach 9 and 19. Leaving the top row goes to the
// gallery tab, leaving the bottom goes to "base:back". Right from 14 is empty because 14 % 5 is 4,
// the end of a row. "7:thumb" shows that the leading number alone picks the cell.
TEST(ExtraData, GalleryArrowTableWithThreeAndTwentyCgs) {
  using K = ArrowKey;
  struct Case {
    const char* focus;
    int32_t cgs;
    const char* up;
    const char* down;
    const char* left;
    const char* right;
  };
  const Case cases[] = {
      {"", 3, "0:bt", "0:bt", "0:bt", "0:bt"},
      {"0:bt", 3, "base:gallery", "base:back", "", "1:bt"},
      {"2:bt", 3, "base:gallery", "base:back", "1:bt", ""},
      {"base:scene", 3, "", "0:bt", "", "base:gallery"},
      {"base:gallery", 3, "", "0:bt", "base:scene", "base:music"},
      {"base:music", 3, "", "0:bt", "base:gallery", ""},
      {"base:back", 3, "2:bt", "", "", ""},
      {"base:help", 3, "", "0:bt", "", ""},
      {"0:bt", 20, "base:gallery", "5:bt", "", "1:bt"},
      {"4:bt", 20, "base:gallery", "9:bt", "3:bt", ""},
      {"7:thumb", 20, "2:bt", "12:bt", "6:bt", "8:bt"},
      {"14:bt", 20, "9:bt", "19:bt", "13:bt", ""},
      {"15:bt", 20, "10:bt", "base:back", "", "16:bt"},
      {"19:bt", 20, "14:bt", "base:back", "18:bt", ""},
      {"base:back", 20, "19:bt", "", "", ""},
      {"base:back", 40, "19:bt", "", "", ""},  // c = min(CGs, 20)
      {"base:back", 0, "", "", "", ""},        // no CGs: the pointer stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GalleryArrowTarget(c.focus, K::kUp, c.cgs).str(), c.up) << c.focus << " " << c.cgs;
    EXPECT_EQ(GalleryArrowTarget(c.focus, K::kDown, c.cgs).str(), c.down) << c.focus << " " << c.cgs;
    EXPECT_EQ(GalleryArrowTarget(c.focus, K::kLeft, c.cgs).str(), c.left) << c.focus << " " << c.cgs;
    EXPECT_EQ(GalleryArrowTarget(c.focus, K::kRight, c.cgs).str(), c.right) << c.focus << " " << c.cgs;
  }
}

// Unlike in the gallery, the top row has nothing above it. Down steps by the column count and goes
// to "back" once that passes the last variation; up from "back" returns to the last one, index n -
// 1.
TEST(ExtraData, VariationArrowTableOverColumns) {
  using K = ArrowKey;
  struct Case {
    const char* focus;
    int32_t n, columns;
    const char* up;
    const char* down;
    const char* left;
    const char* right;
  };
  const Case cases[] = {
      {"", 5, 3, "0:bt", "0:bt", "0:bt", "0:bt"},
      {"0:bt", 5, 3, "", "3:bt", "", "1:bt"},
      {"1:bt", 5, 3, "", "4:bt", "0:bt", "2:bt"},
      {"2:bt", 5, 3, "", "back", "1:bt", ""},  // 2 + 3 >= 5; end of the row
      {"3:bt", 5, 3, "0:bt", "back", "", "4:bt"},
      {"4:bt", 5, 3, "1:bt", "back", "3:bt", ""},
      {"back", 5, 3, "4:bt", "", "", ""},
      {"1:bt", 2, 2, "", "back", "0:bt", ""},
      {"0:bt", 3, 0, "", "1:bt", "", ""},  // columns 0 counts as 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VariationArrowTarget(c.focus, K::kUp, c.n, c.columns).str(), c.up) << c.focus;
    EXPECT_EQ(VariationArrowTarget(c.focus, K::kDown, c.n, c.columns).str(), c.down) << c.focus;
    EXPECT_EQ(VariationArrowTarget(c.focus, K::kLeft, c.n, c.columns).str(), c.left) << c.focus;
    EXPECT_EQ(VariationArrowTarget(c.focus, K::kRight, c.n, c.columns).str(), c.right) << c.focus;
  }
}

// The tab names give their text whatever the mode is, while a numbered entry depends on it: "3:bt"
// gives 3 in mode 0 and 4 in mode 1, "4:bt" gives 5 in mode 2 and nothing in mode 7.
TEST(ExtraData, HelpTexts) {
  struct Case {
    const char* path;
    int32_t mode;
    bool playing;
    int32_t text;  // -1: none
  };
  const Case cases[] = {
      {"base:scene", 1, false, 0}, {"base:gallery", 7, false, 1}, {"base:music", 0, false, 2},
      {"base:back", 2, false, 11}, {"base:help", 1, false, -1},   {"base", 1, false, -1},
      {"", 1, false, -1},          {"3:bt", 0, false, 3},         {"3:bt", 1, false, 4},
      {"play", 2, false, 5},       {"play", 2, true, 6},          {"prev", 2, false, 7},
      {"next", 2, false, 8},       {"slider", 2, false, 9},       {"mute", 2, false, 10},
      {"4:bt", 2, false, 5},       {"4:bt", 7, false, -1},
  };
  for (const Case& c : cases) {
    const std::optional<int32_t> text = ExtraHelpText(c.path, c.mode, c.playing);
    EXPECT_EQ(text.value_or(-1), c.text) << c.path << " mode " << c.mode;
  }
}

TEST(ExtraData, CurrentTabAlwaysShowsTwo) {
  const char* tabs[] = {"base:scene", "base:gallery", "base:music", "base:back"};
  for (int32_t mode : {0, 1, 2, 7}) {
    for (int32_t i = 0; i < 4; ++i) {
      for (int32_t asked : {0, 1}) {
        // The array order matters, as a tab's index is compared with the mode number. No mode
        // tried here equals 3, so "base:back" keeps the state asked for, and mode 7 matches no tab
        // at all.
        const int32_t expected = (i == mode) ? 2 : asked;
        EXPECT_EQ(ExtraTabState(tabs[i], asked, mode), expected) << tabs[i] << " mode " << mode;
      }
    }
  }
}

TEST(ExtraData, ViewerStepsAcrossCgsWithoutWrapping) {
  // Flags: 0 -> 1, 1 -> 0, 2 -> 2, 3 -> 1.
  CVariableTable table = Bank({1, 0, 2, 1});
  auto doc = Json(R"({"image": {
      "a": [{"flag": 1}, {"flag": 0}, {"flag": 2}],
      "b": [{"flag": 1}, {"flag": 2}],
      "c": "no array",
      "d": [{"flag": 3}, {"flag": 0}]}})");
  const std::vector<IProfileJson*> cgs = GalleryCgList(doc.get());
  // The member "c" keeps its place in the list although it is no array, which is why "d" is CG 3
  // below.
  ASSERT_EQ(cgs.size(), 4u);
  using P = ViewerPlace;
  // From variation 1 of "a" the search passes a flag holding 2, then 0 and 2 in "b", then "c"
  // without variations, and stops at flag 3, which holds 1.
  EXPECT_EQ(NextShownVariation(&table, cgs, P{0, 1}), (P{3, 0})) << "locked ones and a bad CG skipped";
  EXPECT_EQ(NextShownVariation(&table, cgs, P{0, 0}), (P{0, 1}));
  EXPECT_EQ(NextShownVariation(&table, cgs, P{3, 1}), std::nullopt) << "no wrap at the end";
  EXPECT_EQ(NextShownVariation(&table, cgs, P{3, 0}), (P{3, 1}));
  EXPECT_EQ(PreviousShownVariation(&table, cgs, P{3, 0}), (P{0, 1}));
  EXPECT_EQ(PreviousShownVariation(&table, cgs, P{0, 0}), std::nullopt) << "no wrap at the start";
  EXPECT_EQ(PreviousShownVariation(&table, cgs, P{0, 1}), std::nullopt) << "variation 0 is locked";
  EXPECT_EQ(PreviousShownVariation(&table, cgs, P{3, 1}), (P{3, 0}));
  // Out-of-range places find nothing and read nothing.
  EXPECT_EQ(NextShownVariation(&table, cgs, P{9, 0}), std::nullopt);
  EXPECT_EQ(PreviousShownVariation(&table, cgs, P{-1, 0}), std::nullopt);
  // A variation index past the end of an existing CG still searches backwards within it: variation
  // 2 holds 2 and is skipped, variation 1 holds 1.
  EXPECT_EQ(PreviousShownVariation(&table, cgs, P{0, 1000}), (P{0, 1}));
}

TEST(ExtraDataLoader, ByteOrderMarkAndPlainTextParseAlike) {
  ArchiveHost host;
  host.archive["plain.json"] = R"({"image": {"a": []}})";
  host.archive["bom.json"] = "\xEF\xBB\xBF" + host.archive["plain.json"];
  for (const char* name : {"plain.json", "bom.json"}) {
    // A fresh slot per name, so data from the first load cannot satisfy the checks of the second.
    std::unique_ptr<CProfileJsonDocument> slot;
    ASSERT_TRUE(LoadExtraDataFile(host, CStringUTF8(name), slot)) << name;
    ASSERT_TRUE(slot);
    EXPECT_EQ(GalleryCgList(slot.get()).size(), 1u) << name;
  }
  EXPECT_TRUE(host.messages.empty());
}

TEST(ExtraDataLoader, BrokenOrMissingFilesLeaveNoData) {
  ArchiveHost host;
  host.archive["good.json"] = R"({"image": {}})";
  host.archive["cut.json"] = R"({"image": {"a": [)";
  std::unique_ptr<CProfileJsonDocument> slot;
  ASSERT_TRUE(LoadExtraDataFile(host, CStringUTF8("good.json"), slot));

  EXPECT_FALSE(LoadExtraDataFile(host, CStringUTF8("cut.json"), slot));
  EXPECT_FALSE(slot) << "the old data went first, the broken one is not kept";
  ASSERT_EQ(host.messages.size(), 1u);
  // The offset is the length of the cut text: 17 characters are read, and a value is expected
  // where the text ends.
  EXPECT_EQ(host.messages[0], "JSON 構文エラー\ncode:ParseErrorValueInvalid\noffset:17\ncut.json")
      << host.messages[0];

  // Fills the slot again, so that the empty slot after the next call shows a missing file drops
  // the old data too. Messages add up over the test, which puts this failure's message at index 1.
  ASSERT_TRUE(LoadExtraDataFile(host, CStringUTF8("good.json"), slot));
  EXPECT_FALSE(LoadExtraDataFile(host, CStringUTF8("gone.json"), slot));
  EXPECT_FALSE(slot);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[1], "gone.json が見つかりません。");
}

}  // namespace
}  // namespace gamemode
