// The extra modes at the template start, through module 100 in the headless
// runner: their packages are checked when the modules are made. The runner
// writes a message box's line breaks as "\\n".
#include <gtest/gtest.h>

#include <string>

#include "gamemode/extra/extra_menu.h"
#include "tests/support/gamemode_harness.h"
#include "tests/support/template_args.h"

namespace {

class ExtraStart : public ::testing::Test {
 protected:
  std::string Start(bool extras) {
    test_support::TemplateArgs args;
    args.Set("ExtraButtonEnabled", extras ? 1 : 0);
    h.Run(h.LoadPackages() + args.AsmCall() + "call 100 0 22 1\ncall 0 16 \"after\"");
    return h.output.out + h.output.err;
  }
  gamemode_test::GameModeHarness h;
};

TEST_F(ExtraStart, AMissingPackageOrElementFailsTheStartNamingIt) {
  h.style_packages = {"meswnd", "select", "sysmenu"};
  std::string out = Start(true);
  EXPECT_NE(out.find(std::string(gamemode::CExExtra::kContainerFailed) + "\\nextra_base が見つかりません。"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("after"), std::string::npos) << out;

  // A package of that name without the menu's elements names the first one.
  h.style_packages = {"meswnd", "select", "sysmenu", "extra_base"};
  out = Start(true);
  EXPECT_NE(out.find("\\nスタイルパッケージ extra_base に base はありません"), std::string::npos) << out;
}

TEST_F(ExtraStart, SubCommand22WithExtrasOffFindsNoModule) {
  h.style_packages = {"meswnd", "select", "sysmenu"};
  const std::string out = Start(false);
  EXPECT_NE(out.find("サブコマンド 22 のモジュールがありません。"), std::string::npos) << out;
  EXPECT_NE(out.find("after"), std::string::npos) << out;
}

}  // namespace
