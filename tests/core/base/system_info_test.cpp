// SystemInfo.json: loading and its error texts, the typed getters, colon
// paths, and the rewrite of the whole file when the window size changes.
#include "core/base/system_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/base/exceptions.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/core/base/system_info";

class SystemInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { CSystemInfo::DestroyInstance(); }
  // A test may leave the folder read-only; give write access back so it can be removed.
  void TearDown() override {
    CSystemInfo::DestroyInstance();
    std::error_code ec;
    fs::permissions(m_dir, fs::perms::owner_all, ec);
  }
  std::string read_all(const fs::path& path) const { return m_folder.read(path); }
  void write_all(const fs::path& path, const std::string& bytes) const {
    m_folder.write(path, bytes);
  }
  // Writes SystemInfo.json into the temporary folder and loads it.
  CSystemInfo& load_text(const std::string& json) {
    write_all(m_dir / "SystemInfo.json", json);
    CSystemInfo& info = CSystemInfo::Instance();
    info.LoadFromFolder(CStringUTF8(m_dir.string()));
    return info;
  }
  // The load's error text.
  std::string load_error(const CStringUTF8& path) {
    try {
      CSystemInfo::Instance().Load(path);
    } catch (const CExecException& e) {
      return e.str();
    }
    return "<no error>";
  }

  test_support::TempFolder m_folder{"system_info_test"};
  const fs::path m_dir = m_folder.path();
};

TEST_F(SystemInfoTest, TypedGettersReadTheFixture) {
  CSystemInfo& info = CSystemInfo::Instance();
  info.LoadFromFolder(CStringUTF8(kFixtures.string()));
  EXPECT_EQ(info.GetFlag("SystemNo"), 99);
  EXPECT_EQ(info.GetFlag("Local"), 1000);
  EXPECT_EQ(info.GetFlag("Global"), 2000);
  EXPECT_EQ(info.GetScreenSize("width"), 1280u);
  EXPECT_EQ(info.GetScreenSize("height"), 720u);
  EXPECT_EQ(info.GetWindowSize("width"), 1280u);
  EXPECT_EQ(info.GetAudioMaster("channel"), 2u);
  EXPECT_EQ(info.GetAudioMaster("sample"), 44100u);
  EXPECT_EQ(info.GetAudioMaster("bits"), 16u);
  EXPECT_EQ(info.GetAudioCount("effect"), 4u);
  EXPECT_EQ(info.GetAudioFormat("effect").str(), "mp3");
  EXPECT_EQ(info.GetArchiveName("script").str(), "script.arc");
  EXPECT_TRUE(info.GetArchiveEncode("script"));
  EXPECT_FALSE(info.GetArchiveEncode("image"));
  EXPECT_TRUE(info.GetArchiveEnable("image"));
  EXPECT_FALSE(info.GetArchiveEnable("voice"));
  EXPECT_EQ(info.GetLoader(0).str(), "png.ext");
  EXPECT_EQ(info.GetLoader(1).str(), "bmp.ext");
  EXPECT_EQ(info.GetLoader(2).str(), "");
  EXPECT_EQ(info.GetLoader(-1).str(), "");
  // Direct access through the document, as the shell does.
  CProfileJsonDocument* doc = info.GetDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetMember("System")->GetMember("GameTitle")->GetString().str(), "テスト");
  EXPECT_EQ(
      doc->GetMember("GameFile")->GetMember("script")->GetMember("StartUp")->GetString().str(),
      "start");
  EXPECT_FALSE(doc->GetMember("Mpeg")->GetBool());
  // Missing keys at any level answer 0, false or the empty text.
  EXPECT_EQ(info.GetFlag("NoSuch"), 0);
  EXPECT_EQ(info.GetAudioCount("ambient"), 0u);
  EXPECT_EQ(info.GetArchiveName("ambient").str(), "");
  EXPECT_FALSE(info.GetArchiveEnable("ambient"));
}

