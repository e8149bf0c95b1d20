// Capture files in-process: the exact bytes written for every layer kind, the
// size checks of a load (a damaged file leaves the sprite as it was), names
// through the path macros, and a save that fails keeping the old file.
#include "modules/capture_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/base/exceptions.h"
#include "core/base/path_macros.h"
#include "platform/files.h"
#include "render/dib.h"
#include "render/image_archive.h"
#include "render/sprite_layer.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Builds the eight bytes that open a capture file: width, then height, each as 32 bits with the
// low byte first. The cast to unsigned keeps the shifts well defined for the negative sizes tested
// below: -3 becomes FD FF FF FF.
std::vector<uint8_t> Header(int32_t w, int32_t h) {
  std::vector<uint8_t> out;
  for (int32_t v : {w, h}) {
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return out;
}

// Pixel (x, y) of the test pictures.
void Paint(render::ILayer& layer) {
  // The bytes depend on x and y in different ways, so a swapped channel, column or row changes the
  // encoded result. Pixel (2, 1) becomes 2, 1, 21, 202. The largest picture painted here is 5 x 5,
  // so no value wraps.
  for (int y = 0; y < layer.GetHeight(); ++y) {
    for (int x = 0; x < layer.GetWidth(); ++x) {
      uint8_t* p = layer.GetPixelPtr(x, y);
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(10 * x + y);
      p[3] = static_cast<uint8_t>(200 + x);
    }
  }
}

TEST(CaptureFile, RowsAreWrittenBottomUpAndUnpaddedForEveryKind) {
  // 2 x 1: sixteen bytes.
  render::CDIBDC small;
  small.Create(2, 1, 1);
  Paint(small);
  const std::vector<uint8_t> two = modules::EncodeCaptureFile(small);
  std::vector<uint8_t> expected = Header(2, 1);
  // Pixel (0, 0) gives 0, 0, 0, 200 and pixel (1, 0) gives 1, 0, 10, 201, following the eight
  // header bytes.
  for (uint8_t b : {0, 0, 0, 200, 1, 0, 10, 201}) expected.push_back(b);
  EXPECT_EQ(two, expected);
  // 3 x 2 in each kind: the bottom row first.
  expected = Header(3, 2);
  // Row 1 comes before row 0, so the first pixel after the header is (0, 1): 0, 1, 1, 200.
  for (int y : {1, 0}) {
    for (int x = 0; x < 3; ++x) {
      for (int b : {x, y, 10 * x + y, 200 + x}) expected.push_back(static_cast<uint8_t>(b));
    }
  }
  // One expected byte sequence serves all three kinds, so the file must not reveal which kind of
  // layer it was saved from.
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<render::ILayer> layer = render::CreateLayer(kind, 3, 2, 0);
    Paint(*layer);
    EXPECT_EQ(modules::EncodeCaptureFile(*layer), expected);
    // Read back into each kind, the same picture.
    std::unique_ptr<render::ILayer> back = modules::DecodeCaptureFile(expected, kind, 0);
    // An ASSERT, because the pointer is dereferenced right after it.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLayerKind(), kind);
    // Encoding flips the rows, so this matches only if decoding has flipped them back.
    EXPECT_EQ(modules::EncodeCaptureFile(*back), expected);
  }
}

TEST(CaptureFile, SizesAreCheckedBeforeAnythingIsMade) {
  // A complete file for 3 x 2: the header plus 3 * 2 * 4 = 24 pixel bytes, all 7.
  std::vector<uint8_t> good = Header(3, 2);
  good.resize(8 + 24, 7);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool accepted;
  };
  // The sizes sit close to the limits: 8192 x 8193 is 8192 pixels over 2^26 with both sides
  // allowed, 65536 x 65536 is 2^32 and becomes 0 in 32 bits, and 16384 x 4096 is exactly 2^26, so
  // what it lacks is the pixel block.
  std::vector<Case> cases = {
      {"exact", good, true},
      {"bytes after the pixels", good, true},
      {"empty", {}, false},
      {"cut header", std::vector<uint8_t>(good.begin(), good.begin() + 7), false},
      {"header only", Header(3, 2), false},
      {"cut pixel block", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
      {"width 0", Header(0, 2), false},
      {"height 0", Header(3, 0), false},
      {"negative width", Header(-3, 2), false},
      {"negative height", Header(3, -2), false},
      {"side above 16384", Header(16385, 1), false},
      {"more than 2^26 pixels", Header(8192, 8193), false},
      {"sizes whose product wraps 32 bits", Header(65536, 65536), false},
      {"the largest picture, no pixels", Header(16384, 4096), false},
  };
  // Reaches the "bytes after the pixels" case by its index, so that case must stay second in the
  // table. It holds its own copy of the bytes, and "exact" keeps its 32.
  cases[1].bytes.push_back(1);
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(modules::DecodeCaptureFile(c.bytes, 0, 0) != nullptr, c.accepted);
  }
}

