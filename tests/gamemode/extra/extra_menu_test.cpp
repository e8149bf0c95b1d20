/*
 * Drives a CExExtra through its script sub-commands and checks the three places where results
 * show: the VM stack, the ArchiveHost's messages and run objects, and the stubs' log. Modes 0 and
 * 2 are recording stubs, while mode 1 is a real CExCgMode. That gallery shares one TemplateContext
 * with the menu, so data the menu loads is what the gallery lists at its next opening. Each test
 * sends commands with Sub and then calls LeftAboveMarker to prove that exactly the expected values
 * were popped.
 */
#include "gamemode/extra/extra_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/app/run_object.h"
#include "extension/gamemode/template_context.h"
#include "gamemode/extra/cg_mode.h"
#include "gamemode/extra/extra_data.h"
#include "script/script.h"
#include "script/script_vm.h"
#include "tests/gamemode/extra/archive_host.h"
#include "tests/script/fake_script_host.h"

namespace gamemode {
namespace {

using extra_test::ArchiveHost;

// Lives inside a StubMode as a plain member, so whoever receives its pointer must not delete it.
class StubScreen : public CRunObject {
 public:
  StubScreen() { m_persistent = true; }
};

// A mode that records its calls.
class StubMode : public IExtraObject {
 public:
  explicit StubMode(std::vector<std::string>& log, std::string name) : m_log(log), m_name(name) {}
  void Open() override { m_log.push_back(m_name + ".Open"); }
  CRunObject* GetRunObject() override { return &screen; }
  void SetThumbnailSet(const CStringUTF8& file) override {
    m_log.push_back(m_name + ".Thumbnails(" + file.str() + ")");
  }
  StubScreen screen;

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
};

class ExtraMenuTest : public ::testing::Test {
 protected:
  ExtraMenuTest() {
    host.SetVM(&vm);
    context.Host = &host;
    menu.SetModeLookup([this](int32_t mode) -> IExtraObject* {
      switch (mode) {
        case 0: return &scene;
        case 1: return &gallery;
        case 2: return &music;
        default: return nullptr;
      }
    });
    // Returns the gallery as a CExCgMode, a type the IExtraObject pointer of the mode lookup does
    // not give.
    menu.SetGalleryLookup([this] { return &gallery; });
  }

  // Sub-command `sub` with its arguments (first popped first), then a marker
  // below them that must still be there afterwards.
  void Sub(int32_t sub, const std::vector<CScriptValue>& arguments = {}) {
    vm.PushInt(kMarker);
    // Pushed in reverse because the stack hands back the last value first: for {"EV01",
    // "ev01_var.json"} it holds, from the bottom, marker, "ev01_var.json", "EV01", sub.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) vm.Push(*it);
    vm.PushInt(sub);
    menu.Execute(vm, script);
  }
  // The values left above the marker, popped; the marker itself is checked.
  std::vector<int32_t> LeftAboveMarker() {
    std::vector<int32_t> left;
    // Only the marker ends the loop, so no argument may equal it. Values are popped as integers,
    // so a test that expects text to remain takes it with PopText first.
    for (int32_t v = vm.PopInt(); v != kMarker; v = vm.PopInt()) left.push_back(v);
    return left;
  }

  static constexpr int32_t kMarker = 0x5EED;
  ArchiveHost host;
  script::ModuleTable table;
  CScriptVM vm{host, table};
  CScript script{0};
  TemplateContext context;
  // Declared before the stubs, which keep a reference to it; members are built in declaration
  // order.
  std::vector<std::string> log;
  StubMode scene{log, "scene"};
  StubMode music{log, "music"};
  CExCgMode gallery{context};
  CExExtra menu{context};
};

TEST_F(ExtraMenuTest, RunWithoutAnOpenModeIsAScriptErrorAndPushesNothing) {
  Sub(CExExtra::kSubRun);
  EXPECT_TRUE(LeftAboveMarker().empty());
  EXPECT_TRUE(host.run_objects.empty());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], CExExtra::kNoModeOpen);

  // An unknown mode before any valid one opens nothing either.
  Sub(CExExtra::kSubOpen, {CScriptValue(7)});
  EXPECT_TRUE(LeftAboveMarker().empty());
  EXPECT_EQ(menu.GetCurrentMode(), nullptr);
  // One message from the run and one from the failed opening; the host's list is never cleared, so
  // the counts add up.
  EXPECT_EQ(host.messages.size(), 2u);
  Sub(CExExtra::kSubRun);
  EXPECT_TRUE(host.run_objects.empty());
  EXPECT_EQ(host.messages.size(), 3u);
  EXPECT_TRUE(log.empty());
}