TEST_F(SystemInfoTest, LoaderAsOneText) {
  CSystemInfo& info = load_text("{\"Loader\":\"one.ext\"}");
  for (int32_t index : {0, 1, 5}) EXPECT_EQ(info.GetLoader(index).str(), "one.ext") << index;
}

TEST_F(SystemInfoTest, MissingSectionsReadAsZero) {
  CSystemInfo& info = load_text("{\"Screen\":{\"Size\":{\"width\":640,\"height\":480}}}");
  EXPECT_EQ(info.GetWindowSize("width"), 0u);
  EXPECT_EQ(info.GetWindowSize("height"), 0u);
  EXPECT_EQ(info.GetFlag("SystemNo"), 0);
  EXPECT_EQ(info.GetLoader(0).str(), "");
  // An array where an object is expected finds nothing (and never throws).
  CSystemInfo& odd = load_text("{\"Audio\":[1,2],\"Screen\":{\"Size\":[3]}}");
  EXPECT_EQ(odd.GetAudioCount("0"), 0u);
  EXPECT_EQ(odd.GetScreenSize("0"), 3u);
  EXPECT_EQ(odd.GetScreenSize("9"), 0u);

  // Before any load every getter answers its neutral value.
  CSystemInfo::DestroyInstance();
  EXPECT_EQ(CSystemInfo::Instance().GetScreenSize("width"), 0u);
  EXPECT_EQ(CSystemInfo::Instance().GetValueByPath("System"), nullptr);
  EXPECT_FALSE(CSystemInfo::Instance().SetWindowSize("width", 1));
}

TEST_F(SystemInfoTest, LoadFailureTexts) {
  const CStringUTF8 missing((m_dir / "SystemInfo.json").string());
  EXPECT_EQ(load_error(missing), missing.str() + " の読み込みに失敗しました。");
  EXPECT_EQ(CSystemInfo::Instance().GetDocument(), nullptr);

  write_all(m_dir / "SystemInfo.json", "{\"System\" {}}");
  EXPECT_EQ(load_error(missing), "JSON 構文エラー\ncode:kParseErrorObjectMissColon\noffset:10");
  write_all(m_dir / "SystemInfo.json", "[]");
  EXPECT_EQ(load_error(missing), "ParseError no Object in the Document");
  EXPECT_EQ(CSystemInfo::Instance().GetScreenSize("width"), 0u);

  // A later good load replaces the failed one.
  write_all(m_dir / "SystemInfo.json", "{\"Screen\":{\"Size\":{\"width\":8}}}");
  EXPECT_EQ(load_error(missing), "<no error>");
  EXPECT_EQ(CSystemInfo::Instance().GetScreenSize("width"), 8u);
  EXPECT_EQ(CSystemInfo::Instance().GetPath().str(), missing.str());
}

TEST_F(SystemInfoTest, ValueByPath) {
  CSystemInfo& info = CSystemInfo::Instance();
  info.LoadFromFolder(CStringUTF8(kFixtures.string()));
  struct Case {
    const char* path;
    const char* text;  // null: no node
  };
  const Case cases[] = {
      {"System:Flag:SystemNo", "99"}, {"Screen:Size:width", "1280"},
      {"Loader:1", "bmp.ext"},        {"Extra:Seed", "3000000000"},
      {"System:NoSuchKey", nullptr},  {"System:Flag:SystemNo:deeper", nullptr},
      {"Loader:5", nullptr},          {"Loader:-1", nullptr},
      {"Loader:abc", nullptr},        {"NoSection", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    IProfileJson* node = info.GetValueByPath(c.path);
    if (c.text == nullptr) {
      EXPECT_EQ(node, nullptr);
    } else {
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->GetString().str(), c.text);
    }
  }
  EXPECT_EQ(info.GetValueByPath(""), info.GetDocument()->GetRoot());
}