// Points the save folder macro at a temporary folder. The macro and the fault hook are
// process-wide state, so both are reset after each test, even one that an ASSERT ended early.
class CaptureFiles : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_save);
    base::set_macro_save_folder(CStringUTF8(m_save.string()));
  }
  void TearDown() override {
    base::set_macro_save_folder(CStringUTF8());
    platform::set_atomic_file_fault_hook(nullptr);
  }
  // Turns the outcome of a call into text, so that a call that fails to throw shows up as a plain
  // mismatch. Exceptions of other types pass through and fail the test.
  std::string Thrown(const std::function<void()>& call) {
    try {
      call();
    } catch (const CExecException& e) {
      return e.GetString();
    }
    return "(nothing thrown)";
  }
  // The encoded form holds size and pixels, so comparing two of these compares both at once.
  std::vector<uint8_t> Picture(render::ISpriteLayer& sprite) {
    return modules::EncodeCaptureFile(*sprite.GetPixelLayer());
  }

  // Must be declared before m_save, whose initialiser uses its path.
  test_support::TempFolder m_folder{"vuma-capture"};
  fs::path m_save = m_folder.path() / "Save Data";
};

TEST_F(CaptureFiles, SaveAndLoadKeepThePictureAndTheTargetsPlace) {
  render::CSpriteLayer shot(1, true);
  shot.Create(0, 0, 3, 2, -1);
  Paint(*shot.GetPixelLayer());
  // The macro in capitals and a backslash: the name is lower-cased first.
  modules::SaveCaptureData(CStringUTF8("%SAVE%\\Thumb.DAT"), shot);
  // Only the name as given is lower-cased: the folder put in for the macro keeps the capitals of
  // "Save Data".
  ASSERT_TRUE(fs::exists(m_save / "thumb.dat"));
  EXPECT_EQ(fs::file_size(m_save / "thumb.dat"), 8u + 24u);
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<render::ISpriteLayer> target = render::CreateSprite(kind, 1);
    // Starts at 9 x 9 so that taking over the file's 3 x 2 is visible, while the position (40, 50)
    // has to survive the load.
    static_cast<render::CSprite&>(*target).Create(40, 50, 9, 9, -1);
    modules::LoadCaptureData(CStringUTF8("%save%/thumb.dat"), *target);
    EXPECT_EQ(target->GetLayerKind(), kind);
    EXPECT_EQ(target->GetPixelLayer()->GetLayerKind(), kind);
    EXPECT_EQ(target->GetPosition(), (render::SpritePoint{40, 50}));
    EXPECT_EQ(target->GetWidth(), 3);
    EXPECT_EQ(target->GetHeight(), 2);
    EXPECT_EQ(Picture(*target), Picture(shot));
    if (kind == 2) {
      EXPECT_EQ(target->GetPixelLayer()->IsRenderTarget(), 1);  // the dynamic flag kept
    }
  }
}

