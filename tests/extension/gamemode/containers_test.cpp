// The message container and the two system containers: made and filed under
// their numbers, the packages' objects carried hidden, the free system
// container, one a script released made again, and a missing package.
#include "extension/gamemode/containers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/func_style.h"
#include "tests/support/gamemode_harness.h"
#include "tests/support/png_files.h"
#include "ui/style_package.h"

namespace {

using gamemode_test::GameModeHarness;

// Groups the container tests around one harness per test; the checks that need live objects are
// installed as h.after_call before the script runs.
class GameModeContainers : public ::testing::Test {
 protected:
  // The packages as copies of the menu fixture, loaded by the script.
  void Packages(const std::vector<std::string>& names, const std::string& script) {
    // The names go into the harness first, because LoadPackages() takes no arguments and its
    // script text has to come before the test's own calls.
    h.style_packages = names;
    h.Run(h.LoadPackages() + script);
  }
  GameModeHarness h;
};

TEST_F(GameModeContainers, TheThreeAreFiledAndThePackagesObjectsAreCarriedHidden) {
  bool checked = false;
  // The containers are looked up while the game still runs, right after sub-command 2 has filed
  // them. A failed ASSERT here leaves just the lambda, so checked stays false and the test body
  // fails on it too.
  h.after_call = [&](int32_t sub) {
    if (sub != 2) return;
    CVUMAWinDoc& document = *GetDocument();
    struct Filed {
      int32_t number;
      int32_t priority;
    };
    // The message container sits at priority 50, below the two system containers at 100 and 101.
    for (const Filed& f : {Filed{1818558, 50}, Filed{1818568, 100}, Filed{1818569, 101}}) {
      SCOPED_TRACE(f.number);
      render::CContainerSprite* container = gamemode::FindGameContainer(document, f.number);
      ASSERT_NE(container, nullptr);
      EXPECT_EQ(container->GetPriority(), f.priority);
    }
    render::CContainerSprite* message = gamemode::FindGameContainer(document, 1818558);
    EXPECT_TRUE(message->IsVisible());
    EXPECT_FALSE(gamemode::FindGameContainer(document, 1818568)->IsVisible());
    for (const char* name : {"meswnd", "select", "sysmenu", "seek"}) {
      SCOPED_TRACE(name);
      // at() throws for a name that was not registered, and the cast gives null for a style of
      // another type.
      auto* package = dynamic_cast<CStylePackage*>(
          modules::FindStyleRegistry(document)->at(CStringUTF8(name)).get());
      ASSERT_NE(package, nullptr);
      // An empty object list would let the loop below pass without checking anything.
      ASSERT_FALSE(package->GetObjects().empty());
      for (const auto& object : package->GetObjects()) {
        // The message container itself is visible, so each object has to carry its own hidden
        // state or it would appear with its new parent.
        EXPECT_EQ(object->GetParent(), message);
        EXPECT_FALSE(object->IsVisible());
      }
    }
    checked = true;
  };
  Packages({"meswnd", "select", "sysmenu", "seek"}, "call 200 2");
  EXPECT_EQ(h.output.status, 0) << h.output.out;
  EXPECT_TRUE(checked);
}

TEST_F(GameModeContainers, TheFreeSystemContainerIsTheFirstHiddenOne) {
  // Collects the answers of sub-command 3 in call order. With both containers hidden it gives 0;
  // after 0 is shown, 1; after 1 is shown as well, -1 for none free; after 0 is hidden again, 0.
  std::vector<int32_t> free;
  h.after_call = [&](int32_t sub) {
    // The answer is read from the top of the value stack and left there for the script.
    if (sub == 3) free.push_back(GetDocument()->GetVM()->GetValueStack().back().GetIntDeref());
  };
  Packages({"meswnd", "select", "sysmenu"},
           "call 200 2\ncall 200 3\ncall 200 4 0 1\ncall 200 3\ncall 200 4 1 1\ncall 200 3\n"
           "call 200 4 0 0\ncall 200 3");
  ASSERT_EQ(h.output.status, 0) << h.output.out;
  EXPECT_EQ(free, (std::vector<int32_t>{0, 1, -1, 0}));
}

TEST_F(GameModeContainers, OneAScriptReleasedIsMadeAgainAtItsNextUse) {
  render::CContainerSprite* again = nullptr;
  bool message_back = false;
  // Sub-command 3 is the next use after the two releases, so both containers must exist again by
  // the time it returns.
  h.after_call = [&](int32_t sub) {
    if (sub != 3) return;
    CVUMAWinDoc& document = *GetDocument();
    again = gamemode::FindGameContainer(document, 1818568);
    // The holder's container must be the very object filed under the number. The null check keeps
    // two missing containers from counting as a match.
    render::CContainerSprite* message = h.message_container->Get();
    message_back = message != nullptr && message == gamemode::FindGameContainer(document, 1818558);
  };
  // Module 32's release of a number (mode 1) drops BANK 0 and the message
  // container from the registry.
  Packages({"meswnd", "select", "sysmenu"},
           "call 200 2\ncall 32 0 1 1818568\ncall 32 0 1 1818558\ncall 200 3");
  ASSERT_EQ(h.output.status, 0) << h.output.out;
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(message_back);
}

// With select left out, sub-command 2 has to end the run with status 1. The box after it must not
// open, which the count of exactly one box proves.
TEST_F(GameModeContainers, AMissingPackageFailsTheStartNamingIt) {
  Packages({"meswnd", "sysmenu"}, "call 200 2\ncall 0 16 \"not reached\"");
  EXPECT_EQ(h.output.status, 1) << h.output.out;
  const std::vector<std::string> boxes = h.Boxes();
  ASSERT_EQ(boxes.size(), 1u) << h.output.out;
  // rfind with position 0 is a starts-with test, so further text may follow the package's name.
  // The doubled backslash matches a backslash and an n in the harness's output, not a line break.
  EXPECT_EQ(boxes[0].rfind("メッセージコンテナの作成に失敗しました\\nselect が見つかりません。", 0), 0u)
      << boxes[0];
}

TEST_F(GameModeContainers, ACaptureShowsThePackagesHiddenOnceTheContainerCarriesThem) {
  const std::filesystem::path before = h.game.dir() / "before.png";
  const std::filesystem::path after = h.game.dir() / "after.png";
  // The capture at 100 falls in the first wait of 200, with meswnd shown by the script; the one at
  // 400 falls in the wait of 300 after the container has taken the packages over.
  h.captures = {{100, before.string()}, {400, after.string()}};
  Packages({"meswnd", "select", "sysmenu"},
           "call 38 1 0 \"meswnd\"\ncall 0 9 200\ncall 200 2\ncall 0 9 300");
  ASSERT_EQ(h.output.status, 0) << h.output.out;
  auto lit = [](const test_support::raster::Image& image) {
    size_t count = 0;
    // The mask drops the alpha byte, so opaque black 0xFF000000 counts as unlit.
    for (uint32_t p : image.px) count += (p & 0xFFFFFF) != 0;
    return count;
  };
  const test_support::raster::Image shown = test_support::ReadPng(before);
  const test_support::raster::Image hidden = test_support::ReadPng(after);
  ASSERT_EQ(shown.w, 640);
  // Something must be lit before the start, or a black second picture would prove nothing.
  EXPECT_GT(lit(shown), 0u);
  EXPECT_EQ(lit(hidden), 0u);
}

}  // namespace