// SystemInfo.rewritten.json is the fixture with the four changes below, made
// with another JSON writer (see json_fixtures.md): the same members in the
// same order, four-space indentation, null kept as null and 3000000000 whole.
TEST_F(SystemInfoTest, WindowSizeRewritesTheWholeFile) {
  fs::copy_file(kFixtures / "SystemInfo.json", m_dir / "SystemInfo.json");
  CSystemInfo& info = CSystemInfo::Instance();
  info.LoadFromFolder(CStringUTF8(m_dir.string()));
  CProfileJsonDocument* doc = info.GetDocument();
  doc->GetMember("Screen")->GetMember("FullScreen")->SetBool(true);
  doc->GetMember("Screen")->GetMember("Mode")->SetUInt(2);
  info.SetAudioCount("music", 3);
  info.SetAudioCount("ambient", 3);  // missing: nothing is added
  // In memory only until the window size changes.
  EXPECT_EQ(read_all(m_dir / "SystemInfo.json"), read_all(kFixtures / "SystemInfo.json"));
  EXPECT_EQ(info.GetAudioCount("music"), 3u);

  EXPECT_TRUE(info.SetWindowSize("width", 640));
  EXPECT_EQ(info.GetWindowSize("width"), 640u);
  EXPECT_EQ(read_all(m_dir / "SystemInfo.json"), read_all(kFixtures / "SystemInfo.rewritten.json"));

  // The rewritten file loads to the same values.
  info.LoadFromFolder(CStringUTF8(m_dir.string()));
  EXPECT_EQ(info.GetWindowSize("width"), 640u);
  EXPECT_EQ(info.GetAudioCount("music"), 3u);
  EXPECT_TRUE(info.GetDocument()->GetMember("Screen")->GetMember("FullScreen")->GetBool());
}

TEST_F(SystemInfoTest, WindowSizeCreatesAMissingSectionAndReportsAFailedSave) {
  CSystemInfo& info = load_text("{\"Screen\":{}}");
  EXPECT_TRUE(info.SetWindowSize("height", 360));
  EXPECT_EQ(read_all(m_dir / "SystemInfo.json"),
            "{\n    \"Screen\": {\n        \"Window\": {\n            \"height\": 360\n"
            "        }\n    }\n}");
  // A save that cannot replace the file is reported (here the file's place is
  // taken by a folder, which works also for root).
  fs::remove(m_dir / "SystemInfo.json");
  fs::create_directories(m_dir / "SystemInfo.json" / "inside");
  EXPECT_FALSE(info.SetWindowSize("height", 480));
  EXPECT_TRUE(fs::is_directory(m_dir / "SystemInfo.json" / "inside"));
  fs::remove_all(m_dir / "SystemInfo.json");
  ASSERT_TRUE(info.SetWindowSize("height", 360));
  if (::geteuid() != 0) {
    const std::string before = read_all(m_dir / "SystemInfo.json");
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(info.SetWindowSize("height", 480));
    fs::permissions(m_dir, fs::perms::owner_all);
    EXPECT_EQ(read_all(m_dir / "SystemInfo.json"), before);
  }
}

TEST_F(SystemInfoTest, InstanceAndSpeedMode) {
  CSystemInfo& first = CSystemInfo::Instance();
  EXPECT_EQ(&first, &CSystemInfo::Instance());
  EXPECT_EQ(first.GetSpeedMode(), kSpeedModeNormal);
  EXPECT_EQ(first.GetDocument(), nullptr);
  EXPECT_EQ(first.GetPath().str(), "");
  first.SetSpeedMode(kSpeedModeInstant);
  EXPECT_EQ(CSystemInfo::Instance().GetSpeedMode(), kSpeedModeInstant);
  CSystemInfo::DestroyInstance();
  EXPECT_EQ(CSystemInfo::Instance().GetSpeedMode(), kSpeedModeNormal);
}

}  // namespace