TEST_F(CaptureFiles, ADamagedOrMissingFileLeavesTheSpriteAsItWas) {
  render::CSpriteLayer target(0);
  target.Create(1, 2, 2, 2, -1);
  Paint(*target.GetPixelLayer());
  const std::vector<uint8_t> before = Picture(target);
  const std::string read_failed = modules::kCaptureReadFailed;
  std::vector<uint8_t> cut = Header(3, 2);
  // One byte short of the 24 that 3 x 2 needs.
  cut.resize(8 + 23);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // In the last case both sides are within 16384, but the product is 2^27 pixels.
  const Case cases[] = {{"cut header", {1, 0, 0}},      {"cut pixels", cut},
                        {"width 0", Header(0, 5)},      {"negative", Header(2, -1)},
                        {"huge", Header(16384, 16384)}, {"too many pixels", Header(16384, 8192)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the load opens it. Each case overwrites the file of the one before.
    std::ofstream(m_save / "bad.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()),
               static_cast<std::streamsize>(c.bytes.size()));
    EXPECT_EQ(Thrown([&] { modules::LoadCaptureData(CStringUTF8("%save%/BAD.dat"), target); }),
              read_failed);
    EXPECT_EQ(Picture(target), before);
    EXPECT_EQ(target.GetPosition(), (render::SpritePoint{1, 2}));
  }
  // Missing: the expanded, lower-cased name.
  EXPECT_EQ(Thrown([&] { modules::LoadCaptureData(CStringUTF8("%SAVE%\\None.DAT"), target); }),
            (m_save / "none.dat").string() + " がありません。");
  // Names that would leave the folders count as missing, or as not creatable.
  EXPECT_EQ(Thrown([&] {
              // Only the ending of the message is compared here, not the path in front of it.
              modules::LoadCaptureData(CStringUTF8("%save%/../x.dat"), target);
            }).find(" がありません。") != std::string::npos,
            true);
  EXPECT_EQ(Thrown([&] { modules::LoadCaptureData(CStringUTF8("/etc/passwd"), target); }),
            "/etc/passwd がありません。");
  EXPECT_EQ(Thrown([&] { modules::SaveCaptureData(CStringUTF8("/tmp/x.dat"), target); }),
            "/tmp/x.dat の作成に失敗しました。");
  EXPECT_EQ(Picture(target), before);
  // Containers and balloons have no picture of their own to replace.
  render::CSpriteLayer not_a_picture(3);
  not_a_picture.Create(0, 0, 1, 1, -1);
  // bad.dat still holds the header of the last case, yet the message is about the object: the
  // sprite's kind is refused before the file's content is judged.
  EXPECT_EQ(Thrown([&] { modules::LoadCaptureData(CStringUTF8("%save%/bad.dat"), not_a_picture); }),
            "スプライトオブジェクトを渡してください");
}

TEST_F(CaptureFiles, AFailedSaveKeepsTheOldFile) {
  render::CSpriteLayer shot(1, true);
  // This save makes a 16-byte file. The 5 x 5 picture below would need 108, so an unchanged size
  // shows that the old file is still in place.
  shot.Create(0, 0, 2, 1, -1);
  modules::SaveCaptureData(CStringUTF8("%save%/thumb.dat"), shot);
  const auto old_size = fs::file_size(m_save / "thumb.dat");
  shot.Create(0, 0, 5, 5, -1);
  Paint(*shot.GetPixelLayer());
  for (platform::AtomicFileStep step :
       {platform::AtomicFileStep::kWrite, platform::AtomicFileStep::kRename}) {
    // Being static, it can be read by the lambda without a capture. It is initialised only once,
    // hence the separate assignment for each step.
    static platform::AtomicFileStep failing;
    failing = step;
    // The hook returns false for the step that is to fail and true for the others.
    platform::set_atomic_file_fault_hook([](platform::AtomicFileStep s) { return s != failing; });
    EXPECT_EQ(Thrown([&] { modules::SaveCaptureData(CStringUTF8("%save%/thumb.dat"), shot); }),
              modules::kCaptureWriteFailed);
    platform::set_atomic_file_fault_hook(nullptr);
    EXPECT_EQ(fs::file_size(m_save / "thumb.dat"), old_size);
  }
  // A temporary file that cannot be made, or no folder to make it in: the
  // file cannot be created.
  platform::set_atomic_file_fault_hook(
      [](platform::AtomicFileStep s) { return s != platform::AtomicFileStep::kTemporaryCreated; });
  // Failing at this earlier step gives the message with the path, unlike the write and rename
  // failures above.
  EXPECT_EQ(Thrown([&] { modules::SaveCaptureData(CStringUTF8("%save%/thumb.dat"), shot); }),
            (m_save / "thumb.dat").string() + " の作成に失敗しました。");
  platform::set_atomic_file_fault_hook(nullptr);
  // The hook is off again, so the missing folder alone causes this failure: a save does not create
  // folders.
  EXPECT_EQ(Thrown([&] { modules::SaveCaptureData(CStringUTF8("%save%/none/thumb.dat"), shot); }),
            (m_save / "none/thumb.dat").string() + " の作成に失敗しました。");
  EXPECT_EQ(fs::file_size(m_save / "thumb.dat"), old_size);
}

}  // namespace
