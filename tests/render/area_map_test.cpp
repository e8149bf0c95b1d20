// Area maps: files written by areamap-pack from the readable fixtures, hit tests
// with position, centre and scale, the damaged files the reader refuses (with
// nothing made), and that an area map never touches the draw list.
#include "render/area_map.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless_render_device.h"
#include "render/display_device.h"
#include "tests/script/fake_script_host.h"
#include "tests/support/temp_folder.h"

namespace render {
namespace {

namespace fs = std::filesystem;

// The document's data archive as a map of names; a missing name is reported the
// way the document reports it.
class ArchiveHost final : public script::testing::FakeScriptHost {
 public:
  bool ReadArchiveFile(const CStringUTF8& name, std::vector<uint8_t>& out) override {
    auto it = files.find(name.str());
    if (it == files.end()) {
      ShowMessageBox(FormatScriptError(CStringUTF8(name.str() + " が見つかりません。")), 0);
      return false;
    }
    out = it->second;
    return true;
  }
  std::map<std::string, std::vector<uint8_t>> files;
};

std::vector<uint8_t> Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs areamap-pack on a grid and answers the file it wrote.
std::vector<uint8_t> Pack(const fs::path& grid, const fs::path& out) {
  const std::string command =
      std::string(AREAMAP_PACK_BINARY) + " '" + grid.string() + "' '" + out.string() + "'";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return Slurp(out);
}

std::vector<uint8_t> Header(int32_t w, int32_t h) {
  std::vector<uint8_t> b;
  for (int32_t v : {w, h}) {
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return b;
}

class AreaMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    host.files["small.map"] = Pack(fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/areamaps/small.txt",
                                   folder.path() / "s.map");
    // 320 x 240: cell (x, y) holds y x 320 + x (cells past 65534 wrap below it).
    std::ofstream grid(folder.path() / "big.txt");
    grid << "320 240\n";
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) grid << (x ? " " : "") << (y * 320 + x) % 65535;
      grid << "\n";
    }
    grid.close();
    host.files["big.map"] = Pack(folder.path() / "big.txt", folder.path() / "b.map");
  }
  static int Cell(int x, int y) { return (y * 320 + x) % 65535; }

  test_support::TempFolder folder{"vuma-areamap"};
  ArchiveHost host;
};

TEST_F(AreaMaps, NumbersPositionAndCentre) {
  // The fixture's first cell is stored as the bytes 02 01.
  const std::vector<uint8_t>& file = host.files["small.map"];
  ASSERT_EQ(file.size(), 16u);
  EXPECT_EQ(file[8], 0x02);
  EXPECT_EQ(file[9], 0x01);

  CArea area;
  EXPECT_EQ(area.GetAreaAt(0, 0), 0xFFFF);  // before any load
  ASSERT_TRUE(area.LoadAreaMap(CStringUTF8("small.map"), host));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(area.GetAreaAt(0, 0), 258);
  EXPECT_EQ(area.GetAreaAt(1, 0), 0xFFFF);
  EXPECT_EQ(area.GetAreaAt(0, 1), 0);
  EXPECT_EQ(area.GetAreaAt(1, 1), 7);
  for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, 2}, {0, -1}}) {
    EXPECT_EQ(area.GetAreaAt(x, y), 0xFFFF) << x << "," << y;
  }
  // The map layer: byte 0 the high byte, byte 1 the low byte.
  ILayer* layer = area.GetPixelLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetLayerKind(), 1);
  EXPECT_EQ(layer->GetPixelPtr(0, 0)[0], 0x01);
  EXPECT_EQ(layer->GetPixelPtr(0, 0)[1], 0x02);

  area.SetPosition(100, 50);
  area.SetCenter(10.9f, 10.2f);  // truncated
  EXPECT_EQ(area.GetCenter().x, 10.0f);
  EXPECT_EQ(area.GetAreaAt(90, 40), 258);
  EXPECT_EQ(area.GetAreaAt(91, 41), 7);
  EXPECT_EQ(area.GetAreaAt(89, 40), 0xFFFF);
  EXPECT_EQ(area.GetPosition(), (SpritePoint{100, 50}));
  EXPECT_EQ(area.GetPriority(), -1);
}