TEST_F(ExtraMenuTest, UnknownModeKeepsTheCurrentOneAndRunPushesItsScreen) {
  Sub(CExExtra::kSubOpen, {CScriptValue(2)});
  Sub(CExExtra::kSubOpen, {CScriptValue(7)});
  EXPECT_EQ(menu.GetCurrentMode(), &music);
  // The mode number follows the request even when the lookup returns null, so number and current
  // mode can disagree: here 7 and music.
  EXPECT_EQ(menu.GetModeNumber(), 7);
  Sub(CExExtra::kSubRun);
  EXPECT_TRUE(LeftAboveMarker().empty());
  ASSERT_EQ(host.run_objects.size(), 1u);
  EXPECT_EQ(host.run_objects[0], &music.screen);
  // Only one command named mode 2, yet music is opened twice: the kept mode is opened again.
  EXPECT_EQ(log, (std::vector<std::string>{"music.Open", "music.Open"}));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ExtraMenuTest, OtherNumbersPopNothingMore) {
  // 8 is the first number after 7, the gallery data command.
  for (int32_t sub : {-1, 8, 99}) {
    Sub(sub, {CScriptValue(3), CScriptValue("file")});
    // Both arguments are still there, above the marker.
    EXPECT_EQ(vm.PopInt(), 3) << sub;
    EXPECT_EQ(vm.PopText().str(), "file") << sub;
    EXPECT_TRUE(LeftAboveMarker().empty()) << sub;
  }
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ExtraMenuTest, DataSubCommandsPopTheirArguments) {
  host.archive["scene.json"] = R"({"scene": []})";
  // The data begins with a UTF-8 byte order mark, which has to be skipped before the JSON can be
  // parsed.
  host.archive["gallery.json"] = "\xEF\xBB\xBF" R"({"image": {"ev01": [{"flag": 1}]}, "cx": 2})";
  // This file is not in the archive and no message follows: the menu passes the name on without
  // reading it. The variation file below is likewise only stored by name.
  Sub(CExExtra::kSubSceneThumbnails, {CScriptValue("scene_thumb.json")});
  Sub(CExExtra::kSubSceneData, {CScriptValue("scene.json")});
  Sub(CExExtra::kSubGalleryData, {CScriptValue("gallery.json")});
  Sub(CExExtra::kSubVariationSet, {CScriptValue("EV01"), CScriptValue("ev01_var.json")});
  EXPECT_TRUE(LeftAboveMarker().empty());
  EXPECT_EQ(log, (std::vector<std::string>{"scene.Thumbnails(scene_thumb.json)"}));
  ASSERT_TRUE(context.SceneDocument);
  ASSERT_TRUE(context.GalleryDocument);
  EXPECT_EQ(GalleryColumns(context.GalleryDocument.get()), 2);
  // Stored lower-cased, found by either spelling.
  EXPECT_EQ(gallery.FindVariationSet(CStringUTF8("ev01")).str(), "ev01_var.json");
  EXPECT_EQ(gallery.FindVariationSet(CStringUTF8("Ev01")).str(), "ev01_var.json");
  EXPECT_TRUE(gallery.FindVariationSet(CStringUTF8("ev02")).IsEmpty());
  EXPECT_TRUE(host.messages.empty());

  // A second set for the same CG replaces the first.
  Sub(CExExtra::kSubVariationSet, {CScriptValue("ev01"), CScriptValue("other.json")});
  EXPECT_EQ(gallery.FindVariationSet(CStringUTF8("EV01")).str(), "other.json");
  EXPECT_EQ(gallery.GetVariationSetCount(), 1u);

  // A gallery data file that is gone leaves no data behind.
  Sub(CExExtra::kSubGalleryData, {CScriptValue("gone.json")});
  EXPECT_TRUE(LeftAboveMarker().empty());
  // The document loaded earlier is dropped too, so a failed load does not leave the old gallery
  // showing.
  EXPECT_FALSE(context.GalleryDocument);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "gone.json が見つかりません。");
}

TEST_F(ExtraMenuTest, GalleryOpenedWithoutDataReportsItAndListsNothing) {
  Sub(CExExtra::kSubOpen, {CScriptValue(1)});
  EXPECT_TRUE(LeftAboveMarker().empty());
  // Missing data is reported but does not stop the mode from becoming the current one.
  EXPECT_EQ(menu.GetCurrentMode(), &gallery);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], CExCgMode::kNoGalleryData);
  EXPECT_TRUE(gallery.GetCgList().empty());

  host.archive["gallery.json"] = R"({"image": {"a": [], "b": []}})";
  Sub(CExExtra::kSubGalleryData, {CScriptValue("gallery.json")});
  Sub(CExExtra::kSubOpen, {CScriptValue(1)});
  EXPECT_EQ(gallery.GetCgList().size(), 2u) << "the CG list is copied at every opening";
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST(CgName, LowerCasesAsciiOnly) {
  EXPECT_EQ(LowerCgName(CStringUTF8("EV_01a")).str(), "ev_01a");
  // The accented letters are bytes of 0x80 and above in UTF-8; changing single bytes would corrupt
  // them.
  EXPECT_EQ(LowerCgName(CStringUTF8("ÉvÀ")).str(), "ÉvÀ");
}

}  // namespace
}  // namespace gamemode