TEST_F(AreaMaps, ScaleIsNearestCellOverTheNumbers) {
  CArea area;
  ASSERT_TRUE(area.LoadAreaMap(CStringUTF8("big.map"), host));
  EXPECT_EQ(area.GetAreaAt(3, 4), Cell(3, 4));
  area.SetScale(2.0f, 2.0f);
  EXPECT_EQ(area.GetScaledWidth(), 640);
  EXPECT_EQ(area.GetScaledHeight(), 480);
  for (int y = 8; y <= 9; ++y) {
    for (int x = 6; x <= 7; ++x) EXPECT_EQ(area.GetAreaAt(x, y), Cell(3, 4)) << x << "," << y;
  }
  EXPECT_EQ(area.GetAreaAt(8, 8), Cell(4, 4));
  EXPECT_EQ(area.GetAreaAt(639, 479), Cell(319, 239));
  EXPECT_EQ(area.GetAreaAt(640, 0), 0xFFFF);

  // Halved: each pixel takes one whole cell (never a mix of two numbers).
  area.SetScale(0.5f, 0.5f);
  EXPECT_EQ(area.GetScaledWidth(), 160);
  EXPECT_EQ(area.GetAreaAt(3, 4), Cell(7, 9));
  EXPECT_EQ(area.GetAreaAt(160, 0), 0xFFFF);

  // 0.3 of 2 truncates to 0: an empty map, no area anywhere.
  CArea small;
  ASSERT_TRUE(small.LoadAreaMap(CStringUTF8("small.map"), host));
  small.SetScale(0.3f, 1.0f);
  EXPECT_EQ(small.GetScaledWidth(), 0);
  EXPECT_EQ(small.GetAreaAt(0, 0), 0xFFFF);
  small.SetScale(1.0f, 1.0f);
  EXPECT_EQ(small.GetAreaAt(0, 0), 258);
  // Above 32768 a side: the previous scale stays and the maker is told.
  small.SetScale(20000.0f, 1.0f);
  EXPECT_EQ(small.GetScale().x, 1.0f);
  EXPECT_EQ(small.GetAreaAt(0, 0), 258);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "small.map のエリアマップは大きすぎて拡大できません。");
  small.SetScale(16384.0f, 1.0f);  // exactly 32768
  EXPECT_EQ(small.GetScaledWidth(), 32768);
  EXPECT_EQ(small.GetAreaAt(32767, 0), 0xFFFF);
  EXPECT_EQ(small.GetAreaAt(16383, 0), 258);
}

TEST_F(AreaMaps, DamagedAndMissingFilesAreRefusedWithNothingMade) {
  std::vector<uint8_t> exact = Header(2, 1);
  exact.insert(exact.end(), {1, 0, 2, 0});
  std::vector<uint8_t> extra = exact;
  extra.insert(extra.end(), {9, 9, 9});
  std::vector<uint8_t> one_short(exact.begin(), exact.end() - 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
  };
  const Case cases[] = {
      {"exact", exact, true},
      {"extra bytes", extra, true},
      {"one byte short", one_short, false},
      {"empty", {}, false},
      {"half a header", {2, 0, 0, 0}, false},
      {"zero width", Header(0, 1), false},
      {"negative height", Header(1, -1), false},
      {"too wide", Header(32769, 1), false},
      // 65536 x 65536 x 2 overflows 32 bits; refused before anything is allocated.
      {"overflowing", Header(65536, 65536), false},
      {"largest sides, no cells", Header(32768, 32768), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.messages.clear();
    host.files["x.map"] = c.bytes;
    CArea area;
    EXPECT_EQ(area.LoadAreaMap(CStringUTF8("x.map"), host), c.ok);
    EXPECT_EQ(area.HasMap(), c.ok);
    if (c.ok) {
      EXPECT_EQ(area.GetAreaAt(1, 0), 2);
      EXPECT_TRUE(host.messages.empty());
    } else {
      EXPECT_EQ(area.GetAreaAt(0, 0), 0xFFFF);
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0], "x.map のエリアマップが壊れています。");
    }
  }
  // A failed load keeps what an earlier one made.
  CArea kept;
  ASSERT_TRUE(kept.LoadAreaMap(CStringUTF8("small.map"), host));
  host.messages.clear();
  EXPECT_FALSE(kept.LoadAreaMap(CStringUTF8("gone.map"), host));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "gone.map が見つかりません。");
  EXPECT_EQ(kept.GetAreaAt(0, 0), 258);
}

TEST(AreaMapSprite, NeverListedNorDrawn) {
  CDisplayDevice display;
  display.Create({{16, 16}, {16, 16}, 0},
                 std::make_unique<platform::headless::HeadlessRenderDevice>(16384, 16, 16));
  const std::vector<ISpriteLayer*> before = display.GetDrawList().GetSprites();
  {
    CArea area;
    std::vector<uint8_t> file = Header(1, 1);
    file.insert(file.end(), {5, 0});
    ASSERT_TRUE(area.LoadAreaMapBytes(file));
    EXPECT_TRUE(area.Create(0, 0, 4, 4, 10));
    area.SetPriority(3);
    area.AttachLayer(std::make_unique<CDIB>(), 0, 0, 3);
    EXPECT_EQ(display.GetDrawList().GetSprites(), before);
    EXPECT_EQ(area.GetAreaAt(0, 0), 5);
    display.RenderFrame(-1, false);
  }
  EXPECT_EQ(display.GetDrawList().GetSprites(), before);
}

}  // namespace
}  // namespace render
